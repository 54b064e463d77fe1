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

void TMeshGeometry::SetPlaneMesh(const TPlaneMesh& mesh, bool frontOnly) {
  // A plane keeps its triangles while its points move: the index buffer is sent only when the
  // subdivisions change. The plane's triangles alternate, six of the front face then six of
  // the back face for each cell.
  const std::vector<uint32_t>* idx = &mesh.Indices();
  if (frontOnly) {
    if (fFrontIndices.size() * 2 != idx->size()) {
      fFrontIndices.clear();
      for (size_t i = 0; i + 12 <= idx->size(); i += 12)
        fFrontIndices.insert(fFrontIndices.end(), idx->begin() + static_cast<ptrdiff_t>(i),
                             idx->begin() + static_cast<ptrdiff_t>(i + 6));
    }
    idx = &fFrontIndices;
  }
  const bool changed = idx->size() != fIndexCount;
  Upload(mesh.Vertices().data(), mesh.Vertices().size(), idx->data(), idx->size(), changed);
}

void TMeshGeometry::SetModelMesh(const TModelMesh& mesh, bool sameTriangles) {
  Upload(mesh.vertices.data(), mesh.vertices.size(), mesh.indices.data(), mesh.indices.size(),
         !sameTriangles || mesh.indices.size() != fIndexCount);
}

void TMeshGeometry::SetPlaneLines(const TPlaneMesh& mesh) {
  const int a = mesh.SubdivisionsWidth(), l = mesh.SubdivisionsHeight();
  const size_t edges = static_cast<size_t>(a * (l + 1) + l * (a + 1));
  const bool changed = fLineIndices.size() != 2 * edges;
  if (changed) {
    fLineIndices.clear();
    fLineIndices.reserve(2 * edges);
    for (int r = 0; r <= l; ++r)
      for (int c = 0; c <= a; ++c) {
        const uint32_t i = static_cast<uint32_t>(mesh.Index(c, r));
        if (c < a) fLineIndices.insert(fLineIndices.end(), {i, static_cast<uint32_t>(mesh.Index(c + 1, r))});
        if (r < l) fLineIndices.insert(fLineIndices.end(), {i, static_cast<uint32_t>(mesh.Index(c, r + 1))});
      }
  }
  Upload(mesh.Vertices().data(), static_cast<size_t>(mesh.PointsPerFace()), fLineIndices.data(),
         fLineIndices.size(), changed || fIndexCount != fLineIndices.size(), PrimitiveType::Lines);
}

void TMeshGeometry::Upload(const TMeshVertex* v, size_t count, const uint32_t* idx,
                           size_t indexCount, bool indicesChanged, PrimitiveType type) {
  static_assert(sizeof(TMeshVertex) == 8 * sizeof(float));
  if (indicesChanged) {
    clear();
    setStride(sizeof(TMeshVertex));
    setPrimitiveType(type);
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
  // The scene re-reads a model whose bounds changed one frame later, which costs a second
  // frame for every moving mesh: the bounds only grow (with some room), so a mesh that moves
  // within them changes nothing but its vertices.
  if (count > 0 && (indicesChanged || !fHasBounds || lo.x() < fLo.x() || lo.y() < fLo.y() ||
                    lo.z() < fLo.z() || hi.x() > fHi.x() || hi.y() > fHi.y() || hi.z() > fHi.z())) {
    const QVector3D room = (hi - lo) * 0.25f + QVector3D(0.5f, 0.5f, 0.5f);
    fLo = indicesChanged || !fHasBounds ? lo - room : QVector3D(std::min(fLo.x(), lo.x() - room.x()),
          std::min(fLo.y(), lo.y() - room.y()), std::min(fLo.z(), lo.z() - room.z()));
    fHi = indicesChanged || !fHasBounds ? hi + room : QVector3D(std::max(fHi.x(), hi.x() + room.x()),
          std::max(fHi.y(), hi.y() + room.y()), std::max(fHi.z(), hi.z() + room.z()));
    fHasBounds = true;
    setBounds(fLo, fHi);
  }
  update();
}
