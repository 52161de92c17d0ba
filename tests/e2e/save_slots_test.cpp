// Save slots on the sample data: a game saved in one run of the program is listed and loaded in
// the next, beside the sample's own slot and damaged ones.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/characters.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/party.h"
#include "game/save.h"
#include "game/stats.h"
#include "game/transitions.h"
#include "game/triggers.h"
#include "maps/event_map.h"
#include "platform/clock.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

namespace fs = std::filesystem;

// What a save holds of the company, the bag, the money and the story, to compare across runs.
struct Progress {
  CharacterRecord leader;
  RosterSlot roster[kRosterSlots];
  FieldPartySlot party[kFieldSlots];
  ItemBagRecord bag;
  uint32_t vars[256];
  uint8_t chests[kChestFlagCount];
  uint32_t gold;

  static Progress Take() {
    Progress p;
    std::memset(&p, 0, sizeof p);
    p.leader = CharacterTable[0];
    std::memcpy(p.roster, Roster, sizeof p.roster);
    std::memcpy(p.party, FieldParty, sizeof p.party);
    p.bag = ItemBag[0];
    std::memcpy(p.vars, ScenarioVars, sizeof p.vars);
    std::memcpy(p.chests, ChestOpenedFlags, sizeof p.chests);
    p.gold = Gold;
    return p;
  }
};

struct SlotView {
  SaveHeader header = {};
  int titleAnswer = -1, placeAnswer = -1;
  std::string title, place;
};

SlotView ViewSlot(int slot) {
  SlotView v;
  v.header = SaveHeaderTable[slot];
  char text[128];
  v.titleAnswer = GetSlotTitle(slot, text, sizeof text);
  v.title = text;
  v.placeAnswer = GetSlotPlace(slot, text, sizeof text);
  v.place = text;
  return v;
}

