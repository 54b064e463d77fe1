/*
 * Stores weather forecasts as a grid of nodes by column, row and forecast, samples it at any
 * position and time, and converts it to and from a text form and a binary form. A sample turns the
 * position into fractional grid coordinates, interpolates in space at two or three successive
 * forecasts, then blends those results over time. Directions take their own path through both
 * stages because 359 and 1 degrees are neighbours. Both loaders compare the stated counts with the
 * data before allocating, then check header and node ranges, so a refused input yields no cube.
 * The text writers cache a line in the nodes they visit, which is why they modify the cube.
 */
#include "wind/wind_cube.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "util/angles.h"
#include "util/errors.h"
#include "util/number_format.h"
#include "util/str_token.h"

// Put and Get copy numbers byte for byte with no swapping, so the file layout relies on the host's
// byte order.
static_assert(std::endian::native == std::endian::little, "FWF is little-endian");

namespace {

// Pascal's Round: half to even (the default rounding mode).
double RoundHalfEven(double x) { return std::nearbyint(x); }

// Integer part of a finite value; 0 for a value an int32 cannot hold.
int32_t TruncInt(double x) {
  // The test is written as a negation so that NaN, which fails both comparisons, also gives 0.
  // Casting a value outside the int32 range would be undefined behaviour.
  if (!(x > -2147483648.0 && x < 2147483648.0)) return 0;
  return static_cast<int32_t>(std::trunc(x));
}

// Header values a cube may carry: the first node on the globe, a positive grid step, the rows
// within the poles, a forecast interval of up to a month and a timestamp between the years 1900
// and 9999 (days since 1899-12-30). An empty text when all make sense, else what is wrong.
constexpr double kMaxGridRes = 180;
constexpr double kMaxForecastInterval = 31;  // days
constexpr double kLastTimestamp = 2958465;   // 9999-12-31
constexpr double kPoleSlack = 1e-3;          // degrees: float rounding of the last row
std::string CubeHeaderFault(double gr, double lat, double lon, double fi, double ts, int32_t nr) {
  // Both bounds are inclusive, so the grid step and the forecast interval need their own test
  // against 0.
  auto is = [](double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; };
  if (!is(gr, 0, kMaxGridRes) || gr == 0) return "grid resolution not above 0 and up to 180";
  if (!is(lat, -90, 90)) return "first latitude outside -90..90";
  // The last row lies nr - 1 steps above the first: 181 rows of 1 degree from -90 end at 90 and
  // pass, while 182 rows end at 91 and are refused.
  if (lat + (nr - 1) * gr > 90 + kPoleSlack) return "rows run past the north pole";
  if (!is(lon, -360, 360)) return "first longitude outside -360..360";
  if (!is(fi, 0, kMaxForecastInterval) || fi == 0) return "forecast interval not above 0 and up to 31 days";
  if (!is(ts, 1, kLastTimestamp)) return "timestamp outside the years 1900..9999";
  return "";
}

// A node's values: a direction in -360..720 degrees, a speed of 0..300 knots, finite others.
std::string CubeNodeFault(double twd, double tws, double p, double t, double r) {
  if (!std::isfinite(twd) || twd < -360 || twd > 720) return "wind direction outside -360..720";
  if (!std::isfinite(tws) || tws < 0 || tws > 300) return "wind speed outside 0..300 knots";
  if (!std::isfinite(p) || !std::isfinite(t) || !std::isfinite(r)) return "a value that is no number";
  return "";
}

// Into [0, 360).
double Wrap0To360(double v) {
  // fmod keeps the sign of its argument: -30 stays -30 and becomes 330 on the next line.
  v = std::fmod(v, 360.0);
  if (v < 0) v += 360.0;
  // A tiny negative value plus 360 can round to exactly 360, which must become 0 to keep the range
  // half open.
  if (v >= 360.0) v -= 360.0;
  return v;
}

// Keys cubic convolution weights (a = -1) for the nodes -1, 0, 1, 2 at fraction s.
void CubicWeights(double s, double w[4]) {
  // The weights add up to 1 for any s, so a constant field is reproduced. At s = 0 the result is
  // node 0 itself; at s = 0.5 the weights are -0.125, 0.625, 0.625 and -0.125, and the negative
  // ones let a result go beyond the node values.
  const double t = 1.0 - s;
  w[0] = -s * t * t;
  w[1] = 1.0 - 2.0 * s * s + s * s * s;
  w[2] = s * (1.0 + s - s * s);
  w[3] = -t * s * s;
}

// What one sample reads: the variable and the border rule.
enum TCubeVar { cvTWD, cvTWS, cvPressure, cvTemperature, cvRain, cvLand };

float NodeValue(const TWindCubeNode& n, TCubeVar var) {
  switch (var) {
    case cvTWD:
      return static_cast<float>(n.TWD);
    case cvTWS:
      return n.TWS;
    case cvPressure:
      return n.Pressure;
    case cvTemperature:
      return n.Temperature;
    case cvRain:
      return n.Rain;
    case cvLand:
      return n.Land;
  }
  return 0.0f;
}

// Text already at or above the width is returned whole, not cut.
std::string PadLeft(std::string s, size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// Decimals as the text form writes them, or the shortest exact text where those decimals would
// change the value (a 6-hour interval is 0.25 days, which one decimal would turn into 0.2).
std::string ExactFormat(double value, int decimals) {
  const std::string fixed = FormatFloat(value, decimals);
  double back;
  if (TryStrToFloat(fixed, back) && back == value) return fixed;
  return FloatToStr(value);
}
// The comparison is made after narrowing to float. Three decimals of 0.1f read back as the double
// 0.1, which differs from the widened float but narrows to the same one, so the short text is
// kept.
std::string ExactFormat(float value, int decimals) {
  const std::string fixed = FormatFloat(value, decimals);
  double back;
  if (TryStrToFloat(fixed, back) && static_cast<float>(back) == value) return fixed;
  return FloatToStr(value);
}

}  // namespace

// The reads of one sample: node values with the cube's border rule.
class TCubeReader {
 public:
  // The reader holds references to the cube and its nodes and copies nothing, so it must not
  // outlive them. The samplers create it as a local for one call.
  TCubeReader(const TWindCube& cube, const std::vector<TWindCubeNode>& nodes, TCubeVar var)
      : fCube(cube), fNodes(nodes), fVar(var) {}

