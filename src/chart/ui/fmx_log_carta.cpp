#include "chart/ui/fmx_log_carta.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>
#include <cmath>

#include "chart/chart_clipping.h"

TfmxLogCarta::TfmxLogCarta(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 150);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TfmxLogCarta::~TfmxLogCarta() {
  for (auto& t : fThreads)
    if (t.joinable()) t.join();
}

void TfmxLogCarta::startTARVvectorChartLoad(const QString& aFolder) {
  QString folder = aFolder;
  if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
  for (int r = crHigh; r <= crLow; ++r) {
    if (fLoading[r] || fCoastlines.List(static_cast<TCoastResolution>(r))) continue;
    if (fThreads[r].joinable()) fThreads[r].join();
    fLoading[r] = true;
    const std::string path =
        (folder + CoastlineFileName(static_cast<TCoastResolution>(r))).toStdString();
    QPointer<TfmxLogCarta> self(this);
    fThreads[r] = std::thread([self, r, path] {
      // The worker owns its list until the handover; it never lets an exception escape.
      auto list = std::make_shared<TCoastline>();
      TCoastlineLoadResult result;
      try {
        result = LoadCoastlineFile(path, *list);
      } catch (const std::exception& e) {
        result.fParseOk = false;
        result.fErrorMessage = e.what();
      }
      QObject* target = self.data();
      if (!target) return;
      QMetaObject::invokeMethod(
          target,
          [self, r, list, result] {
            if (self) self->ParseFinished(r, list, result);
          },
          Qt::QueuedConnection);
    });
  }
}

void TfmxLogCarta::WaitForChartLoad() {
  for (auto& t : fThreads)
    if (t.joinable()) t.join();
  QCoreApplication::sendPostedEvents(this);
  QCoreApplication::processEvents();
}

void TfmxLogCarta::ParseFinished(int resolution, std::shared_ptr<TCoastline> list,
                                 TCoastlineLoadResult result) {
  fLoading[resolution] = false;
  const char* name = CoastlineFileName(static_cast<TCoastResolution>(resolution));
  if (!result.fParseOk) {
    if (OnDebugMessage)
      OnDebugMessage(QString("%1: %2").arg(name, QString::fromStdString(result.fErrorMessage)));
    return;
  }
  fCoastlines.List(static_cast<TCoastResolution>(resolution)) = std::move(list);
  if (OnDebugMessage)
    OnDebugMessage(QString("%1: %2 polygons").arg(name).arg(result.Stats.PolygonsKept));
  update();
  if (resolution == crHigh && OnHighResChartLoaded) OnHighResChartLoaded();
}

void TfmxLogCarta::MakeClippedMap(double latMin, double lonMin, double latMax, double lonMax,
                                  TChtPolygonCache& aPolyCache) const {
  if (!fCoastlines.fCHTVectorChart_Hi) return;
  ::MakeClippedMap(latMin, lonMin, latMax, lonMax, *fCoastlines.fCHTVectorChart_Hi, aPolyCache);
}

void TfmxLogCarta::InitEscala(double aCenterLon, double aCenterLat, double aWidthDeg) {
  fCenterLon = aCenterLon;
  fCenterLat = aCenterLat;
  fWidthDeg = std::clamp(aWidthDeg, 0.001, 360.0);
  update();
}

void TfmxLogCarta::CenterAt(double aLat, double aLon) {
  fCenterLat = aLat;
  fCenterLon = aLon;
  update();
}

void TfmxLogCarta::SetBoatPosition(double aLat, double aLon) {
  fHasBoat = true;
  fBoatLat = aLat;
  fBoatLon = aLon;
  update();
}

QPointF TfmxLogCarta::LatLonToScreen(double aLat, double aLon) const {
  // Degrees of longitude shrink with the cosine of the centre latitude: the view keeps shapes
  // near its centre true.
  const double ppd = width() / fWidthDeg;
  const double c = std::cos(fCenterLat * M_PI / 180.0);
  return {width() / 2.0 - (aLon - fCenterLon) * ppd * c,
          height() / 2.0 - (aLat - fCenterLat) * ppd};
}

