// Monster data files and kinds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/bmp.h"
#include "game/characters.h"

namespace kt {

constexpr int kKindSlotCount = 5;
constexpr int kBossMonsterNumber = 138;

// A monster kind, record of "DAT\mnstr.dat".
struct MonsterData {
  char name[17];
  uint8_t bodyKind;  // 15 trailing segments; 23 and up immune to instant kills
  uint8_t race;
  uint8_t reserved19;
  StatBlock stats;  // level 1
  uint8_t growthRow;  // 1-8
  uint8_t reserved61;
  uint16_t actions[4];          // action numbers of the four action slots
  uint8_t attackAnimeBase[4];   // animation = direction + base
  uint8_t projectileAnimeBase[4];
  uint8_t affinity[6];  // elements 1, 2, 5, 4, 3, 6
  uint8_t reserved84;
  uint8_t aiType;  // 1-7
  uint8_t reserved86;
  uint8_t stealItems[2];
  uint8_t reserved89[3];
};
static_assert(sizeof(MonsterData) == 92 && offsetof(MonsterData, stats) == 20);
static_assert(offsetof(MonsterData, growthRow) == 60 && offsetof(MonsterData, actions) == 62);
static_assert(offsetof(MonsterData, attackAnimeBase) == 70 && offsetof(MonsterData, affinity) == 78);
static_assert(offsetof(MonsterData, aiType) == 85 && offsetof(MonsterData, stealItems) == 87);

// Which kinds appear on a dungeon floor, record of "DAT\mnstr2.dat".
struct MonsterPlacement {
  int16_t dungeon;
  int16_t floor;
  struct {
    int16_t number;  // 0 none
    int16_t level;
  } kinds[5];
};
static_assert(sizeof(MonsterPlacement) == 24);

// A monster action, record of "DAT\MnstrAct.dat"; action n is record n - 1.
struct MonsterAction {
  uint8_t unread[17];
  uint8_t category;  // 1 melee, 2 spell, 3 technique
};
static_assert(sizeof(MonsterAction) == 18);

// A monster technique, record of "DAT\MnstTech.dat"; technique n (40 and up) is record n - 40.
struct MonsterTech {
  char name[18];
  uint8_t range;
  uint8_t splash;
  uint8_t projectileFlags;  // attack kind = value x 4 + 3
  uint8_t element;
  uint8_t hitType;
  uint8_t aiKind;  // 1-11
  uint8_t animation;  // + 1, 0 none
};
static_assert(sizeof(MonsterTech) == 25);

constexpr int kMonsterPlacementCount = 300;
constexpr int kMonsterActionCount = 172;
constexpr int kMonsterTechCount = 89;

// The loaded record of each kind slot.
extern MonsterData KindMonsterData[5];

// The three tables read whole, with the number of records read into each.
extern MonsterPlacement MonsterPlacements[kMonsterPlacementCount];
extern MonsterAction MonsterActions[kMonsterActionCount];
extern MonsterTech MonsterTechs[kMonsterTechCount];
extern uint32_t MonsterPlacementCount, MonsterActionCount, MonsterTechCount;

// Per level above 1: max HP, max SP, strength, durability, magic power of growth rows 1-8.
extern const int16_t MonsterGrowthTable[8][5];
// Kind slot k's body animation is data slot 6 + 2k, its action variant slot 7 + 2k from
// MonsterKindNextGraphic[k] up to MonsterKindGraphicEnd[k]. The tactical map's kinds take 512
// graphics each from 1152 + 512k; the field's (NPCs drawn as monsters, the race) 256 each from
// 2432 + 256k, so that they stay clear of the field's event graphics, 1152-2431.
constexpr int kKindBodyData = 6;
constexpr int kKindFirstGraphic = 1152;
constexpr int kKindGraphics = 512;
constexpr int kFieldKindFirstGraphic = 2432;
constexpr int kFieldKindGraphics = 256;
static_assert(kFieldKindFirstGraphic + kKindSlotCount * kFieldKindGraphics <= 3712);  // the effects' first
extern int32_t MonsterKindNextGraphic[kKindSlotCount];
extern int32_t MonsterKindGraphicEnd[kKindSlotCount];

// One of the five loaded monster kinds.
struct MonsterKindSlot {
  int32_t number;   // -1 or 0 empty
  int32_t variant;  // loaded action variant, -1 none
  ImageRecord picture;
};
extern MonsterKindSlot MonsterKindSlots[kKindSlotCount];

void InitMonsters();
// The three whole tables; a missing file leaves its table as it was. 1 when read.
int LoadMonsterPlacements();
int LoadMonsterActions();
// The monster techniques' table file, named in the reports of its records.
inline constexpr const char* kMonsterTechFile = "DAT\\MnstTech.dat";
int LoadMonsterTechs();
// The kind records of the five numbers (above 0) from "DAT\mnstr.dat".
void ReadMonsterData(const int32_t numbers[kKindSlotCount]);
// The monster number of an active monster's kind slot, -1 when inactive.
int GetMonsterNo(int monster);
// The kind slot holding a monster number, -1 none.
int FindKindSlot(int number);
// The loaded kind record of an active monster, null when inactive.
const MonsterData* GetMonsterKindData(int monster);
// Category of action number n (1 melee, 2 spell, 3 technique), 0 outside the records read.
int GetMonsterActionCategory(int number);
// Record of technique number n (40 and up), null outside the records read.
const MonsterTech* GetMonsterTechRecord(int number);
// Loads the action variant (1 melee, 2 spell or technique) of a monster's kind.
void LoadMonsterParts(int monster, int variant);
// 1 when kind slot 0 holds the boss.
int IsBossBattle();
// The monster number in a kind slot, -1 outside the slots.
int GetKindMonsterNo(int slot);
// Loads the five monster kinds (numbers above 0; 0 none) into the kind slots.
void LoadMonsterGraphics(const int32_t numbers[kKindSlotCount]);
// The same in the field's range: the kinds loaded by field scripts beside the map's NPCs.
void LoadFieldMonsterGraphics(const int32_t numbers[kKindSlotCount]);
// Loads the monster kinds of a dungeon floor's placement record; none, nothing.
void LoadFloorMonsterSet(int dungeon, int floor);
// The first placement record read of a dungeon floor, null none.
const MonsterPlacement* FindMonsterPlacement(int dungeon, int floor);

}  // namespace kt
