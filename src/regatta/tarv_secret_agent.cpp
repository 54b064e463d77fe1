/*
 * Turns texts into RSA seals and signatures and back with OpenSSL big numbers, and makes the
 * digests, tokens and keys that go with them. Sealing converts UTF-8 to Latin-1 bytes, writes them
 * as '0' and '1' digits behind a marker, cuts that into blocks and raises each to e; unsealing
 * runs the same steps backwards with the private key. Signing and verifying take the whole text as
 * a single number reduced modulo n. An agent owns raw BIGNUM pointers and hands them on when
 * moved, while temporaries sit in smart pointers so that a throw frees them.
 */
#include "regatta/tarv_secret_agent.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <cctype>
#include <memory>

#include "regatta/ini_text.h"
#include "regatta/regatta_settings.h"
#include "regatta/url_encoding.h"
#include "util/number_format.h"

namespace {

struct BnFree {
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnFree>;
struct CtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<BN_CTX, CtxFree>;

BnPtr NewBn() {
  BnPtr b(BN_new());
  if (!b) throw ETARVCryptoError("out of memory");
  return b;
}

CtxPtr NewCtx() {
  CtxPtr c(BN_CTX_new());
  if (!c) throw ETARVCryptoError("out of memory");
  return c;
}

// A positive decimal number without sign, blanks or other characters.
BIGNUM* ParseDecimal(const std::string& s) {
  if (s.empty() || s.size() > 10000) throw ETARVCryptoError("invalid key number");
  // BN_dec2bn alone would take a leading minus and stop quietly at the first foreign character, so
  // "12x" would pass as 12 without this loop.
  for (char c : s)
    if (c < '0' || c > '9') throw ETARVCryptoError("invalid key number");
  BIGNUM* b = nullptr;
  // BN_dec2bn allocates the number because b is null; it is returned raw, and the caller has to
  // free it or hand it to an owner.
  if (!BN_dec2bn(&b, s.c_str()) || !b) throw ETARVCryptoError("invalid key number");
  if (BN_is_zero(b)) {
    BN_free(b);
    throw ETARVCryptoError("invalid key number");
  }
  return b;
}

// Binary digits of b, most significant first, exactly `width` digits (b < 2^width).
std::string ToBits(const BIGNUM* b, int width) {
  std::string bits(width, '0');
  for (int i = 0; i < width; ++i)
    if (BN_is_bit_set(b, width - 1 - i)) bits[i] = '1';
  return bits;
}

BnPtr FromBits(const std::string& bits) {
  BnPtr b = NewBn();
  BN_zero(b.get());
  const int len = static_cast<int>(bits.size());
  for (int i = 0; i < len; ++i)
    if (bits[i] == '1' && !BN_set_bit(b.get(), len - 1 - i)) throw ETARVCryptoError("bignum");
  return b;
}

std::string BytesToBits(const std::string& bytes) {
  std::string bits;
  bits.reserve(bytes.size() * 8);
  for (unsigned char c : bytes)
    for (int i = 7; i >= 0; --i) bits.push_back((c >> i) & 1 ? '1' : '0');
  return bits;
}

// Whole bytes of a digit string whose length is a multiple of 8.
std::string BitsToBytes(const std::string& bits) {
  std::string bytes(bits.size() / 8, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned v = 0;
    for (int j = 0; j < 8; ++j) v = (v << 1) | (bits[i * 8 + j] == '1' ? 1u : 0u);
    bytes[i] = static_cast<char>(v);
  }
  return bytes;
}

// Leading zeros do not change the value, so both directions can align a digit string to its
// blocks: "1011" with multiple 8 becomes "00001011". A length that already fits, zero included, is
// left alone.
std::string PadFront(std::string bits, size_t multiple) {
  const size_t rem = bits.size() % multiple;
  if (rem != 0) bits.insert(0, multiple - rem, '0');
  return bits;
}

std::string ToHex(const std::string& bytes, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

BnPtr BytesToBn(const std::string& bytes) {
  BnPtr b(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()), nullptr));
  if (!b) throw ETARVCryptoError("bignum");
  return b;
}

// An unbiased draw in [0, n) from the operating system's generator (n <= 256).
int RandomBelow(int n) {
  // Bytes at or above the limit are drawn again, because a plain remainder would favour small
  // results. For n = 10 the limit is 250: bytes 250 to 255 are rejected and each result keeps
  // exactly 25 byte values.
  const int limit = 256 - 256 % n;
  for (;;) {
    unsigned char c;
    if (RAND_bytes(&c, 1) != 1) throw ETARVCryptoError("no random numbers");
    if (c < limit) return c % n;
  }
}

}  // namespace

