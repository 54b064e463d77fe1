#include "util/wav_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(tag[i]));
}

// The fields of a canonical PCM WAV file, each open to being spoilt by a case below.
struct TWavFields {
  std::uint16_t format = 1, channels = 1;
  std::uint32_t rate = 16000;
  std::uint16_t bits = 16;
  int byteRateDelta = 0;
  std::uint32_t fmtLength = 16;
  std::uint32_t samples = 1600;  // bytes of samples actually written
  std::uint32_t dataLength = 1600;
  bool withFormat = true, withData = true, junkFirst = false;
};

Bytes Build(const TWavFields& f) {
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, 0);  // readers do not trust the RIFF length; ours does not read it
  PutTag(b, "WAVE");
  if (f.junkFirst) {
    PutTag(b, "LIST");
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // odd length, padded
  }
  if (f.withFormat) {
    PutTag(b, "fmt ");
    Put32(b, f.fmtLength);
    Put16(b, f.format);
    Put16(b, f.channels);
    Put32(b, f.rate);
    const std::uint16_t align = std::uint16_t(f.channels * f.bits / 8);
    Put32(b, f.rate * align + f.byteRateDelta);
    Put16(b, align);
    Put16(b, f.bits);
    for (std::uint32_t i = 16; i < f.fmtLength && i < 64; ++i) b.push_back(0);
  }
  if (f.withData) {
    PutTag(b, "data");
    Put32(b, f.dataLength);
    for (std::uint32_t i = 0; i < f.samples; ++i) b.push_back(std::uint8_t(i));
  }
  return b;
}

TEST(WavDecoder, ReadsPcmAndSkipsOtherChunks) {
  TWavFields f;
  f.junkFirst = true;
  f.channels = 2;
  f.samples = f.dataLength = 4002;  // half a stereo frame at the end is dropped
  const Bytes b = Build(f);
  TWavSound s;
  std::string error;
  ASSERT_TRUE(DecodeWav(b.data(), b.size(), s, error)) << error;
  EXPECT_EQ(s.sampleRate, 16000);
  EXPECT_EQ(s.channels, 2);
  EXPECT_EQ(s.bitsPerSample, 16);
  EXPECT_EQ(s.pcm.size(), 4000u);
  EXPECT_EQ(s.pcm[5], 5);
  EXPECT_DOUBLE_EQ(s.Seconds(), 1000.0 / 16000);
}

TEST(WavDecoder, RefusesBadFilesWithWhatIsWrong) {
  struct Case {
    const char* what;
    void (*spoil)(TWavFields&);
    const char* message;
  } cases[] = {
      {"truncated samples", [](TWavFields& f) { f.samples = 100; },
       "data chunk runs past the end of the file"},
      {"huge data length", [](TWavFields& f) { f.dataLength = 0xFFFFFFFFu; },
       "data chunk runs past the end of the file"},
      {"huge format length", [](TWavFields& f) { f.fmtLength = 0xFFFFFFF0u; f.withData = false; },
       "format chunk is cut short"},
      {"short format chunk", [](TWavFields& f) { f.fmtLength = 8; }, "format chunk is cut short"},
      {"compressed", [](TWavFields& f) { f.format = 85; }, "samples are compressed, not PCM"},
      {"no channels", [](TWavFields& f) { f.channels = 0; }, "channel count out of range"},
      {"too many channels", [](TWavFields& f) { f.channels = 200; }, "channel count out of range"},
      {"rate 0", [](TWavFields& f) { f.rate = 0; }, "sample rate out of range"},
      {"rate huge", [](TWavFields& f) { f.rate = 4000000000u; }, "sample rate out of range"},
      {"12 bits", [](TWavFields& f) { f.bits = 12; }, "bits per sample not 8, 16, 24 or 32"},
      {"byte rate", [](TWavFields& f) { f.byteRateDelta = 1; },
       "block size or byte rate disagrees with the sample format"},
      {"no format", [](TWavFields& f) { f.withFormat = false; },
       "data chunk before the format chunk"},
      {"no data", [](TWavFields& f) { f.withData = false; }, "no data chunk"},
      {"empty data", [](TWavFields& f) { f.samples = f.dataLength = 1; }, "no samples"},
  };
  for (const Case& c : cases) {
    TWavFields f;
    c.spoil(f);
    const Bytes b = Build(f);
    TWavSound s;
    std::string error;
    EXPECT_FALSE(DecodeWav(b.data(), b.size(), s, error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
  }
  const std::string notWav = "RIFX....WAVEfmt ";
  TWavSound s;
  std::string error;
  EXPECT_FALSE(DecodeWav(reinterpret_cast<const std::uint8_t*>(notWav.data()), notWav.size(), s,
                         error));
  EXPECT_EQ(error, "no RIFF WAVE header");
  // Every cut of a good file is refused or decodes to whole frames within the cut.
  const Bytes good = Build(TWavFields());
  for (std::size_t n = 0; n < good.size(); n += 7) {
    if (DecodeWav(good.data(), n, s, error)) ADD_FAILURE() << "cut at " << n;
  }
}

}  // namespace
