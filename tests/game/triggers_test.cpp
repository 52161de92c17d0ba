#include "game/triggers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/input.h"
#include "game/actors.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/script_vm.h"
#include "game/settings.h"
#include "maps/event_map.h"
#include "game/visual.h"
#include "tests/maps/walk_fixture.h"
#include "tests/support/script_asm.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::test::B;
using kt::test::T1;
using kt::test::T1L;
using kt::test::T2;
using kt::test::T2L;
using kt::test::T4;
using kt::test::T4L;
using kt::test::WalkFixture;
using Ints = std::vector<int>;

constexpr int kItem = 33;
constexpr int kNpcActor = 10;

// Block n counts its runs in story variable n; block 14 then waits two frames, block 15 changes
// the map.
kt::test::ScriptAsm CountingScript() {
  kt::test::ScriptAsm s;
  s.Block(0).End();
  for (int b = 6; b <= 14; ++b) {
    s.Block(b).Ev("GetScenarioVar", {T1(b), B(0)}).Inc(0).Ev("SetScenarioVar", {T1(b), T4L(0)});
    if (b == 14) s.WaitFrames(2);
    s.End();
  }
  s.Block(15).Ev("ChangeEventMap", {T1(99)}).End();
  return s;
}

class TriggersTest : public ::testing::Test {
 public:
  void SetUp() override {
    kt::SettingsBlock.KeyMode = 1;  // keys only
    kt::SetGameMode(4);
    kt::ClearScenarioVars();
    kt::ClearEventTables();
    kt::LastTriggerEvent = 0;
    kt::LastScriptState = 0;
    kt::TalkPartnerTurned = 0;
    std::memset(kt::ChestOpenedFlags, 0, sizeof kt::ChestOpenedFlags);
    kt::ClearActorRegistry();
    kt::ResetItems();
    kt::ItemCount = 40;
    std::strcpy(kt::ItemTable[kItem].name, "sword");
    kt::CloseFoundPopup();
    kt::PressedInput = {};
    WalkFixture::Leader(10, 10);  // the leader stands at half-cell (46, 40)
    CountingScript().Write(folder, "SCR/t.scr");
    ASSERT_EQ(kt::LoadScript("SCR\\t.scr", &kt::EventScript), 1);
  }
  void TearDown() override {
    kt::FreeScript(&kt::EventScript);
    kt::ClearEventTables();
    kt::PressedInput = {};
    kt::HeldInput = {};
    kt::SetGameMode(0);
  }

