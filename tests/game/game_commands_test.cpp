/*
 * Checks the commands that event scripts call for money, items, party status, facilities, voices,
 * map battles, the monster race and the home village. Most tests call a command directly and read
 * the globals it leaves; a few assemble a small script, load it from a temporary folder and tick
 * it. Facilities, the slot machine and map battles last for many frames: they answer 0 while they
 * run and 1 once finished, and an active flag keeps a repeated call from starting them again.
 * Because the state is global, the fixture resets it both before and after a test. The tests for
 * battles, the race line-up and the standing keepers start the sprite system first and stop it at
 * the end.
 */
#include "game/ev_game_commands.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "battle/monster_data.h"
#include "battle/tactical_frame.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/sprite_anime.h"
#include "frontend/coins_race.h"
#include "frontend/facility.h"
#include "frontend/house.h"
#include "frontend/slot_machine.h"
#include "game/actors.h"
#include "game/characters.h"
#include "game/ev_map_commands.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/message.h"
#include "game/party.h"
#include "game/script_vm.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "game/status.h"
#include "game/transitions.h"
#include "maps/actor_graphics.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "menus/menus.h"
#include "platform/headless/headless.h"
#include "tests/support/msa_writer.h"
#include "tests/support/script_asm.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

namespace {

using kt::test::B;
using kt::test::S;
using kt::test::ScriptAsm;
using kt::test::T1;
using kt::test::T2;
using kt::test::T4;
using Ints = std::vector<int32_t>;

class GameCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // The script, map and menus are released through their own functions before Reset writes plain
  // values over the globals.
  void TearDown() override {
    kt::FreeScript(&kt::EventScript);
    kt::FreeDungeonMap();
    kt::CloseAllMenus();
    Reset();
  }

  // Puts the shared globals into a known field state: mode 4, sub-state 0, 30 frames a second.
  // SettingsBlock, PressedInput and Facility are not touched here, so a test that depends on them
  // has to set them itself.
  static void Reset() {
    kt::ClearParty();
    std::memset(kt::CharacterTable, 0, sizeof kt::CharacterTable);
    kt::ClearActorRegistry();
    kt::Gold = 0;
    for (kt::ItemBagRecord& b : kt::ItemBag) b = {};
    // With 64 rows read, items 33 and 34 used below are valid and 64 is the first id past the end.
    kt::ItemCount = 64;
    kt::Coins = 100;
    // A runner of -1 is an empty place and a winner of 0xFFFF means nobody won. Zero would be a
    // real value in both.
    kt::Race = {0, {-1, -1, -1, -1, -1}, {}, {}, 0, 0xFFFF, 0};
    kt::FacilityActive = kt::SlotsActive = kt::MapBattleActive = kt::PopupShown = 0;
    kt::FieldState.FieldExitFlag = 0;
    kt::TransitionRequest = {};
    kt::PartyDisp = 0;
    kt::MessageWindow = {};
    kt::HeldInput = {};
    kt::SetEventBattle(0);
    kt::SetGameMode(4);
    kt::SetFieldSubState(0);
    kt::SetFieldFrameRate(30);
    kt::SetFieldModeState(0);
  }

  // Character c in roster slot c, 100 HP and SP at most; walking in field slot s when s >= 0.
  static kt::CharacterRecord& Member(int c, int hp, int sp, int s = -1) {
    kt::CharacterRecord& r = kt::CharacterTable[c];
    r.present = 1;
    r.stats.level = 10;
    r.stats.hp = static_cast<int16_t>(hp);
    r.stats.sp = static_cast<int16_t>(sp);
    r.stats.maxHp = r.stats.maxSp = 100;
    // -1 marks an empty equipment slot; a zeroed record would hold item id 0 there instead.
    for (int16_t& e : r.equipment) e = -1;
    kt::Roster[c] = {1, static_cast<uint32_t>(c), s};
    if (s >= 0) kt::FieldParty[s] = {1, static_cast<uint32_t>(c), static_cast<uint32_t>(c)};
    return r;
  }

  // Replaces the loaded script with this one and starts its block 0, but runs nothing yet: the
  // test ticks it. A failed ASSERT here leaves only this helper, not the test that called it.
  void Start(const ScriptAsm& script) {
    kt::FreeScript(&kt::EventScript);
    script.Write(folder, "SCR/t.scr");
    ASSERT_EQ(kt::LoadScript("SCR\\t.scr", &kt::EventScript), 1);
    ASSERT_EQ(kt::StartScriptBlock(&kt::EventScript, 0), 1);
  }

  kt::test::TempGameFolder folder;
};

struct MoneyCase {
  uint32_t gold;
  int amount;
  uint32_t want;
};

