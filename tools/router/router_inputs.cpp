/*
 * Turns the router's argument text and file names into positions, times, a wind cube, polars and
 * coastlines. The functions share no state, but callers parse the positions first, because the
 * wind and coastline loaders take the route's two ends to decide what to cut out or which file to
 * read. Errors thrown by the underlying readers are caught and thrown again as ERouterInput with
 * the file's name added. The optional high-resolution coastline is the exception: it comes back as
 * null instead of raising an error.
 */
#include "router_inputs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/clock.h"
#include "util/number_format.h"
#include "wind/grib_wind_reader.h"

namespace {

// One coordinate with an optional hemisphere letter; letter is 0 when none was given.
double ParseCoordinate(std::string s, char& letter) {
  s = Trim(s);
  letter = 0;
  // Takes off one letter at most: "9.4w" gives 9.4 and W, while "9.4WW" leaves "9.4W", which then
  // fails as a number. The casts matter because isalpha and toupper are undefined for negative
  // char values.
  if (!s.empty() && std::isalpha(static_cast<unsigned char>(s.back()))) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s.back())));
    s.pop_back();
  }
  double v;
  if (!TryStrToFloat(s, v)) throw ERouterInput("not a number: \"" + s + "\"");
  return v;
}

// A file shorter than n bytes gives a shorter string, cut to what was read, so the format tests
// simply don't match. An unreadable file is reported here, before a format is chosen.
std::string ReadPrefix(const std::string& aFile, size_t n) {
  std::ifstream in(aFile, std::ios::binary);
  if (!in) throw ERouterInput("cannot read wind file " + aFile);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

}  // namespace

// "38.7N,9.4W" gives 38.7 and 9.4. So does "38.7,-9.4" with eastPositive, because a plain
// east-positive longitude is negated.
void ParsePosition(const std::string& aText, bool eastPositive, float& aLat, float& aLonWest) {
  const size_t comma = aText.find(',');
  if (comma == std::string::npos) throw ERouterInput("position \"" + aText + "\" is not LAT,LON");
  char latLetter, lonLetter;
  double lat = ParseCoordinate(aText.substr(0, comma), latLetter);
  double lon = ParseCoordinate(aText.substr(comma + 1), lonLetter);
  if (latLetter != 0 && latLetter != 'N' && latLetter != 'S')
    throw ERouterInput("latitude letter must be N or S in \"" + aText + "\"");
  if (lonLetter != 0 && lonLetter != 'E' && lonLetter != 'W')
    throw ERouterInput("longitude letter must be E or W in \"" + aText + "\"");
  // A sign and a letter together could contradict each other, as in "-9.4W", so a minus is
  // accepted only on a plain number.
  if (latLetter != 0 && lat < 0) throw ERouterInput("a lettered latitude is not signed: " + aText);
  if (lonLetter != 0 && lon < 0) throw ERouterInput("a lettered longitude is not signed: " + aText);
  if (latLetter == 'S') lat = -lat;
  double west = lon;
  // A letter overrides eastPositive: 12.5E becomes -12.5 with or without it.
  if (lonLetter == 'E' || (lonLetter == 0 && eastPositive)) west = -lon;
  // The range tests are negated so that a NaN is refused as well.
  if (!(std::fabs(lat) <= 89.0)) throw ERouterInput("latitude out of range in \"" + aText + "\"");
  if (!(std::fabs(west) <= 360.0))
    throw ERouterInput("longitude out of range in \"" + aText + "\"");
  // One turn is enough because the value is within 360 by now: 350 becomes -10. Exactly 180 and
  // -180 stay as they are.
  if (west > 180.0) west -= 360.0;
  if (west < -180.0) west += 360.0;
  aLat = static_cast<float>(lat);
  aLonWest = static_cast<float>(west);
}

