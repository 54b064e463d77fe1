#include "server/signature_cache.h"

#include <functional>

#include "regatta/tarv_secret_agent.h"

TSignatureCache::TSignatureCache(size_t capacity)
    : fShardCapacity(capacity / kShards > 0 ? capacity / kShards : 1) {}

std::string TSignatureCache::Sign(const TTARVSecretAgent& agent, const std::string& text) {
  TShard& shard = fShards[std::hash<std::string>{}(text) % kShards];
  {
    std::lock_guard<std::mutex> lock(shard.fMutex);
    auto it = shard.fSignatures.find(text);
    if (it != shard.fSignatures.end()) return it->second;
  }
  // Signed outside the lock: two threads may both sign a new text, with the same result.
  std::string signature = agent.TARVServerSign(text);
  std::lock_guard<std::mutex> lock(shard.fMutex);
  if (shard.fSignatures.size() >= fShardCapacity) shard.fSignatures.clear();
  shard.fSignatures.emplace(text, signature);
  return signature;
}