  // One walking frame of the field: the script, the actors (walk, warp, chests), the fade.
  static int Frame() {
    const int state = kt::TickScript();
    kt::UpdateEventActors(static_cast<uint32_t>(state));
    kt::UpdateFade();
    kt::PressedInput = {};
    return state;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Holds a direction (kInputRight...) for n frames.
  static void Walk(int field, int n) {
    kt::HeldInput.field[field] = 1;
    Frames(n);
    kt::HeldInput.field[field] = 0;
  }
  static void Decide() { kt::PressedInput.field[kt::InputButton(1)] = 1; }
  static kt::CharacterRecord& Leader() { return kt::CharacterTable[0]; }
  static int Runs(int block) { return static_cast<int>(kt::ScenarioVars[block]); }
  // NPC unit 0 (character 8) at (x, y), registered as actor 10.
  static kt::CharacterRecord& Npc(int x, int y) {
    kt::ActorRegistry[kNpcActor] = {1, "npc", 3, 256, 0, kt::kActorNpc};
    kt::NpcSlotUsed[0] = 1;
    return WalkFixture::Npc(0, x, y);
  }

  WalkFixture map{64, 48};
  kt::test::TempGameFolder folder;
};

TEST_F(TriggersTest, AStepTriggerFiresOnEnteringAndAgainOnlyAfterLeaving) {
  kt::RegisterAreaTrigger(0, 50, 38, 0, 52, 43, 1, 6, 1);
  EXPECT_EQ(Ints({kt::AreaTrigger[0].x1, kt::AreaTrigger[0].y1, kt::AreaTrigger[0].z1}), Ints({53, 43, 16}));
  Walk(kt::kInputRight, 3);
  EXPECT_EQ(Leader().x, 49);
  EXPECT_EQ(Runs(6), 0);
  Walk(kt::kInputRight, 1);  // x 50: inside
  Frame();
  EXPECT_EQ(Runs(6), 1);
  Frames(10);  // standing inside
  Walk(kt::kInputRight, 2);
  EXPECT_EQ(Runs(6), 1);
  Walk(kt::kInputLeft, 4);  // out at x 48
  EXPECT_EQ(Leader().x, 48);
  EXPECT_EQ(kt::LastTriggerEvent, 0);
  Walk(kt::kInputRight, 2);
  Frame();
  EXPECT_EQ(Runs(6), 2);
}

TEST_F(TriggersTest, OfTwoOverlappingTriggersTheLowerIndexWins) {
  kt::RegisterAreaTrigger(5, 40, 36, 0, 50, 44, 1, 8, 1);
  kt::RegisterAreaTrigger(2, 44, 38, 0, 48, 42, 1, 7, 0);  // type 0 counts as 1
  EXPECT_EQ(kt::AreaTrigger[2].type, 1);
  Frames(2);
  EXPECT_EQ(Runs(7), 1);
  EXPECT_EQ(Runs(8), 0);
}

TEST_F(TriggersTest, AnExamineTriggerNeedsTheDecideButtonAndBumpTriggersBlockTheStep) {
  Leader().direction = 6;
  kt::LastLeaderPos.direction = 6;
  kt::RegisterAreaTrigger(0, 50, 39, 0, 51, 41, 1, 9, 3);
  Frames(3);
  EXPECT_EQ(Runs(9), 0);
  Decide();
  Frames(2);
  EXPECT_EQ(Runs(9), 1);
  EXPECT_EQ(kt::IsBlockedByEventObject(6, 46, 40, 0), 1);
}

TEST_F(TriggersTest, ABlockingTriggerFillsItsCellsAndClearingItEmptiesThem) {
  auto attr = [](int c, int r) { return int(kt::EventMap.attributes[r * kt::MapSize.width + c]); };
  kt::RegisterAreaTrigger(3, 50, 38, 0, 53, 43, 1, 9, 4);
  for (int r = 19; r <= 21; ++r)
    for (int c = 25; c <= 26; ++c) EXPECT_EQ(attr(c, r), 255) << c << ", " << r;
  EXPECT_EQ(attr(27, 20), 0);
  EXPECT_EQ(attr(25, 22), 0);
  kt::ClearAreaTrigger(3);
  EXPECT_EQ(kt::AreaTrigger[3].type, 0);
  for (int r = 19; r <= 21; ++r)
    for (int c = 25; c <= 26; ++c) EXPECT_EQ(attr(c, r), 0) << c << ", " << r;
}

struct BlockCase {
  const char* what;
  int kind;  // 0 area trigger, 1 warp point, 2 door, 3 chest
  int type;
  int blocked;
};

TEST_F(TriggersTest, IsBlockedByEventObjectForEachKind) {
  const BlockCase cases[] = {
      {"step trigger", 0, 1, 0}, {"bump trigger", 0, 2, 1},   {"examine trigger", 0, 3, 1},
      {"blocking trigger", 0, 4, 1}, {"step warp", 1, 1, 0},  {"bump warp", 1, 2, 1},
      {"examine warp", 1, 3, 1},  {"door", 2, 2, 1},         {"chest", 3, 0, 1},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.what);
    kt::ClearEventTables();
    switch (c.kind) {
      case 0: kt::RegisterAreaTrigger(0, 50, 39, 0, 51, 41, 1, 9, c.type); break;
      case 1: kt::RegisterWarpPoint(0, 50, 39, 0, 51, 41, 16, 40, 30, 0, c.type, 0, 255); break;
      case 2: kt::RegisterDoor(0, 51, 41, 0, 40, 30, 0, 3, 0, 1, 255); break;
      default: kt::RegisterChest(1, 53, 39, 0, kItem, 0); break;
    }
    EXPECT_EQ(kt::IsBlockedByEventObject(6, 46, 40, 0), c.blocked);
    EXPECT_EQ(kt::IsBlockedByEventObject(6, 38, 40, 0), 0);  // a step short
    EXPECT_EQ(kt::IsBlockedByEventObject(6, 46, 30, 0), 0);  // beside the box
  }
}

// The fade's red channel, the walk lock, the warp step and the leader's half-cell after a frame.
struct WarpFrame {
  int red, lock, step, x, y;
  bool operator==(const WarpFrame&) const = default;
};

