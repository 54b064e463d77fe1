#pragma once
// A subdivided plane: (across + 1) x (along + 1) points, every point held twice (front face,
// then back face) so that both sides are lit. Positions are in the plane's own units: x and y
// run from -0.5 to +0.5 across and along, z is the depth; the 3D window scales them by the
// control's width, height and depth.

#include <cstdint>
#include <vector>

struct TVec3 {
  float x = 0, y = 0, z = 0;
};

// A plain colour material (the wire lines of a mesh), components 0..1.
struct TColorMaterial {
  float r = 0, g = 0, b = 0, a = 1;
};

struct TMeshVertex {
  float x = 0, y = 0, z = 0;     // position
  float nx = 0, ny = 0, nz = 1;  // normal
  float u = 0, v = 0;            // texture coordinate
};

class TPlaneMesh {
 public:
  TPlaneMesh(int across, int along, float width = 1, float height = 1);
  virtual ~TPlaneMesh() = default;

  // Rebuilds a flat plane of the given subdivisions (texture coordinates reset).
  void SetSubdivisions(int across, int along);
  int SubdivisionsWidth() const { return fAcross; }
  int SubdivisionsHeight() const { return fAlong; }
  float Width() const { return fWidth; }
  float Height() const { return fHeight; }
  void SetSize(float width, float height) {
    fWidth = width;
    fHeight = height;
  }

  // Points per face.
  int PointsPerFace() const { return (fAcross + 1) * (fAlong + 1); }
  int Index(int c, int r) const { return r * (fAcross + 1) + c; }
  const TMeshVertex& Front(int c, int r) const { return fVertices[Index(c, r)]; }
  const TMeshVertex& Back(int c, int r) const { return fVertices[PointsPerFace() + Index(c, r)]; }
  // Moves a point: front and back copies always share their position.
  void SetPoint(int c, int r, float x, float y, float z);
  void SetPointZ(int c, int r, float z);

  const std::vector<TMeshVertex>& Vertices() const { return fVertices; }
  std::vector<TMeshVertex>& MutableVertices() { return fVertices; }
  const std::vector<uint32_t>& Indices() const { return fIndices; }
  // Normals from the current positions (the back face's point the other way).
  void RecomputeNormals();
  // Bumped on every change of the points, so that a viewer uploads only what changed.
  uint64_t Revision() const { return fRevision; }
  void Touch() { ++fRevision; }

 protected:
  int fAcross;
  int fAlong;
  float fWidth;
  float fHeight;
  std::vector<TMeshVertex> fVertices;
  std::vector<uint32_t> fIndices;
  uint64_t fRevision = 0;
};
