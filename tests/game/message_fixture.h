// Shared by the message window and choice tests: a game folder with the pictures the window,
// the boxes and the popup load, the 20-dot font, and frame captures.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/text.h"
#include "game/choice.h"
#include "game/message.h"
#include "game/settings.h"
#include "maps/field_mode.h"
#include "platform/font.h"
#include "platform/headless/headless.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"

namespace kt::test {

// An 8-bit canvas over a palette whose index 0 is black (the key), 1-15 greys and 16-255 hues.
struct Canvas8 {
  int width, height;
  std::vector<uint8_t> pixels;
  Canvas8(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  void Set(int x, int y, int index) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(index);
  }
  void Fill(int x, int y, int w, int h, int index) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, index);
  }
  void Frame(int x, int y, int w, int h, int index) {
    Fill(x, y, w, 1, index);
    Fill(x, y + h - 1, w, 1, index);
    Fill(x, y, 1, h, index);
    Fill(x + w - 1, y, 1, h, index);
  }
};

inline std::vector<Rgb> HuePalette() {
  std::vector<Rgb> palette(256);
  for (int i = 1; i < 16; ++i) palette[i] = {uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17)};
  for (int i = 16; i < 256; ++i) {
    const int h = (i - 16) * 6 * 256 / 240, sector = h / 256, f = h % 256;
    const uint8_t up = uint8_t(f), down = uint8_t(255 - f);
    const Rgb table[6] = {{255, up, 0}, {down, 255, 0}, {0, 255, up}, {0, down, 255}, {up, 0, 255}, {255, 0, down}};
    palette[i] = table[sector % 6];
  }
  return palette;
}

// "win.bmp": a 24x24 frame of eight 8x8 tiles, white outside, a blue line inside.
inline Bytes WindowSkinBmp() {
  Canvas8 c(24, 24);
  c.Frame(0, 0, 24, 24, 15);
  c.Frame(1, 1, 22, 22, 8);
  c.Frame(2, 2, 20, 20, 16 + 150);
  for (int k = 0; k < 4; ++k) c.Fill(k % 2 ? 18 : 3, k / 2 ? 18 : 3, 3, 3, 16 + 40);
  return MakeBmp8(24, 24, c.pixels, HuePalette());
}

// "Botan.bmp": two 20x20 frames of a downward triangle, yellow and white.
inline Bytes KeyCursorBmp() {
  Canvas8 c(40, 20);
  for (int f = 0; f < 2; ++f)
    for (int y = 0; y < 6; ++y) c.Fill(20 * f + 4 + y, 6 + y + 2 * f, 12 - 2 * y, 1, f ? 15 : 16 + 40);
  return MakeBmp8(40, 20, c.pixels, HuePalette());
}

// "faceNNx.bmp": a w x h portrait: a hue band background and a round head.
inline Bytes FaceBmp(int w, int h, int hue) {
  Canvas8 c(w, h);
  for (int y = 0; y < h; ++y) c.Fill(0, y, w, 1, 16 + (hue + y) % 240);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = x - w / 2, dy = y - h / 2;
      if (dx * dx + dy * dy < (w / 3) * (w / 3)) c.Set(x, y, 12);
    }
  c.Frame(0, 0, w, h, 15);
  return MakeBmp8(w, h, c.pixels, HuePalette());
}

// "win01.bmp": a 544x132 frame picture, magenta inside its border so the map shows through.
inline Bytes FramePictureBmp() {
  Canvas8 c(544, 132);
  c.Fill(0, 0, 544, 132, 1);
  c.Frame(0, 0, 544, 132, 15);
  c.Frame(3, 3, 538, 126, 16 + 200);
  for (int y = 6; y < 126; ++y) c.Fill(6, y, 532, 1, 2);
  std::vector<Rgb> palette = HuePalette();
  palette[2] = {255, 0, 255};  // the window's key colour
  return MakeBmp8(544, 132, c.pixels, palette);
}

// "itmmrk.bmp": 20x20 icons, icon n in hue 24n with a white frame.
inline Bytes ItemIconsBmp() {
  Canvas8 c(480, 20);
  for (int n = 0; n < 24; ++n) {
    c.Fill(20 * n + 3, 3, 14, 14, 16 + (24 * n) % 240);
    c.Frame(20 * n + 2, 2, 16, 16, 15);
  }
  return MakeBmp8(480, 20, c.pixels, HuePalette());
}