TEST_F(GameCommandsTest, AddMoneyAddsOrSubtractsWithinTheLimits) {
  // Gold stays within 0 to 99999999. 99999995 + 10 would be 100000005 and stops at the top, and
  // 300 - 500 stops at 0. The INT_MIN and INT_MAX rows require that the sum does not wrap before
  // it is limited.
  const MoneyCase cases[] = {
      {300, -500, 0},           {300, -100, 200},      {99999995, 10, 99999999}, {5, INT_MIN, 0},
      {5, INT_MAX, 99999999},   {42, 0, 42},           {0, 7, 7},
  };
  for (const MoneyCase& c : cases) {
    SCOPED_TRACE(c.amount);
    kt::Gold = c.gold;
    kt::EvAddMoney(c.amount);
    EXPECT_EQ(kt::Gold, c.want);
    EXPECT_EQ(kt::EvGetMoney(), static_cast<int>(c.want));
  }
  kt::EvSetMoney(1234);
  EXPECT_EQ(kt::Gold, 1234u);
}

struct ItemCase {
  const char* name;
  int item;
  int count;
  Ints want;  // item 33's count, stacks used
};

// Bag 0 starts with 5 of item 33.
TEST_F(GameCommandsTest, AddItemAddsARemovesAndRefusesItemsOutsideTheTable) {
  // Counts below zero remove, and removing more than the 5 held just empties the stack. 5 + 150 =
  // 155 is cut to 99. Item 34 opens a second stack and leaves item 33 alone, hence {5, 2}.
  const ItemCase cases[] = {
      {"count 0 removes nothing", 33, 0, {5, 1}},
      {"count -3 removes 3", 33, -3, {2, 1}},
      {"count -5 empties the stack", 33, -5, {0, 0}},
      {"count -9 empties the stack", 33, -9, {0, 0}},
      {"count 2 adds 2", 33, 2, {7, 1}},
      {"count 150 stops at 99", 33, 150, {99, 1}},
      {"another item", 34, 4, {5, 2}},
      {"item 0", 0, 3, {5, 1}},
      {"item -1", -1, 3, {5, 1}},
      {"item past the rows read", 64, 3, {5, 1}},
      {"item past the table", 600, -3, {5, 1}},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The bag is rebuilt for each case, so the rows do not depend on their order.
    for (kt::ItemBagRecord& b : kt::ItemBag) b = {};
    kt::AddItem(0, 33, 5, 0);
    kt::EvAddItem(c.item, c.count);
    EXPECT_EQ((Ints{kt::CountItem(0, 33), int32_t(kt::ItemBag[0].used)}), c.want);
    EXPECT_EQ(kt::ItemBag[1].used, 0u);
  }
}

TEST_F(GameCommandsTest, CountItemAddsTheCopiesTheRosterWears) {
  kt::AddItem(0, 33, 5, 0);
  Member(0, 10, 10).equipment[kt::kWeaponSlot] = 33;
  Member(2, 10, 10).equipment[kt::kAccessorySlot] = 33;
  kt::CharacterTable[2].equipment[3] = 33;  // the fourth slot is not counted
  kt::CharacterTable[5].equipment[kt::kArmourSlot] = 33;  // not in the roster
  // 5 in the bag, one worn as a weapon by character 0 and one as an accessory by character 2 make
  // 7.
  EXPECT_EQ(kt::EvCountItem(33), 7);
  EXPECT_EQ(kt::EvCountItem(34), 0);
  // Member fills unused slots with -1, so a plain comparison of ids would count them here.
  EXPECT_EQ(kt::EvCountItem(-1), 0);  // empty slots are not an item
}

struct TensionCase {
  int character;
  int start;
  int amount;
  int want;
};

TEST_F(GameCommandsTest, AddTensionStaysWithinZeroTo200AndRefusesOtherCharacters) {
  // Tension is stored in one unsigned byte, so the limits must be applied before storing: 30 - 50
  // = -20 would otherwise wrap to 236. 190 + 20 = 210 is cut to 200.
  const TensionCase cases[] = {
      {2, 30, -50, 0}, {2, 190, 20, 200}, {2, 100, 50, 150}, {7, 0, 255, 200}, {0, 200, -32768, 0},
  };
  for (const TensionCase& c : cases) {
    SCOPED_TRACE(c.amount);
    kt::CharacterTable[c.character].stats.tension = static_cast<uint8_t>(c.start);
    kt::EvAddTension(c.character, c.amount);
    EXPECT_EQ(kt::CharacterTable[c.character].stats.tension, c.want);
  }
  // The table has a record 8, but the command takes characters 0-7 only. The 5 would show a stray
  // write.
  kt::CharacterTable[8].stats.tension = 5;
  for (int character : {8, 255, -1}) kt::EvAddTension(character, 10);
  EXPECT_EQ(kt::CharacterTable[8].stats.tension, 5);
}

