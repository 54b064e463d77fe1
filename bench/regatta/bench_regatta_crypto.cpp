// The cost of the protocol's key operations per request: what the client spends sealing and
// verifying, and what the server spends unsealing and signing, for the old 206-bit key size and
// the 2048-bit key the server generates. Server capacity follows from the Sign and Unseal rows.
#include <benchmark/benchmark.h>

#include <map>

#include "regatta/regatta_settings.h"
#include "regatta/tarv_secret_agent.h"

namespace {

const TTARVKeyPair& Key(int bits) {
  static std::map<int, TTARVKeyPair> keys;
  auto it = keys.find(bits);
  if (it == keys.end()) it = keys.emplace(bits, GenerateTARVKeyPair(bits)).first;
  return it->second;
}

const std::string kDigest = "0123456789abcdef0123456789abcdef";

void BM_ClientSealDigest(benchmark::State& state) {
  const TTARVKeyPair& k = Key(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A key object per operation, as the client does.
    benchmark::DoNotOptimize(TTARVSecretAgent::CreateClient(k.sE, k.sN).TARVClientEncrypt(kDigest));
  }
}

// range(1) = 1: the agent knows the primes (Chinese remainder theorem); 0: only d.
TTARVSecretAgent Server(const TTARVKeyPair& k, bool withPrimes) {
  return withPrimes ? TTARVSecretAgent::CreateServer(k)
                    : TTARVSecretAgent::CreateServer(k.sE, k.sN, k.sD);
}

void BM_ServerUnsealDigest(benchmark::State& state) {
  const TTARVKeyPair& k = Key(static_cast<int>(state.range(0)));
  const std::string sealed = TTARVSecretAgent::CreateClient(k.sE, k.sN).TARVClientEncrypt(kDigest);
  const TTARVSecretAgent server = Server(k, state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(server.TARVServerDecrypt(sealed));
}

void BM_ServerSignAnswer(benchmark::State& state) {
  const TTARVKeyPair& k = Key(static_cast<int>(state.range(0)));
  const TTARVSecretAgent server = Server(k, state.range(1) != 0);
  const std::string answer(600, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(server.TARVServerSign(answer));
}

void BM_ClientVerifyAnswer(benchmark::State& state) {
  const TTARVKeyPair& k = Key(static_cast<int>(state.range(0)));
  const std::string answer(600, 'a');
  const std::string sig = TTARVSecretAgent::CreateServer(k.sE, k.sN, k.sD).TARVServerSign(answer);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        TTARVSecretAgent::CreateClient(k.sE, k.sN).TARVlientVerifySignature(answer, sig));
}

void BM_RequestDigest(benchmark::State& state) {
  TRegattaSettings s;
  s.fHost = "regatta.test";
  s.fDigestSuffix = "abcd";
  const std::string query =
      "b=Boat&lat=-23.1000003814697&lon=43.25&ws=12.35&wd=180.0&wa=45.0&bs=6.7&bc=272&sn=2";
  for (auto _ : state)
    benchmark::DoNotOptimize(RequestDigest(s, "pr", "SRVTOKEN", "CLIENT0001", query));
}

BENCHMARK(BM_ClientSealDigest)->Arg(206)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerUnsealDigest)
    ->ArgsProduct({{206, 2048}, {0, 1}})
    ->ArgNames({"bits", "primes"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerSignAnswer)
    ->ArgsProduct({{206, 2048}, {0, 1}})
    ->ArgNames({"bits", "primes"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClientVerifyAnswer)->Arg(206)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestDigest)->Unit(benchmark::kMicrosecond);

}  // namespace
