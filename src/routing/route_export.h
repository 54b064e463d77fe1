#pragma once
// Files a sailor takes away from a routing run: the best track as CSV and as GPX 1.1 (track
// points with UTC times, for chart plotters) and the isochrones as GeoJSON. Every file carries the
// usual east-positive longitude; inside the program longitudes stay west-positive.
//
// Times: the track's times are absolute date-times in the time scale the run used (UTC for the
// command-line router); they are written as ISO 8601 with "Z".

#include <ostream>
#include <string>

#include "routing/routing_job.h"

// "2026-12-18T22:30:00Z".
std::string IsoUtcText(TDateTime t);

// Header "time_utc,lat,lon,course_deg,leg_nm,boat_speed_kn,twa_deg,tws_kn,isochrone" and one row
// per track point (the start row has no leg).
void WriteTrackCsv(std::ostream& out, const TWRBestTrack& aTrack);
// A GPX 1.1 document with one track named aName and one segment of timed points.
void WriteTrackGpx(std::ostream& out, const TWRBestTrack& aTrack, const std::string& aName);
// A GeoJSON FeatureCollection: one LineString per isochrone (its points across the fan, with
// properties "name" "isochrone", "hours" after the forecast time, "time" in UTC and "label"),
// and the best track as a LineString named "WR_best". aForecastTime maps isochrone hours to UTC.
void WriteIsochronesGeoJson(std::ostream& out, const TWRIsochroneSet& aSet,
                            const TWRBestTrack& aTrack, TDateTime aForecastTime);
