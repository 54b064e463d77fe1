// The control's mouse entry points: each tool's press, move, release and double click, the
// readouts they show and the objects they make.
#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <cmath>

#include "chart/chart_pick.h"
#include "chart/chart_readouts.h"
#include "chart/chart_snap.h"
#include "chart/chart_tools.h"
#include "chart/chart_tools_wind.h"
#include "chart/cht_marks.h"
#include "chart/ui/fmx_log_carta.h"
#include "polars/polar_database.h"
#include "util/angles.h"
#include "util/clock.h"
#include "util/text_forms.h"

using namespace chart;

namespace {
constexpr double kZoomFactor = 1.5;
constexpr double kCircleRadiusNM = 50;
constexpr int kCircleRings = 3, kCircleEmphasis = 2;
constexpr QPointF kNameBoxOffset{10, 2};
constexpr uint8_t kOpaque = 255;

bool IsRouteTrackTool(TTipoFerramentaCarta t) { return t == fcRoute || IsTrackTool(t); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The first object of kind T near the pixel, as the mark and circle tools find what to edit.
template <class T>
TChtObject* ObjectNear(const TChtObjectList& aList, const TChtChart& aView, QPointF pt) {
  for (const auto& o : aList)
    if (dynamic_cast<T*>(o.get()) &&
        o->DistanciaDe(aView, float(pt.x()), float(pt.y())) <= kPickObjectPx)
      return o.get();
  return nullptr;
}
}  // namespace

// ------------------------------------------------------------------ helpers

void TfmxLogCarta::PixelToWorld(QPointF aPt, double& aLat, double& aLon) const {
  const TLatLon p = ScreenToLatLon(aPt);
  aLat = p.lat;
  aLon = p.lon;
  NormalizeAngle180(aLon);
}

QPointF TfmxLogCarta::Snapped(QPointF aPt, Qt::KeyboardModifiers aMods) const {
  if (!fDrawingRuberbandLine || !(aMods & Qt::ShiftModifier)) return aPt;
  if (fLineSnapMode == snMainDirections) {
    float x = float(aPt.x()), y = float(aPt.y());
    SnapMainDirections(xmi, ymi, x, y);
    return {x, y};
  }
  double lat, lon;
  PixelToWorld(aPt, lat, lon);
  bool hasWind = false;
  double dir = 0, speed = 0;
  const IPolarDatabase* polars = nullptr;
  if (fLineSnapMode == snPolarVertices) {
    polars = fModel->Polars();
    hasWind = fModel->Winds().GetWindAtPosition(MeaLatIni, MeaLonIni, dir, speed);
  }
  if (!SnapToCourse(MeaLatIni, MeaLonIni, lat, lon, polars, hasWind, dir)) return aPt;
  return LatLonToScreen({lat, lon});
}

QString TfmxLogCarta::PositionReadoutAt(QPointF aPt) const {
  double lat, lon;
  PixelToWorld(aPt, lat, lon);
  return Q(PositionReadout(lat, lon, ReadoutWindAt(fModel->Winds(), lat, lon),
                           fFerramenta == fcPointLocation));
}

bool TfmxLogCarta::TimeTrack(const TChtRoute& aRoute, bool bMarks, TDateTime& aFirst,
                             TDateTime& aDuration, TChtPoint* aEnd) {
  IPolarDatabase* polars = fModel->Polars();
  if (!polars || aRoute.Count() == 0) return false;
  TRoute2TrackConverter conv;
  conv.fFixedTWALastSegment = fFerramenta == fcTrackFixedTWA;
  const TChartRouteWind wind(fModel->Winds());
  std::unique_ptr<TChtTrack> t;
  try {
    t = conv.calcDesignedTrack(aRoute, &fModel->Chart(), wind, *polars, fModel->ToolNow(),
                               fModel->ToolDaysSinceBase(), fFixedTWA_Track.get(),
                               bMarks ? fDesignMarks.get() : nullptr);
  } catch (const std::exception&) {
    return false;  // no forecast, or a leg without a course: no time shown
  }
  if (!t || t->Count() == 0) return false;
  aFirst = t->TrackPoint(0)->PosTime;
  aDuration = t->TrackPoint(t->Count() - 1)->PosTime - aFirst;
  if (aEnd) {
    aEnd->Lat = t->GetLast()->Lat;
    aEnd->Lon = t->GetLast()->Lon;
  }
  return true;
}

QString TfmxLogCarta::CourseReadoutAt(QPointF aPt) {
  double lat, lon;
  PixelToWorld(aPt, lat, lon);
  const TReadoutWind wind = ReadoutWindAt(fModel->Winds(), MeaLatIni, MeaLonIni);
  std::function<bool(TDateTime&)> arrival;
  if (IsTrackTool(fFerramenta))
    arrival = [&](TDateTime& at) {
      TChtTrack copy(&fModel->Chart());
      copy.AssignPoints(*fModel->CurrentTrack());
      copy.InsertPoint(lat, lon, 0, "");
      TDateTime first, duration;
      if (!TimeTrack(copy, true, first, duration)) return false;
      at = first + duration;
      return true;
    };
  const TCourseReadout r =
      CourseReadout(MeaLatIni, MeaLonIni, lat, lon, wind, fModel->Polars(), arrival);
  if (!r.valid) return {};
  if (OnBoatCourseIndicator) {
    TBoatCourseIndication b;
    b.tool = ToolIndicatorName(fFerramenta);
    b.lat = MeaLatIni;
    b.lon = MeaLonIni;
    b.course = r.course;
    b.boatSpeed = r.boatSpeed;
    b.windSpeed = wind.speed;
    b.windDir = wind.dir;
    b.twa = r.twa;
    b.sail = r.sail;
    OnBoatCourseIndicator(b);
  }
  return Q(r.text);
}

void TfmxLogCarta::ShowRulerBox(const QString& aText, QPointF aMouse) {
  fMeasureToolHint.SetText(aText);
  fMeasureToolHint.Layout(devicePixelRatioF());
  float ax, ay;
  PlaceRulerBox(float(aMouse.x()), float(aMouse.y()), fMeasureToolHint.Width(),
                fMeasureToolHint.Height(), float(width()), ax, ay);
  fMeasureToolHint.SetPos(ax, ay);
  update();
}

void TfmxLogCarta::InsertEditedTrackPoint(double aLat, double aLon) {
  TChtTrack& t = *fModel->CurrentTrack();
  t.InsertPoint(aLat, aLon, fModel->ToolNow(), "");
  if (fModel->OnTrackChanged) fModel->OnTrackChanged(&t);
  if (t.Count() == 1) {
    t.TrackPoint(0)->PosTime = fModel->ToolNow();
    return;
  }
  TDateTime first, duration;
  TChtPoint end;
  if (!TimeTrack(t, false, first, duration, &end)) return;
  const TChtPoint* a = t.GetItem(t.Count() - 2);
  // A leg of no length (the first click's press and release) is not bent: the converter
  // would sail it a minute into the wind.
  if (fFerramenta == fcTrackFixedTWA && a->Lat == aLat && a->Lon == aLon) return;
  if (fFerramenta == fcTrackFixedTWA && fFixedTWA_Track->Count() > 0) {
    // The straight last leg gives way to the curve sailed at the fixed wind angle. The curve's
    // first point is the leg's start, already in the track; it holds the points where the
    // course turned, so the sailed end is added after them.
    t.DeleteLast();
    for (int i = 1; i < fFixedTWA_Track->Count(); ++i) {
      const TChtTrackPoint* p = fFixedTWA_Track->TrackPoint(i);
      t.InsertPoint(p->Lat, p->Lon, p->PosTime, p->Text());
    }
    const TChtPoint* last = t.GetLast();
    if (last->Lat != end.Lat || last->Lon != end.Lon) t.InsertPoint(end.Lat, end.Lon, 0, "");
  }
  t.TrackPoint(t.Count() - 1)->PosTime = t.TrackPoint(0)->PosTime + duration;
}

void TfmxLogCarta::OpenEditor(TChtObject* aObj) {
  if (OnEditNewChtObject)
    OnEditNewChtObject(aObj, false);
  else
    EditChtObject(aObj);
}

// ------------------------------------------------------------------ the tools

void TfmxLogCarta::ToolPress(QPointF pt, bool bRight, bool bShift) {
  pt = Snapped(pt, bShift ? Qt::ShiftModifier : Qt::NoModifier);
  double lat, lon;
  PixelToWorld(pt, lat, lon);
  switch (fFerramenta) {
    case fcZoom:
      ZoomAndCenter(bShift || bRight, kZoomFactor, {lat, lon});
      UserMovedView();
      fModel->Changed();
      break;
    case fcMeasure: {
      fShowZoomDetail = true;
      fMeasureToolHint.SetVisible(true);
      bool restart = false;
      QString text;
      if (fRuler.Press(restart)) {
        xmf = float(pt.x());
        ymf = float(pt.y());
        text = CourseReadoutAt(pt);
      } else {
        if (restart) fDrawingRuberbandLine = false;
        xmi = xmf = float(pt.x());
        ymi = ymf = float(pt.y());
        text = PositionReadoutAt(pt);
      }
      if (!text.isEmpty()) ShowRulerBox(text, pt);
      update();
      break;
    }
    case fcRoute:
      if (bRight) {
        fDrawingRuberbandLine = false;
        fModel->ConfirmRoute();
        fModel->Changed();
        break;
      }
      if (fModel->CurrentRoute()->Count() == 0) {
        fModel->CurrentRoute()->InsertPoint(lat, lon, 0, "");
        xmi = float(pt.x());
        ymi = float(pt.y());
        if (fModel->OnRouteChanged) fModel->OnRouteChanged(fModel->CurrentRoute());
        // Later presses keep the origin at the last point: the readout while the mouse is
        // held is of the leg being drawn.
        MeaLatIni = lat;
        MeaLonIni = lon;
      }
      fDrawingRuberbandLine = fShowZoomDetail = true;
      xmf = float(pt.x());
      ymf = float(pt.y());
      fModel->Changed();
      break;
    case fcTrack:
    case fcTrackFixedTWA:
      if (bRight) {
        fDesignMarks->HideMarks();
        fDrawingRuberbandLine = false;
        fModel->ConfirmTrack();
        fModel->Changed();
        break;
      }
      if (fModel->CurrentTrack()->Count() == 0) {
        fModel->CurrentTrack()->InsertPoint(lat, lon, fModel->ToolNow(), "");
        if (fModel->OnTrackChanged) fModel->OnTrackChanged(fModel->CurrentTrack());
        fModel->CurrentTrack()->TrackPoint(0)->PosTime = fModel->ToolNow();
        xmi = float(pt.x());
        ymi = float(pt.y());
        MeaLatIni = lat;
        MeaLonIni = lon;
        if (fModel->OnRouteChanged) fModel->OnRouteChanged(fModel->CurrentTrack());
      }
      xmf = float(pt.x());
      ymf = float(pt.y());
      fDrawingRuberbandLine = true;
      fShowZoomDetail = fFerramenta != fcTrackFixedTWA;
      fModel->Changed();
      break;
    case fcObjects:
    case fcCircle:
      xmf = float(pt.x());
      ymf = float(pt.y());
      fShowZoomDetail = true;
      update();
      break;
    case fcHandDrag:
      xmi = float(pt.x());
      ymi = float(pt.y());
      fDragging = true;
      break;
    case fcPointLocation:
      if (OnLocationPointed) {
        xmf = float(pt.x());
        ymf = float(pt.y());
        fShowZoomDetail = true;
        update();
      }
      break;
    case fcPointName:
    case fcSnapTool:
      break;
  }
}

void TfmxLogCarta::ToolMove(QPointF pt, Qt::KeyboardModifiers aMods) {
  const TTipoFerramentaCarta t = fFerramenta;
  const bool bandTool = IsRouteTrackTool(t) || t == fcPointLocation;
  if (bandTool && fDrawingRuberbandLine) {
    pt = Snapped(pt, aMods);
    xmf = float(pt.x());
    ymf = float(pt.y());
    update();
  }
  if (t == fcObjects || t == fcPointLocation || t == fcCircle) {
    xmf = float(pt.x());
    ymf = float(pt.y());
    if (fShowZoomDetail) update();
  }
  QString readout;
  if (t == fcMeasure) {
    if (fRuler.MeaPtCount == 0)
      readout = PositionReadoutAt(pt);
    else if (fRuler.MoveShowsCourse())
      readout = CourseReadoutAt(pt);
    if (!readout.isEmpty()) ShowRulerBox(readout, pt);
  } else if (bandTool) {
    readout = fDrawingRuberbandLine ? CourseReadoutAt(pt) : PositionReadoutAt(pt);
    const QRectF inside(0, 0, width(), height());
    fMeasureToolHint.SetVisible(pt.x() > 0 && pt.y() > 0 && pt.x() < inside.width() &&
                                pt.y() < inside.height());
    if (!readout.isEmpty()) ShowRulerBox(readout, pt);
  } else if (t == fcPointName) {
    const TPickResult pick =
        PickAt(fModel->Document(), fModel->Winds(),
               fCoastObjectsBuilt[crIntermediate] ? &fCoastObjects[crIntermediate] : nullptr, fView,
               float(pt.x()), float(pt.y()));
    if (pick.Found()) {
      setCursor(Qt::PointingHandCursor);
      const auto lines = PickLines(pick, [](TDateTime at) {
        const QDateTime d = QDateTime::fromMSecsSinceEpoch(
            qint64(std::llround(DateTimeToUnix(at) * 1000)), Qt::UTC);
        return QLocale().toString(d, QLocale::ShortFormat).toStdString();
      });
      QStringList text;
      for (const auto& l : lines) text << Q(l);
      fPointNameHint.SetText(text);
      fPointNameHint.SetForeColor(PickColor(pick));
      fPointNameHint.SetPos(pt.x() + kNameBoxOffset.x(), pt.y() + kNameBoxOffset.y());
      fPointNameHint.SetVisible(true);
      if (pick.vertex && OnTrackClicked) OnTrackClicked(Q(pick.object->Name));
    } else {
      setCursor(Qt::ArrowCursor);
      fPointNameHint.SetVisible(false);
    }
    update();
  } else if (t == fcHandDrag && fDragging) {
    const QPointF from(xmi, ymi);
    if (pt != from) {
      xmi = float(pt.x());
      ymi = float(pt.y());
      GestureStep(from, 1, pt, 1);
    }
  }
  if (OnChartMessage) {
    if (readout.isEmpty()) {
      double lat, lon;
      PixelToWorld(pt, lat, lon);
      readout = Q(FormatLatLon(lat, "NS") + " | " + FormatLatLon(lon, "WE"));
    }
    OnChartMessage(readout);
  }
}

void TfmxLogCarta::ToolRelease(QPointF pt, bool bRight, Qt::KeyboardModifiers aMods) {
  // A Shift-snapped band puts its point where the band ends, not where the mouse let go.
  if (IsRouteTrackTool(fFerramenta)) pt = Snapped(pt, aMods);
  double lat, lon;
  PixelToWorld(pt, lat, lon);
  switch (fFerramenta) {
    case fcMeasure:
      if (fRuler.Release()) {
        MeaLatIni = lat;
        MeaLonIni = lon;
        xmi = xmf = float(pt.x());
        ymi = ymf = float(pt.y());
        fDrawingRuberbandLine = true;
      } else if (fRuler.MeaPtCount == 2) {
        xmf = float(pt.x());
        ymf = float(pt.y());
        fDrawingRuberbandLine = true;
      }
      fShowZoomDetail = false;
      update();
      break;
    case fcRoute:
      if (bRight) {
        fDrawingRuberbandLine = false;
        fModel->ConfirmRoute();
        fModel->Changed();
        break;
      }
      fModel->CurrentRoute()->InsertPoint(lat, lon, 0, "");
      MeaLatIni = lat;
      MeaLonIni = lon;
      fDrawingRuberbandLine = true;
      xmi = xmf = float(pt.x());
      ymi = ymf = float(pt.y());
      fShowZoomDetail = false;
      fModel->Changed();
      break;
    case fcTrack:
    case fcTrackFixedTWA:
      // The right button's press confirmed the track: its release must not start the next one.
      if (bRight) break;
      InsertEditedTrackPoint(lat, lon);
      MeaLatIni = lat;
      MeaLonIni = lon;
      fDrawingRuberbandLine = true;
      xmi = xmf = float(pt.x());
      ymi = ymf = float(pt.y());
      fShowZoomDetail = false;
      fModel->Changed();
      break;
    case fcObjects: {
      fShowZoomDetail = false;
      if (TChtObject* hit = ObjectNear<TChtURLObject>(fModel->Document().Objetos, fView, pt)) {
        OpenEditor(hit);
        update();
        return;
      }
      Bolinha(lat, lon);
      const std::string name = FreeObjectName("Mark", fModel->Document().Objetos);
      fModel->AppendObject(std::make_unique<TChtURLObject>(&fModel->Chart(), lat, lon, kMarkBoxDeg,
                                                           "", name, RandomIconName()));
      TChtObject* mark = fModel->Document().Objetos.back().get();
      fModel->SignalMarkChanged(mark);
      if (OnEditNewChtObject) OnEditNewChtObject(mark, true);
      fModel->Changed();
      break;
    }
    case fcCircle: {
      fShowZoomDetail = false;
      if (TChtObject* hit = ObjectNear<TChtCircle>(fModel->Document().Objetos, fView, pt)) {
        OpenEditor(hit);
        update();
        return;
      }
      auto c =
          std::make_unique<TChtCircle>(&fModel->Chart(), lat, lon, kCircleRadiusNM, kCircleRings);
      c->fEmphasizeEach = kCircleEmphasis;
      c->Name = FreeObjectName("Circle", fModel->Document().Objetos);
      c->Color = RandomIsochroneColor();
      c->fAlpha = kOpaque;
      TChtCircle* circle = c.get();
      fModel->AppendObject(std::move(c));
      fModel->DoCircleChanged(circle);
      fModel->Changed();
      if (OnEditNewChtObject) OnEditNewChtObject(circle, true);
      break;
    }
    case fcHandDrag:
      fDragging = false;
      break;
    case fcPointLocation:
      fShowZoomDetail = false;
      if (OnLocationPointed) {
        // One shot: cleared and the previous tool back before the handler runs, so that the
        // handler may ask for another position.
        const auto pointed = std::move(OnLocationPointed);
        OnLocationPointed = nullptr;
        SetFerramenta(fSalvaFerramenta);
        pointed(lat, lon);
      }
      update();
      break;
    case fcZoom:
    case fcPointName:
    case fcSnapTool:
      break;
  }
}

// ------------------------------------------------------------------ Qt's entry points

void TfmxLogCarta::mousePressEvent(QMouseEvent* e) {
  fSkipRelease = false;
  fRedrawsAtPress = fFullRedraws;
  fDraggingChart = true;
  fDragIniPt = e->position();
  ToolPress(e->position(), e->button() == Qt::RightButton,
            e->modifiers().testFlag(Qt::ShiftModifier));
}

void TfmxLogCarta::mouseMoveEvent(QMouseEvent* e) {
  ToolMove(e->position(), e->modifiers());
  if (OnCursorPosition) {
    double lat, lon;
    PixelToWorld(e->position(), lat, lon);
    OnCursorPosition({lat, lon});
  }
}

void TfmxLogCarta::mouseReleaseEvent(QMouseEvent* e) {
  fDraggingChart = false;
  // The chart drawn aliased while the mouse was held is drawn smooth again.
  if (fFullRedraws != fRedrawsAtPress) FullRebuildNeeded();
  // The release after a double click would start the next route or track with one point.
  if (fSkipRelease) {
    fSkipRelease = false;
    return;
  }
  ToolRelease(e->position(), e->button() == Qt::RightButton, e->modifiers());
}

void TfmxLogCarta::mouseDoubleClickEvent(QMouseEvent*) {
  if (fModel->OnDebugMessage) fModel->OnDebugMessage("dblclk");
  fDrawingRuberbandLine = false;
  if (IsTrackTool(fFerramenta)) {
    fDesignMarks->HideMarks();
    fModel->ConfirmTrack();
  } else {
    fModel->ConfirmRoute();
  }
  fShowZoomDetail = false;
  fSkipRelease = true;
  fModel->Changed();
}
