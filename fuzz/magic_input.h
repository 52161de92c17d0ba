// The input of the spell-table target: a u16 little-endian length, then "DAT\Magic.dat" of that
// length (cut at the input's end) and "DAT\MgcAttr.dat", the rest.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kt::fuzz {

struct MagicFiles {
  const uint8_t* spells;
  size_t spellsSize;
  const uint8_t* rows;
  size_t rowsSize;
};

inline MagicFiles SplitMagicFiles(const uint8_t* data, size_t size) {
  const size_t at = size < 2 ? size : 2;
  size_t n = size >= 2 ? static_cast<size_t>(data[0] | data[1] << 8) : 0;
  if (n > size - at) n = size - at;
  return {data + at, n, data + at + n, size - at - n};
}

inline std::vector<uint8_t> JoinMagicFiles(const std::vector<uint8_t>& spells, const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> out = {static_cast<uint8_t>(spells.size()), static_cast<uint8_t>(spells.size() >> 8)};
  out.insert(out.end(), spells.begin(), spells.end());
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

}  // namespace kt::fuzz
