// The inn and the save point of map 63 on the sample data, played in this process with the keys:
// the inn refuses a new game's empty purse, the gold chest fills it, a night costs 30 gold and
// restores the party in the dark, and the save point writes slot 3, which loads the party back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/bmp.h"
#include "frontend/facility.h"
#include "frontend/inn.h"
#include "game/actors.h"
#include "game/characters.h"
#include "game/ev_game_commands.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/party.h"
#include "game/save.h"
#include "game/script_vm.h"
#include "game/stats.h"
#include "game/status.h"
#include "game/transitions.h"
#include "game/triggers.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

namespace sc = platform::scan;

// New game; Enter through the story's line, its choice and its answer; the rest is driven frame by
// frame from the field's state.
const char* const kStoryInput =
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\nat 90000 close\n";

// One field frame's work of the driver: answers true when done.
using Goal = std::function<bool()>;

class InnScenario : public SampleGame {
 protected:
  static CharacterRecord& Leader() { return CharacterTable[FieldParty[0].character]; }
  static bool Idle() { return EventScript.state == kScriptIdle && !Facility.active && !IsFadeBusy(); }

  static void Hold(uint8_t key) {
    auto& keys = platform::headless::Input().keys;
    std::memset(keys, 0, sizeof keys);
    if (key) keys[key] = 0x80;
  }
  // Holds the key until the leader has stood still for a while: blocked.
  Goal WalkUntilBlocked(uint8_t key) {
    return [this, key] {
      Hold(key);
      const int at = Leader().x * 1000 + Leader().y;
      stillFrames = at == lastAt ? stillFrames + 1 : 0;
      lastAt = at;
      if (stillFrames < 24) return false;
      Hold(0);
      stillFrames = 0;
      return true;
    };
  }
  // The key down for one frame, then up for one.
  Goal Tap(uint8_t key) {
    return [this, key] {
      if (!tapped) {
        Hold(key);
        tapped = true;
        return false;
      }
      Hold(0);
      tapped = false;
      return true;
    };
  }
  static Goal Until(std::function<bool()> done) { return done; }
  // Field frames without input.
  Goal Wait(int frames) {
    return [this, frames] {
      Hold(0);
      if (++waited < frames) return false;
      waited = 0;
      return true;
    };
  }
  static Goal Do(std::function<void()> action) {
    return [action] {
      action();
      return true;
    };
  }
  // Runs the goals in order, one field frame at a time, from 7984 ms on; closes the game after
  // the last.
  void Drive(std::vector<Goal> goals) {
    size_t next = 0;
    uint32_t frames = 0, lastFrame = FieldState.frameCounter;
    const uint32_t start = platform::TimeMs();
    log.onStep = [&](const std::string& step) {
      if (step != "RunFieldMode" || GetGameMode() != 4 || platform::TimeMs() - start < 7984) return;
      if (FieldState.frameCounter == lastFrame) return;  // a pass between field frames
      lastFrame = FieldState.frameCounter;
      ++frames;
      // The inn's panels are laid out by its first draw; where the draw leaves that undone, here.
      if (Facility.active && Facility.grabBackground && Facility.type == 3) {
        LayOutShopPanels();
        Facility.grabBackground = 0;
      }
      if (next >= goals.size()) return;
      if (goals[next]()) {
        reached.push_back(frames);
        if (++next == goals.size()) platform::headless::PushClose();
      }
    };
    EXPECT_EQ(Play(test::AfterNewGameHere(kStoryInput)), 0);
    EXPECT_EQ(next, goals.size()) << "the goals stopped at " << next;
  }

  int stillFrames = 0, lastAt = -1, waited = 0;
  bool tapped = false;
  std::vector<uint32_t> reached;
};

// Map 68's arrival from the world map, half-cell (40, 40) facing 4.
void AtTheArrival() { PlacePartyLeader(40 * 8, 40 * 8, 0, 4); }
// Map 63's first arrival, half-cell (64, 48): only a new game's block 0 places the party there.
void AtMap63sFirstArrival() { PlacePartyLeader(64 * 8, 48 * 8, 0, 0); }