TEST_F(GameCommandsTest, ChangePartyStatusCuresThenChangesHpAndSpAndRestoresTheDisplayFlag) {
  for (int c = 0; c < 8; ++c) Member(c, 50, 50);
  kt::CharacterTable[3].action = kt::kActionDying;
  kt::SetStatus(kt::kWhoCharacter, 3, kt::kStatusKnockedOut, 1, 0);
  kt::SetStatus(kt::kWhoCharacter, 4, 203, 1, 0);
  kt::SetStatus(kt::kWhoCharacter, 4, 207, 1, 0);

  // The flag is tried as 1 and then as 0, which tells restoring it apart from setting it to a
  // fixed value.
  kt::PartyDisp = 1;
  kt::ChangePartyStatus(4, 0, 0, 2);  // mode 2 leaves 207
  EXPECT_EQ(kt::GetStatus(kt::kWhoCharacter, 4, 203), 0);
  EXPECT_NE(kt::GetStatus(kt::kWhoCharacter, 4, 207), 0);
  EXPECT_EQ(kt::PartyDisp, 1u);

  kt::PartyDisp = 0;
  // 255 addresses the whole party instead of one character.
  kt::ChangePartyStatus(255, -20, 30, 1);  // revives character 3 with 1 HP first
  EXPECT_EQ(kt::PartyDisp, 0u);
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    const kt::CharacterRecord& r = kt::CharacterTable[c];
    // 50 - 20 = 30 for the others. Character 3 has only the 1 HP of its revival, so the loss stops
    // at 0. SP is 50 + 30 = 80 for all eight.
    EXPECT_EQ(r.stats.hp, c == 3 ? 0 : 30);
    EXPECT_EQ(r.stats.sp, 80);
  }

  // Character 0 has 30 HP left, so a refused id that fell through to it would show as 0.
  for (int character : {8, 77, -1}) kt::ChangePartyStatus(character, -50, -50, 1);
  EXPECT_EQ(kt::CharacterTable[0].stats.hp, 30);
  EXPECT_EQ(kt::PartyDisp, 0u);
}

TEST_F(GameCommandsTest, FacilityAndSlotMachineStartOnceAndGiveTheFieldBack) {
  EXPECT_EQ(kt::VisitFacility(4, 1), 1);  // a type without logic ends at once
  EXPECT_EQ(kt::FacilityActive, 0u);
  EXPECT_EQ(kt::GetFieldSubState(), 0);

  // The inn runs over frames, started once, until the player leaves its menu.
  kt::ResetFacility();
  kt::SettingsBlock.KeyMode = 1;
  kt::SettingsBlock.EffectSkip = 1;
  kt::PressedInput = {};
  EXPECT_EQ(kt::VisitFacility(3, 2), 0);
  EXPECT_EQ(kt::FacilityActive, 1u);
  EXPECT_EQ(kt::GetFieldSubState(), 1);
  int frames = 1;
  // Step 5 is where the inn waits in its menu. Until then each call must answer 0, and the limit
  // of 20 frames ends the loop if that step never comes.
  for (; frames < 20 && kt::Facility.step != 5; ++frames) EXPECT_EQ(kt::VisitFacility(3, 2), 0);
  EXPECT_EQ(kt::Facility.type, 3) << "not started again";
  // The button counts as pressed for a single call, since the loop clears the input after it. The
  // frames that follow run without input until the visit answers 1.
  kt::PressedInput.field[kt::InputButton(2)] = 1;
  int answer = 0;
  for (; frames < 40 && !answer; ++frames) {
    answer = kt::VisitFacility(3, 2);
    kt::PressedInput = {};
  }
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(kt::FacilityActive, 0u);
  EXPECT_EQ(kt::GetFieldSubState(), 0);
  // Reset leaves the settings alone, so the flag is put back by hand for the tests that follow.
  kt::SettingsBlock.EffectSkip = 0;
  kt::ResetFacility();

  // The slot machine plays at 60 frames a second; when it has been left the field is back at 30.
  for (int fps : {20, 30, 60}) {
    SCOPED_TRACE(fps);
    kt::SetFieldFrameRate(fps);
    EXPECT_EQ(kt::PlaySlots(1, 5), 0);
    EXPECT_EQ(kt::FieldState.framePeriod, 16u);
    EXPECT_EQ(kt::SlotsActive, 1u);
    EXPECT_EQ(kt::SlotMachine.coinsPerPlay, 5);
    kt::SlotMachine.step = 6;  // the machine closes in its next frame
    EXPECT_EQ(kt::PlaySlots(1, 5), 1);
    EXPECT_EQ(kt::FieldState.framePeriod, 33u);
    EXPECT_EQ(kt::SlotsActive, 0u);
    EXPECT_EQ(kt::GetFieldSubState(), 0);
  }
  // Out-of-range machines and stakes are the machine's to replace.
  EXPECT_EQ(kt::PlaySlots(200, 0), 0);
  EXPECT_EQ(kt::SlotMachine.machine, 0);
  EXPECT_EQ(kt::SlotMachine.coinsPerPlay, 1);
  kt::SlotMachine.step = 6;
  EXPECT_EQ(kt::PlaySlots(200, 0), 1);
  EXPECT_EQ(kt::FieldState.framePeriod, 33u);
}