std::vector<WarpFrame> RunWarp(int frames) {
  std::vector<WarpFrame> seen;
  for (int i = 0; i < frames; ++i) {
    TriggersTest::Frames(1);
    const auto& l = kt::CharacterTable[0];
    seen.push_back({kt::FieldFade.r, kt::FieldState.WalkLock, kt::WarpStep, l.x, l.y});
  }
  return seen;
}

TEST_F(TriggersTest, AnAnimatedDoorOpensFadesOutOverTenFramesMovesThePartyAndFadesInOverEight) {
  kt::RegisterDoor(0, 56, 42, 0, 40, 30, 0, 3, 0, 1, 255);
  EXPECT_EQ(Ints({kt::DoorRecord[0].x0, kt::DoorRecord[0].y0, kt::DoorRecord[0].x1, kt::DoorRecord[0].y1}),
            Ints({55, 40, 56, 41}));
  EXPECT_EQ(kt::MapObjects[256].x, 28);
  EXPECT_EQ(kt::MapObjects[256].y, 21);
  kt::HeldInput.field[kt::kInputRight] = 1;
  Frames(3);  // x 49: the step ahead bumps the door
  kt::HeldInput.field[kt::kInputRight] = 0;
  EXPECT_EQ(Leader().x, 49);
  EXPECT_EQ(kt::MapObjects[256].flags, 2);  // open
  EXPECT_EQ(kt::WarpStep, 2);
  EXPECT_EQ(kt::FieldState.WalkLock, 1);
  const std::vector<WarpFrame> seen = RunWarp(22);
  // Fading out: 128 on the frame the fade started, black on the 10th after it.
  for (int i = 0; i < 9; ++i) EXPECT_GT(seen[i].red, 0) << i;
  EXPECT_EQ(seen[9], (WarpFrame{0, 1, 2, 49, 40}));
  // The fade has ended: the fade in starts, the party is placed, then it fades in over 8 frames.
  EXPECT_EQ(seen[10], (WarpFrame{0, 1, 4, 49, 40}));
  EXPECT_EQ(seen[11], (WarpFrame{16, 1, 3, 40, 30}));
  for (int i = 11; i < 18; ++i) EXPECT_LT(seen[i].red, 128) << i;
  EXPECT_EQ(seen[18].red, 128);
  for (int i = 0; i < 19; ++i) EXPECT_EQ(seen[i].lock, 1) << i;
  EXPECT_EQ(seen[19].lock, 0);
  EXPECT_EQ(seen[19].step, 0);
  EXPECT_EQ(kt::MapObjects[256].flags, 0);  // closed once the party stands elsewhere
}

TEST_F(TriggersTest, AWarpPointFadesOverEightFramesAndOneWithAnEventStartsItWithoutAFade) {
  kt::RegisterWarpPoint(0, 50, 38, 0, 53, 43, 16, 40, 31, 0, 1, 0, 255);
  EXPECT_EQ(kt::WarpPoint[0].destY, 31);
  Walk(kt::kInputRight, 4);
  EXPECT_EQ(kt::FieldState.WalkLock, 1);
  const std::vector<WarpFrame> seen = RunWarp(20);
  for (int i = 0; i < 7; ++i) EXPECT_GT(seen[i].red, 0) << i;
  EXPECT_EQ(seen[7], (WarpFrame{0, 1, 2, 50, 40}));
  EXPECT_EQ(seen[8], (WarpFrame{0, 1, 4, 50, 40}));
  EXPECT_EQ(seen[9], (WarpFrame{16, 1, 3, 40, 30}));  // the destination's lowest bit cleared
  EXPECT_EQ(seen[16].red, 128);
  EXPECT_EQ(seen[16].lock, 1);
  EXPECT_EQ(seen[17].lock, 0);

  kt::ClearEventTables();
  kt::RegisterWarpPoint(1, 36, 26, 0, 44, 34, 16, 10, 10, 0, 1, 14, 255);
  Frame();  // the event starts; the fade stays where it is
  EXPECT_EQ(kt::EventScript.state, kt::kScriptRunning);
  EXPECT_EQ(kt::WarpStep, 2);
  const std::vector<WarpFrame> event = RunWarp(5);
  for (const WarpFrame& f : event) EXPECT_EQ(f.red, 128);
  EXPECT_EQ(Runs(14), 1);
  EXPECT_EQ(event.back().lock, 0);
  EXPECT_EQ(event.back().step, 0);
  EXPECT_EQ(event.back().x, 40);
}

