#pragma once
// The write path both stores share: requests queue their writes and wait; one writer thread
// takes everything queued (up to a batch), has the store run it as one transaction, and only
// then wakes each request with its own outcome. A request is so answered after its row is
// durable, and a few hundred concurrent writers share each commit.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

template <class TConnection>
class TWriteBatcher {
 public:
  struct TJob {
    std::function<void(TConnection*)> fWork;
    std::promise<void> fDone;  // set by the batch runner: a value, or what the work threw
  };
  // Runs a batch and sets every job's fDone.
  using TRunBatch = std::function<void(const std::vector<TJob*>&)>;

  explicit TWriteBatcher(TRunBatch run, size_t maxBatch = 1024)
      : fRun(std::move(run)), fMaxBatch(maxBatch), fThread([this] { Loop(); }) {}
  ~TWriteBatcher() { Stop(); }
  TWriteBatcher(const TWriteBatcher&) = delete;
  TWriteBatcher& operator=(const TWriteBatcher&) = delete;

  // Runs what is queued, then ends the writer thread (before the store closes its connection).
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fStopping = true;
    }
    fCv.notify_all();
    if (fThread.joinable()) fThread.join();
  }

  // Queues the write and waits until its transaction has committed; rethrows what it threw.
  void Write(std::function<void(TConnection*)> work) {
    TJob job;
    job.fWork = std::move(work);
    std::future<void> done = job.fDone.get_future();
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fQueue.push_back(&job);
    }
    fCv.notify_one();
    done.get();
  }

 private:
  void Loop() {
    for (;;) {
      std::vector<TJob*> batch;
      {
        std::unique_lock<std::mutex> lock(fMutex);
        fCv.wait(lock, [this] { return fStopping || !fQueue.empty(); });
        if (fQueue.empty()) return;  // stopping with nothing left
        while (!fQueue.empty() && batch.size() < fMaxBatch) {
          batch.push_back(fQueue.front());
          fQueue.pop_front();
        }
      }
      fRun(batch);
    }
  }

  TRunBatch fRun;
  size_t fMaxBatch;
  std::mutex fMutex;
  std::condition_variable fCv;
  std::deque<TJob*> fQueue;
  bool fStopping = false;
  std::thread fThread;  // last: starts once the members above exist
};
