// What a screen draws from one source, which a test can take away and give back: areas of an
// 8-bit picture whose index 0 draws nothing, or the glyphs of every font. A screen drawn with
// one source alone, compared with the screen drawn without any, gives the pixels that source
// draws; two sources must not draw the same pixel.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bmp.h"
#include "engine/font.h"

namespace kt::test {

struct Layer {
  std::string name;
  std::function<void(bool shown)> show;
};

inline Layer PictureAreas(const std::string& name, ImageRecord* picture, std::vector<std::array<int, 4>> areas) {
  auto saved = std::make_shared<std::vector<uint8_t>>();
  return {name, [=](bool shown) {
            if (!picture->pixels) return;
            const size_t size = static_cast<size_t>(picture->width) * picture->height;
            if (!shown) *saved = std::vector<uint8_t>(picture->pixels, picture->pixels + size);
            if (saved->size() != size) return;
            for (const auto& a : areas)
              for (int y = std::max(a[1], 0); y < std::min(a[1] + a[3], picture->height); ++y)
                for (int x = std::max(a[0], 0); x < std::min(a[0] + a[2], picture->width); ++x) {
                  const size_t i = static_cast<size_t>(y) * picture->width + x;
                  picture->pixels[i] = shown ? (*saved)[i] : 0;
                }
          }};
}

// The whole of an 8-bit picture.
inline Layer WholePicture(const std::string& name, ImageRecord* picture) {
  return PictureAreas(name, picture, {{0, 0, 1 << 14, 1 << 14}});
}

inline Layer FontGlyphs() {
  auto saved = std::make_shared<std::vector<std::vector<uint8_t>>>(kFontContextCount);
  return {"text", [=](bool shown) {
            for (int k = 0; k < kFontContextCount; ++k) {
              FontContext& f = FontContexts[k];
              if (!f.glyphs || f.size < 1) continue;
              const size_t size = static_cast<size_t>(GetFontRowBytes(f.size)) * f.size * f.count;
              if (!shown) (*saved)[k] = std::vector<uint8_t>(f.glyphs, f.glyphs + size);
              if (shown && (*saved)[k].size() == size) std::copy((*saved)[k].begin(), (*saved)[k].end(), f.glyphs);
              else if (!shown) std::fill_n(f.glyphs, size, 0);
            }
          }};
}

// A w x h buffer of 16-bit pixels as one value a position; empty when there is none.
inline std::vector<uint32_t> Positions(const uint16_t* pixels, int w, int h) {
  return pixels ? std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(w) * h) : std::vector<uint32_t>();
}

// The layers of one screen and the draw that renders it whole, as one value a position.
struct NumberRoom {
  std::vector<Layer> layers;
  std::function<std::vector<uint32_t>()> render;
  int width = 640;

  // The positions that the layers named `name` draw.
  std::vector<bool> DrawnBy(const std::string& name) {
    for (Layer& l : layers) l.show(false);
    const std::vector<uint32_t> none = render();
    for (Layer& l : layers)
      if (name == l.name) l.show(true);
    const std::vector<uint32_t> alone = render();
    for (Layer& l : layers)
      if (name != l.name) l.show(true);
    std::vector<bool> drawn(none.size());
    for (size_t i = 0; i < drawn.size() && i < alone.size(); ++i) drawn[i] = none[i] != alone[i];
    return drawn;
  }
  // The positions both draw, with the first few places; empty when none.
  std::string Overlap(const std::string& a, const std::string& b) {
    const std::vector<bool> first = DrawnBy(a), second = DrawnBy(b);
    if (std::count(first.begin(), first.end(), true) == 0) return a + " drew nothing";
    int n = 0;
    std::string places;
    for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
      if (!first[i] || !second[i]) continue;
      if (++n <= 4) places += " (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ")";
    }
    return n == 0 ? "" : std::to_string(n) + " pixels" + places;
  }
};

}  // namespace kt::test
