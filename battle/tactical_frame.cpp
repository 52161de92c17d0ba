#include "battle/tactical_frame.h"

#include "battle/monster_data.h"
#include "engine/sprite.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_generator.h"

#include <cstring>
#include <vector>

#include "engine/utils.h"

namespace kt {

uint32_t TacticalScene = 0;
uint32_t EventBattleFlag = 0;

namespace {
int DisplayMode = 0;
uint32_t PendingFloorChange = 0;
}  // namespace

void DungeonFrame() {}
void SetupDungeonMode() {}
void FreeDungeonMode() {}

int SetSceneState(int state) {
  const int previous = static_cast<int>(TacticalScene);
  TacticalScene = static_cast<uint32_t>(state);
  return previous;
}

int GetSceneState() { return static_cast<int>(TacticalScene); }

int IsEventBattle() { return EventBattleFlag ? 1 : 0; }

void SetEventBattle(int on) { EventBattleFlag = on ? 1 : 0; }

void SetDisplayMode(int mode) {
  if (mode == 5 && IsBossBattle()) return;
  DisplayMode = mode;
}

int GetDisplayMode() { return DisplayMode; }

// Not built yet: races, the zoomed present and the work-surface choice.
int IsMonsterRace() { return 0; }
void SetPendingFloorChange(int state) { PendingFloorChange = static_cast<uint32_t>(state); }
int GetPendingFloorChange() { return static_cast<int>(PendingFloorChange); }
int GetControlBusy() { return 0; }
void SetBackBufferMode(int) {}
void SetViewZoom(int) {}
void SetViewZoomRect(int, int, int, int, int, int, int, int) {}

DungeonRecord DungeonTable[kDungeonRecords] = {};
uint32_t DungeonCount = 0;

int LoadDungeonTable() {
  constexpr uint32_t kCapacity = 4 + kDungeonRecords * sizeof(DungeonRecord);
  std::vector<uint8_t> file(kCapacity);
  const uint32_t got = ReadWholeFile("DAT\\Dungeon.dat", file.data(), 0, kCapacity);
  if (got == 0) {
    DebugPrintWnd(nullptr, "dungeon table (%s) is missing\n", "DAT\\Dungeon.dat");
    return 0;
  }
  if (got < 4) {
    DebugPrint("DAT\\Dungeon.dat holds no record count\n");
    return 0;
  }
  uint32_t n = file[0] | file[1] << 8 | file[2] << 16 | static_cast<uint32_t>(file[3]) << 24;
  if (n > kDungeonRecords) {
    DebugPrint("DAT\\Dungeon.dat: %u records, the table holds %d\n", n, kDungeonRecords);
    n = kDungeonRecords;
  }
  if (got < 4 + n * sizeof(DungeonRecord)) {
    DebugPrint("DAT\\Dungeon.dat: %u bytes, too short for %u records\n", got, n);
    n = (got - 4) / sizeof(DungeonRecord);
  }
  std::memset(DungeonTable, 0, sizeof DungeonTable);
  std::memcpy(DungeonTable, file.data() + 4, n * sizeof(DungeonRecord));
  DungeonCount = n;
  for (uint32_t i = 0; i < n; ++i) {
    if (DungeonTable[i].variations == 0) {
      DebugPrint("DAT\\Dungeon.dat: dungeon %u has no variation, one is used\n", i);
      DungeonTable[i].variations = 1;
    }
  }
  return 1;
}

void SetDungeonTint(int r, int g, int b) {
  SetMapTint(r, g, b);
  SPR_SetScreenBright2(r, g, b);
}

}  // namespace kt
