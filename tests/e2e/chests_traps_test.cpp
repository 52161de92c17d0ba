// Treasure and dangers of dungeon 0 in the game on the sample data: map 1's dungeon block takes
// the party down; the leader walks to a chest and opens it (the popup, the item in the bag),
// steps on the floor's trap (its effect over the members, the bouncing numbers, HP changed) and
// crosses the damage floors (the flash, HP lost). Every pass picks its keys from the game state
// along the route that the path search gives, so the floor's layout does not matter; a floor
// without damage floors is left by its down stairs (past the last floor the dungeon block is
// entered again). Monsters are kept off the floors. The moments are captured, looked at and
// stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/script_vm.h"
#include "game/transitions.h"
#include "magic/screen_tint.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"
#include "maps/trap_effects.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/system.h"
#include "tests/e2e/road_cells.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// Blocks, steps and the path search as the recorded roads use them (tests/e2e/road_cells.h).
using Block = road::Cell;
using road::Arrow;
using road::BlockOf;
using road::kDx;
using road::kDy;
using road::PartyHp;
using road::StepTowards;
using road::Towards;
bool Free(Block b) { return road::FreeBlock(b); }

test::RgbPicture Presented() { return test::PictureFrom16(platform::headless::LastFrame().data(), 640, 640, 480); }

// The first draw, per trap type, of an effect that changes HP: spikes or element damage, else
// a recovery (the test lowers HP first).
constexpr int kHarmfulDraw[8] = {50, 90, 50, 35, 40, 45, 50, 62};

enum Phase { kEnter, kChest, kOpening, kTrap, kTrapRunning, kFloors, kStairs, kDone };

struct Treasure {
  Phase phase = kEnter;
  bool started = false, entering = false;
  int framesOnMap = 0, entries = 0, ticks = 0;
  uint32_t seenTick = kNoTick;
  uint8_t held = 0, pressed = 0;  // an arrow held, a key pressed for one tick

  // The chest.
  int chest = -1, chestItem = 0, chestGold = 0, bagBefore = 0, bagAfter = -1;
  uint32_t goldBefore = 0, goldAfter = 0;
  Block chestFront;
  int chestFacing = -1;
  bool popupShown = false, chestEmptied = false;
  // The trap.
  int trap = -1, effect = -1, hpBefore = -1, hpAfter = -1, numbersShown = 0;
  Block trapSide;
  bool effectShown = false, trapEnded = false;
  // The damage floors.
  Block floor0, floor1;
  int floorsCrossed = 0, flashes = 0, flashKind = 0, leaderHpBefore = -1, leaderHpAfter = -1;
  bool flashWas = false, lost = false;
  test::RgbPicture popup, effectPicture, numbersPicture, flashPicture;

  CharacterRecord& Leader() { return CharacterTable[FieldParty[0].character]; }
  Block Here() { return BlockOf(Leader().x, Leader().y); }

  void Hold(uint8_t key) {
    held = key;
    platform::headless::Input().keys[key] = 0x80;
  }
  void Press(uint8_t key) {
    pressed = key;
    platform::headless::Input().keys[key] = 0x80;
  }
  // One step along the path to b, or -2 when there: false when b cannot be reached.
  bool WalkTo(Block b, bool* there) {
    const int d = StepTowards(Here(), b);
    *there = d == -2;
    if (d == -1) return false;
    if (d >= 0) Hold(Arrow(d));
    return true;
  }

  void ChooseChest() {
    const int sides[4] = {0, 4, 2, 6};  // the front below, above, left, right of the chest
    for (bool wantItem : {true, false})
      for (int i = 0; i < kTreasureChests; ++i) {
        const TreasureChestRecord& c = TreasureChest[i];
        if (c.state != 1 || (wantItem && c.item <= 0)) continue;
        const Block at = BlockOf(c.x, c.y);
        for (int side : sides) {
          const Block front = {at.x + kDx[side], at.y + kDy[side]};
          if (!Free(front) || StepTowards(Here(), front) == -1) continue;
          chest = i;
          chestFront = front;
          chestFacing = (side + 4) % 8;
          chestItem = c.item;
          chestGold = c.gold;
          return;
        }
      }
  }

  // The trap's neighbour block the leader steps from.
  void ChooseTrapSide() {
    for (int i = 0; i < kFloorTraps; ++i) {
      if (FloorTrap[i].state != 1) continue;
      const Block at = BlockOf(FloorTrap[i].x, FloorTrap[i].y);
      for (int d : {0, 4, 2, 6}) {
        const Block side = {at.x + kDx[d], at.y + kDy[d]};
        if (!Free(side) || StepTowards(Here(), side) == -1) continue;
        trap = i;
        trapSide = side;
        return;
      }
    }
  }

