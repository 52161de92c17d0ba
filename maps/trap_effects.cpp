#include "maps/trap_effects.h"

#include <cstdio>

#include "battle/tactical_frame.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/system.h"

namespace kt {

TrapNumberRecord TrapNumber[kTrapNumbers] = {};
int32_t TrapNumberState = 0;

namespace {

struct EffectPair {
  int effect, threshold;
};
constexpr EffectPair kTrapEffects[8][6] = {
    {{0, 75}, {4, 60}, {9, 40}, {11, 20}, {22, 10}, {21, 0}},
    {{0, 85}, {4, 60}, {10, 40}, {16, 20}, {22, 10}, {21, 0}},
    {{0, 75}, {7, 60}, {9, 40}, {16, 20}, {22, 10}, {21, 0}},
    {{0, 85}, {7, 60}, {10, 50}, {11, 30}, {22, 10}, {21, 0}},
    {{0, 65}, {8, 60}, {9, 30}, {10, 10}, {22, 10}, {21, 0}},
    {{0, 70}, {8, 60}, {11, 40}, {16, 20}, {22, 10}, {21, 0}},
    {{4, 85}, {7, 60}, {9, 40}, {11, 20}, {22, 10}, {21, 0}},
    {{7, 65}, {8, 60}, {16, 30}, {10, 10}, {22, 10}, {21, 0}},
};
struct GradeEntry {
  int threshold, value;
};
constexpr GradeEntry kHpGrades[4] = {{60, 10}, {30, 25}, {10, 50}, {0, 100}};
constexpr GradeEntry kSpGrades[4] = {{50, 15}, {15, 40}, {0, 65}, {0, 0}};
constexpr GradeEntry kHarmGrades[4] = {{80, 0}, {60, 1}, {40, 2}, {20, 3}};

int TrapGrade = 0;
int TrapGradeValue = 0;
int HurtByFloor[kFieldSlots] = {-1, -1, -1};
bool FlashActive = false;
int FlashKind = 0;

void ClearHurtList() {
  for (int& h : HurtByFloor) h = -1;
}

}  // namespace

int RollTrapEffect(char* name) {
  const int trap = FloorState.sprungTrap;
  const int type = trap >= 0 && trap < kFloorTraps ? FloorTrap[trap].type % 8 : 0;
  const int r1 = platform::RandomMod(100);
  const int r2 = platform::RandomMod(100);
  int effect = kTrapEffects[type][5].effect;
  for (const EffectPair& p : kTrapEffects[type])
    if (p.threshold <= r1) {
      effect = p.effect;
      break;
    }
  const GradeEntry* table = effect == 0 ? kHpGrades : effect == 4 ? kSpGrades
                            : effect == 11 || effect == 16 ? kHarmGrades : nullptr;
  if (!table) {
    TrapGrade = 0;
  } else {
    for (int g = 0; g < 4; ++g)
      if (table[g].threshold < r2) {
        TrapGrade = g;
        TrapGradeValue = table[g].value;
        break;
      }
  }
  if (name) std::snprintf(name, 16, "trap%02d.msa", effect + TrapGrade);
  return effect;
}

int GetTrapGrade() { return TrapGrade; }

void RunTrap() {
  const int trap = FloorState.sprungTrap;
  if (trap < 0) return;
  if (trap >= kFloorTraps) {
    FloorState.sprungTrap = -1;
    SetSceneState(0);
    return;
  }
  if (SprAnimes[kTrapSprite + trap].used && !SPR_IsSpriteAnimeFinished(kTrapSprite + trap)) return;
  const FloorTrapRecord& t = FloorTrap[trap];
  for (int r = t.y - 3; r <= t.y; ++r)
    for (int c = t.x - 2; c <= t.x + 1; ++c)
      if (c >= 0 && r >= 0 && c < FloorMap.width && r < FloorMap.height && FloorMap.attributes)
        FloorMap.attributes[static_cast<size_t>(r) * FloorMap.width + c] = 0;
  FloorState.sprungTrap = -1;
  if (GetSceneState() != 30) SetSceneState(0);
}

void AddTrapNumber(int kind, int slot, int amount) {
  if (TrapNumberState == 0)
    for (TrapNumberRecord& n : TrapNumber) n = {};
  if (slot < 0 || slot >= kTrapNumbers) return;
  TrapNumber[slot] = {static_cast<uint8_t>(kind), 0, 0, 8, amount, 0};
  TrapNumberState = 1;
}

int GetTrapNumberAmount(int slot) {
  if (slot < 0 || slot >= kTrapNumbers || TrapNumber[slot].kind == 0) return 0;
  return TrapNumber[slot].amount;
}

int GetTrapNumberKind(int slot) {
  if (slot < 0 || slot >= kTrapNumbers) return 0;
  return TrapNumber[slot].kind;
}

void UpdateTrapNumbers() {
  if (TrapNumberState != 2 && TrapNumberState != 3) return;
  for (TrapNumberRecord& n : TrapNumber) n = {0, 0, 0, 8, 0, 0};
  TrapNumberState = 0;
}

void EnableDamageFloors(int flag) { FloorState.damageFloorsOn = flag; }

int AreDamageFloorsEnabled() { return FloorState.damageFloorsOn; }

int CheckDamageFloors() {
  ClearHurtList();
  if (!FloorState.damageFloorsOn) return 0;
  int hurt = 0;
  for (int s = 0; s < kFieldSlots; ++s) {
    if (!FieldParty[s].active) continue;
    CharacterRecord* c = FindCharacter(static_cast<int>(FieldParty[s].character));
    if (!c) continue;
    const uint16_t event = GetMapEvent(c->x, c->y);
    const int16_t action = c->action;
    int damage = 0;
    if (event & 0x400) {
      damage += 2;
      FlashKind = 1;
    }
    if (event & 0x800) {
      damage += 2;
      FlashKind = 2;
    }
    if (damage == 0) continue;
    HurtByFloor[s] = static_cast<int>(FieldParty[s].character);
    if (DamageRosterMember(static_cast<int>(FieldParty[s].rosterSlot), damage) != 0) c->action = action;
    hurt = 1;
  }
  return hurt;
}

void ApplyStepDamage() {
  if (TickPoisonSteps()) {
    FlashActive = true;
    FlashKind = 3;
  }
  if (CheckDamageFloors()) FlashActive = true;
  if (!FlashActive) return;
  if (FlashKind == 2) SetScreenTint(199, 60, 60);
  else SetScreenTint(199, 100, 199);
}

void ClearStepDamageTint() {
  if (!FlashActive) return;
  SetScreenTint(100, 100, 100);
  ClearHurtList();
  FlashActive = false;
  FlashKind = 0;
}

void TintMapObjectSprites(int r, int g, int b) {
  const DungeonViewRecord& v = DungeonView;
  auto inside = [&](int x, int y) {
    const int sx = (x - v.scrollX) * 16 + 32 - v.pixelX, sy = (y - v.scrollY) * 16 + 16 - v.pixelY;
    return sx > 0 && sx < 656 && sy > 0 && sy < 544;
  };
  for (int i = 0; i < kFloorTraps; ++i)
    if (FloorTrap[i].state == 1 && inside(FloorTrap[i].x, FloorTrap[i].y))
      SPR_SetSpriteAnimeBright2(kTrapSprite + i, r, g, b);
  for (int i = 0; i < kTreasureChests; ++i)
    if (TreasureChest[i].state != 0 && inside(TreasureChest[i].x, TreasureChest[i].y))
      SPR_SetSpriteAnimeBright2(kChestSprite + i, r, g, b);
}

}  // namespace kt
