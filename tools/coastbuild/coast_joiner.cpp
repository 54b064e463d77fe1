#include "coast_joiner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <unordered_map>

namespace {

constexpr int64_t kFullTurn = 360'000'000;  // micro-degrees
constexpr int64_t kHalfTurn = 180'000'000;

int64_t WrapX(int64_t x) {
  int64_t w = x % kFullTurn;
  return w < 0 ? w + kFullTurn : w;
}

uint64_t KeyOf(const TMicroPoint& p) {
  return (uint64_t(WrapX(p.x)) << 32) ^ uint64_t(p.y + 100'000'000);
}

bool SamePlace(const TMicroPoint& a, const TMicroPoint& b) {
  return a.y == b.y && WrapX(a.x) == WrapX(b.x);
}

// Shifts every x by a whole number of turns so that the ring sits where GSHHS puts it: x in
// [0, 360) degrees, a ring that crosses Greenwich running from its negative west end.
void PlaceRing(std::vector<TMicroPoint>& pts) {
  int64_t minX = pts[0].x, maxX = pts[0].x;
  for (const TMicroPoint& p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  int64_t shift = WrapX(minX) - minX;  // brings minX into [0, 360)
  if (maxX + shift > kFullTurn) shift -= kFullTurn;
  for (TMicroPoint& p : pts) p.x += shift;
}

}  // namespace

std::vector<TShoreRing> JoinShorePieces(std::vector<TShorePiece> aPieces, TJoinStats& aStats) {
  std::vector<TShoreRing> rings;
  aStats.Pieces += static_cast<int64_t>(aPieces.size());
  // Ends of the open pieces by place and level: piece index * 2 + (0 start, 1 end).
  std::unordered_multimap<uint64_t, size_t> ends;
  std::vector<bool> used(aPieces.size(), false);
  auto keyOf = [&](const TMicroPoint& p, int level) { return KeyOf(p) * 8 + uint64_t(level); };
  for (size_t i = 0; i < aPieces.size(); ++i) {
    TShorePiece& piece = aPieces[i];
    if (piece.Points.size() < 2) {
      used[i] = true;
      continue;
    }
    if (piece.Points.front() == piece.Points.back()) continue;
    ends.emplace(keyOf(piece.Points.front(), piece.Level), 2 * i);
    ends.emplace(keyOf(piece.Points.back(), piece.Level), 2 * i + 1);
  }
  auto takePartner = [&](const TMicroPoint& at, int level, size_t self) -> int64_t {
    auto range = ends.equal_range(keyOf(at, level));
    for (auto it = range.first; it != range.second; ++it) {
      const size_t piece = it->second / 2;
      if (piece == self || used[piece]) continue;
      if (!SamePlace(at, (it->second & 1) ? aPieces[piece].Points.back()
                                          : aPieces[piece].Points.front())) {
        continue;
      }
      return static_cast<int64_t>(it->second);
    }
    return -1;
  };

  for (size_t i = 0; i < aPieces.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    TShoreRing ring;
    ring.Level = aPieces[i].Level;
    ring.Points = std::move(aPieces[i].Points);
    while (!SamePlace(ring.Points.front(), ring.Points.back())) {
      const int64_t partner = takePartner(ring.Points.back(), ring.Level, i);
      if (partner < 0) {
        aStats.UnmatchedEnds += 2;
        break;
      }
      const size_t piece = size_t(partner) / 2;
      used[piece] = true;
      std::vector<TMicroPoint>& next = aPieces[piece].Points;
      if (partner & 1) std::reverse(next.begin(), next.end());
      // Continue the longitude where the ring ends (the piece may lie a turn away).
      const int64_t shift = ring.Points.back().x - next.front().x;
      for (size_t k = 1; k < next.size(); ++k) {
        ring.Points.push_back({next[k].x + shift, next[k].y});
      }
      next.clear();
    }
    const int64_t drift = ring.Points.back().x - ring.Points.front().x;
    if (SamePlace(ring.Points.front(), ring.Points.back()) && std::llabs(drift) == kFullTurn) {
      // Once round the pole: from +180 to -180 degrees east, so that the chart's west-positive
      // longitude runs from -180 to +180.
      ring.Circumpolar = true;
      std::vector<TMicroPoint>& pts = ring.Points;
      if (drift > 0) std::reverse(pts.begin(), pts.end());
      const int64_t turn = pts.back().x - pts.front().x;  // -360 degrees now
      // Start on the date line (GMT cuts its pieces there, so a point lies on it).
      size_t k = 0;
      while (k + 1 < pts.size() && WrapX(pts[k].x) != kHalfTurn) ++k;
      if (k + 1 == pts.size()) k = 0;
      std::vector<TMicroPoint> rotated(pts.begin() + k, pts.end());
      for (size_t j = 1; j <= k; ++j) rotated.push_back({pts[j].x + turn, pts[j].y});
      const int64_t shift = kHalfTurn - rotated.front().x;
      for (TMicroPoint& p : rotated) p.x += shift;
      pts = std::move(rotated);
      ++aStats.Circumpolar;
    } else {
      if (!(ring.Points.front() == ring.Points.back())) ring.Points.push_back(ring.Points.front());
      PlaceRing(ring.Points);
    }
    if (ring.Points.size() >= 4 || ring.Circumpolar) rings.push_back(std::move(ring));
  }
  aStats.Rings += static_cast<int64_t>(rings.size());
  return rings;
}

double RingAreaKm2(const std::vector<TMicroPoint>& aPoints) {
  constexpr double kEarthRadiusKm = 6371.0088;
  constexpr double kRad = std::numbers::pi / 180e6;
  double sum = 0;
  for (size_t i = 0; i + 1 < aPoints.size(); ++i) {
    const TMicroPoint& a = aPoints[i];
    const TMicroPoint& b = aPoints[i + 1];
    sum += double(b.x - a.x) * kRad * (2 + std::sin(a.y * kRad) + std::sin(b.y * kRad));
  }
  return std::fabs(sum) * kEarthRadiusKm * kEarthRadiusKm / 2;
}
