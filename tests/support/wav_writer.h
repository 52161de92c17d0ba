// WAV (RIFF) files for tests: plain PCM files and chunk-by-chunk ones for damaged variants.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kt::test {

struct RiffPart {
  std::string id;  // four characters
  std::vector<uint8_t> body;
};

// The 16-byte body of a "fmt " chunk; blockAlign 0xFFFF means channels x bits / 8.
std::vector<uint8_t> WavFormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                   uint16_t blockAlign = 0xFFFF);
// A RIFF file of the form type with the chunks in order, each odd-sized one followed by its pad
// byte; riffSize replaces the RIFF size field when not negative.
std::vector<uint8_t> RiffFile(const std::vector<RiffPart>& parts, const std::string& form = "WAVE",
                              int64_t riffSize = -1);
// A PCM WAV file: "fmt " then "data".
std::vector<uint8_t> WavFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data);
// The RIFF size field of WavFile for a data size.
uint32_t WavRiffSize(uint32_t dataBytes);

// Pseudo-random sample bytes, so that a gap, a repeat or a wrong order shows.
std::vector<uint8_t> PatternBytes(size_t n, uint32_t seed);
void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t v);
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v);

// Sound for one test on the headless mixer, made after TempGameFolder has selected the headless
// backend: a fresh mixer and InitSound; ShutdownSound and a fresh mixer again at the end.
class HeadlessSound {
 public:
  HeadlessSound();
  ~HeadlessSound();
  HeadlessSound(const HeadlessSound&) = delete;
  HeadlessSound& operator=(const HeadlessSound&) = delete;
  int started() const { return started_; }
  // Moves the virtual clock and mixes up to it.
  static void Advance(uint32_t ms);

 private:
  int started_ = 0;
};

}  // namespace kt::test
