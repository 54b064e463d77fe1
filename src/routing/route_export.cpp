#include "routing/route_export.h"

#include <cmath>
#include <cstdio>

#include "util/date_time.h"
#include "util/markup_escape.h"
#include "util/number_format.h"

namespace {

// Longitudes in files are east-positive, in [-180, 180].
double EastLon(double westLon) {
  double e = -westLon;
  while (e > 180.0) e -= 360.0;
  while (e < -180.0) e += 360.0;
  return e;
}

std::string Position(double lat, double westLon) {
  return "[" + FormatFloat(EastLon(westLon), 5) + "," + FormatFloat(lat, 5) + "]";
}

}  // namespace

std::string IsoUtcText(TDateTime t) {
  // Rounded to the second first, so that 11:59:59.9996 prints as 12:00:00.
  const double seconds = std::round(t * kSecondsPerDay);
  return FormatDateTime("yyyy-mm-dd'T'hh:nn:ss", seconds / kSecondsPerDay) + "Z";
}

void WriteTrackCsv(std::ostream& out, const TWRBestTrack& aTrack) {
  out << "time_utc,lat,lon,course_deg,leg_nm,boat_speed_kn,twa_deg,tws_kn,isochrone\n";
  for (size_t i = 0; i < aTrack.Points.size(); ++i) {
    const TWRTrackPoint& p = aTrack.Points[i];
    out << IsoUtcText(p.fTime) << ',' << FormatFloat(p.Lat, 5) << ',' << FormatFloat(EastLon(p.Lon), 5);
    if (i == 0) {
      out << ",,,,,,";
    } else {
      out << ',' << FormatFloat(p.fCourseTo, 1) << ',' << FormatFloat(p.fLengthTo, 2) << ','
          << FormatFloat(p.fBoatSpeed, 2) << ',' << p.fWindAngle << ',' << FormatFloat(p.fWindSpeed, 1) << ',';
    }
    out << p.Text << '\n';
  }
}

void WriteTrackGpx(std::ostream& out, const TWRBestTrack& aTrack, const std::string& aName) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx version=\"1.1\" creator=\"Tarv router\" "
         "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  if (!aTrack.Points.empty())
    out << "  <metadata><time>" << IsoUtcText(aTrack.Points.front().fTime)
        << "</time></metadata>\n";
  out << "  <trk>\n    <name>" << XmlEscape(aName) << "</name>\n    <trkseg>\n";
  for (const TWRTrackPoint& p : aTrack.Points) {
    out << "      <trkpt lat=\"" << FormatFloat(p.Lat, 6) << "\" lon=\"" << FormatFloat(EastLon(p.Lon), 6)
        << "\"><time>" << IsoUtcText(p.fTime) << "</time>";
    if (!p.Text.empty()) out << "<name>" << XmlEscape(p.Text) << "</name>";
    out << "</trkpt>\n";
  }
  out << "    </trkseg>\n  </trk>\n</gpx>\n";
}

void WriteIsochronesGeoJson(std::ostream& out, const TWRIsochroneSet& aSet,
                            const TWRBestTrack& aTrack, TDateTime aForecastTime) {
  out << "{\"type\":\"FeatureCollection\",\"features\":[";
  bool firstFeature = true;
  auto feature = [&](const std::string& properties, const std::string& coordinates,
                     const char* type) {
    out << (firstFeature ? "\n" : ",\n");
    firstFeature = false;
    out << "{\"type\":\"Feature\",\"properties\":{" << properties << "},\"geometry\":{\"type\":\""
        << type << "\",\"coordinates\":[" << coordinates << "]}}";
  };
  size_t iso = 0;
  std::string coords;
  int count = 0;
  for (int32_t ix : aSet.LineIndex) {
    if (ix >= 0) {
      if (count++ > 0) coords += ',';
      coords += Position(aSet.Points[ix].Lat, aSet.Points[ix].Lon);
      continue;
    }
    const float hours = iso < aSet.IsoTimes.size() ? aSet.IsoTimes[iso] : 0.0f;
    ++iso;
    const std::string props = "\"name\":\"isochrone\",\"hours\":" + FormatFloat(hours, 2) +
                              ",\"time\":" + JsonString(IsoUtcText(aForecastTime + hours / 24.0)) +
                              ",\"label\":" + JsonString(IsochroneTimeText(hours));
    // A single point is no line; an empty isochrone is left out.
    if (count > 0) feature(props, coords, count == 1 ? "MultiPoint" : "LineString");
    coords.clear();
    count = 0;
  }
  if (!aTrack.Points.empty()) {
    std::string track;
    for (size_t i = 0; i < aTrack.Points.size(); ++i) {
      if (i > 0) track += ',';
      track += Position(aTrack.Points[i].Lat, aTrack.Points[i].Lon);
    }
    feature("\"name\":" + JsonString(aTrack.Name) +
                ",\"start\":" + JsonString(IsoUtcText(aTrack.Points.front().fTime)) +
                ",\"eta\":" + JsonString(IsoUtcText(aTrack.Points.back().fTime)),
            track, aTrack.Points.size() == 1 ? "MultiPoint" : "LineString");
  }
  out << "\n]}\n";
}
