#pragma once
// The intervals between painted frames over one second: what the frame-time log prints
// (QT_LOGGING_RULES="tarv.frames.debug=true"), to show that painting keeps the display's pace.

#include <algorithm>
#include <cstdio>
#include <string>

class TFrameTimes {
 public:
  // A frame painted at `nowMs` (a monotonic clock, milliseconds).
  void Frame(double nowMs) {
    if (fLastMs >= 0) {
      const double dt = nowMs - fLastMs;
      ++fCount;
      fSumMs += dt;
      fMaxMs = std::max(fMaxMs, dt);
      fMinMs = fCount == 1 ? dt : std::min(fMinMs, dt);
    }
    fLastMs = nowMs;
  }
  int Count() const { return fCount; }
  double MeanMs() const { return fCount ? fSumMs / fCount : 0; }
  double MaxMs() const { return fMaxMs; }
  double MinMs() const { return fMinMs; }
  // "frames 60 mean 16.7 ms min 15.9 max 18.2": the second's figures; then starts a new second
  // (the last frame's time is kept, so no interval is lost between two seconds).
  std::string TakeSummary() {
    char text[96];
    std::snprintf(text, sizeof text, "frames %d mean %.1f ms min %.1f max %.1f", fCount, MeanMs(),
                  fMinMs, fMaxMs);
    fCount = 0;
    fSumMs = fMaxMs = fMinMs = 0;
    return text;
  }

 private:
  double fLastMs = -1;
  int fCount = 0;
  double fSumMs = 0, fMaxMs = 0, fMinMs = 0;
};
