/*
 * Colours, duplicates and freezes parts of the scene for the technique routines. Colour fades are
 * started once, advanced together by StepColourFades, and read or applied as a tint by mask.
 * Afterimage groups copy a source sprite into their own range of sprite ids, where
 * StepEffectSpriteGroups moves, dims and finally deletes the copies. The backdrop is a small state
 * machine: step 1 captures the scene without party and monsters, step 2 paints it back on each
 * draw, step 3 releases the buffer. All state lives in file-wide tables, so callers share the
 * slots by number.
 */
#include "techniques/tech_visuals.h"

#include <cstdlib>
#include <cstring>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "game/party.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_renderer.h"
#include "maps/trap_effects.h"
#include "techniques/party_tech.h"

namespace kt {

ColourFadeRecord ColourFades[kColourFadeCount] = {};
EffectGroupRecord EffectGroups[kEffectGroupCount] = {};

const TechFadeColour TechFadeColours[8] = {
    {136, 136, 192}, {136, 192, 136}, {192, 136, 136}, {64, 64, 64},
    {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128},
};

namespace {

constexpr int kScreenMask = 63;
constexpr int kScreenWidth = 640, kScreenHeight = 480;

int BackdropStep = 0;
// Owned here: allocated at backdrop step 1 and freed at step 3, or before a new capture. Rows are
// 640 pixels of 16 bits whatever the surface's pitch.
uint16_t* BackdropBuffer = nullptr;

bool ValidFade(int n) { return n >= 0 && n < kColourFadeCount; }
bool ValidGroup(int g) { return g >= 0 && g < kEffectGroupCount; }

int Lerp(int a, int b, int t, int n) { return a + (b - a) * t / n; }

void ReleaseEntries(EffectGroupRecord& group) {
  std::free(group.entries);
  group.entries = nullptr;
}

// The brightness goes back to neutral before the sprite is deleted, so the dimming does not stay
// with the id.
void FreeEntry(int g, int i) {
  AfterimageEntry& e = EffectGroups[g].entries[i];
  e.used = 0;
  e.age = 0;
  const int id = kEffectGroupSprite + kEffectGroupEntries * g + i;
  SPR_SetSpriteAnimeBright2(id, 128, 128, 128);
  SPR_DeleteSpriteAnime(id);
}

// Copies between the whole surface and the backdrop buffer; false when it cannot be locked.
bool CopySurface(Surface* surface, bool toBuffer) {
  SurfaceDesc d;
  if (!surface || LockSurface(surface, &d) != 0) return false;
  const int pitch = d.lPitch / 2;
  const int w = static_cast<int>(d.dwWidth) < kScreenWidth ? static_cast<int>(d.dwWidth) : kScreenWidth;
  // Clamped to the buffer's size; a smaller surface fills only part of each saved row.
  const int h = static_cast<int>(d.dwHeight) < kScreenHeight ? static_cast<int>(d.dwHeight) : kScreenHeight;
  uint16_t* pixels = static_cast<uint16_t*>(d.lpSurface);
  for (int y = 0; y < h; ++y) {
    uint16_t* row = pixels + y * pitch;
    uint16_t* saved = BackdropBuffer + y * kScreenWidth;
    if (toBuffer)
      std::memcpy(saved, row, 2 * w);
    else
      std::memcpy(row, saved, 2 * w);
  }
  UnlockSurface(surface);
  return true;
}

}  // namespace

void TintTechScene(int mask, int r, int g, int b) {
  // Bit 0x80 means reset: the given colour is ignored and the chosen groups return to neutral.
  if (mask & 0x80) r = g = b = 128;
  if (mask == kScreenMask) {
    // The screen tint has another scale, where neutral 128 becomes 100 and 64 becomes 50.
    SetScreenTint(r * 100 / 128, r * 100 / 128, r * 100 / 128);
    return;
  }
  TintPartySprites(mask & 7, r, g, b);
  if (mask & 0x08) TintMonsterSprites(r, g, b);
  if (mask & 0x10) SetMapTint(r, g, b);
  if (mask & 0x20) TintMapObjectSprites(r, g, b);
}

void TintPartySprites(int mask, int r, int g, int b) {
  // While a technique runs, its actor keeps its own brightness, whatever the mask says.
  const int actor = IsTechRunning() ? TechActorSlot() : -1;
  for (int s = 0; s < kFieldSlots; ++s)
    if ((mask >> s) & 1 && FieldParty[s].active && s != actor) SPR_SetSpriteAnimeBright2(s, r, g, b);
}

void TintMonsterSprites(int r, int g, int b) {
  for (int m = 0; m < kMonsterCount; ++m) {
    if (!Monsters[m].active) continue;
    int x = 0, y = 0;
    GetMonsterScreenPos(m, &x, &y);
    if (0 < x && x < 656 && 0 < y && y < 544) SPR_SetSpriteAnimeBright2(kMonsterSpriteAnime + m, r, g, b);
  }
}

void MakeColour(FadeColour* destination, int r, int g, int b) {
  if (!destination) return;
  *destination = {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 0};
}

void StartColourFade(int n, const FadeColour& from, const FadeColour& to, int frames) {
  if (!ValidFade(n)) return;
  ColourFadeRecord& f = ColourFades[n];
  // On a running fade the call only stops it and ignores the new colours. Starting it anew takes a
  // second call.
  if (f.active & 1) {
    f.active = 0;
    f.flags = 0;
    f.counter = 0;
    return;
  }
  // A run of 0 frames would divide by 0: it lasts one.
  f = {1, from, to, from, frames < 1 ? 1 : frames, 0, 0};
}

// A run shows t = 0 to n - 1 and leaves the end colour to the first frame of the way back: 128 to
// 64 in 4 frames gives 128, 112, 96, 80, then 64, 80, 96, 112.
void StepColourFades() {
  for (ColourFadeRecord& f : ColourFades) {
    if (!(f.active & 1)) continue;
    const int t = f.counter, n = f.frames;
    const bool back = f.flags & 1;
    const FadeColour& a = back ? f.to : f.from;
    const FadeColour& b = back ? f.from : f.to;
    f.current = {static_cast<uint8_t>(Lerp(a.b, b.b, t, n)), static_cast<uint8_t>(Lerp(a.g, b.g, t, n)),
                 static_cast<uint8_t>(Lerp(a.r, b.r, t, n)), 0};
    f.counter = t + 1;
    if (t + 1 < n) {
      // Bit 7 lasts for one step only, while bit 0 keeps the direction.
      f.flags &= ~0x80u;
    } else {
      f.counter = 0;
      // Ending a forward run sets bit 0, so the next one goes backwards, and the other way round.
      // The fade swings until it is stopped.
      f.flags = back ? 0x80u : 0x81u;
    }
  }
}

// Answers 1 when the last step ended the forward run, 2 when it ended the backward run, otherwise
// 0. A cleared slot hands out 0, 0, 0 and not neutral, so start the fade first.
int GetColourFade(int n, int* r, int* g, int* b) {
  if (!ValidFade(n)) return 0;
  const ColourFadeRecord& f = ColourFades[n];
  if (r) *r = f.current.r;
  if (g) *g = f.current.g;
  if (b) *b = f.current.b;
  if ((f.flags & 0x81) == 0x81) return 1;
  if ((f.flags & 0x81) == 0x80) return 2;
  return 0;
}

int ApplyColourFade(int mask, int n) {
  int r = 128, g = 128, b = 128;
  const int answer = GetColourFade(n, &r, &g, &b);
  TintTechScene(mask, r, g, b);
  return answer;
}

void StopColourFades() {
  for (ColourFadeRecord& f : ColourFades) f = {};
}

// The meaning of a and b depends on the group. On a free group they are the source sprite and the
// number of entries, at most 16. On a group in use they are the movement per step of one new
// afterimage, which is skipped when no entry is free.
void AllocEffectGroup(int g, int a, int b) {
  if (!ValidGroup(g)) return;
  EffectGroupRecord& group = EffectGroups[g];
  if (group.flags == 0) {
    const int capacity = b < 0 ? 0 : b > kEffectGroupEntries ? kEffectGroupEntries : b;
    ReleaseEntries(group);
    group.flags = 1;
    group.capacity = static_cast<uint8_t>(capacity);
    group.source = static_cast<int16_t>(a);
    group.entries = static_cast<AfterimageEntry*>(std::calloc(capacity ? capacity : 1, sizeof(AfterimageEntry)));
    return;
  }
  for (int i = 0; i < group.capacity; ++i) {
    AfterimageEntry& e = group.entries[i];
    if (e.used) continue;
    e = {1, static_cast<int16_t>(a), static_cast<int16_t>(b), 0};
    // Groups 0 and 1 reach into ids 578 to 603, which the target choice uses for its cursor and
    // marks.
    const int id = kEffectGroupSprite + kEffectGroupEntries * g + i;
    SPR_CopySpriteAnime(id, group.source);
    SPR_SetSpriteAnimeFlags(id, 0);
    SPR_SetSpriteAnimePri(id, 32);
    SPR_SetSpriteAnimeLayer(id, 32);
    SPR_SetSpriteAnimeMode(id, 0x800);
    return;
  }
}

void FreeEffectGroup(int g) {
  if (!ValidGroup(g) || EffectGroups[g].flags == 0) return;
  EffectGroupRecord& group = EffectGroups[g];
  // The sprites must go first, since the entries tell which ids are in use.
  for (int i = 0; i < group.capacity; ++i)
    if (group.entries[i].used) FreeEntry(g, i);
  ReleaseEntries(group);
  group = {};
}

void HoldEffectGroup(int g) {
  if (ValidGroup(g) && EffectGroups[g].flags) EffectGroups[g].flags |= 0x80;
}

void StepEffectSpriteGroups() {
  for (int g = 0; g < kEffectGroupCount; ++g) {
    EffectGroupRecord& group = EffectGroups[g];
    if (!group.flags) continue;
    for (int i = 0; i < group.capacity; ++i) {
      AfterimageEntry& e = group.entries[i];
      if (!e.used) continue;
      const int id = kEffectGroupSprite + kEffectGroupEntries * g + i;
      ++e.age;
      // A held group stops moving, but its afterimages still age and vanish.
      if (!(group.flags & 0x80)) {
        int x = 0, y = 0, anime = 0;
        SPR_GetSpriteAnime(id, &x, &y, &anime);
        SPR_SetSpriteAnimePos(id, x + e.dx, y + e.dy, 0);
      }
      // Red and green fall by 8 per step while blue stays, so the copies turn blue. With capacity
      // 4 they reach 96 at age 4 and are deleted in that same step.
      SPR_SetSpriteAnimeBright2(id, 128 - 8 * e.age, 128 - 8 * e.age, 128);
      SPR_SetSpriteAnimePri(id, 100 - e.age);
      if (e.age >= group.capacity) FreeEntry(g, i);
    }
  }
}

// Angles grow from right over down (64), left (128) and up (192), with y pointing down. Within an
// eighth the angle is linear: dx 10, dy 5 gives 32 * 5 / 10 = 16. Right is 256 when dy is 0, but 0
// for a slight slope such as 100, 1. Equal points give 192.
int GetDirection256(int x0, int y0, int x1, int y1) {
  const int dx = x1 - x0, dy = y1 - y0;
  const int a = std::abs(dx), b = std::abs(dy);
  if (dx == 0) return dy > 0 ? 64 : 192;
  if (dy == 0) return dx > 0 ? 256 : 128;
  if (dx > 0 && dy > 0) return a == b ? 32 : b < a ? 32 * b / a : 64 - 32 * a / b;
  if (dx < 0 && dy > 0) return a == b ? 96 : b < a ? 128 - 32 * b / a : 64 + 32 * a / b;
  if (dx < 0) return a == b ? 160 : b < a ? 128 + 32 * b / a : 192 - 32 * a / b;
  return a == b ? 224 : b < a ? 256 - 32 * b / a : 192 + 32 * a / b;
}

void DrawTechBackdrop(Surface* surface) {
  switch (BackdropStep) {
    case 1:
      CaptureSceneLayers(surface);
      std::free(BackdropBuffer);
      BackdropBuffer = static_cast<uint16_t*>(std::calloc(kScreenWidth * kScreenHeight, 2));
      // On failure the step stays 1, so the next draw tries the capture again.
      if (!BackdropBuffer || !CopySurface(surface, true)) return;
      ClearDrawList();
      BackdropStep = 2;
      return;
    case 2:
      if (BackdropBuffer) CopySurface(surface, false);
      return;
    case 3:
      std::free(BackdropBuffer);
      BackdropBuffer = nullptr;
      BackdropStep = 0;
      return;
    default: return;
  }
}

void CaptureSceneLayers(Surface* surface) {
  // Party and monsters are hidden only while the map and the other sprites are drawn, which keeps
  // them out of the saved picture.
  SetPartySpritesVisible(-2, 0);
  for (int m = 0; m < kMonsterCount; ++m) SetMonsterVisible(m, 0);
  PresentMapView(surface);
  SPR_DrawSprites();
  SetPartySpritesVisible(-2, 1);
  for (int m = 0; m < kMonsterCount; ++m) SetMonsterVisible(m, 1);
}

void DrawTechSpritesNow() {
  for (int id = 627; id <= 635; ++id) SPR_DrawSpriteAnimeNow(id);
  for (int s = 0; s < kFieldSlots; ++s) SPR_DrawSpriteAnimeNow(s);
  for (int m = 0; m < kMonsterCount; ++m) SPR_DrawSpriteAnimeNow(kMonsterSpriteAnime + m);
}

void SetTechBackdropStep(int step) { BackdropStep = step; }

int GetTechBackdropStep() { return BackdropStep; }

}  // namespace kt
