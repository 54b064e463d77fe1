#include "app/x_cadencer.h"

#include "util/clock.h"

TXCadencer::TXCadencer(QObject* parent) : QObject(parent) {
  FTimer.setInterval(1);
  FTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Progress(); });
  Reset();
}

double TXCadencer::StopwatchSeconds() { return Clock().Milliseconds() / 1000.0; }

void TXCadencer::SetEnabled(bool value) {
  if (value == Enabled()) return;
  if (value) {
    Reset();
    FTimer.start();
  } else {
    FTimer.stop();
  }
}

void TXCadencer::Reset() {
  FStartTime = StopwatchSeconds();
  FLastTime = FStartTime;
}

void TXCadencer::Progress() {
  const double now = StopwatchSeconds();
  const double deltaTime = now - FLastTime;
  const double newTime = now - FStartTime;
  FLastTime = now;
  if (FOnProgress) FOnProgress(deltaTime, newTime);
}
