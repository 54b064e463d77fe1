#pragma once
// A star-shaped polygon around an origin that shows which courses reach a given VMC: each entry is
// a vertex at bearing srCourse (degrees true) and radius srVMC (knots); an entry (0, 0) is the
// origin itself and separates the sectors.

#include <cstdint>
#include <vector>

struct TVMCSensibilityPoint {
  int32_t srCourse = 0;  // degrees true
  float srVMC = 0.0f;    // knots
};

class TVMCSensibilityList {
 public:
  // Appends a point, except a zero VMC right after a zero VMC (separators never repeat).
  void AddPoint(int32_t aCourse, float aVMC);
  void Clear() { fPts.clear(); }
  int Count() const { return static_cast<int>(fPts.size()); }
  const TVMCSensibilityPoint& operator[](int i) const { return fPts[i]; }
  const std::vector<TVMCSensibilityPoint>& Points() const { return fPts; }

 private:
  std::vector<TVMCSensibilityPoint> fPts;
};
