#include "gshhs_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "util/errors.h"

namespace {

constexpr int kFormatVersion = 12;  // flag bits 8-15

void PutInt32(std::vector<uint8_t>& out, int64_t value) {
  const uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(value));
  out.push_back(uint8_t(u >> 24));
  out.push_back(uint8_t(u >> 16));
  out.push_back(uint8_t(u >> 8));
  out.push_back(uint8_t(u));
}

int32_t ClampInt32(double v) {
  if (!(v >= 0)) return 0;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::llround(v));
}

}  // namespace

int GreenwichBits(const TShoreRing& aRing) {
  if (aRing.Circumpolar) return 3;
  int64_t minX = aRing.Points.front().x, maxX = minX;
  for (const TMicroPoint& p : aRing.Points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  return (minX < 0 && maxX > 0 ? 1 : 0) | (minX < 180'000'000 && maxX > 180'000'000 ? 2 : 0);
}

TGSHHSWriteStats WriteGSHHSFile(const std::string& aPath, const std::vector<TShoreRing>& aRings) {
  TGSHHSWriteStats stats;
  const std::string tmp = aPath + ".part";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) throw EInOutError("Cannot create file \"" + tmp + "\".");
  std::vector<uint8_t> buf;
  bool ok = true;
  int32_t id = 0;
  for (const TShoreRing& ring : aRings) {
    std::vector<TMicroPoint> pts = ring.Points;
    const int greenwich = GreenwichBits(ring);
    if (ring.Circumpolar) {
      // Closed through the pole: down to 90 S on the date line at both ends.
      pts.insert(pts.begin(), {180'000'000, -90'000'000});
      pts.push_back({-180'000'000, -90'000'000});
    } else if (greenwich >= 2) {
      // A point exactly on Greenwich flips the date-line switch of a reader; move it one
      // micro-degree east (0.1 m), so that a ring that crosses the date line stays in one piece.
      for (TMicroPoint& p : pts)
        if (p.x == 0) p.x = 1;
    }
    int64_t west = pts[0].x, east = west, south = pts[0].y, north = south;
    for (const TMicroPoint& p : pts) {
      west = std::min(west, p.x);
      east = std::max(east, p.x);
      south = std::min(south, p.y);
      north = std::max(north, p.y);
    }
    const int32_t area = ClampInt32(RingAreaKm2(pts) * 10);
    buf.clear();
    PutInt32(buf, id++);
    PutInt32(buf, static_cast<int64_t>(pts.size()));
    PutInt32(buf, (ring.Level & 0xFF) | (kFormatVersion << 8) | (greenwich << 16));
    PutInt32(buf, west);
    PutInt32(buf, east);
    PutInt32(buf, south);
    PutInt32(buf, north);
    PutInt32(buf, area);
    PutInt32(buf, area);  // area_full: no shoreline is simplified away here
    PutInt32(buf, -1);    // container: not computed
    PutInt32(buf, -1);    // ancestor: not computed
    for (const TMicroPoint& p : pts) {
      PutInt32(buf, p.x);
      PutInt32(buf, p.y);
    }
    if (std::fwrite(buf.data(), 1, buf.size(), f) != buf.size()) ok = false;
    ++stats.Polygons;
    stats.Points += static_cast<int64_t>(pts.size());
    stats.Bytes += static_cast<int64_t>(buf.size());
  }
  if (std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), aPath.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw EInOutError("Cannot write file \"" + aPath + "\".");
  }
  return stats;
}
