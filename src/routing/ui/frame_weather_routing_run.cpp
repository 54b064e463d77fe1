// The routing panel's run: the preconditions, the start of the routing thread, its progress
// notices and its end.
#include <cmath>
#include <cstdio>

#include "chart/ui/fmx_log_carta.h"
#include "routing/routing_job.h"
#include "routing/ui/frame_weather_routing.h"
#include "routing/ui/routing_outcome.h"
#include "routing/ui/thread_calc_weather_routing.h"
#include "util/clock.h"
#include "util/number_format.h"

namespace {
// The chart tool window's routing: quarter-hour isochrones, a narrower cone and fewer points
// per isochrone than a new thread's defaults, isochrones drawn as points.
constexpr float kIsoInterval = 0.25f;
constexpr int32_t kTreeConeAngle = 79;
constexpr int32_t kBranchCount = 60;
constexpr int32_t kBaseIsoPointCount = 80;
}  // namespace

bool TFrameWeatherRouting::calcWeatherRouting(int32_t aLastIsochrone, bool bLandCollision,
                                              TWRPointDensityType aDensity, TWRPointF aDest,
                                              TWRPointF aStart) {
  const TWindCube* cube = GetWindCube ? GetWindCube() : nullptr;
  if (!fChart || !cube) {
    Console("Downloading wind forecasts first");
    if (OnRequestWindDownload) OnRequestWindDownload(aStart.y, aStart.x, aDest.y, aDest.x);
    return false;
  }
  const double age = NowUTC() - cube->fTimestamp;
  if (age > kMaxForecastAgeDays) {
    Console("Wind forecast too old: " + QString::fromStdString(FloatToStr(age)));
    Console(tr("The wind forecast is %1 days old; a routing uses one at most %2 days old: "
               "download or open a newer one.")
                .arg(age, 0, 'f', 1)
                .arg(kMaxForecastAgeDays));
    return false;
  }
  if (!fChart->Model().HiChartLoaded()) {
    Console("Wait for chart loading");
    return false;
  }
  if (fThreadWR) return false;

  auto thread = std::make_unique<TThreadCalcWeatherRouting>();
  TRoutingJob& job = thread->Job();
  job.fLatIni = aStart.y;
  job.fLonIni = aStart.x;
  job.fLatDest = aDest.y;
  job.fLonDest = aDest.x;
  job.fbLandCollision = bLandCollision;
  job.fSafetyDistanceNm = CoastSafetyFromCombo();
  if (bLandCollision) {
    const int32_t polys = job.BuildPolygonCache(fChart->Model().Coastlines());
    if (polys < 0) {
      // The resolution this box calls for is still loading: a run now would sail through land.
      Console("Wait for chart loading");
      return false;
    }
    const TRectF& r = job.fCDPolyCache->Cache().PolyCacheRect;
    if (ForceMarkAt) {
      ForceMarkAt(r.Top, r.Left, 4);
      ForceMarkAt(r.Bottom, r.Right, 8);
    }
    Console("polys:" + QString::number(polys));
  } else {
    Console("no terrain nearby");
  }

  if (IsSimulationRunning && SetSimulationPaused && IsSimulationRunning()) {
    SetSimulationPaused(true);
    fPausedSimulation = true;
  }
  job.SetWindCube(*cube);
  job.fPolars = GetPolars ? GetPolars() : nullptr;
  job.fStartTime = GetStartTime ? GetStartTime(*cube) : std::max(NowUTC(), cube->fTimestamp);
  job.fLastIsochrone = aLastIsochrone;
  job.fIsoPtDensity = aDensity;
  job.fIsochroneFrequency = IsochroneFrequencyForLength(aLastIsochrone);
  job.fIsoInterval = kIsoInterval;
  job.fTreeConeAngle = kTreeConeAngle;
  job.fBranchCount = kBranchCount;
  job.fBaseIsoPointCount = kBaseIsoPointCount;
  job.fIsochroneDisplayMode = 0;
  thread->fModel = &fChart->Model();
  thread->OnProgress = [this](TThreadCalcWeatherRouting* t) { ThreadProgress(t); };
  thread->OnTerminate = [this](TThreadCalcWeatherRouting* t) { ThreadTerminated(t); };
  fThreadWR = thread.release();
  ShowProgressBar();
  fThreadWR->start();
  Console("WR calculation started");
  return true;
}

void TFrameWeatherRouting::ShowProgressBar() {
  pbWRProgress->setValue(0);
  // The panel hides while the run goes: a bar still in it moves to the chart, where the panel
  // was. A bar the host has put in its own monitor bar stays there.
  if (pbWRProgress->parentWidget() == this && parentWidget()) {
    pbWRProgress->setParent(parentWidget());
    fMovedBar = pbWRProgress;
    pbWRProgress->setGeometry(x(), y(), width(), pbWRProgress->sizeHint().height());
  }
  pbWRProgress->show();
  pbWRProgress->raise();
}

void TFrameWeatherRouting::ThreadProgress(TThreadCalcWeatherRouting* aThread) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%4.0f", aThread->PercDone());
  if (OnTimeLabel)
    OnTimeLabel(QString(buf) + "%" + " iso=" + QString::number(aThread->NotifiedIsochroneHour()));
  pbWRProgress->setValue(static_cast<int>(std::lround(aThread->PercDone())));
  aThread->ActionAddBestTrackToTolvarClick();
  aThread->ActionAddIsochronousLines();
  if (OnProgressHour) OnProgressHour(static_cast<float>(aThread->NotifiedIsochroneHour()));
  if (fChart) fChart->Model().SelectWindForecastTime(aThread->NotifiedIsochroneHour());
}

void TFrameWeatherRouting::ThreadTerminated(TThreadCalcWeatherRouting* aThread) {
  for (const std::string& line : aThread->Log()) Console(QString::fromStdString(line));
  if (!aThread->ErrorMessage().empty())
    Console(QString::fromStdString(aThread->ErrorMessage()));
  else if (!aThread->Cancelled())
    Console(QString::fromStdString(RoutingOutcomeText(aThread->Job())));
  if (ShowMonitorBar) ShowMonitorBar();
  aThread->ActionAddBestTrackToTolvarClick();
  aThread->ActionAddIsochronousLines();
  ResetWR();
  pbWRProgress->hide();
  if (aThread == fThreadWR) fThreadWR = nullptr;
  if (fPausedSimulation) {
    fPausedSimulation = false;
    if (SetSimulationPaused) SetSimulationPaused(false);
  }
  if (OnRoutingTerminated) OnRoutingTerminated(aThread);
}
