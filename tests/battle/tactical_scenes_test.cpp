// The tactical mode's scene sequences on real state: leaving the dungeon, game over with its
// picture and rebuild, the race's start and end, the countdown event and its marks, the debug
// panels and keys, and the life-bar strip on a floor's entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "battle/tactical_scenes.h"
#include "engine/anime.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/shell.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "frontend/coins_race.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/status.h"
#include "game/transitions.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/field_mode.h"
#include "menus/life_bars.h"
#include "menus/menus.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

namespace hl = platform::headless;

constexpr int kLifeBarMenu = 1;
constexpr uint16_t kPictureColour = 0xF81F;  // (255, 0, 255) in 565

// A 96 x 24 strip of four marks (values 15-18), frame f filled with index f + 1.
test::Bytes MarkStrip() {
  // Frames are 24 pixels wide: x 0-23 gets index 1 and x 72-95 index 4.
  std::vector<uint8_t> pixels(96 * 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 96; ++x) pixels[static_cast<size_t>(y) * 96 + x] = static_cast<uint8_t>(x / 24 + 1);
  std::vector<test::Rgb> palette(256, {0, 0, 0});
  // Red 8 * i survives the cut to 5 bits as i itself, so a drawn pixel tells which frame it came
  // from.
  for (int i = 1; i <= 4; ++i) palette[i] = {static_cast<uint8_t>(8 * i), 252, 0};
  return test::MakeBmp8(96, 24, pixels, palette);
}

// A picture of one index throughout; other palette entries stay black, so its colour on the screen
// can be traced to this picture.
test::Bytes Solid(int w, int h, uint8_t index, test::Rgb colour) {
  std::vector<test::Rgb> palette(256, {0, 0, 0});
  palette[index] = colour;
  return test::MakeBmp8(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, index), palette);
}

// Animations 0-2 still, animation 3 four frames of 2 ticks, over one 32 x 32 cell.
test::Bytes CountdownAnimation() {
  test::MsaWriter w;
  // The name has to match the bitmap entry that WritePack puts beside this animation in the pack.
  w.AddImage("mnst1372.bmp");
  w.AddPattern({test::MsaPart(32, 32, 16, 31)});
  for (int a = 0; a < 3; ++a) w.AddAnime({test::MsaShow(0, 1)});
  w.AddAnime({test::MsaShow(0, 2), test::MsaShow(0, 2), test::MsaShow(0, 2), test::MsaShow(0, 2), test::MsaShow(0, 1)});
  return w.Build();
}

// Which optional entries go into the pack. Both are there by default; a test for a missing file
// switches one off.
struct PackContents {
  bool gameOver = true;
  bool countdown = true;
};

