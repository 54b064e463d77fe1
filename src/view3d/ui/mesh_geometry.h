#pragma once
// Our meshes in the Qt Quick 3D scene: a geometry that holds either a named procedural model
// part (set from the scene file) or a plane mesh pushed every frame (sea, sails, arrow).

#include <QQuick3DGeometry>
#include <QString>

#include "view3d/model_mesh.h"
#include "view3d/plane_mesh.h"

class TMeshGeometry : public QQuick3DGeometry {
  Q_OBJECT
  Q_PROPERTY(QString part READ part WRITE setPart NOTIFY partChanged)

 public:
  explicit TMeshGeometry(QQuick3DObject* parent = nullptr);

  QString part() const { return fPart; }
  void setPart(const QString& name);

  void SetPlaneMesh(const TPlaneMesh& mesh);
  void SetModelMesh(const TModelMesh& mesh);

 signals:
  void partChanged();

 private:
  void Upload(const TMeshVertex* v, size_t count, const uint32_t* idx, size_t indexCount,
              bool indicesChanged);

  QString fPart;
  size_t fIndexCount = 0;
};
