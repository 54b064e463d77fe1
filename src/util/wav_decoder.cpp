/*
 * Walks the chunks of an in-memory RIFF WAVE file from byte 12 on, checks the format fields
 * against fixed ranges and against each other, then copies the whole frames of the first data
 * chunk into out.pcm. The format chunk has to come first, because its block size decides how many
 * data bytes make whole frames. Other chunks are skipped by their stated length. Errors leave
 * through Fail, which stores the message and supplies the false that DecodeWav returns.
 */
#include "util/wav_decoder.h"

#include <cstring>

namespace {

constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 384000;
constexpr int kMaxChannels = 8;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

bool Fail(std::string& error, const char* what) {
  error = what;
  return false;
}

}  // namespace

double TWavSound::Seconds() const {
  const int frameBytes = channels * (bitsPerSample / 8);
  if (sampleRate <= 0 || frameBytes <= 0) return 0;
  return double(pcm.size() / frameBytes) / sampleRate;
}

bool DecodeWav(const std::uint8_t* data, std::size_t size, TWavSound& out, std::string& error) {
  out = TWavSound();
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return Fail(error, "no RIFF WAVE header");
  bool haveFormat = false;
  int blockAlign = 0;
  std::size_t at = 12;
  while (at + 8 <= size) {
    const std::uint8_t* chunk = data + at;
    // Kept in 64 bits so that adding it to the body offset further down cannot wrap, even where
    // size_t has 32 bits.
    const std::uint64_t length = U32(chunk + 4);
    const std::size_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The loop condition ensures body <= size, so this subtraction cannot underflow.
      if (length < 16 || length > size - body) return Fail(error, "format chunk is cut short");
      const std::uint16_t format = U16(chunk + 8);
      const int channels = U16(chunk + 10);
      const std::uint32_t rate = U32(chunk + 12);
      const std::uint32_t byteRate = U32(chunk + 16);
      blockAlign = U16(chunk + 20);
      const int bits = U16(chunk + 22);
      if (format != kFormatPcm && format != kFormatExtensible)
        return Fail(error, "samples are compressed, not PCM");
      if (channels < 1 || channels > kMaxChannels) return Fail(error, "channel count out of range");
      if (rate < std::uint32_t(kMinSampleRate) || rate > std::uint32_t(kMaxSampleRate))
        return Fail(error, "sample rate out of range");
      if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Fail(error, "bits per sample not 8, 16, 24 or 32");
      // 16-bit stereo at 44100 Hz needs a block of 2 * 16 / 8 = 4 bytes and a byte rate of 176400.
      // Passing this also makes blockAlign at least 1, which the modulo in the data branch relies
      // on.
      if (blockAlign != channels * bits / 8 || byteRate != rate * std::uint32_t(blockAlign))
        return Fail(error, "block size or byte rate disagrees with the sample format");
      out.sampleRate = int(rate);
      out.channels = channels;
      out.bitsPerSample = bits;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return Fail(error, "data chunk before the format chunk");
      if (length > size - body) return Fail(error, "data chunk runs past the end of the file");
      // Drops an incomplete last frame: with 4-byte frames, a length of 10 keeps 8 bytes.
      const std::size_t whole = std::size_t(length) - std::size_t(length) % blockAlign;
      if (whole == 0) return Fail(error, "no samples");
      out.pcm.assign(chunk + 8, chunk + 8 + whole);
      return true;
    }
    // Chunks are padded to an even length.
    const std::uint64_t next = std::uint64_t(body) + length + (length & 1);
    if (next > size) break;
    at = std::size_t(next);
  }
  return Fail(error, haveFormat ? "no data chunk" : "no format chunk");
}
