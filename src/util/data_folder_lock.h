#pragma once
// One program per data folder: two programs on one folder wrote the same state file, chart
// document and login over each other, the last to quit winning. The lock is a file in the
// folder ("tarv.lock") naming the process that holds it; a lock left by a process that is gone
// (killed, crashed) is taken over, so a kill never blocks the next start.

#include <QLockFile>
#include <QString>
#include <memory>

class TDataFolderLock {
 public:
  explicit TDataFolderLock(const QString& aDataFolder);
  // True when this process now holds the folder (or no lock can be made there at all: the
  // folder is missing or read-only, and nothing can be written over anyway). False when another
  // live program holds it; Message() then says which and what to do.
  bool Acquire();
  bool Held() const { return fHeld; }
  QString Message() const { return fMessage; }
  // Releases the lock (the destructor does it too).
  void Release();

  static constexpr const char* kLockFileName = "tarv.lock";

 private:
  QString fFolder;
  std::unique_ptr<QLockFile> fLock;
  bool fHeld = false;
  QString fMessage;
};
