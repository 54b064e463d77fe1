#include "chart/gshhs_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "util/errors.h"

namespace {

constexpr size_t kHeaderBytes = 44;  // 11 big-endian int32 words
constexpr size_t kPointBytes = 8;    // (x, y) big-endian int32

int32_t BigEndianInt32(const uint8_t* p) {
  const uint32_t u =
      (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
  return static_cast<int32_t>(u);
}

}  // namespace

void TGSHHSPolygon::InsertPoint(double aLat, double aLon) {
  Points.push_back({aLat, aLon});
  LatMin = std::min(LatMin, aLat);
  LatMax = std::max(LatMax, aLat);
  LonMin = std::min(LonMin, aLon);
  LonMax = std::max(LonMax, aLon);
}

bool TGSHHSPolygon::IsInside(double aLatMn, double aLonMn, double aLatMx, double aLonMx) const {
  return LonMax >= aLonMn && LonMin <= aLonMx && LatMax >= aLatMn && LatMin <= aLatMx;
}

bool GSHHSLevelKept(int level, int32_t area, TViewChoice view) {
  if (view == vwLargeLakes) return false;
  if (view == vwLand) return level == gshhsLand;
  switch (level) {
    case gshhsLand:
    case gshhsAntarcticGroundingLine:
      return true;
    case gshhsLake:
    case gshhsIslandInLake:
    case gshhsPondInIsland:
    case gshhsAntarcticIceFront:
      return area > 1000;
    default:
      return false;
  }
}

uint32_t GSHHSLevelColor(int level) {
  switch (level) {
    case gshhsLand:
      return 0xFFCD853Fu;
    case gshhsLake:
    case gshhsPondInIsland:
      return 0xFF800000u;
    case gshhsIslandInLake:
    case gshhsAntarcticGroundingLine:
      return 0xFFDDF8CCu;
    case gshhsAntarcticIceFront:
      return 0xFFF08080u;
    default:
      return 0xFF000000u;
  }
}

TGSHHSReadStats TGSHHSReader::DecodeGSHHSbuffer(const uint8_t* data, size_t size,
                                                TCoastline& aCartaNautica) {
  TGSHHSReadStats stats;
  size_t pos = 0;
  while (size - pos >= kHeaderBytes) {
    int32_t h[11];
    for (int k = 0; k < 11; ++k) h[k] = BigEndianInt32(data + pos + 4 * k);
    pos += kHeaderBytes;
    ++stats.PolygonsRead;
    const int32_t id = h[0];
    // A negative count is no count at all; the records that follow are bounded by the data left.
    const uint64_t n = h[1] > 0 ? uint64_t(h[1]) : 0;
    const int32_t flag = h[2];
    const int level = flag & 0xFF;
    const int greenwich = (flag >> 16) & 0x3;
    const int32_t area = h[7];
    const size_t available = (size - pos) / kPointBytes;
    const size_t whole = static_cast<size_t>(std::min<uint64_t>(n, available));
    if (n > available) stats.Truncated = true;

    if (!KeepEveryLevel && !GSHHSLevelKept(level, area, view)) {
      pos = n > available ? size : pos + whole * kPointBytes;
      continue;
    }
    TGSHHSPolygon poly;
    poly.Id = id;
    poly.Name = "P" + std::to_string(id);
    poly.Level = level;
    poly.Greenwich = greenwich;
    poly.Area = area;
    poly.Color = poly.BGColor = GSHHSLevelColor(level);
    const bool antarctic =
        (level == gshhsAntarcticIceFront || level == gshhsAntarcticGroundingLine) &&
        greenwich == gwBoth;
    poly.Points.reserve(whole + (antarctic ? 2 : 0));
    // Closes Antarctica along 88 degrees south, from 180 E round to 180 W.
    if (antarctic) poly.InsertPoint(-88, -180);
    bool crossed = false;  // the date-line switch, flipped at every point exactly on Greenwich
    for (size_t i = 0; i < whole; ++i, pos += kPointBytes) {
      const int32_t x = BigEndianInt32(data + pos);
      const int32_t y = BigEndianInt32(data + pos + 4);
      const double lat = y * 1e-6;
      double lon = -(x * 1e-6);
      if (greenwich <= gwGreenwich) {
        if (lon < -180) lon += 360;
        if (lon > 180) lon -= 360;
      } else {
        if (lon == 0) crossed = !crossed;
        if (crossed && lon < -180) lon += 360;
        if (lon > 180) lon -= 360;
      }
      poly.InsertPoint(lat, lon);
    }
    if (antarctic) poly.InsertPoint(-88, 180);
    // A point record cut short by the end of the data is dropped.
    if (n > available) pos = size;
    stats.PointsKept += static_cast<int64_t>(poly.Points.size());
    ++stats.PolygonsKept;
    aCartaNautica.push_back(std::move(poly));
  }
  if (pos < size) stats.Truncated = true;
  stats.BytesRead = static_cast<int64_t>(size);
  return stats;
}

TGSHHSReadStats TGSHHSReader::DecodeGSHHSdata(const std::string& aFilename,
                                              TCoastline& aCartaNautica) {
  gshhs_filename = aFilename;
  std::ifstream in(aFilename, std::ios::binary);
  if (!in) {
    throw EInOutError("Cannot open file \"" + aFilename + "\". " + std::strerror(errno));
  }
  // The size comes from the file itself, never from a header word.
  std::vector<uint8_t> bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  if (length < 0) throw EInOutError("Cannot read file \"" + aFilename + "\".");
  in.seekg(0, std::ios::beg);
  bytes.resize(static_cast<size_t>(length));
  if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length)) {
    throw EInOutError("Cannot read file \"" + aFilename + "\".");
  }
  return DecodeGSHHSbuffer(bytes.data(), bytes.size(), aCartaNautica);
}