  // With clamping, an index past an edge reads the edge node; without it, the read gives 0.
  // Clamping needs at least one node in each dimension, and the samplers ensure this because
  // PositionTime2CubeCoordinates accepts no position in an empty cube.
  double Value(int32_t c, int32_t r, int32_t k) const {
    const int32_t nc = fCube.NumCols(), nr = fCube.NumRows(), nf = fCube.NumForecasts();
    if (fCube.fClampToBorder) {
      c = std::clamp(c, 0, nc - 1);
      r = std::clamp(r, 0, nr - 1);
      k = std::clamp(k, 0, nf - 1);
    } else if (c < 0 || c >= nc || r < 0 || r >= nr || k < 0 || k >= nf) {
      return 0.0;
    }
    // Forecasts of one node lie next to each other, then rows, then columns. With 3 rows and 2
    // forecasts, column 1, row 2, forecast 1 is at (1 * 3 + 2) * 2 + 1 = 11.
    const int64_t ix = (static_cast<int64_t>(c) * nr + r) * nf + k;
    return NodeValue(fNodes[static_cast<size_t>(ix)], fVar);
  }

  // The value at (col, row) of forecast k with a space method; directions use the angle rules
  // and are never interpolated bicubically.
  double Space(T2DInterpolationMethod method, double col, double row, int32_t k) const {
    // Truncation equals rounding down here because the samplers pass coordinates that are not
    // negative, so u and v lie in [0, 1).
    const int32_t c = static_cast<int32_t>(std::trunc(col));
    const int32_t r = static_cast<int32_t>(std::trunc(row));
    const double u = col - c, v = row - r;
    // The bilinear branch is the one that unwraps angles, so directions must be sent there.
    if (fVar == cvTWD && method == imBicubic) method = imBilinear;
    switch (method) {
      case imPrevious:
        return Value(c, r, k);
      case imNearest:
        // A half goes to the higher node: 2.5 reads node 3. Past the middle of the last cell this
        // points one beyond the grid, and Value applies the border rule.
        return Value(static_cast<int32_t>(std::trunc(col + 0.5)),
                     static_cast<int32_t>(std::trunc(row + 0.5)), k);
      case imBilinear: {
        // The corner order must match the weights below: (c, r), (c + 1, r), (c, r + 1), (c + 1, r
        // + 1). In the last column or row the outer corners come from the border rule.
        double q[4] = {Value(c, r, k), Value(c + 1, r, k), Value(c, r + 1, k),
                       Value(c + 1, r + 1, k)};
        // Corners of 350, 10, 350 and 10 become -10, 10, -10 and 10, so halfway between them the
        // result is 0 and not 180.
        if (fVar == cvTWD) UnwrapAngles(q);
        const double result =
            (1 - u) * (1 - v) * q[0] + u * (1 - v) * q[1] + (1 - u) * v * q[2] + u * v * q[3];
        return fVar == cvTWD ? Wrap0To360(result) : result;
      }
      case imBicubic: {
        double wu[4], wv[4];
        CubicWeights(u, wu);
        CubicWeights(v, wv);
        // The 4 x 4 nodes around (col, row): indexes resolved once, border rule included.
        const int32_t nc = fCube.NumCols(), nr = fCube.NumRows(), nf = fCube.NumForecasts();
        const bool clamp = fCube.fClampToBorder;
        // The time blend may ask for a forecast past the end; without clamping it counts as 0, as
        // in Value.
        if (!clamp && (k < 0 || k >= nf)) return 0.0;
        const int64_t kk = std::clamp(k, 0, nf - 1);
        int64_t colBase[4], rowAt[4];
        bool colIn[4], rowIn[4];
        // Indexes are clamped even when clamping is off, to keep the arithmetic in range. The
        // colIn and rowIn flags then decide whether the node is read at all.
        for (int i = 0; i < 4; ++i) {
          const int32_t ci = c - 1 + i, ri = r - 1 + i;
          colIn[i] = clamp || (ci >= 0 && ci < nc);
          rowIn[i] = clamp || (ri >= 0 && ri < nr);
          colBase[i] = static_cast<int64_t>(std::clamp(ci, 0, nc - 1)) * nr;
          rowAt[i] = std::clamp(ri, 0, nr - 1);
        }
        double result = 0.0;
        for (int j = 0; j < 4; ++j) {
          // Skipping a row or column outside the grid equals reading zeros there. The other
          // weights are not rescaled, so without clamping values change towards 0 near an edge.
          if (!rowIn[j]) continue;
          double rowValue = 0.0;
          for (int i = 0; i < 4; ++i)
            if (colIn[i])
              rowValue +=
                  wu[i] *
                  NodeValue(fNodes[static_cast<size_t>((colBase[i] + rowAt[j]) * nf + kk)], fVar);
          result += wv[j] * rowValue;
        }
        return result;
      }
    }
    return 0.0;
  }

