// One program per data folder: a second one is refused with a message naming the folder and
// the holder, the folder is free again once the first lets go, and the lock of a program that
// was killed (SIGKILL, no clean-up at all) does not block the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "util/data_folder_lock.h"

TEST(DataFolderLock, ASecondProgramIsToldAndTheFolderIsFreeOnceTheFirstGoes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TDataFolderLock first(dir.path()), second(dir.path());
  ASSERT_TRUE(first.Acquire());
  // QLockFile lets its own process take a lock again: the second program is another process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TDataFolderLock other(dir.path());
    const bool refused = !other.Acquire() && other.Message().contains(dir.path()) &&
                         other.Message().contains(QString::number(getppid()));
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second program was not refused";
  first.Release();
  EXPECT_FALSE(QFile::exists(dir.filePath(TDataFolderLock::kLockFileName)));
  EXPECT_TRUE(second.Acquire());
}

TEST(DataFolderLock, AKilledProgramsLockDoesNotBlockTheNextStart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TDataFolderLock held(dir.path());
    if (held.Acquire()) raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_TRUE(QFile::exists(dir.filePath(TDataFolderLock::kLockFileName)));  // left behind
  TDataFolderLock next(dir.path());
  EXPECT_TRUE(next.Acquire()) << next.Message().toStdString();
}

TEST(DataFolderLock, AFolderWhereNoLockCanBeMadeDoesNotStopTheProgram) {
  TDataFolderLock none(QDir::tempPath() + "/no-such-folder-for-tarv-lock");
  EXPECT_TRUE(none.Acquire());
  EXPECT_TRUE(none.Message().isEmpty());
}