  // The nearest reachable damage floor with another beside it.
  bool ChooseFloors() {
    auto beside = [](Block b) {
      Block next;
      for (int d : {0, 2, 4, 6})
        if (const Block n = {b.x + kDx[d], b.y + kDy[d]}; road::DamageFloorBlock(n)) next = n;
      return next;
    };
    const Block b = road::NearestDamageFloor(Here(), [&](Block c) { return beside(c).x >= 0; });
    if (b.x < 0) return false;
    floor0 = b;
    floor1 = beside(b);
    return true;
  }

  void Step(const std::string& step) {
    if (step == "RunTitleMode" && !started) {
      started = true;
      FormSampleCompany();
      EnterFieldMap(0, 0, 0, 1, 44, 38, 0);
      SetGameMode(3);
      return;
    }
    // into the dungeon, and in again when the floors below had no damage floors
    if (step == "RunFieldMode" && GetGameMode() == 4 && (phase == kEnter || phase == kFloors || phase == kStairs)) {
      if (static_cast<int32_t>(platform::TimeMs() - FieldPacing.next) <= 0) return;
      if (CurrentEventMap == 63) {
        // out by the lower exit into the town: back to map 1
        if (++framesOnMap == 40) {
          framesOnMap = 0;
          EnterFieldMap(0, 0, 0, 1, 44, 38, 0);
          FieldState.FieldExitFlag = 1;
        }
        return;
      }
      if (LastScriptState != kScriptIdle || FieldFade.r != 128 || ++framesOnMap != 40) return;
      StartEvent(5);  // the dungeon block, as its area trigger starts it
      return;
    }
    if (step != "DungeonFrame") return;
    framesOnMap = 0;
    const int state = GetSceneState();
    if (state == 21 && !entering) {
      // each floor is built from a clock of its own, without monsters
      entering = true;
      platform::headless::SetTime((platform::TimeMs() / 10000 + 1) * 10000);
      ++entries;
      FloorState.monsterMax = 0;
      return;
    }
    if (state != 21) entering = false;
    if (NextTickTime == seenTick) return;
    seenTick = NextTickTime;
    if (++ticks > 8000 && phase != kDone) {  // lost on the way: the run ends and the test fails
      phase = kDone;
      lost = true;
      platform::headless::PushClose();
    }
    auto& keys = platform::headless::Input().keys;
    if (pressed) {
      keys[pressed] = 0;
      pressed = 0;
    }
    CharacterRecord& l = Leader();
    if (held) {  // a step or a turn begins in the tick of the press
      keys[held] = 0;
      held = 0;
    }
    Watch(state);
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    const bool idle = state == 0 && l.action == 0 && GetDisplayMode() == 0 && r == 100 && !held;
    if (!idle) return;
    bool there = false;
    switch (phase) {
      case kEnter:
        phase = kChest;
        [[fallthrough]];
      case kChest:
        if (chest < 0) ChooseChest();
        if (chest < 0) {
          phase = kTrap;  // no chest to reach
          return;
        }
        if (!WalkTo(chestFront, &there)) {
          chest = -1;
          return;
        }
        if (!there) return;
        if (l.direction != chestFacing) {
          Hold(Arrow(chestFacing));  // a step into the chest turns the leader to it
          return;
        }
        bagBefore = CountItem(0, chestItem > 0 ? chestItem : 0);
        goldBefore = Gold;
        Press(platform::scan::Z);
        phase = kOpening;
        return;
      case kOpening:
        return;
      case kTrap:
        if (trap < 0) ChooseTrapSide();
        if (trap < 0) {
          phase = kFloors;
          return;
        }
        if (!WalkTo(trapSide, &there)) {
          trap = -1;
          return;
        }
        if (!there) return;
        {
          // HP lowered, so that a recovery shows as well as a blow; the roll scripted to an effect
          // with HP numbers
          for (const FieldPartySlot& f : FieldParty)
            if (f.active) {
              CharacterStatsHalf(CharacterTable[f.character]);
            }
          hpBefore = PartyHp();
          Hold(Arrow(Towards(Here(), BlockOf(FloorTrap[trap].x, FloorTrap[trap].y))));
          phase = kTrapRunning;
        }
        return;
      case kTrapRunning:
        return;
      case kFloors:
        if (floor0.x < 0 && !ChooseFloors()) {
          phase = kStairs;
          return;
        }
        if (floorsCrossed == 0) {
          if (!WalkTo(floor0, &there)) {
            floor0 = {};
            return;
          }
          if (there) floorsCrossed = 1;
          return;
        }
        if (floorsCrossed == 1) {
          leaderHpBefore = l.stats.hp;
          Hold(Arrow(Towards(Here(), floor1)));
          floorsCrossed = 2;
          return;
        }
        if (Here() == floor1 && flashes >= 2) {
          leaderHpAfter = l.stats.hp;
          phase = kDone;
          platform::headless::PushClose();
        }
        return;
      case kStairs: {
        // no damage floors here: down the stairs to the next floor
        const Block stairs = {(FloorState.downStairsX + 2) / 4, (FloorState.downStairsY + 3) / 4};
        const Block below = {stairs.x, stairs.y + 1};
        if (!WalkTo(below, &there)) return;
        if (there) {
          Hold(platform::scan::Up);
          floor0 = {};
          phase = kFloors;
        }
        return;
      }
      case kDone:
        return;
    }
  }

