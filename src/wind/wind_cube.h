#pragma once
// A gridded wind forecast: nodes in columns along longitude, rows along latitude and forecasts
// along time, each carrying wind direction and speed plus pressure, temperature and rain, with
// interpolation in space and time, the text form the wind server sends and the binary FWF form.
//
// Frames and units: latitude degrees north; longitude degrees positive WEST (the system's
// convention); node (col, row, k) stands at fLatMin + row * fGridRes, fLonMin + col * fGridRes,
// fTimestamp + k * fForecastInterval (days). TWD is the direction the wind blows TOWARDS, whole
// degrees; TWS knots; pressure millibars; temperature degrees C.
//
// Threads: sampling is const and keeps its scratch values on the stack, so any number of threads
// may sample one cube at once as long as none changes it. clipCubeToStringList caches node texts
// and is not const.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/date_time.h"

struct TWindCubeNode {
  int32_t TWD = 0;           // degrees the wind blows towards, whole degrees as delivered
  float TWS = 0.0f;          // knots
  float Pressure = 0.0f;     // millibars, sea level
  float Temperature = 0.0f;  // degrees C
  float Rain = 0.0f;
  float Land = 0.0f;  // reserved, 0
  float Ucmp = NAN;   // TWS * DegCos(TWD) when read from text
  float Vcmp = NAN;   // TWS * DegSin(TWD)
  std::string AsStr;  // cached node line of the text writer
};
using PWindCubeNode = TWindCubeNode*;

enum T2DInterpolationMethod { imPrevious, imNearest, imBilinear, imBicubic };
enum T1DInterpolationMethod { im1Previous, im1Nearest, im1linear, im1Quadratic };

class TWindCube {
  friend class TCubeReader;

 public:
  // Allocates and zeroes every node. Throws Exception "invalid wind cube dimensions" for a
  // negative dimension or more than kMaxNodes nodes.
  TWindCube(int32_t aNumCols, int32_t aNumRows, int32_t aNumForecasts);

  // Same dimensions, geometry, timestamp, time method and node values (not the cached texts);
  // the space method is the default bicubic.
  std::unique_ptr<TWindCube> CloneCube() const;

  int32_t NumCols() const { return fNumCols; }
  int32_t NumRows() const { return fNumRows; }
  int32_t NumForecasts() const { return fNumForecasts; }
  int64_t getNodeCount() const { return static_cast<int64_t>(fTheCube.size()); }
  // cols x rows x forecasts when every count is 0 or more and the product is at most kMaxNodes
  // (computed without overflow); -1 otherwise.
  static int64_t CheckedNodeCount(int64_t aNumCols, int64_t aNumRows, int64_t aNumForecasts);
  // The node, or nullptr when an index is outside [0, dimension).
  PWindCubeNode getCubeNode(int32_t aCol, int32_t aRow, int32_t aForecast);
  const TWindCubeNode* getCubeNode(int32_t aCol, int32_t aRow, int32_t aForecast) const;
  // 0 outside the cube.
  float getWindSpeed(int32_t aCol, int32_t aRow, int32_t aForecast) const;
  int32_t getWindDirection(int32_t aCol, int32_t aRow, int32_t aForecast) const;

  // aLon moved by whole turns into the cube's east-going span from its first longitude (the
  // samplers use it; the coordinates below take longitudes as given).
  double SameMeridianInCube(double aLon) const;
  // aTime in days after fTimestamp. True when the coordinates fall inside the cube; the outputs
  // are written in every case.
  bool PositionTime2CubeCoordinates(double aLat, double aLon, double aTime, double& aCol,
                                    double& aRow, double& aForecast) const;
  bool CubeCoordinates2Position(double aCol, double aRow, double aForecast, double& aLat,
                                double& aLon, double& aTime) const;