// "Hdigit.bmp": seven-segment digits of 12x20 in row 0 and 10x12 in row 20, glyph pixels in
// indices 16-31, the gradient of number colour c at (c + 2) x 16.
inline Bytes DigitBmp() {
  Canvas8 c(300, 32);
  static const uint8_t segments[10] = {0x77, 0x24, 0x5D, 0x6D, 0x2E, 0x6B, 0x7B, 0x25, 0x7F, 0x6F};
  auto digit = [&](int x0, int y0, int w, int h, int d) {
    const int mid = (h - 2) / 2;
    auto bar = [&](int x, int y, int bw, int bh) {
      for (int j = 0; j < bh; ++j) c.Fill(x0 + x, y0 + y + j, bw, 1, 16 + 15 * (y + j) / (h - 1));
    };
    const uint8_t s = segments[d];
    if (s & 0x01) bar(1, 0, w - 3, 2);
    if (s & 0x02) bar(0, 0, 2, mid + 2);
    if (s & 0x04) bar(w - 3, 0, 2, mid + 2);
    if (s & 0x08) bar(1, mid, w - 3, 2);
    if (s & 0x10) bar(0, mid, 2, h - mid);
    if (s & 0x20) bar(w - 3, mid, 2, h - mid);
    if (s & 0x40) bar(1, h - 2, w - 3, 2);
  };
  for (int d = 0; d < 10; ++d) {
    digit(12 * d, 0, 12, 20, d);
    digit(10 * d, 20, 10, 12, d);
  }
  std::vector<Rgb> palette(256);
  const Rgb ends[8][2] = {{{255, 255, 255}, {120, 120, 120}}, {{255, 255, 0}, {160, 64, 0}},
                          {{255, 96, 96}, {128, 0, 0}},       {{96, 255, 96}, {0, 96, 0}},
                          {{96, 160, 255}, {0, 0, 128}},      {{255, 160, 255}, {96, 0, 96}},
                          {{160, 255, 255}, {0, 96, 96}},     {{240, 0, 240}, {255, 255, 255}}};
  auto mix = [](int a, int b, int i) { return uint8_t((a * (15 - i) + b * i) / 15); };
  for (int k = 0; k < 8; ++k)
    for (int i = 0; i < 16; ++i)
      palette[(k + 2) * 16 + i] = {mix(ends[k][0].r, ends[k][1].r, i), mix(ends[k][0].g, ends[k][1].g, i),
                                   mix(ends[k][0].b, ends[k][1].b, i)};
  for (int i = 0; i < 16; ++i) palette[16 + i] = palette[32 + i];
  return MakeBmp8(300, 32, c.pixels, palette);
}

// The pictures of the window, the boxes and the popup in "grpdata.pac"; a name listed in
// leaveOut is not written.
inline Bytes MessagePack(const std::vector<std::string>& leaveOut = {}) {
  PackWriter pack;
  auto add = [&](const std::string& name, const Bytes& data) {
    for (const std::string& n : leaveOut)
      if (n == name) return;
    pack.AddEntry(name, data);
  };
  add("win.bmp", WindowSkinBmp());
  add("Botan.bmp", KeyCursorBmp());
  add("win01.bmp", FramePictureBmp());
  add("itmmrk.bmp", ItemIconsBmp());
  add("Hdigit.bmp", DigitBmp());
  add("face000.bmp", FaceBmp(96, 96, 20));
  add("face051.bmp", FaceBmp(96, 96, 120));
  return pack.Build();
}

// The 20-dot font file, built once per test program and copied into every game folder.
inline void WriteFont20(const TempGameFolder& folder) {
  static Bytes font;
  if (font.empty()) {
    LoadFont(0, 20);
    font = folder.Read("dat/font20.dat");
    FreeFont(0);
  } else {
    folder.Write("dat/font20.dat", font);
  }
}

inline bool RealFace() { return platform::GlyphFaceFamily("굴림체") == "Baekmuk Gulim"; }

// The area of a surface as 8-bit RGB.
inline RgbPicture CaptureArea(Surface* surface, int x, int y, int w, int h) {
  SurfaceDesc d;
  if (LockSurface(surface, &d) != 0) return {};
  const int pitch = d.lPitch / 2;
  RgbPicture p = PictureFrom16(static_cast<const uint16_t*>(d.lpSurface) + y * pitch + x, pitch, w, h);
  UnlockSurface(surface);
  return p;
}

// A field-like backdrop: diagonal bands of colour over the whole surface.
inline void PaintBackdrop(Surface* surface) {
  for (int y = 0; y < 480; y += 16)
    for (int x = 0; x < 640; x += 16) {
      const int k = (x + y) / 16;
      FillSurfaceRectRgb(surface, x, y, 16, 16, 40 + (k * 13) % 80, 90 + (k * 7) % 60, 40 + (k % 3) * 20);
    }
}

inline ::testing::AssertionResult MatchesPicture(const RgbPicture& picture, const std::string& name) {
  return MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/game/" + name + ".png",
                              std::string(KT_BINARY_DIR) + "/" + name + "_actual.png");
}

// A game folder with the message pictures, the font and a display; the message system set up
// and the window skin loaded, as the field mode does.
class MessageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Write("grpdata.pac", MessagePack(LeftOut()));
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    InitFontSystem();
    WriteFont20(folder);
    SettingsBlock = {};
    SettingsBlock.MessageWait = 1;
    SettingsBlock.KeyMode = 3;
    ClearInputRecord(&PressedInput);
    ClearInputRecord(&HeldInput);
    for (uint32_t& r : FieldState.KeyRepeat) r = 0;
    ClearMouseRegions();
    MouseState = {};
    MouseRegionState = {};
    InitMessageSystem();
    LoadWindowSkin();
    SetWindowFrame(1, 0);
    ResetChoices();
  }
  void TearDown() override {
    ResetChoices();
    FreeMessageSystem();
    FreeWindowSkin();
    FreeFonts();
    ReleaseDisplay();
  }
  virtual std::vector<std::string> LeftOut() const { return {}; }

  TempGameFolder folder;
};

}  // namespace kt::test
