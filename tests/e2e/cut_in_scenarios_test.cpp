// The special techniques on dungeon 0's first floor of the sample data, one row a technique: at
// the leader's turn the technique is checked and started as the technique menu does, the player
// points at the first monster's step and clicks (and confirms an area with button 1), and real
// ticks run the cut-in until it has ended and the turn has passed on. Then the display, the
// present, the life bars, the map objects, the effect sprites and the monsters are checked, and
// the scenes' pictures compared with stored ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/party.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "menus/menu_window.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/system.h"
#include "techniques/cut_in_sequences.h"
#include "techniques/cut_ins.h"
#include "techniques/party_tech.h"
#include "tests/e2e/dungeon_ticks.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/sound_heard.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

namespace sc = platform::scan;

constexpr int kTickLimit = 4000;
constexpr int kArcherKind = 2;
constexpr int kSteelSword = 220;  // floor 1's kinds: the slime, the bat, the archer

// Where the monsters stand: one archer two steps to the side, three in a row two steps away
// (three by three around the chosen step), or three round the actor.
enum class Layout { One, Row, Around };

// A picture of the view taken before the tick whose phase and frame (the sub-step's frame for
// the streak techniques) are given.
struct Shot {
  int phase, frame;
  const char* name;
};

struct CutInRow {
  const char* name;
  int tech;
  std::vector<int> company;  // the actor first
  Layout layout;
  std::vector<Shot> shots;
  bool noTarget = false;  // the monsters taken away once the area is chosen
  bool slays = false;     // the slash's roll answers 99: the target falls
  const char* voice = nullptr;  // the clip heard on the tick after the voice's cue
};

struct CutInRun {
  const CutInRow& row;
  std::string folder;
  KeyHold keys;
  int ticks = 0;
  bool placed = false, started = false, ended = false, settled = false, failed = false, clicked = false,
       confirmed = false;
  int actor = -1;
  std::vector<int> monsters;
  std::vector<int> hpBefore, hpAfter;
  std::vector<bool> activeAfter;
  int displayAfter = -1, zoomAfter = -1, lifeBarsAfter = -1, effectSpritesAfter = -1, hiddenObjectsAfter = -1;
  int spBefore = 0, spAfter = 0, hpActorBefore = 0, hpActorAfter = 0;
  std::vector<std::pair<std::string, test::RgbPicture>> crops;
  size_t shot = 0;
  std::vector<uint8_t> voiceHead;
  bool cueSeen = false, voiceHeard = false;

  explicit CutInRun(const CutInRow& r) : row(r) {}

  bool Place() {
    ClearFloorMonsters();
    const CharacterRecord& l = CharacterTable[FieldParty[0].character];
    std::vector<std::pair<int, int>> cells;
    for (int d : {6, 2, 0, 4}) {
      const int dx = kDirDx[d], dy = kDirDy[d];
      cells.clear();
      if (row.layout == Layout::One) {
        cells = {{l.x + 8 * dx, l.y + 8 * dy}};
      } else if (row.layout == Layout::Row) {
        // Across the direction, two steps away: the area around the middle one takes all three.
        for (int k = -1; k <= 1; ++k) cells.push_back({l.x + 8 * dx + 4 * k * dy, l.y + 8 * dy + 4 * k * dx});
      } else {
        cells = {{l.x + 8 * dx, l.y + 8 * dy}, {l.x + 4 * dx + 4 * dy, l.y + 4 * dy + 4 * dx},
                 {l.x + 8 * dx - 4 * dy, l.y + 8 * dy - 4 * dx}};
      }
      bool free = FreeCell(l.x + 4 * dx, l.y + 4 * dy);
      for (const auto& [x, y] : cells) free = free && FreeCell(x, y);
      if (free) break;
      cells.clear();
    }
    for (const auto& [x, y] : cells) {
      const int m = RegisterMonsterAt(kArcherKind, 1, x, y, 0);
      if (m < 0) return false;
      Monsters[m].stats.hp = Monsters[m].stats.maxHp = 999;
      monsters.push_back(m);
    }
    return !monsters.empty();
  }

  void Start() {
    actor = static_cast<int>(FieldParty[0].character);
    // Character 0 starts with the wooden sword, which takes no technique: the steel one, bought.
    if (actor == 0) CharacterTable[0].equipment[kWeaponSlot] = kSteelSword;
    for (int m : monsters) hpBefore.push_back(Monsters[m].stats.hp);
    spBefore = CharacterTable[actor].stats.sp;
    hpActorBefore = CharacterTable[actor].stats.hp;
    // The scene's draws from here on, whatever ran before it in this process.
    platform::SeedRandom(58);
    if (!CanUseTech(actor, row.tech) || !StartTech(actor, row.tech)) {
      failed = true;
      platform::headless::PushClose();
      return;
    }
    started = true;
  }

