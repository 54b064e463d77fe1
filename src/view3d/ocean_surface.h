#pragma once
// The animated sea: a subdivided plane whose heights follow the five waves of a wave system,
// and which tells the height and pitch of the sea at any point for a floating object.
//
// The height update may run on a pool thread after the frame is drawn. It is handed everything
// it reads by value (the waves, the clock, the sea's offset), taken on the caller's thread, so
// the caller may change the waves or advance a clock shared by several surfaces meanwhile. At
// most one update is in flight per surface; the next frame and moving the sea (both touch the
// points the update writes) wait for it first.

#include "view3d/plane_mesh.h"
#include "view3d/wave_system.h"

#include <array>
#include <functional>
#include <future>
#include <string>

class TOceanSurface : public TPlaneMesh {
 public:
  TOceanSurface();
  ~TOceanSurface() override;
  TOceanSurface(const TOceanSurface&) = delete;
  TOceanSurface& operator=(const TOceanSurface&) = delete;

  TWaveSystem* fWaveSystem = nullptr;  // not owned
  // A surface alone advances its wave system's clock once per update. Surfaces that share one
  // are switched off and their owner advances the clock once per frame.
  bool fAdvancesClock = true;
  // Grid units added to every mesh point: tiles around a sea put their grids in one frame, so
  // that their waves meet where the tiles meet.
  TVec3 fGridOffset;
  // The sea the edge of this surface runs into (not owned, may be null): over the last
  // fEdgeWidth grid units the heights blend into that sea's waves, evaluated at this surface's
  // grid point times fEdgeScale, so that the edge meets the tiles around exactly.
  TWaveSystem* fEdgeWaveSystem = nullptr;
  float fEdgeScale = 1;
  float fEdgeWidth = 0;
  bool fActiveWaves = true;
  bool fShowlines = false;
  // The colour of the wire lines drawn over the mesh while fShowlines is on.
  TColorMaterial fMaterialLignes{0.05f, 0.12f, 0.25f, 1};
  bool fUseTasks = true;
  // The surface's position in the scene (the 3D window's axes).
  TVec3 fPosition;
  // Scene units the sea has been moved by, negated.
  TVec3 fVirtualSeaOrigin;

  void SetWaveSystem(TWaveSystem* w) {
    WaitForUpdate();
    fWaveSystem = w;
  }
  TVec3 DivPerM() const { return fDivPerM; }
  int NbMesh() const { return fNbMesh; }
  void SetSize(float width, float height);
  void SetSubdivisions(int across, int along);

  // One drawn frame: waits for a running update, lets `draw` read the mesh, then starts the
  // next height update (on a pool thread when fUseTasks is on) if waves are active.
  void Render(const std::function<void(const TPlaneMesh&)>& draw = {});
  // The height update itself, at once, on the calling thread.
  void UpdateWaves();
  void WaitForUpdate();
  bool UpdateInFlight() const;

  // Moves the sea by (dx, dy) scene units: the texture slides and waves 1 and 2 travel along.
  // Every point's texture coordinate moves by the same amount: the shift is wrapped into
  // [0, 1) as a whole (the texture repeats), never point by point, which would tear the
  // texture in the triangles where one point wrapped and its neighbour did not.
  void MoveTextureBy(float dx, float dy);
  float TextureOffsetU() const { return fTexOffsetU; }
  float TextureOffsetV() const { return fTexOffsetV; }
  // Height (mesh scale) and pitch (degrees, limited to +-25) at scene point p for heading aCap.
  bool calcWaveAmplitudeAndPitch(const TVec3& p, float aCap, float& aAmplitude, float& aPitch);
  // The mesh's points and texture coordinates (front face), in text: "x y z" per point and
  // "u v" per coordinate, points separated by a space and a comma ("0 0 0, 1 0 0").
  void GetPointsTexCoordinates(std::string& P, std::string& TC) const;

  // Everything one height update reads, taken at once.
  struct TWaveInput {
    std::array<TWaveRec, 5> waves{};
    float time = 0;
    TVec3 gridOffset;
    float halfAcross = 0, halfAlong = 0;
    bool edge = false;
    std::array<TWaveRec, 5> edgeWaves{};
    float edgeTime = 0, edgeScale = 1, edgeWidth = 0;
  };
  TWaveInput TakeInput();
  // Sea height (mesh scale, before the x 100) at grid point q (grid offset included).
  static float HeightAt(const TWaveInput& in, const TVec3& q);

 private:
  void RefreshDivPerM();
  std::array<TWaveRec, 5> BuildWaves(const TWaveSystem& w, float scale) const;
  void ApplyWaves(const TWaveInput& in);

  TVec3 fDivPerM;
  float fTexOffsetU = 0, fTexOffsetV = 0;
  int fNbMesh = 0;
  std::future<void> fUpdate;
};

// Fractional part in [0, 1).
float WrapUnit(float x);
