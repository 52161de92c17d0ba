// Pack archives ("PAC_FILE" directories of named entries) and their "IEL1" LZSS streams.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

// Pack file: "PAC_FILE" and a NUL, an i32 entry count, the directory, then per entry
// 4 reserved bytes and its data; an entry's data runs up to the next entry's record.
constexpr uint32_t kPackHeaderSize = 13;

struct PackEntry {
  char name[16];    // NUL-terminated, at most 15 characters
  uint32_t offset;  // absolute file offset of the entry's record
};
static_assert(sizeof(PackEntry) == 20);
static_assert(offsetof(PackEntry, offset) == 16);

// "IEL1" stream: magic, u32 unpacked size, LZSS code.
constexpr uint32_t kIelHeaderSize = 8;

// Largest unpacked entry or file the readers accept.
constexpr uint32_t kMaxUnpackedSize = 64u << 20;

// Reads the named entry (letter case ignored) into a new zero-filled block of its unpacked size,
// handed back through out and size (the caller frees it with std::free). Answers the entry's
// directory index + 1, or 0 (out and size untouched) when the pack is missing or damaged or holds
// no such entry.
int32_t ReadPackEntry(const char* packPath, const char* entryName, uint8_t** out, uint32_t* size);

// Decodes codeLength bytes of LZSS code into out, writing at most outSize bytes; answers 1.
int DecodeIel(uint8_t* out, const uint8_t* code, uint32_t codeLength, uint32_t outSize);

// A whole file in the "IEL1" form unpacked into a new block (std::free), or nullptr;
// ReadIelFile is its reading step (the file's bytes as they are).
uint8_t* LoadIelFile(const char* path, uint32_t* size);
uint8_t* ReadIelFile(const char* path, uint32_t* size);
// An "IEL1" stream already in memory (the block is freed), unpacked into a new block, or nullptr.
uint8_t* DecodeIelBuffer(uint8_t* block, uint32_t blockSize, uint32_t* size);

}  // namespace kt