// ---- Text forms ----

bool TextToLatin1(const std::string& utf8, std::string& bytes) {
  bytes.clear();
  bytes.reserve(utf8.size());
  const size_t len = utf8.size();
  for (size_t i = 0; i < len;) {
    const unsigned char c = utf8[i];
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // Only two-byte sequences can hold code points up to 255: 0xC2 0x80 .. 0xC3 0xBF. Any
    // other lead byte is either a larger character or broken UTF-8.
    if ((c != 0xC2 && c != 0xC3) || i + 1 >= len) return false;
    const unsigned char c2 = utf8[i + 1];
    if ((c2 & 0xC0) != 0x80) return false;
    // Five bits come from the lead byte and six from the second: 0xC3 0xA9 gives (3 << 6) | 0x29 =
    // 233. If a later character fails, bytes keeps the part converted so far, so callers must look
    // at the result first.
    bytes.push_back(static_cast<char>(((c & 0x1F) << 6) | (c2 & 0x3F)));
    i += 2;
  }
  return true;
}

std::string Latin1ToText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string Base64Encode(const std::string& bytes) {
  // Every started group of 3 bytes takes 4 characters, and EVP_EncodeBlock also writes a
  // terminating zero: 4 bytes need 8 + 1. The resize below cuts that terminator off.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(n);
  return out;
}

bool Base64Decode(const std::string& text, std::string& bytes) {
  bytes.clear();
  if (text.size() % 4 != 0) return false;
  size_t pad = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = text[i];
    if (c == '=') {
      // Padding only in the last two places of the last group, and nothing after it but "=".
      if (i + 2 < text.size()) return false;
      ++pad;
      continue;
    }
    if (pad > 0) return false;
    // EVP_DecodeBlock would skip blanks around the text, so the strict alphabet is enforced here,
    // before the call. The character is unsigned because std::isalnum is undefined for negative
    // values.
    if (!std::isalnum(c) && c != '+' && c != '/') return false;
  }
  if (text.empty()) return true;
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0 || static_cast<size_t>(n) < pad) return false;
  // EVP_DecodeBlock counts 3 bytes for every group and decodes "=" as zero bits, so the padding is
  // taken off here: "TQ==" gives 3 - 2 = 1 byte.
  out.resize(n - pad);
  bytes = std::move(out);
  return true;
}

std::string MD5Hex(const std::string& text) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!EVP_Digest(text.data(), text.size(), md, &len, EVP_md5(), nullptr))
    throw ETARVCryptoError("MD5 not available");
  return ToHex(std::string(reinterpret_cast<char*>(md), len), false);
}

std::string RequestDigest(const TRegattaSettings& settings, const std::string& tag,
                          const std::string& srvToken, const std::string& clientToken,
                          const std::string& query) {
  return MD5Hex(tag + srvToken + clientToken + query + settings.fDigestSuffix +
                settings.HostAndPortText());
}

std::string NewClientToken() {
  std::string token;
  for (int i = 0; i < 10; ++i) {
    if (RandomBelow(10) < 2)
      token.push_back(static_cast<char>('0' + RandomBelow(10)));
    else
      token.push_back(static_cast<char>('A' + RandomBelow(26)));
  }
  return token;
}

void StripSignatureLine(std::vector<std::string>& lines) {
  while (!lines.empty()) {
    const std::string last = Trim(lines.back());
    if (last.empty()) {
      lines.pop_back();
      continue;
    }
    if (last.find("ss=") != std::string::npos) lines.pop_back();
    return;
  }
}

