/*
 * Drives the glue between the running game and its one event script context: loading a map's
 * script, starting its blocks, running it frame by frame, changing maps from inside it and tearing
 * it down. The tests write small assembled scripts and two blank maps into a temporary game
 * folder. The usual path is Load, StartEvent to pick a block, TickScript to run one frame, then
 * UpdateEventActors with the state that tick answered. The party, the actor registry, the slot
 * tables and the script context are globals, so the fixture resets them around each test, and the
 * expectations read them directly.
 */
#include "game/event_glue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/actors.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/ev_map_commands.h"
#include "game/message.h"
#include "game/transitions.h"
#include "game/triggers.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"
#include "maps/unit_movement.h"
#include "menus/menus.h"
#include "platform/headless/headless.h"
#include "tests/support/map_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/script_asm.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::test::B;
using kt::test::S;
using kt::test::ScriptAsm;
using kt::test::T1;
using kt::test::T4;

kt::ScriptContext& Ctx() { return kt::EventScript; }

class EventGlue : public ::testing::Test {
 protected:
  // Both maps are blank but differ in size, 40 x 30 and 50 x 32, so MapSize alone tells which one
  // is loaded.
  void SetUp() override {
    Reset();
    kt::test::PackWriter maps;
    maps.AddEntry("Evt_100.map", kt::test::MakeMapFile(kt::test::MapLayers::Blank(40, 30)));
    maps.AddEntry("Evt_101.map", kt::test::MakeMapFile(kt::test::MapLayers::Blank(50, 32)));
    folder.Write("mapdata.pac", maps.Build());
  }
  void TearDown() override {
    // The script is stopped before Reset wipes the registry and the slot tables, because stopping
    // it releases the actors recorded there.
    kt::StopEventScript();
    kt::FreeEventMap();
    Reset();
  }
  // Also called between the cases of one test. The slot tables are wiped beside the registry
  // because some tests mark slots that no registry record points to. PartyDisp and the life bars
  // go to 0 so that a later 1 can only come from the code under test.
  static void Reset() {
    kt::ClearParty();
    kt::SetGameMode(0);
    kt::ClearActorRegistry();
    std::memset(kt::NpcSlotUsed, 0, sizeof kt::NpcSlotUsed);
    std::memset(kt::EventSpriteSlotUsed, 0, sizeof kt::EventSpriteSlotUsed);
    kt::ClearEventTables();
    kt::TransitionRequest = {};
    kt::LastScriptState = 0;
    kt::FieldState.WalkLock = 0;
    kt::TalkPartnerTurned = 0;
    kt::PartyDisp = 0;
    kt::SetLifeBarsVisible(0);
    kt::FieldScroll = {};
  }

  // Writes the script as SCR\<name>.scr and loads it into EventScript.
  void Load(const ScriptAsm& script, const std::string& name = "t") {
    // Only loads the script; no block is started. The ASSERT leaves this helper alone, so the
    // calling test goes on even when the load fails.
    script.Write(folder, "SCR/" + name + ".scr");
    ASSERT_EQ(kt::LoadScript(("SCR\\" + name + ".scr").c_str(), &Ctx()), 1);
  }
  // An event sprite and an NPC registered by hand, as their registrations leave them.
  static void RegisterSpriteAndNpc() {
    // The fifth value is the slot, so each record is paired with its entry in EventSpriteSlotUsed:
    // id 5 with slot 2, id 124 with slot 0. A release has to clear both halves, the record and the
    // slot.
    kt::ActorRegistry[5] = {1, "flag", 0, 256, 2, kt::kActorEventSprite};
    kt::EventSpriteSlotUsed[2] = 1;
    kt::ActorRegistry[124] = {1, "sign", 0, 256, 0, kt::kActorEventSprite};
    kt::EventSpriteSlotUsed[0] = 1;
  }
  static int LifeBars() { return kt::IsMenuWindowOpen(kt::kLifeBarMenu); }

  kt::test::TempGameFolder folder;
};