TDateTime ParseUtcTime(const std::string& aText) {
  std::string s = Trim(aText);
  // One trailing Z goes and T becomes a space, leaving the form the date parser is given. The
  // length test further down needs at least the ten characters of yyyy-mm-dd, so shorter dates are
  // refused even if the parser accepts them.
  if (!s.empty() && (s.back() == 'Z' || s.back() == 'z')) s.pop_back();
  std::replace(s.begin(), s.end(), 'T', ' ');
  TDateTime t;
  if (!TryStrToDateTime(s, t) || s.size() < 10)
    throw ERouterInput("start time \"" + aText + "\" is not yyyy-mm-dd hh:nn[:ss] (UTC)");
  return t;
}

std::unique_ptr<TWindCube> LoadWindCube(const std::vector<std::string>& aFiles, float aLat1,
                                        float aLon1, float aLat2, float aLon2, double aMarginDeg) {
  if (aFiles.empty()) throw ERouterInput("no wind cube file given (--wind)");
  // The first bytes of the first file choose the format: GRIB, then FWF, otherwise text. Only the
  // GRIB branch uses the route's ends and the margin; the other two load their file whole.
  const std::string head = ReadPrefix(aFiles.front(), 8);
  if (head.rfind("GRIB", 0) == 0) {
    TGribWindReader reader;
    for (const std::string& f : aFiles) {
      try {
        reader.AddFile(f);
      } catch (const Exception& e) {
        throw ERouterInput("bad GRIB2 wind file " + f + ": " + e.Message());
      }
    }
    const TGribArea file = reader.FileArea();
    TGribArea area;
    // Must be set before snapDown is called, since the lambda reads it by reference.
    area.gridRes = file.gridRes;
    // Nodes on the file's own grid, around the route.
    auto snapDown = [&](double v, double origin) {
      // Counts whole grid steps from the origin: with origin 30 and step 0.5, 38.7 lies 17.4 steps
      // up and snaps to 38.5. Below the origin floor still goes downwards, and clipping then
      // brings the value back to the file's edge.
      return origin + std::floor((v - origin) / area.gridRes) * area.gridRes;
    };
    // The low edges snap outwards by themselves; the high edges get one step more, or they would
    // fall short of the margin. With the same grid, 53.7 snaps to 53.5 and becomes 54.
    area.latMin = std::max(file.latMin, snapDown(std::min(aLat1, aLat2) - aMarginDeg, file.latMin));
    area.latMax = std::min(
        file.latMax, snapDown(std::max(aLat1, aLat2) + aMarginDeg, file.latMin) + area.gridRes);
    area.lonMin = std::max(file.lonMin, snapDown(std::min(aLon1, aLon2) - aMarginDeg, file.lonMin));
    area.lonMax = std::min(
        file.lonMax, snapDown(std::max(aLon1, aLon2) + aMarginDeg, file.lonMin) + area.gridRes);
    // Clipping crosses the edges when the boxes don't meet: a file ending at latitude 10 and a
    // route area starting at 23.5 give a minimum of 23.5 above a maximum of 10.
    if (area.latMin > area.latMax || area.lonMin > area.lonMax)
      throw ERouterNoWindCover(
          "the wind cube does not cover the route: the GRIB2 grid lies "
          "elsewhere");
    try {
      return reader.BuildCube(area);
    } catch (const Exception& e) {
      throw ERouterInput("cannot build a wind cube from the GRIB2 files: " + e.Message());
    }
  }
  if (aFiles.size() > 1) throw ERouterInput("several wind files are read only as GRIB2");
  const std::string& file = aFiles.front();
  if (head.rfind("FWF", 0) == 0) {
    try {
      return TWindCube::WindCubeFromFWF(file);
    } catch (const Exception& e) {
      throw ERouterInput("bad FWF wind file " + file + ": " + e.Message());
    }
  }
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Files with Windows line ends keep a carriage return after getline, which would otherwise
    // stay in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::string why;
  std::unique_ptr<TWindCube> cube = TWindCube::WindCubeFromSL(lines, &why);
  if (!cube)
    throw ERouterInput("wind file " + file +
                       " is neither GRIB2, FWF nor a valid wind cube text (" + why + ")");
  return cube;
}

