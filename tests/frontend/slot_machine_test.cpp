#include "frontend/slot_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game/ev_game_commands.h"
#include "tests/frontend/slot_fixture.h"

namespace kt {
namespace {

// The strips as written down from the table of the machines, one string a reel.
const char* const kStrips[3][3] = {
    {"01230123012301230124015406540654", "02130213021302130214051405640564", "20132013201320132014501450645064"},
    {"01230123012301230123012401540654", "02130213021302130213021405140564", "20132013201320132013201450145064"},
    {"01230123012301230154065406540654", "02130213021302130514056405640564", "20132013201320135014506450645064"}};
// Rows of the pay lines (1 top, 2 middle, 3 bottom) on reels 0-2.
const int kLines[5][3] = {{2, 2, 2}, {1, 1, 1}, {3, 3, 3}, {3, 2, 1}, {1, 2, 3}};
const int kPays[7] = {5, 10, 20, 50, 100, 500, 1000};

int Strip(int machine, int reel, int stop) { return kStrips[machine][reel][((stop % 32) + 32) % 32] - '0'; }
// The symbol in a row of a reel standing at a stop.
int Shown(int machine, int reel, int stop, int row) { return Strip(machine, reel, stop - row); }
// A stop at which the reel shows the symbol in the row.
int StopShowing(int machine, int reel, int row, int symbol) {
  for (int stop = 0; stop < 32; ++stop)
    if (Shown(machine, reel, stop, row) == symbol) return stop;
  ADD_FAILURE() << "no stop shows " << symbol;
  return 0;
}
// The test's own payout of stopped reels: the first winning line in play, or 0.
int ExpectedPayout(int machine, const int stops[3], int units, int coins, int multiplier, int* symbol) {
  *symbol = -1;
  for (int i = 0; i < units && i < 5; ++i) {
    const int a = Shown(machine, 0, stops[0], kLines[i][0]);
    if (a == Shown(machine, 1, stops[1], kLines[i][1]) && a == Shown(machine, 2, stops[2], kLines[i][2])) {
      *symbol = a;
      return kPays[a] * multiplier * coins;
    }
  }
  return 0;
}

class SlotMachineTest : public test::SlotFixture {
 protected:
  // Waits until the spinning reel stands so that a press now stops it at `stop` (two stops on,
  // one at multiplier 8), then presses.
  void PressFor(int reel, int stop) {
    const int ahead = SlotMachine.multiplier == 8 ? 1 : 2;
    for (int n = 0; n < 200 && SlotReels[reel].position / 72 != ((stop - ahead) % 32 + 32) % 32; ++n) Frame();
    Frame(true);
  }
  // A whole game from its prompt: units inserted, the reels stopped at the stops.
  void PlayGame(int units, int s0, int s1, int s2) {
    InsertAndStart(units);
    StopAt(s0, s1, s2);
  }
  void StopAt(int s0, int s1, int s2) {
    while (SlotStopWait <= 15) Frame();
    PressFor(0, s0);
    ASSERT_EQ(SlotMachine.playState, 6);
    while (SlotReels[0].state != 0) Frame();
    PressFor(1, s1);
    ASSERT_EQ(SlotMachine.playState, 7);
    ASSERT_TRUE(RunToState(8));
    PressFor(2, s2);
    ASSERT_EQ(SlotMachine.playState, 9);
    for (int n = 0; n < 200 && SlotMachine.playState == 9; ++n) Frame();
    ASSERT_TRUE(SlotMachine.playState == 10 || SlotMachine.playState == 11);
  }
  // Stops at which no line of machine 0 shows a pair on reels 0 and 1.
  static std::vector<int> NoReach() {
    for (int a = 0; a < 32; ++a)
      for (int b = 0; b < 32; ++b) {
        bool pair = false;
        for (const auto& line : kLines) pair = pair || Shown(0, 0, a, line[0]) == Shown(0, 1, b, line[1]);
        if (!pair) return {a, b, 0};
      }
    ADD_FAILURE() << "every stop shows a pair";
    return {0, 0, 0};
  }
  // Decide every frame until the game's prompt.
  void FinishGame() {
    for (int n = 0; n < 400 && SlotMachine.playState != 10 && SlotMachine.playState != 11; ++n) Frame(true);
  }
  // Stops of a middle-line win of symbol 0 on machine 0.
  static int Zero(int reel) { return StopShowing(0, reel, 2, 0); }
};

TEST_F(SlotMachineTest, TheTablesAreTheMachinesOwn) {
  const int sixes[3] = {2, 1, 3};
  for (int machine = 0; machine < 3; ++machine)
    for (int reel = 0; reel < 3; ++reel) {
      int zeros = 0, six = 0;
      for (int stop = 0; stop < 32; ++stop) {
        EXPECT_EQ(SlotStrips[machine][reel][stop], Strip(machine, reel, stop)) << machine << reel << stop;
        zeros += Strip(machine, reel, stop) == 0;
        six += Strip(machine, reel, stop) == 6;
      }
      EXPECT_EQ(zeros, 8);
      EXPECT_EQ(six, sixes[machine]);
    }
  for (int i = 0; i < 5; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(SlotPayLines[i][c], kLines[i][c]);
  for (int s = 0; s < 7; ++s) EXPECT_EQ(SlotPayouts[s], kPays[s]);
}

// Reels placed directly, the lines looked up as the game does, against payouts worked out by hand.
TEST_F(SlotMachineTest, PayoutsOfTheFirstWinningLine) {
  auto showing = [](int r0, int s0, int r1, int s1, int r2, int s2) {
    return std::vector<int>{StopShowing(0, 0, r0, s0), StopShowing(0, 1, r1, s1), StopShowing(0, 2, r2, s2)};
  };
  // No stops of the machines' strips make two lines win: that case runs on strips of symbol 3 only.
  static const uint8_t kThrees[32] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
                                      3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
  struct Case {
    const char* what;
    int units, coins, multiplier;
    std::vector<int> stops;
    int line, payout;
  };
  const Case cases[] = {
      {"symbol 0 on the middle line, 1 unit of 1 coin", 1, 1, 1, showing(2, 0, 2, 0, 2, 0), 0, 5},
      {"symbol 6 on line 4, 5 units of 2 coins, multiplier 4", 5, 2, 4, showing(1, 6, 2, 6, 3, 6), 4, 8000},
      {"symbol 3 on the top row with 1 unit", 1, 1, 1, showing(1, 3, 1, 3, 1, 3), -1, 0},
      {"every line wins", 5, 1, 1, {0, 0, 0}, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartSlotMachine(0, c.coins);
    ResetReels();
    for (int reel = 0; reel < 3; ++reel) PlaceReel(reel, c.stops[reel]);
    SlotMachine.coinsInserted = static_cast<int16_t>(c.units);
    SlotMachine.multiplier = static_cast<int16_t>(c.multiplier);
    const bool threes = c.payout == 50;
    if (threes)
      for (SlotReel& r : SlotReels) r.strip = kThrees;
    int symbol = 3;
    if (!threes) {
      EXPECT_EQ(ExpectedPayout(0, c.stops.data(), c.units, c.coins, c.multiplier, &symbol), c.payout);
    }
    int line = 9;
    const int found = FindSlotLine(0, &line);
    EXPECT_EQ(found, symbol);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(found < 0 ? 0 : SlotPayout(found), c.payout);
  }
}

TEST_F(SlotMachineTest, TheStartPositionsAreTheOnlyDrawsInReelOrder) {
  std::vector<int> log;
  platform::SetRandomModLog(&log);
  StartSlotMachine(1, 1);
  for (int n = 0; n < 40; ++n) Frame(n % 3 == 0);
  platform::SetRandomModLog(nullptr);
  EXPECT_EQ(log, (std::vector<int>{32, 32, 32}));

  FreeSlotPictures();
  SlotMachine = {};
  platform::ScriptRandomMod({5, 9, 30});
  SlotMachine.machine = 2;
  ResetReels();
  const int expected[3] = {360, 648, 2160};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(SlotReels[c].position, expected[c]);
    EXPECT_EQ(SlotReels[c].state, 0);
    EXPECT_EQ(SlotReels[c].strip, SlotStrips[2][c]);
  }
}

// The moves of one reel from a stop boundary, frame by frame.
std::vector<int> Moves(int state, int position, int frames) {
  SlotReels[0] = {static_cast<uint8_t>(state), static_cast<int16_t>(position), 0, SlotStrips[0][0]};
  std::vector<int> moves;
  for (int n = 0; n < frames; ++n) {
    const int before = SlotReels[0].position;
    SpinReels();
    int d = SlotReels[0].position - before;
    if (d < -1000) d += kSlotReelUnits;
    moves.push_back(d);
  }
  return moves;
}

TEST_F(SlotMachineTest, ReelsSpeedUpAndStopAtTheSecondBoundary) {
  SlotMachine = {};
  SlotMachine.multiplier = 1;
  EXPECT_EQ(Moves(2, 720, 5), (std::vector<int>{4, 8, 12, 24, 24}));
  EXPECT_EQ(SlotReels[0].state, 1);
  // A stop request from a boundary: one boundary passed, stopped at the second.
  EXPECT_EQ(Moves(5, 720, 10), (std::vector<int>{24, 24, 24, 24, 24, 24, 12, 4, -4, -12}));
  EXPECT_EQ(SlotReels[0].position, 720 + 144);
  EXPECT_EQ(SlotReels[0].state, 0);
  // At multiplier 8 the first boundary stops it; across the end of the strip it wraps to 0.
  SlotMachine.multiplier = 8;
  EXPECT_EQ(Moves(5, 2232, 7), (std::vector<int>{24, 24, 24, 12, 4, -4, -12}));
  EXPECT_EQ(SlotReels[0].position, 0);
  EXPECT_EQ(SlotReels[0].state, 0);
}

TEST_F(SlotMachineTest, AtMultiplier8Reel2NeverLeavesSymbol0OnTheReachRow) {
  SlotMachine = {};
  SlotMachine.machine = 0;
  SlotMachine.multiplier = 8;
  for (int line = 0; line < 5; ++line)
    for (int start = 0; start < 32; ++start) {
      SlotMachine.reachLine = static_cast<int16_t>(line);
      SlotMachine.reachSymbol = 0;
      for (int c = 0; c < 3; ++c) SlotReels[c] = {0, 0, 0, SlotStrips[0][c]};
      SlotReels[2] = {5, static_cast<int16_t>(start * 72), 0, SlotStrips[0][2]};
      for (int n = 0; n < 300 && SlotReels[2].state != 0; ++n) SpinReels();
      ASSERT_EQ(SlotReels[2].state, 0);
      EXPECT_NE(Shown(0, 2, SlotReels[2].position / 72, kLines[line][2]), 0) << line << " " << start;
    }
  // Only reel 2, only at multiplier 8, only with a reach.
  PlaceReel(2, StopShowing(0, 2, 2, 0));
  SlotMachine.reachLine = 0;
  EXPECT_EQ(MustReelSpinOn(2), 1);
  EXPECT_EQ(MustReelSpinOn(1), 0);
  SlotMachine.multiplier = 4;
  EXPECT_EQ(MustReelSpinOn(2), 0);
  SlotMachine.multiplier = 8;
  SlotMachine.reachLine = -1;
  EXPECT_EQ(MustReelSpinOn(2), 0);
}

TEST_F(SlotMachineTest, PressesBeforeThe16thFrameOfTheSpinAreIgnored) {
  StartAndOpen();
  InsertAndStart(1);
  int frame = 1;
  for (; frame < 40 && SlotMachine.playState == 5; ++frame) Frame(true);
  EXPECT_EQ(frame - 1, 16);
  EXPECT_GE(SlotReels[0].state, 5) << "stopping since the 16th frame";
}

// The play states, their prompts' sounds, the coins taken at each unit and paid after the banner.
TEST_F(SlotMachineTest, AGameFromThePromptToThePayout) {
  SetCoins(100);
  StartSlotMachine(0, 3);
  std::vector<int> states;
  for (int n = 0; n < 60 && SlotMachine.playState != 2; ++n) {
    Frame();
    if (states.empty() || states.back() != SlotMachine.playState) states.push_back(SlotMachine.playState);
  }
  EXPECT_EQ(states, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(GetFieldSubState(), 4);
  EXPECT_EQ(SlotMachine.panelState, 3);
  Sounds();
  Frame(true);
  EXPECT_EQ(GetCoins(), 97u);
  EXPECT_EQ(SlotMachine.playState, 3);
  Frame(true);
  Frame(true);
  EXPECT_EQ(GetCoins(), 91u);
  EXPECT_EQ(SlotMachine.coinsInserted, 3);
  EXPECT_EQ(Sounds(), (Names{"148", "148", "148"}));
  Frame(false, true);
  EXPECT_EQ(SlotMachine.playState, 4);
  EXPECT_EQ(Sounds(), (Names{"138"}));
  // The start waits for "138", 0.3 s.
  int waited = 0;
  for (; waited < 60 && SlotMachine.playState == 4; ++waited) Frame();
  EXPECT_GE(waited, 15);
  EXPECT_LE(waited, 22);
  EXPECT_EQ(Sounds(), (Names{"140"}));
  for (const SlotReel& r : SlotReels) EXPECT_NE(r.state, 0);

  while (SlotStopWait <= 15) Frame();
  PressFor(0, Zero(0));
  EXPECT_EQ(Sounds(), (Names{"141"}));
  while (SlotReels[0].state != 0) Frame();
  PressFor(1, Zero(1));
  EXPECT_EQ(Sounds(), (Names{"141"}));
  ASSERT_TRUE(RunToState(8));
  EXPECT_EQ(SlotMachine.reachSymbol, 0);
  EXPECT_EQ(SlotMachine.reachLine, 0);
  EXPECT_EQ(Sounds(), (Names{"132"}));
  PressFor(2, Zero(2));
  EXPECT_EQ(Sounds(), (Names{"141"}));
  ASSERT_EQ(SlotMachine.playState, 9);
  while (SlotReels[2].state != 0) Frame();
  Frame();
  EXPECT_EQ(SlotMachine.bannerOn, 1);
  EXPECT_EQ(GetCoins(), 91u) << "paid after the banner";
  ASSERT_TRUE(RunToState(10));
  EXPECT_EQ(Sounds(), (Names{"123"}));
  EXPECT_EQ(GetCoins(), 91u + 5 * 3);
  EXPECT_EQ(SlotMachine.multiplier, 2);
  EXPECT_EQ(BgmState.current, 18);

  // The bonus game, then leaving.
  Frame(false, true);
  EXPECT_EQ(SlotMachine.playState, 12);
  EXPECT_EQ(Sounds(), (Names{"149"}));
  std::vector<int> subStates;
  int answer = 0;
  for (int n = 0; n < 60 && !answer; ++n) {
    answer = Frame();
    if (subStates.empty() || subStates.back() != GetFieldSubState()) subStates.push_back(GetFieldSubState());
  }
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(subStates, (std::vector<int>{4, 3, 0}));
  EXPECT_EQ(SlotMachine.active, 0);
  EXPECT_EQ(SlotMachine.picture.pixels, nullptr);
}

TEST_F(SlotMachineTest, TheMultiplierDoublesTo8AndIsThenReset) {
  SetCoins(1000);
  StartAndOpen(0, 1);
  std::vector<int> multipliers;
  for (int game = 0; game < 3; ++game) {
    PlayGame(1, Zero(0), Zero(1), Zero(2));
    multipliers.push_back(SlotMachine.multiplier);
  }
  EXPECT_EQ(multipliers, (std::vector<int>{2, 4, 8}));
  EXPECT_EQ(GetCoins(), 1000u - 3 + 5 + 10 + 20);
  // At 8 a symbol-0 win pays at 8, and the multiplier is 1 in the next frame.
  SlotMachine.playState = 9;
  SlotMachine.bannerOn = 0;
  SlotMachine.coinsInserted = 1;
  for (int c = 0; c < 3; ++c) PlaceReel(c, Zero(c));
  const uint32_t before = GetCoins();
  for (int n = 0; n < 40 && SlotMachine.playState == 9; ++n) Frame();
  EXPECT_EQ(GetCoins(), before + 40);
  EXPECT_EQ(SlotMachine.multiplier, 16);
  Frame();
  EXPECT_EQ(SlotMachine.multiplier, 1);
}

TEST_F(SlotMachineTest, AGameWithoutAReachStartsTheBonusTimer) {
  StartAndOpen(0, 1);
  PlayGame(1, Zero(0), Zero(1), Zero(2));
  ASSERT_EQ(SlotMachine.multiplier, 2);
  // A reach without a win leaves the multiplier as it is.
  const int s2 = StopShowing(0, 2, 2, 1);
  PlayGame(1, Zero(0), Zero(1), s2);
  EXPECT_EQ(SlotMachine.multiplier, 2);
  EXPECT_EQ(SlotMachine.bonusTimer, 0);
  // No reach: the timer starts once the second reel has stopped, and ends the bonus.
  InsertAndStart(1);
  while (SlotStopWait <= 15) Frame();
  PressFor(0, StopShowing(0, 0, 2, 1));
  while (SlotReels[0].state != 0) Frame();
  PressFor(1, StopShowing(0, 1, 2, 2));
  ASSERT_TRUE(RunToState(8));
  EXPECT_EQ(SlotMachine.reachSymbol, -1);
  EXPECT_EQ(SlotMachine.bonusTimer, 32);
  EXPECT_EQ(SlotMachine.multiplier, 2);
  for (int n = 0; n < 31; ++n) Frame();
  EXPECT_EQ(SlotMachine.multiplier, 2);
  Frame();
  EXPECT_EQ(SlotMachine.bonusTimer, 0);
  EXPECT_EQ(SlotMachine.multiplier, 1);
  EXPECT_EQ(SlotMachine.playState, 8) << "during the game";
}

TEST_F(SlotMachineTest, WithTooFewCoinsTheOnlyChoiceIsToLeave) {
  SetCoins(2);
  StartAndOpen(0, 3);
  Frame(false, true);
  EXPECT_EQ(SlotMachine.playState, 2) << "cancel does nothing";
  Frame(true);
  EXPECT_EQ(SlotMachine.playState, 12);
  EXPECT_EQ(GetCoins(), 2u);

  // Running short while inserting starts the game with the units inserted.
  SetCoins(7);
  StartAndOpen(0, 3);
  Frame(true);
  Frame(true);
  EXPECT_EQ(GetCoins(), 1u);
  Frame(true);
  EXPECT_EQ(SlotMachine.playState, 4);
  EXPECT_EQ(SlotMachine.coinsInserted, 2);
  // After a game without a win the replay prompt offers only to leave.
  ASSERT_TRUE(RunToState(5));
  StopAt(NoReach()[0], NoReach()[1], NoReach()[2]);
  EXPECT_EQ(SlotMachine.playState, 11);
  EXPECT_EQ(SlotMachine.shortOfCoins, 1);
  Frame(false, true);
  EXPECT_EQ(SlotMachine.playState, 11);
  Frame(true);
  EXPECT_EQ(SlotMachine.playState, 12);
}

TEST_F(SlotMachineTest, CoinsNeverPass999999) {
  SetCoins(kMaxCoins - 3);
  StartAndOpen(0, 200);
  PlayGame(1, Zero(0), Zero(1), Zero(2));
  EXPECT_EQ(GetCoins(), kMaxCoins);
}

TEST_F(SlotMachineTest, TheFieldRunsAt60WhileTheMachinePlays) {
  SetFieldFrameRate(30);
  SlotsActive = 0;
  std::vector<int> subStates;
  std::vector<uint32_t> periods;
  int answer = 0;
  for (int n = 0; n < 400 && !answer; ++n) {
    ClearInputRecord(&PressedInput);
    if (SlotMachine.playState == 2 && n % 2) PressedInput.field[InputButton(2)] = 1;
    answer = PlaySlots(1, 1);
    DrawSlotMachineFrame(surface);
    test::HeadlessSound::Advance(16);
    if (subStates.empty() || subStates.back() != GetFieldSubState()) subStates.push_back(GetFieldSubState());
    if (periods.empty() || periods.back() != FieldState.framePeriod) periods.push_back(FieldState.framePeriod);
  }
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(subStates, (std::vector<int>{3, 4, 3, 0}));
  EXPECT_EQ(periods, (std::vector<uint32_t>{16, 33}));
}

// A script's looping sound on channel 1 does not hold the start; without a sound device it
// starts at once.
TEST_F(SlotMachineTest, TheStartWaitsForItsOwnSoundOnly) {
  ASSERT_EQ(PlaySeChannel(0, "loop", 1), 0);
  ASSERT_EQ(PlaySeChannel(1, "loop", 1), 1);
  StartAndOpen();
  Frame(true);
  Frame(false, true);
  ASSERT_EQ(SlotMachine.playState, 4);
  int waited = 0;
  for (; waited < 100 && SlotMachine.playState == 4; ++waited) Frame();
  EXPECT_EQ(SlotMachine.playState, 5);
  EXPECT_LE(waited, 22);
  EXPECT_EQ(IsSeChannelPlaying(1), 1);
  for (int c = 0; c < kSeChannelCount; ++c) StopSeChannel(c);
  sound.reset();
  platform::headless::FailSoundDevice(true);
  EXPECT_EQ(InitSound(nullptr), 0);
  StartAndOpen();
  Frame(true);
  Frame(false, true);
  ASSERT_EQ(SlotMachine.playState, 4);
  Frame();
  EXPECT_EQ(SlotMachine.playState, 5);
  FinishGame();
  EXPECT_TRUE(SlotMachine.playState == 10 || SlotMachine.playState == 11);
  ShutdownSound();
  platform::headless::FailSoundDevice(false);
}

// Many seeded games on each machine with presses at frames from the test's own generator: the
// coins follow the test's ledger, and the same seed gives the same ledger.
class SlotLedgerTest : public SlotMachineTest {
 public:
  std::vector<int64_t> Run(uint32_t seed, int games) {
    std::vector<int64_t> ledger;
    std::mt19937 rng(seed);
    platform::SeedRandom(seed);
    for (int machine = 0; machine < 3; ++machine) {
      const int coins = 1 + static_cast<int>(rng() % 3);
      SetCoins(5000);
      StartSlotMachine(machine, coins);
      EXPECT_TRUE(RunToState(2));
      for (int g = 0; g < games; ++g) {
        if (GetCoins() < 100) SetCoins(GetCoins() + 5000);
        const int64_t before = GetCoins();
        const int units = 1 + static_cast<int>(rng() % 5);
        Frame(true);
        for (int u = 1; u < units; ++u) Frame(true);
        if (SlotMachine.playState == 3) Frame(false, true);
        const int inserted = SlotMachine.coinsInserted;
        for (int n = 0; n < 400 && SlotMachine.playState != 10 && SlotMachine.playState != 11; ++n) {
          Frame(rng() % 4 == 0);
          EXPECT_LE(GetCoins(), kMaxCoins);
          if (::testing::Test::HasFailure()) return ledger;
        }
        if (SlotMachine.playState != 10 && SlotMachine.playState != 11) {
          ADD_FAILURE() << "machine " << machine << " game " << g << " in play state " << SlotMachine.playState;
          return ledger;
        }
        const int stops[3] = {SlotReels[0].position / 72, SlotReels[1].position / 72, SlotReels[2].position / 72};
        for (const SlotReel& r : SlotReels) EXPECT_EQ(r.position % 72, 0);
        int symbol = -1;
        const int base = ExpectedPayout(machine, stops, inserted, coins, 1, &symbol);
        // The multiplier paid with: doubled afterwards by a symbol-0 win, else as it is now.
        const int multiplier = symbol == 0 ? SlotMachine.multiplier / 2 : SlotMachine.multiplier;
        const int64_t expected = std::min<int64_t>(before - int64_t(inserted) * coins + base * multiplier, kMaxCoins);
        EXPECT_EQ(int64_t(GetCoins()), expected) << "machine " << machine << " game " << g;
        ledger.insert(ledger.end(), {machine, inserted, stops[0], stops[1], stops[2], int64_t(GetCoins())});
      }
      Frame(false, true);
      for (int n = 0; n < 100 && SlotMachine.active; ++n) Frame();
      EXPECT_EQ(SlotMachine.active, 0);
    }
    return ledger;
  }
};

TEST_F(SlotLedgerTest, ManySeededGamesKeepTheLedger) {
  const char* env = std::getenv("KT_SLOT_GAMES");
  const int games = env ? std::max(1, std::atoi(env)) : std::getenv("KT_LONG_SWEEP") ? 1000 : 12;
  const std::vector<int64_t> first = Run(20240611, games);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(first.size(), size_t(3 * games * 6));
  EXPECT_EQ(Run(20240611, games), first);
}

}  // namespace
}  // namespace kt
