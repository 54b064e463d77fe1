/*
 * Passes quit signals through a non-blocking socket pair to a QSocketNotifier, whose slot calls
 * onQuit.
 */
#include "util_qt/quit_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int gSignalPair[2] = {-1, -1};  // [1] written by the handler, [0] read by the event loop

void OnQuitSignal(int) {
  const char byte = 1;
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  (void)!::write(gSignalPair[1], &byte, 1);
  errno = saved;
}
}  // namespace

bool WatchQuitSignals(QObject* context, std::function<void()> onQuit) {
  if (gSignalPair[0] < 0 &&
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalPair) != 0)
    return false;
  auto* notifier = new QSocketNotifier(gSignalPair[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [onQuit = std::move(onQuit)] {
    char bytes[16];
    // Empties the socket first, so several waiting signals lead to one onQuit call.
    while (::read(gSignalPair[0], bytes, sizeof bytes) > 0) {
    }
    onQuit();
  });
  // The handlers go in last, when the socket they write to already exists.
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}
