// The chart tool window's routing panel, GPS and typed points, the tools bar with the quick
// routing tool, the finishing bar and the hidden diagnostics.
#include <QElapsedTimer>
#include <QGeoPositionInfoSource>
#include <QRandomGenerator>
#include <array>

#include "chart/ui/chart_panels.h"
#include "polars/boat_polars_database.h"
#include "polars/tolvar_polar_admin.h"
#include "routing/routing_clock.h"
#include "app/chart_window/form_carta_tolvar.h"
#include "routing/ui/frame_weather_routing.h"
#include "routing/ui/thread_calc_weather_routing.h"
#include "util/clock.h"
#include "util/text_forms.h"

namespace {

QString LocalTimeText(TDateTime aLocal) {
  return QString::fromStdString(FormatDateTime("dd/mmm hh:nn:ss", aLocal)) + " L";
}

// The quick routing: 72 hours, land collision on, medium density.
constexpr int32_t kQuickRoutingHours = 72;
// Mark kinds of a routing's start and destination.
constexpr int kStartMark = 5;
constexpr int kDestMark = 0;

}  // namespace

// ---- routing

TFrameWeatherRouting* TFormCartaTolvar::RoutingPanel() {
  if (!fRoutingPanel) {
    fRoutingPanel = new TFrameWeatherRouting(fCarta1->parentWidget());
    ConnectRoutingPanel(fRoutingPanel);
    fRoutingPanel->hide();
  }
  return fRoutingPanel;
}

void TFormCartaTolvar::ConnectRoutingPanel(TFrameWeatherRouting* p) {
  p->SetChart(fCarta1);
  p->GetWindCube = [this]() -> const TWindCube* { return fWindCube.get(); };
  p->GetPolars = [] { return GetPolarCalc(); };
  p->OnConsoleLine = [this](const QString& s) { ConsoleLine(s); };
  p->OnRequestWindDownload = [this](double sLat, double sLon, double dLat, double dLon) {
    RequestRoutingDownload(sLat, sLon, dLat, dLon);
  };
  p->IsSimulationRunning = [this] { return IsSimulationRunning && IsSimulationRunning(); };
  p->SetSimulationPaused = [this](bool bPause) {
    if (SetSimulationPaused) SetSimulationPaused(bPause);
  };
  p->ForceMarkAt = [this](double aLat, double aLon, int aKind) {
    fCarta1->Model().ForceMarkAt(aLat, aLon, aKind);
  };
  p->SelectPointLocationTool = [this] { fCarta1->SetFerramenta(fcPointLocation); };
  p->OnTimeLabel = [this](const QString& s) { labTime->setText(s); };
  p->OnProgressHour = [this](float) { fCarta1->Model().Winds().ResetVMCSensibilityAnalysis(); };
  p->ShowMonitorBar = [this] {
    fTimeMonitorAutoshowed = 0;
    showHideMonitorBar(true);
  };
  p->OnRoutingTerminated = [this](TThreadCalcWeatherRouting* t) {
    fLastRoutingLog = t->Log();
    SetDTChanged();
  };
}

bool TFormCartaTolvar::calcWeatherRouting(int32_t aLastIsochrone, bool bLandCollision,
                                          TWRPointDensityType aDensity, TWRPointF aDest,
                                          TWRPointF aStart) {
  return RoutingPanel()->calcWeatherRouting(aLastIsochrone, bLandCollision, aDensity, aDest,
                                            aStart);
}

void TFormCartaTolvar::ShowRoutingPanel() {
  ShowMenu(false);
  TFrameWeatherRouting* p = RoutingPanel();
  p->SetWindcubeHeader(fWindCube ? QString::fromStdString(fWindCube->getShortHeader())
                                 : TFrameWeatherRouting::kNoWindsText);
  p->adjustSize();
  p->move(6, 6);
  p->show();
  p->raise();
}

void TFormCartaTolvar::SetWRStartPos(TLatLon aPos) {
  RoutingPanel()->SetStartPos(aPos.lat, aPos.lon);
}

