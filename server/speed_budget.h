#pragma once
// The speed limit as a budget over time: the distance a report may move a boat is the slack left
// over plus top speed x time since its last accepted report, and what a report does not use (up
// to the slack) carries over. Splitting a jump into small back-to-back steps gains nothing: the
// first step spends the slack, the others earn only what the time between them allows.
//
// The slack left over is kept in memory per boat, tied to the boat's last accepted position and
// time: when the store shows another position (another instance moved the boat, or the server
// restarted) the slack starts from nothing, so no instance ever grants more than one budget.

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "server/regatta_store.h"

class TSpeedBudgets {
 public:
  TSpeedBudgets(double topSpeedKn, double slackNm) : fTopSpeedKn(topSpeedKn), fSlackNm(slackNm) {}

  // The distance (nm) a report at `now` may move the boat from its last accepted position.
  double AllowedNm(const TBoatRecord& boat, TDateTime now);
  // The boat moved jumpNm (at most AllowedNm) to lat, lon at `now`, accepted.
  void Accepted(const TBoatRecord& boat, double allowedNm, double jumpNm, double lat, double lon,
                TDateTime now);

 private:
  struct TBudget {
    double fLat = 0, fLon = 0;
    TDateTime fTime = 0;
    double fSlackNm = 0;
  };
  double fTopSpeedKn, fSlackNm;
  std::mutex fMutex;
  std::unordered_map<int64_t, TBudget> fBudgets;
};
