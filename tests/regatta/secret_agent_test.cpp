// Sealing, signatures, digests and tokens: the client's operations against the server's.

#include "regatta/tarv_secret_agent.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "test_keys.h"

namespace {

const std::string kToken = "AB12CD34EF";
const std::string kDigest = "0123456789abcdef0123456789abcdef";

struct SealCase {
  const char* name;
  std::string text;
};

// The parameter is the modulus length in bits, so every TEST_P below runs once for each key size
// listed at the instantiation.
class SealRoundTrip : public ::testing::TestWithParam<int> {
 protected:
  const TTARVKeyPair& Key() const { return KeyOfBits(GetParam()); }
};

TEST_P(SealRoundTrip, ServerUnsealsWhatTheClientSealed) {
  const TTARVSecretAgent client = ClientAgent(Key());
  const TTARVSecretAgent server = ServerAgent(Key());
  EXPECT_EQ(client.ModulusBits(), GetParam());
  // The zero-byte text needs its length of 3 given, because the literal would otherwise end at the
  // first zero. Such bytes, like the empty text, would vanish in a plain number; the marker digits
  // in front of the data preserve them.
  const SealCase cases[] = {
      {"session token", kToken},
      {"md5 digest (two blocks with k = 206)", kDigest},
      {"empty text", ""},
      {"latin-1 letter", "Jos\xC3\xA9"},
      {"text of many blocks", std::string(300, 'x') + "end"},
      {"leading zero bytes", std::string("\0\0A", 3)},
  };
  for (const SealCase& c : cases) {
    const std::string sealed = client.TARVClientEncrypt(c.text);
    EXPECT_EQ(server.TARVServerDecrypt(sealed), c.text) << c.name;
    // No randomness goes in, so equal texts give equal sealed texts under the same key.
    EXPECT_EQ(client.TARVClientEncrypt(c.text), sealed) << c.name << ": sealing is deterministic";
    for (char ch : sealed)
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch)) || (ch >= 'A' && ch <= 'F'))
          << c.name << ": " << sealed;
  }
}

TEST_P(SealRoundTrip, ServerSignatureVerifiesAndTamperingFails) {
  const TTARVSecretAgent client = ClientAgent(Key());
  const TTARVSecretAgent server = ServerAgent(Key());
  // Longer than either modulus: the text's number is reduced modulo n before signing.
  const std::string longText(700, 'L');
  for (const std::string& text :
       {std::string("TOKEN42"), longText, std::string("\xC3\xA9t\xC3\xA9")}) {
    const std::string sig = server.TARVServerSign(text);
    EXPECT_TRUE(client.TARVlientVerifySignature(text, sig));
    EXPECT_FALSE(client.TARVlientVerifySignature(text + "x", sig));
  }
  std::string sig = server.TARVServerSign("TOKEN42");
  // The first character is swapped for another letter, so the signature stays well formed and must
  // fail on its value.
  sig[0] = sig[0] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(client.TARVlientVerifySignature("TOKEN42", sig));
}

// The block rules hold for any modulus length: a tiny one (many blocks per token), the old 206
// bits, an odd size, and the server's 2048.
TEST_P(SealRoundTrip, PrimesGiveTheSameResultsAsThePrivateExponentAlone) {
  const TTARVSecretAgent viaPrimes = ServerAgent(Key());
  // This agent knows only the exponents and the modulus, while viaPrimes also has the primes. Both
  // ways of computing must agree to the last character.
  const TTARVSecretAgent plain = TTARVSecretAgent::CreateServer(Key().sE, Key().sN, Key().sD);
  const std::string sealed = ClientAgent(Key()).TARVClientEncrypt(kDigest);
  EXPECT_EQ(plain.TARVServerDecrypt(sealed), kDigest);
  for (const std::string& text : {std::string("TOKEN42"), std::string(500, 'z')})
    EXPECT_EQ(viaPrimes.TARVServerSign(text), plain.TARVServerSign(text));
  TTARVKeyPair wrong = Key();
  // With both primes equal, their product is no longer the modulus. The mismatch is caught on
  // creation, before anything is signed or unsealed.
  wrong.sP = wrong.sQ;
  EXPECT_THROW(TTARVSecretAgent::CreateServer(wrong), ETARVCryptoError);
}

INSTANTIATE_TEST_SUITE_P(KeySizes, SealRoundTrip, ::testing::Values(24, 206, 1031, 2048),
                         [](const auto& info) { return "k" + std::to_string(info.param); });