 private:
  // Brings the four corner directions onto one side of the circle: into [-180, 180), then the
  // smallest gains 360 while the spread exceeds 180 (at most four times).
  static void UnwrapAngles(double q[4]) {
    for (int i = 0; i < 4; ++i) {
      if (q[i] >= 180)
        q[i] -= 360;
      else if (q[i] < -180)
        q[i] += 360;
    }
    // Corners of 170 and -170 spread over 340 degrees; raising -170 to 190 leaves a spread of 20,
    // and the mean of the two falls at 180. The extremes are searched again after each change
    // because another corner may now be the smallest.
    for (int pass = 0; pass < 4; ++pass) {
      const auto [lo, hi] = std::minmax_element(q, q + 4);
      if (*hi - *lo <= 180) break;
      *lo += 360;
    }
  }

  const TWindCube& fCube;
  const std::vector<TWindCubeNode>& fNodes;
  TCubeVar fVar;
};

// Gives the number of nodes, 0 when a dimension is 0, or -1 for a negative dimension or a product
// above kMaxNodes. Callers must treat a negative result as a refusal before they allocate.
int64_t TWindCube::CheckedNodeCount(int64_t aNumCols, int64_t aNumRows, int64_t aNumForecasts) {
  if (aNumCols < 0 || aNumRows < 0 || aNumForecasts < 0) return -1;
  if (aNumCols == 0 || aNumRows == 0 || aNumForecasts == 0) return 0;
  // Dividing the limit avoids an overflowing product. With a limit of 100 and 7 columns, 100 / 7
  // is 14, so 14 rows (98 nodes) pass and 15 (105) do not. The zero test above keeps the divisor
  // from being 0.
  if (aNumCols > kMaxNodes || aNumRows > kMaxNodes / aNumCols) return -1;
  const int64_t area = aNumCols * aNumRows;
  if (aNumForecasts > kMaxNodes / area) return -1;
  return area * aNumForecasts;
}

// A zero dimension is allowed and gives a cube without nodes; the sampling and saving methods
// handle that case themselves.
TWindCube::TWindCube(int32_t aNumCols, int32_t aNumRows, int32_t aNumForecasts)
    : fNumCols(aNumCols), fNumRows(aNumRows), fNumForecasts(aNumForecasts) {
  const int64_t count = CheckedNodeCount(aNumCols, aNumRows, aNumForecasts);
  if (count < 0) throw Exception("invalid wind cube dimensions");
  fTheCube.resize(static_cast<size_t>(count));
}

// The text is one static shared by all cubes. Assigning through the returned reference changes
// what getCubeHeader reports for each of them.
std::string& TWindCube::SourceAddress() {
  static std::string address = "https://nomads.ncep.noaa.gov";
  return address;
}

std::unique_ptr<TWindCube> TWindCube::CloneCube() const {
  auto cube = std::make_unique<TWindCube>(fNumCols, fNumRows, fNumForecasts);
  cube->fGridRes = fGridRes;
  cube->fLatMin = fLatMin;
  cube->fLonMin = fLonMin;
  cube->fForecastInterval = fForecastInterval;
  cube->fTimestamp = fTimestamp;
  cube->fTimeInterpolationMethod = fTimeInterpolationMethod;
  cube->fClampToBorder = fClampToBorder;
  for (size_t i = 0; i < fTheCube.size(); ++i) {
    TWindCubeNode& n = cube->fTheCube[i];
    n = fTheCube[i];
    // The cached text line is dropped, so the clone builds its own in WriteWindow and changes made
    // before its first write show up there.
    n.AsStr.clear();
  }
  return cube;
}

// Returns null outside the grid. The pointer refers to the cube's own storage, so it must not be
// deleted or used after the cube is gone.
PWindCubeNode TWindCube::getCubeNode(int32_t aCol, int32_t aRow, int32_t aForecast) {
  if (aCol < 0 || aCol >= fNumCols || aRow < 0 || aRow >= fNumRows || aForecast < 0 ||
      aForecast >= fNumForecasts)
    return nullptr;
  return &fTheCube[static_cast<size_t>(Index(aCol, aRow, aForecast))];
}

const TWindCubeNode* TWindCube::getCubeNode(int32_t aCol, int32_t aRow, int32_t aForecast) const {
  // The cast merely reuses the bounds check: the other overload changes nothing, and the result is
  // handed out as const again.
  return const_cast<TWindCube*>(this)->getCubeNode(aCol, aRow, aForecast);
}

// A position outside the grid gives 0, which a caller cannot tell from a calm node; getCubeNode
// makes the difference visible.
float TWindCube::getWindSpeed(int32_t aCol, int32_t aRow, int32_t aForecast) const {
  const TWindCubeNode* n = getCubeNode(aCol, aRow, aForecast);
  return n ? n->TWS : 0.0f;
}

int32_t TWindCube::getWindDirection(int32_t aCol, int32_t aRow, int32_t aForecast) const {
  const TWindCubeNode* n = getCubeNode(aCol, aRow, aForecast);
  return n ? n->TWD : 0;
}

bool TWindCube::PositionTime2CubeCoordinates(double aLat, double aLon, double aTime, double& aCol,
                                             double& aRow, double& aForecast) const {
  // The three results are set even when the position is outside, and clipCubeToStringList relies
  // on that. With a first longitude of 10 and a step of 0.5, longitude 12 is column 4. Time is in
  // days here, while the samplers take hours.
  aCol = (aLon - fLonMin) / fGridRes;
  aRow = (aLat - fLatMin) / fGridRes;
  aForecast = aTime / fForecastInterval;
  // The upper bound is the node count and not the last index, so positions less than one step past
  // the last node still count as inside and use the border rule. NaN fails these tests.
  return aCol >= 0 && aCol < fNumCols && aRow >= 0 && aRow < fNumRows && aForecast >= 0 &&
         aForecast < fNumForecasts;
}

double TWindCube::SameMeridianInCube(double aLon) const {
  // A longitude a turn away is the same meridian: a cube from 170 E to 170 W covers 175 W
  // whichever side of the date line either is written on.
  if (!std::isfinite(aLon)) return aLon;
  // The result lies in the full turn that starts at fLonMin. For a first longitude of 170, -175
  // gives a difference of -345, then 15, and so 185. A longitude just before the first column
  // lands almost a full turn later, which is inside only if the cube reaches that far.
  double east = std::fmod(aLon - fLonMin, 360.0);
  if (east < 0) east += 360;
  return fLonMin + east;
}

bool TWindCube::CubeCoordinates2Position(double aCol, double aRow, double aForecast, double& aLat,
                                         double& aLon, double& aTime) const {
  // Inverse of PositionTime2CubeCoordinates; here too the results are set when the return value is
  // false, and the time is in days.
  aLat = fLatMin + aRow * fGridRes;
  aLon = fLonMin + aCol * fGridRes;
  aTime = aForecast * fForecastInterval;
  return aCol >= 0 && aCol < fNumCols && aRow >= 0 && aRow < fNumRows && aForecast >= 0 &&
         aForecast < fNumForecasts;
}

namespace {
double TimeLinear(const double y[3], double u) { return y[0] + (y[1] - y[0]) * u; }
// The curve passes through y[0], y[1] and y[2] at u = 0, 1 and 2. For 0, 1, 4 and u = 0.5 it gives
// 0.5 - 0.25 = 0.25, the square of u.
double TimeQuadratic(const double y[3], double u) {
  // Newton forward differences through three forecasts.
  return y[0] + u * (y[1] - y[0]) + (u / 2.0) * (u - 1.0) * ((y[2] - y[1]) - (y[1] - y[0]));
}
// Takes the shorter way round. From 350 to 10 the difference is 340, so 10 becomes 370; halfway is
// 360, which wraps to 0.
double TimeAngular(double y0, double y1, double u) {
  if (y0 - y1 > 180)
    y1 += 360;
  else if (y0 - y1 < -180)
    y0 += 360;
  return Wrap0To360(y0 + (y1 - y0) * u);
}
// A value over time for a scalar (speed and the atmospheric variables).
double TimeScalar(T1DInterpolationMethod m, const double y[3], double u) {
  switch (m) {
    case im1Previous:
      return y[0];
    case im1Nearest:
      // u is below 1, so the index is 0 or 1, and a half goes to the later forecast.
      return y[static_cast<int>(std::trunc(u + 0.5))];
    case im1linear:
      return TimeLinear(y, u);
    case im1Quadratic:
      return TimeQuadratic(y, u);
  }
  return y[0];
}
}  // namespace

bool TWindCube::getWindForecastSample(double aLat, double aLon, double aForecastTime, int32_t& aTWD,
                                      float& aTWS) const {
  double col, row, f;
  // The caller's time is in hours and the cube's in days. On false, both outputs keep their
  // earlier values.
  if (!PositionTime2CubeCoordinates(aLat, SameMeridianInCube(aLon), aForecastTime / 24.0, col, row, f) ||
      !fbInterpolaWinds)
    return false;
  const int32_t k = static_cast<int32_t>(std::trunc(f));
  // The quadratic method needs forecasts k to k + 2, the others at most k and k + 1. Those past
  // the last forecast follow the border rule.
  const int points = fTimeInterpolationMethod == im1Quadratic ? 3 : 2;
  const TCubeReader dirs(*this, fTheCube, cvTWD), speeds(*this, fTheCube, cvTWS);
  double d[3] = {0, 0, 0}, s[3] = {0, 0, 0};
  for (int i = 0; i < points; ++i) {
    // Directions are rounded to whole degrees before the time blend, so 359.6 enters it as 360;
    // the final range correction deals with that.
    d[i] = RoundHalfEven(dirs.Space(fSpaceInterpolationMethod, col, row, k + i));
    s[i] = static_cast<float>(speeds.Space(fSpaceInterpolationMethod, col, row, k + i));
  }
  const double u = f - k;
  double direction;
  switch (fTimeInterpolationMethod) {
    case im1Previous:
      direction = d[0];
      break;
    case im1Nearest:
      direction = d[static_cast<int>(std::trunc(u + 0.5))];
      break;
    // Linear and quadratic both blend directions linearly between the first two forecasts; the
    // third forecast affects the speed alone.
    default:
      direction = TimeAngular(d[0], d[1], u);
      break;
  }
  // Rounding can reach 360 again, for example from 359.7, so the range is restored after it and
  // not before.
  int32_t twd = static_cast<int32_t>(RoundHalfEven(direction));
  if (twd < 0) twd += 360;
  if (twd > 359) twd -= 360;
  aTWD = twd;
  aTWS = static_cast<float>(TimeScalar(fTimeInterpolationMethod, s, u));
  return true;
}

bool TWindCube::getAtmVarForecastSample(double aLat, double aLon, double aForecastTime,
                                        int32_t WhichAtmVar, float& aVarValue) const {
  double col, row, f;
  if (WhichAtmVar < 0 || WhichAtmVar > 3) return false;
  if (!PositionTime2CubeCoordinates(aLat, SameMeridianInCube(aLon), aForecastTime / 24.0, col, row, f))
    return false;
  // Relies on the order of TCubeVar: 0 is pressure, 1 temperature, 2 rain and 3 land. Reordering
  // the enum would change what callers receive.
  const TCubeVar var = static_cast<TCubeVar>(cvPressure + WhichAtmVar);
  const int32_t k = static_cast<int32_t>(std::trunc(f));
  const int points = fTimeInterpolationMethod == im1Quadratic ? 3 : 2;
  const TCubeReader reader(*this, fTheCube, var);
  double y[3] = {0, 0, 0};
  for (int i = 0; i < points; ++i)
    y[i] = static_cast<float>(reader.Space(fSpaceInterpolationMethod, col, row, k + i));
  aVarValue = static_cast<float>(TimeScalar(fTimeInterpolationMethod, y, f - k));
  return true;
}

// The hour is that of the last forecast but one. Five forecasts 0.25 days apart give 3 * 6 = 18
// hours, and before that hour the three forecasts a quadratic sample reads all exist.
int32_t TWindCube::upToForecast() const {
  if (fNumForecasts == 0) return 0;
  // A single forecast advertises no usable hour rather than a negative one.
  return std::max(0, TruncInt((fNumForecasts - 2) * fForecastInterval * 24.0));
}

// Appends its five lines to whatever the list already holds.
bool TWindCube::getCubeHeader(std::vector<std::string>& SL) const {
  SL.push_back("NOAA GFS grib - " + SourceAddress());
  SL.push_back("Via Tolvar webserver");
  SL.push_back("res:" + FormatFloat(fGridRes, 1) +
               "\u00B0 interval:" + FormatFloat(fForecastInterval * 24.0, 1) + "h");
  SL.push_back("up to " + std::to_string(upToForecast()) + "h");
  SL.push_back("time:" + FormatDateTime("yyyy-mm-dd hh:nn:ss", fTimestamp) + "Z");
  return true;
}

std::string TWindCube::getShortHeader() const {
  return "NOAA GFS " + FormatDateTime("yyyy-mm-dd hh:nn", fTimestamp) + "Z " +
         "res=" + FormatFloat(fGridRes, 1) +
         "\u00B0 interval=" + FormatFloat(fForecastInterval * 24.0, 1) + "h " + "up to " +
         std::to_string(upToForecast()) + "h";
}

std::unique_ptr<TWindCube> TWindCube::WindCubeFromSL(const std::vector<std::string>& aSL,
                                                     std::string* aWhy) {
  // Gives null to the caller and stores the reason if a place for it was passed, so aWhy may be
  // null.
  auto refuse = [aWhy](const std::string& what) -> std::unique_ptr<TWindCube> {
    if (aWhy) *aWhy = what;
    return nullptr;
  };
  if (aSL.size() <= 15 || aSL[0] != "grib>") return refuse("no \"grib>\" header");
  size_t pts = 0;
  // The marker must be within the first 16 lines. WriteWindow puts it at index 13, so there is
  // little room for more header lines. Index 0 holds "grib>", which leaves 0 free to mean not
  // found.
  for (size_t i = 1; i <= 15 && i < aSL.size(); ++i) {
    if (aSL[i] == "pts>") {
      pts = i;
      break;
    }
  }
  if (pts == 0) return refuse("no \"pts>\" line");

  TDateTime ts = 0.0;
  double fi = 0, gr = 0, lat = 0, lon = 0;
  bool haveLat = false, haveLon = false;
  int nr = 0, nc = 0, nf = 0, nodes = 0;
  // Header lines may come in any order, and a repeated key takes its last value. Keys not listed
  // here, such as cols, rows and nby, are ignored.
  for (size_t i = 1; i < pts; ++i) {
    const std::string& line = aSL[i];
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "ts") {
      TDateTime t;
      // An unreadable time leaves ts at 0, which CubeHeaderFault then refuses as too early.
      if (TryParseDateTime(value, "yyyy-mm-dd hh:nn:ss", t)) ts = t;
    } else if (key == "fi") {
      fi = StrToFloatDef(value, 0);
    } else if (key == "gr") {
      gr = StrToFloatDef(value, 0);
    } else if (key == "lat") {
      haveLat = TryStrToFloat(value, lat);
    } else if (key == "lon") {
      haveLon = TryStrToFloat(value, lon);
    } else if (key == "nr") {
      nr = StrToIntDef(value, 0);
    } else if (key == "nc") {
      nc = StrToIntDef(value, 0);
    } else if (key == "nf") {
      nf = StrToIntDef(value, 0);
    } else if (key == "nodes") {
      nodes = StrToIntDef(value, 0);
    }
  }
  // A corner at 0 N 0 E is a corner like any other: only a missing one is refused.
  if (fi == 0 || gr == 0 || !haveLat || !haveLon || nr == 0 || nc == 0 || nf == 0 || nodes == 0)
    return refuse("a header value is missing or 0");
  // Negative counts, and counts that do not match the node lines, are refused before anything
  // is allocated.
  const int64_t count = CheckedNodeCount(nc, nr, nf);
  // The match must be exact: 2 columns, 3 rows and 4 forecasts need 24 lines after the marker, and
  // even one extra blank line is refused.
  if (count < 0 || count != static_cast<int64_t>(aSL.size() - pts - 1))
    return refuse("the counts do not match the node lines");
  const std::string fault = CubeHeaderFault(gr, lat, lon, fi, ts, nr);
  if (!fault.empty()) return refuse(fault);

