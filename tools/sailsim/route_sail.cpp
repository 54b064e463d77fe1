#include "route_sail.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "manoeuvre.h"
#include "router_inputs.h"
#include "routing/route_export.h"
#include "sim/sim_runner.h"
#include "util/angles.h"
#include "util/errors.h"
#include "util/great_circle.h"
#include "util/number_format.h"
#include "util/units.h"

namespace {

const b2Vec2 kHullHome(200.0f, 200.0f);  // world m, where a re-centred hull lands

// Degrees: a manoeuvre begins and ends clear of head to wind (and of dead downwind) by this much
// (the sheet work's own marks are the manoeuvre tool's).
constexpr double kClearOfTheWind = 15.0;
// The autopilot's target is renewed when the wanted one differs by this much, degrees.
constexpr double kRetargetDeg = 1.0;
// A route point this near that the boat would tack for, while the route leaves it on her present
// board, is passed by, m (a few boat lengths: she is as close as the autopilot holds her line).
constexpr double kPassByMetres = 400.0;
// Samples of the leeway (one a steering step) before it is steered for.
constexpr size_t kLeewaySamples = 4;
// A manoeuvre the boat has not recovered from after this long is recorded as it stands, s.
constexpr double kManoeuvreGiveUpSeconds = 180.0;

bool EndsWith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  std::string end = s.substr(s.size() - tail.size());
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
  return end == tail;
}

double NumberField(const std::string& text, const std::string& file, int line, const char* what) {
  double v = 0;
  if (!TryStrToFloat(text, v) || !std::isfinite(v))
    throw Exception(file + " line " + std::to_string(line) + ": " + what + " \"" + text +
                    "\" is not a number");
  return v;
}

void CheckPoint(const TRoutePoint& p, const std::string& where) {
  if (std::fabs(p.lat) > 90 || std::fabs(p.lon) > 360)
    throw Exception(where + ": position out of range");
}

std::vector<TRoutePoint> ReadCsv(const std::string& aFileName) {
  std::ifstream in(aFileName);
  if (!in) throw Exception("cannot open route file " + aFileName);
  std::string line;
  std::vector<TRoutePoint> out;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || n == 1) continue;  // the header
    std::stringstream ss(line);
    std::string time, lat, lon;
    std::getline(ss, time, ',');
    std::getline(ss, lat, ',');
    std::getline(ss, lon, ',');
    TRoutePoint p;
    try {
      p.time = ParseUtcTime(time);
    } catch (const Exception&) {
      throw Exception(aFileName + " line " + std::to_string(n) + ": time \"" + time +
                      "\" is not yyyy-mm-ddThh:nn:ssZ");
    }
    p.lat = NumberField(lat, aFileName, n, "latitude");
    p.lon = -NumberField(lon, aFileName, n, "longitude");  // files are east-positive
    CheckPoint(p, aFileName + " line " + std::to_string(n));
    out.push_back(p);
  }
  return out;
}

std::vector<TRoutePoint> ReadGpx(const std::string& aFileName) {
  pugi::xml_document doc;
  const pugi::xml_parse_result ok = doc.load_file(aFileName.c_str());
  if (!ok) throw Exception("cannot read GPX file " + aFileName + ": " + ok.description());
  const pugi::xml_node gpx = doc.child("gpx");
  if (!gpx) throw Exception(aFileName + " is not a GPX file (no gpx element)");
  std::vector<pugi::xml_node> nodes;
  for (pugi::xml_node seg : gpx.child("trk").children("trkseg"))
    for (pugi::xml_node pt : seg.children("trkpt")) nodes.push_back(pt);
  if (nodes.empty())
    for (pugi::xml_node pt : gpx.child("rte").children("rtept")) nodes.push_back(pt);
  std::vector<TRoutePoint> out;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const std::string where = aFileName + " point " + std::to_string(i + 1);
    const pugi::xml_node pt = nodes[i];
    const pugi::xml_node time = pt.child("time");
    if (!pt.attribute("lat") || !pt.attribute("lon") || !time)
      throw Exception(where + ": a routed point needs lat, lon and time");
    TRoutePoint p;
    p.lat = NumberField(pt.attribute("lat").value(), aFileName, int(i + 1), "latitude");
    p.lon = -NumberField(pt.attribute("lon").value(), aFileName, int(i + 1), "longitude");
    try {
      p.time = ParseUtcTime(time.text().get());
    } catch (const Exception&) {
      throw Exception(where + ": time \"" + std::string(time.text().get()) + "\" is not UTC ISO 8601");
    }
    CheckPoint(p, where);
    out.push_back(p);
  }
  return out;
}

