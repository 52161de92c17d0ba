// The input of the monster tables' target: four u16 little-endian lengths, then "DAT\mnstr.dat",
// "DAT\mnstr2.dat", "DAT\MnstrAct.dat" and "DAT\MnstTech.dat" one after the other (a length past
// the input's end takes what is left).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kt::fuzz {

constexpr size_t kMonsterInputParts = 4;
constexpr size_t kMonsterInputHeader = 2 * kMonsterInputParts;

struct MonsterInput {
  const uint8_t* part[kMonsterInputParts] = {};
  size_t size[kMonsterInputParts] = {};
};

inline MonsterInput SplitMonsterInput(const uint8_t* data, size_t size) {
  MonsterInput in;
  if (size < kMonsterInputHeader) return in;
  size_t at = kMonsterInputHeader;
  for (size_t i = 0; i < kMonsterInputParts; ++i) {
    size_t n = data[2 * i] | data[2 * i + 1] << 8;
    if (n > size - at) n = size - at;
    in.part[i] = data + at;
    in.size[i] = n;
    at += n;
  }
  return in;
}

inline std::vector<uint8_t> JoinMonsterInput(const std::vector<std::vector<uint8_t>>& files) {
  std::vector<uint8_t> out;
  for (const auto& f : files) out.insert(out.end(), {static_cast<uint8_t>(f.size()), static_cast<uint8_t>(f.size() >> 8)});
  for (const auto& f : files) out.insert(out.end(), f.begin(), f.end());
  return out;
}

}  // namespace kt::fuzz
