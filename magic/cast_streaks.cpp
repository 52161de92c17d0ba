/*
 * Keeps a fixed pool of streaks and draws them as they shrink towards a centre. The spawn
 * functions fill free entries through AddCastStreak, and DrawCastStreaks derives each position
 * from the entry's frame count alone, draws it, advances the count and frees the entry once its
 * distance drops below 0. Since drawing also advances, it has to run once per frame.
 */
#include "magic/cast_streaks.h"

#include <algorithm>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "engine/blit.h"
#include "engine/blit_indexed.h"
#include "magic/cast_results.h"
#include "magic/magic_cast.h"
#include "platform/clock.h"
#include "platform/system.h"

namespace kt {

CastStreakRecord CastStreak[kCastStreakCount] = {};
uint16_t CastStreakColourA = 0, CastStreakColourB = 0;

namespace {

constexpr int kDotTail = 4;  // tails below this are dots
constexpr int kDotSize = 5;
constexpr int kScreenW = 640, kScreenH = 480;

// The point at distance r from the centre in the streak's direction.
void StreakPoint(const CastStreakRecord& s, int r, int* x, int* y) {
  *x = s.centreX + ((r * SineTable[s.angle + 64]) >> 12);
  *y = s.centreY + ((r * SineTable[s.angle]) >> 12);
}

// The dot's picture cell by its distance.
int DotCell(int r) { return r <= 16 ? 24 : r <= 48 ? 16 : 8; }

void DrawDot(const SurfaceDesc& d, int x, int y, int r) {
  const ImageRecord& p = MagicMarkerPicture;
  const int s = DotCell(r);
  // The 5-pixel dot must lie wholly inside the picture. The cell depends on the distance: at r =
  // 40 it starts at column 16.
  if (!p.pixels || !p.palette || p.width < s + kDotSize || p.height < kDotSize) return;
  const Rect clip = {0, 0, std::min(kScreenW, static_cast<int>(d.dwWidth)), std::min(kScreenH, static_cast<int>(d.dwHeight))};
  BlitIndexedAdd(static_cast<uint16_t*>(d.lpSurface), x, y, d.lPitch / 2, static_cast<int>(d.dwHeight), kDotSize,
                 kDotSize, p.pixels, s, 0, p.width, p.palette, 0, &clip);
}

}  // namespace

void ClearCastStreaks() {
  for (CastStreakRecord& s : CastStreak) s.used = 0;
}

// Both sets of names work on the same pool, so clearing through one also removes streaks added
// through the other.
void ClearStreakParticles() { ClearCastStreaks(); }

// Takes the first free entry; when all 256 are in use the new streak is dropped silently. angle is
// cut to 8 bits, so 256 equals 0.
void AddCastStreak(int centreX, int centreY, int radius, int tail, int angle, int value) {
  for (CastStreakRecord& s : CastStreak) {
    if (s.used) continue;
    s = {1, centreX, centreY, radius, tail, static_cast<uint8_t>(angle), 0, static_cast<uint16_t>(value)};
    return;
  }
}

void AddStreakParticle(int centreX, int centreY, int radius, int tail, int angle, int value) {
  AddCastStreak(centreX, centreY, radius, tail, angle, value);
}

void SetCastStreakColours(uint16_t colourA, uint16_t colourB) {
  CastStreakColourA = colourA;
  CastStreakColourB = colourB;
}

void SetStreakParticleColours(uint16_t colourA, uint16_t colourB) { SetCastStreakColours(colourA, colourB); }

void DrawCastStreaks(Surface* surface) {
  for (CastStreakRecord& s : CastStreak) {
    if (!s.used) continue;
    const int t = s.frame;
    const bool dot = s.tail < kDotTail;
    // Dots close in at a steady 8 pixels a frame: from 128 they reach 0 at frame 16. Lines speed
    // up, with 10 * t / 15 in whole numbers: from 480, frame 10 gives 480 - 10 * 6 = 420, frame 26
    // gives 38, and at frame 27 the entry is freed.
    const int r = dot ? s.radius - 8 * t : s.radius - t * (10 * t / 15);
    if (r < 0) {
      s.used = 0;
      continue;
    }
    int hx = 0, hy = 0, fx = 0, fy = 0;
    // StreakPoint reads the cosine 64 steps, a quarter turn, further on in SineTable, so the table
    // must reach index 319.
    StreakPoint(s, r, &hx, &hy);
    // The inner end stops at the centre, so a line with r = 100 and tail 128 is drawn just 100
    // long.
    if (!dot) StreakPoint(s, std::max(0, r - s.tail), &fx, &fy);
    SurfaceDesc d;
    // If the lock fails, this streak and the later ones keep their frame and go on from there next
    // time.
    if (LockSurface(surface, &d) != 0) return;
    ++s.frame;
    if (dot) {
      DrawDot(d, hx, hy, r);
    } else {
      uint16_t* pixels = static_cast<uint16_t*>(d.lpSurface);
      const int pitch = d.lPitch / 2, height = static_cast<int>(d.dwHeight);
      DrawLineAdd(pixels, hx, hy, fx, fy, pitch, height, CastStreakColourA);
      DrawLineAdd(pixels, hx + 1, hy + 1, fx + 1, fy + 1, pitch, height, CastStreakColourA);
    }
    UnlockSurface(surface);
  }
}

void DrawStreakParticles(Surface* surface) { DrawCastStreaks(surface); }

void SpawnCastParticlesAt(int x, int y) {
  y -= 64;
  platform::SeedRandom(platform::TimeMs());
  for (int i = 0; i < 2; ++i) {
    // The angle is drawn into a local first, because C++ does not fix the order in which arguments
    // are evaluated.
    const int angle = platform::RandomMod(256);
    AddCastStreak(x, y, 128, 3, angle, platform::RandomMod(65535));
  }
  for (int i = 0; i < 2; ++i) {
    const int tail = 128 + platform::RandomMod(64);
    AddCastStreak(x, y, 480, tail, platform::RandomMod(256), 0xFFFF);
  }
}

void SpawnCastParticles() {
  int x = 0, y = 0;
  if (MagicCast.casterKind & 1)
    GetMonsterScreenPos(MagicCast.caster, &x, &y);
  else
    GetCharScreenPos(CastCharacter(), &x, &y);
  SpawnCastParticlesAt(x, y);
}

}  // namespace kt