// ---- The agent ----

TTARVSecretAgent TTARVSecretAgent::CreateClient(const std::string& sE, const std::string& sN) {
  TTARVSecretAgent a;
  // The agent owns each number as soon as it is assigned, so if the modulus is refused its
  // destructor frees the exponent.
  a.e = ParseDecimal(sE);
  a.n = ParseDecimal(sN);
  // The sealing needs blocks of at least the 3-digit marker plus one byte.
  if (BN_num_bits(a.n) < 9) throw ETARVCryptoError("invalid key number");
  return a;
}

TTARVSecretAgent TTARVSecretAgent::CreateServer(const std::string& sE, const std::string& sN,
                                                const std::string& sD) {
  TTARVSecretAgent a = CreateClient(sE, sN);
  a.d = ParseDecimal(sD);
  BN_set_flags(a.d, BN_FLG_CONSTTIME);
  return a;
}

TTARVSecretAgent TTARVSecretAgent::CreateServer(const TTARVKeyPair& key) {
  TTARVSecretAgent a = CreateServer(key.sE, key.sN, key.sD);
  // A key without both primes still works: p stays null and PrivateOp takes the single
  // exponentiation with d.
  if (key.sP.empty() || key.sQ.empty()) return a;
  CtxPtr ctx = NewCtx();
  BnPtr pp(ParseDecimal(key.sP)), qq(ParseDecimal(key.sQ)),
      prod = NewBn(), pm1 = NewBn(), qm1 = NewBn(), edp = NewBn(), edq = NewBn(), inv = NewBn();
  // Primes that do not make n are refused rather than producing wrong signatures.
  if (!BN_mul(prod.get(), pp.get(), qq.get(), ctx.get()) || BN_cmp(prod.get(), a.n) != 0 ||
      !BN_sub(pm1.get(), pp.get(), BN_value_one()) ||
      !BN_sub(qm1.get(), qq.get(), BN_value_one()) ||
      !BN_mod(edp.get(), a.d, pm1.get(), ctx.get()) ||
      !BN_mod(edq.get(), a.d, qm1.get(), ctx.get()) ||
      !BN_mod_inverse(inv.get(), qq.get(), pp.get(), ctx.get()))
    throw ETARVCryptoError("invalid key number");
  for (BIGNUM* b : {pp.get(), qq.get(), edp.get(), edq.get(), inv.get()})
    BN_set_flags(b, BN_FLG_CONSTTIME);
  // Ownership passes only after every check has succeeded, so p is either null or comes with the
  // other four values. PrivateOp relies on this when it tests p alone.
  a.p = pp.release();
  a.q = qq.release();
  a.dp = edp.release();
  a.dq = edq.release();
  a.qinv = inv.release();
  return a;
}

bool TTARVSecretAgent::PrivateOp(BIGNUM* m, const BIGNUM* c, BN_CTX* ctx) const {
  // Without primes the result comes straight from d. This Montgomery routine works with odd moduli
  // only and reports failure for an even n.
  if (!p) return BN_mod_exp_mont_consttime(m, c, d, n, ctx, nullptr) == 1;
  // With p = 61, q = 53 and d = 2753, dp is 53, dq is 49 and qinv is 38. For c = 2790, m1 = 4 and
  // m2 = 12, so h = 38 * (4 - 12) mod 61 = 1 and m = 12 + 53 * 1 = 65, the same as 2790^2753 mod
  // 3233.
  BnPtr m1 = NewBn(), m2 = NewBn(), h = NewBn();
  // m1 = c^dp mod p, m2 = c^dq mod q, m = m2 + q * (qinv * (m1 - m2) mod p).
  return BN_mod(h.get(), c, p, ctx) &&
         BN_mod_exp_mont_consttime(m1.get(), h.get(), dp, p, ctx, nullptr) &&
         BN_mod(h.get(), c, q, ctx) &&
         BN_mod_exp_mont_consttime(m2.get(), h.get(), dq, q, ctx, nullptr) &&
         BN_mod_sub(h.get(), m1.get(), m2.get(), p, ctx) &&
         BN_mod_mul(h.get(), h.get(), qinv, p, ctx) && BN_mul(m, h.get(), q, ctx) &&
         BN_add(m, m, m2.get());
}

