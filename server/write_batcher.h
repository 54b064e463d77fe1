#pragma once
// The write path both stores share: requests queue their writes and wait; one writer thread
// takes everything queued (up to a batch), has the store run it as one transaction, and only
// then wakes each request with its own outcome. A request is so answered after its row is
// durable, and a few hundred concurrent writers share each commit.
//
// The writer is the one serial part of every write, so it wakes only the first request of a
// batch; each request woken wakes four more before it goes on (a tree over the batch). A batch
// of n is answered after about log4(n) wake-ups in a row, and the cost of the n wake-ups is
// spread over the request threads instead of being paid on the writer between two commits.

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

template <class TConnection>
class TWriteBatcher {
  static constexpr size_t kFanOut = 4;  // requests each woken request wakes

 public:
  struct TJob {
    std::function<void(TConnection*)> fWork;
    std::exception_ptr fError;  // set by the batch runner when the write did not commit

   private:
    friend class TWriteBatcher;
    enum : uint32_t { kWaiting, kDone, kSleeping };
    std::atomic<uint32_t> fState{kWaiting};
    TJob* fNext[kFanOut] = {};  // the requests this one wakes once it is woken
  };
  // Runs a batch and sets the fError of every job that failed.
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
    bool wake;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fQueue.push_back(&job);
      wake = fWriterIdle;
    }
    if (wake) fCv.notify_one();
    Wait(job);
    // Read before waking the others: once woken, a job may return and its frame be gone.
    TJob* next[kFanOut];
    std::copy(job.fNext, job.fNext + kFanOut, next);
    std::exception_ptr error = std::move(job.fError);
    for (TJob* n : next) Wake(n);
    if (error) std::rethrow_exception(error);
  }

 private:
  static long Futex(std::atomic<uint32_t>& word, int op, uint32_t value) {
    return ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), op | FUTEX_PRIVATE_FLAG,
                     value, nullptr, nullptr, 0);
  }
  static void Wait(TJob& job) {
    uint32_t s = TJob::kWaiting;
    if (job.fState.compare_exchange_strong(s, TJob::kSleeping, std::memory_order_acquire)) {
      do {
        Futex(job.fState, FUTEX_WAIT, TJob::kSleeping);
      } while (job.fState.load(std::memory_order_acquire) != TJob::kDone);
    }
  }
  // Marks the job answered and wakes its thread if it sleeps. The job's own thread may return
  // as soon as it sees kDone; a wake that then lands on its reused stack word is a spurious
  // wake-up there, which every waiter above rechecks.
  static void Wake(TJob* job) {
    if (!job) return;
    std::atomic<uint32_t>& state = job->fState;
    if (state.exchange(TJob::kDone, std::memory_order_acq_rel) == TJob::kSleeping)
      Futex(state, FUTEX_WAKE, 1);
  }

  void Loop() {
    std::vector<TJob*> batch;
    for (;;) {
      batch.clear();
      {
        std::unique_lock<std::mutex> lock(fMutex);
        fWriterIdle = true;
        fCv.wait(lock, [this] { return fStopping || !fQueue.empty(); });
        fWriterIdle = false;
        if (fQueue.empty()) return;  // stopping with nothing left
        while (!fQueue.empty() && batch.size() < fMaxBatch) {
          batch.push_back(fQueue.front());
          fQueue.pop_front();
        }
      }
      try {
        fRun(batch);
      } catch (...) {
        for (TJob* job : batch) job->fError = std::current_exception();
      }
      // Job i wakes jobs kFanOut*i+1 ... kFanOut*i+kFanOut; the writer wakes the first.
      for (size_t i = 0; i < batch.size(); ++i) {
        for (size_t k = 0; k < kFanOut; ++k) {
          const size_t child = kFanOut * i + 1 + k;
          batch[i]->fNext[k] = child < batch.size() ? batch[child] : nullptr;
        }
      }
      Wake(batch[0]);
    }
  }

  TRunBatch fRun;
  size_t fMaxBatch;
  std::mutex fMutex;
  std::condition_variable fCv;
  std::deque<TJob*> fQueue;
  bool fStopping = false;
  bool fWriterIdle = false;  // waiting on fCv: a new write must notify it
  std::thread fThread;       // last: starts once the members above exist
};
