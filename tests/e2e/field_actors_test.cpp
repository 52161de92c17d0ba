// The actors of map 63 on the sample data: after a new game the villager walks its loop while no
// script runs, a mark pops over it on the first arrival and closes, the flag flutters, and the
// leader's sprite turns and walks with the arrow keys and runs with Shift.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/sprite_anime.h"
#include "game/actors.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "maps/actor_graphics.h"
#include "maps/field_mode.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

// Enter on the title; the mark during the first arrival's pan and after it; Enter through the
// story; the villager and the flag twice; left (CB) a moment, then down (D0) with Shift (2A).
const std::string kActorsInput =
    "at 900 capture mark.png\nat 1750 capture closed.png\n"
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    "at 8000 capture loop.png\nat 8600 capture later.png\n"
    "at 8984 key cb down\nat 9070 capture turn.png\nat 9084 key cb up\n"
    "at 9184 key d0 down\nat 9184 key 2a down\nat 9320 capture run.png\nat 9384 key d0 up\nat 9384 key 2a up\n"
    "at 11400 capture stand.png\nat 11500 close\n";

constexpr int kVillager = 8;  // NPC unit 0
constexpr int kVillagerId = 10, kFlagId = 20;

// What a field frame leaves of the actors.
struct Seen {
  int npcX, npcY, npcAnime;
  int markAnime, markShown;
  int flagCommand;
  int leaderDir, leaderAnime, leaderDouble;
  bool operator==(const Seen&) const = default;
};

Seen Now() {
  const CharacterRecord& v = CharacterTable[kVillager];
  const SprAnime& leader = SprAnimes[0];
  return {v.x * 8 + v.offsetX,
          v.y * 8 + v.offsetY,
          SprAnimes[kNpcSpriteAnime].animeNo,
          FeelMark[0].animation,
          SprAnimes[kFeelMarkAnime].used,
          SprAnimes[kEventSpriteAnime].commandIndex,
          CharacterTable[0].direction,
          leader.animeNo,
          leader.flags & kAnimeDoubleSpeed ? 1 : 0};
}

TEST_F(SampleGame, TheVillagerWalksItsLoopUnderAMarkTheFlagFluttersAndTheLeaderTurnsWalksAndRuns) {
  std::vector<Seen> seen;
  bool registered = false;
  uint32_t frame = 0;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode" || CurrentEventMap != 63 || FieldState.frameCounter == frame) return;
    frame = FieldState.frameCounter;
    registered = registered || (ResolveActorId(kVillagerId) == kVillager && IsActorRegistered(kFlagId));
    seen.push_back(Now());
  };
  EXPECT_EQ(Play(test::AfterNewGameHere(kActorsInput)), 0);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(registered);

  // The mark: animation 1 shown over the villager, then its closing animation 12.
  size_t markUp = 0;
  while (markUp < seen.size() && !(seen[markUp].markAnime == 1 && seen[markUp].markShown)) ++markUp;
  ASSERT_LT(markUp, seen.size());
  size_t closed = markUp;
  while (closed < seen.size() && seen[closed].markAnime != 12) ++closed;
  ASSERT_LT(closed, seen.size());
  EXPECT_GT(closed - markUp, 20u);  // about a second of frames

  // The loop: right 8, up 4, left 8 and down 4 half-cells from (80, 58), walking by direction.
  std::set<std::pair<int, int>> corners;
  std::set<int> npcAnimes;
  for (const Seen& s : seen) {
    if ((s.npcX == 640 || s.npcX == 704) && (s.npcY == 432 || s.npcY == 464)) corners.insert({s.npcX, s.npcY});
    npcAnimes.insert(s.npcAnime);
  }
  EXPECT_EQ(corners.size(), 4u);
  for (int anime : {14, 12, 10, 8}) EXPECT_TRUE(npcAnimes.count(anime)) << anime;  // right, up, left, down

  // The flag steps through its four frames.
  std::set<int> flagCommands;
  for (const Seen& s : seen) flagCommands.insert(s.flagCommand);
  EXPECT_GE(flagCommands.size(), 4u);

  // The leader: left walks (direction 2, animation 10), down with Shift runs at double speed
  // (animation 8), and standing shows the direction.
  bool walkedLeft = false, ranDown = false;
  for (const Seen& s : seen) {
    walkedLeft = walkedLeft || (s.leaderDir == 2 && s.leaderAnime == 10 && !s.leaderDouble);
    ranDown = ranDown || (s.leaderDir == 0 && s.leaderAnime == 8 && s.leaderDouble);
  }
  EXPECT_TRUE(walkedLeft);
  EXPECT_TRUE(ranDown);
  EXPECT_EQ(seen.back().leaderAnime, 0);
  EXPECT_EQ(seen.back().leaderDouble, 0);
}

// The same in the built program: each capture as it was looked at and stored.
TEST_F(SampleGame, TheBuiltProgramShowsTheVillagerTheMarkTheFlagAndTheLeadersSteps) {
  EXPECT_EQ(RunProgram(test::AfterNewGame(kActorsInput)), 0) << programErrors;
  test::RgbPicture loop, later;
  for (const char* name : {"mark", "closed", "loop", "later", "turn", "run", "stand"}) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture,
                                           std::string(KT_SOURCE_DIR) + "/tests/e2e/field_actors_" + name + ".png",
                                           std::string(KT_BINARY_DIR) + "/field_actors_" + name + "_actual.png"));
    if (std::string(name) == "loop") loop = picture;
    if (std::string(name) == "later") later = picture;
  }
  ASSERT_EQ(loop.rgb.size(), later.rgb.size());
  EXPECT_NE(loop.rgb, later.rgb);  // the villager and the flag moved
}

}  // namespace
}  // namespace kt
