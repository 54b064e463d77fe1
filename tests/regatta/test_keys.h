#pragma once
// Keys and settings shared by the protocol tests: made once per test run (a 2048-bit key takes a
// moment), then reused.

#include "regatta/regatta_settings.h"
#include "regatta/tarv_secret_agent.h"

const TTARVKeyPair& Key206();
const TTARVKeyPair& Key2048();
// A key of any other size, made on first use.
const TTARVKeyPair& KeyOfBits(int bits);
// Settings of a deployment on "regatta.test" with the given key and fixed protocol texts.
TRegattaSettings TestSettings(const TTARVKeyPair& key);
TTARVSecretAgent ServerAgent(const TTARVKeyPair& key);
TTARVSecretAgent ClientAgent(const TTARVKeyPair& key);