  // Wind at a position and aForecastTime hours after fTimestamp. False (outputs untouched)
  // outside the cube or when fbInterpolaWinds is off.
  bool getWindForecastSample(double aLat, double aLon, double aForecastTime, int32_t& aTWD,
                             float& aTWS) const;
  // WhichAtmVar: 0 pressure, 1 temperature, 2 rain, 3 land.
  bool getAtmVarForecastSample(double aLat, double aLon, double aForecastTime, int32_t WhichAtmVar,
                               float& aVarValue) const;

  // The last hour advertised as usable: Trunc((forecasts - 2) * interval * 24), 0 without
  // forecasts and never below 0.
  int32_t upToForecast() const;
  // Appends the five header lines; returns true.
  bool getCubeHeader(std::vector<std::string>& SL) const;
  std::string getShortHeader() const;

  // The text form ("grib>", key=value lines, "pts>", node lines TWD;TWS;P;T;R). Returns nullptr
  // for any bad content (a header value out of range or of no sense included) and then sets
  // *aWhy to what is wrong; never throws.
  static std::unique_ptr<TWindCube> WindCubeFromSL(const std::vector<std::string>& aSL,
                                                   std::string* aWhy = nullptr);
  // Writes the part of the cube within about 15 degrees of a position in the text form.
  void clipCubeToStringList(double alat, double alon, std::vector<std::string>& aSL);
  // The whole cube in the text form.
  void SaveToStringList(std::vector<std::string>& aSL);

  // The binary form: "FWF", 3 x int32 dimensions, 4 x single (resolution, lat, lon, interval),
  // double timestamp, 16 bytes per node. SaveAsFWF: false when the file cannot be written.
  bool SaveAsFWF(const std::string& aFilename) const;
  std::string FWFBytes() const;
  // Throws EFormatError "invalid FWF file format" for a wrong signature or a size that does not
  // match the dimensions, "invalid FWF file format: " + what for a header or node value out of
  // range (the file reader puts the file name in front); EInOutError when it cannot be read.
  static std::unique_ptr<TWindCube> WindCubeFromFWF(const std::string& aFilename);
  static std::unique_ptr<TWindCube> WindCubeFromFWFBytes(const std::string& aBytes);

  // The largest cube the readers and builders accept: 20 million nodes (about 1.3 GB; a
  // 0.25 degree global cube with 17 forecasts fits).
  static constexpr int64_t kMaxNodes = int64_t{20} * 1000 * 1000;

  T2DInterpolationMethod fSpaceInterpolationMethod = imBicubic;
  T1DInterpolationMethod fTimeInterpolationMethod = im1Previous;
  bool fUseUVforTWD = false;  // nothing switches these on
  bool fUseWeirdFormulaForTWS = false;
  float fLatMin = 0.0f;               // node (0,0), degrees north
  float fLonMin = 0.0f;               // node (0,0), degrees west
  float fGridRes = 1.0f;              // degrees between rows and between columns
  TDateTime fForecastInterval = 0.5;  // days between forecasts
  TDateTime fTimestamp = 0.0;         // forecast 0, UTC
  bool fbInterpolaWinds = true;       // false: wind sampling always fails
  // Interpolation next to the borders reads the nearest border node (and the last forecast)
  // instead of 0, so a uniform field stays uniform up to its edges. Results that read only nodes
  // inside the cube are the same either way. False gives the old zero-padded reading.
  bool fClampToBorder = true;

  // The web address written after "NOAA GFS grib - " in the header (a setting).
  static std::string& SourceAddress();

 private:
  void WriteWindow(int32_t col1, int32_t col2, int32_t row1, int32_t row2,
                   std::vector<std::string>& aSL);
  int64_t Index(int32_t c, int32_t r, int32_t k) const {
    return (static_cast<int64_t>(c) * fNumRows + r) * fNumForecasts + k;
  }

  int32_t fNumCols, fNumRows, fNumForecasts;
  std::vector<TWindCubeNode> fTheCube;  // [col][row][forecast], flat
};
