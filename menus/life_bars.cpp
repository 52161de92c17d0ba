#include "menus/life_bars.h"

#include <algorithm>

#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/draw_image.h"
#include "engine/sprite.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/stats.h"
#include "menus/menu_window.h"

namespace kt {

uint16_t* LifeBarBuffer = nullptr;
int32_t LifeBarHpDrain[3] = {};
int32_t LifeBarSpDrain[3] = {};
int32_t LifeBarDrainFrames = 0;

namespace {

// Cells of "LifeBar2.bmp".
constexpr int kFrameW = 140, kFrameH = 32;
constexpr int kHpRowX = 4, kHpRowY = 32, kHpBarH = 17;
constexpr int kHpDrainRowY = 52;
constexpr int kSpRowX = 4, kSpRowY = 72, kSpBarH = 10;
constexpr int kSpDrainRowY = 84;
constexpr int kPlateX = 80, kPlateY = 32, kPlateW = 40, kPlateH = 12;
// A walking-party slot's part of the strip begins 180 pixels after the one before.
constexpr int kSlotStep = 180;
constexpr int kNamedCharacters = 8;  // characters with a name plate

const ImageRecord& Sheet() { return MenuWindow[kLifeBarMenu].sheet; }

// The character of a walking-party slot in use, or -1.
int SlotCharacter(int slot) {
  if (slot < 0 || slot >= kFieldSlots || !FieldParty[slot].active) return -1;
  const uint32_t c = FieldParty[slot].character;
  return c < static_cast<uint32_t>(kCharacterCount) ? static_cast<int>(c) : -1;
}

// A w x h piece of the sheet from (sx, sy) into the strip at (dx, dy); the piece is cut to the
// sheet and the strip, so a small sheet draws only what it holds.
template <typename Blit>
void SheetPiece(int dx, int dy, int sx, int sy, int w, int h, Blit blit) {
  const ImageRecord& sheet = Sheet();
  if (!LifeBarBuffer || !sheet.pixels || !sheet.palette) return;
  if (!ClipImageRect(&sx, &sy, &w, &h, &dx, &dy, 0, 0, sheet.width, sheet.height)) return;
  blit(dx, dy, sx, sy, w, h);
}

void DrawPiece(int dx, int dy, int sx, int sy, int w, int h) {
  SheetPiece(dx, dy, sx, sy, w, h, [](int x, int y, int u, int v, int cw, int ch) {
    const ImageRecord& sheet = Sheet();
    BlitIndexed(LifeBarBuffer, x, y, kLifeBarStripWidth, kLifeBarStripHeight, cw, ch, sheet.pixels, u, v, sheet.width,
                sheet.palette, 0, nullptr);
  });
}

// Every non-zero pixel of the piece becomes the key colour in the strip.
void ErasePiece(int dx, int dy, int sx, int sy, int w, int h) {
  SheetPiece(dx, dy, sx, sy, w, h, [](int x, int y, int u, int v, int cw, int ch) {
    const ImageRecord& sheet = Sheet();
    BlitSilhouette(LifeBarBuffer, x, y, kLifeBarStripWidth, kLifeBarStripHeight, cw, ch, sheet.pixels, u, v,
                   sheet.width, LifeBarKeyColour(), nullptr);
  });
}

// Length in pixels of a bar of full length for value out of maximum (0 when the maximum is 0).
int BarLength(int value, int maximum, int full) {
  if (maximum <= 0) return 0;
  return std::clamp(value * full / maximum, 0, full);
}

void DrawNumbers(int slot, int c) {
  const StatBlock& st = CharacterTable[c].stats;
  const int x = 153 + kSlotStep * slot;
  SPR_DrawSmallText(LifeBarBuffer, x, 22, kLifeBarStripWidth, kLifeBarStripHeight, "%03d/%03d", st.hp, GetMaxHP(c));
  SPR_DrawSmallText(LifeBarBuffer, x, 32, kLifeBarStripWidth, kLifeBarStripHeight, "%03d/%03d", st.sp, GetMaxMP(c));
}

// A loss or gain scaled to drain units; 0 when the maximum is 0.
int32_t DrainUnits(int amount, int maximum, int full) {
  if (maximum <= 0) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(amount) * full / maximum);
}

// One frame of a bar's drain segment: the bar right of its length erased in the shape of the
// drain row, then drain / 1024 pixels of that row. Answers whether the drain still moves.
bool StepDrain(int32_t& drain, bool shrink, int value, int maximum, int full, int barX, int barY, int barH,
               int drainRowY) {
  const bool moving = drain > 1024;
  if (moving && shrink) drain = std::max(drain - 2048, 0);
  if (maximum > 0) {
    const int w = BarLength(value, maximum, full);
    ErasePiece(barX + w, barY, 4 + w, drainRowY, full - w, barH);
    const int segment = std::min(drain / 1024, full - w);
    DrawPiece(barX + w, barY, 4 + w, drainRowY, segment, barH);
  }
  return moving;
}

}  // namespace

uint16_t LifeBarKeyColour() { return MakeColor(8, 8, 8); }

void ToggleLifeBars() {
  MenuWindowRecord& r = MenuWindow[kLifeBarMenu];
  r.open = r.open ? 0 : 1;
  if (r.open) {
    r.shown = 1;
    r.PRM1 = 16;
    r.PRM2 = 32;
    r.PRM3 = kLifeBarHiddenY;
    r.PRM4 = 1;
  }
}

