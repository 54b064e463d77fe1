#include "chart/cht_track.h"

#include <cmath>

#include "chart/cht_chart.h"
#include "util/great_circle.h"
#include "util/number_format.h"
#include "util/text_forms.h"

namespace chart {

TChtTrack::TChtTrack(TChtChart* aChart) : TChtRoute(aChart) {
  Name = "Track1";
  Color = 0xFFFFD700;
}

void TChtTrack::ApplyAtribute(const std::string& key, const std::string& value) {
  if (key == "gpstrack" && SameText(value, "true")) {
    IsGPSTrack = true;
    return;
  }
  ApplyRouteAtribute(key, value);
}

void TChtTrack::WriteAtributes(std::ostream& f) const {
  if (IsGPSTrack) f << "A;GpsTrack=TRUE\n";
  WriteRouteAtributes(f);
}

TChtPoint* TChtTrack::InsertPoint(double aLat, double aLon, TDateTime aTime,
                                  const std::string& aText) {
  auto p = std::make_unique<TChtTrackPoint>();
  p->PosTime = aTime;
  TChtPoint* added = AppendPoint(std::move(p), aLat, aLon, aText);
  fLastPtDraw = Count() - 1;
  return added;
}

void TChtTrack::Transport(TChtChart* aChart, double DLat, double DLon, TDateTime DTime) {
  TChtPoliPoints::Transport(aChart, DLat, DLon, DTime);
  for (auto& p : Pontos) static_cast<TChtTrackPoint&>(*p).PosTime += DTime;
}

TDateTime TChtTrack::TrackTimeIni() const { return Pontos.empty() ? 0 : GetFirstTrackPt()->PosTime; }
TDateTime TChtTrack::TrackTimeFin() const { return Pontos.empty() ? 0 : GetLastTrackPt()->PosTime; }

TChtTrackPoint* TChtTrack::GetFirstTrackPt() const {
  return Pontos.empty() ? nullptr : static_cast<TChtTrackPoint*>(Pontos.front().get());
}
TChtTrackPoint* TChtTrack::GetLastTrackPt() const {
  return Pontos.empty() ? nullptr : static_cast<TChtTrackPoint*>(Pontos.back().get());
}

TChtTrackPoint* TChtTrack::findPoint(TDateTime t) const {
  for (const auto& p : Pontos)
    if (static_cast<TChtTrackPoint&>(*p).PosTime == t) return static_cast<TChtTrackPoint*>(p.get());
  return nullptr;
}

TChtTrackPoint* TChtTrack::findFirstPointAfter(TDateTime t) const {
  for (size_t i = 1; i < Pontos.size(); ++i)
    if (static_cast<TChtTrackPoint&>(*Pontos[i]).PosTime >= t)
      return static_cast<TChtTrackPoint*>(Pontos[i].get());
  return nullptr;
}

int TChtTrack::findPointIndexByPosition(double aLat, double aLon) const {
  for (size_t i = 0; i < Pontos.size(); ++i)
    if (Pontos[i]->Lat == aLat && Pontos[i]->Lon == aLon) return int(i);
  return -1;
}

void TChtTrack::TrimTrackAtPosition(double aLat, double aLon) {
  const int i = findPointIndexByPosition(aLat, aLon);
  if (i < 0) return;
  Pontos.erase(Pontos.begin() + i, Pontos.end());
  PositionsChanged();
}

double TChtTrack::calcCourse(const TChtPoint* aPoint) const {
  for (size_t i = 1; i < Pontos.size(); ++i) {
    if (Pontos[i].get() != aPoint) continue;
    const TChtPoint& a = *Pontos[i - 1];
    double c, d;
    bool undefined;
    GreatCircleCourseDistance(a.Lat, a.Lon, aPoint->Lat, aPoint->Lon, c, d, undefined);
    return !undefined && d > 0 ? c : -1;
  }
  return -1;
}

void TChtTrack::AssignPoints(const TChtTrack& aTrack) {
  Clear();
  for (const auto& p : aTrack.Pontos)
    InsertPoint(p->Lat, p->Lon, static_cast<TChtTrackPoint&>(*p).PosTime, p->fpText);
}

std::unique_ptr<TChtTrack> TChtTrack::Clone() const {
  auto t = std::make_unique<TChtTrack>(fChart);
  t->AssignPoints(*this);
  return t;
}

int TChtTrack::OptimizeTrack() {
  int removed = 0;
  size_t i = 2;
  while (i < Pontos.size()) {
    const auto& A = static_cast<const TChtTrackPoint&>(*Pontos[i - 2]);
    const auto& B = static_cast<const TChtTrackPoint&>(*Pontos[i - 1]);
    const auto& C = static_cast<const TChtTrackPoint&>(*Pontos[i]);
    double c1, d1, c2, d2;
    bool u1, u2;
    GreatCircleCourseDistance(A.Lat, A.Lon, B.Lat, B.Lon, c1, d1, u1);
    GreatCircleCourseDistance(B.Lat, B.Lon, C.Lat, C.Lon, c2, d2, u2);
    const double dt1 = B.PosTime - A.PosTime, dt2 = C.PosTime - B.PosTime;
    bool drop = !u1 && !u2 && std::fabs(c2 - c1) <= 0.1 && dt1 > 0 && dt2 > 0 &&
                A.fpText == B.fpText;
    if (drop) {
      const double speed1 = d1 / dt1 / 24, speed2 = d2 / dt2 / 24;
      drop = std::fabs(speed1 - speed2) <= 0.01;
    }
    if (drop) {
      Pontos.erase(Pontos.begin() + long(i) - 1);
      ++removed;
    } else {
      ++i;
    }
  }
  if (!Pontos.empty()) fLastPtDraw = Count() - 1;
  if (removed) PositionsChanged();
  return removed;
}

bool InterpolateTrackPoint(const TChtTrackPoint& Q, const TChtTrackPoint& P, TDateTime t,
                           TChtTrackPoint& out) {
  const double d = P.PosTime - Q.PosTime;
  if (!(d > 0)) return false;
  const double f = (t - Q.PosTime) / d;
  if (std::fabs(f) > 1) return false;
  double dLon = P.Lon - Q.Lon;
  if (Q.Lon > 90 && P.Lon < -90) dLon += 360;
  else if (Q.Lon < -90 && P.Lon > 90) dLon -= 360;
  out.Lat = Q.Lat + f * (P.Lat - Q.Lat);
  out.Lon = Q.Lon + f * dLon;
  out.PosTime = t;
  return true;
}

void TChtTrack::DrawRubberBand(TChtChart& aChart, bool) {
  if (!aChart.Canvas) return;
  TChartPlacement& places = aChart.Places();
  const TPlacedPoints& placed = places.Of(*this, aChart.Escala);
  const TPlaceShift off = places.Offset(aChart.Escala);
  aChart.Canvas->SetStroke(Color, 1);
  for (size_t i = 1; i < Pontos.size(); ++i) {
    const TScreenPoint a = TChartPlacement::Screen(placed.at[i - 1], off);
    const TScreenPoint b = TChartPlacement::Screen(placed.at[i], off);
    aChart.Canvas->DrawLine(a.x, a.y, b.x, b.y);
  }
}

void TChtTrack::Draw(TChtChart& aChart, bool Remap) {
  if (!ObjVisible(aChart) || !aChart.Canvas) return;
  IChtCanvas& c = *aChart.Canvas;
  const float dx = float(aChart.Escala.xDisplacement);
  if (fTrackTime == 0) {
    TChtRoute::Draw(aChart, Remap);
    if (fDrawPtTimes) {
      c.SetFont(9, false);
      for (size_t i = 0; i < Pontos.size(); ++i) {
        const std::string t = FormatSpanOrDate(static_cast<TChtTrackPoint&>(*Pontos[i]).PosTime);
        const TScreenPoint p = ScreenOf(aChart, i);
        c.DrawText(p.x + dx, p.y, p.x + dx + c.TextWidth(t) + 10, p.y + c.TextHeight("I"), t,
                   Color);
      }
    }
    return;
  }
  TChartPlacement& places = aChart.Places();
  const TPlacedPoints& placed = places.Of(*this, aChart.Escala);
  const TPlaceShift off = places.Offset(aChart.Escala);
  auto at = [&](size_t i) { return TChartPlacement::Screen(placed.at[i], off); };
  int k = 0;
  for (size_t i = 0; i < Pontos.size(); ++i)
    if (static_cast<TChtTrackPoint&>(*Pontos[i]).PosTime <= fTrackTime) k = int(i);
  int a = 0;
  if (fNumPointsDraw >= 1) {
    a = k - fNumPointsDraw;
    if (a < fFirstPtDraw) {
      fFirstPtDraw = 0;
    } else if (fFirstPtDraw < a) {
      if (fFirstPtDraw > 0) {
        // Wipes the old tail on the bitmap the chart keeps between frames.
        c.SetStroke(aChart.fSeaColor, 3);
        for (int i = fFirstPtDraw; i <= a && i < Count(); ++i) {
          const TScreenPoint q = at(size_t(i) - 1), p = at(size_t(i));
          c.DrawLine(q.x, q.y, p.x, p.y);
        }
      }
      fFirstPtDraw = a;
    }
  }
  c.SetStroke(Color, 1);
  c.SetFont(10, false);
  for (size_t i = size_t(std::max(a, 0)) + 1; i < Pontos.size(); ++i) {
    const auto& P = static_cast<const TChtTrackPoint&>(*Pontos[i]);
    const auto& Q = static_cast<const TChtTrackPoint&>(*Pontos[i - 1]);
    const bool ahead = fTrackTime < P.PosTime;
    const TScreenPoint p = at(i), q = at(i - 1);
    if (PlaceValid(p) && PlaceValid(q)) {
      TChtTrackPoint copy;
      copy.Assign(P);
      TScreenPoint head = p;
      if (ahead) {
        if (!InterpolateTrackPoint(Q, P, fTrackTime, copy)) break;
        aChart.Escala.World2Screen({copy.Lat, copy.Lon}, head.x, head.y);
        if (!fAnimPosition) fAnimPosition = std::make_unique<TChtTrackPoint>();
        fAnimPosition->Assign(copy);
      }
      DrawSegmentSplit(aChart, Q, q, copy, head);
      double cog, dist;
      if (ahead && fShowBoat && Q.CourseDistanceTo(copy.Lat, copy.Lon, cog, dist))
        DrawBoatGlyphAt(aChart, 0, std::trunc(cog), head.x + dx, head.y);
    }
    if (ahead) break;
  }
}

}  // namespace chart