TEST(Sealing, TokenIsOneBlockOfAtMost52HexDigits) {
  const TTARVSecretAgent client = ClientAgent(Key206());
  // Ten characters are 80 binary digits, and with the 3-digit marker they fit well inside one
  // 205-digit block.
  EXPECT_EQ(TARVPlainBlocks(kToken, 206).size(), 1u);
  for (const std::string& token : {kToken, std::string("ZZZZZZZZZZ"), std::string("0000000000")}) {
    const std::string sealed = client.TARVClientEncrypt(token);
    // A 206-bit number takes at most 26 bytes, hence 52 hex digits. Whole bytes are written, so
    // the count is even.
    EXPECT_LE(sealed.size(), 52u) << token;
    EXPECT_EQ(sealed.size() % 2, 0u);
  }
}

TEST(Sealing, DigestFirstBlockHas151PaddingDigitsBeforeTheMarker) {
  // The digest is 32 * 8 = 256 digits, 259 with the marker. Blocks hold 205, one less than the
  // modulus has bits, so that each number stays below it. The last block is filled first, which
  // leaves 54 digits for the first one: 205 - 54 = 151 zeros.
  const std::vector<std::string> blocks = TARVPlainBlocks(kDigest, 206);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].size(), 205u);
  EXPECT_EQ(blocks[1].size(), 205u);
  EXPECT_EQ(blocks[0].substr(0, 151), std::string(151, '0'));
  EXPECT_EQ(blocks[0].substr(151, 3), "111");
  // Then the digest's first character, "0" = 0x30.
  EXPECT_EQ(blocks[0].substr(154, 8), "00110000");
  EXPECT_LE(ClientAgent(Key206()).TARVClientEncrypt(kDigest).size(), 104u);
}

TEST(Sealing, CharacterAbove255IsRefusedEverywhere) {
  const TTARVSecretAgent client = ClientAgent(Key206());
  const TTARVSecretAgent server = ServerAgent(Key206());
  const std::string euro = "price \xE2\x82\xAC";
  EXPECT_THROW(client.TARVClientEncrypt(euro), ETARVCryptoError);
  EXPECT_THROW(server.TARVServerSign(euro), ETARVCryptoError);
  // Checking answers false where sealing and signing throw, so a caller that verifies needs no
  // handler for such text.
  EXPECT_FALSE(client.TARVlientVerifySignature(euro, server.TARVServerSign("price ")));
  // A multi-byte character cut off after its first byte is refused in the same way.
  EXPECT_THROW(client.TARVClientEncrypt("broken \xC3"), ETARVCryptoError);
}

TEST(Sealing, MalformedInputFailsWithoutCrashing) {
  // Key numbers must be plain decimal digits and not zero: letters, an empty text, a sign or a
  // leading space are all refused on creation.
  EXPECT_THROW(TTARVSecretAgent::CreateClient("65537", "12a4"), ETARVCryptoError);
  EXPECT_THROW(TTARVSecretAgent::CreateClient("", Key206().sN), ETARVCryptoError);
  EXPECT_THROW(TTARVSecretAgent::CreateClient("65537", "-77"), ETARVCryptoError);
  EXPECT_THROW(TTARVSecretAgent::CreateClient("65537", "0"), ETARVCryptoError);
  EXPECT_THROW(TTARVSecretAgent::CreateClient("65537", " 123"), ETARVCryptoError);

  const TTARVSecretAgent client = ClientAgent(Key206());
  const TTARVSecretAgent server = ServerAgent(Key206());
  const std::string sig = server.TARVServerSign("abc");
  // A correct signature with a space before it or a line break after it is refused too, so it must
  // be trimmed before the check.
  for (const std::string& bad : {std::string(""), std::string("###"), std::string("abc"),
                                 std::string("QQ=A"), std::string(" ") + sig, sig + "\n"})
    EXPECT_FALSE(client.TARVlientVerifySignature("abc", bad)) << bad;

  // "00" is proper hex of even length and still does not unseal.
  for (const std::string& bad :
       {std::string(""), std::string("ABC"), std::string("ZZ"), std::string("00")})
    EXPECT_THROW(server.TARVServerDecrypt(bad), ETARVCryptoError) << bad;
  // A client agent has no private exponent, so it cannot unseal even what it sealed itself.
  EXPECT_THROW(client.TARVServerDecrypt(client.TARVClientEncrypt("x")), ETARVCryptoError);
}

