// ".msa" animation files in memory, with their images from a pack, then four of their animations
// played for a while by the interpreter and drawn by the sprite renderer in the draw modes the
// input's last byte picks. The loaders' file steps are the pack's and the file layer's.
#include <cstdint>
#include <vector>

#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/msa_writer.h"

namespace {

constexpr int kSlot = 10;
constexpr int kFrames = 8;

// The image every file may name: "a.bmp", 64 x 32 with a palette, in "f.pac".
bool Start() {
  if (kt::test::StartSpriteSystem() != 1) return false;
  std::vector<uint8_t> pixels(64 * 32);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  std::vector<kt::test::Rgb> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 64};
  const kt::test::Bytes bmp = kt::test::MakeBmp8(64, 32, pixels, palette);
  kt::fuzz::WritePackWithEntry("f.pac", "a.bmp", bmp.data(), bmp.size());
  return true;
}

// Four sprite animations over the slot's first animations, stepped and drawn for some frames.
void Play(uint8_t variety) {
  const int animes = kt::SPR_GetAnimeCount(kSlot);
  if (animes <= 0) return;
  static const int kModes[8] = {0, 1, 8, 16, 0x20, 0x100, 0x800, 0x2000};
  for (int i = 0; i < 4; ++i) {
    kt::SPR_SetSpriteAnime2(i, 100 + 120 * i, 300, i * 4, kSlot, i % animes);
    kt::SPR_SetSpriteAnimeMode(i, (variety & 0x40) && i == 3 ? 2 : kModes[(variety + i) & 7]);
  }
  if (variety & 0x80) kt::SPR_SetSpriteAnimeScale(0, 37, 200);
  for (int frame = 0; frame < kFrames; ++frame) {
    kt::SPR_UpdateSpriteAnimes();
    kt::SPR_DrawSprites();
  }
  for (int i = 0; i < 4; ++i) kt::SPR_DeleteSpriteAnime(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  static bool once = Start();
  if (!once) return 0;
  const uint8_t variety = size > 0 ? data[size - 1] : 0;
  kt::LoadMsaBuffer(data, static_cast<uint32_t>(size), "f.pac", kSlot, variety & 1 ? 100 : 5000);
  Play(variety);
  kt::SPR_FreeMsa(kSlot, 1);
  kt::fuzz::EndRun();
  return 0;
}