// Signed TWA (positive: wind from starboard) of a heading in a wind coming from twdFrom.
double SignedTWA(double twdFrom, double course) { return Normalized180(twdFrom - course); }

}  // namespace

std::vector<TRoutePoint> ReadRouteFile(const std::string& aFileName) {
  std::vector<TRoutePoint> r = EndsWith(aFileName, ".gpx") ? ReadGpx(aFileName) : ReadCsv(aFileName);
  if (r.size() < 2) throw Exception(aFileName + ": a route needs at least two timed points");
  for (size_t i = 1; i < r.size(); ++i)
    if (!(r[i].time >= r[i - 1].time))
      throw Exception(aFileName + ": the route's times go backwards at point " + std::to_string(i + 1));
  return r;
}

const TTrimTable::TTrim& TTrimTable::For(double aTWA, double aTWS) {
  // Five degrees and one knot apart: finer than the sheets' own effect, coarse enough to reuse.
  const int twa = std::clamp(int(std::lround(std::fabs(aTWA) / 5.0)) * 5, 30, 180);
  const int tws = std::max(1, int(std::lround(aTWS)));
  const auto key = std::make_pair(twa, tws);
  auto it = fTrims.find(key);
  if (it != fTrims.end()) return it->second;
  // Each sail's search on its own thread; the fastest sail wins, the first listed on a tie.
  std::vector<TSweepCell> cells(fSearch.sails.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < fSearch.sails.size(); ++i)
    threads.emplace_back([&, i] { cells[i] = BestSheets(fSearch, tws, twa, fSearch.sails[i]); });
  for (std::thread& t : threads) t.join();
  TTrim best;
  best.knots = -1;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].speed > best.knots) {
      best.sail = fSearch.sails[i];
      best.bowSheet = cells[i].bowSheet;
      best.mainSheet = cells[i].mainSheet;
      best.knots = cells[i].speed;
    }
  }
  return fTrims.emplace(key, best).first->second;
}