TEST_F(GameCommandsTest, StopAllSeChannelsStopsEveryChannel) {
  kt::test::HeadlessSound sound;
  ASSERT_EQ(sound.started(), 1);
  folder.Write("WAV/se.wav", kt::test::WavFile(1, 8000, 8, kt::test::PatternBytes(8000, 1)));
  for (int channel : {0, 5, 15}) kt::EvPlaySeChannel(channel, "se", 1);
  // Proves that something was playing. No time is advanced before the stop, so the silence below
  // comes from StopAllSeChannels and not from clips that ran out.
  EXPECT_EQ(kt::IsSeChannelPlaying(5), 1);
  kt::StopAllSeChannels();
  for (int channel = 0; channel < kt::kSeChannelCount; ++channel) EXPECT_EQ(kt::IsSeChannelPlaying(channel), 0);
  // Channels outside 0-15 are the sound wrappers' to refuse.
  kt::EvPlaySeChannel(16, "se", 1);
  kt::EvStopSeChannel(99);
  kt::EvFadeSeChannel(-1, 0, 300);
  EXPECT_EQ(kt::EvGetSeFadeCount(200), 0);
}

TEST_F(GameCommandsTest, PlayVoiceWaitsForTheWindowUnlessItIsSkipped) {
  // 1 tells the script to wait and call again, 0 lets it go on. Holding button 2 ends the wait
  // even though the window is closed, and an openStep of 10 counts as open.
  EXPECT_EQ(kt::EvPlayVoice("0101"), 1);  // the window is not open yet
  kt::HeldInput.field[kt::InputButton(2)] = 1;
  EXPECT_EQ(kt::EvPlayVoice("0101"), 0);
  kt::HeldInput = {};
  kt::MessageWindow.openStep = 10;
  EXPECT_EQ(kt::EvPlayVoice("0101"), 0);
}

// The battle starts in the field and ends in the tactical frame that sees its flag cleared.
TEST_F(GameCommandsTest, MapBattleHandsTheMapOverAndTakesItBack) {
  ASSERT_EQ(kt::test::StartSpriteSystem(), 1);
  // Someone has to be standing in the field party, or the return from battle would take the wipe
  // path and raise FieldExitFlag.
  Member(0, 50, 50, 0);
  for (int id : {0, 5, 124}) kt::ActorRegistry[id] = {1, "npc", 0, 256, 0, kt::kActorNpc};
  kt::SetPartyDisp(0);
  kt::SetLifeBarsVisible(1);
  // The chests' sprites 454-485 go; the next one, a member's status icon, stays.
  for (int id : {kt::kEventObjectSprite, kt::kEventObjectSprite + 31, kt::kEventObjectSprite + 32})
    kt::SprAnimes[id].used = 1;

  EXPECT_EQ(kt::MapBattle(), 0);
  EXPECT_EQ(kt::SprAnimes[kt::kEventObjectSprite].used, 0);
  EXPECT_EQ(kt::SprAnimes[kt::kEventObjectSprite + 31].used, 0);
  EXPECT_EQ(kt::SprAnimes[kt::kEventObjectSprite + 32].used, 1);
  // This sprite was only marked as used by the test, so the mark is taken away before the battle
  // goes on.
  kt::SprAnimes[kt::kEventObjectSprite + 32].used = 0;
  EXPECT_EQ(kt::GetGameMode(), 7u);
  EXPECT_EQ(kt::IsEventBattle(), 1);
  EXPECT_EQ(kt::MapBattleActive, 1u);
  EXPECT_EQ(kt::MapBattle(), 0);  // the battle runs
  EXPECT_EQ(kt::GetGameMode(), 7u);

  // Clearing this flag is how a battle reports its end. The next MapBattle call sees
  // MapBattleActive still set with the flag gone, and takes the map back.
  kt::SetEventBattle(0);
  EXPECT_EQ(kt::MapBattle(), 1);
  EXPECT_EQ(kt::GetGameMode(), 4u);
  EXPECT_EQ(kt::MapBattleActive, 0u);
  // The map's NPCs are dropped on the way back, while the party's own actor is registered.
  for (int id : {0, 5, 124}) EXPECT_EQ(kt::ActorRegistry[id].used, 0u) << id;
  EXPECT_EQ(kt::ActorRegistry[kt::kPartyActorId].used, 1u);
  EXPECT_EQ(kt::FieldState.FieldExitFlag, 0u);  // the party stands
  kt::test::StopSpriteSystem();
}

