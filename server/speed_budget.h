#pragma once
// The speed limit as a budget over time: the distance a report may move a boat is the slack left
// over plus top speed x time since its last accepted report, and what a report does not use (up
// to the slack) carries over. Splitting a jump into small back-to-back steps gains nothing: the
// first step spends the slack, the others earn only what the time between them allows.
//
// The slack left over is kept in memory per boat, tied to the boat's last accepted position and
// time: when the store shows another position (another instance moved the boat, or the server
// restarted) the slack starts from nothing, so no instance ever grants more than one budget.
//
// Time between reports: the wall clock's, but bounded by the monotonic clock where this instance
// saw the last report. A wall clock set back then costs nothing (the monotonic time counts), one
// set forward grants no extra distance; where the monotonic reading is unknown, a wall clock
// that went back gives no time at all for that one report (never a refusal of every report until
// the clock catches up: the accepted report restarts the count from the new time).

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "server/regatta_store.h"

class TSpeedBudgets {
 public:
  explicit TSpeedBudgets(double slackNm) : fSlackNm(slackNm) {}

  // Hours since the boat's last accepted report, as the budget counts them.
  double ElapsedHours(const TBoatRecord& boat, TDateTime now);
  // The distance (nm) a report may move the boat at topSpeedKn over `hours`.
  double AllowedNm(const TBoatRecord& boat, double hours, double topSpeedKn);
  // The boat moved jumpNm (at most AllowedNm) to lat, lon at `now`, accepted.
  void Accepted(const TBoatRecord& boat, double allowedNm, double jumpNm, double lat, double lon,
                TDateTime now);

 private:
  struct TBudget {
    double fLat = 0, fLon = 0;
    TDateTime fTime = 0;
    double fSlackNm = 0;
    double fMilliseconds = 0;  // Clock().Milliseconds() when accepted
  };
  // The budget of the boat when it still matches the boat's stored position and time.
  bool Find(const TBoatRecord& boat, TBudget& out);
  double fSlackNm;
  std::mutex fMutex;
  std::unordered_map<int64_t, TBudget> fBudgets;
};