TRouteSailResult SailRoute(const std::vector<TRoutePoint>& aRoute, const TWindCube& aCube,
                           TDateTime aStartTime, const TRouteSailOptions& o) {
  TRouteSailResult r;
  if (aRoute.size() < 2) {
    r.failure = "a route needs at least two points";
    return r;
  }
  const TDateTime shift = aStartTime - aRoute.front().time;  // a later start moves every time
  r.routedArrival = aRoute.back().time + shift;
  auto windAt = [&](double lat, double lon, TDateTime t, double& twdFrom, double& tws) {
    int32_t twd = 0;
    float s = 0;
    if (!aCube.getWindForecastSample(lat, lon, (t - aCube.fTimestamp) * 24.0, twd, s)) return false;
    twdFrom = std::fmod(twd + 180.0, 360.0);  // the cube says where the wind blows to
    tws = s;
    return true;
  };
  double twdFrom = 0, tws = 0;
  if (!windAt(aRoute[0].lat, aRoute[0].lon, aStartTime, twdFrom, tws)) {
    r.failure = "the wind cube does not cover the start";
    return r;
  }
  double course = 0, dist = 0;
  bool undefined = false;
  GreatCircleCourseDistance(aRoute[0].lat, aRoute[0].lon, aRoute[1].lat, aRoute[1].lon, course,
                            dist, undefined);
  TTrimTable trims(o.trim);
  const TTrimTable::TTrim* trim = &trims.For(SignedTWA(twdFrom, course), tws);

  TSimSetup s;
  s.released = true;
  s.twsKnots = tws;
  s.twdDeg = twdFrom;
  s.bowSail = trim->sail;
  s.bowSheet = trim->bowSheet;
  s.mainSheet = trim->mainSheet;
  s.outhaul = o.trim.outhaul;
  s.autopilot = TSimSetup::apCourse;
  s.autopilotTarget = course;
  s.initialCourse = course;
  s.frameSeconds = o.frameSeconds;
  s.thinAirfoil = o.trim.thinAirfoil;
  TSimRunner run(s);
  TSailboat& boat = run.Boat();
  boat.setBoatLatLon(aRoute[0].lat, aRoute[0].lon);
  IAutoPilotControl& pilot = boat.AutoPilot();
  double trimTWA = std::fabs(SignedTWA(twdFrom, course)), trimTWS = tws;

  const double routedSeconds = (aRoute.back().time - aRoute.front().time) * kSecondsPerDay;
  const double limit = std::max(3600.0, routedSeconds * o.timeLimitFactor);
  size_t next = 1;            // the route point steered for
  double legStart = 0.0;      // s, when the boat left route point next - 1
  double nextWind = o.windUpdateSeconds, nextTrack = 0.0;
  std::map<TBowSailType, double> sailSeconds;
  // A tack or gybe under way: the helmsman's sheet work and what it costs.
  struct TWatch {
    bool active = false, eased = false, over = false, trimmed = false;
    double start = 0.0, targetSign = 0.0, targetFromWind = 0.0;
    TManoeuvreCost cost;
  } w;
  std::vector<double> recent;  // sampled speeds of the last half minute, knots
  // Sampled leeway since the boat last settled on her board (at most half a minute), degrees.
  std::vector<double> recentLeeway;
  const double sample = 0.5;   // s, while a manoeuvre is under way
  auto finish = [&] {
    w.active = false;
    r.manoeuvres.push_back(w.cost);
  };
  int tackSide = 0;  // the last settled board: 1 wind from starboard, -1 from port
  // Runs to t: straight on, or in small steps while a manoeuvre is under way.
  auto advance = [&](double t) {
    if (!w.active) {
      run.RunUntil(t);
      return;
    }
    for (double u = run.Time() + sample; u <= t + 1e-9 && w.active; u += sample) {
      run.RunUntil(u);
      const TSimSample m = run.Sample();
      const double a = std::fabs(m.signedTWA);
      const double fromWind = w.cost.gybe ? 180.0 - a : a;
      if (m.signedTWA * w.targetSign > 0.0 && fromWind > kClearOfTheWind) w.over = true;
      if (!w.eased && (fromWind < kEaseDeg || w.over)) {
        w.eased = true;
        run.Scene().SetBowSheetValue(std::max(trim->bowSheet, o.easedBowSheet));
      }
      if (w.eased && !w.trimmed && w.over && fromWind >= w.targetFromWind - kOnCourseDeg) {
        w.trimmed = true;
        run.Scene().SetBowSheetValue(trim->bowSheet);
      }
      w.cost.slowestKnots = std::min(w.cost.slowestKnots, m.sogKnots);
      w.cost.secondsLost += sample * std::max(0.0, 1.0 - m.sogKnots / w.cost.knotsBefore);
      const double since = u - w.start;
      if (w.trimmed && m.sogKnots >= 0.9 * w.cost.knotsBefore) {
        w.cost.recoverSeconds = since;
        finish();
      } else if (since >= kManoeuvreGiveUpSeconds) {
        if (!w.trimmed) run.Scene().SetBowSheetValue(trim->bowSheet);
        finish();
      }
    }
    run.RunUntil(t);
  };
  auto legDone = [&](double t) {
    TLegReport leg;
    const TRoutePoint &a = aRoute[next - 1], &b = aRoute[next];
    bool u = false;
    double c = 0;
    GreatCircleCourseDistance(a.lat, a.lon, b.lat, b.lon, c, leg.distanceNm, u);
    leg.routedHours = (b.time - a.time) * 24.0;
    leg.sailedHours = (t - legStart) / 3600.0;
    TBowSailType most = boat.BowSailType();
    double longest = -1;
    for (const auto& [sail, seconds] : sailSeconds)
      if (seconds > longest) most = sail, longest = seconds;
    leg.sail = SailLabel(most);
    sailSeconds.clear();
    r.legs.push_back(leg);
    legStart = t;
    ++next;
  };

  for (double t = 0.0; t <= limit; t += o.steerSeconds) {
    advance(t);
    const TSimSample m = run.Sample();
    recent.push_back(m.sogKnots);
    if (recent.size() > size_t(30.0 / o.steerSeconds)) recent.erase(recent.begin());
    if (w.active || std::fabs(m.leeway) > kMostTrackCorrection) {
      recentLeeway.clear();  // turning through the wind, or sliding sideways: no track yet
    } else {
      recentLeeway.push_back(m.leeway);
      if (recentLeeway.size() > size_t(30.0 / o.steerSeconds)) recentLeeway.erase(recentLeeway.begin());
    }
    const TDateTime now = aStartTime + t / kSecondsPerDay;
    if (t + 1e-9 >= nextWind) {
      if (!windAt(m.lat, m.lon, now, twdFrom, tws)) {
        r.failure = "the wind cube ends before the route does";
        break;
      }
      run.Scene().SetTrueWindFrom(tws, twdFrom);
      nextWind += o.windUpdateSeconds;
    }
    // Reached when near the point or past the line through it square to the leg.
    for (;;) {
      const TRoutePoint &a = aRoute[next - 1], &b = aRoute[next];
      double toB = 0, legCourse = 0, legNm = 0, courseToB = 0;
      bool u = false;
      GreatCircleCourseDistance(m.lat, m.lon, b.lat, b.lon, courseToB, toB, u);
      GreatCircleCourseDistance(a.lat, a.lon, b.lat, b.lon, legCourse, legNm, u);
      const bool passed = std::cos(DegToRad(courseToB - legCourse)) < 0.0;
      if (toB * kMetresPerNauticalMile > o.arrivalMetres && !passed) break;
      legDone(t);
      if (next == aRoute.size()) break;
    }
    if (next == aRoute.size()) {
      r.arrived = true;
      r.sailedArrival = now;
      break;
    }
    if (t + 1e-9 >= nextTrack) {
      // A change of board counts once the boat has settled on the other side, clear of head to
      // wind and of dead downwind, where the sign of the angle flickers (a wind shift can gybe a
      // boat running deep without a turn of the helm).
      const double a = std::fabs(m.signedTWA);
      if (a > kClearOfTheWind && a < 180.0 - kClearOfTheWind) {
        const int side = m.signedTWA > 0 ? 1 : -1;
        if (tackSide != 0 && side != tackSide) (a < 90.0 ? r.tacks : r.gybes) += 1;
        tackSide = side;
      }
      r.track.push_back({now, m.lat, m.lon, m.sogKnots, m.course, tws, m.signedTWA, int(next - 1)});
      nextTrack += o.trackSeconds;
    }
    // Steer for the next point; where that would point too high, hold the closest TWA allowed on
    // the tack the course is on.
    bool u = false;
    GreatCircleCourseDistance(m.lat, m.lon, aRoute[next].lat, aRoute[next].lon, course, dist, u);
    double twa = SignedTWA(twdFrom, course);
    // Where the course points higher than the boat can sail she holds her board at the closest
    // angle allowed, and tacks only once the point bears beyond that angle on the other board: a
    // helmsman working up to a mark dead to windward, not one tacking back and forth under it.
    const double board = std::fabs(m.signedTWA) > 0.0 ? (m.signedTWA > 0.0 ? 1.0 : -1.0)
                                                       : (twa >= 0.0 ? 1.0 : -1.0);
    // Nor does she tack for a route point close by that the route leaves on her present board (a
    // point a little to windward of her would otherwise cost a tack there and one back): it counts
    // as reached.
    while (next + 1 < aRoute.size() && !w.active && dist * kMetresPerNauticalMile < kPassByMetres &&
           twa * board < 0.0 && std::fabs(twa) >= o.minimumTWA) {
      double onward = 0, onwardNm = 0;
      GreatCircleCourseDistance(aRoute[next].lat, aRoute[next].lon, aRoute[next + 1].lat,
                                aRoute[next + 1].lon, onward, onwardNm, u);
      if (SignedTWA(twdFrom, onward) * board <= 0.0) break;
      legDone(t);
      GreatCircleCourseDistance(m.lat, m.lon, aRoute[next].lat, aRoute[next].lon, course, dist, u);
      twa = SignedTWA(twdFrom, course);
    }
    const bool pinched = std::fabs(twa) < o.minimumTWA;
    const double commanded = pinched ? board * o.minimumTWA : twa;
    // The commanded angle on the other board: a tack or a gybe begins (clear of head to wind and
    // of dead downwind, where the sign of the angle flickers).
    const double now_a = std::fabs(m.signedTWA), next_a = std::fabs(commanded);
    if (!w.active && m.signedTWA * commanded < 0.0 && now_a > kClearOfTheWind &&
        now_a < 180.0 - kClearOfTheWind && next_a > kClearOfTheWind &&
        next_a < 180.0 - kClearOfTheWind && (now_a < 90.0) == (next_a < 90.0)) {
      w = TWatch();
      w.active = true;
      w.start = t;
      w.targetSign = commanded > 0.0 ? 1.0 : -1.0;
      w.cost.gybe = now_a >= 90.0;
      w.targetFromWind = w.cost.gybe ? 180.0 - next_a : next_a;
      w.cost.time = now;
      double sum = 0.0;
      for (double k : recent) sum += k;
      w.cost.knotsBefore = std::max(0.1, sum / double(recent.size()));
      w.cost.slowestKnots = m.sogKnots;
    }
    // A new target puts the pilot's rudder back amidships: until she is on her new course the helm
    // stays on the target the tack or gybe began with, or the boat would stop head to wind; and no
    // helmsman tacks back before the boat has her speed again.
    const bool starting = w.active && w.start == t;
    const bool sameBoard = commanded * w.targetSign > 0.0;
    // Nor is the target renewed for less than a degree: every renewal re-centres the rudder, and
    // renewed each time the boat weaved five degrees either side of her course.
    if (!w.active || starting || (w.trimmed && sameBoard)) {
      const TAutoPilotMode mode = pinched ? apmTWA : apmCourse;
      // The polars' angles and the route's legs are the track's: a boat slipping to leeward heads
      // up by her leeway to make good the course for the point, or the closest angle allowed (the
      // track is the heading plus the signed leeway; the track's signed TWA is the heading's less
      // it). Only a settled board's leeway counts: it changes side in a tack.
      double leeway = 0.0;
      if (!w.active && recentLeeway.size() >= kLeewaySamples) {
        for (double l : recentLeeway) leeway += l;
        leeway /= double(recentLeeway.size());
      }
      const double target = pinched ? commanded + leeway : Wrapped360(course - leeway);
      const double current = mode == apmTWA ? pilot.TargetTWA() : pilot.TargetCourse();
      if (pilot.Mode() != mode || std::fabs(Normalized180(target - current)) >= kRetargetDeg) {
        pilot.SetMode(mode);
        if (pinched)
          pilot.setTWA(target);
        else
          pilot.setCourse(target);
      }
    }
    if (!w.active &&
        (std::fabs(std::fabs(twa) - trimTWA) > o.retrimTWA || std::fabs(tws - trimTWS) > o.retrimTWS)) {
      trim = &trims.For(std::max(std::fabs(twa), o.minimumTWA), tws);
      trimTWA = std::fabs(twa);
      trimTWS = tws;
      if (boat.BowSailType() != trim->sail) boat.SetBowSailType(trim->sail);
      run.Scene().SetBowSheetValue(trim->bowSheet);
      run.Scene().SetMainSheetValue(trim->mainSheet);
    }
    sailSeconds[boat.BowSailType()] += o.steerSeconds;
    // Keep the physics near the world's origin: single-precision positions lose the small motions
    // of one step a few kilometres out. The hull goes back to a point clear of the scene's fixed
    // furniture (the wind indicator stands 10 m west of the origin).
    const b2Vec2 hull = boat.getBoatPosition();
    if (hull.Length() > 1000.0f) {
      const b2Vec2 shift = hull - kHullHome;
      run.Scene().GetWorld()->ShiftOrigin(shift);
      boat.ShiftOrigin(shift);
    }
  }
  if (!r.arrived && r.failure.empty())
    r.failure = "not arrived after " + FormatFloat(limit / 3600.0, 1) + " h of sailing";
  return r;
}