TEST_F(InnScenario, ARefusalTheGoldChestANightAndASaveIntoSlotThree) {
  uint32_t goldAtRefusal = 99, goldBeforeNight = 0;
  int refusal = 0, nightHp = 0, blackFrames = 0;
  bool poisoned = false, sawBlack = false;
  auto onMap = [](int map) { return [map] { return Idle() && CurrentEventMap == map; }; };
  auto facilityAt = [](int page) { return [page] { return Facility.active && Facility.step == 5 && Facility.page == page; }; };
  std::vector<Goal> goals = {
      Until(Idle),
      // The town of map 68, the party at its arrival as the world map would bring it there.
      Do([] { LoadNamedScript("scr_068"); }),
      Until(onMap(68)),
      Do(AtTheArrival),
      WalkUntilBlocked(sc::Right),  // to the inn counter
      Tap(sc::Return),
      Until(facilityAt(0)),
      Tap(sc::Up),  // the pointer onto the first row
      Tap(sc::Return),
      Do([&] {
        refusal = Facility.message != 0 ? 1 : 0;
        goldAtRefusal = Gold;
      }),
      Tap(sc::Escape),
      Until(Idle),
      // The gold chest north of map 63's arrival.
      Do([] { LoadNamedScript("scr_063"); }),
      Until(onMap(63)),
      Do(AtMap63sFirstArrival),
      WalkUntilBlocked(sc::Up),
      Tap(sc::Return),
      Until([] { return ChestStep != 0; }),
      Wait(30),
      Tap(sc::Return),
      Until([] { return Idle() && ChestStep == 0; }),
      // Back to the counter for a night, hurt and poisoned.
      Do([] { LoadNamedScript("scr_068"); }),
      Until(onMap(68)),
      Do(AtTheArrival),
      WalkUntilBlocked(sc::Right),
      Do([&] {
        CharacterRecord& r = CharacterTable[0];
        r.stats.hp = static_cast<uint16_t>(r.stats.hp / 2);
        nightHp = r.stats.hp;
        SetStatus(kWhoCharacter, 0, 200, 1, 0);
        poisoned = GetStatus(kWhoCharacter, 0, 200) != 0;
        goldBeforeNight = Gold;
      }),
      Tap(sc::Return),
      Until(facilityAt(0)),
      Tap(sc::Up),
      Tap(sc::Return),  // the stay
      Until(facilityAt(1)),
      Tap(sc::Return),  // yes
      Until([&] {
        if (FieldFade.r == 0 && ScenarioVars[10] != 0) {
          sawBlack = true;
          ++blackFrames;
        }
        return sawBlack && Idle() && FieldFade.r == 128;
      }),
      // The save point, north of the counter.
      WalkUntilBlocked(sc::Up),
      Tap(sc::Return),
      Until(facilityAt(0)),
      Tap(sc::Up),
      Tap(sc::Return),  // "ＳＡＶＥ"
      Until(facilityAt(2)),
      Tap(sc::Down),
      Tap(sc::Down),
      Tap(sc::Down),
      Tap(sc::Return),
      Until(facilityAt(3)),
      Tap(sc::Return),  // yes
      Until(facilityAt(0)),
      Tap(sc::Escape),
      Until(Idle),
  };
  Drive(goals);

  EXPECT_EQ(refusal, 1) << "the refusal line";
  EXPECT_EQ(goldAtRefusal, 0u);
  EXPECT_EQ(goldBeforeNight, 300u) << "the gold chest";
  EXPECT_TRUE(poisoned);
  EXPECT_GT(nightHp, 0);
  EXPECT_EQ(Gold, goldBeforeNight - kInnNightGold);
  EXPECT_EQ(CharacterTable[0].stats.hp, GetMaxHP(0));
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 200), 0);
  EXPECT_TRUE(sawBlack) << "the night goes black";
  EXPECT_GT(blackFrames, 0);
  EXPECT_EQ(ScenarioVars[10], 0u) << "the inn's block clears the night";

  // Slot 3 holds what SaveGame writes of the game as it stands at the save point.
  const std::vector<uint8_t> slot = ReadBytes(Game("tpdata03.kts"));
  ASSERT_EQ(slot.size(), kSaveFileSize);
  ASSERT_EQ(SaveGame(4), 1);
  std::vector<uint8_t> same = ReadBytes(Game("tpdata04.kts"));
  ASSERT_EQ(same.size(), kSaveFileSize);
  // The play time has run on since.
  std::memcpy(same.data() + offsetof(SaveHeader, playTime), slot.data() + offsetof(SaveHeader, playTime), 4);
  EXPECT_EQ(slot, same);

  // Loading slot 3 puts the party back.
  const uint32_t gold = Gold;
  const int x = Leader().x, y = Leader().y;
  Gold = 1;
  CharacterTable[0].stats.hp = 1;
  ASSERT_EQ(LoadGame(3), 1);
  EXPECT_EQ(Gold, gold);
  EXPECT_EQ(CharacterTable[0].stats.hp, GetMaxHP(0));
  EXPECT_EQ(TransitionRequest.number, 68u);
  EXPECT_EQ(TransitionRequest.x, static_cast<uint32_t>(x & ~1));
  EXPECT_EQ(TransitionRequest.y, static_cast<uint32_t>(y & ~1));
}

// The facility sheet's buttons and plates where the screens cut them, each plate its own colour;
// the digit picture's gradients of number colours 0-13 all different.
TEST_F(SampleGame, TheFacilitySheetAndTheDigitGradientsOfTheSampleData) {
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  ImageRecord sheet = {};
  ASSERT_EQ(LoadPackBmp("grpdata.pac", "shop00c.bmp", &sheet), 1);
  EXPECT_GE(sheet.width, 420);
  EXPECT_GE(sheet.height, 288);
  auto at = [&sheet](int x, int y) { return sheet.pixels[static_cast<size_t>(y) * sheet.width + x]; };
  std::vector<uint8_t> plates = {at(40, 12), at(40, 36)};  // yes and no
  for (int n = 2; n <= 11; ++n) plates.push_back(at(80, 24 * n + 12));
  for (int n = 3; n <= 10; ++n) plates.push_back(at(392, 24 * (n - 3) + 12));
  for (size_t i = 0; i < plates.size(); ++i) {
    EXPECT_NE(plates[i], 0) << i << " is drawn";
    for (size_t j = 0; j < i; ++j) EXPECT_NE(plates[i], plates[j]) << i << " and " << j;
  }
  FreeImage(&sheet);

  ImageRecord digits = {};
  ASSERT_EQ(LoadPackBmp("grpdata.pac", "Hdigit.bmp", &digits), 1);
  std::vector<uint32_t> tops;
  for (int c = 0; c <= 13; ++c) {
    const uint8_t* e = RawPalette[(c + 2) * 16];
    const uint32_t rgb = e[0] | e[1] << 8 | e[2] << 16;
    for (uint32_t t : tops) EXPECT_NE(rgb, t) << "colour " << c;
    tops.push_back(rgb);
  }
  FreeImage(&digits);
  platform::SetGameFolder(game0);
}

}  // namespace
}  // namespace kt
