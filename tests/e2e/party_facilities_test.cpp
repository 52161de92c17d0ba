// The party's own facilities on the sample data: the home village built from the house's rooms
// and its bedroom; the town's game loaded from the title onto the street, a class change at
// its counter, a smithy built by the carpenter, the village's blacksmith forging the sword
// and a night in the bedroom, on real state in this process and to stored pictures by the
// built program on the same lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/facility.h"
#include "frontend/house.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/party.h"
#include "game/save.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// The developer start in the home village at the arrival from the street, character 0 walking.
constexpr char kToTheVillage[] =
    "at 500 launcher 1005 73\n"
    "at 500 launcher 1006 214\n"
    "at 500 launcher 1007 264\n"
    "at 500 launcher 1031 1\n"
    "at 600 launcher go\n";

// A step west, two half-cells up to the counters' row, then west along it into the lodging's
// bed, which opens the bedroom; Escape.
constexpr char kToTheBed[] =
    "at 1500 key cb down\nat 1700 key cb up\nat 1800 key c8 down\nat 1860 key c8 up\n"
    "at 2100 key cb down\nat 2100 key 2a down\nat 8000 key cb up\nat 8000 key 2a up\n"
    "at 10000 key 01 down\nat 10050 key 01 up\nat 12000 close\n";

TEST_F(SampleGame, TheHomeVillageLeadsWestToTheBedroom) {
  platform::headless::SetDeveloperStart(true);
  std::vector<int> visits;
  int map = -1, x = -1, y = -1;
  uint16_t lodgingChip = 0;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode") return;
    map = CurrentEventMap;
    if (const CharacterRecord* l = FieldMember(0)) x = l->x, y = l->y;
    if (EventMap.chips && MapSize.width > 43) lodgingChip = EventMap.chips[131 * MapSize.width + 43];
    const int visit = Facility.active ? Facility.type * 10 + Facility.variant : -1;
    if (visits.empty() || visits.back() != visit) visits.push_back(visit);
  };
  EXPECT_EQ(Play(std::string(kToTheVillage) + kToTheBed), 0);
  EXPECT_EQ(map, 73);
  EXPECT_EQ(lodgingChip, 5 + 0) << "the lodging's piece at level 1";
  EXPECT_EQ(visits, (std::vector<int>{-1, 31, -1})) << x << "," << y;
}

// Timed key lines: each press lasts 50 ms; `at` moves on by the gap after it.
struct Keys {
  int at = 0;
  std::string text;
  Keys& Press(const char* key, int gap = 200) { return Hold(key, 50, gap - 50); }
  Keys& Hold(const char* key, int ms, int gap = 100) {
    text += "at " + std::to_string(at) + " key " + key + " down\nat " + std::to_string(at + ms) + " key " + key + " up\n";
    at += ms + gap;
    return *this;
  }
  Keys& Run(const char* key, int ms) {
    text += "at " + std::to_string(at) + " key 2a down\nat " + std::to_string(at + ms) + " key 2a up\n";
    return Hold(key, ms);
  }
  Keys& Wait(int ms) {
    at += ms;
    return *this;
  }
  Keys& Capture(const char* name, int gap = 100) {
    text += "at " + std::to_string(at) + " capture " + name + ".png\n";
    at += gap;
    return *this;
  }
  // A list's cursor to row 0 whatever the pointer showed, then down to the row; Row decides.
  Keys& Move(int row) {
    for (int i = 0; i < 3; ++i) Press("c8", 150);
    for (int i = 0; i < row; ++i) Press("d0", 150);
    return *this;
  }
  Keys& Row(int row) { return Move(row).Press("1c", 700); }
};

constexpr const char *kUp = "c8", *kDown = "d0", *kRight = "cd", *kLeft = "cb", *kEnter = "1c", *kEscape = "01";

// The visits from the street's arrival, from `start` on; with `captures` the pictures a
// player sees between them (the times are the same either way).
std::string HouseVisits(int start, bool captures) {
  Keys k;
  k.at = start;
  auto shot = [&](const char* name) {
    if (captures)
      k.Capture(name);
    else
      k.Wait(100);
  };
  shot("street");
  // Right to the class change's counter, down into it, Enter. The member, the slot that the two
  // mastered classes open (row 2), yes; Escape.
  k.Hold(kRight, 400, 30).Hold(kDown, 300).Press(kEnter, 1000).Row(0).Move(2).Wait(300);
  shot("class_choices");
  k.Press(kEnter, 700).Press(kEnter, 700).Press(kEscape, 1300);
  // Up off its front, right and down to the carpenter: the build (row 1), the smithy (kind 6), yes, room 1, yes; Escape.
  k.Hold(kUp, 70, 60).Hold(kRight, 140, 60).Hold(kDown, 200).Press(kEnter, 1000).Row(1).Row(6).Press(kEnter, 700).Move(1).Wait(300);
  shot("carpenter_plan");
  k.Press(kEnter, 700).Press(kEnter, 700).Press(kEscape, 1300);
  // The same to the village door, Enter: the village, in front of the smithy.
  k.Hold(kUp, 70, 60).Hold(kRight, 140, 60).Hold(kDown, 200).Press(kEnter, 2600);
  shot("village");
  // The blacksmith: power, the sword, yes, the work, decide; again: refused; Escape; the
  // element: the sword, element 1, yes, the work, decide; Escape twice.
  k.Press(kEnter, 1000).Row(0).Wait(300);
  shot("forge_list");
  k.Row(0).Press(kEnter, 800);
  shot("forged");
  k.Press(kEnter, 700).Press(kEnter, 500).Press(kEscape, 700);
  k.Row(1).Row(0).Row(0).Press(kEnter, 800);
  shot("element");
  k.Press(kEnter, 700).Press(kEscape, 700).Press(kEscape, 1300);
  // West along the arrival's row below the lodging's bed (two half-cells a frame, 64 frames),
  // up into it; the stay, yes.
  k.Run(kLeft, 2176).Wait(200).Hold(kUp, 200).Wait(1000).Row(0);
  shot("bedroom");
  k.Press(kEnter, 3000);
  // The night's black fades back into the field, where the party walks on.
  shot("morning");
  k.Hold(kRight, 300, 300);
  shot("morning_walk");
  return k.text + "at " + std::to_string(k.at) + " close\n";
}

