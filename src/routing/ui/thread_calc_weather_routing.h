#pragma once
// The routing thread: runs one TRoutingJob (the engine wired to a clone of the wind cube, the
// polar source and the coastline polygon cache) on a QThread, keeps its log, and turns the
// results into the chart objects "WR_best" (a track) and "WR_Isochrones" (an isochrone set).
//
// Threads: the job runs on the worker. A progress notice is handed to the user-interface thread
// and the worker waits until it has been handled, so OnProgress may read the engine's lists (the
// two result actions do). A cancel request releases a worker waiting for a notice the
// user-interface thread has not started yet, so cancelling never waits on a busy main thread.
// OnTerminate runs on the user-interface thread after the worker has ended; then the thread
// deletes itself unless fFreeOnTerminate was cleared. Chart objects are only ever built, filled
// and replaced on the user-interface thread, whole: a chart never holds a half-made one.

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "routing/routing_job.h"

namespace chart {
class TChartModel;
}
class TCoastlineSet;

class TThreadCalcWeatherRouting : public QThread {
 public:
  // The chart objects the results become.
  static constexpr const char* kBestTrackName = "WR_best";
  static constexpr const char* kIsochroneSetName = "WR_Isochrones";

  // Not started; the job has the defaults of a new routing thread.
  explicit TThreadCalcWeatherRouting(QObject* parent = nullptr);
  // Cancels and waits for a worker that still runs (the worker never blocks on this thread
  // after a cancel).
  ~TThreadCalcWeatherRouting() override;

  // Inputs, log, status and results. Set the inputs before start(); read the results in
  // OnProgress or after the worker ended.
  TRoutingJob& Job() { return *fJob; }
  const TRoutingJob& Job() const { return *fJob; }

  // The chart model the results go to (not owned).
  chart::TChartModel* fModel = nullptr;
  // Delete the thread after OnTerminate (the chart tool window's threads free themselves).
  bool fFreeOnTerminate = true;

  // At the end of a run (Sender, Tipo = 2 failed or 0 finished, Msg = the error message).
  // User-interface thread.
  std::function<void(TThreadCalcWeatherRouting* Sender, int32_t Tipo, const QString& Msg)>
      OnStatusChange;
  // Every fProgressIsoFrequency isochrone hours; the worker waits meanwhile. UI thread.
  std::function<void(TThreadCalcWeatherRouting* Sender)> OnProgress;
  // Once, after the worker ended. User-interface thread.
  std::function<void(TThreadCalcWeatherRouting* Sender)> OnTerminate;

  // Requests cancellation (any thread): the worker stops at its next cancel check.
  void Cancel();
  bool Cancelled() const { return fCancelRequested.load(); }

  int32_t Status() const { return fJob->fStatus; }
  const std::string& ErrorMessage() const { return fJob->fErrorMessage; }
  const std::vector<std::string>& Log() const { return fJob->fLog; }
  double PercDone() const { return fNotifiedPercent; }
  // The worker posted a progress notice and waits for the user-interface thread (any thread).
  bool NoticeWaiting() {
    std::lock_guard<std::mutex> lock(fNoticeMutex);
    return fNotice == TNotice::Posted;
  }
  // The isochrone hour of the last progress notice.
  int32_t NotifiedIsochroneHour() const { return fNotifiedHour; }
  // The engine's isochrone being built, relative hours.
  double getIsochrone() const { return fJob->getIsochrone(); }

  // The results on the chart (user-interface thread, while the worker waits or after it ended).
  // "WR_best": found by name and refilled, or made (text and boat shown, run colour, alpha 128).
  void ActionAddBestTrackToTolvarClick();
  // "WR_Isochrones": found by name and refilled, or made (text shown, run colour, alpha 255).
  void ActionAddIsochronousLines();

 protected:
  void run() override;

 private:
  // The worker's side of a progress notice: posts it and waits for it to be handled, or for a
  // cancel that finds it not started yet.
  void NotifyProgress(float aHour, double aPercent);
  void HandleProgress();
  void WorkerFinished();

  std::unique_ptr<TRoutingJob> fJob;
  std::atomic<bool> fCancelRequested{false};
  double fNotifiedPercent = 0.0;
  int32_t fNotifiedHour = 0;
  bool fTerminated = false;

  // One progress notice at a time: posted, taken by the UI thread, done, or dropped by a cancel.
  enum class TNotice { None, Posted, Handling, Dropped };
  std::mutex fNoticeMutex;
  std::condition_variable fNoticeDone;
  TNotice fNotice = TNotice::None;
};
