#pragma once
// The base of every chart object: marks, range rings, position markers, chart file entries and
// the point lists (polygons, routes, point collections, tracks, isochrone sets). Positions are
// degrees, latitude positive north, longitude positive WEST. Objects keep no screen positions:
// a view places them through its own chart (the scale, and for point lists the chart's placement
// cache), and adds the scale's xDisplacement so the world repeats every 360°.

#include <cstdint>
#include <ostream>
#include <string>

#include "util/date_time.h"

namespace chart {

class TChtChart;
class TChtPoint;

// A name or text as one field of a document line can hold it: line breaks become blanks and the
// field separator ';' a ',', so that a name that came from elsewhere (a GPX file) can neither
// break its line, add records to the document nor shift the fields after it.
std::string LineSafe(const std::string& s);
// A link as one field: the same, but ';' becomes "%3B", which a browser reads as the same link.
std::string LinkLineSafe(const std::string& s);

class TChtObject {
 public:
  TDateTime fTimestamp = 0;  // set to the current time at creation
  bool fVisible = true;
  uint8_t fAlpha = 0;
  TChtChart* fChart = nullptr;  // not owned
  std::string Name;
  double LatMin = 0, LonMin = 0, LatMax = 0, LonMax = 0;  // bounding box, degrees

  explicit TChtObject(TChtChart* aChart);
  virtual ~TChtObject() = default;
  TChtObject(const TChtObject&) = delete;
  TChtObject& operator=(const TChtObject&) = delete;

  // Slot order of the virtual operations.
  virtual void ApplyAtribute(const std::string& key, const std::string& value);
  virtual bool InChartView(const TChtChart& aChart) const;
  virtual void SetVisible(bool value);
  virtual void WriteAtributes(std::ostream& f) const;
  virtual bool Valido() const { return false; }
  // How far (pixels, as aView shows the object) the object is from the point; objects without a
  // place of their own say kNoScreenDistance.
  virtual float DistanciaDe(const TChtChart& aView, float ax, float ay) const;
  virtual std::string GetObjectHeader() const { return "O;Object;" + LineSafe(Name); }
  virtual bool GetCurrentPosition(double& aLat, double& aLon) const;
  // Draws the object as aChart's scale shows it on aChart's canvas. Remap: the pass follows a
  // change of the document or of the view; objects need not act on it, since aChart's placement
  // keeps places only while the object's revision and the scale's pixels per degree stay.
  virtual void Draw(TChtChart& aChart, bool Remap);
  virtual void DrawName(TChtChart& aChart);
  virtual void Transport(TChtChart* aChart, double DLat, double DLon, TDateTime DTime);
  virtual bool ObjVisible(const TChtChart& aChart) const {
    return fVisible && InChartView(aChart);
  }
  virtual TChtPoint* InsertPoint(double aLat, double aLon, TDateTime aTime,
                                 const std::string& aText);

  // The kind as the listing tool prints it ("Route", "Track", "URL", ...).
  virtual const char* KindName() const { return "Object"; }

  bool Visible() const { return fVisible; }
  TDateTime Timestamp() const { return fTimestamp; }
  // Splits at the first "="; the key is lower-cased; nothing happens without "=".
  void ReadAtribute(const std::string& aAtr);
  void SetMaxMin(double aLat, double aLon);
  bool IsInside(double aLatMn, double aLonMn, double aLatMx, double aLonMx) const;
  double getLatC() const { return (LatMin + LatMax) / 2; }
  double getLonC() const { return (LonMin + LonMax) / 2; }
  void ObjCenter(const TChtChart& aChart, float& x, float& y) const;

  // Which object this is and which state of its positions: a view keeps an object's screen
  // places while both stay (an address may be reused, a serial is not).
  uint64_t Serial() const { return fSerial; }
  uint64_t Revision() const { return fRevision; }
  // Every change of a position raises the revision; code that writes positions directly calls it.
  void PositionsChanged() { ++fRevision; }

 protected:
  // The base keys "visible" and "timestamp"; true when the key was one of them.
  bool ApplyBaseAtribute(const std::string& key, const std::string& value);

 private:
  uint64_t fSerial;
  uint64_t fRevision = 0;
};

// The distance of objects without a screen position.
inline constexpr float kNoScreenDistance = 2147483648.0f;

}  // namespace chart