void WriteSailedCsv(std::ostream& out, const TRouteSailResult& r) {
  out << "time_utc,lat,lon,sog_kn,course_deg,twa_deg,tws_kn,leg\n";
  for (const TSailedPoint& p : r.track)
    out << IsoUtcText(p.time) << ',' << FormatFloat(p.lat, 6) << ',' << FormatFloat(-p.lon, 6) << ','
        << FormatFloat(p.sogKnots, 2) << ',' << FormatFloat(p.course, 1) << ','
        << FormatFloat(p.twa, 1) << ',' << FormatFloat(p.tws, 1) << ',' << p.leg + 1 << '\n';
}

void WriteSailedGpx(std::ostream& out, const TRouteSailResult& r, const std::string& aName) {
  pugi::xml_document doc;
  pugi::xml_node gpx = doc.append_child("gpx");
  gpx.append_attribute("version") = "1.1";
  gpx.append_attribute("creator") = "sailsim";
  gpx.append_attribute("xmlns") = "http://www.topografix.com/GPX/1/1";
  pugi::xml_node trk = gpx.append_child("trk");
  trk.append_child("name").text() = aName.c_str();
  pugi::xml_node seg = trk.append_child("trkseg");
  for (const TSailedPoint& p : r.track) {
    pugi::xml_node pt = seg.append_child("trkpt");
    pt.append_attribute("lat") = FormatFloat(p.lat, 6).c_str();
    pt.append_attribute("lon") = FormatFloat(-p.lon, 6).c_str();
    pt.append_child("time").text() = IsoUtcText(p.time).c_str();
  }
  doc.save(out, "  ");
}