TTARVSecretAgent::TTARVSecretAgent(TTARVSecretAgent&& o) noexcept
    : e(o.e),
      n(o.n),
      bKeysGenerated(o.bKeysGenerated),
      d(o.d),
      p(o.p),
      q(o.q),
      dp(o.dp),
      dq(o.dq),
      qinv(o.qinv) {
  o.e = o.n = o.d = o.p = o.q = o.dp = o.dq = o.qinv = nullptr;
}

TTARVSecretAgent& TTARVSecretAgent::operator=(TTARVSecretAgent&& o) noexcept {
  if (this != &o) {
    FreeAll();
    e = o.e;
    n = o.n;
    d = o.d;
    p = o.p;
    q = o.q;
    dp = o.dp;
    dq = o.dq;
    qinv = o.qinv;
    bKeysGenerated = o.bKeysGenerated;
    o.e = o.n = o.d = o.p = o.q = o.dp = o.dq = o.qinv = nullptr;
  }
  return *this;
}

void TTARVSecretAgent::FreeAll() {
  BN_free(e);
  BN_free(n);
  // Private values are wiped as well as freed. Both calls accept null, so a client agent without d
  // or primes needs no special case.
  for (BIGNUM* b : {d, p, q, dp, dq, qinv}) BN_clear_free(b);
  e = n = d = p = q = dp = dq = qinv = nullptr;
}

TTARVSecretAgent::~TTARVSecretAgent() { FreeAll(); }

int TTARVSecretAgent::ModulusBits() const { return BN_num_bits(n); }

std::vector<std::string> TARVPlainBlocks(const std::string& bytes, int k) {
  // A block has one digit fewer than n, so its value is below 2^(k - 1) and therefore below n,
  // which RSA needs to give it back unchanged. With k = 9 and the byte 0x41, "11101000001" is
  // padded to 16 digits and cut into "00000111" and "01000001", the numbers 7 and 65.
  const std::string bits = PadFront("111" + BytesToBits(bytes), k - 1);
  std::vector<std::string> blocks;
  for (size_t i = 0; i < bits.size(); i += k - 1) blocks.push_back(bits.substr(i, k - 1));
  return blocks;
}

std::string TTARVSecretAgent::TARVClientEncrypt(const std::string& plaintext) const {
  std::string bytes;
  if (!TextToLatin1(plaintext, bytes))
    throw ETARVCryptoError("text holds a character that cannot be sealed");
  const int k = ModulusBits();
  CtxPtr ctx = NewCtx();
  BnPtr c = NewBn();
  std::string sealed;
  for (const std::string& block : TARVPlainBlocks(bytes, k)) {
    BnPtr m = FromBits(block);
    if (!BN_mod_exp(c.get(), m.get(), e, n, ctx.get())) throw ETARVCryptoError("bignum");
    // The remainder can be as large as n - 1 and so needs all k digits, one more than the plain
    // block.
    sealed += ToBits(c.get(), k);
  }
  // The sealed digits are treated as one long number: leading zeros go, then up to seven return to
  // fill whole bytes. TARVServerDecrypt restores the lost alignment by counting from the end.
  const size_t first = sealed.find('1');
  sealed = first == std::string::npos ? std::string() : sealed.substr(first);
  return ToHex(BitsToBytes(PadFront(sealed, 8)), true);
}