TEST_F(TriggersTest, TalkingNeedsDecideUnlessNearAndTheNpcTurnsBackAfterTheEvent) {
  kt::CharacterRecord& npc = Npc(50, 40);
  npc.direction = 0;
  Leader().direction = 6;
  kt::LastLeaderPos.direction = 6;
  kt::SetTalkEvent(kNpcActor, 14, 0, 0, 0);
  Frames(3);
  EXPECT_EQ(Runs(14), 0);
  Decide();
  Frame();
  EXPECT_EQ(kt::EventScript.state, kt::kScriptRunning);
  EXPECT_EQ(npc.direction, 2);  // toward the leader
  EXPECT_EQ(kt::TalkPartner, 8);
  Frames(3);  // the event runs and waits: the NPC stays turned
  EXPECT_EQ(Runs(14), 1);
  EXPECT_EQ(npc.direction, 2);
  Frame();  // the event has ended: the first idle frame turns it back
  EXPECT_EQ(npc.direction, 0);
  EXPECT_EQ(kt::TalkPartnerTurned, 0u);

  kt::SetNpcNoTurn(kNpcActor, 1);
  Decide();
  Frames(5);
  EXPECT_EQ(Runs(14), 2);
  EXPECT_EQ(npc.direction, 0);

  // Near: coming within the leader's footprint plus the offsets starts it without a button.
  kt::SetTalkEvent(kNpcActor, 13, 1, 2, 2);
  npc.x = 64;
  Frames(2);
  EXPECT_EQ(Runs(13), 0);
  Walk(kt::kInputRight, 8);  // x 54: not yet within 10 of the NPC
  EXPECT_EQ(Leader().x, 54);
  EXPECT_EQ(Runs(13), 0);
  Walk(kt::kInputRight, 1);
  kt::ClearTalkEvent(kNpcActor);
  Frame();  // the talk started in the last frame runs
  const int runs = Runs(13);
  EXPECT_EQ(runs, 1);
  Frames(3);
  EXPECT_EQ(Runs(13), runs);
}

TEST_F(TriggersTest, AnItemChestGivesItsItemOnceAndAFullStackLeavesItClosed) {
  Leader().direction = 6;
  kt::LastLeaderPos.direction = 6;
  kt::RegisterChest(5, 50, 40, 0, kItem, 0);
  EXPECT_EQ(kt::EventObjects[0].x, 26);
  EXPECT_EQ(kt::EventObjects[0].y, 21);
  Frames(2);
  EXPECT_EQ(kt::ChestStep, 0);
  Decide();
  Frame();
  EXPECT_EQ(kt::ChestStep, 1);
  EXPECT_EQ(kt::FieldState.WalkLock, 1);
  EXPECT_EQ(kt::EventObjects[0].animation, 1);
  EXPECT_EQ(kt::ChestOpenedFlags[5], 1);
  EXPECT_EQ(kt::CountItem(0, kItem), 1);
  EXPECT_EQ(kt::FoundPopup.w, 320);
  Decide();
  Frames(10);  // too early to close
  EXPECT_EQ(kt::ChestStep, 1);
  Frames(5);
  Decide();
  Frame();
  EXPECT_EQ(kt::ChestStep, 2);
  Frame();
  EXPECT_EQ(kt::ChestStep, 0);
  EXPECT_EQ(kt::FieldState.WalkLock, 0);
  EXPECT_EQ(kt::EventObjects[0].animation, 1);  // stays open

  // 99 held: the popup says so, the chest closes again and its flag stays clear.
  kt::ClearEventTables();
  kt::AddItem(0, kItem, 98, 0);
  kt::RegisterChest(6, 50, 40, 0, kItem, 0);
  Decide();
  Frame();
  EXPECT_EQ(kt::FoundPopup.h, 64);
  EXPECT_EQ(kt::CountItem(0, kItem), 99);
  Frames(16);
  Decide();
  Frames(2);
  EXPECT_EQ(kt::ChestStep, 0);
  EXPECT_EQ(kt::ChestOpenedFlags[6], 0);
  EXPECT_EQ(kt::EventObjects[0].animation, 0);
}