// The scroll is the arrival less (36, 30) half-cells: 40 - 36 = 4 half-cells, or 32 pixels, and 30
// - 30 = 0. Starting block 0 and running it are separate steps, so local 3 stays 0 until the next
// tick.
TEST_F(EventGlue, LoadMapScriptCentresTheViewOnTheArrivalAndBlockZeroRunsInTheNextFrame) {
  ScriptAsm a;
  a.Block(0).SetVar(3, 33).End();
  Load(a, "scr_042");
  // Empties the context again, so that LoadMapScript has to find scr_042.scr itself from the
  // number 42 in the request.
  kt::FreeScript(&Ctx());
  kt::EnterFieldMap(1, 7, 0, 42, 40, 30, 6);
  // These marks have no registry record behind them, so the load must clear the tables themselves
  // and not just release the registered actors.
  kt::NpcSlotUsed[63] = 1;
  kt::EventSpriteSlotUsed[31] = 1;
  kt::MapSize = {40, 30};
  kt::LoadMapScript();
  EXPECT_EQ(kt::FieldScroll.x * 8 + kt::FieldScroll.subX, 32);
  EXPECT_EQ(kt::FieldScroll.y * 8 + kt::FieldScroll.subY, 0);
  EXPECT_EQ(kt::FieldScroll.z, 0);
  EXPECT_EQ(kt::MapSize.width, 0);
  EXPECT_EQ(kt::NpcSlotUsed[63], 0);
  EXPECT_EQ(kt::EventSpriteSlotUsed[31], 0);
  EXPECT_EQ(Ctx().state, kt::kScriptRunning);
  EXPECT_EQ(Ctx().local[3], 0);
  EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
  EXPECT_EQ(Ctx().local[3], 33);

  // The new game's arrival (0, 0) leaves the view off the map until block 0 places the party.
  kt::EnterFieldMap(3, 0, 0, 42, 0, 0, 0);
  kt::LoadMapScript();
  // 0 - 36 and 0 - 30: the scroll is not held to the map's edges.
  EXPECT_EQ(kt::FieldScroll.x, -36);
  EXPECT_EQ(kt::FieldScroll.y, -30);
}

TEST_F(EventGlue, LoadMapScriptTurnsTheLeaderToTheRequestedDirection) {
  // The middle value is the character, so the leader in slot 0 is character 2. Only its record may
  // turn to 6; the follower, character 4, keeps its direction.
  kt::FieldParty[0] = {1, 2, 0};
  kt::FieldParty[1] = {1, 4, 1};
  kt::CharacterTable[2].direction = 0;
  kt::CharacterTable[4].direction = 0;
  kt::EnterFieldMap(1, 7, 0, 42, 40, 30, 6);
  kt::LoadMapScript();
  EXPECT_EQ(kt::CharacterTable[2].direction, 6);
  EXPECT_EQ(kt::CharacterTable[4].direction, 0);
}

// The load centres the view on the arrival and leaves the party where it stands: block 0 places
// it. The trail and what the edges read stay too.
TEST_F(EventGlue, LoadMapScriptLeavesThePartyWhereItStands) {
  kt::FieldParty[0] = {1, 2, 0};
  kt::FieldParty[1] = {1, 4, 1};
  kt::CharacterTable[2].x = 5, kt::CharacterTable[2].y = 6;
  kt::CharacterTable[4].x = 7, kt::CharacterTable[4].y = 8;
  kt::LastLeaderPos = {5, 6, 0, 0};
  kt::LeaderTrail[3].x = 9;
  kt::EnterFieldMap(1, 7, 0, 42, 40, 30, 6);
  kt::LoadMapScript();
  EXPECT_EQ(kt::FieldScroll.x, 40 - 36);
  EXPECT_EQ(kt::FieldScroll.y, 30 - 30);
  EXPECT_EQ(kt::CharacterTable[2].x, 5);
  EXPECT_EQ(kt::CharacterTable[2].y, 6);
  EXPECT_EQ(kt::CharacterTable[2].direction, 6);
  EXPECT_EQ(kt::LastLeaderPos.x, 5);
  EXPECT_EQ(kt::LastLeaderPos.y, 6);
  EXPECT_EQ(kt::CharacterTable[4].x, 7);
  EXPECT_EQ(kt::CharacterTable[4].y, 8);
  EXPECT_EQ(kt::LeaderTrail[3].x, 9);
}