// A script stopped while its battle runs (the field ended, the title) leaves no battle behind:
// the next script's battle hands the map over again instead of taking back graphics long freed.
TEST_F(GameCommandsTest, AStoppedScriptsBattleIsNotTakenBackByTheNextScript) {
  ASSERT_EQ(kt::test::StartSpriteSystem(), 1);
  Member(0, 50, 50, 0);
  EXPECT_EQ(kt::MapBattle(), 0);
  ASSERT_EQ(kt::MapBattleActive, 1u);
  kt::StopEventScript();
  EXPECT_EQ(kt::MapBattleActive, 0u);
  // Flag and mode are put back as a new script would find them in the field. Had MapBattleActive
  // survived the stop, the next call would read this as a finished battle and answer 1.
  kt::SetEventBattle(0);
  kt::SetGameMode(4);
  EXPECT_EQ(kt::MapBattle(), 0);  // a new battle, not the end of the old one
  EXPECT_EQ(kt::GetGameMode(), 7u);
  EXPECT_EQ(kt::IsEventBattle(), 1);
  kt::test::StopSpriteSystem();
}

TEST_F(GameCommandsTest, MapBattleWithAPartyWipeLeavesForTheTitleAfterThatFrame) {
  ASSERT_EQ(kt::test::StartSpriteSystem(), 1);
  Member(0, 50, 50, 0);
  ScriptAsm a;
  // Local 0 counts whether the script got past the battle: it stays 0 for as long as MapBattle
  // holds the script.
  a.Block(0).Ev("MapBattle").Inc(0).End();
  Start(a);
  kt::SetFieldModeState(1);
  kt::SetLifeBarsVisible(1);
  for (int f = 0; f < 4; ++f) kt::TickScript();
  ASSERT_EQ(kt::GetGameMode(), 7u);

  kt::CharacterTable[0].action = kt::kActionDying;  // the last member falls
  kt::SetEventBattle(0);
  for (int f = 0; f < 4; ++f) kt::TickScript();  // the tactical frame's script ticks
  // The battle is over and the title is requested, yet the instruction after MapBattle has not
  // run, despite four ticks. It waits for the field frame.
  EXPECT_EQ(kt::EventScript.local[0], 0);
  EXPECT_EQ(kt::GetGameMode(), 4u);
  EXPECT_EQ(kt::FieldState.FieldExitFlag, 1u);
  EXPECT_EQ(kt::TransitionRequest.kind, 3u);
  EXPECT_EQ(kt::PartyDisp, 1u);
  EXPECT_EQ(kt::IsMenuWindowOpen(kt::kLifeBarMenu), 0);

  // The field frame goes on with the next instruction, then the field ends for the title.
  platform::headless::AdvanceTime(100);
  // -1 means the field goes on, and in this frame Inc brings local 0 to 1. The next call answers
  // 2, which ends the field.
  EXPECT_EQ(kt::RunFieldMode(), -1);
  EXPECT_EQ(kt::EventScript.local[0], 1);
  EXPECT_EQ(kt::RunFieldMode(), 2);
  kt::test::StopSpriteSystem();
}

struct RaceCase {
  int runners;
  std::vector<kt::RacePlace> places;
};

TEST_F(GameCommandsTest, RaceRunnersStandByTheirCount) {
  const RaceCase cases[] = {
      {3, {{1616, 800, 4}, {1488, 608, 7}, {1744, 608, 1}}},
      {4, {{1808, 672, 2}, {1424, 672, 6}, {1616, 544, 0}, {1616, 800, 4}}},
      {5, {{1616, 544, 0}, {1488, 864, 5}, {1808, 672, 2}, {1424, 672, 6}, {1744, 864, 3}}},
      {2, {{1808, 672, 2}, {1424, 672, 6}}},
      {0, {{1808, 672, 2}, {1424, 672, 6}}},
  };
  for (const RaceCase& c : cases) {
    SCOPED_TRACE(c.runners);
    int count = 0;
    // The number of places comes back through count and can differ from the number asked for: 2
    // and 0 runners both get the same two places. A caller should loop to count, not to its own
    // number.
    const kt::RacePlace* p = kt::GetRacePlaces(c.runners, &count);
    ASSERT_EQ(count, static_cast<int>(c.places.size()));
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ((Ints{p[i].x, p[i].y, p[i].direction}),
                (Ints{c.places[i].x, c.places[i].y, c.places[i].direction}))
          << i;
    }
  }
}

