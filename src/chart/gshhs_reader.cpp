#include "chart/gshhs_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "util/errors.h"

namespace {

constexpr size_t kHeaderBytes = 44;  // 11 big-endian int32 words
constexpr size_t kPointBytes = 8;    // (x, y) big-endian int32
constexpr int32_t kMicroDegreesLat = 90'000'000;
constexpr int32_t kMicroDegreesHalfTurn = 180'000'000;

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
  const std::string file = gshhs_filename.empty() ? std::string("coastline data") : gshhs_filename;
  TGSHHSReadStats stats;
  size_t pos = 0;
  auto fail = [&](const std::string& what) -> void {
    throw EFormatError("Coastline file \"" + file + "\": " + what + ".");
  };
  if (size == 0) fail("holds no polygon");
  while (pos < size) {
    const std::string which = "polygon " + std::to_string(stats.PolygonsRead + 1);
    if (size - pos < kHeaderBytes) {
      stats.Truncated = true;
      fail("ends inside the header of " + which);
    }
    int32_t h[11];
    for (int k = 0; k < 11; ++k) h[k] = BigEndianInt32(data + pos + 4 * k);
    pos += kHeaderBytes;
    ++stats.PolygonsRead;
    const int32_t id = h[0];
    const int32_t flag = h[2];
    const int level = flag & 0xFF;
    const int greenwich = (flag >> 16) & 0x3;
    const int32_t west = h[3], east = h[4], south = h[5], north = h[6];
    const int32_t area = h[7];
    const std::string named = which + " (id " + std::to_string(id) + ")";
    if (id < 0) fail(named + " has a negative id");
    if (h[1] < 1) fail(named + " has a point count of " + std::to_string(h[1]));
    const uint64_t n = uint64_t(h[1]);
    const size_t available = (size - pos) / kPointBytes;
    if (n > available) {
      stats.Truncated = true;
      fail(named + " has " + std::to_string(n) + " points but the file ends after " +
           std::to_string(available));
    }
    if (level < gshhsLand || level > gshhsAntarcticGroundingLine)
      fail(named + " has level " + std::to_string(level) + ", not 1 to 6");
    if (south < -kMicroDegreesLat || north > kMicroDegreesLat || south > north)
      fail(named + " has a latitude box outside -90..90");
    if (west < -kMicroDegreesHalfTurn || east > 2 * kMicroDegreesHalfTurn || west > east)
      fail(named + " has a longitude box outside -180..360");
    if (area < 0 || h[8] < 0) fail(named + " has a negative area");
    const size_t whole = size_t(n);

    if (!KeepEveryLevel && !GSHHSLevelKept(level, area, view)) {
      pos += whole * kPointBytes;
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
    if (antarctic) poly.InsertPoint(kAntarcticClosingLat, -180);
    bool crossed = false;  // the date-line switch, flipped at every point exactly on Greenwich
    for (size_t i = 0; i < whole; ++i, pos += kPointBytes) {
      const int32_t x = BigEndianInt32(data + pos);
      const int32_t y = BigEndianInt32(data + pos + 4);
      if (y < -kMicroDegreesLat || y > kMicroDegreesLat || x < -kMicroDegreesHalfTurn ||
          x > 2 * kMicroDegreesHalfTurn)
        fail(named + " point " + std::to_string(i + 1) + " lies outside the globe");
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
    if (antarctic) poly.InsertPoint(kAntarcticClosingLat, 180);
    stats.PointsKept += static_cast<int64_t>(poly.Points.size());
    ++stats.PolygonsKept;
    aCartaNautica.push_back(std::move(poly));
  }
  stats.BytesRead = static_cast<int64_t>(size);
  return stats;
}

TGSHHSReadStats TGSHHSReader::DecodeGSHHSdata(const std::string& aFilename,
                                              TCoastline& aCartaNautica) {
  gshhs_filename = aFilename;
  std::error_code ec;
  if (std::filesystem::exists(aFilename, ec) && !std::filesystem::is_regular_file(aFilename, ec))
    throw EInOutError("Coastline file \"" + aFilename + "\" is not a regular file.");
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