// ---- GPS and typed points

void TFormCartaTolvar::AddGPSPos() {
  if (!LocationSensor) {
    LocationSensor = QGeoPositionInfoSource::createDefaultSource(this);
    if (!LocationSensor) {
      ConsoleLine("No location source on this computer: GPS position not added");
      showHideMonitorBar(true);
      return;
    }
    connect(LocationSensor, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo& info) {
              LocationChanged(info.coordinate().latitude(), info.coordinate().longitude());
            });
    connect(LocationSensor, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error) {
              ConsoleLine("GPS error: no position");
              LocationSensor->stopUpdates();
            });
  }
  LocationSensor->startUpdates();
}

void TFormCartaTolvar::LocationChanged(double aLat, double aLonEast) {
  if (LocationSensor) LocationSensor->stopUpdates();
  const double lon = -aLonEast;
  fCarta1->CenterAt({aLat, lon});
  AddPointToBoatTrack("GPS", true, NowUTC(), {aLat, lon}, "", 0xFFFFFFFF);
  ConsoleLine("GPS pos added");
  labTime->setText(LocalTimeText(Now()));
}

void TFormCartaTolvar::TypePoint() {
  fPanels->EditPosition(fCarta1->CenterLat(), fCarta1->CenterLon(),
                        [this](double aLat, double aLon) { TypedPointEntered(aLat, aLon); });
}

void TFormCartaTolvar::TypedPointEntered(double aLat, double aLon) {
  AddPointToBoatTrack("POINTS", true, NowUTC(), {aLat, aLon}, "", 0xFFFFFFFF);
  ConsoleLine("Point added");
  SetWRStartPos({aLat, aLon});
  labTime->setText(LocalTimeText(Now()));
}

// ---- tools

void TFormCartaTolvar::FollowPolarSource() {
  // Without polars the ruler, route and track readouts had no boat speed, "tm=" or "trk tm=".
  std::shared_ptr<IPolarDatabase> current = GetPolarCalc();
  if (current == fPolarSource) return;
  fPolarSource = current;
  // The readouts switch zig-zag off and on around their sums: on a copy of their own, so that a
  // routing sailing on the source in its thread never sees the switch.
  if (auto* db = dynamic_cast<TBoatPolarsDatabase*>(current.get()))
    fChartPolars = db->CloneDatabase();
  else
    fChartPolars = current;
  fCarta1->Model().Winds().Display.fPolars = fChartPolars.get();
}

TTipoFerramentaCarta TFormCartaTolvar::ToolForTag(int aTag) {
  // Button tag -> chart tool: the bar's order is not the tools' order.
  static constexpr std::array<TTipoFerramentaCarta, 10> kTools = {
      fcZoom,          fcMeasure, fcRoute,     fcTrack,   fcTrackFixedTWA,
      fcCircle,        fcPointName, fcHandDrag, fcObjects, fcPointLocation};
  return aTag >= 1 && aTag <= 9 ? kTools[aTag] : fcZoom;
}

void TFormCartaTolvar::ToolButtonClick(int aTag) {
  fQuickRoutingClicks = 0;
  if (ToolForTag(aTag) == fcPointLocation) ArmLocationHandler();
  fCarta1->SetFerramenta(ToolForTag(aTag));
  if (aTag >= 1 && aTag < int(fToolButtons.size())) fToolButtons[aTag]->setChecked(true);
  UpdateFinishingBar();
}

void TFormCartaTolvar::UpdateFinishingBar() {
  const bool show = fCarta1->DlgOkCancelRouteTrackVisible();
  FinishBar->setVisible(show);
  if (show) FinishBar->raise();
}

void TFormCartaTolvar::ArmLocationHandler() {
  // The chart hands a pointed position once and forgets its handler: without setting it again
  // the quick routing's second click, and every later pick, went nowhere.
  fCarta1->OnLocationPointed = [this](double aLat, double aLon) { LocationPointed(aLat, aLon); };
}