// Runs the real dungeon frame on the headless platform with a pack written to a temporary folder.
// A test sets TacticalScene to a sequence's number, calls Tick until the sequence has run, and
// reads the globals, the screen tint or the last frame shown.
class TacticalScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pack has to exist before the sprite system and LoadPackBmp open it by name.
    WritePack({});
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    SPR_InitSpriteSystem(1, "grpdata.pac", BackBuffer);
    ASSERT_EQ(InitInput(3), 1);
    SetKeyConfig(0);
    hl::Input() = {};
    TacticalScene = 0;
    DisplayMode = 0;
    EventBattleFlag = 0;
    MonsterRaceFlag = 0;
    RaceWinnerMonster = -1;
    // The frame's timing and latches are globals that outlast a test, so they are put back before
    // the clock is set below.
    NextTickTime = kNoTick;
    FrameSkipCounter = 1;
    TitlePromptLatch = -1;
    SettingsBlock.FrameSkip = 0;
    SettingsBlock.KeyMode = 3;
    CloseAllMenus();
    for (MonsterRecord& m : Monsters) m = {};
    SetMonsterCount(0);
    DungeonView.scrollX = 40;
    DungeonView.scrollY = 40;
    ClearParty();
    for (int c = 0; c < 2; ++c) {
      CharacterTable[c] = {};
      CharacterRecord& r = CharacterTable[c];
      r.present = 1;
      r.fieldSlot = static_cast<int16_t>(c);
      // The two members stand one block apart, at x 60 and 64.
      r.x = static_cast<int16_t>(60 + 4 * c);
      r.y = 57;
      r.stats.level = 1;
      r.stats.hp = r.stats.maxHp = 40;
      // A value other than 0, so that a reward or a loss in the countdown test would show.
      r.stats.exp = 7;
      for (int16_t& e : r.equipment) e = -1;
      Roster[c] = {1, static_cast<uint32_t>(c), c};
      FieldParty[c] = {1, static_cast<uint32_t>(c), static_cast<uint32_t>(c)};
    }
    ASSERT_TRUE(LoadPackBmp("grpdata.pac", "daeth321.bmp", &StatusMarkPicture));
    // 100 is the unfaded level from which the expected tints below are counted.
    SetScreenTint(100, 100, 100);
    hl::SetTime(10000);
  }
  void TearDown() override {
    ClearParty();
    for (int c = 0; c < 2; ++c) CharacterTable[c] = {};
    // Pictures and sprites are released while the display still exists; ReleaseDisplay comes after
    // them.
    FreeImage(&GameOverPicture);
    FreeWindowSkin();
    FreeDungeonMode();
    CloseAllMenus();
    SPR_FreeSpriteSystem();
    ShutdownInput();
    ReleaseDisplay();
    DisplayMode = -1;
    DebugMode = 0;
    EventBattleFlag = 0;
    TacticalScene = 0;
    SetGameMode(0);
    hl::Input() = {};
  }

  // Overwrites the pack under the same name. A test that calls it again restarts the sprite system
  // afterwards, so that the new contents are the ones read.
  void WritePack(PackContents with) {
    test::PackWriter pack;
    pack.AddEntry("daeth321.bmp", MarkStrip());
    pack.AddEntry("win.bmp", Solid(64, 64, 3, {90, 90, 90}));
    if (with.gameOver) pack.AddEntry("gameover.bmp", Solid(64, 16, 5, {255, 0, 255}));
    if (with.countdown) {
      pack.AddEntry("mnst1372.bmp", Solid(32, 32, 7, {0, 0, 255}));
      pack.AddEntry("mnst1372.msa", CountdownAnimation());
    }
    folder.Write("grpdata.pac", pack.Build());
  }

  void Tick() {
    // 31 ms make one tick due, so one call moves a scene by one step; the tick counts in the tests
    // rest on this.
    hl::AdvanceTime(31);
    DungeonFrame();
  }
  // The left button held for a tick, then a tick more.
  void PressAndTick() {
    hl::Input().mouseLeft = true;
    Tick();
    hl::Input().mouseLeft = false;
    Tick();
  }
  // Red stands for the whole tint, since the tests set the three channels alike.
  static int Tint() {
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    return r;
  }
  // The frame is 640 pixels wide, 16 bits each, stored row after row.
  static uint16_t Shown(int x, int y) { return hl::LastFrame()[static_cast<size_t>(y) * 640 + x]; }

  test::TempGameFolder folder;
};

TEST_F(TacticalScenes, LeavingTheDungeonFadesBy8InThirteenTicksThenTheFieldMapIsEntered) {
  SetGameMode(7);
  TacticalScene = 24;
  std::vector<int> tints;
  for (int i = 0; i < 12; ++i) {
    Tick();
    tints.push_back(Tint());
    EXPECT_EQ(GetGameMode(), 7u) << i;
  }
  // Tick n shows 100 - 8 * (n - 1), so the twelfth shows 12. The thirteenth would come to 4, but
  // the scene ends at 0 and changes the game mode in that same tick.
  EXPECT_EQ(tints, (std::vector<int>{100, 92, 84, 76, 68, 60, 52, 44, 36, 28, 20, 12}));
  Tick();
  EXPECT_EQ(Tint(), 0);
  EXPECT_EQ(GetGameMode(), 3u);
  EXPECT_EQ(TacticalScene, 0u);
  EXPECT_EQ(DisplayMode, -1);
}

