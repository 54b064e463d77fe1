#pragma once
// The game's rules about gates, in one place: which wire ids the gates carry and what a crossing
// pays. The service applies them; the stores only keep what they decided.

#include <cstdint>
#include <vector>

#include "server/regatta_store.h"

// Coin gates carry ids 1..9999 (an expired gate's id is free again); race gates 10000 + n.
constexpr int32_t kFirstCoinGateId = 1;
constexpr int32_t kLastCoinGateId = 9999;
constexpr int32_t kFirstRaceGateId = 10000;

// Gives each gate the lowest id no live coin gate holds; false when too few are free.
bool AssignCoinGateIds(const std::vector<int32_t>& liveIds, std::vector<TGateRecord>& gates);

// A crossing of the gate by the boat at `now`: the gate's face value, and for a race gate the
// entry's progress to that gate (finished at the last one).
TCrossing GateCrossing(int64_t boatId, const TGateRecord& gate, bool lastRaceGate, TDateTime now);