// Ids 125-127 are the walking slots, named and coloured as their characters; each start of a
// block registers them again.
TEST_F(EventGlue, TheWalkingPartyIsRegisteredAtEveryStart) {
  std::strcpy(kt::CharacterTable[3].name, "세찬");
  std::strcpy(kt::CharacterTable[5].name, "여섯");
  kt::FieldParty[0] = {1, 3, 0};
  kt::FieldParty[2] = {1, 5, 1};
  ScriptAsm a;
  a.Block(2).End();
  Load(a);
  kt::StartEvent(2);
  const kt::ActorRecord& leader = kt::ActorRegistry[125];
  EXPECT_EQ(leader.used, 1u);
  EXPECT_EQ(leader.kind, kt::kActorParty);
  EXPECT_EQ(leader.slot, 0u);
  EXPECT_EQ(leader.face, 3u);
  EXPECT_EQ(leader.nameColour, 13u);
  EXPECT_STREQ(leader.name, "세찬");
  EXPECT_EQ(kt::ActorRegistry[126].used, 0u);
  EXPECT_EQ(kt::ActorRegistry[127].slot, 2u);
  EXPECT_EQ(kt::ActorRegistry[127].nameColour, 5u);
  EXPECT_EQ(kt::ResolveActorId(127), 5);

  // The leader changes: the next start names the new one.
  kt::FieldParty[0] = {1, 5, 1};
  kt::FieldParty[2] = {0, 0xFFFFFFFF, 0xFFFFFFFF};
  kt::RegisterPartyActors();
  EXPECT_EQ(kt::ActorRegistry[125].face, 5u);
  EXPECT_STREQ(kt::ActorRegistry[125].name, "여섯");
}

// In the field mode the members get their banks and footprints and are registered; elsewhere
// nothing happens.
TEST_F(EventGlue, ThePartysFieldUnitsAreSetUpOnlyInTheFieldMode) {
  kt::FieldParty[0] = {1, 1, 0};
  kt::FieldParty[1] = {1, 7, 1};
  kt::CharacterTable[7].animeSlot = 9;
  // The mode is still 0 from Reset, so the 9 must survive this call. In mode 4 the value follows
  // the walking slot and not the character: slot 0 gets 0, slot 1 gets 2.
  kt::ResetPartyOnMap();
  EXPECT_EQ(kt::CharacterTable[7].animeSlot, 9);
  EXPECT_EQ(kt::IsActorRegistered(126), 0);
  kt::SetGameMode(4);
  kt::ResetPartyOnMap();
  EXPECT_EQ(kt::CharacterTable[1].animeSlot, 0);
  EXPECT_EQ(kt::CharacterTable[7].animeSlot, 2);
  EXPECT_EQ(kt::CharacterTable[7].footWidth, 8);
  EXPECT_EQ(kt::CharacterTable[7].footHeight, 4);
  EXPECT_EQ(kt::ResolveActorId(126), 7);
}

TEST_F(EventGlue, AMissingMapScriptLeavesNothingToRun) {
  // The folder holds no script numbered 99. The load must leave a null code that TickScript can
  // still be called on, answering idle.
  kt::EnterFieldMap(1, 0, 0, 99, 40, 30, 0);
  kt::LoadMapScript();
  EXPECT_EQ(Ctx().code, nullptr);
  EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
}