  auto cube = std::make_unique<TWindCube>(nc, nr, nf);
  cube->fTimestamp = ts;
  cube->fForecastInterval = fi;
  cube->fGridRes = static_cast<float>(gr);
  cube->fLatMin = static_cast<float>(lat);
  cube->fLonMin = static_cast<float>(lon);
  cube->fTimeInterpolationMethod = im1Quadratic;
  TStringTokenizer tok("", ";");
  size_t line = pts + 1;
  // Lines fill the nodes in storage order, the same order in which WriteWindow emits them:
  // forecasts fastest, then rows, then columns.
  for (TWindCubeNode& n : cube->fTheCube) {
    tok.SetStr(aSL[line++]);
    // The index was already advanced, so the message carries a line number that counts from 1.
    const std::string where = "node line " + std::to_string(line) + ": ";
    if (tok.Count() < 5) return refuse(where + "fewer than 5 fields");
    int twd;
    double v[4];
    if (!TryStrToInt(tok.GetItem(0), twd)) return refuse(where + "unreadable wind direction");
    for (int j = 0; j < 4; ++j)
      if (!TryStrToFloat(tok.GetItem(j + 1), v[j])) return refuse(where + "unreadable number");
    const std::string nodeFault = CubeNodeFault(twd, v[0], v[1], v[2], v[3]);
    // Returning here also frees the partly filled cube, since the unique_ptr still owns it.
    if (!nodeFault.empty()) return refuse(where + nodeFault);
    n.TWD = twd;
    n.TWS = static_cast<float>(v[0]);
    n.Pressure = static_cast<float>(v[1]);
    n.Temperature = static_cast<float>(v[2]);
    n.Rain = static_cast<float>(v[3]);
    n.Land = 0;
    // Ucmp is the part along direction 0 and Vcmp the part along 90: a speed of 10 at 90 degrees
    // gives about 0 and 10.
    n.Ucmp = static_cast<float>(n.TWS * DegCos(static_cast<double>(twd)));
    n.Vcmp = static_cast<float>(n.TWS * DegSin(static_cast<double>(twd)));
  }
  return cube;
}