bool TfmxLogCarta::AddPointToTrack(const QString& aTrackname, bool bIsMyBoat, TDateTime aPosTime,
                                   double aLat, double aLon, const QString& aPointText,
                                   QRgb aDefaultColor) {
  if (!std::isfinite(aLat) || !std::isfinite(aLon) || std::abs(aLat) > 90) return false;
  auto it = std::find_if(fTracks.begin(), fTracks.end(),
                         [&](const TChtTrack& t) { return t.fName == aTrackname; });
  if (it == fTracks.end()) {
    fTracks.push_back({aTrackname, aDefaultColor, {}});
    it = fTracks.end() - 1;
  }
  it->fPoints.push_back({aPosTime, aLat, aLon, aPointText, bIsMyBoat});
  update();
  return true;
}

void TfmxLogCarta::InsertMark(const QString& aName, double aLat, double aLon, int aIcon) {
  auto it = std::find_if(fMarks.begin(), fMarks.end(),
                         [&](const TChtMark& m) { return m.fName == aName; });
  if (it != fMarks.end())
    *it = {aName, aLat, aLon, aIcon};
  else
    fMarks.push_back({aName, aLat, aLon, aIcon});
  update();
}

void TfmxLogCarta::DeleteMarks(const QString& aPrefix) {
  std::erase_if(fMarks, [&](const TChtMark& m) { return m.fName.startsWith(aPrefix); });
  update();
}

void TfmxLogCarta::mousePressEvent(QMouseEvent* e) { fDragFrom = e->position(); }

void TfmxLogCarta::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton) || width() == 0) return;
  const QPointF d = e->position() - fDragFrom;
  fDragFrom = e->position();
  const double ppd = width() / fWidthDeg;
  const double c = std::max(0.01, std::cos(fCenterLat * M_PI / 180.0));
  // Longitudes grow westwards, to the left: dragging right shows what lies west.
  fCenterLon += d.x() / (ppd * c);
  fCenterLat = std::clamp(fCenterLat + d.y() / ppd, -89.0, 89.0);
  update();
}

void TfmxLogCarta::wheelEvent(QWheelEvent* e) {
  fWidthDeg = std::clamp(fWidthDeg * (e->angleDelta().y() > 0 ? 0.8 : 1.25), 0.001, 360.0);
  update();
}

void TfmxLogCarta::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xFF1E4F7A));
  p.setRenderHint(QPainter::Antialiasing);
  const double c = std::max(0.01, std::cos(fCenterLat * M_PI / 180.0));
  const double halfW = fWidthDeg / 2 / c;
  const double halfH = fWidthDeg / 2 * height() / std::max(1, width());
  const TCoastResolution res = DrawResolutionFor(halfW * 2, halfH * 2);
  const TCoastResolution order[] = {res, crIntermediate, crLow, crHigh};
  const TCoastline* list = nullptr;
  for (TCoastResolution r : order)
    if (fCoastlines.List(r)) {
      list = fCoastlines.List(r).get();
      break;
    }
  if (list) {
    const double latMin = fCenterLat - halfH, latMax = fCenterLat + halfH;
    const double lonMin = fCenterLon - halfW, lonMax = fCenterLon + halfW;
    p.setPen(QPen(QColor(0xFF8B5A2B), 1));
    for (const TGSHHSPolygon& poly : *list) {
      if (!poly.IsInside(latMin, lonMin, latMax, lonMax) || poly.Points.size() < 2) continue;
      QPainterPath path;
      path.moveTo(LatLonToScreen(poly.Points[0].Lat, poly.Points[0].Lon));
      for (size_t i = 1; i < poly.Points.size(); ++i)
        path.lineTo(LatLonToScreen(poly.Points[i].Lat, poly.Points[i].Lon));
      path.closeSubpath();
      p.setBrush(QColor::fromRgba(poly.BGColor));
      p.drawPath(path);
    }
  } else {
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, tr("loading chart. wait.."));
  }
  for (const TChtTrack& t : fTracks) {
    p.setPen(QPen(QColor::fromRgba(t.fColor), 2));
    for (size_t i = 1; i < t.fPoints.size(); ++i)
      p.drawLine(LatLonToScreen(t.fPoints[i - 1].fLat, t.fPoints[i - 1].fLon),
                 LatLonToScreen(t.fPoints[i].fLat, t.fPoints[i].fLon));
  }
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(QColor(0xFFCC3333));
  for (const TChtMark& m : fMarks) {
    const QPointF c = LatLonToScreen(m.fLat, m.fLon);
    p.drawEllipse(c, 4, 4);
    p.drawText(c + QPointF(6, 4), m.fName);
  }
  if (fHasBoat) {
    const QPointF b = LatLonToScreen(fBoatLat, fBoatLon);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::yellow);
    p.drawEllipse(b, 5, 5);
  }
}
