/*
 * Turns passwords into salted hashes, checks them, and makes random bytes and text. HashPassword
 * draws a fresh salt and runs Derive; VerifyPassword runs Derive again with the salt and iteration
 * count kept in the record and compares the two results. A failure reported by OpenSSL surfaces as
 * an Exception, so no half-filled result is returned.
 */
#include "server/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "util/errors.h"

std::string RandomBytes(size_t count) {
  std::string out(count, '\0');
  if (count > 0 &&
      RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
    throw Exception("random generator failed");
  }
  return out;
}

std::string RandomAlnum(size_t count) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  while (out.size() < count) {
    // Rejection sampling keeps the letters uniform: 248 = 4 * 62.
    for (unsigned char b : RandomBytes(count)) {
      // Byte 247 gives 247 % 62 = 61, the last character; 248 to 255 are skipped because they
      // would favour the first eight.
      if (b < 248 && out.size() < count) out += kAlphabet[b % 62];
    }
  }
  return out;
}

namespace {
std::string Derive(const std::string& password, const std::string& salt, int iterations) {
  std::string out(32, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(out.size()),
                        reinterpret_cast<unsigned char*>(out.data())) != 1) {
    throw Exception("password hash failed");
  }
  return out;
}
}  // namespace

TPasswordHash HashPassword(const std::string& password, int iterations) {
  TPasswordHash h;
  h.fIterations = iterations < 1 ? 1 : iterations;
  h.fSalt = RandomBytes(16);
  h.fHash = Derive(password, h.fSalt, h.fIterations);
  return h;
}

bool VerifyPassword(const std::string& password, const TPasswordHash& stored) {
  // A blank record is refused here, and the size check keeps the comparison below within both
  // 32-byte buffers.
  if (stored.fIterations < 1 || stored.fHash.size() != 32) return false;
  std::string h = Derive(password, stored.fSalt, stored.fIterations);
  return CRYPTO_memcmp(h.data(), stored.fHash.data(), h.size()) == 0;
}
