/*
 * Finds one named entry in a pack file and unpacks it, and does the same for single compressed
 * files. ReadPackEntry checks the header, loads the directory, matches the name, bounds the
 * entry's data and passes it to Unpack, which copies stored bytes or runs DecodeIel. LoadIelFile
 * reaches the same Unpack through ReadIelFile and DecodeIelBuffer. Nothing is kept between calls,
 * and a block handed back belongs to the caller.
 */
#include "engine/pack.h"

#include <cstdlib>
#include <cstring>

#include "engine/utils.h"
#include "platform/system.h"

namespace kt {

namespace {

constexpr char kPackMagic[9] = {'P', 'A', 'C', '_', 'F', 'I', 'L', 'E', '\0'};
constexpr uint8_t kIelMagic[4] = {0x49, 0x45, 0x4C, 0x31};
constexpr uint32_t kRingSize = 4096;
// 18 bytes before the ring's end, 18 being the longest copy a code pair can ask for (15 + 3).
constexpr uint32_t kRingStart = 4078;

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Directory names hold at most 16 bytes; the requested name must match all of them.
bool SameName(const char (&entry)[16], const char* name) {
  size_t n = strnlen(entry, sizeof entry);
  for (size_t i = 0; i < n; ++i)
    if (name[i] == '\0' || FoldCase(entry[i]) != FoldCase(name[i])) return false;
  // The requested name must end here too, or an entry "ab" would answer a request for "abc".
  return name[n] == '\0';
}

bool ReadAt(platform::File* f, int64_t offset, void* buffer, uint32_t n) {
  return platform::SeekTo(f, offset) && platform::ReadBytes(f, buffer, n) == static_cast<int64_t>(n);
}

// Unpacks an entry's data (8-byte header, then code or stored bytes) into a new block.
uint8_t* Unpack(const uint8_t* data, uint32_t length, uint32_t* size, bool* stored) {
  if (length < kIelHeaderSize) return nullptr;
  uint32_t unpacked = Le32(data + 4);
  if (unpacked > kMaxUnpackedSize) return nullptr;
  // Zero-filled, so code or stored bytes that end early leave zeros in the rest. Size 0 still gets
  // a one-byte block, which keeps nullptr for failures.
  auto* out = static_cast<uint8_t*>(std::calloc(unpacked ? unpacked : 1, 1));
  if (!out) return nullptr;
  const uint8_t* body = data + kIelHeaderSize;
  uint32_t bodyLength = length - kIelHeaderSize;
  *stored = std::memcmp(data, kIelMagic, 4) != 0;
  if (*stored)
    std::memcpy(out, body, bodyLength < unpacked ? bodyLength : unpacked);
  else
    DecodeIel(out, body, bodyLength, unpacked);
  *size = unpacked;
  return out;
}

}  // namespace

int32_t ReadPackEntry(const char* packPath, const char* entryName, uint8_t** out, uint32_t* size) {
  if (!packPath || !entryName || !out || !size) return 0;
  platform::File* f = platform::OpenRead(packPath);
  if (!f) {
    ErrorPrint("%s: the pack cannot be opened\n", packPath);
    return 0;
  }
  int32_t answer = 0;
  uint8_t* directory = nullptr;
  uint8_t* data = nullptr;
  do {
    int64_t fileSize = platform::FileSize(f);
    uint8_t header[kPackHeaderSize];
    if (fileSize < kPackHeaderSize || !ReadAt(f, 0, header, kPackHeaderSize)) {
      ErrorPrint("%s: shorter than a pack header\n", packPath);
      break;
    }
    if (std::memcmp(header, kPackMagic, sizeof kPackMagic) != 0) {
      ErrorPrint("%s: not a pack\n", packPath);
      break;
    }
    int32_t count = static_cast<int32_t>(Le32(header + 9));
    // Worked in 64 bits so that a huge count cannot wrap: two entries need 13 + 40 = 53 bytes.
    if (count < 0 || kPackHeaderSize + 20 * static_cast<int64_t>(count) > fileSize) {
      ErrorPrint("%s: entry count %d past the end of the pack", packPath, count);
      break;
    }
    uint32_t directoryBytes = 20 * static_cast<uint32_t>(count);
    directory = static_cast<uint8_t*>(std::calloc(directoryBytes ? directoryBytes : 1, 1));
    if (!directory || !ReadAt(f, kPackHeaderSize, directory, directoryBytes)) {
      ErrorPrint("%s: the entry table cannot be read\n", packPath);
      break;
    }
    int32_t found = -1;
    PackEntry entry;
    for (int32_t i = 0; i < count && found < 0; ++i) {
      std::memcpy(&entry, directory + 20 * i, sizeof entry);
      if (SameName(entry.name, entryName)) found = i;
    }
    if (found < 0) {
      ErrorPrint("%s: 파일을　찾을　수　없습니다．(%s)", packPath, entryName);
      break;
    }
    // The data starts after the record's 4 reserved bytes and ends at the next directory entry's
    // offset, so records must lie in directory order: offsets 100 and 160 give bytes 104 to 159,
    // 56 in all. The last entry runs to the end of the file.
    int64_t start = static_cast<int64_t>(entry.offset) + 4;
    int64_t end = fileSize;
    if (found + 1 < count) end = Le32(directory + 20 * (found + 1) + 16);
    // A next offset lower than this one makes the difference negative and is refused here, before
    // the cast to unsigned.
    if (end > fileSize || end - start < kIelHeaderSize) {
      ErrorPrint("%s: entry %s runs outside the pack", packPath, entryName);
      break;
    }
    uint32_t length = static_cast<uint32_t>(end - start);
    data = static_cast<uint8_t*>(std::calloc(length, 1));
    if (!data || !ReadAt(f, start, data, length)) {
      ErrorPrint("%s: entry %s cannot be read\n", packPath, entryName);
      break;
    }
    bool stored = false;
    uint32_t unpacked = 0;
    uint8_t* block = Unpack(data, length, &unpacked, &stored);
    if (!block) {
      ErrorPrint("%s: entry %s has a bad size", packPath, entryName);
      break;
    }
    if (stored) ErrorPrint("뭐야∼，(%s)", entryName);
    *out = block;
    *size = unpacked;
    answer = found + 1;
  } while (false);
  // Each break above lands here with answer still 0; a pointer not yet allocated is null, which
  // free accepts.
  std::free(data);
  std::free(directory);
  platform::CloseFile(f);
  return answer;
}

// Each flag byte governs eight items, lowest bit first: 1 is a literal byte, 0 a two-byte copy
// from the ring. Code that runs out early ends the loop quietly, so the answer does not tell
// whether outSize bytes were produced.
int DecodeIel(uint8_t* out, const uint8_t* code, uint32_t codeLength, uint32_t outSize) {
  uint8_t ring[kRingSize];
  std::memset(ring, ' ', kRingStart);
  std::memset(ring + kRingStart, 0, kRingSize - kRingStart);
  uint32_t w = kRingStart, c = 0, produced = 0;
  uint32_t flags = 0;  // pending flag bits, with a marker bit above them
  while (produced < outSize) {
    // After eight shifts the marker 0x100 has come down to 1, meaning all flag bits are used; the
    // initial 0 loads the first byte the same way.
    if (flags <= 1) {
      if (c >= codeLength) break;
      flags = code[c++] | 0x100u;
    }
    if (flags & 1) {
      if (c >= codeLength) break;
      uint8_t b = code[c++];
      ring[w] = b;
      out[produced++] = b;
      w = (w + 1) & (kRingSize - 1);
    } else {
      if (codeLength - c < 2) break;
      uint32_t b1 = code[c], b2 = code[c + 1];
      c += 2;
      // A 12-bit position in the ring, not a distance back: bytes 0x12 0x34 give position 0x312
      // and length 4 + 3 = 7.
      uint32_t p = b1 | ((b2 & 0xF0) << 4);
      uint32_t length = (b2 & 0x0F) + 3;
      if (length > outSize - produced) length = outSize - produced;
      // Goes byte by byte because the source may run into bytes this same copy writes: starting at
      // w - 1 repeats the last byte.
      for (uint32_t k = 0; k < length; ++k) {
        uint8_t b = ring[(p + k) & (kRingSize - 1)];
        ring[w] = b;
        out[produced++] = b;
        w = (w + 1) & (kRingSize - 1);
      }
    }
    flags >>= 1;
  }
  return 1;
}

uint8_t* ReadIelFile(const char* path, uint32_t* size) {
  if (!path || !size) return nullptr;
  platform::File* f = platform::OpenRead(path);
  if (!f) return nullptr;
  int64_t fileSize = platform::FileSize(f);
  platform::CloseFile(f);
  if (fileSize < 0 || fileSize > kMaxUnpackedSize) return nullptr;
  uint32_t n = static_cast<uint32_t>(fileSize);
  auto* block = static_cast<uint8_t*>(std::calloc(n ? n : 1, 1));
  if (!block) return nullptr;
  if (ReadWholeFile(path, block, n, n) != n) {
    std::free(block);
    return nullptr;
  }
  *size = n;
  return block;
}

uint8_t* LoadIelFile(const char* path, uint32_t* size) {
  uint32_t n = 0;
  uint8_t* block = ReadIelFile(path, &n);
  return block ? DecodeIelBuffer(block, n, size) : nullptr;
}

// Takes over the block even when it refuses it, so the caller must not touch it again. Unlike a
// pack entry, data without the magic is refused, not taken as stored.
uint8_t* DecodeIelBuffer(uint8_t* block, uint32_t blockSize, uint32_t* size) {
  uint8_t* out = nullptr;
  bool stored = false;
  uint32_t unpacked = 0;
  if (block && size && blockSize >= kIelHeaderSize && std::memcmp(block, kIelMagic, 4) == 0)
    out = Unpack(block, blockSize, &unpacked, &stored);
  std::free(block);
  if (out) *size = unpacked;
  return out;
}

}  // namespace kt