TEST_F(TacticalScenes, GameOverShowsItsPictureFromTick34UntilAPressThenTheTitleWithTheDataRebuilt) {
  SetGameMode(7);
  // The strip is opened first, so that finding it closed after the fade proves the scene closed
  // it.
  ShowLifeBarsAtOnce();
  // Something in the bag for the rebuild to clear.
  ItemBag[0].stacks[0] = {0, 3, 5};
  ItemBag[0].used = 1;
  Gold = 120;
  TacticalScene = 30;
  for (int t = 1; t <= 33; ++t) {
    Tick();
    ASSERT_NE(DisplayMode, 99) << t;
    // (170, 220) lies inside the rectangle the picture will cover, so its colour there would
    // betray an early drawing.
    EXPECT_NE(Shown(170, 220), kPictureColour) << t;
  }
  EXPECT_EQ(Tint(), 0);
  EXPECT_EQ(IsMenuWindowOpen(kLifeBarMenu), 0);
  Tick();
  EXPECT_EQ(DisplayMode, 99);
  // The picture mode is set in tick 34; the pixels are read one tick later. The 64 x 16 picture
  // covers x 160-223 and y 216-231, so 224 is the first column outside it.
  Tick();
  // The picture at (160, 216), the rest of the view black.
  EXPECT_EQ(Shown(160, 216), kPictureColour);
  EXPECT_EQ(Shown(223, 231), kPictureColour);
  EXPECT_EQ(Shown(224, 216), 0);
  EXPECT_EQ(Shown(100, 100), 0);
  // It waits for a press as long as it takes.
  for (int t = 0; t < 40; ++t) Tick();
  EXPECT_EQ(GetGameMode(), 7u);
  EXPECT_EQ(DisplayMode, 99);
  PressAndTick();
  EXPECT_EQ(GetGameMode(), 2u);
  EXPECT_EQ(DisplayMode, -1);
  EXPECT_EQ(TransitionRequest.kind, 3u);
  EXPECT_EQ(GameOverPicture.pixels, nullptr);
  // The roster read again (nobody present) and the bag emptied.
  EXPECT_EQ(CharacterTable[0].present, 0);
  EXPECT_EQ(ItemBag[0].used, 0u);
  // A second game over starts from its beginning.
  SetGameMode(7);
  DisplayMode = 0;
  TacticalScene = 30;
  SetScreenTint(100, 100, 100);
  Tick();
  // One fade step from 100 gives 96. A step count left over from the first run would have started
  // later in the sequence.
  EXPECT_EQ(Tint(), 96);
  EXPECT_NE(DisplayMode, 99);
}

TEST_F(TacticalScenes, GameOverInAnEventBattleResetsTheBattleAndStaysInTheMode) {
  SetGameMode(7);
  SetEventBattle(1);
  TacticalScene = 30;
  for (int t = 0; t < 34; ++t) Tick();
  ASSERT_EQ(DisplayMode, 99);
  PressAndTick();
  EXPECT_EQ(GetGameMode(), 7u);
  EXPECT_EQ(TacticalScene, 0u);
  EXPECT_EQ(DisplayMode, -1);
  EXPECT_EQ(EventBattleFlag, 0u);
  // Still present: unlike the ordinary game over, this one does not read the roster again.
  EXPECT_EQ(CharacterTable[0].present, 1);
}

