// The rings and the life bars in the game on the sample data: after the story of the first
// arrival the strip slides in, the menu button (Space) turns the command ring in around the
// leader over the field drawn on behind it, cancel (X) turns it out and the leader walks again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/tactical_frame.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/stats.h"
#include "maps/dungeon_generator.h"
#include "maps/field_mode.h"
#include "menus/command_ring.h"
#include "menus/life_bars.h"
#include "menus/menu_window.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// A new game from the title, then Enter through the story; Space opens the ring at 8300, X cancels it at 9100;
// left (CB) walks the leader from 9800.
const std::string kRingInput =
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    "at 8300 key 39 down\nat 8350 key 39 up\n"
    "at 9100 key 2d down\nat 9150 key 2d up\n"
    "at 9800 key cb down\nat 10300 key cb up\n"
    "at 10500 close\n";

// What each field pass saw before it ran.
struct FieldPass {
  uint32_t time;
  int stripY, stripShown;
  int ringOpen, ringShown, ringAngle;
  int walkLock, subState;
  int leaderX;
  int displayMode;
};

// The first record that matches, or null.
template <typename T, typename Match>
const T* FirstOf(const std::vector<T>& records, Match match) {
  for (const T& r : records)
    if (match(r)) return &r;
  return nullptr;
}

// The last frame the program presented.
test::RgbPicture Presented() { return test::PictureFrom16(platform::headless::LastFrame().data(), 640, 640, 480); }

TEST_F(SampleGame, TheStripSlidesInAndTheMenuButtonTurnsTheRingInAndOutAroundTheLeader) {
  std::vector<FieldPass> passes;
  uint32_t start = 0;
  test::RgbPicture turning, shown;
  log.onStep = [&](const std::string& step) {
    if (start == 0) start = platform::TimeMs() + test::kNewGameShiftMs - 1;  // the scenario's 0 in this process
    if (step != "RunFieldMode" || GetGameMode() != 4 || FieldParty[0].character >= kCharacterCount) return;
    const MenuWindowRecord& strip = MenuWindow[kLifeBarMenu];
    const MenuWindowRecord& ring = MenuWindow[kCommandRingMenu];
    const FieldPass p = {platform::TimeMs() - start, strip.PRM3, static_cast<int>(strip.shown),
                         static_cast<int>(ring.open), static_cast<int>(ring.shown), ring.PRM1, FieldState.WalkLock,
                         static_cast<int>(GetFieldSubState()), CharacterTable[FieldParty[0].character].x,
                         GetDisplayMode()};
    const FieldPass* b = passes.empty() ? nullptr : &passes.back();
    if (b && b->ringAngle == p.ringAngle && b->ringOpen == p.ringOpen && b->ringShown == p.ringShown &&
        b->stripY == p.stripY && b->leaderX == p.leaderX && b->walkLock == p.walkLock)
      return;  // no frame ran since
    passes.push_back(p);
    if (ring.open && !ring.shown && ring.PRM1 == 64 && turning.rgb.empty()) turning = Presented();
    if (ring.open && ring.shown && shown.rgb.empty()) shown = Presented();
  };
  EXPECT_EQ(Play(test::AfterNewGameHere(kRingInput)), 0);
  ASSERT_GT(passes.size(), 40u);

  // The strip slid in after the story: -32, -16, 0, 16 on four drawn frames.
  std::vector<int> ys;
  for (const FieldPass& p : passes)
    if (p.stripShown && (ys.empty() || ys.back() != p.stripY)) ys.push_back(p.stripY);
  const std::vector<int> slide = {-32, -16, 0, 16};
  EXPECT_NE(std::search(ys.begin(), ys.end(), slide.begin(), slide.end()), ys.end());
  EXPECT_EQ(ys.back(), kLifeBarShownY);

  // Space: the ring turns in with the walk locked, X turns it out and the walk is free again.
  auto first = [&](auto match) { return FirstOf(passes, match); };
  const FieldPass* opened = first([](const FieldPass& p) { return p.ringOpen == 1; });
  ASSERT_NE(opened, nullptr);
  EXPECT_GE(opened->time, 8300u);
  EXPECT_EQ(opened->walkLock, 1);
  EXPECT_EQ(opened->subState, 9);
  const FieldPass* settled = first([](const FieldPass& p) { return p.ringShown == 1 && p.ringOpen == 1; });
  ASSERT_NE(settled, nullptr);
  EXPECT_EQ(settled->ringAngle, 128);
  // No menu over a frozen picture opened: the field goes on drawing the map behind the ring.
  for (const FieldPass& p : passes) EXPECT_NE(p.displayMode, 1) << p.time;
  const FieldPass* closing = first([](const FieldPass& p) { return p.ringOpen == 0 && p.ringShown == 1; });
  ASSERT_NE(closing, nullptr);
  EXPECT_GE(closing->time, 9100u);
  const FieldPass* freed = first([&](const FieldPass& p) { return p.time > closing->time && p.walkLock == 0; });
  ASSERT_NE(freed, nullptr);
  EXPECT_EQ(freed->ringShown, 0);
  EXPECT_LT(freed->time, 9800u);
  EXPECT_LT(passes.back().leaderX, freed->leaderX);  // the leader walked west

  ASSERT_FALSE(turning.rgb.empty());
  ASSERT_FALSE(shown.rgb.empty());
  const std::string source = std::string(KT_SOURCE_DIR) + "/tests/e2e/";
  EXPECT_TRUE(test::MatchesStoredPicture(turning, source + "rings_turning.png", Game("turning-drawn.png").string()));
  EXPECT_TRUE(test::MatchesStoredPicture(shown, source + "rings_shown.png", Game("shown-drawn.png").string()));
}

