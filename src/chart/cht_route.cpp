#include "chart/cht_route.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/cht_chart.h"
#include "chart/cht_number_forms.h"
#include "chart/cht_track.h"
#include "util/angles.h"
#include "util/great_circle.h"
#include "util/number_format.h"

namespace chart {

namespace {
// Route points closer than this to the last point drawn (city-block pixels) are left out.
constexpr float kSubPixel = 1.0f;
// How far past the control's edges points and segments are still drawn (pixels): a ring or a
// stroke centred just outside still shows its edge.
constexpr float kViewMargin = 8;
// A glyph length at or below 1 pixel is drawn 2 pixels long.
constexpr double kMinGlyphLength = 2;

std::string Trimmed(double v, int decimals) { return Trim(FormatFloat(v, decimals)); }

// The head sail drawn beside the main for a sail icon index; 0 for the main alone.
TSailSetType HeadSailForIcon(int32_t icon) {
  switch (icon) {
    case 0: return SailBit(sailGenoa);
    case 1: return SailBit(sailJib);
    case 2: return SailBit(sailCodeZero);
    case 3: return SailBit(sailLightSpy);
    case 4: return SailBit(sailHeavySpy);
    case 5: return SailBit(sailWindSeeker);
    default: return 0;
  }
}
}  // namespace

bool CrossesDateLine(const TChtPoint& P, const TChtPoint& Q) {
  const double hi = std::max(P.Lon, Q.Lon), lo = std::min(P.Lon, Q.Lon);
  return hi > 90 && lo < -90 && hi + lo < 180;
}

int DrawSegmentSplit(TChtChart& aChart, const TChtPoint& P, TScreenPoint p, const TChtPoint& Q,
                     TScreenPoint q) {
  IChtCanvas& c = *aChart.Canvas;
  const float dx = float(aChart.Escala.xDisplacement);
  if (CrossesDateLine(P, Q)) {
    double L;
    if (GreatCircleLatitudeAtLongitude(P.Lat, P.Lon, Q.Lat, Q.Lon, 180, L)) {
      float x1, y1, x2, y2;
      aChart.Escala.World2Screen({L, P.Lon >= 0 ? 180.0 : -180.0}, x1, y1);
      aChart.Escala.World2Screen({L, Q.Lon >= 0 ? 180.0 : -180.0}, x2, y2);
      c.DrawLine(p.x + dx, p.y, x1 + dx, y1);
      c.DrawLine(x2 + dx, y2, q.x + dx, q.y);
      return 2;
    }
  }
  c.DrawLine(p.x + dx, p.y, q.x + dx, q.y);
  return 1;
}

TChtRoute::TChtRoute(TChtChart* aChart) : TChtPoliPoints(aChart) {
  Name = "Route1";
  fAlpha = 255;
}

bool TChtRoute::ApplyRouteAtribute(const std::string& key, const std::string& value) {
  int64_t v;
  if (key == "color") Color = (TryAttrToInt(value, v) ? uint32_t(v) : 0xFFFF0000u) | 0xFF000000u;
  else if (key == "timestamp" || key == "visible") ApplyBaseAtribute(key, value);
  else if (key == "showtext") fShowText = TextIsTrue(value);
  else if (key == "showboat") fShowBoat = TextIsTrue(value);
  else if (key == "showwind") fShowWindArrow = TextIsTrue(value);
  else if (key == "boatshape") {
    const std::string s = LowerCase(value);
    fBoatShape = s == "catamaran" ? bsCatamaran : s == "trimaran" ? bsTrimaran : bsMonohull;
  } else if (key == "alpha") fAlpha = uint8_t(TryAttrToInt(value, v) ? v : 25);
  else if (key == "linewidth") fLineWidth = int32_t(TryAttrToInt(value, v) ? v : 1);
  else return false;
  return true;
}

void TChtRoute::ApplyAtribute(const std::string& key, const std::string& value) {
  ApplyRouteAtribute(key, value);
}

void TChtRoute::WriteRouteAtributes(std::ostream& f) const {
  f << "A;Color=" << FormatColor(Color) << "\n";
  f << "A;Visible=" << BoolText(fVisible) << "\n";
  if (fTimestamp > 0) f << "A;timestamp=" << FloatToStr(fTimestamp) << "\n";
  f << "A;Linewidth=" << fLineWidth << "\n";
  f << "A;ShowText=" << BoolText(fShowText) << "\n";
  f << "A;ShowBoat=" << BoolText(fShowBoat) << "\n";
  f << "A;ShowWind=" << BoolText(fShowWindArrow) << "\n";
  if (fBoatShape == bsCatamaran) f << "A;Boatshape=catamaran\n";
  if (fBoatShape == bsTrimaran) f << "A;Boatshape=trimaran\n";
  f << "A;Alpha=" << int(fAlpha) << "\n";
}

void TChtRoute::WriteAtributes(std::ostream& f) const { WriteRouteAtributes(f); }

void TChtRoute::Draw(TChtChart& aChart, bool) {
  if (!ObjVisible(aChart) || !aChart.Canvas) return;
  IChtCanvas& c = *aChart.Canvas;
  c.SetStroke(Color, 1.5f);
  c.SetFill(Color);
  c.SetFont(10, false);
  TChartPlacement& places = aChart.Places();
  const TPlacedPoints& placed = places.Of(*this, aChart.Escala);
  const TPlaceShift off = places.Offset(aChart.Escala);
  auto at = [&](size_t i) { return TChartPlacement::Screen(placed.at[i], off); };
  const float dx = float(aChart.Escala.xDisplacement);
  // Runs of segments that do not cross the date line go to the canvas as one polyline. A point
  // within a pixel of the last point kept changes nothing on screen and is left out, except the
  // run's last point, which is always drawn.
  std::vector<TScreenPoint> run;
  bool pending = false;
  TScreenPoint pendingPt;
  auto flush = [&]() {
    if (pending) run.push_back(pendingPt);
    if (run.size() >= 2) c.DrawPolyline(run);
    run.clear();
    pending = false;
  };
  const float left = -kViewMargin, top = -kViewMargin;
  const float right = float(c.Width()) + kViewMargin, bottom = float(c.Height()) + kViewMargin;
  // Both ends beyond the same edge: the segment cannot cross the view.
  auto outside = [&](TScreenPoint a, TScreenPoint b) {
    const float ax = a.x + dx, bx = b.x + dx;
    return (ax < left && bx < left) || (ax > right && bx > right) ||
           (a.y < top && b.y < top) || (a.y > bottom && b.y > bottom);
  };
  // Which runs of points can show: the box of a run's points and the point before it (its first
  // segment), widened by the margin. The placement keeps the boxes: a run with every point
  // drawable takes its box as it is.
  const size_t n = Pontos.size();
  const size_t runs = placed.runs.size();
  std::vector<char> shows(runs, 0);
  for (size_t k = 0; k < runs; ++k) {
    float x0, y0, x1, y1;
    TChartPlacement::ScreenBox(placed.runs[k], off, x0, y0, x1, y1);
    if (!PlaceValid({x0, y0}) || !PlaceValid({x1, y1})) {
      x0 = y0 = 1e30f;
      x1 = y1 = -1e30f;
      for (size_t i = k == 0 ? 0 : k * kPlaceRun - 1; i < std::min(n, (k + 1) * kPlaceRun); ++i) {
        const TScreenPoint p = at(i);
        if (!PlaceValid(p)) continue;
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
      }
    }
    shows[k] = x0 <= x1 &&
               c.BoxVisible(x0 + dx - kViewMargin, y0 - kViewMargin, x1 + dx + kViewMargin,
                            y1 + kViewMargin);
  }
  for (size_t i = 1; i < n; ++i) {
    if (!shows[i / kPlaceRun]) {
      flush();
      // Nothing of this run shows: on to the next one.
      i = (i / kPlaceRun + 1) * kPlaceRun - 1;
      continue;
    }
    const TScreenPoint q = at(i - 1), p = at(i);
    if (!PlaceValid(p) || !PlaceValid(q)) {
      flush();
    } else if (CrossesDateLine(*Pontos[i - 1], *Pontos[i])) {
      flush();
      DrawSegmentSplit(aChart, *Pontos[i - 1], q, *Pontos[i], p);
    } else if (outside(q, p)) {
      flush();
    } else {
      if (run.empty()) run.push_back({q.x + dx, q.y});
      const TScreenPoint pt{p.x + dx, p.y};
      const TScreenPoint& kept = run.back();
      if (std::fabs(pt.x - kept.x) + std::fabs(pt.y - kept.y) < kSubPixel) {
        pending = true;
        pendingPt = pt;
      } else {
        run.push_back(pt);
        pending = false;
      }
    }
  }
  flush();
  if (aChart.Escala.DotsVisibleInScale()) {
    // A ring at every point in view, but one within a pixel of the last ring placed, which would
    // land on the same pixels. Rings in runs that cannot show are placed but not drawn, so the
    // rings that do show are the ones a draw of the whole canvas gives. A run wholly beyond the
    // view's margin places none and is passed over.
    TScreenPoint last{-1e9f, -1e9f};
    for (size_t k = 0; k < runs; ++k) {
      float x0, y0, x1, y1;
      TChartPlacement::ScreenBox(placed.runs[k], off, x0, y0, x1, y1);
      if (x1 + dx < left || x0 + dx > right || y1 < top || y0 > bottom) continue;
      for (size_t i = k * kPlaceRun; i < std::min(n, (k + 1) * kPlaceRun); ++i) {
        const TScreenPoint p = at(i);
        if (!PlaceValid(p)) continue;
        const float x = p.x + dx;
        if (x < left || x > right || p.y < top || p.y > bottom) continue;
        if (std::fabs(x - last.x) + std::fabs(p.y - last.y) < kSubPixel) continue;
        if (shows[k]) c.DrawEllipse(x - 2, p.y - 2, x + 2, p.y + 2, false, true);
        last = {x, p.y};
      }
    }
  }
  if (fShowText) {
    const float w = float(c.Width()), h = float(c.Height());
    for (size_t i = 0; i < n; ++i) {
      const std::string& text = Pontos[i]->fpText;
      if (text.empty()) continue;
      const TScreenPoint p = at(i);
      const float x = p.x + dx;
      if (!(x > 0 && x < w && p.y > 0 && p.y < h)) continue;
      c.DrawText(x, p.y, x + c.TextWidth(text) + 10, p.y + c.TextHeight("I"), text, Color);
    }
  }
  c.SetStroke(Color, 1);
  if (fShowBoat) {
    DrawEndBoat(aChart);
    DrawLegend(aChart);
  }
}

void TChtRoute::GetPoints(const TChtRoute& aRoute) {
  Clear();
  for (const auto& p : aRoute.Pontos) InsertPoint(p->Lat, p->Lon, 0, "");
}

int TChtRoute::LastLegCourse() const {
  for (size_t i = Pontos.size(); i >= 2; --i) {
    const TChtPoint& a = *Pontos[i - 2];
    const TChtPoint& b = *Pontos[i - 1];
    if (a.Lat == b.Lat && a.Lon == b.Lon) continue;
    double course, dist;
    bool undefined;
    GreatCircleCourseDistance(a.Lat, a.Lon, b.Lat, b.Lon, course, dist, undefined);
    return undefined ? -1 : int(std::trunc(course));
  }
  return -1;
}

void TChtRoute::DrawGlyph(TChtChart& aChart, double aLength, double aCourse, float x, float y) {
  IChtCanvas& c = *aChart.Canvas;
  TMiniBoat boat;
  boat.fBoatShape = fBoatShape;
  boat.fBoatLen = aLength;
  boat.fCourse = aCourse;
  boat.fCenterX = x;
  boat.fCenterY = y;
  // The outline in the route's colour, the sails and mast in the hull colour (they were the
  // other way round).
  const uint32_t hull = ScaleAlpha(Color, 220);
  const uint32_t fill = ScaleAlpha(hull, 64);
  c.SetStroke(Color, 1);
  c.SetFill(fill);
  boat.DrawBoat32(c, true, hull, fill);
  const auto* track = dynamic_cast<const TChtTrack*>(this);
  if (track && track->BoatPt) {
    const TBoatPoint& bp = *track->BoatPt;
    const TSailSetType set =
        SailBit(sailMain) | HeadSailForIcon(aChart.SailNumber2IconIndex(bp.uSailNumber));
    int32_t w = bp.uWindDir + 180;
    boat.DrawSailSet(c, hull, fill, set, WrapAngle360Int(w));
  }
}

void TChtRoute::DrawEndBoat(TChtChart& aChart) {
  const int course = LastLegCourse();
  const TChtPoint* last = GetLast();
  if (course < 0 || !last) return;
  double len = std::trunc(aChart.Escala.Pix_GLat / 60 * aChart.BoatSizeFactor);
  if (len <= 1) len = kMinGlyphLength;
  const TScreenPoint at = ScreenOf(aChart, Pontos.size() - 1);
  DrawGlyph(aChart, len, course, at.x + aChart.Escala.xDisplacement, at.y);
}

void TChtRoute::DrawBoatGlyphAt(TChtChart& aChart, double aLength, double aCourse, float x,
                                float y) {
  double len = aLength == 0 ? std::trunc(aChart.Escala.Pix_GLat / 10) : aLength;
  if (len < kMinGlyphLength) len = kMinGlyphLength;
  DrawGlyph(aChart, len, aCourse, x, y);
}

void TChtRoute::DrawLegend(TChtChart& aChart) {
  const TChtPoint* last = GetLast();
  if (aChart.LegendVisibility == 0 || !last) return;
  IChtCanvas& c = *aChart.Canvas;
  const uint32_t color = ScaleAlpha(Color, fAlpha);
  c.SetFont(9, false);
  const TScreenPoint at = ScreenOf(aChart, Pontos.size() - 1);
  const float qx = at.x + aChart.Escala.xDisplacement;
  float qy = at.y;
  auto line = [&](const std::string& text, float indent) {
    c.DrawText(qx + indent, qy + 2, qx + c.TextWidth(text) + 10, qy + 15, text, color);
    qy += 10;
  };
  const TLegendVisibility lv = aChart.LegendVisibility;
  if (lv & lvBoatName) {
    std::string n = Name;
    if (n.rfind("TR_", 0) == 0) n = n.substr(3);
    line(n, 4);
  }
  const auto* track = dynamic_cast<const TChtTrack*>(this);
  if (!track || !track->BoatPt) return;
  const TBoatPoint& b = *track->BoatPt;
  if (lv & lvBoatCourseSpeed)
    line("bs=" + Trimmed(b.uBoatSpeed, 1) + " cog=" + Trimmed(b.uBoatCourse, 0) + "°", 2);
  if (lv & lvWindSpeedDirAngle) {
    int32_t w = b.uWindDir + 180;
    line("wind " + Trimmed(b.uWindSpeed, 2) + "kn " + std::to_string(WrapAngle360Int(w)) + "°" +
             " twa=" + std::to_string(b.uWindAngle) + "°",
         2);
  }
  if ((lv & lvCapDistVMCtoDest) && b.uVMC != 0)
    line("dtd=" + Trimmed(b.uDistToDest, 0) + " NM ctd=" + Trimmed(b.uCourseToDest, 0) + "°" +
             " vmc=" + Trimmed(b.uVMC, 2),
         2);
  if (lv & lvClassifSail)
    line("rank=" + std::to_string(b.uClassif) + "  " + aChart.SailNumber2SailName(b.uSailNumber),
         2);
}

// --- point collection ---

TChtPointCollection::TChtPointCollection(TChtChart* aChart) : TChtRoute(aChart) {
  Name = "PtColl1";
}

void TChtPointCollection::DrawDots(TChtChart& aChart) {
  IChtCanvas& c = *aChart.Canvas;
  const uint32_t color = ReplaceAlpha(Color, fAlpha);
  c.SetStroke(color, 1);
  c.SetFill(color);
  TChartPlacement& places = aChart.Places();
  const TPlacedPoints& placed = places.Of(*this, aChart.Escala);
  const TPlaceShift off = places.Offset(aChart.Escala);
  const float dx = float(aChart.Escala.xDisplacement);
  const float w = float(c.Width()), h = float(c.Height());
  for (size_t i = 0; i < Pontos.size(); ++i) {
    const TScreenPoint p = TChartPlacement::Screen(placed.at[i], off);
    if (!PlaceValid(p)) continue;
    const float x = p.x + dx;
    c.DrawEllipse(x - 1, p.y - 1, x + 1, p.y + 1, true, false);
    const std::string& text = Pontos[i]->fpText;
    if (fShowText && !text.empty() && x > 0 && x < w && p.y > 0 && p.y < h) {
      c.SetFont(8, true);
      c.DrawText(x, p.y, x + 30, p.y + 15, text, color);
    }
  }
}

void TChtPointCollection::Draw(TChtChart& aChart, bool) {
  if (!ObjVisible(aChart) || !aChart.Canvas) return;
  DrawDots(aChart);
}

}  // namespace chart