// The runners are monster NPCs 0 .. n-1, placed and hidden.
TEST_F(GameCommandsTest, RaceLineUpRegistersHiddenRunnersOnTheirPlaces) {
  ASSERT_EQ(kt::test::StartSpriteSystem(), 1);
  for (int runners : {3, 4, 5}) {
    SCOPED_TRACE(runners);
    kt::ClearActorRegistry();
    kt::FreeEventActors(1);
    kt::Race = {0, {-1, -1, -1, -1, -1}, {}, {}, 0, 0xFFFF, 0};
    // The number of runners is not passed to RaceLineUp. It follows from the entries that are not
    // -1, so the unused ones must keep the -1 set above.
    for (int i = 0; i < runners; ++i) kt::Race.runners[i] = static_cast<int16_t>(10 + i);
    kt::RaceLineUp();
    EXPECT_EQ(kt::IsRaceRunning(), 1);
    int count = 0;
    const kt::RacePlace* place = kt::GetRacePlaces(runners, &count);
    for (int id = 0; id < runners; ++id) {
      const kt::ActorRecord& a = kt::ActorRegistry[id];
      EXPECT_EQ(a.used, 1u) << id;
      int32_t x = -1, y = -1, z = -1, d = -1;
      kt::GetUnitPos(id, &x, &y, &z, &d);
      // Runner id stands on place id, so the order of the place table decides who stands where.
      EXPECT_EQ((Ints{x, y, z, d}), (Ints{place[id].x, place[id].y, 0, place[id].direction})) << id;
      EXPECT_EQ(int(kt::EventUnit[a.slot].monsterKind), id + 1) << id;
      // The actor is registered and placed, but its character is not present, which keeps it
      // hidden.
      EXPECT_EQ(kt::CharacterTable[kt::ResolveActorId(id)].present, 0) << id;
      // the runners' kinds take the field's range, clear of the NPCs' graphics
      EXPECT_EQ(kt::MonsterKindNextGraphic[id], kt::kFieldKindFirstGraphic + kt::kFieldKindGraphics * id) << id;
    }
    // The id after the last runner must stay free; with 3 runners that is id 3.
    EXPECT_EQ(kt::ActorRegistry[runners].used, 0u);
  }
  kt::FreeEventActors(1);
  kt::test::StopSpriteSystem();
}

struct ResultCase {
  const char* name;
  uint16_t winner;
  uint32_t coins;
  std::string text;
};

// 50 coins on runner 2 at odds 3.5.
TEST_F(GameCommandsTest, RaceResultTellsTheOutcomeAndPaysOut) {
  const ResultCase cases[] = {
      {"no winner", 0xFFFF, 150, "제한시간입니다．건　코인은　반환됩니다．"},
      {"lost", 1, 100, "지정한　몬스터가　지고　말았습니다．\n<c3코인을　<d50>개　잃었다．>"},
      {"won", 2, 275, "적중했습니다！\n<c3코인을　<d175>개　손에　넣었다．>"},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    kt::MessageWindow = {};
    kt::Coins = 100;
    // Odds are kept in tenths, so 35 is 3.5 and the win pays 50 * 35 / 10 = 175: 100 + 175 = 275.
    // The stake has already left the 100 coins, so a loss changes nothing and a race without a
    // winner gives 50 back, making 150.
    kt::Race = {1, {3, 4, 5, -1, -1}, {}, {10, 20, 35, 0, 0}, 2, c.winner, 50};
    kt::RaceResult();
    EXPECT_EQ(kt::IsRaceRunning(), 0);
    EXPECT_EQ(kt::Coins, c.coins);
    EXPECT_EQ(kt::MessageWindow.visible, 1u);
    EXPECT_EQ(kt::MessageWindow.face, kt::kNoFace);
    EXPECT_EQ(std::string(kt::MessageWindow.text), c.text);
  }
}

kt::HouseRoomsRecord NoRooms() {
  kt::HouseRoomsRecord h = {};
  // Kind -1 is no room at all. The level of 1 is a valid one, so the kind alone keeps the room
  // out.
  for (kt::HouseRoom& r : h.rooms) r = {-1, 1};
  return h;
}

// Keeper: id, animation slot, file number and letter, x, y, z, direction, priority.
Ints Keeper(const kt::KeeperPlace& k) {
  // Flattening the record lets one comparison cover it whole, and a failure prints both lists. The
  // order here must match the expected lists in the tests.
  return {k.id, k.animeSlot, k.number, k.letter, k.x, k.y, k.z, k.direction, k.priority};
}

// Trigger: slot, type, event, box.
Ints Trigger(const kt::RoomTriggerPlace& t) { return {t.slot, t.type, t.event, t.x0, t.y0, t.x1, t.y1}; }

TEST_F(GameCommandsTest, HomeVillageFirstRoomOfKind1AtLevel2) {
  kt::HouseRoomsRecord h = NoRooms();
  h.rooms[0] = {1, 2};
  kt::HomeVillagePlan plan;
  kt::PlanHomeVillage(h, &plan);
  ASSERT_EQ(plan.keeperCount, 1);
  // The keeper's id is 63 + kind and its animation slot 15 + kind, here 64 and 16.
  EXPECT_EQ(Keeper(plan.keepers[0]), (Ints{64, 16, 53, '0', 688, 2056, 0, 0, 0}));
  ASSERT_EQ(plan.triggerCount, 7);
  // Kind 1 at level 2 adds six spots of a single cell each, in trigger slots 48-53 with events
  // 167-172. They come before the room's own trigger.
  const int spots[6][2] = {{13, 21}, {21, 21}, {29, 21}, {65, 21}, {73, 21}, {81, 21}};
  for (int j = 0; j < 6; ++j) {
    const int x = 40 + spots[j][0], y = 216 + spots[j][1];
    EXPECT_EQ(Trigger(plan.triggers[j]), (Ints{48 + j, 3, 167 + j, x, y, x, y})) << j;
  }
  // A room's own trigger uses slot 57 + room and event 160 + kind, so room 0 of kind 1 has 57 and
  // 161.
  EXPECT_EQ(Trigger(plan.triggers[6]), (Ints{57, 3, 161, 86, 262, 87, 263}));
}

