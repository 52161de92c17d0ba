// The input of the play targets: parts, each but the last a u16 little-endian length and that many
// bytes (cut at the input's end), the last part the rest. Part 0 names what is played, one byte
// each; the others are the files it plays from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kt::fuzz {

struct Part {
  const uint8_t* data;
  size_t size;
};

inline std::vector<Part> SplitParts(const uint8_t* data, size_t size, int count) {
  std::vector<Part> parts;
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    if (i == count - 1) {
      parts.push_back({data + at, size - at});
      break;
    }
    size_t n = 0;
    if (size - at >= 2) {
      n = static_cast<size_t>(data[at] | data[at + 1] << 8);
      at += 2;
    } else {
      at = size;
    }
    if (n > size - at) n = size - at;
    parts.push_back({data + at, n});
    at += n;
  }
  return parts;
}

inline std::vector<uint8_t> JoinParts(const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i + 1 < parts.size()) {
      out.push_back(static_cast<uint8_t>(parts[i].size()));
      out.push_back(static_cast<uint8_t>(parts[i].size() >> 8));
    }
    out.insert(out.end(), parts[i].begin(), parts[i].end());
  }
  return out;
}

}  // namespace kt::fuzz
