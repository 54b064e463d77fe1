#pragma once
// The frame clock: a timer (1 ms at creation; the main window sets its display's frame period)
// whose every tick reports the seconds since the previous tick and since the last Reset. The
// tick rate is bounded by the event loop (a 1 ms timer ticks about 880 times a second here), so
// handlers use the elapsed times, never the tick count.

#include <QObject>
#include <QTimer>
#include <functional>

class TXCadencer : public QObject {
 public:
  // (deltaTime, newTime), seconds.
  using TProgressEvent = std::function<void(double deltaTime, double newTime)>;

  explicit TXCadencer(QObject* parent = nullptr);

  bool Enabled() const { return FTimer.isActive(); }
  // Enabling restarts the time base (Reset).
  void SetEnabled(bool value);
  void Reset();
  // The tick interval in milliseconds (1 at creation). The main window sets its display's frame
  // period: ticks faster than the display only paint frames that no one sees.
  void SetInterval(int ms) { FTimer.setInterval(ms < 1 ? 1 : ms); }
  int Interval() const { return FTimer.interval(); }
  // One tick: what the timer runs (tests call it directly).
  void Progress();

  TProgressEvent FOnProgress;

 private:
  // Seconds from the replaceable clock's monotonic reading.
  static double StopwatchSeconds();

  QTimer FTimer;
  double FStartTime = 0;  // s, stopwatch at the last Reset
  double FLastTime = 0;   // s, stopwatch at the previous tick
};
