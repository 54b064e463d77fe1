#pragma once
// The animated sea: a subdivided plane whose heights follow the five waves of a wave system,
// and which tells the height and pitch of the sea at any point for a floating object.
//
// The height update may run on a pool thread after the frame is drawn. At most one update is
// in flight per surface, and everything that reads or changes what the update uses (moving the
// sea, asking a height, changing waves, the next frame) waits for it first.

#include "view3d/plane_mesh.h"
#include "view3d/wave_system.h"

#include <array>
#include <functional>
#include <future>

class TOceanSurface : public TPlaneMesh {
 public:
  TOceanSurface();
  ~TOceanSurface() override;
  TOceanSurface(const TOceanSurface&) = delete;
  TOceanSurface& operator=(const TOceanSurface&) = delete;

  TWaveSystem* fWaveSystem = nullptr;  // not owned
  bool fActiveWaves = true;
  bool fShowlines = false;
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
  void MoveTextureBy(float dx, float dy);
  // Height (mesh scale) and pitch (degrees, limited to +-25) at scene point p for heading aCap.
  bool calcWaveAmplitudeAndPitch(const TVec3& p, float aCap, float& aAmplitude, float& aPitch);

 private:
  void RefreshDivPerM();
  std::array<TWaveRec, 5> BuildWaves() const;

  TVec3 fDivPerM;
  int fNbMesh = 0;
  std::future<void> fUpdate;
};

// Fractional part in [0, 1).
float WrapUnit(float x);
