#include "routing/ui/thread_calc_weather_routing.h"

#include <QMetaObject>

#include "chart/chart_model.h"
#include "chart/cht_isochrone_set.h"
#include "chart/cht_track.h"

TThreadCalcWeatherRouting::TThreadCalcWeatherRouting(QObject* parent)
    : QThread(parent), fJob(std::make_unique<TRoutingJob>()) {
  fJob->OnProgress = [this](TRoutingJob&, float aHour, double aPercent) {
    NotifyProgress(aHour, aPercent);
  };
  // Queued to this object, which lives on the user-interface thread.
  connect(this, &QThread::finished, this, [this] { WorkerFinished(); }, Qt::QueuedConnection);
}

TThreadCalcWeatherRouting::~TThreadCalcWeatherRouting() {
  if (isRunning()) {
    Cancel();
    wait();
  }
}

void TThreadCalcWeatherRouting::Cancel() {
  fCancelRequested.store(true);
  fJob->Cancel();
  std::lock_guard<std::mutex> lock(fNoticeMutex);
  if (fNotice == TNotice::Posted) {
    // The user-interface thread has not taken the notice: the worker goes on without it.
    fNotice = TNotice::Dropped;
    fNoticeDone.notify_all();
  }
}

void TThreadCalcWeatherRouting::run() {
  fJob->Execute();
}

void TThreadCalcWeatherRouting::NotifyProgress(float aHour, double aPercent) {
  fNotifiedHour = static_cast<int32_t>(aHour);
  fNotifiedPercent = aPercent;
  if (QThread::currentThread() == thread()) {
    // The job was run on the user-interface thread itself (not through start()).
    if (OnProgress) OnProgress(this);
    return;
  }
  {
    std::unique_lock<std::mutex> lock(fNoticeMutex);
    if (fCancelRequested.load()) return;
    fNotice = TNotice::Posted;
  }
  QMetaObject::invokeMethod(this, [this] { HandleProgress(); }, Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(fNoticeMutex);
  fNoticeDone.wait(lock, [this] { return fNotice == TNotice::None || fNotice == TNotice::Dropped; });
  fNotice = TNotice::None;
}

void TThreadCalcWeatherRouting::HandleProgress() {
  {
    std::lock_guard<std::mutex> lock(fNoticeMutex);
    if (fNotice != TNotice::Posted) return;  // dropped by a cancel: the worker has moved on
    fNotice = TNotice::Handling;
  }
  try {
    if (OnProgress) OnProgress(this);
  } catch (...) {
    // The worker must be released whatever the handler did.
  }
  std::lock_guard<std::mutex> lock(fNoticeMutex);
  fNotice = TNotice::None;
  fNoticeDone.notify_all();
}

void TThreadCalcWeatherRouting::WorkerFinished() {
  if (fTerminated) return;
  fTerminated = true;
  if (OnStatusChange)
    OnStatusChange(this, fJob->fStatus == 2 ? 2 : 0, QString::fromStdString(fJob->fErrorMessage));
  if (OnTerminate) OnTerminate(this);
  if (fFreeOnTerminate) deleteLater();
}

void TThreadCalcWeatherRouting::ActionAddBestTrackToTolvarClick() {
  if (!fModel) return;
  const TWRBestTrack best = fJob->BestTrack();
  // The start alone (a run stopped before its first isochrone) is no track.
  if (best.Points.size() < 2) return;
  chart::TChtTrack* track = fModel->FindTrack(kBestTrackName);
  if (track) {
    track->ClearPoints();
  } else {
    auto made = std::make_unique<chart::TChtTrack>(&fModel->Chart());
    made->Name = kBestTrackName;
    made->fShowText = true;
    made->Color = best.Color;
    made->fAlpha = best.Alpha;
    made->fShowBoat = true;
    track = made.get();
    fModel->Document().Tracks.push_back(std::move(made));
  }
  for (const TWRTrackPoint& p : best.Points) track->InsertPoint(p.Lat, p.Lon, p.fTime, p.Text);
  fModel->Changed();
}

void TThreadCalcWeatherRouting::ActionAddIsochronousLines() {
  if (!fModel || fJob->fWRCalc.fIsochronesList.empty()) return;
  const TWRIsochroneSet iso = fJob->Isochrones();
  chart::TChtIsochroneSet* set = fModel->FindIsochroneSet(kIsochroneSetName);
  if (set) {
    set->Clear();
  } else {
    auto made = std::make_unique<chart::TChtIsochroneSet>(&fModel->Chart());
    made->Name = kIsochroneSetName;
    made->fShowText = true;
    made->Color = iso.Color;
    made->fAlpha = iso.Alpha;
    set = made.get();
    fModel->Document().Routes.push_back(std::move(made));
  }
  if (!iso.StartText.empty()) {
    set->fStartText = iso.StartText;
    set->fStartPt = TPointF{static_cast<float>(iso.StartLon), static_cast<float>(iso.StartLat)};
  }
  set->fDrawLines = iso.DisplayMode == 1;
  for (const TWRIsoSetPoint& p : iso.Points) set->InsertPoint(p.Lat, p.Lon, 0.0, p.Text);
  set->fLineIndex = iso.LineIndex;
  fModel->Changed();
}