// The developer start on floor 2 of dungeon 0 with characters 0 and 1 walking; once the floor
// has faded in: Space opens the ring at 2000, up (C8) and Z take its upper slot, the action ring,
// and then its own upper slot, "move or attack".
const char* const kDungeonRingInput =
    "at 500 launcher 1008 1\nat 500 launcher 1005 0\nat 500 launcher 1012 2\nat 500 launcher 1016 1\n"
    "at 500 launcher 1023 7\nat 500 launcher 1032 1\nat 600 launcher go\n"
    "at 2000 key 39 down\nat 2040 key 39 up\n"
    "at 2700 key c8 down\nat 2900 key 2c down\nat 2940 key 2c up\nat 3000 key c8 up\n"
    "at 3600 key c8 down\nat 3800 key 2c down\nat 3840 key 2c up\nat 3900 key c8 up\n"
    "at 8500 close\n";

// What a tactical tick left.
struct RingTick {
  uint32_t time;
  uint32_t scene;
  int current, ringShown, actionShown;
  int drain;  // the leader's HP drain in pixels
};

TEST_F(SampleGame, OnTheFloorAHitDrainsTheStripAndTheRingsHandTheTurnToTheMove) {
  platform::headless::SetDeveloperStart(true);
  NextTickTime = kNoTick;
  std::vector<RingTick> ticks;
  uint32_t start = 0, seenTick = kNoTick;
  bool hit = false;
  test::RgbPicture held, action;
  log.onStep = [&](const std::string& step) {
    if (start == 0) start = platform::TimeMs();
    if (step != "DungeonFrame" || NextTickTime == seenTick) return;
    seenTick = NextTickTime;
    const uint32_t t = platform::TimeMs() - start;
    // A monster's hit on the leader, as the combat code reports it, once the floor is in.
    if (!hit && t > 4500 && GetSceneState() == 0) {
      hit = true;
      DamageFieldMember(0, CharacterTable[FieldParty[0].character].stats.hp / 2);
    }
    ticks.push_back({t, TacticalScene, MenuStack.current, static_cast<int>(MenuWindow[kCommandRingMenu].shown),
                     static_cast<int>(MenuWindow[kActionRingMenu].shown), LifeBarHpDrain[0] / 1024});
    if (hit && ticks.size() >= 8 && ticks[ticks.size() - 8].drain > 0 && held.rgb.empty())
      held = Presented();
    if (MenuWindow[kActionRingMenu].shown && action.rgb.empty())
      action = Presented();
  };
  EXPECT_EQ(Play(kDungeonRingInput), 0);
  ASSERT_TRUE(hit);
  ASSERT_GT(ticks.size(), 60u);

  // The drain (recorded before each tick, the hit before the first): held at its length for 16
  // ticks, then 2 pixels a tick down to one pixel or less.
  size_t h = 0;
  while (h < ticks.size() && ticks[h].drain == 0) ++h;
  ASSERT_LT(h + 60, ticks.size());
  const int full = ticks[h].drain;
  EXPECT_GT(full, 10);
  for (size_t i = h; i <= h + 16; ++i) EXPECT_EQ(ticks[i].drain, full) << i - h;
  EXPECT_EQ(ticks[h + 17].drain, full - 2);
  EXPECT_LE(ticks[h + 16 + (full + 1) / 2].drain, 1);

  // The ring, the action ring over it, and "move or attack": scene state 9 with the rings up.
  auto first = [&](auto match) { return FirstOf(ticks, match); };
  const RingTick* ring = first([](const RingTick& k) { return k.ringShown == 1; });
  ASSERT_NE(ring, nullptr);
  EXPECT_GE(ring->time, 2000u);
  const RingTick* sub = first([](const RingTick& k) { return k.actionShown == 1; });
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->current, kActionRingMenu);
  const RingTick* move = first([](const RingTick& k) { return k.scene == 9 || k.scene == 10; });
  ASSERT_NE(move, nullptr);
  EXPECT_GE(move->time, 3800u);

  ASSERT_FALSE(held.rgb.empty());
  ASSERT_FALSE(action.rgb.empty());
  const std::string source = std::string(KT_SOURCE_DIR) + "/tests/e2e/";
  EXPECT_TRUE(test::MatchesStoredPicture(held, source + "rings_drain.png", Game("drain-drawn.png").string()));
  EXPECT_TRUE(test::MatchesStoredPicture(action, source + "rings_action.png", Game("action-drawn.png").string()));
  FreeDungeonMap();
}

}  // namespace
}  // namespace kt