TEST_F(SampleGame, AGameSavedInOneRunIsListedAndLoadedInTheNext) {
  // First run: enter at the title starts a new game; at the field's first pass map 63's script
  // runs its arrival (as the field's set-up will); 1.5 s later the game has gained items, gold,
  // story and a new cell, and is saved into slot 2.
  uint32_t start = 0;
  int saveAnswer = -1;
  bool arrived = false, saved = false;
  Progress before = {};
  SaveHeader savedHeader = {};
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode") return;
    if (!arrived) {
      arrived = true;
      LoadMapScript();
      for (int frame = 0; frame < 21; ++frame) TickScript(), UpdateFade();
      start = platform::TimeMs();
      return;
    }
    if (saved || platform::TimeMs() - start < 1500) return;
    saved = true;
    AddItem(0, 5, 4, 0);
    AddItem(0, 21, 1, 0);
    AddMoney(4321, 0);
    ScenarioVars[1] = 9;
    ScenarioVars[30] = 77;
    ChestOpenedFlags[5] = 1;
    CharacterRecord& leader = CharacterTable[0];
    leader.x = 67;
    leader.y = 53;
    leader.direction = 6;
    saveAnswer = SaveGame(2);
    savedHeader = SaveHeaderTable[kLiveHeader];
    before = Progress::Take();
    StopEventScript();
    FreeEventMap();
  };
  EXPECT_EQ(Play(test::AfterNewGameHere("at 2500 close\n")), 0);
  ASSERT_TRUE(arrived);
  ASSERT_TRUE(saved);
  ASSERT_EQ(saveAnswer, 1);
  ASSERT_EQ(fs::file_size(Game("tpdata02.kts")), 21704u);

  // A short slot 3 and a slot 4 whose map is past the place names.
  const std::vector<uint8_t> slot2 = ReadBytes(Game("tpdata02.kts"));
  folder.Write("tpdata03.kts", std::vector<uint8_t>(slot2.begin(), slot2.begin() + 100));
  std::vector<uint8_t> slot4 = slot2;
  slot4[21684] = 80;
  folder.Write("tpdata04.kts", slot4);

  // Second run: at the first title pass the state is scrambled, the headers read and slot 2
  // loaded; then the sample's slot 0.
  SlotView views[kSaveSlotCount];
  int loadAnswer = -1, sampleAnswer = -1;
  Progress after = {};
  TransitionRecord request = {};
  int sampleMaxHp[3] = {}, sampleMaxSp[3] = {};
  platform::headless::Reset();
  SetGameMode(0);
  log.steps.clear();
  bool listed = false;
  log.onStep = [&](const std::string& step) {
    if (step != "RunTitleMode" || listed) return;
    listed = true;
    std::memset(CharacterTable, 0x5A, sizeof(CharacterRecord) * kPlayableCount);
    ClearParty();
    AddItem(0, 7, 9, 0);
    std::memset(ScenarioVars, 0xAB, sizeof ScenarioVars);
    std::memset(ChestOpenedFlags, 1, sizeof ChestOpenedFlags);
    Gold = 3;
    TransitionRequest = {};
    ReadSaveHeaders();
    for (int s = 0; s < kSaveSlotCount; ++s) views[s] = ViewSlot(s);
    loadAnswer = LoadGame(2);
    after = Progress::Take();
    request = TransitionRequest;
    sampleAnswer = LoadGame(0);
    for (int c = 0; c < 3; ++c) {
      sampleMaxHp[c] = GetMaxHP(c);
      sampleMaxSp[c] = GetMaxMP(c);
    }
  };
  EXPECT_EQ(Play(test::AtTitle("at 600 close\n")), 0);
  ASSERT_TRUE(listed);

  const SlotView& mine = views[2];
  EXPECT_EQ(std::memcmp(&mine.header, &savedHeader, sizeof savedHeader), 0);
  EXPECT_EQ(mine.header.characters[0], 0);
  for (int r = 1; r < 8; ++r) EXPECT_EQ(mine.header.characters[r], 255) << r;
  EXPECT_EQ(mine.header.levels[0], 1);
  EXPECT_EQ(mine.header.hp[0], before.leader.stats.hp);
  EXPECT_GT(mine.header.hp[0], 0);
  // The play time counts from the new game's yes: the window's close and the title's leaving
  // come before the field.
  EXPECT_GE(mine.header.playTime, 1500u);
  EXPECT_LT(mine.header.playTime, 2100u + test::kNewGameToFieldMs);
  EXPECT_EQ(mine.header.map, 63);
  EXPECT_EQ(mine.titleAnswer, 2);
  EXPECT_EQ(mine.title, "제１장　그치지　않는　바람");
  EXPECT_EQ(mine.place, "저장장소：<c3바람의　마을>");

  const SlotView& sample = views[0];
  EXPECT_EQ(sample.titleAnswer, 2);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(sample.header.characters[r], r);
    EXPECT_EQ(sample.header.levels[r], 5);
    EXPECT_EQ(sample.header.maxHp[r], sampleMaxHp[r]) << "the sample's header agrees with its records";
    EXPECT_EQ(sample.header.maxSp[r], sampleMaxSp[r]);
  }
  EXPECT_EQ(sample.header.characters[3], 255);
  EXPECT_EQ(sample.header.playTime, 5025000u);
  EXPECT_EQ(sample.title, "제１장　그치지　않는　바람");
  EXPECT_EQ(sample.place, "저장장소：<c3시험의　들판>");
  EXPECT_EQ(sampleAnswer, 1);

  // The menus' slot: five members, the fifth knocked out, on map 63.
  const SlotView& menus = views[1];
  EXPECT_EQ(menus.titleAnswer, 2);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(menus.header.characters[r], r);
  EXPECT_EQ(menus.header.characters[5], 255);
  EXPECT_EQ(menus.header.hp[4], 0);
  EXPECT_EQ(menus.header.map, 63);
  EXPECT_EQ(menus.place, "저장장소：<c3바람의　마을>");

  // The stages' slots past the damaged one: chapter and place from their headers.
  const struct {
    int slot;
    const char* title;
    const char* place;
  } stages[] = {{5, "제１장　그치지　않는　바람", "저장장소：<c3시험의　들판>"},
                {6, "제２장　동굴을　지나서", "저장장소：<c3바람의　마을>"},
                {7, "제２장　동굴을　지나서", "저장장소：<c3바람의　거리>"},
                {8, "제２장　동굴을　지나서", "저장장소：<c3바람의　마을>"}};
  for (const auto& stage : stages) {
    SCOPED_TRACE(stage.slot);
    EXPECT_EQ(views[stage.slot].titleAnswer, 2);
    EXPECT_EQ(views[stage.slot].title, stage.title);
    EXPECT_EQ(views[stage.slot].place, stage.place);
  }

  for (int s : {3, 4}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(views[s].header.used, 0);
    EXPECT_EQ(views[s].titleAnswer, 0);
    EXPECT_EQ(views[s].title, "－－－－－－미사용－－－－－－");
    EXPECT_EQ(views[s].place, "미사용　영역입니다．새로　저장할　수　있습니다．");
  }

  ASSERT_EQ(loadAnswer, 1);
  EXPECT_EQ(std::memcmp(&after.leader, &before.leader, sizeof before.leader), 0);
  EXPECT_EQ(std::memcmp(after.roster, before.roster, sizeof before.roster), 0);
  EXPECT_EQ(std::memcmp(after.party, before.party, sizeof before.party), 0);
  EXPECT_EQ(std::memcmp(&after.bag, &before.bag, sizeof before.bag), 0);
  EXPECT_EQ(std::memcmp(after.chests, before.chests, sizeof before.chests), 0);
  for (int v = 0; v < 256; ++v) {
    if (v == 2) continue;
    EXPECT_EQ(after.vars[v], before.vars[v]) << "story variable " << v;
  }
  EXPECT_EQ(after.gold, 4321u);
  EXPECT_EQ(request.kind, 1u);
  EXPECT_EQ(request.number, 63u);
  EXPECT_EQ(request.x, 66u);
  EXPECT_EQ(request.y, 52u);
  EXPECT_EQ(request.dir, 6u);

  // The built program starts on this folder, damaged slots included.
  EXPECT_EQ(RunProgram("at 800 capture title.png\nat 900 close\n"), 0) << programErrors;
  EXPECT_TRUE(fs::exists(Game("captures/title.png")));
}

}  // namespace
}  // namespace kt