namespace {
// The field order is the one WindCubeFromSL reads. Fixed decimals lose detail: a speed of 10.26 is
// written as 10.3. Land is not part of the line.
std::string NodeLine(const TWindCubeNode& n) {
  return std::to_string(n.TWD) + ";" + FormatFloat(n.TWS, 1) + ";" + FormatFloat(n.Pressure, 0) +
         ";" + FormatFloat(n.Temperature, 1) + ";" + FormatFloat(n.Rain, 1);
}
}  // namespace

// Bounds are inclusive and must lie within the cube, because the nodes are indexed without a
// check; both callers limit them first.
void TWindCube::WriteWindow(int32_t col1, int32_t col2, int32_t row1, int32_t row2,
                            std::vector<std::string>& aSL) {
  double lat, lon, t;
  // The header carries the corner of the window and not of the whole cube, so a cube read back
  // from a clip sits at the right place.
  CubeCoordinates2Position(col1, row1, 0, lat, lon, t);
  std::vector<const std::string*> lines;
  int64_t nby = 0;
  for (int32_t c = col1; c <= col2; ++c)
    for (int32_t r = row1; r <= row2; ++r)
      for (int32_t k = 0; k < fNumForecasts; ++k) {
        TWindCubeNode& n = fTheCube[static_cast<size_t>(Index(c, r, k))];
        // The line is built on first use and kept for later windows that include the node.
        if (n.AsStr.empty()) n.AsStr = NodeLine(n);
        nby += static_cast<int64_t>(n.AsStr.size()) + 2;
        // Pointers avoid copying the lines twice. They stay valid because the node vector is not
        // resized while they are in use.
        lines.push_back(&n.AsStr);
      }
  aSL.push_back("grib>");
  aSL.push_back("ts=" + FormatDateTime("yyyy-mm-dd hh:nn:ss", fTimestamp));
  aSL.push_back("fi=" + ExactFormat(fForecastInterval, 1));
  aSL.push_back("gr=" + ExactFormat(fGridRes, 3));
  aSL.push_back("cols=" + std::to_string(col1) + ".." + std::to_string(col2));
  aSL.push_back("rows=" + std::to_string(row1) + ".." + std::to_string(row2));
  aSL.push_back("lat=" + PadLeft(FormatFloat(lat, 4), 8));
  aSL.push_back("lon=" + PadLeft(FormatFloat(lon, 4), 8));
  aSL.push_back("nr=" + std::to_string(row2 - row1 + 1));
  aSL.push_back("nc=" + std::to_string(col2 - col1 + 1));
  aSL.push_back("nf=" + std::to_string(fNumForecasts));
  aSL.push_back("nby=" + std::to_string(nby));
  aSL.push_back("nodes=" + std::to_string(lines.size()));
  aSL.push_back("pts>");
  for (const std::string* s : lines) aSL.push_back(*s);
}

