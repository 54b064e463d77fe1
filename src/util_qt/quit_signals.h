#pragma once
// SIGTERM (a desktop session ending, a service manager) and SIGINT (Ctrl+C in a terminal) handed
// to the event loop, so the program ends the way its own quit does, state saved, instead of
// being killed where it stands. The handler itself only writes one byte to a socket pair (all a
// signal handler may safely do); the callback runs later in the thread of `context`.

#include <QObject>

#include <functional>

// Calls onQuit in the event loop at each SIGTERM or SIGINT. False when the signals cannot be
// watched (the program then keeps the default: it is ended at once).
bool WatchQuitSignals(QObject* context, std::function<void()> onQuit);
