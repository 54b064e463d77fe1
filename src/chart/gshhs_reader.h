#pragma once
// Reader of GSHHS release-2 shoreline files ("gshhs_h.b", "gshhs_i.b", "gshhs_l.b").
//
// A file is a sequence of polygons, each a header of 11 big-endian int32 words (id, n, flag, west,
// east, south, north, area, area_full, container, ancestor) followed by n big-endian (x, y) int32
// records in millionths of a degree, x = EAST longitude. Points come out with the chart's
// west-positive longitude. Decoding is a plain function over a file or a buffer: it owns nothing
// shared, so any thread may run it; the chart control wraps the result in chart objects.
//
// A bad file is refused whole with EFormatError naming the file, the polygon and what is wrong:
// a header or point records cut short by the end of the file, a count below 1, a level other
// than 1 to 6, a box or a point off the globe, a negative area. Nothing is ever sized by a
// header word alone; an empty file or one that is not a regular file is refused too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum TViewChoice { vwBoth, vwLand, vwLargeLakes };

// GSHHS levels (flag bits 0-7).
enum : int {
  gshhsLand = 1,
  gshhsLake = 2,
  gshhsIslandInLake = 3,
  gshhsPondInIsland = 4,
  gshhsAntarcticIceFront = 5,
  gshhsAntarcticGroundingLine = 6,
};

// Greenwich bits of the flag (bits 16-17): which meridians a polygon crosses.
enum : int { gwNeither = 0, gwGreenwich = 1, gwDateLine = 2, gwBoth = 3 };

// One vertex of a decoded polygon, degrees: latitude north-positive, longitude west-positive.
// Antarctica's ring is closed along this latitude (two corner points on the date line).
inline constexpr double kAntarcticClosingLat = -88;

struct TCoastPoint {
  double Lat = 0;
  double Lon = 0;
};

// One kept polygon of a file, as the chart shows it (the chart's TChtPolygon carries the same
// name, colours and points).
struct TGSHHSPolygon {
  int32_t Id = 0;
  std::string Name;      // "P" + id
  int Level = 0;         // 1..6, see above
  int Greenwich = 0;     // gwNeither .. gwBoth
  int32_t Area = 0;      // header area word, raw (km² x 10 in release-2 files)
  uint32_t Color = 0;    // outline colour, ARGB $AARRGGBB
  uint32_t BGColor = 0;  // fill colour, ARGB (the same as Color for coastlines)
  bool DefaultColors = true;
  std::vector<TCoastPoint> Points;
  // Box of the points, widened by every inserted point; starts empty (90, 180, -90, -180).
  double LatMin = 90, LonMin = 180, LatMax = -90, LonMax = -180;

  void InsertPoint(double aLat, double aLon);
  // True when the box overlaps the rectangle (closed comparisons).
  bool IsInside(double aLatMn, double aLonMn, double aLatMx, double aLonMx) const;
};

// One resolution of coastline: the polygons of one file in file order.
using TCoastline = std::vector<TGSHHSPolygon>;

// The level filter: level 1 always, levels 2-5 when area > 1000 (raw), level 6 always, others
// never. vwLand keeps only level 1; vwLargeLakes keeps nothing.
bool GSHHSLevelKept(int level, int32_t area, TViewChoice view);
// The colour (ARGB) of a level: 1 $FFCD853F, 2 $FF800000, 3 $FFDDF8CC, 4 $FF800000,
// 5 $FFF08080, 6 $FFDDF8CC, other $FF000000.
uint32_t GSHHSLevelColor(int level);

// What one decoding found, for progress texts and for the check tool.
struct TGSHHSReadStats {
  int64_t PolygonsRead = 0;  // headers read whole
  int64_t PolygonsKept = 0;
  int64_t PointsKept = 0;
  int64_t BytesRead = 0;
  bool Truncated = false;  // the data ended inside a header or inside a polygon's points
};

class TGSHHSReader {
 public:
  std::string gshhs_filename;
  TViewChoice view = vwBoth;
  // Keeps every polygon whatever its level and area (verification tools; the chart never sets it).
  bool KeepEveryLevel = false;

  // Reads the whole file and appends one polygon per kept polygon to aCartaNautica. Throws
  // EInOutError when the file cannot be opened or read, EFormatError when it is not a whole
  // GSHHS file (aCartaNautica then holds the polygons before the fault: drop it).
  TGSHHSReadStats DecodeGSHHSdata(const std::string& aFilename, TCoastline& aCartaNautica);
  // The same decoding over bytes in memory (messages name gshhs_filename when it is set).
  TGSHHSReadStats DecodeGSHHSbuffer(const uint8_t* data, size_t size, TCoastline& aCartaNautica);
};