void TWindCube::clipCubeToStringList(double alat, double alon, std::vector<std::string>& aSL) {
  // Truncation is towards zero: latitude 52.7 gives 37 to 67, and -52.7 gives -67 to -37.
  const double lat1 = std::trunc(alat - 15), lat2 = std::trunc(alat + 15);
  const double lon1 = std::trunc(alon - 15), lon2 = std::trunc(alon + 15);
  double c1, r1, c2, r2, f;
  // The return values are ignored on purpose of the window's shape: its corners may lie outside
  // the cube, and the limits below cut it to the nodes present.
  PositionTime2CubeCoordinates(lat1, lon1, 0, c1, r1, f);
  PositionTime2CubeCoordinates(lat2, lon2, 0, c2, r2, f);
  const int32_t col1 = std::max(0, TruncInt(c1)), row1 = std::max(0, TruncInt(r1));
  const int32_t col2 = std::min(fNumCols - 1, TruncInt(c2));
  const int32_t row2 = std::min(fNumRows - 1, TruncInt(r2));
  double lat, lon, t;
  // Fails when the window starts beyond the last column or row, or when the cube is empty.
  if (!CubeCoordinates2Position(col1, row1, 0, lat, lon, t)) {
    aSL.push_back("Status: Error in CubeCoordinates2Position !!");
    return;
  }
  // Catches a window that ends before the first column or row, where the upper index is negative.
  if (col2 < col1 || row2 < row1 || fNumForecasts == 0) {
    aSL.push_back("Error: no data available");
    return;
  }
  WriteWindow(col1, col2, row1, row2, aSL);
}

