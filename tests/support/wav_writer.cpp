/*
 * Builds RIFF and WAV images in memory and runs the sound module on the headless mixer. WavFile
 * hands a format chunk and the samples to RiffFile, which appends the chunks in order and fills in
 * the total size last. Values are stored low byte first: the Append helpers grow the vector, while
 * the Put helpers overwrite bytes that must already exist, and at() throws when they do not.
 */
#include "tests/support/wav_writer.h"

#include "engine/sound.h"
#include "platform/headless/headless.h"
#include "platform/sound.h"

namespace kt::test {

namespace {

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AppendId(std::vector<uint8_t>& out, const std::string& id) {
  for (size_t i = 0; i < 4; ++i) out.push_back(i < id.size() ? static_cast<uint8_t>(id[i]) : ' ');
}

}  // namespace

void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
  bytes.at(at) = static_cast<uint8_t>(v);
  bytes.at(at + 1) = static_cast<uint8_t>(v >> 8);
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> WavFormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                   uint16_t blockAlign) {
  // For example, 2 channels of 16 bits give 2 * 16 / 8 = 4 bytes a frame.
  if (blockAlign == 0xFFFF) blockAlign = static_cast<uint16_t>(channels * bits / 8);
  std::vector<uint8_t> body(16);
  PutU16(body, 0, tag);
  PutU16(body, 2, channels);
  PutU32(body, 4, rate);
  PutU32(body, 8, rate * blockAlign);
  PutU16(body, 12, blockAlign);
  PutU16(body, 14, bits);
  return body;
}

std::vector<uint8_t> RiffFile(const std::vector<RiffPart>& parts, const std::string& form, int64_t riffSize) {
  std::vector<uint8_t> out;
  AppendId(out, "RIFF");
  AppendU32(out, 0);
  AppendId(out, form);
  for (const RiffPart& part : parts) {
    AppendId(out, part.id);
    AppendU32(out, static_cast<uint32_t>(part.body.size()));
    out.insert(out.end(), part.body.begin(), part.body.end());
    // The pad byte is not counted in the chunk's own size: a 3-byte body is stored with size 3 and
    // takes 4 bytes.
    if (part.body.size() & 1) out.push_back(0);
  }
  PutU32(out, 4, riffSize >= 0 ? static_cast<uint32_t>(riffSize) : static_cast<uint32_t>(out.size() - 8));
  return out;
}

std::vector<uint8_t> WavFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data) {
  return RiffFile({{"fmt ", WavFormatBody(1, channels, rate, bits)}, {"data", data}});
}

// Five data bytes give 4 + 24 + 8 + 5 + 1 = 42, the pad byte included.
uint32_t WavRiffSize(uint32_t dataBytes) { return 4 + (8 + 16) + 8 + dataBytes + (dataBytes & 1); }

std::vector<uint8_t> PatternBytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the top byte is taken.
    out[i] = static_cast<uint8_t>(x >> 24);
  }
  return out;
}

HeadlessSound::HeadlessSound() {
  platform::headless::ResetSound();
  started_ = InitSound(nullptr);
}

HeadlessSound::~HeadlessSound() {
  ShutdownSound();
  platform::headless::ResetSound();
}

void HeadlessSound::Advance(uint32_t ms) {
  platform::headless::AdvanceTime(ms);
  platform::headless::UpdateSound();
}

}  // namespace kt::test
