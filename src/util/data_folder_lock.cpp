#include "util/data_folder_lock.h"

#include <QCoreApplication>
#include <QDir>

TDataFolderLock::TDataFolderLock(const QString& aDataFolder) : fFolder(aDataFolder) {}

bool TDataFolderLock::Acquire() {
  if (fHeld) return true;
  fMessage.clear();
  fLock = std::make_unique<QLockFile>(QDir(fFolder).filePath(kLockFileName));
  // Only a dead holder makes a lock stale, however old it is: a program may sail for days.
  fLock->setStaleLockTime(0);
  if (fLock->tryLock(0)) {
    fHeld = true;
    return true;
  }
  if (fLock->error() != QLockFile::LockFailedError) return true;  // no lock can be made here
  qint64 pid = 0;
  QString host, app;
  fLock->getLockInfo(&pid, &host, &app);
  fMessage = QCoreApplication::translate(
                 "TDataFolderLock",
                 "TARV is already running on this data folder (%1, process %2). Switch to that "
                 "window, or close it first: two programs on one folder would write over each "
                 "other's charts and settings. To run a second one, give it another data folder "
                 "with the TARV_DATA_DIR environment variable.")
                 .arg(QDir::toNativeSeparators(fFolder))
                 .arg(pid);
  return false;
}

void TDataFolderLock::Release() {
  if (fLock && fHeld) fLock->unlock();
  fHeld = false;
}