void TFormCartaTolvar::LocationPointed(double aLat, double aLon) {
  ArmLocationHandler();
  // The routing panel picking its start or destination has the click first.
  if (fRoutingPanel && fRoutingPanel->PickingPoint()) {
    fRoutingPanel->ChartLocationPointed(aLat, aLon);
    return;
  }
  if (!fToolButtons[9]->isChecked()) return;  // not the quick routing tool
  ConsoleLine(QString::asprintf("pointed %6.2f/%6.2f", aLat, aLon));
  if (fQuickRoutingClicks == 0) {
    fQuickStart = {aLon, aLat};
    fCarta1->Model().ForceMarkAt(aLat, aLon, kStartMark);
    fQuickRoutingClicks = 1;
  } else {
    fCarta1->Model().ForceMarkAt(aLat, aLon, kDestMark);
    fQuickRoutingClicks = 0;
    // The panel shows the route it runs, and "Go" runs it again.
    RoutingPanel()->SetStartPos(fQuickStart.y, fQuickStart.x);
    RoutingPanel()->SetDestPos(aLat, aLon);
    calcWeatherRouting(kQuickRoutingHours, true, pdMed, TWRPointF{aLon, aLat}, fQuickStart);
  }
  // The chart hands one pointed position per pick: pick again for the next click.
  fCarta1->SetFerramenta(fcPointLocation);
}

// ---- hidden diagnostics

void TFormCartaTolvar::LoadDTClick() {
  if (LoadDesktopFile("simple.nav")) SetDTChanged();
}

void TFormCartaTolvar::ClipChartClick() {
  const double lat = fCarta1->CenterLat(), lon = fCarta1->CenterLon();
  const double w = fCarta1->WidthDeg() / 2;
  fPolyCache = TChtPolygonCache();
  fCarta1->Model().MakeClippedMap(lat - w, lon - w, lat + w, lon + w, fPolyCache);
  ConsoleLine("polys:" + QString::number(fPolyCache.Count()));
}

void TFormCartaTolvar::TestInsideClick() {
  const TPointF c{static_cast<float>(fCarta1->CenterLon()), static_cast<float>(fCarta1->CenterLat())};
  int inside = 0;
  for (const TChtSlimPolygon& p : fPolyCache.Polygons) inside += p.PointInside(c) ? 1 : 0;
  ConsoleLine(inside ? " inside" : " outside");
}

void TFormCartaTolvar::CDClick() {
  // Three legs off Rio de Janeiro: across the bay's mouth, along the open coast, into the shore.
  struct TLeg {
    float lat1, lon1, lat2, lon2;
  };
  static constexpr TLeg kLegs[] = {{-22.95f, 43.15f, -22.90f, 43.10f},
                                   {-23.60f, 45.00f, -23.40f, 44.40f},
                                   {-23.10f, 44.30f, -22.80f, 44.35f}};
  const TLeg& g = kLegs[QRandomGenerator::global()->bounded(3)];
  std::unique_ptr<TChtPolygonCache> cache = fCarta1->Model().Coastlines().CreatePolygonCache(
      std::min(g.lat1, g.lat2) - 0.5f, std::min(g.lon1, g.lon2) - 0.5f,
      std::max(g.lat1, g.lat2) + 0.5f, std::max(g.lon1, g.lon2) + 0.5f);
  bool ok = cache != nullptr, collided = false;
  float lastLat = 0, lastLon = 0, dist = 0;
  QElapsedTimer t;
  t.start();
  for (int i = 0; ok && i < 1000; ++i)
    ok = cache->checkLandCollision(g.lat1, g.lon1, g.lat2, g.lon2, collided, lastLat, lastLon,
                                   dist);
  const QString ms = QString::asprintf(" %.1f ms", t.nsecsElapsed() / 1e6);
  if (!ok)
    ConsoleLine(" not ok");
  else if (collided)
    ConsoleLine(QString::asprintf(" col=%.4f/%.4f d=%.4f", lastLat, lastLon, dist) + ms);
  else
    ConsoleLine(" no collision " + ms);
}
