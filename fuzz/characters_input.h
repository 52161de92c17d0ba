// The input of the character-table target: six u16 little-endian lengths, then the six files of
// the character tables one after the other (a length past the input's end takes what is left).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kt::fuzz {

inline const char* const kCharacterFiles[6] = {"DAT/Char.dat",    "DAT/Class.dat",   "DAT/ClssChng.dat",
                                               "DAT/Tech.dat",    "DAT/MgcLarn.dat", "DAT/TechLarn.dat"};

struct FilePart {
  const uint8_t* data;
  size_t size;
};

inline std::vector<FilePart> SplitCharacterFiles(const uint8_t* data, size_t size) {
  std::vector<FilePart> parts;
  size_t at = 12 < size ? 12 : size;
  for (size_t i = 0; i < 6; ++i) {
    size_t n = 2 * i + 1 < size ? data[2 * i] | data[2 * i + 1] << 8 : 0;
    if (n > size - at) n = size - at;
    parts.push_back({data + at, n});
    at += n;
  }
  return parts;
}

inline std::vector<uint8_t> JoinCharacterFiles(const std::vector<std::vector<uint8_t>>& files) {
  std::vector<uint8_t> out;
  for (const auto& f : files) out.insert(out.end(), {static_cast<uint8_t>(f.size()), static_cast<uint8_t>(f.size() >> 8)});
  for (const auto& f : files) out.insert(out.end(), f.begin(), f.end());
  return out;
}

}  // namespace kt::fuzz
