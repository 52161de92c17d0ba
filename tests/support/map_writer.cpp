/*
 * Turns four map layers into one file image. MakeMapFile run-length codes each layer and hands the
 * results to MakeMapFileCoded, which writes the header and the offsets and never looks inside the
 * layers, so a test can pass it bytes of its own.
 */
#include "tests/support/map_writer.h"

#include <cstring>

namespace kt::test {

namespace {

// put(v) writes one value; a run is v, v, then its count as a 16-bit word.
template <typename T, typename Put>
Bytes EncodeRuns(const std::vector<T>& values, Put put) {
  Bytes out;
  size_t i = 0;
  while (i < values.size()) {
    // The count is a 16-bit word, hence the cap: 65536 equal values become a run of 65535 and then
    // a single value.
    size_t run = 1;
    while (i + run < values.size() && values[i + run] == values[i] && run < 65535) ++run;
    put(out, values[i]);
    // Two equal values in a row announce a count, so even a run of exactly 2 needs one. 5, 5, 5, 7
    // becomes 5, 5, 3, 7.
    if (run >= 2) {
      put(out, values[i]);
      PutLe16(out, static_cast<uint32_t>(run));
    }
    i += run;
  }
  return out;
}

}  // namespace

MapLayers MapLayers::Blank(int width, int height) {
  MapLayers m;
  m.width = width;
  m.height = height;
  size_t cells = static_cast<size_t>(width) * height;
  m.chips.assign(cells, 0);
  m.objects.assign(cells, 0);
  m.attributes.assign(cells, 0);
  m.events.assign(cells, 0);
  return m;
}

Bytes EncodeRle16(const std::vector<uint16_t>& values) {
  return EncodeRuns(values, [](Bytes& out, uint16_t v) { PutLe16(out, v); });
}

Bytes EncodeRle8(const std::vector<uint8_t>& values) {
  return EncodeRuns(values, [](Bytes& out, uint8_t v) { out.push_back(v); });
}

Bytes MakeMapFile(const MapLayers& map) {
  return MakeMapFileCoded(map.width, map.height,
                          {EncodeRle16(map.chips), EncodeRle16(map.objects), EncodeRle8(map.attributes),
                           EncodeRle16(map.events)});
}

Bytes MakeMapFileCoded(int width, int height, const std::array<Bytes, 4>& coded) {
  Bytes out(16, 0);
  std::memcpy(out.data(), "MapEdit ", 8);
  PutLe32(out, static_cast<uint32_t>(width));
  PutLe32(out, static_cast<uint32_t>(height));
  out.resize(40, 0);
  // The layers start after the 40-byte header and five 4-byte offsets.
  uint32_t offset = 60;
  for (const Bytes& layer : coded) {
    PutLe32(out, offset);
    offset += static_cast<uint32_t>(layer.size());
  }
  // The fifth offset is the end of the last layer: sizes 10, 4, 6 and 2 give 60, 70, 74, 80 and
  // 82.
  PutLe32(out, offset);
  for (const Bytes& layer : coded) out.insert(out.end(), layer.begin(), layer.end());
  return out;
}

}  // namespace kt::test
