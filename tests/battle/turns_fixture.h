// A walking party on an open floor of the test's own: the three members in a column, an item
// table with the weapons a case needs, and a tick that runs the turn machine's states as the
// tactical frame's scene loop does (chaining states run on in the same tick).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "battle/monster_actions.h"
#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "engine/input.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/status.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/system.h"
#include "tests/support/map_writer.h"
#include "tests/support/temp_folder.h"

namespace kt::test {

constexpr int kFloorSize = 128;
// The leader's cell: a block's top-left (18 + 4n, 14 + 4n) + (2, 3).
constexpr int kLeaderX = 60, kLeaderY = 57;

class PartyTurnsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameMode(7);
    SettingsBlock.KeyMode = 3;
    SettingsBlock.PadConfig = 0;
    ResetState();
    MapLayers m = MapLayers::Blank(kFloorSize, kFloorSize);
    MapSize = {kFloorSize, kFloorSize};
    FloorMap.width = FloorMap.height = kFloorSize;
    FloorMap.cells = kFloorSize * kFloorSize;
    FloorMap.attributes = static_cast<uint8_t*>(std::calloc(FloorMap.cells, 1));
    FloorMap.events = static_cast<uint16_t*>(std::calloc(FloorMap.cells, 2));
    DungeonView.scrollX = kLeaderX - 18;
    DungeonView.scrollY = kLeaderY - 14;
    DungeonView.dungeon = 0;
    ItemCount = 300;
    Party(3);
  }
  void TearDown() override {
    // Every request and attack in flight is run to its end, so that the next test starts clean.
    RequestedStep = {};
    for (int i = 0; i < 4; ++i) {
      if (GetSceneState() == 10 || GetSceneState() == 15) FinishAttack();
      if (GetSceneState() == 10 || GetSceneState() == 15) FieldExecute();
      DungeonView.cameraActive = 0;
    }
    std::free(FloorMap.attributes);
    std::free(FloorMap.events);
    FloorMap = {};
    ResetState();
    SetGameMode(0);
  }

  static void ResetState() {
    for (CharacterRecord& r : CharacterTable) r = {};
    ClearParty();
    for (auto& m : Monsters) m = {};
    for (int32_t& o : MonsterOwner) o = -1;
    for (auto& p : MonsterPlan) p = {};
    for (auto& c : TreasureChest) c = {};
    for (auto& t : FloorTrap) t = {};
    for (auto& k : MonsterKindSlots) k.number = 0;
    for (auto& i : ItemTable) i = {};
    ItemCount = 0;
    FloorState.sprungTrap = -1;
    FloorState.damageFloorsOn = 1;
    CounterState = {};
    DungeonView = {};
    DungeonView.dungeon = DungeonView.floor = -1;
    MapSize = {};
    ActingMember = -1;
    for (uint32_t& f : ActedFlags) f = 0;
    RequestedStep = {};
    AttackKind = -1;
    EventBattleFlag = 0;
    HeldInput = {};
    PressedInput = {};
    SetSceneState(0);
  }

  // n walking members: characters 0.. in roster and field slots 0.., in a column downwards from
  // the leader, each a block below the one before.
  static void Party(int n) {
    ClearParty();
    for (int s = 0; s < n; ++s) Member(s, s, kLeaderX, kLeaderY + 4 * s);
  }
  static void Member(int slot, int c, int x, int y) {
    CharacterTable[c] = {};
    Place(slot, c, x, y);
  }
  // Members 0.. back in their slots and column, their records kept (a status that stops a
  // member moves it behind the others).
  static void Regroup(int n) {
    ClearParty();
    for (int s = 0; s < n; ++s) Place(s, s, kLeaderX, kLeaderY + 4 * s);
  }
  static void Place(int slot, int c, int x, int y) {
    Roster[slot] = {1, static_cast<uint32_t>(c), slot};
    FieldParty[slot] = {1, static_cast<uint32_t>(c), static_cast<uint32_t>(slot)};
    CharacterRecord& r = CharacterTable[c];
    r.present = 1;
    r.fieldSlot = static_cast<int16_t>(slot);
    r.x = static_cast<int16_t>(x);
    r.y = static_cast<int16_t>(y);
    r.direction = 4;
    if (r.stats.level == 0) {
      r.stats.level = 1;
      r.stats.hp = r.stats.maxHp = 50;
      for (int16_t& e : r.equipment) e = -1;
    }
    FollowerTrail[slot] = {x, y, x, y};
  }
  // A reserve: in the roster, not walking.
  static void Reserve(int rosterSlot, int c) {
    Roster[rosterSlot] = {1, static_cast<uint32_t>(c), -1};
    CharacterRecord& r = CharacterTable[c];
    r = {};
    r.present = 1;
    r.fieldSlot = -1;
    r.stats.level = 1;
    r.stats.hp = r.stats.maxHp = 50;
    for (int16_t& e : r.equipment) e = -1;
  }
  static CharacterRecord& C(int c) { return CharacterTable[c]; }

  // Item id as a weapon of a type: byte 74 the element, 77 the reach, 78 the projectile flags.
  static void Weapon(int id, uint32_t type, int reach, int flags, int element = 0) {
    ItemRecord& w = ItemTable[id];
    w = {};
    w.type = type;
    w.attribute = static_cast<uint8_t>(element);
    w.values[2] = static_cast<uint8_t>(reach);
    w.values[3] = static_cast<uint8_t>(flags);
  }

  // The attribute of the 4 x 4 block whose key is the cell of (x, y).
  static void Block(int x, int y, uint8_t attr) {
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const int cx = (x & ~3) + i, cy = (y & ~3) + j;
        FloorMap.attributes[cy * kFloorSize + cx] = attr;
      }
  }
  static void PutMonster(int m, int x, int y) {
    Monsters[m] = {};
    Monsters[m].active = 1;
    Monsters[m].x = x;
    Monsters[m].y = y;
  }

  // Runs the weapon attack in flight to its end (the call that ends it included).
  static void FinishAttack() {
    for (int i = 0; i < 400 && WeaponAttack.active; ++i) FieldExecute();
  }

  // One tick of the turn machine: the states chain or end the tick as the frame's table says;
  // then the camera moves and the step's end is checked.
  static void Tick() {
    for (int guard = 0; guard < 16; ++guard) {
      const int before = GetSceneState();
      bool chains = false;
      switch (before) {
        case 1: FieldCommand(); break;
        case 2: FieldCommand(); chains = true; break;
        case 3: RunMonsterTurn(); chains = true; break;
        case 4: FieldExecute(); chains = true; break;
        case 5: RunMonsterActions(); break;
        case 6: RunMonsterTurn(); chains = true; break;
        case 7: RunMonsterActions(); break;
        case 9: FieldCommand(); chains = true; break;
        case 10: FieldExecute(); break;
        case 12: RunMonsterTurn(); chains = true; break;
        case 13: RunMonsterActions(); break;
        case 14: FieldCommand(); chains = true; break;
        case 15: FieldExecute(); break;
        case 17: case 18: FieldExecute(); break;
        default: break;
      }
      if (!chains || GetSceneState() == before) break;
    }
    UpdateCameraScroll();
    EndPartyStep();
  }
  // Ticks until the scene state is s (at most n ticks): the ticks taken, -1 never.
  static int TicksUntil(int s, int n = 64) {
    for (int t = 1; t <= n; ++t) {
      Tick();
      if (GetSceneState() == s) return t;
    }
    return -1;
  }

  TempGameFolder folder;
};

}  // namespace kt::test