std::string TTARVSecretAgent::TARVServerDecrypt(const std::string& sealedHex) const {
  if (!d) throw ETARVCryptoError("no private key");
  if (sealedHex.empty() || sealedHex.size() % 2 != 0 || sealedHex.size() > 100000)
    throw ETARVCryptoError("invalid sealed text");
  std::string bytes;
  for (size_t i = 0; i < sealedHex.size(); i += 2) {
    const int hi = HexDigitValue(sealedHex[i]), lo = HexDigitValue(sealedHex[i + 1]);
    if (hi < 0 || lo < 0) throw ETARVCryptoError("invalid sealed text");
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  const int k = ModulusBits();
  // Blocks are aligned from the end. Filling up to whole bytes can add a block of zeros in front:
  // with k = 9, 18 sealed digits become 24 in hexadecimal and 27 here. That block decrypts to zero
  // and only adds zeros before the marker.
  const std::string bits = PadFront(BytesToBits(bytes), k);
  CtxPtr ctx = NewCtx();
  BnPtr m = NewBn();
  std::string plain;
  for (size_t i = 0; i < bits.size(); i += k) {
    BnPtr c = FromBits(bits.substr(i, k));
    if (BN_cmp(c.get(), n) >= 0) throw ETARVCryptoError("invalid sealed text");
    if (!PrivateOp(m.get(), c.get(), ctx.get())) throw ETARVCryptoError("bignum");
    // A genuine block was k - 1 digits wide.
    if (BN_num_bits(m.get()) > k - 1) throw ETARVCryptoError("invalid sealed text");
    plain += ToBits(m.get(), k - 1);
  }
  // The padding is zeros and the marker begins with 1, so the first '1' ends the padding even when
  // the text itself starts with zero bits. The test for "111" comes before the subtraction, which
  // would wrap around with fewer than three digits left.
  const size_t marker = plain.find('1');
  if (marker == std::string::npos || plain.compare(marker, 3, "111") != 0 ||
      (plain.size() - marker - 3) % 8 != 0)
    throw ETARVCryptoError("invalid sealed text");
  return Latin1ToText(BitsToBytes(plain.substr(marker + 3)));
}

bool TTARVSecretAgent::TARVlientVerifySignature(const std::string& aText,
                                                const std::string& aSignature) const {
  try {
    std::string sigBytes, textBytes;
    if (!Base64Decode(aSignature, sigBytes) || sigBytes.empty()) return false;
    if (!TextToLatin1(aText, textBytes)) return false;
    CtxPtr ctx = NewCtx();
    BnPtr s = BytesToBn(sigBytes);
    BnPtr data = BytesToBn(textBytes);
    BnPtr reduced = NewBn();
    BnPtr check = NewBn();
    // The text's number can be far longer than n, and TARVServerSign signs only its remainder, so
    // the comparison needs the same reduction.
    if (!BN_mod(reduced.get(), data.get(), n, ctx.get())) return false;
    if (!BN_mod_exp(check.get(), s.get(), e, n, ctx.get())) return false;
    return BN_cmp(check.get(), reduced.get()) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

std::string TTARVSecretAgent::TARVServerSign(const std::string& aText) const {
  if (!d) throw ETARVCryptoError("no private key");
  std::string textBytes;
  if (!TextToLatin1(aText, textBytes))
    throw ETARVCryptoError("text holds a character that cannot be signed");
  CtxPtr ctx = NewCtx();
  BnPtr data = BytesToBn(textBytes);
  BnPtr reduced = NewBn();
  BnPtr s = NewBn();
  if (!BN_mod(reduced.get(), data.get(), n, ctx.get()) ||
      !PrivateOp(s.get(), reduced.get(), ctx.get()))
    throw ETARVCryptoError("bignum");
  std::string out(BN_num_bytes(s.get()), '\0');
  BN_bn2bin(s.get(), reinterpret_cast<unsigned char*>(out.data()));
  if (out.empty()) out.assign(1, '\0');  // a zero signature still needs one byte
  return Base64Encode(out);
}

// ---- Keys ----

namespace {

std::string BnToDec(const BIGNUM* b) {
  char* s = BN_bn2dec(b);
  if (!s) throw ETARVCryptoError("bignum");
  std::string out(s);
  OPENSSL_free(s);
  return out;
}

// Small keys (tests; OpenSSL refuses RSA below 512 bits): two primes whose product has exactly
// `bits` bits and an inverse of e modulo lcm(p - 1, q - 1).
TTARVKeyPair GenerateSmallKeyPair(int bits) {
  CtxPtr ctx = NewCtx();
  BnPtr e = NewBn(), p = NewBn(), q = NewBn(), nn = NewBn(), p1 = NewBn(), q1 = NewBn(),
        g = NewBn(), l = NewBn(), dd = NewBn();
  BN_set_word(e.get(), 65537);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (!BN_generate_prime_ex(p.get(), (bits + 1) / 2, 0, nullptr, nullptr, nullptr) ||
        !BN_generate_prime_ex(q.get(), bits / 2, 0, nullptr, nullptr, nullptr))
      throw ETARVCryptoError("key generation failed");
    if (BN_cmp(p.get(), q.get()) == 0) continue;
    BN_mul(nn.get(), p.get(), q.get(), ctx.get());
    // Two factors of 8 bits can give a product of 15 bits, as 131 * 137 = 17947 does, so a wrong
    // size means drawing a new pair.
    if (BN_num_bits(nn.get()) != bits) continue;
    BN_sub(p1.get(), p.get(), BN_value_one());
    BN_sub(q1.get(), q.get(), BN_value_one());
    BN_gcd(g.get(), p1.get(), q1.get(), ctx.get());
    BN_mul(l.get(), p1.get(), q1.get(), ctx.get());
    // Dividing by the gcd turns (p - 1)(q - 1) into the lcm: 60 and 52 have gcd 4, so 3120 becomes
    // 780.
    BN_div(l.get(), nullptr, l.get(), g.get(), ctx.get());
    // e has no inverse when it shares a factor with the lcm; new primes are drawn then.
    if (!BN_mod_inverse(dd.get(), e.get(), l.get(), ctx.get())) continue;
    return {BnToDec(e.get()), BnToDec(nn.get()), BnToDec(dd.get()), BnToDec(p.get()),
            BnToDec(q.get())};
  }
  throw ETARVCryptoError("key generation failed");
}

}  // namespace

TTARVKeyPair GenerateTARVKeyPair(int bits) {
  if (bits < 16 || bits > 16384) throw ETARVCryptoError("unsupported key size");
  if (bits < 1024) return GenerateSmallKeyPair(bits);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(static_cast<unsigned>(bits)),
                                                          EVP_PKEY_free);
  if (!key) throw ETARVCryptoError("key generation failed");
  BIGNUM *bn = nullptr, *be = nullptr, *bd = nullptr, *bp = nullptr, *bq = nullptr;
  const bool ok = EVP_PKEY_get_bn_param(key.get(), "n", &bn) &&
                  EVP_PKEY_get_bn_param(key.get(), "e", &be) &&
                  EVP_PKEY_get_bn_param(key.get(), "d", &bd) &&
                  EVP_PKEY_get_bn_param(key.get(), "rsa-factor1", &bp) &&
                  EVP_PKEY_get_bn_param(key.get(), "rsa-factor2", &bq);
  // Ownership is taken before ok is tested, so the numbers already fetched are freed when a later
  // one fails.
  BnPtr n(bn), e(be), d(bd), p(bp), q(bq);
  if (!ok) throw ETARVCryptoError("key generation failed");
  return {BnToDec(e.get()), BnToDec(n.get()), BnToDec(d.get()), BnToDec(p.get()), BnToDec(q.get())};
}

void SaveTARVKeyPair(const TTARVKeyPair& key, const std::string& path) {
  TIniText ini;
  ini.Set("key", "e", key.sE);
  ini.Set("key", "n", key.sN);
  ini.Set("key", "d", key.sD);
  if (!key.sP.empty()) ini.Set("key", "p", key.sP);
  if (!key.sQ.empty()) ini.Set("key", "q", key.sQ);
  ini.SaveToFile(path);
}

TTARVKeyPair LoadTARVKeyPair(const std::string& path) {
  TIniText ini;
  ini.LoadFromFile(path);
  TTARVKeyPair key{ini.Get("key", "e"), ini.Get("key", "n"), ini.Get("key", "d"),
                   ini.Get("key", "p"), ini.Get("key", "q")};
  // Fails here with ETARVCryptoError rather than at the first request.
  TTARVSecretAgent::CreateServer(key);
  return key;
}
