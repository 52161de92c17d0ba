// A new game on the sample data: the title's decide starts it, and the field's set-up brings up
// map 63 through its script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/anime.h"
#include "engine/sprite.h"
#include "game/actors.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/transitions.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/map_file.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/script_asm.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

namespace fs = std::filesystem;

// A new game from the title menu.
const std::string kNewGameInput =
    "at 900 close\n";

// What a field's set-up brings about, seen at the first pass of the field mode: the test runs
// what the set-up will (LoadMapScript, then per frame TickScript and UpdateFade).
struct FieldStart {
  bool seen = false;
  TransitionRecord request = {};
  uint32_t chapter = 0, progress = 9;
  int scriptLoaded = 0;
  std::vector<int> fade, bright, states;
  int width = -1, height = -1, map = -1;
  FieldScrollRecord scroll = {};
  std::vector<uint16_t> chips;
  bool tileSheet = false, objects = false, eventObjects = false;
  FieldPartySlot leaderSlot = {};
  RosterSlot firstRoster = {};
  int leaderLevel = 0, leaderDirection = -1, leaderFootWidth = 0;
  ActorRecord leaderActor = {};

  void Watch(test::StepLog& log) {
    log.onStep = [this](const std::string& step) {
      if (step != "RunFieldMode" || seen) return;
      seen = true;
      request = TransitionRequest;
      chapter = ScenarioVars[0];
      progress = ScenarioVars[1];
      leaderSlot = FieldParty[0];
      firstRoster = Roster[0];
      leaderLevel = CharacterTable[0].stats.level;
      LoadMapScript();
      scriptLoaded = EventScript.code != nullptr;
      for (int frame = 0; frame < 21; ++frame) {
        states.push_back(TickScript());
        UpdateFade();
        fade.push_back(FieldFade.r == FieldFade.g && FieldFade.g == FieldFade.b ? FieldFade.r : -1);
        int r = 0, g = 0, b = 0;
        SPR_GetScreenBright(&r, &g, &b);
        bright.push_back(r == g && g == b ? r : -1);
      }
      width = MapSize.width;
      height = MapSize.height;
      map = CurrentEventMap;
      scroll = FieldScroll;
      if (EventMap.chips) chips.assign(EventMap.chips, EventMap.chips + width * height);
      tileSheet = EventMap.tileSheet.pixels != nullptr;
      objects = SPR_GetAnimeCount(kMapObjectSlot) > 0 && EventMap.objectPicture.pixels != nullptr;
      eventObjects = SPR_GetAnimeCount(kEventObjectSlot) > 0;
      leaderActor = ActorRegistry[kPartyActorId];
      leaderDirection = CharacterTable[0].direction;
      leaderFootWidth = CharacterTable[0].footWidth;
      StopEventScript();
      FreeEventMap();
    };
  }
};

// Black at once (the fade out over 0 frames shows its start first), then a 16-frame fade in from
// the third frame, back to the normal picture.
std::vector<int> ArrivalFade() {
  std::vector<int> v = {128, 0};
  for (int k = 0; k < 16; ++k) v.push_back(8 * k);
  v.insert(v.end(), 3, 128);
  return v;
}

TEST_F(SampleGame, ANewGameFromTheTitleMenuBringsUpMap63FromItsScript) {
  FieldStart start;
  start.Watch(log);
  EXPECT_EQ(Play(test::AfterNewGameHere(kNewGameInput)), 0);
  ASSERT_TRUE(start.seen);
  // The opening's passes until its skip ended it, then only the title's until the field.
  const int firstTitle = log.Find("RunTitleMode");
  ASSERT_GT(firstTitle, 0);
  EXPECT_GT(log.Count("RunOpeningMode"), 100);
  EXPECT_EQ(log.Find("RunOpeningMode") < firstTitle, true);
  EXPECT_EQ(std::count(log.steps.begin() + firstTitle, log.steps.end(), "RunOpeningMode"), 0);
  EXPECT_GT(log.Count("RunTitleMode"), 100);
  EXPECT_EQ(GetGameMode(), 4u);

  // The new game asks for map 63 at (0, 0), chapter 1.
  EXPECT_EQ(start.request.kind, 1u);
  EXPECT_EQ(start.request.number, 63u);
  EXPECT_EQ(start.request.x, 0u);
  EXPECT_EQ(start.request.y, 0u);
  EXPECT_EQ(start.request.dir, 0u);
  EXPECT_EQ(start.chapter, 1u);
  EXPECT_EQ(start.progress, 0u);
  // Character 0 joined at level 1 and leads the walking party.
  EXPECT_EQ(start.firstRoster.used, 1u);
  EXPECT_EQ(start.firstRoster.character, 0u);
  EXPECT_EQ(start.firstRoster.fieldSlot, 0);
  EXPECT_EQ(start.leaderSlot.active, 1u);
  EXPECT_EQ(start.leaderSlot.character, 0u);
  EXPECT_EQ(start.leaderLevel, 1);

  // Block 0 set map 63 up from the loose file, with sheet 0 from the pack.
  EXPECT_EQ(start.scriptLoaded, 1);
  EXPECT_EQ(start.map, 63);
  LooseMap loose(Game(""));
  ASSERT_TRUE(loose.loaded);
  EXPECT_EQ(start.width, loose.map.width);
  EXPECT_EQ(start.height, loose.map.height);
  EXPECT_EQ(start.chips, std::vector<uint16_t>(loose.map.chips, loose.map.chips + loose.map.cells));
  EXPECT_TRUE(start.tileSheet);
  EXPECT_TRUE(start.objects);
  EXPECT_TRUE(start.eventObjects);

  // The map change set the leader's unit up and registered it by its name in "DAT\Char.dat".
  EXPECT_EQ(start.leaderActor.used, 1u);
  EXPECT_EQ(start.leaderActor.kind, kActorParty);
  EXPECT_EQ(start.leaderActor.face, 0u);
  EXPECT_EQ(start.leaderActor.nameColour, 12u);
  EXPECT_STREQ(start.leaderActor.name, "아린");
  EXPECT_EQ(start.leaderFootWidth, 8);
  EXPECT_EQ(start.leaderDirection, 0);

  // The leader stands at the view's centre on half-cell (64, 48), inside the map's margins.
  EXPECT_EQ(start.scroll.x * 8 + start.scroll.subX + 288, 64 * 8);
  EXPECT_EQ(start.scroll.y * 8 + start.scroll.subY + 240, 48 * 8);
  EXPECT_GE(start.scroll.x, 0);
  EXPECT_LE(start.scroll.x, 2 * start.width - 76);
  EXPECT_GE(start.scroll.y, 0);
  EXPECT_LE(start.scroll.y, 2 * start.height - 60);

  // The fade and the sprite brightness step together; the script yields once, then runs the
  // first arrival's camera pan and its story.
  EXPECT_EQ(start.fade, ArrivalFade());
  EXPECT_EQ(start.bright, ArrivalFade());
  EXPECT_EQ(start.states[0], kScriptWaitFrames);
  for (size_t frame = 2; frame < start.states.size(); ++frame) EXPECT_EQ(start.states[frame], kScriptRunning) << frame;
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty()) << platform::headless::MessageBoxLog()[0];
}

