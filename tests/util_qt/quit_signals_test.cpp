#include "util_qt/quit_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>

namespace {

TEST(QuitSignals, TermAndIntReachTheEventLoopInsteadOfEndingTheProcess) {
  QObject context;
  int quits = 0;
  ASSERT_TRUE(WatchQuitSignals(&context, [&] { ++quits; }));
  for (int signal : {SIGTERM, SIGINT}) {
    const int before = quits;
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_EQ(quits, before) << "the callback waits for the event loop";
    QElapsedTimer t;
    t.start();
    while (quits == before && t.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(quits, before + 1) << signal;
  }
}

}  // namespace