void TWindCube::SaveToStringList(std::vector<std::string>& aSL) {
  if (getNodeCount() == 0) {
    aSL.push_back("Error: no data available");
    return;
  }
  WriteWindow(0, fNumCols - 1, 0, fNumRows - 1, aSL);
}

namespace {
template <typename T>
void Put(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.append(b, sizeof(T));
}
// The caller must make sure that sizeof(T) bytes exist at the offset. Copying is needed because
// offsets such as 3 are not aligned for the type.
template <typename T>
T Get(const std::string& in, size_t offset) {
  T v;
  std::memcpy(&v, in.data() + offset, sizeof(T));
  return v;
}
// 3 bytes of mark, three int32 counts (12), four floats (16) and one double (8) make 39. A node is
// four floats, 16 bytes.
constexpr size_t kFWFHeader = 39;
constexpr size_t kFWFNode = 16;
}  // namespace

// The order and widths must agree with the offsets in WindCubeFromFWFBytes. Rain and land are not
// stored, and the interval is narrowed to a float.
std::string TWindCube::FWFBytes() const {
  std::string out = "FWF";
  out.reserve(kFWFHeader + fTheCube.size() * kFWFNode);
  Put<int32_t>(out, fNumCols);
  Put<int32_t>(out, fNumRows);
  Put<int32_t>(out, fNumForecasts);
  Put<float>(out, fGridRes);
  Put<float>(out, fLatMin);
  Put<float>(out, fLonMin);
  Put<float>(out, static_cast<float>(fForecastInterval));
  Put<double>(out, fTimestamp);
  for (const TWindCubeNode& n : fTheCube) {
    Put<float>(out, static_cast<float>(n.TWD));
    Put<float>(out, n.TWS);
    Put<float>(out, n.Pressure);
    Put<float>(out, n.Temperature);
  }
  return out;
}

