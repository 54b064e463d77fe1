#pragma once
// Our meshes in the Qt Quick 3D scene: a geometry that holds either a named procedural model
// part (set from the scene file) or a plane mesh pushed every frame (sea, sails, arrow).

#include <QQuick3DGeometry>
#include <QString>
#include <QVector3D>
#include <vector>

#include "view3d/model_mesh.h"
#include "view3d/plane_mesh.h"

class TMeshGeometry : public QQuick3DGeometry {
  Q_OBJECT
  Q_PROPERTY(QString part READ part WRITE setPart NOTIFY partChanged)

 public:
  explicit TMeshGeometry(QQuick3DObject* parent = nullptr);

  QString part() const { return fPart; }
  void setPart(const QString& name);

  // frontOnly: the plane's front triangles alone (the sea, never seen from below: under a
  // half-transparent sea its back triangles would show dark through the crests in front).
  void SetPlaneMesh(const TPlaneMesh& mesh, bool frontOnly = false);
  // sameTriangles: only the points moved (the triangles are those of the last call).
  void SetModelMesh(const TModelMesh& mesh, bool sameTriangles = false);
  // The plane's wire lines: every edge of its grid (front face), drawn as lines.
  void SetPlaneLines(const TPlaneMesh& mesh);

 signals:
  void partChanged();

 private:
  void Upload(const TMeshVertex* v, size_t count, const uint32_t* idx, size_t indexCount,
              bool indicesChanged, PrimitiveType type = PrimitiveType::Triangles);

  QString fPart;
  size_t fIndexCount = 0;
  std::vector<uint32_t> fLineIndices, fFrontIndices;
  bool fHasBounds = false;
  QVector3D fLo, fHi;
};
