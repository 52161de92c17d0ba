// The game on the sample data meets its monsters: map 1's dungeon block enters dungeon 0, whose
// floor 1 shows its three kinds with their shadows, as many as the floor's maximum and its pieces
// allow; a held arrow into a monster moved beside the leader is refused and turns the leader to
// it (captured with one monster of each kind moved into the view); F12 and the down stairs give
// floor 2 without monsters.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "game/char_sprites.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/transitions.h"
#include "engine/sprite_anime.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_generator.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/e2e/sample_dungeon.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

struct FloorSeen {
  int floor = 0, live = -1, max = -1, request = -1, pieces = 0;
  std::set<int> kinds;
  bool shadows = true, sprites = true;
};

TEST_F(SampleGame, Floor1ShowsItsMonstersAStepIntoOneIsRefusedAndF12EmptiesTheNextFloor) {
  bool started = false, done = false, entering = false;
  int framesOnMap = 0, passes = 0, phase = 0, entries = 0;
  int leaderX = 0, leaderY = 0, keyHeld = 0, stepDir = -1, afterX = -1, afterY = -1, afterDir = -1;
  uint32_t since = 0;  // the clock when the phase began: keys are held for ticks, not passes
  FloorSeen floor1, floor2;
  test::RgbPicture shown;
  auto see = [](FloorSeen& f) {
    f.floor = FloorState.floor;
    f.live = GetMonsterCount();
    f.max = GetMaxMonsters();
    f.request = GetFloorMonsterRequest();
    f.pieces = MapPartsWidth * MapPartsHeight;
    for (int m = 0; m < kMonsterCount; ++m) {
      if (!Monsters[m].active) continue;
      f.kinds.insert(GetMonsterNo(m));
      f.shadows = f.shadows && IsMonsterShadowOn(m);
      f.sprites = f.sprites && SPR_GetSpriteAnimeNo(kMonsterSpriteAnime + m) >= 0;
    }
  };
  log.onStep = [&](const std::string& step) {
    if (step == "RunTitleMode" && !started) {
      started = true;
      FormSampleCompany();
      EnterFieldMap(0, 0, 0, 1, 44, 38, 0);
      SetGameMode(3);
      return;
    }
    if (step == "RunFieldMode" && GetGameMode() == 4 && !entering && phase == 0) {
      if (static_cast<int32_t>(platform::TimeMs() - FieldPacing.next) <= 0) return;
      if (LastScriptState != kScriptIdle || FieldFade.r != 128 || ++framesOnMap != 40) return;
      StartEvent(5);  // the dungeon block, as its area trigger starts it
      return;
    }
    if (step != "DungeonFrame") return;
    const int state = GetSceneState();
    if (state == 21 && !entering) {
      // each floor reseeds from a clock of its own
      entering = true;
      platform::headless::SetTime(300000 + 20000 * static_cast<uint32_t>(entries++));
      return;
    }
    entering = false;
    int r, g, b;
    GetScreenTint(&r, &g, &b);
    if (GetDisplayMode() != 0 || r != 100) return;
    auto& keys = platform::headless::Input().keys;
    const CharacterRecord& leader = CharacterTable[FieldParty[0].character];
    if (phase == 0 && state == 0 && ++passes == 10) {
      see(floor1);
      // the first monster stands beside the leader on a plain cell; the arrow towards it is held
      static const struct {
        int dir, key;
      } ways[] = {{2, platform::scan::Left}, {6, platform::scan::Right}, {4, platform::scan::Up}, {0, platform::scan::Down}};
      leaderX = leader.x;
      leaderY = leader.y;
      int moved = -1;
      for (const auto& w : ways) {
        const int x = leaderX + 4 * kDirDx[w.dir], y = leaderY + 4 * kDirDy[w.dir];
        if (GetMapAttr(x & ~3, y & ~3) != 0 || FindMonsterAtCell(-1, x, y) >= 0 || FindMemberAtCell(x, y)) continue;
        for (int m = 0; m < kMonsterCount; ++m)
          if (Monsters[m].active) {
            Monsters[m].x = x;
            Monsters[m].y = y;
            moved = m;
            break;
          }
        stepDir = w.dir;
        // turned away first, so that facing the monster shows
        CharacterTable[FieldParty[0].character].direction = static_cast<int16_t>((w.dir + 4) % 8);
        keyHeld = w.key;
        keys[keyHeld] = 0x80;
        break;
      }
      // one monster of each kind slot two blocks above the party, for the capture
      for (int k = 0; k < 3; ++k) {
        const int x = leaderX + 8 * (k - 1), y = leaderY - 12;
        if (GetMapAttr(x & ~3, y & ~3) != 0 || FindMonsterAtCell(-1, x, y) >= 0) continue;
        for (int m = 0; m < kMonsterCount; ++m)
          if (Monsters[m].active && m != moved && Monsters[m].kindSlot == k) {
            Monsters[m].x = x;
            Monsters[m].y = y;
            break;
          }
      }
      phase = 1;
      since = platform::TimeMs();
      return;
    }
    const uint32_t now = platform::TimeMs();
    if (phase == 1 && now - since >= 150) keys[keyHeld] = 0;
    if (phase == 1 && now - since >= 1000 && state == 0) {
      afterX = leader.x;
      afterY = leader.y;
      afterDir = leader.direction;
      shown = test::PictureFrom16(platform::headless::LastFrame().data(), 640, 640, 480);
      // F12 for the next floor, then the stairs down
      platform::headless::Input().vk[platform::vk::F12] = 0x80;
      phase = 2;
      since = now;
      return;
    }
    if (phase == 2 && now - since >= 150) {
      platform::headless::Input().vk[platform::vk::F12] = 0;
      SetPendingFloorChange(18);
      SetSceneState(22);
      phase = 3;
      passes = 0;
      return;
    }
    if (phase == 3 && state == 0 && FloorState.floor == 2 && ++passes == 10) {
      see(floor2);
      done = true;
      platform::headless::PushClose();
    }
  };
  platform::headless::SetMaxMs(600000);
  EXPECT_EQ(Play(test::kSkipOpening), 0);
  platform::headless::SetMaxMs(0);
  ASSERT_TRUE(done) << "phase " << phase;

  EXPECT_EQ(floor1.floor, 1);
  EXPECT_EQ(floor1.max, 32);
  EXPECT_EQ(floor1.request, std::min(32, floor1.pieces * 4));
  EXPECT_EQ(floor1.live, floor1.request);
  EXPECT_EQ(floor1.kinds, (std::set<int>{1, 2, 3}));
  EXPECT_TRUE(floor1.shadows);
  EXPECT_TRUE(floor1.sprites);
  ASSERT_GE(stepDir, 0) << "no plain cell beside the leader";
  EXPECT_EQ(afterX, leaderX);
  EXPECT_EQ(afterY, leaderY);
  EXPECT_EQ(afterDir, stepDir);
  EXPECT_EQ(floor2.floor, 2);
  EXPECT_EQ(floor2.live, 0);
  EXPECT_EQ(floor2.request, 0);
  EXPECT_TRUE(test::MatchesStoredPicture(shown, std::string(KT_SOURCE_DIR) + "/tests/e2e/monster_floor1.png",
                                         std::string(KT_BINARY_DIR) + "/monster_floor1_actual.png"));
}

}  // namespace
}  // namespace kt