TEST_F(SampleGame, WithoutTheDecideButtonTheTitleStays) {
  EXPECT_EQ(Play(test::AtTitle("at 400 key 2d down\nat 450 key 2d up\nat 700 close\n")), 0);  // X, button 2
  EXPECT_EQ(log.Count("RunFieldMode"), 0);
  EXPECT_EQ(GetGameMode(), 2u);
}

// Overwrites bytes of an entry of a pack made by the pack writer: at == -1 the entry's name,
// otherwise its data from that offset (0 = the "IEL1" magic).
void PokeEntry(const fs::path& pack, const char* entry, int at, const std::vector<uint8_t>& bytes) {
  std::fstream f(pack, std::ios::in | std::ios::out | std::ios::binary);
  uint8_t head[13];
  f.read(reinterpret_cast<char*>(head), sizeof head);
  const uint32_t count = head[9] | head[10] << 8 | head[11] << 16 | static_cast<uint32_t>(head[12]) << 24;
  for (uint32_t i = 0; i < count; ++i) {
    char record[20];
    f.seekg(13 + 20 * static_cast<std::streamoff>(i));
    f.read(record, sizeof record);
    if (std::strncmp(record, entry, 16) != 0) continue;
    uint32_t offset = 0;
    std::memcpy(&offset, record + 16, 4);
    f.seekp(at < 0 ? 13 + 20 * static_cast<std::streamoff>(i) : static_cast<std::streamoff>(offset) + 4 + at);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return;
  }
  ADD_FAILURE() << entry << " is not in " << pack;
}

// Damaged copies of what map 63 needs: the field still comes up, without what is missing.
TEST_F(SampleGame, DamagedFilesOfMap63LeaveItsPartsEmpty) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> damage;
    bool map, sheet, objects, script;
  } cases[] = {
      {"map missing", [](const fs::path& g) { fs::remove(g / "data_ud/Evt_063.map"); }, false, true, true, true},
      {"map cut short",
       [](const fs::path& g) { fs::resize_file(g / "data_ud/Evt_063.map", fs::file_size(g / "data_ud/Evt_063.map") / 2); },
       false, true, true, true},
      {"script missing", [](const fs::path& g) { fs::remove(g / "SCR/scr_063.scr"); }, false, false, false, false},
      {"tile sheet missing", [](const fs::path& g) { PokeEntry(g / "mapdata.pac", "Fld000.bmp", -1, {'X'}); },
       true, false, true, true},
      {"objects damaged", [](const fs::path& g) { PokeEntry(g / "mapdata.pac", "Obj000.msa", 4, {10, 0, 0, 0}); },
       true, true, false, true},
      {"script changes to map 255",
       [](const fs::path& g) {
         test::ScriptAsm s;
         s.Block(0).Ev("ChangeEventMap", {test::T1(63)}).Yield().Ev("ChangeEventMap", {test::T1(255)}).End();
         const std::vector<uint8_t> file = s.File();
         std::ofstream(g / "SCR/scr_063.scr", std::ios::binary)
             .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
       },
       false, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempGameFolder fresh;
    fs::copy(SampleTemplate::Path(), fresh.path(), fs::copy_options::recursive);
    c.damage(fresh.path());
    SetGameMode(0);
    log.steps.clear();
    FieldStart start;
    start.Watch(log);
    EXPECT_EQ(Play(test::AfterNewGameHere(kNewGameInput)), 0);
    ASSERT_TRUE(start.seen);
    EXPECT_EQ(start.scriptLoaded, c.script ? 1 : 0);
    EXPECT_EQ(start.width, c.map ? 64 : 0);
    EXPECT_EQ(start.chips.empty(), !c.map);
    if (c.script) {
      EXPECT_EQ(start.tileSheet, c.sheet);
      EXPECT_EQ(start.objects, c.objects);
    }
    EXPECT_EQ(log.steps.back(), "ShutdownSound");
  }
}

}  // namespace
}  // namespace kt