  static void CharacterStatsHalf(CharacterRecord& c) { c.stats.hp = static_cast<int16_t>(c.stats.hp / 2 > 0 ? c.stats.hp / 2 : 1); }

  // What the sequences show, tick by tick.
  void Watch(int state) {
    if (phase == kOpening) {
      if (state == 19 && FoundPopup.active && IsPopupReady() && !popupShown) {
        popupShown = true;
        popup = Presented();
        bagAfter = CountItem(0, chestItem > 0 ? chestItem : 0);
        goldAfter = Gold;
        Press(platform::scan::Z);  // the popup goes
      }
      if (popupShown && state == 0) {
        chestEmptied = TreasureChest[chest].state == 0 && GetMapAttr(4 * chestFront.x, 4 * chestFront.y) == 0 &&
                       FindChestAt(TreasureChest[chest].x, TreasureChest[chest].y) == 0;
        phase = kTrap;
      }
    }
    if (phase == kTrapRunning) {
      // the roll scripted afresh each tick until the plate's animation ends and the effect starts,
      // so that the draws of that tick are the trap's own
      if (state == 20 && TrapSequence.step == 0)
        platform::ScriptRandomMod({kHarmfulDraw[FloorTrap[trap].type & 7], 50, 99, 99, 99});
      if (state == 20 && TrapSequence.step == 1) {
        if (effect < 0) {
          platform::ScriptRandomMod({});
          effect = TrapSequence.effect;
        }
        if (!effectShown && SprAnimes[kTrapEffectSprite].used && SPR_GetSpriteAnimeIndex(kTrapEffectSprite) >= 2) {
          effectShown = true;
          effectPicture = Presented();
        }
        if (TrapNumberState == 2 && ++numbersShown == 7) numbersPicture = Presented();
      }
      if (effect >= 0 && state != 20) {
        hpAfter = PartyHp();
        trapEnded = GetSprungTrap() == -1 && FloorTrap[trap].state == 2;
        phase = kFloors;
      }
    }
    if (phase == kFloors || phase == kDone) {
      const int flash = GetStepDamageFlash();
      if (flash) {
        flashKind = flash;
        ++flashes;
      }
      if (flashWas && !flash && flashPicture.rgb.empty()) flashPicture = Presented();
      flashWas = flash != 0;
    }
  }
};

TEST_F(SampleGame, TheLeaderOpensAChestSpringsTheTrapAndCrossesTheDamageFloors) {
  Treasure t;
  log.onStep = [&t](const std::string& step) { t.Step(step); };
  NextTickTime = kNoTick;
  platform::headless::SetMaxMs(2000000);
  EXPECT_EQ(Play(test::kSkipOpening), 0);
  platform::headless::SetMaxMs(0);
  platform::headless::Input() = {};
  ASSERT_EQ(t.phase, kDone);
  ASSERT_FALSE(t.lost) << "after " << t.ticks << " ticks";

  // The chest: the popup, the item in the bag (or the gold), the block walkable.
  ASSERT_GE(t.chest, 0);
  EXPECT_TRUE(t.popupShown);
  if (t.chestItem > 0) {
    EXPECT_EQ(t.bagAfter, t.bagBefore + 1);
  } else {
    EXPECT_EQ(t.goldAfter, t.goldBefore + static_cast<uint32_t>(t.chestGold));
  }
  EXPECT_TRUE(t.chestEmptied);

  // The trap: its effect over the members, its numbers, HP changed, the turn back.
  ASSERT_GE(t.trap, 0);
  EXPECT_GE(t.effect, 0);
  EXPECT_TRUE(t.effectShown);
  EXPECT_GE(t.numbersShown, 7);
  EXPECT_NE(t.hpAfter, t.hpBefore);
  EXPECT_TRUE(t.trapEnded);

  // The damage floors: a flash a step, the last step onto one 4 HP.
  EXPECT_GE(t.flashes, 2);
  EXPECT_TRUE(t.flashKind == 1 || t.flashKind == 2);
  EXPECT_EQ(t.leaderHpAfter, t.leaderHpBefore - 4);

  const std::string source = std::string(KT_SOURCE_DIR) + "/tests/e2e/";
  const struct {
    const char* name;
    const test::RgbPicture* picture;
  } shots[] = {{"chest_popup", &t.popup},
               {"trap_effect", &t.effectPicture},
               {"trap_numbers", &t.numbersPicture},
               {"damage_floor_flash", &t.flashPicture}};
  for (const auto& s : shots) {
    SCOPED_TRACE(s.name);
    ASSERT_FALSE(s.picture->rgb.empty());
    EXPECT_TRUE(test::MatchesStoredPicture(*s.picture, source + s.name + ".png", kBuild + "/" + s.name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