// The end-of-script reset (the party and the life bars shown again) runs in the first idle
// frame after a script that was seen running.
TEST_F(EventGlue, OnlyAScriptSeenRunningGetsTheEndOfScriptReset) {
  struct Case {
    const char* name;
    ScriptAsm script;
    int runningFrames;  // frames that answer non-zero
    bool reset;
  };
  ScriptAsm once, frames, ms, chained, target;
  once.Block(3).Inc(0).End();
  frames.Block(3).WaitFrames(0).End();
  ms.Block(3).WaitMs(0).End();
  // A chained context runs nothing until a block is started in it: the field takes it as idle,
  // so the walk and the triggers that start its blocks go on.
  chained.Block(3).WaitFrames(0).ChainScript("SCR\\next.scr").End();
  target.Block(3).End();
  target.Write(folder, "SCR/next.scr");
  const Case cases[] = {{"starts and ends within a frame", once, 0, false},
                        {"ends after a frame wait", frames, 1, true},
                        {"ends after a millisecond wait", ms, 1, true},
                        {"chains after a frame wait", chained, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Load(c.script);
    kt::StartEvent(3);
    // The first script ends inside its first tick, so with a count of 0 UpdateEventActors is never
    // given a running state, and the party and the life bars must stay hidden.
    for (int f = 0; f < c.runningFrames; ++f) {
      const int state = kt::TickScript();
      EXPECT_NE(state, kt::kScriptIdle);
      kt::UpdateEventActors(static_cast<uint32_t>(state));
      EXPECT_EQ(kt::PartyDisp, 0u);
      EXPECT_EQ(LifeBars(), 0);
    }
    // A millisecond wait of 0 goes on only once the clock has moved; without this step that case
    // would still be waiting at the next tick.
    platform::headless::AdvanceTime(1);
    EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
    kt::UpdateEventActors(kt::kScriptIdle);
    EXPECT_EQ(kt::PartyDisp, c.reset ? 1u : 0u);
    EXPECT_EQ(LifeBars(), c.reset ? 1 : 0);
    // Later idle frames do not repeat it.
    kt::PartyDisp = 0;
    // PartyDisp was just put back to 0 by hand, so a reset that fired a second time would show as
    // 1.
    kt::UpdateEventActors(kt::kScriptIdle);
    EXPECT_EQ(kt::PartyDisp, 0u);
  }
  // Relies on the chaining case being last in the table. Its context now holds next.scr and is
  // still marked as chained, although TickScript answered idle. A block can be started in it as in
  // an idle one, and running that block to its end makes the state itself idle.
  ASSERT_EQ(Ctx().state, kt::kScriptChained);
  kt::StartEvent(3);  // a trigger of the new script
  EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
  EXPECT_EQ(Ctx().state, kt::kScriptIdle);
}

TEST_F(EventGlue, LoadNamedScriptInsideABlockDropsTheRestAndStartsTheNewBlockZero) {
  ScriptAsm next, a;
  next.Block(0).SetVar(3, 33).End();
  next.Write(folder, "SCR/next.scr");
  a.Block(0).Inc(0).Ev("LoadNamedScript", {S("next")}).Inc(1).End();
  Load(a);
  ASSERT_EQ(kt::StartScriptBlock(&Ctx(), 0), 1);
  // Registered after block 0 was started, so the release seen after the tick is the work of
  // loading the new script.
  RegisterSpriteAndNpc();
  kt::SetLifeBarsVisible(1);
  EXPECT_EQ(kt::TickScript(), kt::kScriptRunning);
  EXPECT_EQ(kt::ActorRegistry[5].used, 0u);
  EXPECT_EQ(kt::ActorRegistry[124].used, 0u);
  EXPECT_EQ(kt::EventSpriteSlotUsed[2], 0);
  EXPECT_EQ(LifeBars(), 0);
  EXPECT_EQ(Ctx().local[1], 0);
  EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
  EXPECT_EQ(Ctx().local[3], 33);
  EXPECT_EQ(Ctx().local[1], 0);
}

TEST_F(EventGlue, BlockZeroOfAFileWithoutItStartsNothingButStillReleasesTheActors) {
  ScriptAsm a;
  a.Block(1).Inc(0).End();
  Load(a);
  RegisterSpriteAndNpc();
  kt::SetLifeBarsVisible(1);
  // The release comes with the request for block 0, whether or not the file has that block; here
  // only the start itself fails.
  kt::StartEvent(0);
  EXPECT_EQ(Ctx().state, kt::kScriptIdle);
  EXPECT_EQ(kt::ActorRegistry[5].used, 0u);
  EXPECT_EQ(kt::EventSpriteSlotUsed[0], 0);
  EXPECT_EQ(LifeBars(), 0);

  // Another block releases nothing.
  RegisterSpriteAndNpc();
  kt::StartEvent(1);
  EXPECT_EQ(kt::ActorRegistry[5].used, 1u);
  EXPECT_EQ(Ctx().state, kt::kScriptRunning);
}

// Block 2 would leave 1 in local 5. Six ticks are more than block 1 needs for its wait of two
// frames, so a start that had been queued would have had time to show.
TEST_F(EventGlue, AStartWhileABlockRunsIsDroppedNotKept) {
  ScriptAsm a;
  a.Block(1).WaitFrames(2).Inc(0).End();
  a.Block(2).Inc(5).End();
  Load(a);
  kt::StartEvent(1);
  EXPECT_EQ(kt::TickScript(), kt::kScriptWaitFrames);
  kt::StartEvent(2);
  for (int f = 0; f < 6; ++f) kt::TickScript();
  EXPECT_EQ(Ctx().local[0], 1);
  EXPECT_EQ(Ctx().local[5], 0);
}

// A map change empties the registry, both slot tables and the event tables, and sets the new
// map up; a second change in the same script finds them empty again.
TEST_F(EventGlue, ChangeEventMapTwiceInOneScript) {
  // The yield splits the script over two ticks. Actor 7 and the area trigger are registered after
  // the first change, so they are there after the first tick and must be gone after the second.
  ScriptAsm a;
  a.Block(0)
      .Ev("ChangeEventMap", {T1(100)})
      .Ev("RegisterPartyActor", {T1(7), T1(0), T1(0), S("x"), T1(1)})
      .Ev("RegisterAreaTrigger", {T1(0), T4(1), T4(1), T4(0), T4(2), T4(2), T4(0), T1(5), T1(1)})
      .Yield()
      .Ev("ChangeEventMap", {T1(101)})
      .End();
  Load(a);
  RegisterSpriteAndNpc();
  kt::NpcSlotUsed[10] = 1;
  kt::StartEvent(0);
  RegisterSpriteAndNpc();  // block 0 released them; these stand for the script's own
  EXPECT_EQ(kt::TickScript(), kt::kScriptRunning);
  EXPECT_EQ(kt::CurrentEventMap, 100);
  EXPECT_EQ(kt::MapSize.width, 40);
  EXPECT_EQ(kt::ActorRegistry[5].used, 0u);
  EXPECT_EQ(kt::ActorRegistry[7].used, 1u);
  EXPECT_EQ(kt::EventSpriteSlotUsed[2], 0);
  EXPECT_EQ(kt::AreaTrigger[0].event, 5);

  // Set with no registry record behind them: the second change has to empty the tables whole.
  kt::NpcSlotUsed[11] = 1;
  kt::EventSpriteSlotUsed[3] = 1;
  EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
  EXPECT_EQ(kt::CurrentEventMap, 101);
  EXPECT_EQ(kt::MapSize.width, 50);
  EXPECT_EQ(kt::MapSize.height, 32);
  EXPECT_NE(kt::EventMap.ring, nullptr);
  for (const kt::ActorRecord& actor : kt::ActorRegistry) EXPECT_EQ(actor.used, 0u);
  for (uint8_t used : kt::NpcSlotUsed) EXPECT_EQ(used, 0);
  for (uint8_t used : kt::EventSpriteSlotUsed) EXPECT_EQ(used, 0);
  EXPECT_EQ(kt::AreaTrigger[0].type, 0);
  EXPECT_EQ(kt::AreaTrigger[0].event, 0);
}

TEST_F(EventGlue, AScriptChangingToAMapThatDoesNotExistLeavesAnEmptyMap) {
  ScriptAsm a;
  // The pack has no entry for map 255. The old map is dropped and the new number recorded all the
  // same, and the script runs on to Inc(0) instead of stopping at the failed change.
  a.Block(0).Ev("ChangeEventMap", {T1(100)}).Yield().Ev("ChangeEventMap", {T1(255)}).Inc(0).End();
  Load(a);
  kt::StartEvent(0);
  kt::TickScript();
  ASSERT_EQ(kt::MapSize.width, 40);
  EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
  EXPECT_EQ(Ctx().local[0], 1);
  EXPECT_EQ(kt::CurrentEventMap, 255);
  EXPECT_EQ(kt::MapSize.width, 0);
  EXPECT_EQ(kt::EventMap.chips, nullptr);
}

TEST_F(EventGlue, ATalkPartnerTurnsBackOnTheFirstIdleFrameWithTheWalkFree) {
  kt::TalkPartnerTurned = 1;
  // Actor 9 is not registered, so only the flag is watched. Turning back needs an idle script and
  // a WalkLock of 0 together: the first two calls each lack one condition, the third has both.
  kt::TalkPartner = 9;
  kt::UpdateEventActors(kt::kScriptRunning);
  EXPECT_EQ(kt::TalkPartnerTurned, 1u);
  kt::FieldState.WalkLock = 1;
  kt::UpdateEventActors(kt::kScriptIdle);
  EXPECT_EQ(kt::TalkPartnerTurned, 1u);
  kt::FieldState.WalkLock = 0;
  kt::UpdateEventActors(kt::kScriptIdle);
  EXPECT_EQ(kt::TalkPartnerTurned, 0u);
}

TEST_F(EventGlue, StopEventScriptReleasesEveryActorAndTheScript) {
  ScriptAsm a;
  a.Block(0).Yield().End();
  Load(a);
  kt::StartEvent(0);
  // Registered after StartEvent(0), which would have released them. The block has been started but
  // not run, so the stop meets a live script and has to hide the message window as well.
  RegisterSpriteAndNpc();
  kt::ActorRegistry[127] = {1, "", 0, 0, 2, kt::kActorParty};
  kt::MessageWindow.visible = 1;
  kt::StopEventScript();
  EXPECT_EQ(Ctx().code, nullptr);
  EXPECT_EQ(Ctx().state, kt::kScriptIdle);
  EXPECT_EQ(kt::ActorRegistry[5].used, 0u);
  EXPECT_EQ(kt::EventSpriteSlotUsed[2], 0);
  EXPECT_EQ(kt::MessageWindow.visible, 0u);
}

}  // namespace