TEST_F(TacticalScenes, GameOverWithoutItsPictureStillWaitsForThePressAndEnds) {
  WritePack({.gameOver = false});
  // The sprite system is restarted to take up the pack that no longer holds the picture.
  SPR_FreeSpriteSystem();
  SPR_InitSpriteSystem(1, "grpdata.pac", BackBuffer);
  SetGameMode(7);
  TacticalScene = 30;
  // Two ticks past the 34 after which the picture mode is on, so the scene is already waiting for
  // the press.
  for (int t = 0; t < 36; ++t) Tick();
  EXPECT_EQ(DisplayMode, 99);
  EXPECT_EQ(GameOverPicture.pixels, nullptr);
  PressAndTick();
  EXPECT_EQ(GetGameMode(), 2u);
}

TEST_F(TacticalScenes, TheRaceStartAlliesTheMonstersAndItsEndHandsOverTheWinnerAndResetsTheBattle) {
  Monsters[0].active = 1;
  Monsters[2].active = 1;
  // The count is 2 while slot 2 is in use and slot 1 is free, so a loop bounded by the count would
  // miss a racer. The scene has to go by the active flags.
  SetMonsterCount(2);
  TacticalScene = 26;
  // Starts at -1 so that the 0 expected after the tick must come from the scene.
  DisplayMode = -1;
  SetRaceRunning(1);
  Tick();
  EXPECT_EQ(MonsterRaceFlag, 1u);
  EXPECT_EQ(RaceRoundCount, 0u);
  EXPECT_EQ(RaceWinnerMonster, -1);
  EXPECT_EQ(Monsters[0].allied, 1u);
  EXPECT_EQ(Monsters[2].allied, 1u);
  EXPECT_EQ(Monsters[1].allied, 0u);
  EXPECT_EQ(DisplayMode, 0);

  // The winner is the monster's slot number, copied into the race record before the battle's reset
  // empties the monsters.
  RaceWinnerMonster = 2;
  TacticalScene = 28;
  SetEventBattle(1);
  Tick();
  EXPECT_EQ(IsRaceRunning(), 0);
  EXPECT_EQ(Race.winner, 2);
  EXPECT_EQ(EventBattleFlag, 0u);
  EXPECT_EQ(DisplayMode, -1);
  EXPECT_EQ(GetMonsterCount(), 0);
}

// The countdown event over member 1 (roster slot 1), run tick by tick; its tints by tick.
struct CountdownRun {
  std::vector<int> tints;
  int ticks = 0;
  bool animeSeen = false;
};

class CountdownEvent : public TacticalScenes {
 protected:
  // Ticks until the scene leaves 33 and notes the tint after each tick. The limit keeps an event
  // that does not end from hanging the test; the scene then still reads 33, which the callers'
  // checks catch.
  CountdownRun Run(int limit = 200) {
    CountdownRun run;
    TacticalScene = 33;
    while (TacticalScene == 33 && run.ticks < limit) {
      Tick();
      ++run.ticks;
      run.tints.push_back(Tint());
      // The sprite number alone is not enough: it must be in use and play from the event's own
      // data slot.
      if (SprAnimes[kCountdownSprite].used && SprAnimes[kCountdownSprite].dataSlot == kCountdownAnimeSlot)
        run.animeSeen = true;
    }
    return run;
  }
};

