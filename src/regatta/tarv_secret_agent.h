#pragma once
// Sealing, signatures and digests of the regatta protocol, the same code on both sides.
//
// Client: TTARVSecretAgent::CreateClient(settings.fPublicExponent, settings.fModulus), then
//   TARVClientEncrypt (the sealed "ct" and "h" values), TARVlientVerifySignature (the "ts", "ss"
//   and "sk" checks; tarv_answers.h wraps them), RequestDigest for every play request.
// Server: GenerateTARVKeyPair once (2048 bits), SaveTARVKeyPair into its own 0600 key file, the
//   public half into TRegattaSettings; per request TTARVSecretAgent::CreateServer(key) (or
//   CreateServer(e, n, d), four times slower without the primes), then
//   TARVServerDecrypt (unseal "ct" and "h"), TARVServerSign (the "ts", "ss" and "sk" values).
//
// Texts are UTF-8 std::strings. Sealing and signatures treat a text as one byte per character
// (code points 0..255); a text with a character above 255 (or broken UTF-8) cannot be sealed
// (ETARVCryptoError) and never verifies. Digests hash the UTF-8 bytes.
//
// A key object is built for each operation and discarded after it; nothing is cached. The const
// operations keep no state between calls, so one server agent may serve many threads at once.

#include <string>
#include <vector>

#include <openssl/bn.h>

#include "util/errors.h"

struct TRegattaSettings;
struct TTARVKeyPair;

// Malformed key strings, a text that cannot be sealed, a sealed text that cannot be unsealed.
class ETARVCryptoError : public Exception {
 public:
  using Exception::Exception;
};

class TTARVSecretAgent {
 public:
  // The two decimal digit strings of the public key; ETARVCryptoError when either is not a
  // positive decimal number or n < 2^8.
  static TTARVSecretAgent CreateClient(const std::string& sE, const std::string& sN);
  // The server's agent: the public key and the private exponent d (decimal).
  static TTARVSecretAgent CreateServer(const std::string& sE, const std::string& sN,
                                       const std::string& sD);
  // The same from a key pair; with its primes the private operations use the Chinese remainder
  // theorem (same results, about four times faster at 2048 bits).
  static TTARVSecretAgent CreateServer(const TTARVKeyPair& key);

  TTARVSecretAgent(TTARVSecretAgent&& other) noexcept;
  TTARVSecretAgent& operator=(TTARVSecretAgent&& other) noexcept;
  TTARVSecretAgent(const TTARVSecretAgent&) = delete;
  TTARVSecretAgent& operator=(const TTARVSecretAgent&) = delete;
  ~TTARVSecretAgent();

  // The sealed form of plaintext as upper-case hexadecimal (deterministic: the same text always
  // gives the same seal). ETARVCryptoError for a character above 255.
  std::string TARVClientEncrypt(const std::string& plaintext) const;
  // True when aSignature (Base64) is the server's signature of aText (the signature prefix and
  // suffix are NOT added here: callers pass the whole data text, see tarv_answers.h). Never
  // throws: malformed Base64, a character above 255 or a wrong signature give false.
  bool TARVlientVerifySignature(const std::string& aText, const std::string& aSignature) const;

  // Server side. Undoes TARVClientEncrypt; ETARVCryptoError when the text is not hexadecimal,
  // holds no marker, or does not decode to whole bytes. Needs CreateServer.
  std::string TARVServerDecrypt(const std::string& sealedHex) const;
  // Server side. Base64 of ((aText's bytes as a big-endian number) mod n)^d mod n.
  // ETARVCryptoError for a character above 255. Needs CreateServer.
  std::string TARVServerSign(const std::string& aText) const;

  // Number of bits of the modulus (k).
  int ModulusBits() const;

  // Public exponent, modulus; false in the client (carried, not used).
  BIGNUM* e = nullptr;
  BIGNUM* n = nullptr;
  bool bKeysGenerated = false;

 private:
  TTARVSecretAgent() = default;
  void FreeAll();
  // m = c^d mod n, through the primes when they are known.
  bool PrivateOp(BIGNUM* m, const BIGNUM* c, BN_CTX* ctx) const;

  BIGNUM* d = nullptr;  // private exponent, server only
  // Primes and CRT exponents (server only, optional): d mod (p-1), d mod (q-1), q^-1 mod p.
  BIGNUM* p = nullptr;
  BIGNUM* q = nullptr;
  BIGNUM* dp = nullptr;
  BIGNUM* dq = nullptr;
  BIGNUM* qinv = nullptr;
};

// The (k - 1)-digit binary blocks that sealing raises to the public exponent, first to last:
// "111" and the 8-digit bytes, with "0" digits in front up to a multiple of k - 1.
std::vector<std::string> TARVPlainBlocks(const std::string& bytes, int k);

// A server key as decimal digit strings.
struct TTARVKeyPair {
  std::string sE;  // public exponent, "65537"
  std::string sN;  // modulus
  std::string sD;  // private exponent
  std::string sP;  // the two primes of n (optional: empty in older key files)
  std::string sQ;
};
// A fresh RSA key of the given modulus size (2048 for the server).
TTARVKeyPair GenerateTARVKeyPair(int bits = 2048);
// The server's key file (plain INI text, section [key], names e, n, d, p, q), mode 0600.
void SaveTARVKeyPair(const TTARVKeyPair& key, const std::string& path);
TTARVKeyPair LoadTARVKeyPair(const std::string& path);

// The client's session token: 10 characters, each a digit (probability 2/10) or an upper-case
// letter, drawn from the operating system's cryptographic generator.
std::string NewClientToken();

// MD5 of the UTF-8 bytes of text as 32 lower-case hexadecimal digits.
std::string MD5Hex(const std::string& text);

// The digest of a play request: MD5Hex(tag + srvToken + clientToken + query + digest suffix +
// host-and-port text). query is the text built so far, without "sk=" and before URL encoding.
std::string RequestDigest(const TRegattaSettings& settings, const std::string& tag,
                          const std::string& srvToken, const std::string& clientToken,
                          const std::string& query);

// Removes the trailing blank lines and the "ss=" signature line of an answer before its
// whole-answer check: blank last lines go, then a last line containing "ss=" goes and the scan
// stops; a non-empty last line without "ss=" stops the scan with nothing more removed.
void StripSignatureLine(std::vector<std::string>& lines);

// Standard Base64 (RFC 4648, "=" padding). Decode is strict (no blanks inside, correct padding)
// and returns false on malformed text.
std::string Base64Encode(const std::string& bytes);
bool Base64Decode(const std::string& text, std::string& bytes);

// UTF-8 text to one byte per character; false when a character is above 255 or the UTF-8 is
// broken. And the way back (each byte a character).
bool TextToLatin1(const std::string& utf8, std::string& bytes);
std::string Latin1ToText(const std::string& bytes);