std::string TownScript(bool captures);

// The counters of the street and the village on real state, each value as it changed: the
// visits, the gold, the class of the member, the sword's +N and element, the smithy's level.
TEST_F(SampleGame, TheStreetsCountersChangeAClassBuildASmithyAndTheVillageForges) {
  std::vector<int> visits, classes, smithy, sp;
  std::vector<uint32_t> gold;
  std::vector<std::pair<int, int>> forge;
  bool set = false, refused = false, slept = false;
  int morningX = -1, lastX = -1;
  uint16_t smithyPiece = 0;
  auto note = [](auto& list, auto value) {
    if (list.empty() || list.back() != value) list.push_back(value);
  };
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode") return;
    set = set || CurrentEventMap == 70;
    if (!set) return;
    if (Facility.active) note(visits, Facility.type * 10 + Facility.variant);
    note(gold, Gold);
    note(classes, static_cast<int>(CharacterTable[0].classId));
    note(forge, std::make_pair(int{ForgedItemTable[0].level}, int{ForgedItemTable[0].attribute}));
    note(smithy, GetHouseRoomLevel(kSmithyRoomKind));
    refused = refused || (Facility.active && Facility.type == 11 && Facility.page == 1 && Facility.message == 1);
    note(sp, int{CharacterTable[1].stats.sp});
    slept = slept || (Facility.active && Facility.type == 3);
    if (slept && !Facility.active && CurrentEventMap == 73)
      if (const CharacterRecord* l = FieldMember(0)) {
        if (morningX < 0) morningX = l->x;
        lastX = l->x;
      }
    if (CurrentEventMap == 73 && EventMap.chips && MapSize.width > 107)
      smithyPiece = EventMap.chips[131 * MapSize.width + 107];
  };
  EXPECT_EQ(Play(TownScript(false)), 0);
  EXPECT_EQ(visits, (std::vector<int>{60, 70, 110, 31}));
  EXPECT_EQ(classes, (std::vector<int>{0, 3})) << "slot 3, opened by the mastered slots 0 and 1";
  EXPECT_EQ(CharacterTable[0].classSlots[3].classLevel, 3) << "a class used before keeps its level";
  EXPECT_EQ(smithy, (std::vector<int>{0, 1}));
  EXPECT_EQ(HouseRooms.rooms[1].kind, kSmithyRoomKind);
  EXPECT_EQ(smithyPiece, 5) << "the smithy's piece at level 1 in room 1";
  // The smithy for 500, +30 for 3,000, the element for 1,000.
  EXPECT_EQ(gold, (std::vector<uint32_t>{150000, 149500, 146500, 145500}));
  EXPECT_EQ(forge, (std::vector<std::pair<int, int>>{{29, 0}, {30, 0}, {30, 1}}));
  EXPECT_TRUE(refused) << "+31 is past the level-1 smithy";
  // The slot's second member has spent 3 SP; the night gives them back.
  ASSERT_EQ(sp.size(), 2u);
  EXPECT_EQ(sp.back() - sp.front(), 3);
  // After the night the field comes back and the leader walks on.
  EXPECT_EQ(ScenarioVars[10], 0);
  EXPECT_GT(lastX, morningX + 4) << "the leader did not walk after the night";
  EXPECT_EQ(CountItem(0, 461), 1) << "the plan is kept";
}

// The title's load item (down twice), its window, slot 2 under the pointer, decide.
std::string LoadTownSlot(bool captures) {
  std::string lines =
      "at 1100 key d0 down\nat 1150 key d0 up\nat 1300 key d0 down\nat 1350 key d0 up\n"
      "at 1500 key 1c down\nat 1550 key 1c up\nat 2300 mouse 200 146\n";
  if (captures) lines += "at 2700 capture load.png\n";
  return lines + "at 2900 key 1c down\nat 2950 key 1c up\n";
}

// The town's slot from the title onto the street, then the visits from its arrival (the
// street's first frame falls at 6053 ms).
std::string TownScript(bool captures) { return test::AtTitle(LoadTownSlot(captures) + HouseVisits(4468, captures)); }

// The built program on the same lines, to the pictures a player sees (looked at and stored).
TEST_F(SampleGame, TheBuiltProgramChangesAClassBuildsAndForgesToTheStoredPictures) {
  ASSERT_EQ(RunProgram(TownScript(true), "KT_MAX_MS=90000"), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  for (const char* name : {"load", "street", "class_choices", "carpenter_plan", "village", "forge_list", "forged",
                           "element", "bedroom", "morning", "morning_walk"}) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/house_visit_" + name + ".png",
                                           std::string(KT_BINARY_DIR) + "/house_visit_" + name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