bool TWindCube::SaveAsFWF(const std::string& aFilename) const {
  std::ofstream out(aFilename, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const std::string bytes = FWFBytes();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the state is tested makes errors in writing the buffered bytes show in the
  // result.
  out.flush();
  return static_cast<bool>(out);
}

std::unique_ptr<TWindCube> TWindCube::WindCubeFromFWFBytes(const std::string& aBytes) {
  // The length is tested first so that the header reads below stay inside the buffer.
  if (aBytes.size() < kFWFHeader || aBytes.compare(0, 3, "FWF") != 0)
    throw EFormatError("invalid FWF file format");
  const int32_t nc = Get<int32_t>(aBytes, 3), nr = Get<int32_t>(aBytes, 7),
                nf = Get<int32_t>(aBytes, 11);
  // The dimensions must be those of the nodes the file holds.
  const int64_t count = CheckedNodeCount(nc, nr, nf);
  // A negative count is ruled out before the unsigned conversion. 2 x 3 x 4 nodes need 39 + 24 *
  // 16 = 423 bytes; further bytes are ignored.
  if (count < 0 ||
      static_cast<uint64_t>(aBytes.size() - kFWFHeader) < static_cast<uint64_t>(count) * kFWFNode)
    throw EFormatError("invalid FWF file format");
  auto cube = std::make_unique<TWindCube>(nc, nr, nf);
  cube->fGridRes = Get<float>(aBytes, 15);
  cube->fLatMin = Get<float>(aBytes, 19);
  cube->fLonMin = Get<float>(aBytes, 23);
  cube->fForecastInterval = Get<float>(aBytes, 27);
  cube->fTimestamp = Get<double>(aBytes, 31);
  // The format holds no interpolation methods, so they are set here; cubes read from text use the
  // quadratic time method instead.
  cube->fSpaceInterpolationMethod = imBicubic;
  cube->fTimeInterpolationMethod = im1linear;
  const std::string fault =
      CubeHeaderFault(cube->fGridRes, cube->fLatMin, cube->fLonMin, cube->fForecastInterval,
                      cube->fTimestamp, nr);
  if (!fault.empty()) throw EFormatError("invalid FWF file format: " + fault);
  size_t offset = kFWFHeader;
  for (TWindCubeNode& n : cube->fTheCube) {
    // The format has no rain, so a 0 is passed to satisfy that check.
    const std::string nodeFault =
        CubeNodeFault(Get<float>(aBytes, offset), Get<float>(aBytes, offset + 4),
                      Get<float>(aBytes, offset + 8), Get<float>(aBytes, offset + 12), 0);
    if (!nodeFault.empty())
      throw EFormatError("invalid FWF file format: node " +
                         std::to_string((offset - kFWFHeader) / kFWFNode) + ": " + nodeFault);
    // The fraction is dropped, not rounded: 359.9 becomes 359. The range check above ensures that
    // the value fits.
    n.TWD = TruncInt(Get<float>(aBytes, offset));
    n.TWS = Get<float>(aBytes, offset + 4);
    n.Pressure = Get<float>(aBytes, offset + 8);
    n.Temperature = Get<float>(aBytes, offset + 12);
    offset += kFWFNode;
  }
  return cube;
}

std::unique_ptr<TWindCube> TWindCube::WindCubeFromFWF(const std::string& aFilename) {
  std::ifstream in(aFilename, std::ios::binary);
  if (!in) throw EInOutError("Cannot open file " + aFilename);
  std::ostringstream bytes;
  // An empty file leaves no bytes here and is then refused as too short for a header.
  bytes << in.rdbuf();
  if (in.bad()) throw EInOutError("Cannot read file " + aFilename);
  try {
    // Format errors are thrown again with the file name in front, since the byte parser does not
    // know it.
    return WindCubeFromFWFBytes(bytes.str());
  } catch (const EFormatError& e) {
    throw EFormatError(aFilename + ": " + e.Message());
  }
}