TEST_F(TriggersTest, AGoldChestOpenedAgainAfterTheMapIsSetUpAgainIsEmpty) {
  Leader().direction = 6;
  kt::LastLeaderPos.direction = 6;
  kt::Gold = 100;
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    kt::ClearEventTables();
    kt::RegisterChest(7, 50, 40, 0, -1, 500);
    EXPECT_EQ(kt::EventObjects[0].animation, visit);  // open from the start the second time
    Decide();
    Frame();
    EXPECT_EQ(kt::FoundPopup.w, visit == 0 ? 270 : 220);
    EXPECT_EQ(kt::Gold, 600u);
    Frames(16);
    Decide();
    Frames(2);
    EXPECT_EQ(kt::FieldState.WalkLock, 0);
  }
}

TEST_F(TriggersTest, SlotsOutsideTheTablesAndUnregisteredTalkersAreRefused) {
  kt::ActorRegistry[3] = {1, "flag", 0, 256, 0, kt::kActorEventSprite};
  Npc(50, 40);
  kt::SetTalkEvent(kNpcActor, 6, 0, 0, 0);
  std::vector<uint8_t> before(sizeof kt::AreaTrigger + sizeof kt::TalkBinding + sizeof kt::WarpPoint +
                              sizeof kt::DoorRecord);
  auto snapshot = [] {
    std::vector<uint8_t> b;
    auto add = [&b](const void* p, size_t n) {
      b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    add(kt::AreaTrigger, sizeof kt::AreaTrigger);
    add(kt::TalkBinding, sizeof kt::TalkBinding);
    add(kt::WarpPoint, sizeof kt::WarpPoint);
    add(kt::DoorRecord, sizeof kt::DoorRecord);
    add(kt::ChestRecord, sizeof kt::ChestRecord);
    return b;
  };
  before = snapshot();
  for (int slot : {-1, 64, 255, 100000}) {
    kt::RegisterAreaTrigger(slot, 0, 0, 0, 9, 9, 1, 6, 4);
    kt::ClearAreaTrigger(slot);
    kt::RegisterWarpPoint(slot, 0, 0, 0, 9, 9, 1, 1, 1, 0, 1, 0, 255);
  }
  for (int slot : {-1, 32, 63}) {
    kt::RegisterDoor(slot, 10, 10, 0, 1, 1, 0, 3, 0, 1, 255);
    kt::OpenDoorObject(slot);
    kt::CloseDoorObject(slot);
  }
  for (int flag : {-1, 256, 70000}) kt::RegisterChest(flag, 10, 10, 0, kItem, 0);
  for (int id : {3, 4, 127, 128, -5, 300}) {  // an event sprite, free ids, ids outside the registry
    kt::SetTalkEvent(id, 9, 1, 0, 0);
    kt::ClearTalkEvent(id);
    kt::SetNpcNoTurn(id, 1);
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(kt::ChestCount, 0);
  EXPECT_EQ(kt::EventMap.attributes[0], 0);
  for (int n = 0; n < 40; ++n) kt::RegisterChest(n, 2 * n, 60, 0, kItem, 0);
  EXPECT_EQ(kt::ChestCount, kt::kChestCount);
}

// A step trigger over a warp point whose event changes the map: the map change stops the warp,
// the party is not put at (0, 0) and the walk is given back.
TEST_F(TriggersTest, AMapChangeByTheEventOfATriggerOverAWarpStopsTheWarp) {
  kt::RegisterAreaTrigger(0, 36, 26, 0, 56, 54, 1, 15, 1);
  kt::RegisterWarpPoint(0, 36, 26, 0, 56, 54, 16, 40, 30, 0, 1, 0, 255);
  Frame();
  EXPECT_EQ(kt::WarpStep, 2);
  EXPECT_EQ(kt::FieldState.WalkLock, 1);
  Frames(12);
  EXPECT_EQ(kt::CurrentEventMap, 99);
  EXPECT_EQ(kt::WarpStep, 0);
  EXPECT_EQ(kt::FieldState.WalkLock, 0);
  EXPECT_EQ(Leader().x, 46);
  EXPECT_EQ(Leader().y, 40);
}

// Slots, flags, layers, effects and actors from a script's locals, beyond every table: each command
// is refused and the script goes on to its end.
TEST_F(TriggersTest, AScriptWithOperandsOutsideTheTablesIsRefusedAndGoesOn) {
  kt::test::ScriptAsm s;
  s.Block(0)
      .Ev("RegisterAreaTrigger", {T1L(0), T4(0), T4(0), T4(0), T4(9), T4(9), T4(1), T1(6), T1(4)})
      .Ev("ClearAreaTrigger", {T1L(1)})
      .Ev("RegisterWarpPoint", {T1L(0), T2(0), T2(0), T2(0), T2(9), T2(9), T2(1), T2(1), T2(1), T2(0), T1(1), T1(255)})
      .Ev("RegisterDoor", {T1(200), T2(10), T2(10), T2(0), T2(1), T2(1), T2(0), T1(3), T1(255)})
      .Ev("SetDoorOpen", {T1(99), T1(1)})
      .Ev("RegisterChest", {T1L(2), T2(10), T2(10), T2(0), T2L(3)})
      .Ev("RegisterMoneyChest", {T1L(1), T2(10), T2(10), T2(0), T4(100)})
      .Ev("SetTalkEvent", {T1(255), T1(6)})
      .Ev("SetTalkEventAt", {T1L(0), T1(6), T1(1), T1(1)})
      .Ev("SetNpcNoTurn", {T1(127), T1(1)})
      .Ev("EvOpenVisual", {T1(1)})
      .Ev("EvLoadVisualPicture", {T1(99), T1(1), B('a')})
      .Ev("EvLoadVisualOverlay", {T1L(1), T1(255)})
      .Ev("EvSetVisualPictureLayer", {T1(200), T1(0), T1(1), T1(1), T1(0)})
      .Ev("EvSetVisualColourLayer", {T1(64), T1(1), T1(1), T1(0), T1(0), T1(1), T1(1), T1(1)})
      .Ev("EvSetVisualLayerGeometry", {T1L(1), T2(0), T2(0), T2(0), T2(0), T2(9), T2(9), T2(9), T2(9)})
      .Ev("EvSetVisualOverlayLayer", {T1(3), T1(40), T1(1), T1(1)})
      .Ev("EvRunVisualEffect", {T1(70), T1(1), T1(0), T1(1)})
      .Ev("EvRunVisualEffect", {T1(3), T1(200), T1(0), T1(1)})
      .Ev("EvSetVisualColourLayer", {T1(3), T1(1), T1(1), T1(0), T1(0), T1(1), T1(1), T1(1)})
      .Ev("EvRunVisualEffect", {T1(3), T1(1), T1(9), T1(0)})
      .Ev("EvCloseVisual")
      .SetVar(47, 1)
      .End();
  s.Write(folder, "SCR/bad.scr");
  kt::FreeScript(&kt::EventScript);
  ASSERT_EQ(kt::LoadScript("SCR\\bad.scr", &kt::EventScript), 1);
  ASSERT_EQ(kt::StartScriptBlock(&kt::EventScript, 0), 1);
  kt::EventScript.local[0] = 1000;
  kt::EventScript.local[1] = -7;
  kt::EventScript.local[2] = 300;
  kt::EventScript.local[3] = 6;
  for (int f = 0; f < 5 && kt::EventScript.state != kt::kScriptIdle; ++f) kt::TickScript();
  EXPECT_EQ(kt::EventScript.local[47], 1);
  EXPECT_EQ(kt::ChestCount, 0);
  for (const kt::AreaTriggerRecord& t : kt::AreaTrigger) EXPECT_EQ(t.type, 0);
  for (const kt::WarpPointRecord& w : kt::WarpPoint) EXPECT_EQ(w.active, 0);
  for (const kt::TalkBindingRecord& b : kt::TalkBinding) EXPECT_EQ(b.active, 0);
  for (int i = 64; i < kt::kVisualLayers; ++i) EXPECT_EQ(kt::VisualLayer[i].used, 0) << i;
  EXPECT_EQ(kt::GetVisualState(), 0);
}

}  // namespace

namespace {

// A script's height may be any 32-bit value: it is scaled by 16 with the 32-bit wrap, which the
// sanitizers would report as an overflow if it were done in int.
TEST(AreaTriggerHeights, AnyHeightIsScaledWithoutOverflow) {
  kt::RegisterAreaTrigger(0, 0, 0, 0x41414141, 10, 10, INT32_MIN, 5, 1);
  EXPECT_EQ(kt::AreaTrigger[0].z0, static_cast<int32_t>(0x41414141u * 16u));
  EXPECT_EQ(kt::AreaTrigger[0].z1, 0);
  kt::ClearAreaTrigger(0);
}

}  // namespace