TEST_F(GameCommandsTest, HomeVillageKeepersByKindLevelAndRoom) {
  kt::HouseRoomsRecord h = NoRooms();
  h.rooms[1] = {3, 3};  // base (84, 108)
  h.rooms[2] = {0, 1};  // an empty room: an examine-by-bump spot, no keeper
  h.rooms[4] = {6, 1};  // base (20, 164)
  h.rooms[6] = {2, 2};  // base (148, 164)
  kt::HomeVillagePlan plan;
  kt::PlanHomeVillage(h, &plan);
  ASSERT_EQ(plan.keeperCount, 4);
  // Keepers are placed in pixels, 16 to a unit of the room base: x is (84 + 23) * 16 = 1712 and y
  // is (108 + 18) * 16 = 2016.
  EXPECT_EQ(Keeper(plan.keepers[0]), (Ints{66, 18, 21, 'a', 1712, 2016, 0, 0, 129}));
  EXPECT_EQ(Keeper(plan.keepers[1]), (Ints{72, 18, 21, 'a', 1712, 2048, 2, 1, 129}));  // kind 3's second
  EXPECT_EQ(Keeper(plan.keepers[2]), (Ints{69, 21, 97, '0', 688, 2952, 0, 0, 0}));
  EXPECT_EQ(Keeper(plan.keepers[3]), (Ints{65, 17, 23, 'a', 2736, 2908, 0, 0, 129}));
  ASSERT_EQ(plan.triggerCount, 4);
  // Trigger boxes count two cells to a unit of the room base: 2 * 84 + 46 = 214 and 2 * 108 + 46 =
  // 262. The box is two cells wide and high.
  EXPECT_EQ(Trigger(plan.triggers[0]), (Ints{58, 3, 163, 214, 262, 215, 263}));
  // The empty room keeps its slot, 57 + 2 = 59, but has type 2 where the occupied rooms have type
  // 3.
  EXPECT_EQ(Trigger(plan.triggers[1]), (Ints{59, 2, 160, 342, 262, 343, 263}));
  EXPECT_EQ(Trigger(plan.triggers[2]), (Ints{61, 3, 166, 86, 374, 87, 375}));
  EXPECT_EQ(Trigger(plan.triggers[3]), (Ints{63, 3, 162, 342, 374, 343, 375}));
}

// Each keeper: registered, its name and face, where it stands (pixels, height, direction), its
// priority offset and whether it is shown.
Ints PlacedKeeper(int id) {
  const kt::ActorRecord& a = kt::ActorRegistry[id];
  // The -1 here, the -999 and the last -1 below are answers for a unit or character that was not
  // found. A missing keeper then shows as a mismatch instead of reading outside the tables.
  int32_t x = -1, y = -1, z = -1, d = -1;
  kt::GetUnitPos(id, &x, &y, &z, &d);
  const int unit = static_cast<int>(a.slot);
  const int character = kt::ResolveActorId(id);
  return {int32_t(a.used), int32_t(a.kind), int32_t(a.face), int32_t(a.nameColour), x, y, z, d,
          unit >= 0 && unit < kt::kEventUnitCount ? kt::EventUnit[unit].priority : -999,
          character >= 0 ? kt::CharacterTable[character].present : -1};
}

TEST_F(GameCommandsTest, HomeVillageKeepersStandOnTheMapAsRegisteredNpcs) {
  ASSERT_EQ(kt::test::StartSpriteSystem(), 1);
  kt::HouseRooms = NoRooms();
  kt::HouseRooms.rooms[0] = {1, 2};
  kt::HouseRooms.rooms[1] = {3, 3};
  kt::HouseRooms.rooms[3] = {1, 1};  // a second room of kind 1
  kt::PlaceBaseFacilityNpcs();
  EXPECT_EQ(PlacedKeeper(64), (Ints{1, int32_t(kt::kActorNpc), 53, 3, 688, 2056, 0, 0, 0, 1}));
  // The plan gives this keeper priority 129, and the placed unit holds 1.
  EXPECT_EQ(PlacedKeeper(66), (Ints{1, int32_t(kt::kActorNpc), 21, 3, 1712, 2016, 0, 0, 1, 1}));
  EXPECT_EQ(PlacedKeeper(72), (Ints{1, int32_t(kt::kActorNpc), 21, 3, 1712, 2048, 2, 1, 1, 1}));
  EXPECT_EQ(std::string(kt::ActorRegistry[64].name), "거점　인간");
  // The second room of kind 1 brings no second keeper: only ids 64, 66 and 72 are taken.
  for (int id : {63, 65, 67, 68, 69, 70, 71}) EXPECT_EQ(kt::ActorRegistry[id].used, 0u) << id;
  kt::FreeEventActors(1);
  kt::test::StopSpriteSystem();
}