TEST(Sealing, SignatureOfAnotherKeyFails) {
  // The key is freshly made with the same length, so the check fails because of the key and not
  // its size.
  const TTARVKeyPair other = GenerateTARVKeyPair(206);
  const std::string sig = ServerAgent(other).TARVServerSign("TOKEN42");
  EXPECT_FALSE(ClientAgent(Key206()).TARVlientVerifySignature("TOKEN42", sig));
}

TEST(Digest, IsMd5OfTheFieldsInOrderAndFollowsTheServerToken) {
  EXPECT_EQ(MD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(MD5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  const TRegattaSettings s = TestSettings(Key206());
  const std::string d = RequestDigest(s, "pL", "SRVTOK", "1234567890AB", "b=Boat&");
  // A fixed expected value pins the order of the fields and their exact bytes; the client and the
  // server have to agree on both.
  EXPECT_EQ(d, "815b74205834d9f60bbf4e708a06b7d0");
  EXPECT_NE(RequestDigest(s, "pL", "SRVTOL", "1234567890AB", "b=Boat&"), d);
}

TEST(StripSignatureLine, Cases) {
  using Lines = std::vector<std::string>;
  // Blank lines at the end go first, and then one ss line if it is now the last. An ss line
  // further up stays, which is what makes an answer with text after its signature fail the check.
  struct Case {
    const char* name;
    Lines in, out;
  } cases[] = {
      {"blank last line and ss line before it both go", {"st=ok", "ss=abc", "  "}, {"st=ok"}},
      {"ss line last", {"st=ok", "tok=1", "ss=abc"}, {"st=ok", "tok=1"}},
      {"non-empty last line without ss= keeps everything",
       {"st=ok", "ss=abc", "x=1"},
       {"st=ok", "ss=abc", "x=1"}},
      {"only blank lines", {"", " ", "\t"}, {}},
      {"nothing", {}, {}},
      {"only one ss line is removed", {"ss=1", "ss=2"}, {"ss=1"}},
  };
  for (Case& c : cases) {
    // The lines are changed in place, which is why the loop variable is not const.
    StripSignatureLine(c.in);
    EXPECT_EQ(c.in, c.out) << c.name;
  }
}

TEST(ClientToken, TenDigitsOrCapitalsWithAboutOneDigitInFive) {
  std::set<std::string> seen;
  int digits = 0, total = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string t = NewClientToken();
    ASSERT_EQ(t.size(), 10u);
    for (char c : t) {
      ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) << t;
      // The comparison adds 1 for a digit and 0 for a capital, since the letters come after '9' in
      // the character code.
      digits += c <= '9';
      ++total;
    }
    seen.insert(t);
  }
  EXPECT_EQ(seen.size(), 300u);
  // 3000 characters, 600 digits expected (standard deviation about 22).
  EXPECT_GT(digits, 480);
  EXPECT_LT(digits, 720);
}

TEST(Base64, StandardAlphabetWithStrictPadding) {
  const std::pair<std::string, std::string> table[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xFF\xFE", "//4="}};
  for (const auto& [bytes, text] : table) {
    EXPECT_EQ(Base64Encode(bytes), text);
    std::string back;
    EXPECT_TRUE(Base64Decode(text, back));
    EXPECT_EQ(back, bytes);
  }
  std::string out;
  // Wrong padding, data after padding, characters outside the alphabet and white space are all
  // refused, even a single line break at the end.
  for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm 9v", "Zm9v\n", "Zm9=v", "****"})
    EXPECT_FALSE(Base64Decode(bad, out)) << bad;
}

TEST(TextBytes, Latin1RangeOnly) {
  std::string b;
  // Both characters take two bytes in UTF-8 and one in Latin-1; the second is 255, the highest
  // that fits.
  EXPECT_TRUE(TextToLatin1("a\xC3\xA9\xC3\xBF", b));
  EXPECT_EQ(b, "a\xE9\xFF");
  EXPECT_EQ(Latin1ToText(b), "a\xC3\xA9\xC3\xBF");
  // In turn: a character above 255, a lead byte with nothing after it, an overlong form of zero, a
  // lead byte followed by a plain letter, and a stray continuation byte.
  for (const char* bad : {"\xE2\x82\xAC", "\xC3", "\xC0\x80", "\xC3\x41", "\x80"})
    EXPECT_FALSE(TextToLatin1(bad, b)) << bad;
}

}  // namespace
