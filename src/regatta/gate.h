#pragma once
// A race gate: a line between two buoys that the boat must cross. The gates answer reader
// (tarv_answers.h) fills the server's fields; the main window calls SetCenter to place the buoys,
// and its scene (app/scene/scene_gates.h) keeps the gate's bodies in the physics world: the
// protocol record knows nothing of them.

#include <cstdint>
#include <string>

#include "util/date_time.h"

// Buoy position: x = longitude (degrees, west-positive), y = latitude (degrees north).
struct TGatePoint {
  double x = 0;
  double y = 0;
};

class TGate {
 public:
  TGate() = default;

  // Sets the centre and places both buoys fLineLen apart along fOrientation (degrees from north;
  // -1 = a direction derived from the gate id, the same on every client). False, with nothing
  // changed, when |aLat| >= 90.
  bool SetCenter(float aLat, float aLon);
  // "gate A id=7 pos:-2.25000  1.50000 ori:-1 len:100m" (longitude then latitude, "%8.5f %8.5f").
  std::string getAsStr() const;

  // The seeded direction of a gate with orientation -1, whole degrees 0..359.
  static int SeededOrientation(int32_t gateID);

  float fLat = 0;             // centre latitude, degrees north
  float fLon = 0;             // centre longitude, degrees west-positive
  std::string fName;          // gate name from the server
  int32_t fGateID = 0;        // server id; 10000 and above are race gates
  std::string fGateToken;     // server token, sent back when the gate is crossed
  int32_t fGateSeq = 0;       // order of a race gate (1, 2, 3...), 0 for other gates
  int32_t fType = 0;          // server's gate type (carried)
  int32_t fOrientation = -1;  // gate line direction, whole degrees; -1 = from the id
  int32_t fLineLen = 100;     // gate line length, metres
  std::string fText;          // free text
  TGatePoint fBuoy1;          // first end of the line
  TGatePoint fBuoy2;          // second end
  bool fBuoy2Visible = false;
  bool fCrossed = false;
  TDateTime fCrossTime = 0;
};