TEST_F(CountdownEvent, KillsItsVictimWithoutRewardAndLeavesItsSlotFreeAndTheTintAt96) {
  // The countdown is five bits, the value above the four bits of the extra: 0 and 15 read back as
  // 15, the number at which the event takes its victim.
  SetStatus(kWhoCharacter, 1, 900, 0, 15);
  ASSERT_EQ(GetStatus(kWhoCharacter, 1, 900), 15);
  Gold = 300;
  // Monster kind slot 4's first graphic, which this event must leave alone.
  GraphicTable[3200].width = 77;
  const CountdownRun run = Run();
  ASSERT_EQ(TacticalScene, 0u);
  EXPECT_TRUE(run.animeSeen);
  // 16 frames of fade-out by 4, the animation, 16 frames of fade-in from 36 by 4.
  ASSERT_GT(run.tints.size(), 33u);
  // Frame 0 is still at 100 and frame 15 at 40.
  for (int f = 0; f < 16; ++f) EXPECT_EQ(run.tints[f], 100 - 4 * f) << f;
  EXPECT_EQ(run.tints.back(), kCountdownEndTint);
  EXPECT_EQ(Tint(), kCountdownEndTint);
  EXPECT_EQ(run.tints[run.tints.size() - 2], kCountdownEndTint);
  // Counted from the end: 36 here, 15 steps of 4 up to 96 at the last tick but one, and 96 once
  // more at the last.
  EXPECT_EQ(run.tints[run.tints.size() - 17], 36);
  // The victim is down, its countdown cleared; member 0 untouched; nothing was granted.
  EXPECT_EQ(CharacterTable[1].stats.hp, 0);
  EXPECT_GE(CharacterTable[1].action, kActionDying);
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, 900), 0);
  EXPECT_EQ(CharacterTable[0].stats.hp, 40);
  EXPECT_EQ(CharacterTable[1].stats.exp, 7u);
  EXPECT_EQ(CharacterTable[0].stats.exp, 7u);
  EXPECT_EQ(Gold, 300u);
  // Sprite animation 227 and the event's data slot are free again; slot 4's graphics kept.
  EXPECT_EQ(SprAnimes[kCountdownSprite].used, 0);
  EXPECT_EQ(SPR_GetAnimeCount(kCountdownAnimeSlot), 0);
  EXPECT_EQ(GraphicTable[3200].width, 77);
  // The graphic table outlives the test, so the marker is taken out again.
  GraphicTable[3200] = {};
  // A second event runs the same way.
  SetStatus(kWhoCharacter, 0, 900, 0, 15);
  const CountdownRun again = Run();
  // Both members are down by now, yet 0 is right: Run stops as soon as the scene leaves 33, before
  // a game over can follow.
  EXPECT_EQ(TacticalScene, 0u);
  EXPECT_TRUE(again.animeSeen);
  EXPECT_EQ(CharacterTable[0].stats.hp, 0);
}

TEST_F(CountdownEvent, EndsAtOnceWhenNoMemberReadsFifteen) {
  // 0 nothing, 14 and 31 no run-out value, and what a script's out-of-range 40 stores.
  const struct {
    int value, extra;
  } cases[] = {{0, 0}, {0, 14}, {1, 15}, {40, 40}};
  // Value and extra combine as value * 16 + extra, so {1, 15} stores 31. It shares its low four
  // bits with 15 and must still not count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    SetStatus(kWhoCharacter, 0, 900, c.value, c.extra);
    SetScreenTint(100, 100, 100);
    const CountdownRun run = Run();
    // One tick with the tint still at 100 shows that the event gave up before its fade began.
    EXPECT_EQ(run.ticks, 1);
    EXPECT_EQ(TacticalScene, 0u);
    EXPECT_EQ(Tint(), 100);
    EXPECT_EQ(CharacterTable[0].stats.hp, 40);
    EXPECT_EQ(SprAnimes[kCountdownSprite].used, 0);
  }
}

TEST_F(CountdownEvent, WithoutItsAnimationFileTheVictimStillFallsAndTheEventEnds) {
  WritePack({.countdown = false});
  SPR_FreeSpriteSystem();
  SPR_InitSpriteSystem(1, "grpdata.pac", BackBuffer);
  SetStatus(kWhoCharacter, 1, 900, 0, 15);
  const CountdownRun run = Run();
  EXPECT_EQ(TacticalScene, 0u);
  // The two fades take 16 frames each, 32 together, so staying under 40 means that nothing waited
  // for an animation that could not load.
  EXPECT_LT(run.ticks, 40);
  EXPECT_EQ(CharacterTable[1].stats.hp, 0);
  EXPECT_EQ(Tint(), kCountdownEndTint);
  EXPECT_EQ(SprAnimes[kCountdownSprite].used, 0);
}

