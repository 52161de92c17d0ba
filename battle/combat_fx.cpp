/*
 * Draws the numbers and labels of a fight, plays the hit animations and clears the shared combat
 * records. LoadBattleGraphics brings in the label sheet and the effect animations and then resets
 * the fight. The per-frame drawing changes no combat state: it reads the hit sequences, hit
 * targets and weapon attack, works out a position, style and value, and hands them to
 * DrawBattleNumber, which locks the surface for that one number. A missing sheet or animation is
 * reported at loading and later simply shows nothing.
 */
#include "battle/combat_fx.h"

#include <cstdio>

#include "battle/damage.h"
#include "battle/hit_sequences.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/weapon_attack.h"
#include "engine/anime.h"
#include "engine/blit_indexed.h"
#include "engine/digit_font.h"
#include "engine/sound.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "platform/system.h"

namespace kt {

ImageRecord BattleIcons = {};
// Graphics used so far by the loaded effects; LoadHitEffects adds it to kHitEffectGraphic to find
// where the next effect's graphics begin.
int32_t HitEffectGraphicCount = 0;

namespace {

// Goes up by one at each reset and is not cleared by it, so a caller that kept an earlier value
// can tell that a reset has happened since.
uint32_t CombatResets = 0;

struct HitReserveRecord {
  uint32_t active;
  int32_t a, b;
  int32_t values[3];
};
HitReserveRecord HitReserve = {};

struct Region {
  int x, y, w, h;
};
// Areas of the label sheet in pixels. Together they need a sheet of at least 80 by 48: the gold
// icon ends at x = 64 + 16 and the instant-kill label at y = 32 + 16.
constexpr Region kMissMark = {48, 16, 32, 16};
constexpr Region kInstantKillLabel = {0, 32, 60, 16};
constexpr Region kDamageLabel = {0, 16, 36, 16};
constexpr Region kExpIcon = {48, 0, 16, 16};
constexpr Region kGoldIcon = {64, 0, 16, 16};
constexpr Region kLevelUpLabel = {0, 0, 48, 16};

// The locked surface as a 16-bit picture.
struct Canvas {
  // Borrows the memory of the locked surface, so it must not be used after UnlockSurface. The
  // pitch counts 16-bit pixels, not bytes.
  ImageRecord image;
  int pitch;
};

void DrawIcon(Canvas& c, const Region& r, int x, int y) {
  const ImageRecord& b = BattleIcons;
  // Without this test a sheet that failed to load, or one too small for the area, would make the
  // blit read outside its pixels.
  if (!b.pixels || !b.palette || r.x + r.w > b.width || r.y + r.h > b.height) return;
  BlitIndexed(Pixels16(c.image), x, y, c.pitch, c.image.height, r.w, r.h, b.pixels, r.x, r.y, b.width, b.palette, 0,
              nullptr);
}

// Decimal digits of a value, from 1 to kMaxDigits: 250 shrinks to 25 and then 2, which gives 3.
// Zero and negative values give 1.
int DigitsOf(int value) {
  int n = 1;
  for (int v = value; v >= 10 && n < kMaxDigits; v /= 10) ++n;
  return n;
}

// The style indexes the table unchecked, so it must be 0-3; DrawOnCanvas tests that before
// calling.
void NumberColour(int style) {
  static constexpr int kGradients[4][6] = {
      {255, 255, 255, 128, 128, 128}, {0, 255, 0, 128, 255, 128}, {200, 0, 200, 128, 0, 128}, {0, 0, 255, 0, 0, 128}};
  const int* g = kGradients[style];
  SetCustomColour(g[0], g[1], g[2], g[3], g[4], g[5]);
}

void DrawOnCanvas(Canvas& c, int x, int y, int style, int value) {
  // Tested before the style, so -1 gives the miss mark in every style and can't appear as a
  // number.
  if (value == -1) {
    DrawIcon(c, kMissMark, x, y);
    return;
  }
  if (style >= 0 && style <= 3) {
    NumberColour(style);
    SetNumberStyle(10, 3, 0, kCustomNumberColour);
    SetNumberLayout(10, 3, 0);
    DrawNumber(&c.image, x + 17, y, value, 2);
    return;
  }
  if (style == 4) {
    DrawIcon(c, kInstantKillLabel, x, y);
    return;
  }
  if (style < 5 || style > 8) return;
  // Styles 5-8 snap to columns 64 pixels wide that start at 32: x = 200 gives 168 / 64 = 2 and so
  // column 160.
  const int column = ((x - 32) / 64) * 64 + 32;
  const int n = DigitsOf(value < 0 ? 0 : value);
  if (style == 8) {
    DrawIcon(c, kLevelUpLabel, column + 8, y);
    return;
  }
  if (style == 5) {
    // Label and digits are centred as one block of 38 pixels plus 10 per digit. Three digits make
    // 68, so in column 160 the label starts at 158 and the digits at 196.
    const int lx = column + (64 - (10 * n + 38)) / 2;
    DrawIcon(c, kDamageLabel, lx, y);
    SetNumberStyle(10, n, 0, 0);
    SetNumberLayout(10, n, 0);
    DrawNumber(&c.image, lx + 38, y - 3, value, 2);
    return;
  }
  // The icon takes 16 of the column's 64 pixels, which leaves 48 to centre the digits in; with
  // three digits the icon starts 9 pixels into the column.
  const int ix = column + (48 - 10 * n) / 2;
  DrawIcon(c, style == 6 ? kExpIcon : kGoldIcon, ix, y);
  SetNumberStyle(10, n, 0, 0);
  DrawNumber(&c.image, ix + 16, y - 5, value, 2);
}

void PlayEffectSprite(int id, int x, int y, int z, int effect, int layer) {
  // The id may still be showing an earlier hit, so that one is deleted and the new effect takes
  // its place from the start.
  SPR_DeleteSpriteAnime(id);
  SPR_SetSpriteAnime2(id, x, y, z, kHitEffectSlot + effect, 0);
  SPR_SetSpriteAnimeFlags(id, kEndDelete);
  SPR_SetSpriteAnimePri(id, 255);
  SPR_SetSpriteAnimeLayer(id, layer);
}

bool ValidEffect(int effect, int n) {
  if (effect < 0 || effect >= kHitEffectCount) return false;
  return n >= 0 && n < kHitEffectSprites;
}

void UnitPos(bool monster, int unit, int* x, int* y) {
  if (monster) GetMonsterScreenPos(unit, x, y);
  else GetCharScreenPos(unit, x, y);
}

}  // namespace

// Packs the effects' graphics one after the other. Each slot is freed before it is loaded again,
// and a missing effect adds nothing to the count, so the next one takes the graphics numbers it
// would have used.
void LoadHitEffects() {
  HitEffectGraphicCount = 0;
  for (int e = 0; e < kHitEffectCount; ++e) {
    SPR_FreeMsa(kHitEffectSlot + e, 1);
    char name[16];
    std::snprintf(name, sizeof(name), "bhit%02d.msa", e);
    const int n = SPR_LoadMsa("grpdata.pac", name, kHitEffectSlot + e, kHitEffectGraphic + HitEffectGraphicCount);
    if (n <= 0) ErrorPrint("LoadHitEffects: %s is missing; its hits show no effect\n", name);
    else HitEffectGraphicCount += n;
  }
}

void FreeHitEffects() {
  // The sprites go first because they play the animation data that the next loop frees.
  for (int n = 0; n < kHitEffectSprites; ++n) SPR_DeleteSpriteAnime(kHitEffectSprite + n);
  for (int e = 0; e < kHitEffectCount; ++e) SPR_FreeMsa(kHitEffectSlot + e, 1);
  HitEffectGraphicCount = 0;
}

// Frees what an earlier call loaded before loading again, so it can be called for each new fight
// without a matching FreeBattleGraphics.
void LoadBattleGraphics() {
  FreeImage(&BattleIcons);
  FreeHitEffects();
  if (!LoadPackBmp("grpdata.pac", "btlicn.BMP", &BattleIcons))
    ErrorPrint("LoadBattleGraphics: btlicn.BMP is missing\n");
  LoadHitEffects();
  ResetCombat();
  ClearNumberPopups();
  CriticalFlag = 0;
  MissFlag = 0;
}

void FreeBattleGraphics() {
  FreeHitEffects();
  FreeImage(&BattleIcons);
  for (int s = 4; s <= 12; ++s) FreeSoundSlot(s);
}

// Returns the shared hit records to their idle state. Sequences not in use are skipped; in the
// others the points' flags must be cleared too, since AddHitPoint takes a point as free only when
// bit 0 is off.
void ResetCombat() {
  ++CombatResets;
  HitEffectCounter = 0;
  for (HitSequenceRecord& q : HitSequence) {
    if (!(q.flags & 1)) continue;
    q.flags = 0;
    q.evaded = 0;
    for (HitPoint& p : q.points) p.flags = 0;
  }
  for (HitTargetRecord& t : HitTarget) {
    t.phase = 0;
    t.sequenceCount = 0;
    t.timer = 0;
    t.exp = t.gold = 0;
    t.damageShown = 0;
    for (int32_t& s : t.sequences) s = 0;
  }
  ResetAttackState();
}

uint32_t GetCombatResetCount() { return CombatResets; }

// Ids out of range and sprites not in use count as done, so a caller waiting for the end of an
// animation does not wait forever.
int IsSpriteAnimeDone(int id) {
  if (id < 0 || id >= kSprAnimeCount) return 1;
  const SprAnime& a = SprAnimes[id];
  if (!a.used || (a.flags & kAnimeFinished)) return 1;
  return SPR_GetAnimeCount(a.dataSlot) <= 0 ? 1 : 0;
}

void PlayHitEffect(int n, int x, int y, int z, int effect) {
  if (!ValidEffect(effect, n)) return;
  // Lifts the effect 32 above the given height. PlayHitPointEffect adds nothing, because Spawn
  // already starts its points at a height of 32.
  PlayEffectSprite(kHitEffectSprite + n, x, y, z + 32, effect, 200);
}

int PlayHitPointEffect(int n, const HitPoint* point, int effect) {
  if (!point || !ValidEffect(effect, n)) return 0;
  PlayEffectSprite(kHitEffectSprite + n, point->x, point->y, point->z, effect, 200);
  return SPR_GetAnimeLength(kHitEffectSlot + effect, 0);
}

void PlayHitEffectOnTop(int n, int x, int y, int z, int effect) {
  if (!ValidEffect(effect, n)) return;
  PlayEffectSprite(kTopEffectSprite + n, x, y, z + 32, effect, 255);
}

void DrawBattleNumber(Surface* surface, int x, int y, int style, int value) {
  SurfaceDesc desc;
  if (!surface || LockSurface(surface, &desc) != 0) return;
  // The pitch comes in bytes and is halved for 16-bit pixels. It also serves as the picture's
  // width, so rows are stepped correctly even when the surface pads them.
  Canvas c = {{desc.lPitch / 2, static_cast<int32_t>(desc.dwHeight), static_cast<uint8_t*>(desc.lpSurface), nullptr},
              desc.lPitch / 2};
  DrawOnCanvas(c, x, y, style, value);
  UnlockSurface(surface);
}

void DrawSequenceNumbers(Surface* surface, int sequence) {
  if (sequence < 0 || sequence >= kHitSequences) return;
  const HitSequenceRecord& q = HitSequence[sequence];
  if (q.evaded) {
    // Spawn stops after the first point of a dodged sequence, so point 0 is the one that carries
    // the miss mark.
    const HitPoint& p = q.points[0];
    if ((p.flags & 1) && PointPhase(p) == 1) DrawBattleNumber(surface, p.numberX, p.numberY, 0, -1);
    return;
  }
  for (const HitPoint& p : q.points)
    if ((p.flags & 1) && PointPhase(p) == 1) DrawBattleNumber(surface, p.numberX, p.numberY, p.numberStyle, p.damage);
}

void DrawLevelUpMarks(Surface* surface) {
  if (!WeaponAttack.active || WeaponAttack.phase != 2) return;
  for (int s = 0; s < kFieldSlots; ++s) {
    if (!FieldParty[s].active) continue;
    const int c = static_cast<int>(FieldParty[s].character);
    // LevelUpFlags has eight entries, so characters from 8 up are skipped before it is read.
    if (c < 0 || c >= 8 || !LevelUpFlags[c]) continue;
    int cx = 0, cy = 0;
    GetCharScreenPos(c, &cx, &cy);
    DrawBattleNumber(surface, cx, cy - 24 - 2 * WeaponAttack.levelUpTimer, 8, 0);
  }
}

namespace {

// Draws by the target's phase: 3 shows experience, 4 gold, and other phases above 1 nothing. The
// timer doubles as the height in pixels, so the reward rises as it counts. With sequences false
// the single hits are left out.
void DrawTechniqueNumbers(Surface* surface, bool sequences) {
  const bool monsters = TargetIsMonster(static_cast<int>(HitSequenceContext.side));
  for (int t = 0; t < kHitTargets; ++t) {
    const HitTargetRecord& h = HitTarget[t];
    if (h.sequenceCount <= 0) continue;
    int mx = 0, my = 0;
    if (h.phase == 3 || h.phase == 4) {
      GetMonsterScreenPos(t, &mx, &my);
      DrawBattleNumber(surface, mx, my - 24 - h.timer, h.phase == 3 ? 6 : 7, h.phase == 3 ? h.exp : h.gold);
      continue;
    }
    if (h.phase > 1) continue;
    const int first = h.sequences[0];
    // The total waits until the target's first sequence has landed all its hits and the timer
    // reaches 9. SpawnHits pulls the timer back to 8 at most, so a new sequence hides the total
    // again for a moment.
    if (first >= 0 && first < kHitSequences && HitSequence[first].hitsApplied >= HitSequence[first].count &&
        h.damageShown >= 1 && h.timer >= 9) {
      UnitPos(monsters, t, &mx, &my);
      DrawBattleNumber(surface, mx, my - 90, 5, h.damageShown);
    }
    if (sequences)
      for (int i = 0; i < h.sequenceCount && i < kHitSequences; ++i) DrawSequenceNumbers(surface, h.sequences[i]);
  }
}

}  // namespace

void DrawCombatNumbers(Surface* surface) {
  if (!WeaponAttack.active) {
    DrawTechniqueNumbers(surface, true);
    return;
  }
  for (int s = 0; s < kHitSequences; ++s) {
    const HitSequenceRecord& q = HitSequence[s];
    if (!(q.flags & 1)) continue;
    DrawSequenceNumbers(surface, s);
    if (TargetIsMonster(q.side) && SequencePhase(q) == 1) {
      int mx = 0, my = 0;
      GetMonsterScreenPos(q.target, &mx, &my);
      // One timer drives both rewards: experience rises for steps 0-15, then gold starts again
      // from the bottom. At step 20 gold stands 2 * 20 - 32 = 8 pixels above its start.
      const int t = q.rewardTimer;
      if (t < 16) DrawBattleNumber(surface, mx, my - 24 - 2 * t, 6, q.exp);
      else DrawBattleNumber(surface, mx, my - 24 - (2 * t - 32), 7, q.gold);
    }
  }
  const int side = WeaponAttack.side;
  if (TargetIsMonster(side)) {
    for (int m = 0; m < kMonsterCount; ++m) {
      // A negative entry means there is no total to show. The entries are indexed by monster
      // number here and by character number in the branch below, depending on which side is being
      // hit.
      if (!Monsters[m].active || UnitDamageShown[m] < 0) continue;
      int mx = 0, my = 0;
      GetMonsterScreenPos(m, &mx, &my);
      DrawBattleNumber(surface, mx, my - 90, 5, UnitDamageShown[m]);
    }
  } else {
    for (int s = 0; s < kFieldSlots; ++s) {
      if (!FieldParty[s].active) continue;
      const int c = static_cast<int>(FieldParty[s].character);
      if (c < 0 || c >= 32 || UnitDamageShown[c] < 0) continue;
      int cx = 0, cy = 0;
      GetCharScreenPos(c, &cx, &cy);
      DrawBattleNumber(surface, cx, cy - 90, 5, UnitDamageShown[c]);
    }
  }
  DrawLevelUpMarks(surface);
}

void DrawHitNumbers(Surface* surface) {
  DrawTechniqueNumbers(surface, false);
  DrawLevelUpMarks(surface);
}

void ClearHitReserve() { HitReserve = {0, 0, 0, {-1, -1, -1}}; }

void SetHitReserve(int a, int b) {
  HitReserve.active = 1;
  HitReserve.a = a;
  HitReserve.b = b;
}

}  // namespace kt
