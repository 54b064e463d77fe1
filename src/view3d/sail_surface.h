#pragma once
// A sail as a subdivided plane: x across the chord, y up the height (-0.5 at the foot, +0.5 at
// the head), z the camber. Built from a parametric chord profile with a parabolic camber, or
// from the simulated boat's sail line stretched over the height by the same profile.

#include "view3d/plane_mesh.h"

#include <vector>

enum class TSailShape { shapeMain, shapeSimetric, shapeJib };

struct TSailParams {
  float Lb = 3.5f;   // chord at the foot
  float Lt = 0.8f;   // chord at the head
  float Lm = 2.65f;  // chord at half height
  float ht = 10;     // sail height
  float hx = 1;      // height of the jib's break point
  float Lx = 3.5f;   // chord at the break point
};

struct TSailLinePoint {
  float x = 0, y = 0;
};
using TPointF_Array = std::vector<TSailLinePoint>;

// Chord of the sail at height h (0 outside [0, ht]).
float SailChordAt(const TSailParams& p, TSailShape shape, float h);

class TzelSailSurface : public TPlaneMesh {
 public:
  TzelSailSurface();

  TSailShape fSailShape = TSailShape::shapeMain;
  int fVersion = 1;
  float fTime = 0;
  TSailParams fSailParams;
  bool fShowlines = false;
  // The colour of the wire lines drawn over the mesh while fShowlines is on.
  TColorMaterial fMaterialLignes{0.05f, 0.12f, 0.25f, 1};
  bool fUseTasks = true;
  bool fCamberRight = true;

  int version() const { return fVersion; }
  // A new version rebuilds the parametric sail.
  void SetVersion(int v);
  void BuildParametricMesh();
  // Builds the mesh from a sail line; the caller sets the columns to points - 1 first.
  void SetMeshWith2Dline(const TPointF_Array& aPtArray);
  int NbMesh() const { return fNbMesh; }

 private:
  int fNbMesh = 0;
};