void WriteLegTable(std::ostream& out, const TRouteSailResult& r) {
  out << "leg  nm      routed_h  sailed_h  routed_kn  sailed_kn  sail\n";
  for (size_t i = 0; i < r.legs.size(); ++i) {
    const TLegReport& l = r.legs[i];
    char line[160];
    std::snprintf(line, sizeof line, "%-4zu %-7.2f %-9.3f %-9.3f %-10.2f %-10.2f %s\n", i + 1,
                  l.distanceNm, l.routedHours, l.sailedHours, l.RoutedKnots(), l.SailedKnots(),
                  l.sail.c_str());
    out << line;
  }
  out << "routed arrival " << IsoUtcText(r.routedArrival) << "; sailed with " << r.tacks
      << " tacks and " << r.gybes << " gybes\n";
  double lost[2] = {0.0, 0.0};
  int count[2] = {0, 0};
  for (const TManoeuvreCost& m : r.manoeuvres) {
    char line[200];
    std::snprintf(line, sizeof line, "%s at %s: %.2f kn before, %.2f kn slowest, ",
                  m.gybe ? "gybe" : "tack", IsoUtcText(m.time).c_str(), m.knotsBefore,
                  m.slowestKnots);
    out << line;
    if (m.recoverSeconds >= 0.0)
      std::snprintf(line, sizeof line, "90%% back in %.0f s, %.1f s lost\n", m.recoverSeconds,
                    m.secondsLost);
    else
      std::snprintf(line, sizeof line, "not back to 90%%, %.1f s lost so far\n", m.secondsLost);
    out << line;
    lost[m.gybe] += m.secondsLost;
    ++count[m.gybe];
  }
  if (count[0] + count[1] > 0) {
    char line[160];
    std::snprintf(line, sizeof line, "cost per tack %.1f s, per gybe %.1f s\n",
                  count[0] ? lost[0] / count[0] : 0.0, count[1] ? lost[1] / count[1] : 0.0);
    out << line;
  }
  if (r.arrived) {
    const double routedH = (r.routedArrival - (r.track.empty() ? r.routedArrival : r.track.front().time)) * 24.0;
    const double sailedH = (r.sailedArrival - (r.track.empty() ? r.sailedArrival : r.track.front().time)) * 24.0;
    char line[160];
    std::snprintf(line, sizeof line, "sailed arrival %s (%.2f h routed, %.2f h sailed, %+.1f%%)\n",
                  IsoUtcText(r.sailedArrival).c_str(), routedH, sailedH,
                  routedH > 0 ? 100.0 * (sailedH - routedH) / routedH : 0.0);
    out << line;
  } else {
    out << "not arrived: " << r.failure << '\n';
  }
}
