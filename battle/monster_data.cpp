/*
 * Reads the monster tables and fills five kind slots with graphics and data records, then answers
 * lookups on them. A floor's placement gives five monster numbers; each number above 0 brings a
 * body animation, a graphic range and one record into the slot of the same index. Monsters point
 * at their kind by slot index, so loading new kinds changes what existing monsters refer to.
 * Action variants are loaded later, on request, into the graphics left over behind the body.
 */
#include "battle/monster_data.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "battle/monsters.h"
#include "engine/anime.h"
#include "engine/utils.h"
#include "platform/clock.h"
#include "platform/system.h"

namespace kt {

// Index k means the same kind here, in KindMonsterData and in the two graphic range arrays below.
MonsterKindSlot MonsterKindSlots[kKindSlotCount] = {};
MonsterData KindMonsterData[5] = {};
MonsterPlacement MonsterPlacements[kMonsterPlacementCount] = {};
MonsterAction MonsterActions[kMonsterActionCount] = {};
MonsterTech MonsterTechs[kMonsterTechCount] = {};
uint32_t MonsterPlacementCount = 0, MonsterActionCount = 0, MonsterTechCount = 0;
int32_t MonsterKindNextGraphic[kKindSlotCount] = {};
int32_t MonsterKindGraphicEnd[kKindSlotCount] = {};

// Values are tenths of a point: Stats sums them over the levels with a random spread and divides
// by 10 at the end.
const int16_t MonsterGrowthTable[8][5] = {
    {45, 45, 25, 45, 30}, {65, 25, 30, 45, 20}, {55, 35, 35, 45, 25}, {50, 30, 30, 65, 20},
    {30, 65, 20, 35, 40}, {40, 45, 30, 40, 35}, {40, 40, 25, 55, 45}, {55, 45, 25, 35, 40},
};

namespace {

constexpr const char* kKindFile = "DAT\\mnstr.dat";
constexpr const char* kPack = "grpdata.pac";

bool ValidSlot(int k) { return k >= 0 && k < kKindSlotCount; }

}  // namespace

// The count stored with each table bounds its lookups, so records beyond what was read are not
// matched.
int LoadMonsterPlacements() {
  return ReadCountedTable("DAT\\mnstr2.dat", "the monster placements", MonsterPlacements, sizeof(MonsterPlacement),
                          kMonsterPlacementCount, &MonsterPlacementCount);
}

int LoadMonsterActions() {
  return ReadCountedTable("DAT\\MnstrAct.dat", "the monster actions", MonsterActions, sizeof(MonsterAction),
                          kMonsterActionCount, &MonsterActionCount);
}

int LoadMonsterTechs() {
  return ReadCountedTable(kMonsterTechFile, "the monster techniques", MonsterTechs, sizeof(MonsterTech),
                          kMonsterTechCount, &MonsterTechCount);
}

void InitMonsters() {
  platform::SeedRandom(platform::TimeMs());
  ClearMonsterState();
  LoadMonsterPlacements();
  LoadMonsterActions();
  LoadMonsterTechs();
}

int GetKindMonsterNo(int slot) { return ValidSlot(slot) ? MonsterKindSlots[slot].number : -1; }

void ReadMonsterData(const int32_t numbers[kKindSlotCount]) {
  platform::File* f = platform::OpenRead(kKindFile);
  if (!f) {
    ErrorPrint("monster data (%s) is missing\n", kKindFile);
    return;
  }
  const int64_t size = platform::FileSize(f);
  for (int k = 0; k < kKindSlotCount; ++k) {
    const int32_t n = numbers[k];
    // An empty slot keeps whatever record it held before; its number, not its data, tells whether
    // the slot is in use.
    if (n <= 0) continue;
    MonsterData& d = KindMonsterData[k];
    // Records start after 4 bytes and are indexed by the number itself: monster 1 is read from
    // offset 96, monster 138 from 12700.
    const int64_t at = 4 + int64_t{92} * n;
    if (at + 92 > size || !platform::SeekTo(f, at) || platform::ReadBytes(f, &d, 92) != 92) {
      ErrorPrint("%s holds no whole record for monster %d\n", kKindFile, n);
      // A partly read record is zeroed, so growth row, body kind and statistics are 0 rather than
      // a mix.
      d = {};
    }
  }
  platform::CloseFile(f);
}

namespace {

// Kind slot k from graphic first + span x k, its body and action variant within span graphics.
void LoadKinds(const int32_t numbers[kKindSlotCount], int first, int span) {
  // Every slot is emptied first, so a kind missing from the new numbers does not survive from the
  // previous set.
  for (int k = 0; k < kKindSlotCount; ++k) {
    FreeImage(&MonsterKindSlots[k].picture);
    MonsterKindSlots[k].number = -1;
  }
  for (int k = 0; k < kKindSlotCount; ++k) {
    const int32_t n = numbers[k];
    if (n <= 0) continue;
    MonsterKindSlots[k].number = n;
    MonsterKindSlots[k].variant = -1;
    char name[24];
    // File names count from 0 and end in the variant digit, 0 for the body: monster 12 loads
    // mnst0110.msa.
    std::snprintf(name, sizeof name, "mnst%03d%c.msa", n - 1, '0');
    const int body = first + span * k;
    const int parts = SPR_LoadMsa(kPack, name, kKindBodyData + 2 * k, body, body + span);
    if (parts == 0) ErrorPrint("%s could not be loaded\n", name);
    if (parts > 256) ErrorPrint("%s: %d graphics, more than 256\n", name, parts);
    // Action variants may use what the body leaves. Slot 2 in the tactical range starts at 1152 +
    // 1024 = 2176; a body of 40 graphics leaves 2216 up to the end, 2688.
    MonsterKindNextGraphic[k] = body + parts;
    MonsterKindGraphicEnd[k] = body + span;
  }
  ReadMonsterData(numbers);
}

}  // namespace

void LoadMonsterGraphics(const int32_t numbers[kKindSlotCount]) { LoadKinds(numbers, kKindFirstGraphic, kKindGraphics); }

void LoadFieldMonsterGraphics(const int32_t numbers[kKindSlotCount]) {
  LoadKinds(numbers, kFieldKindFirstGraphic, kFieldKindGraphics);
}

const MonsterPlacement* FindMonsterPlacement(int dungeon, int floor) {
  for (uint32_t i = 0; i < MonsterPlacementCount && i < kMonsterPlacementCount; ++i)
    if (MonsterPlacements[i].dungeon == dungeon && MonsterPlacements[i].floor == floor) return &MonsterPlacements[i];
  return nullptr;
}

void LoadFloorMonsterSet(int dungeon, int floor) {
  const MonsterPlacement* p = FindMonsterPlacement(dungeon, floor);
  // Without a placement record the kinds loaded before stay in their slots.
  if (!p) return;
  int32_t numbers[kKindSlotCount];
  for (int k = 0; k < kKindSlotCount; ++k) numbers[k] = p->kinds[k].number;
  LoadMonsterGraphics(numbers);
}

int GetMonsterNo(int monster) {
  if (monster < 0 || monster >= kMonsterCount || !Monsters[monster].active) return -1;
  return GetKindMonsterNo(Monsters[monster].kindSlot);
}

// Empty slots hold 0 or -1, so searching for one of these values can return an empty slot.
int FindKindSlot(int number) {
  for (int k = 0; k < kKindSlotCount; ++k)
    if (MonsterKindSlots[k].number == number) return k;
  return -1;
}

const MonsterData* GetMonsterKindData(int monster) {
  if (monster < 0 || monster >= kMonsterCount || !Monsters[monster].active) return nullptr;
  const int k = Monsters[monster].kindSlot;
  return ValidSlot(k) ? &KindMonsterData[k] : nullptr;
}

int GetMonsterActionCategory(int number) {
  // The upper bound is inclusive because numbers start at 1: number 172 is index 171.
  if (number < 1 || static_cast<uint32_t>(number) > MonsterActionCount || number > kMonsterActionCount) return 0;
  return MonsterActions[number - 1].category;
}

const MonsterTech* GetMonsterTechRecord(int number) {
  // Technique 40 is index 0 and 128 is index 88; lower numbers give a negative index and null.
  const int i = number - 40;
  if (i < 0 || static_cast<uint32_t>(i) >= MonsterTechCount || i >= kMonsterTechCount) return nullptr;
  return &MonsterTechs[i];
}

void LoadMonsterParts(int monster, int variant) {
  if (monster < 0 || monster >= kMonsterCount) return;
  const int k = Monsters[monster].kindSlot;
  if (!ValidSlot(k)) {
    ErrorPrint("LoadMonsterParts: monster %d has kind slot %d\n", monster, k);
    return;
  }
  MonsterKindSlot& slot = MonsterKindSlots[k];
  // The variant belongs to the slot, so monsters of one kind share it, and a load for one replaces
  // it for the others.
  if (slot.variant == variant) {
    DebugPrint("the same action\n");
    return;
  }
  if (slot.number <= 0) return;
  // The variant becomes a single digit of the file name, which limits it to 0-9.
  if (variant < 0 || variant > 9) {
    ErrorPrint("LoadMonsterParts: variant %d\n", variant);
    return;
  }
  const int data = kKindBodyData + 2 * k + 1;
  // The old variant is freed first because the new one goes into the same data slot and graphic
  // range.
  SPR_FreeMsa(data, 0);
  char name[24];
  std::snprintf(name, sizeof name, "mnst%03d%c.msa", slot.number - 1, '0' + variant);
  if (!SPR_LoadMsa(kPack, name, data, MonsterKindNextGraphic[k], MonsterKindGraphicEnd[k]))
    ErrorPrint("%s could not be loaded\n", name);
  slot.variant = variant;
}

// The boss counts here in slot 0 alone, and the position searches switch to map attributes on this
// answer.
int IsBossBattle() { return MonsterKindSlots[0].number == kBossMonsterNumber ? 1 : 0; }

}  // namespace kt