// Rooms from a damaged save: the bad ones are left out, the others placed.
TEST_F(GameCommandsTest, HomeVillageFromDamagedRoomsPlacesOnlyTheSoundOnes) {
  kt::HouseRoomsRecord h = NoRooms();
  // Levels 0 and 4 lie just outside 1-3, kinds 7 and -2 just outside the known ones, and room 4
  // holds the extremes of a 16-bit value. Only rooms 5 and 6 remain.
  h.rooms[0] = {1, 0};
  h.rooms[1] = {1, 4};
  h.rooms[2] = {7, 1};
  h.rooms[3] = {-2, 1};
  h.rooms[4] = {32767, -32768};
  h.rooms[5] = {4, 1};
  h.rooms[6] = {4, 3};  // a second room of kind 4: its spot, no keeper
  kt::HomeVillagePlan plan;
  kt::PlanHomeVillage(h, &plan);
  ASSERT_EQ(plan.keeperCount, 1);
  EXPECT_EQ(Keeper(plan.keepers[0]), (Ints{67, 19, 22, 'a', 1712, 2944, 0, 0, 129}));
  ASSERT_EQ(plan.triggerCount, 2);
  // Skipped rooms do not shift the others: rooms 5 and 6 still use trigger slots 62 and 63.
  EXPECT_EQ(Trigger(plan.triggers[0]), (Ints{62, 3, 164, 214, 374, 215, 375}));
  EXPECT_EQ(Trigger(plan.triggers[1]), (Ints{63, 3, 164, 342, 374, 343, 375}));

  // The whole command on those rooms and a map that is missing: reports, no crash.
  kt::HouseRooms = h;
  kt::EvSetupHomeVillage();
  // The map number is set even though the folder holds no such map.
  EXPECT_EQ(kt::CurrentEventMap, 73);
  kt::FreeEventMap();
}

// Each instruction with operands out of range, run as a script: reported, and nothing is changed.
TEST_F(GameCommandsTest, ScriptsWithOutOfRangeOperandsChangeNothing) {
  kt::test::HeadlessSound sound;
  // Valid values are put in place first, so a command that fell back to character 0, bag 0 or the
  // current gold would leave a visible change.
  Member(0, 50, 50, 0);
  kt::AddItem(0, 33, 5, 0);
  kt::Gold = 10;
  ScriptAsm a;
  a.Block(0)
      .Ev("EvAddItem", {T2(-1), T2(5)})
      .Ev("EvAddItem", {T2(9999), T2(-5)})
      .Ev("EvAddItem", {T2(0), T2(1)})
      .Ev("EvCountItem", {T2(-32768), T2(0), B(3)})
      .Ev("EvAddTension", {T1(200), T2(100)})
      .Ev("ChangePartyStatus", {T1(77), T2(-999), T2(-999), T1(1)})
      .Ev("ChangePartyStatus", {T1(0), T2(0), T2(0), T1(250)})
      .Ev("EvPlaySeChannel", {T1(99), S("none"), T1(1)})
      .Ev("EvStopSeChannel", {T1(255)})
      .Ev("EvFadeSeChannel", {T1(16), T1(0), T2(-5)})
      .Ev("EvPlayBgm", {T1(255), T1(1)})
      .Ev("EvShowHud", {T1(7)})
      .Ev("SetWeather", {T1(9)})
      .Ev("EvSetMoney", {T4(-5)})
      .Ev("EvSetMoney", {T4(INT_MAX)})
      .SetVar(10, 1)
      .End();
  Start(a);
  // At most four ticks, fewer if the script goes idle. Variable 10 is set by the last instruction
  // before the end, so its 1 proves that no refused command stopped the script.
  for (int f = 0; f < 4 && kt::EventScript.state != kt::kScriptIdle; ++f) kt::TickScript();
  EXPECT_EQ(kt::EventScript.local[10], 1);
  EXPECT_EQ(kt::EventScript.local[3], 0);
  EXPECT_EQ(kt::CountItem(0, 33), 5);
  EXPECT_EQ(kt::ItemBag[0].used, 1u);
  EXPECT_EQ(kt::CharacterTable[0].stats.hp, 50);
  // EvSetMoney refuses amounts outside the limits and keeps the 10, unlike EvAddMoney, which cuts
  // its result to the nearest limit.
  EXPECT_EQ(kt::Gold, 10u);
  kt::CloseAllMenus();
}

}  // namespace