std::shared_ptr<TBoatPolarsDatabase> LoadPolars(const std::string& aFile) {
  auto db = std::make_shared<TBoatPolarsDatabase>();
  if (!std::filesystem::exists(aFile)) throw ERouterInput("polars file " + aFile + " not found");
  try {
    if (!db->LoadFromXML(aFile))
      throw ERouterInput("polars file " + aFile + " is not a polars file: " + db->LastError());
  } catch (const ERouterInput&) {
    // Without this handler the message thrown inside the try would be caught by the next one, as
    // ERouterInput is an Exception, and be wrapped in a second message.
    throw;
  } catch (const Exception& e) {
    throw ERouterInput("bad polars file " + aFile + ": " + e.Message());
  }
  // A file can load and still be empty; without a sail or a speed above zero there is nothing to
  // route with.
  if (db->SailCount() == 0 || !(db->getMaxBoatspeed() > 0))
    throw ERouterInput("polars file " + aFile + " holds no polar data");
  return db;
}

TCoastlineSet LoadCoastlineFor(const std::string& aFolder, float aLat1, float aLon1, float aLat2,
                               float aLon2, int aForced, TCoastResolution& aResolution,
                               TCoastResolution& aFileResolution, double& aMilliseconds) {
  // The box the routing cache covers (a third of the way beyond each end, as the job builds it).
  const float dLat = (aLat2 - aLat1) / 3.0f, dLon = (aLon2 - aLon1) / 3.0f;
  // Order: low latitude, low longitude, high latitude, high longitude. From 30 to 36 a third is 2,
  // giving 28 to 38; in the other direction the third is negative and min and max give the same
  // box.
  float box[4] = {std::min(aLat1 - dLat, aLat2 + dLat), std::min(aLon1 - dLon, aLon2 + dLon),
                  std::max(aLat1 - dLat, aLat2 + dLat), std::max(aLon1 - dLon, aLon2 + dLon)};
  // The first pass handles latitude and the second longitude. A side from 30 to 30.6 is replaced
  // by one around its middle, 29.3 to 31.3.
  for (int i = 0; i < 2; ++i) {  // each side at least 2 degrees, as the cache is built
    if (box[i + 2] - box[i] < 2.0f) {
      const float c = (box[i] + box[i + 2]) / 2.0f;
      box[i] = c - 1.0f;
      box[i + 2] = c + 1.0f;
    }
  }
  // Worked out even when a resolution is forced, because the caller must know which slot the cache
  // will read.
  aResolution = CacheResolutionFor(box[0], box[1], box[2], box[3]);
  aFileResolution = aForced >= 0 ? static_cast<TCoastResolution>(aForced) : aResolution;
  const std::string path =
      (std::filesystem::path(aFolder) / CoastlineFileName(aFileResolution)).string();
  if (!std::filesystem::exists(path))
    throw ERouterInput("coastline file " + path + " not found (the route needs this resolution)");
  auto list = std::make_shared<TCoastline>();
  const TCoastlineLoadResult result = LoadCoastlineFile(path, *list);
  if (!result.fParseOk)
    throw ERouterInput("bad coastline file " + path + ": " + result.fErrorMessage);
  aMilliseconds = result.Milliseconds;
  TCoastlineSet set;
  // Only the slot of the file read is filled; the caller copies it to the slot of aResolution when
  // the two differ.
  set.List(aFileResolution) = list;
  return set;
}

std::shared_ptr<const TCoastline> LoadHighCoastline(const std::string& aFolder) {
  const std::string path = (std::filesystem::path(aFolder) / CoastlineFileName(crHigh)).string();
  if (!std::filesystem::exists(path)) return nullptr;
  auto list = std::make_shared<TCoastline>();
  return LoadCoastlineFile(path, *list).fParseOk ? list : nullptr;
}
