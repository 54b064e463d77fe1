#pragma once
// Signatures the server has already made, by the exact text signed. A session's "sk:" line and
// the answer of a boat sailing outside a race are the same text report after report; signing
// each again costs 0.2-0.7 ms of a 2048-bit private-key operation. The cache is pure derived
// data (a text always has the same signature under one key), so any server instance on the same
// store may keep its own.

#include <array>
#include <mutex>
#include <string>
#include <unordered_map>

class TTARVSecretAgent;

class TSignatureCache {
 public:
  // Keeps up to about `capacity` signatures; a full shard forgets all of its own at once.
  explicit TSignatureCache(size_t capacity = 65536);
  // agent.TARVServerSign(text), from the cache when this text was signed before.
  std::string Sign(const TTARVSecretAgent& agent, const std::string& text);

 private:
  static constexpr size_t kShards = 16;
  struct TShard {
    std::mutex fMutex;
    std::unordered_map<std::string, std::string> fSignatures;
  };
  size_t fShardCapacity;
  std::array<TShard, kShards> fShards;
};