TEST_F(CountdownEvent, TheLastMemberStandingFallsIntoTheGameOverWhichClearsTheEvent) {
  // Member 1 is taken out of the field, the roster and the character table, which leaves character
  // 0 as the last one standing.
  FieldParty[1] = {};
  Roster[1] = {};
  CharacterTable[1] = {};
  SetStatus(kWhoCharacter, 0, 900, 0, 15);
  TacticalScene = 33;
  int t = 0;
  // Unlike Run, this goes on past the event's end until the game over scene, 30, has been set.
  for (; t < 200 && TacticalScene != 30; ++t) Tick();
  ASSERT_EQ(TacticalScene, 30u);
  SetGameMode(7);
  Tick();
  EXPECT_EQ(TacticalScene, 30u);
  EXPECT_EQ(SprAnimes[kCountdownSprite].used, 0);
  EXPECT_EQ(SPR_GetAnimeCount(kCountdownAnimeSlot), 0);
  // The next event starts from its first step.
  SetGameMode(0);
  // The member is revived with 14, which is no run-out value, so the event has to end in one tick.
  // A step left over from the broken-off event would take longer.
  CharacterTable[0].stats.hp = 40;
  CharacterTable[0].action = 0;
  SetStatus(kWhoCharacter, 0, 900, 0, 14);
  const CountdownRun run = Run();
  EXPECT_EQ(run.ticks, 1);
}

TEST_F(TacticalScenes, CountdownMarksShowTheFrameOfTheValueAndNothingOutsideThePicture) {
  SetGameMode(7);
  int x = 0, y = 0;
  GetCharScreenPos(0, &x, &y);
  // The 24 x 24 mark has its corner at (x - 12, y - 80) from the character's screen position, so
  // its centre is (x, y - 68).
  const int cx = x - 12 + 12, cy = y - 80 + 12;  // the mark's centre
  const struct {
    int raw;      // the stored 5-bit value
    int frame;    // -1: no mark
  } cases[] = {{0, -1}, {15, 0}, {16, 1}, {18, 3}, {14, -1}, {19, -1}, {31, -1}};
  // The frame is the value less 15, so 15-18 give frames 0-3; 14 and 19 are the nearest values
  // outside the strip.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    SetStatus(kWhoCharacter, 0, 900, c.raw >> 4, c.raw & 15);
    ASSERT_EQ(GetStatus(kWhoCharacter, 0, 900), c.raw);
    // Cleared for each row, so that a mark from the row before is not taken for this one's.
    FillSurfaceRect(SystemWorkSurface, 0, 0, 640, 480, 0);
    DrawCountdownMarks(SystemWorkSurface);
    SurfaceDesc d;
    ASSERT_EQ(LockSurface(SystemWorkSurface, &d), 0);
    // The pitch is in bytes and a pixel has two, hence the half.
    const uint16_t p = static_cast<uint16_t*>(d.lpSurface)[cy * d.lPitch / 2 + cx];
    UnlockSurface(SystemWorkSurface);
    // The background is 0 and every frame has full green, so a 0 here can only mean that no mark
    // was drawn.
    if (c.frame < 0) {
      EXPECT_EQ(p, 0);
    } else {
      // frame f is index f + 1: red 8 (f + 1), full green
      EXPECT_EQ(p >> 11, (8 * (c.frame + 1)) >> 3);
      EXPECT_EQ((p >> 5) & 63, 63);
    }
  }
  SetStatus(kWhoCharacter, 0, 900, 0, 0);
}

