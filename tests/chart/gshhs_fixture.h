#pragma once
// Writes small GSHHS release-2 fixtures byte by byte (big-endian), independently of the builder.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TFixturePolygon {
  int32_t id = 0;
  int level = 1;
  int greenwich = 0;
  int32_t area = 5000;
  std::vector<std::pair<int32_t, int32_t>> xy;  // micro-degrees, x east
  std::optional<int32_t> n;                     // header count; none: the number of points
};

inline void PutBigEndian(std::vector<uint8_t>& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(u >> shift));
}

inline std::vector<uint8_t> GSHHSBytes(const std::vector<TFixturePolygon>& polys) {
  std::vector<uint8_t> out;
  for (const TFixturePolygon& p : polys) {
    const int32_t n = p.n.value_or(static_cast<int32_t>(p.xy.size()));
    for (int32_t w :
         {p.id, n, p.level | (12 << 8) | (p.greenwich << 16), 0, 0, 0, 0, p.area, p.area, -1, -1}) {
      PutBigEndian(out, w);
    }
    for (auto [x, y] : p.xy) {
      PutBigEndian(out, x);
      PutBigEndian(out, y);
    }
  }
  return out;
}

inline std::string WriteFixture(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "chart_core_tests";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// A closed square ring of side `side` degrees with its south-west corner at (x0, y0) degrees east.
inline TFixturePolygon SquareRing(int32_t id, double x0, double y0, double side, int level = 1,
                                  int32_t area = 5000) {
  auto m = [](double d) { return static_cast<int32_t>(d * 1e6); };
  TFixturePolygon p;
  p.id = id;
  p.level = level;
  p.area = area;
  p.xy = {{m(x0), m(y0)},
          {m(x0 + side), m(y0)},
          {m(x0 + side), m(y0 + side)},
          {m(x0), m(y0 + side)},
          {m(x0), m(y0)}};
  return p;
}
