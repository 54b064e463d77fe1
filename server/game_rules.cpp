#include "server/game_rules.h"

bool AssignCoinGateIds(const std::vector<int32_t>& liveIds, std::vector<TGateRecord>& gates) {
  std::vector<char> used(kLastCoinGateId + 1, 0);
  for (int32_t id : liveIds) {
    if (id >= kFirstCoinGateId && id <= kLastCoinGateId) used[id] = 1;
  }
  int32_t next = kFirstCoinGateId;
  for (TGateRecord& g : gates) {
    while (next <= kLastCoinGateId && used[next]) ++next;
    if (next > kLastCoinGateId) return false;
    g.fGateID = next;
    used[next] = 1;
  }
  return true;
}

TCrossing GateCrossing(int64_t boatId, const TGateRecord& gate, bool lastRaceGate, TDateTime now) {
  TCrossing x;
  x.fBoatId = boatId;
  x.fGateKey = gate.fKey;
  x.fTime = now;
  x.fCoins = gate.fCoins;
  if (gate.fKind == gkRace) {
    x.fRaceId = gate.fRaceId;
    x.fGatesPassed = gate.fSeq;  // gates are crossed in sequence
    x.fFinishTime = lastRaceGate ? now : 0.0;
  }
  return x;
}
