// The input of the dungeon target: the dungeon number asked for, the floor choice and the clock
// at the reseed (one byte each), three u16 little-endian lengths, then "DAT\Dungeon.dat", the map
// piece used for every mask and variation (and as the fixed map) and the filler, one after the
// other (a length past the input's end takes what is left).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kt::fuzz {

struct DungeonInput {
  int dungeon = 0, floor = 1, clock = 0;
  const uint8_t* part[3] = {nullptr, nullptr, nullptr};  // table, piece, filler
  size_t size[3] = {0, 0, 0};
};

constexpr size_t kDungeonInputHeader = 9;

inline DungeonInput SplitDungeonInput(const uint8_t* data, size_t size) {
  DungeonInput in;
  if (size < kDungeonInputHeader) return in;
  in.dungeon = data[0];
  in.floor = data[1];
  in.clock = data[2];
  size_t at = kDungeonInputHeader;
  for (size_t i = 0; i < 3; ++i) {
    size_t n = data[3 + 2 * i] | data[4 + 2 * i] << 8;
    if (n > size - at) n = size - at;
    in.part[i] = data + at;
    in.size[i] = n;
    at += n;
  }
  return in;
}

inline std::vector<uint8_t> JoinDungeonInput(int dungeon, int floor, int clock,
                                             const std::vector<std::vector<uint8_t>>& files) {
  std::vector<uint8_t> out = {static_cast<uint8_t>(dungeon), static_cast<uint8_t>(floor), static_cast<uint8_t>(clock)};
  for (const auto& f : files) out.insert(out.end(), {static_cast<uint8_t>(f.size()), static_cast<uint8_t>(f.size() >> 8)});
  for (const auto& f : files) out.insert(out.end(), f.begin(), f.end());
  return out;
}

}  // namespace kt::fuzz