void ShowLifeBarsAtOnce() {
  MenuWindowRecord& r = MenuWindow[kLifeBarMenu];
  r.open = 1;
  r.shown = 1;
  r.PRM3 = kLifeBarShownY;
  RedrawLifeBars();
}

void HideLifeBarsAtOnce() {
  MenuWindowRecord& r = MenuWindow[kLifeBarMenu];
  r.open = 0;
  r.shown = 0;
  r.PRM3 = kLifeBarHiddenY;
}

void RedrawLifeBars() {
  AllocBuffer16(&LifeBarBuffer, kLifeBarStripWidth, kLifeBarStripHeight, LifeBarKeyColour());
  for (int s = 0; s < kFieldSlots; ++s) {
    const int c = SlotCharacter(s);
    if (c < 0) continue;
    const StatBlock& st = CharacterTable[c].stats;
    const int o = kSlotStep * s;
    DrawPiece(16 + o, 8, 0, 0, kFrameW, kFrameH);
    DrawPiece(54 + o, 10, kHpRowX, kHpRowY, BarLength(st.hp, GetMaxHP(c), kHpBarWidth), kHpBarH);
    DrawPiece(74 + o, 27, kSpRowX, kSpRowY, BarLength(st.sp, GetMaxMP(c), kSpBarWidth), kSpBarH);
    DrawNumbers(s, c);
    // The record may come from a save: only the playable characters have a plate.
    if (c < kNamedCharacters) DrawPiece(97 + o, 8, kPlateX, kPlateY + kPlateH * c, kPlateW, kPlateH);
  }
  LifeBarDrainFrames = 0;
}

void AddLifeBarDrain(int fieldSlot, int hpLost, int spLost) {
  const int c = SlotCharacter(fieldSlot);
  if (c < 0) return;
  // A member whose maximum is 0 has no bar to drain.
  LifeBarHpDrain[fieldSlot] += DrainUnits(hpLost, GetMaxHP(c), kHpDrainFull);
  LifeBarSpDrain[fieldSlot] += DrainUnits(spLost, GetMaxMP(c), kSpDrainFull);
  if (hpLost != 0 || spLost != 0) MenuWindow[kLifeBarMenu].PRM4 = 1;
  LifeBarDrainFrames = 0;
  if (!LifeBarBuffer) return;
  FillRectMem(LifeBarBuffer, 155 + kSlotStep * fieldSlot, 22, kLifeBarStripWidth, kLifeBarStripHeight, 42, 20,
              LifeBarKeyColour());
  DrawNumbers(fieldSlot, c);
}

void SubLifeBarDrain(int fieldSlot, int hpGained, int spGained) {
  const int c = SlotCharacter(fieldSlot);
  if (c < 0) return;
  LifeBarHpDrain[fieldSlot] = std::max(LifeBarHpDrain[fieldSlot] - DrainUnits(hpGained, GetMaxHP(c), kHpDrainFull), 0);
  LifeBarSpDrain[fieldSlot] = std::max(LifeBarSpDrain[fieldSlot] - DrainUnits(spGained, GetMaxMP(c), kSpDrainFull), 0);
}

void DrawPartyGauges(Surface* surface) {
  MenuWindowRecord& r = MenuWindow[kLifeBarMenu];
  const bool hold = LifeBarDrainFrames > kLifeBarDrainHold - 1;
  ++LifeBarDrainFrames;
  if (r.PRM4 && LifeBarBuffer) {
    bool moved = false;
    for (int s = 0; s < kFieldSlots; ++s) {
      const int c = SlotCharacter(s);
      if (c < 0) continue;
      const CharacterRecord& cr = CharacterTable[c];
      if (!cr.present) LifeBarHpDrain[s] = LifeBarSpDrain[s] = 0;
      const int o = kSlotStep * s;
      moved |= StepDrain(LifeBarHpDrain[s], hold, cr.stats.hp, GetMaxHP(c), kHpBarWidth, 54 + o, 10, kHpBarH,
                         kHpDrainRowY);
      moved |= StepDrain(LifeBarSpDrain[s], true, cr.stats.sp, GetMaxMP(c), kSpBarWidth, 74 + o, 27, kSpBarH,
                         kSpDrainRowY);
    }
    if (!moved) {
      r.PRM4 = 0;
      LifeBarDrainFrames = 0;
    }
  }
  if (!r.shown) return;
  // With EffectSkip the slide ends on its first frame.
  const int step = SettingsBlock.EffectSkip == 1 ? kLifeBarShownY - kLifeBarHiddenY + 1 : r.PRM1;
  if (r.open) {
    r.PRM3 = static_cast<int16_t>(std::min(r.PRM3 + step, kLifeBarShownY));
  } else {
    r.PRM3 = static_cast<int16_t>(r.PRM3 - step);
    if (r.PRM3 < kLifeBarHiddenY) {
      r.PRM3 = kLifeBarHiddenY;
      r.shown = 0;
    }
  }
  if (!LifeBarBuffer || !surface) return;
  DrawOnSurface(surface, false, [&](uint16_t* pixels, int pitch, int height) {
    Blit16Keyed(pixels, kLifeBarStripX, r.PRM3, pitch, height, kLifeBarStripWidth, kLifeBarStripHeight, LifeBarBuffer,
                0, 0, kLifeBarStripWidth, LifeBarKeyColour());
  });
}

}  // namespace kt