TEST_F(TacticalScenes, DebugPanelsIgnoreASeventhAndAHeldKeyTogglesOnce) {
  DebugMode = 1;
  for (DebugPanelRecord& p : DebugPanels) p = {};
  for (int32_t& k : DebugPanelOfKind) k = 0;
  DebugPanelNextY = 32;
  // A held '2': kind 1 once, however many ticks it stays down; a second press closes it.
  hl::Input().vk[platform::vk::Digit0 + 2] = 0x80;
  for (int t = 0; t < 5; ++t) Tick();
  EXPECT_EQ(DebugPanels[0].used, 1u);
  EXPECT_EQ(DebugPanels[0].kind, 1u);
  EXPECT_EQ(DebugPanels[1].used, 0u);
  hl::Input().vk[platform::vk::Digit0 + 2] = 0;
  // A tick with the key up is needed, or the next press would look like the same hold and toggle
  // nothing.
  Tick();
  hl::Input().vk[platform::vk::Digit0 + 2] = 0x80;
  Tick();
  hl::Input().vk[platform::vk::Digit0 + 2] = 0;
  EXPECT_EQ(DebugPanels[0].used, 0u);
  // Closing the panel gives its height back, so the next one starts at 32 again.
  EXPECT_EQ(DebugPanelNextY, 32);
  // Outside the debug mode the keys do nothing.
  DebugMode = 0;
  hl::Input().vk[platform::vk::Digit0 + 1] = 0x80;
  Tick();
  // Released before the debug mode comes back on, so that the later tick does not toggle a panel.
  hl::Input().vk[platform::vk::Digit0 + 1] = 0;
  EXPECT_EQ(DebugPanels[0].used, 0u);

  // Six slots taken: a kind not shown finds none and nothing changes.
  DebugMode = 1;
  for (int s = 0; s < kDebugPanels; ++s) DebugPanels[s] = {1, 3, 32 + 40 * s};
  DebugPanelOfKind[3] = 6;
  // Panels are 40 pixels apart from 32 on, so six of them end at 32 + 40 * 6 = 272.
  DebugPanelNextY = 272;
  ToggleDebugPanel(0);
  EXPECT_EQ(DebugPanelNextY, 272);
  EXPECT_EQ(DebugPanelOfKind[0], 0);
  for (int s = 0; s < kDebugPanels; ++s) EXPECT_EQ(DebugPanels[s].kind, 3u) << s;
  // The overlay draws the used panels and the greeting and survives every kind.
  Tick();
  // The panel tables are globals; they are emptied so that later tests do not find six panels
  // open.
  for (DebugPanelRecord& p : DebugPanels) p = {};
  for (int32_t& k : DebugPanelOfKind) k = 0;
  DebugPanelNextY = 32;
}

TEST_F(TacticalScenes, EnteringAFloorShowsTheLifeBarsWhetherTheWayThereHidThemOrNot) {
  for (const bool openBefore : {false, true}) {
    SCOPED_TRACE(openBefore);
    if (openBefore)
      ShowLifeBarsAtOnce();
    else
      HideLifeBarsAtOnce();
    // Confirms the starting position, so that the open strip below is the entry's doing in the
    // case where it was hidden.
    ASSERT_EQ(IsMenuWindowOpen(kLifeBarMenu), openBefore ? 1 : 0);
    PendingFloorChange = 0;
    EnterFloorScene();
    EXPECT_EQ(IsMenuWindowOpen(kLifeBarMenu), 1);
  }
  // The stairs: the fade-out hides the strip, the next floor's entry brings it back.
  LifeBarLatch = 0;
  TacticalScene = 22;
  Tick();
  // The strip is already gone after the first tick of the stairs' scene, so the entry below starts
  // from a hidden one.
  EXPECT_EQ(IsMenuWindowOpen(kLifeBarMenu), 0);
  PendingFloorChange = 18;
  EnterFloorScene();
  EXPECT_EQ(IsMenuWindowOpen(kLifeBarMenu), 1);
  // SetUp does not reset this latch, so it is put back here for the tests that follow.
  LifeBarLatch = 0;
  FreeDungeonMap();
}

}  // namespace
}  // namespace kt
