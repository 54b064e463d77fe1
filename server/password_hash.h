#pragma once
// Passwords are stored only as salted slow hashes: PBKDF2-HMAC-SHA256 with a 16-byte random salt
// and a per-boat iteration count (kept with the hash, so raising the default later does not lock
// out older accounts).

#include <string>

struct TPasswordHash {
  std::string fSalt;  // raw bytes
  std::string fHash;  // raw bytes, 32
  int fIterations = 0;
};

// The default iteration count of new hashes; a setting of the server.
inline constexpr int kDefaultPasswordIterations = 100000;

TPasswordHash HashPassword(const std::string& password, int iterations);
// Constant-time comparison of the recomputed hash.
bool VerifyPassword(const std::string& password, const TPasswordHash& stored);

// Cryptographically random bytes, and random text drawn from letters and digits.
std::string RandomBytes(size_t count);
std::string RandomAlnum(size_t count);
