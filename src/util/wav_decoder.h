#pragma once
// Our sound files: RIFF WAVE with uncompressed PCM samples (8, 16, 24 or 32 bits, 1 to 8
// channels). Every header value is checked against the file's length before it is trusted, so a
// truncated or made-up file ends with a message, never with a read past the end.

#include <cstdint>
#include <string>
#include <vector>

struct TWavSound {
  int sampleRate = 0;     // frames per second
  int channels = 0;       // interleaved in pcm
  int bitsPerSample = 0;  // 8 (unsigned), 16, 24 or 32 (signed, little-endian)
  std::vector<std::uint8_t> pcm;  // whole frames only
  // Length of the sound in seconds.
  double Seconds() const;
};

// Decodes a whole WAV file held in memory. On a bad file returns false and sets error to what is
// wrong ("no RIFF header", "data chunk runs past the end of the file" ...).
bool DecodeWav(const std::uint8_t* data, std::size_t size, TWavSound& out, std::string& error);
