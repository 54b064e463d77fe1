#include "test_keys.h"

#include <map>

const TTARVKeyPair& Key206() {
  static const TTARVKeyPair key = GenerateTARVKeyPair(206);
  return key;
}

const TTARVKeyPair& Key2048() {
  static const TTARVKeyPair key = GenerateTARVKeyPair(2048);
  return key;
}

const TTARVKeyPair& KeyOfBits(int bits) {
  if (bits == 206) return Key206();
  if (bits == 2048) return Key2048();
  static std::map<int, TTARVKeyPair> keys;
  auto it = keys.find(bits);
  if (it == keys.end()) it = keys.emplace(bits, GenerateTARVKeyPair(bits)).first;
  return it->second;
}

TRegattaSettings TestSettings(const TTARVKeyPair& key) {
  TRegattaSettings s;
  s.fHost = "regatta.test";
  s.fPublicExponent = key.sE;
  s.fModulus = key.sN;
  s.fSignaturePrefix = "Qa";
  s.fSignatureSuffix = "zW";
  s.fPositionReportTag = "pR";
  s.fPlayRequestTag = "pL";
  s.fDigestSuffix = "dS4x";
  s.fAnswerCheckTag = "aCk9";
  s.fLineSignaturePrefix = "lsP1";
  s.fLineSignatureSuffix = "lineSuffix";
  return s;
}

TTARVSecretAgent ServerAgent(const TTARVKeyPair& key) {
  return TTARVSecretAgent::CreateServer(key);
}

TTARVSecretAgent ClientAgent(const TTARVKeyPair& key) {
  return TTARVSecretAgent::CreateClient(key.sE, key.sN);
}
