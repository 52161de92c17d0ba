// "MapEdit " map files for fixtures, with the layers' run-length coder.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/pack_writer.h"

namespace kt::test {

// The four layers of a map, width * height values each, rows from the top.
struct MapLayers {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> chips;
  std::vector<uint16_t> objects;
  std::vector<uint8_t> attributes;
  std::vector<uint16_t> events;

  // A map of the given size with every layer zero.
  static MapLayers Blank(int width, int height);
};

// Runs of two or more equal values as value, value, count (split at 65535); other values as they are.
Bytes EncodeRle16(const std::vector<uint16_t>& values);
Bytes EncodeRle8(const std::vector<uint8_t>& values);

// The whole file: header, offset table and the four coded layers back to back.
Bytes MakeMapFile(const MapLayers& map);
// The same around layers already coded (chips, objects, attributes, events).
Bytes MakeMapFileCoded(int width, int height, const std::array<Bytes, 4>& coded);

}  // namespace kt::test
