#include "view3d/ui/mesh_geometry.h"

#include <QVector3D>
#include <algorithm>
#include <limits>

#include "view3d/scenery_models.h"

TMeshGeometry::TMeshGeometry(QQuick3DObject* parent) : QQuick3DGeometry(parent) {
  setStride(sizeof(TMeshVertex));  // an empty geometry is drawn too
}

void TMeshGeometry::setPart(const QString& name) {
  if (name == fPart) return;
  fPart = name;
  SetModelMesh(BuildModelPart(name.toStdString()));
  emit partChanged();
}

void TMeshGeometry::SetPlaneMesh(const TPlaneMesh& mesh) {
  // A plane keeps its triangles while its points move: the index buffer is sent only when the
  // subdivisions change.
  const bool changed = mesh.Indices().size() != fIndexCount;
  Upload(mesh.Vertices().data(), mesh.Vertices().size(), mesh.Indices().data(),
         mesh.Indices().size(), changed);
}

void TMeshGeometry::SetModelMesh(const TModelMesh& mesh) {
  Upload(mesh.vertices.data(), mesh.vertices.size(), mesh.indices.data(), mesh.indices.size(),
         true);
}

void TMeshGeometry::Upload(const TMeshVertex* v, size_t count, const uint32_t* idx,
                           size_t indexCount, bool indicesChanged) {
  static_assert(sizeof(TMeshVertex) == 8 * sizeof(float));
  if (indicesChanged) {
    clear();
    setStride(sizeof(TMeshVertex));
    setPrimitiveType(QQuick3DGeometry::PrimitiveType::Triangles);
    addAttribute(QQuick3DGeometry::Attribute::PositionSemantic, 0,
                 QQuick3DGeometry::Attribute::F32Type);
    addAttribute(QQuick3DGeometry::Attribute::NormalSemantic, 3 * sizeof(float),
                 QQuick3DGeometry::Attribute::F32Type);
    addAttribute(QQuick3DGeometry::Attribute::TexCoord0Semantic, 6 * sizeof(float),
                 QQuick3DGeometry::Attribute::F32Type);
    addAttribute(QQuick3DGeometry::Attribute::IndexSemantic, 0,
                 QQuick3DGeometry::Attribute::U32Type);
    setIndexData(QByteArray(reinterpret_cast<const char*>(idx),
                            static_cast<qsizetype>(indexCount * sizeof(uint32_t))));
    fIndexCount = indexCount;
  }
  setVertexData(QByteArray(reinterpret_cast<const char*>(v),
                           static_cast<qsizetype>(count * sizeof(TMeshVertex))));
  QVector3D lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
               std::numeric_limits<float>::max());
  QVector3D hi = -lo;
  for (size_t i = 0; i < count; ++i) {
    lo = QVector3D(std::min(lo.x(), v[i].x), std::min(lo.y(), v[i].y), std::min(lo.z(), v[i].z));
    hi = QVector3D(std::max(hi.x(), v[i].x), std::max(hi.y(), v[i].y), std::max(hi.z(), v[i].z));
  }
  if (count > 0) setBounds(lo, hi);
  update();
}
