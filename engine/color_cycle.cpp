/*
 * Animates 256-entry tables of 16-bit colours in two ways, both held in fixed global slot arrays.
 * A cycle gets its range from SetColorCycleRange, which snapshots RawPalette colours, and its
 * timing and table from SetColorCycle; UpdateColorCycles then rewrites that range of the table at
 * each step. A fade is registered with start and end factors, and UpdateColorFades rescales a
 * saved copy of its table on each call. The target tables belong to the caller and must outlive
 * the slot's use of them.
 */
#include "engine/color_cycle.h"

#include <cstring>

#include "engine/blit.h"
#include "engine/bmp.h"
#include "engine/shell.h"
#include "engine/utils.h"

namespace kt {

ColorCycleRecord ColorCycle[kColorCycleSlots];
ColorFadeRecord ColorFade[kColorFadeSlots];

namespace {

ColorCycleRecord* CycleSlot(int slot) {
  if (slot < 0 || slot >= kColorCycleSlots) {
    ErrorPrint("팔레트 애니메이션 번호가 잘못되었습니다: %d\n", slot);
    return nullptr;
  }
  return &ColorCycle[slot];
}

ColorFadeRecord* FadeSlot(int slot) { return slot >= 0 && slot < kColorFadeSlots ? &ColorFade[slot] : nullptr; }

uint8_t FactorByte(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void ClearColorCycles() { std::memset(ColorCycle, 0, sizeof ColorCycle); }

void SetColorCycleRange(int slot, int first, int count) {
  ColorCycleRecord* c = CycleSlot(slot);
  if (!c) return;
  if (first < 0 || count < 1 || count > 256 || first + count > 256) {
    ErrorPrint("팔레트 애니메이션 범위가 잘못되었습니다: %d (%d, %d)\n", slot, first, count);
    return;
  }
  c->first = static_cast<uint32_t>(first);
  c->count = static_cast<uint32_t>(count);
  // The colours are converted now, so the wanted picture must be the last 8-bit one read; later
  // changes to RawPalette do not reach the slot.
  ConvertRawPalette(c->source, first, count);
}

void SetColorCycle(int slot, int delay, int mode, uint16_t* target) {
  ColorCycleRecord* c = CycleSlot(slot);
  if (!c) return;
  c->delay = static_cast<uint32_t>(delay);
  c->mode = static_cast<uint32_t>(mode);
  c->target = target;
  c->position = 0;
  c->counter = 0;
}

uint32_t SwapColorCycleMode(int slot, int mode) {
  ColorCycleRecord* c = CycleSlot(slot);
  if (!c) return 0;
  const uint32_t old = c->mode;
  c->mode = static_cast<uint32_t>(mode);
  return old;
}

void UpdateColorCycles() {
  for (ColorCycleRecord& c : ColorCycle) {
    if (c.mode == 0) continue;
    // With delay 3 the counter goes 0, 1, 2 and the third update steps. A paused slot stops
    // counting at delay - 1, so it steps on the first update after it resumes.
    if (c.counter + 1 < c.delay) {
      ++c.counter;
      continue;
    }
    if (c.mode != 1 && c.mode != 2) continue;  // paused: the counter stays
    // A slot whose range was never set (or was refused) has nothing to rotate.
    if (c.count == 0 || !c.target) continue;
    const uint32_t n = c.count;
    // The source is laid down in reverse, starting at the rotation. With n = 4 and position 1,
    // entries first + 1, + 2, + 3, + 0 receive source[3], [2], [1], [0].
    for (uint32_t i = 0; i < n; ++i) c.target[c.first + (c.position + i) % n] = c.source[n - 1 - i];
    if (c.mode == 1)
      c.position = static_cast<uint8_t>((c.position + 1u) % n);
    else
      c.position = static_cast<uint8_t>(c.position == 0 ? n - 1 : c.position - 1u);
    c.counter = 0;
  }
}

int RegisterColorFade(int slot, int id, uint32_t param, int fromR, int fromG, int fromB, int toR, int toG, int toB,
                      int duration, uint16_t* target) {
  ColorFadeRecord* f = FadeSlot(slot);
  if (!f) {
    ErrorPrint("페이드　번호도　넘었구．(%d)\n", slot);
    return 0;
  }
  // Only a running fade blocks the slot; one in state 2 may be replaced at once.
  if (f->state == 1) {
    ErrorPrint("페이드　처리도　이중등록했구．(%d)\n", slot);
    return 0;
  }
  f->state = 1;
  f->id = static_cast<uint8_t>(id);
  f->param = param;
  f->from[0] = static_cast<uint32_t>(fromR), f->from[1] = static_cast<uint32_t>(fromG);
  f->from[2] = static_cast<uint32_t>(fromB);
  f->to[0] = static_cast<uint32_t>(toR), f->to[1] = static_cast<uint32_t>(toG), f->to[2] = static_cast<uint32_t>(toB);
  f->duration = duration < 1 ? 1u : static_cast<uint32_t>(duration);
  f->frame = 0;
  f->target = target;
  // Every step scales this untouched copy, because scaling the target again and again would
  // compound the factors.
  if (target) std::memcpy(f->sourceColours, target, sizeof f->sourceColours);
  return 1;
}

void UpdateColorFades() {
  for (ColorFadeRecord& f : ColorFade) {
    // State 2 lasts from the finishing update to the next one, so GetColorFadeState must be polled
    // in between to see it.
    if (f.state == 2) {
      f.state = 0;
      continue;
    }
    if (f.state != 1) continue;
    ++f.frame;
    const int64_t duration = f.duration < 1 ? 1 : f.duration;
    uint8_t factor[3];
    for (int c = 0; c < 3; ++c) {
      const int64_t from = static_cast<int32_t>(f.from[c]), to = static_cast<int32_t>(f.to[c]);
      // From 128 to 0 over 4 frames gives 96, 64, 32, 0. The 64-bit product cannot overflow, and
      // FactorByte clamps ends outside 0..255.
      factor[c] = FactorByte(from + static_cast<int64_t>(f.frame) * (to - from) / duration);
    }
    if (f.target) ScaleColorTable(f.sourceColours, f.target, factor[0], factor[1], factor[2]);
    if (f.frame >= duration) f.state = 2;
  }
}

int GetColorFadeState(int slot) {
  const ColorFadeRecord* f = FadeSlot(slot);
  return f ? f->state : 0;
}

void ScaleColorTable(const uint16_t* in, uint16_t* out, uint8_t r, uint8_t g, uint8_t b) {
  if (!in || !out) return;
  MakeTonedPalette(out, in, r, g, b);
}

void PauseColorCycle(int slot) {
  ColorCycleRecord* c = CycleSlot(slot);
  // An off slot stays off; otherwise the low bits keep the direction, for example 2 becomes
  // 0x8002.
  if (c && c->mode != 0) c->mode |= kColorCyclePaused;
}

void LoadColorCycleTable(int slot, const uint16_t* colours) {
  ColorCycleRecord* c = CycleSlot(slot);
  if (c && c->target && colours) std::memcpy(c->target, colours, 256 * sizeof(uint16_t));
}

ColorFadeRecord* GetColorFade(int slot) { return FadeSlot(slot); }

void SetColorFadeSource(int slot, const uint16_t* colours) {
  ColorFadeRecord* f = FadeSlot(slot);
  if (f && colours) std::memcpy(f->sourceColours, colours, sizeof f->sourceColours);
}

}  // namespace kt