  void Grab(const std::string& name) {
    test::RgbPicture frame;
    const std::string path = folder + "/" + name + ".png";
    if (!platform::headless::SaveFramePng(path) || !test::ReadPng(path, &frame)) {
      failed = true;
      return;
    }
    crops.push_back({name, CropOf(frame, 32, 16, 576, 448)});
  }

  // The area choice: the pointer on the middle monster's step and a click; an area is then
  // confirmed with button 1 once the view has slid there.
  void Choose() {
    if (keys.Busy()) return;
    const int step = PartyTechState.step;
    if (!clicked) {
      const MonsterRecord& m = Monsters[monsters[monsters.size() / 2]];
      auto& in = platform::headless::Input();
      TilePoint(m.x, m.y, &in.mouseX, &in.mouseY);
      keys.Click(in.mouseX, in.mouseY);
      clicked = true;
    } else if (step == 3 && !confirmed) {
      if (row.noTarget) ClearFloorMonsters();
      keys.Press({sc::Z});
      confirmed = true;
    }
  }

  void Capture() {
    if (shot >= row.shots.size()) return;
    const Shot& s = row.shots[shot];
    const bool streak = PartyTechState.tech && PartyTechState.tech->subKind == 4;
    const int frame = streak ? PartyTechState.cutInFrames : PartyTechState.phaseFrame;
    const int phase = streak ? PartyTechState.cutInStep : PartyTechState.phase;
    if (phase == s.phase && frame == s.frame) {
      Grab(s.name);
      ++shot;
    }
  }

  void Tick() {
    switch (OpenScenarioTick(&ticks, kTickLimit, &failed, &placed, [this] { return Place(); })) {
      case TickOpening::Waiting: return;
      case TickOpening::Placed: Start(); return;
      case TickOpening::Running: break;
    }
    if (!started) return;
    const int state = IsTechRunning();
    if (!ended) {
      if (state == kTechChooseAreaSpecial) return Choose();
      keys.Busy();
      if (state == kTechRunning) Capture();
      if (cueSeen && !voiceHeard) voiceHeard = test::SlotPlays(voiceHead);
      cueSeen = cueSeen || (state == kTechRunning && CutInState.voiceCue == 2);
      if (row.slays && PartyTechState.phase == 10 && PartyTechState.phaseFrame == 14) platform::ScriptRandomMod({99});
      if (state == kTechIdle) {
        ended = true;
        spAfter = CharacterTable[actor].stats.sp;
        hpActorAfter = CharacterTable[actor].stats.hp;
      }
      return;
    }
    if (!settled && GetSceneState() == 0 && !IsCameraScrolling() && AwaitingCommand()) {
      settled = true;
      for (int m : monsters) {
        hpAfter.push_back(Monsters[m].stats.hp);
        activeAfter.push_back(Monsters[m].active != 0);
      }
      displayAfter = GetDisplayMode();
      zoomAfter = static_cast<int>(ViewZoom.on);
      lifeBarsAfter = IsMenuWindowOpen(kLifeBarMenu);
      effectSpritesAfter = 0;
      for (int id = kTechSpriteFirst; id <= kTechSpriteLast; ++id) effectSpritesAfter += SprAnimes[id].used ? 1 : 0;
      hiddenObjectsAfter = 0;
      for (int id = kAnimatedMapObjectSprite; id < kAnimatedMapObjectSprite + 64; ++id)
        hiddenObjectsAfter += SprAnimes[id].used && !SprAnimes[id].disp ? 1 : 0;
      platform::headless::PushClose();
    }
  }
};

const std::vector<int> kFirst = {0, 1, 2}, kThird = {2, 0, 1};

const CutInRow kRows[] = {
    {"t71_strike", 71, kFirst, Layout::One, {}},
    {"t90_slash",
     90,
     kFirst,
     Layout::One,
     {{10, 12, "cut_in_slash_zoom"}, {10, 16, "cut_in_slash_miss"}}},
    {"t90_slain", 90, kFirst, Layout::One, {{10, 16, "cut_in_slash_picture"}}, false, true},
    {"t91_slash", 91, kFirst, Layout::One, {}},
    {"t92_slash", 92, kFirst, Layout::One, {}},
    {"t93_slash", 93, kFirst, Layout::One, {}},
    {"t94_dash", 94, kFirst, Layout::Row, {}},
    {"t95_blades", 95, kFirst, Layout::Row, {{2, 4, "cut_in_three_by_three"}, {3, 20, "cut_in_blades"}}},
    {"t96_bolts", 96, kFirst, Layout::Row, {}},
    {"t97_volley", 97, kThird, Layout::Row, {{3, 40, "cut_in_volley"}}, false, false, "abl0200"},
    {"t98_weave", 98, kFirst, Layout::Row, {}},
    {"t99_strike",
     99,
     kFirst,
     Layout::One,
     {{0, 12, "cut_in_rush"},
      {1, 14, "cut_in_arc"},
      {2, 10, "cut_in_close_up"},
      {4, 4, "cut_in_flash"},
      {4, 6, "cut_in_flash_cycled"}},
     false,
     false,
     "abl0002"},
    {"t100_strike", 100, kFirst, Layout::One, {}},
    {"t101_strike", 101, kFirst, Layout::One, {}},
    {"t102_strike", 102, kFirst, Layout::One, {}},
    {"t103_strike", 103, kFirst, Layout::One, {}},
    {"t104_strike", 104, kFirst, Layout::One, {}},
    {"t105_shots", 105, kThird, Layout::One, {}},
    {"t106_strike", 106, kFirst, Layout::One, {}},
    {"t107_strike", 107, kFirst, Layout::One, {}},
    {"t108_strike", 108, kFirst, Layout::One, {}},
    {"t109_strike", 109, kFirst, Layout::One, {}},
    {"t110_shots", 110, kFirst, Layout::One, {}},
    {"t111_light", 111, kThird, Layout::Around, {{0, 30, "cut_in_gathering"}, {0, 78, "cut_in_whitening"}}},
    {"t112_bursts", 112, kFirst, Layout::Around, {}},
    {"t113_sacrifice", 113, kFirst, Layout::Around, {{1, 6, "cut_in_added_picture"}}},
    {"t97_no_target", 97, kThird, Layout::Row, {}, true},
};

void PrintTo(const CutInRow& row, std::ostream* out) { *out << row.name; }

class CutInScenario : public SampleGame, public ::testing::WithParamInterface<CutInRow> {};

TEST_P(CutInScenario, RunsToItsEnd) {
  const CutInRow& row = GetParam();
  CutInRun run(row);
  run.folder = Game("captures").string();
  if (row.voice) run.voiceHead = test::WaveHead(Game(std::string("WAV/") + row.voice + ".wav"));
  fs::create_directories(run.folder);
  DungeonTicks road;
  road.formCompany = LevelTenCompany(row.company);
  road.onTick = [&] { run.Tick(); };
  EXPECT_EQ(road.PlayThrough(log, [&](const char* script) { return Play(script); }), 0);

  ASSERT_TRUE(run.placed) << "the party never waited for a command";
  ASSERT_FALSE(run.failed) << "ticks " << run.ticks << ", state " << IsTechRunning() << " phase "
                           << PartyTechState.phase;
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.ended);
  ASSERT_TRUE(run.settled);
  EXPECT_EQ(run.shot, row.shots.size()) << "pictures taken";

  EXPECT_EQ(run.displayAfter, 0);
  EXPECT_EQ(run.zoomAfter, 0);
  EXPECT_EQ(run.lifeBarsAfter, 1);
  EXPECT_EQ(run.effectSpritesAfter, 0);
  EXPECT_EQ(run.hiddenObjectsAfter, 0);
  for (int c : row.company) EXPECT_EQ(CharacterTable[c].action, 0) << c;
  // Every monster in reach is struck (a slash may fell it); 105 and 110 aim at the first only,
  // and the slashes may miss.
  const bool slash = row.tech >= 90 && row.tech <= 93;
  for (size_t i = 0; i < run.monsters.size(); ++i) {
    SCOPED_TRACE(i);
    const bool struck = !run.activeAfter[i] || run.hpAfter[i] < run.hpBefore[i];
    if (!slash && !row.noTarget) { EXPECT_TRUE(struck); }
  }
  if (row.slays) { EXPECT_FALSE(run.activeAfter[0]); }
  if (row.voice) {
    EXPECT_FALSE(run.voiceHead.empty());
    EXPECT_TRUE(run.voiceHeard) << row.voice;
  }
  if (row.tech == 111) { EXPECT_EQ(run.spAfter, 0); }
  if (row.tech == 113) { EXPECT_EQ(run.hpActorAfter, 1); }

  const std::string stored = std::string(KT_SOURCE_DIR) + "/tests/e2e/";
  for (const auto& [name, picture] : run.crops) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(test::MatchesStoredPicture(picture, stored + name + ".png", kBuild + "/" + name + "_actual.png"));
  }
  FreeDungeonMap();
}

INSTANTIATE_TEST_SUITE_P(CutInTechniques, CutInScenario, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<CutInRow>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kt
