/*
 * Plays the slot machine as two nested state machines over one shared record, SlotMachine. After
 * StartSlotMachine, each call of RunSlotMachine does one driver step: loading, fading, playing,
 * fading back, freeing. While playing it calls UpdateSlotGame and then SpinReels. UpdateSlotGame
 * takes coins and starts or stops reels by writing their state, then waits until SpinReels has
 * brought that state back to 0 before it reads the symbols through FindSlotLine.
 */
#include "frontend/slot_machine.h"

#include "engine/utils.h"
#include "frontend/coins_race.h"
#include "frontend/slot_draw.h"
#include "game/ev_game_commands.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/system.h"

namespace kt {

SlotMachineRecord SlotMachine = {};
SlotReel SlotReels[kSlotReels] = {};
int16_t SlotStopWait = 0;
int32_t SlotCoinRedraw = 0;

const int32_t SlotPayouts[kSlotSymbols] = {5, 10, 20, 50, 100, 500, 1000};

// A game with n units checks the first n rows, so the order decides both what a unit buys and
// which line wins first: middle, top, bottom, then the two diagonals.
const uint8_t SlotPayLines[kSlotLines][kSlotReels] = {{2, 2, 2}, {1, 1, 1}, {3, 3, 3}, {3, 2, 1}, {1, 2, 3}};

// Symbol 0 stands on every fourth stop of each reel, so no two are neighbours and MustReelSpinOn
// has to pass only one stop. Symbol 6, the best payer, stands on each reel twice on machine 0,
// once on machine 1 and three times on machine 2.
const uint8_t SlotStrips[kSlotMachines][kSlotReels][kSlotStops] = {
    {{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 4, 0, 1, 5, 4, 0, 6, 5, 4, 0, 6, 5, 4},
     {0, 2, 1, 3, 0, 2, 1, 3, 0, 2, 1, 3, 0, 2, 1, 3, 0, 2, 1, 4, 0, 5, 1, 4, 0, 5, 6, 4, 0, 5, 6, 4},
     {2, 0, 1, 3, 2, 0, 1, 3, 2, 0, 1, 3, 2, 0, 1, 3, 2, 0, 1, 4, 5, 0, 1, 4, 5, 0, 6, 4, 5, 0, 6, 4}},
    {{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 4, 0, 1, 5, 4, 0, 6, 5, 4},
     {0, 2, 1, 3, 0, 2, 1, 3, 0, 2, 1, 3, 0, 2, 1, 3, 0, 2, 1, 3, 0, 2, 1, 4, 0, 5, 1, 4, 0, 5, 6, 4},
     {2, 0, 1, 3, 2, 0, 1, 3, 2, 0, 1, 3, 2, 0, 1, 3, 2, 0, 1, 3, 2, 0, 1, 4, 5, 0, 1, 4, 5, 0, 6, 4}},
    {{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 5, 4, 0, 6, 5, 4, 0, 6, 5, 4, 0, 6, 5, 4},
     {0, 2, 1, 3, 0, 2, 1, 3, 0, 2, 1, 3, 0, 2, 1, 3, 0, 5, 1, 4, 0, 5, 6, 4, 0, 5, 6, 4, 0, 5, 6, 4},
     {2, 0, 1, 3, 2, 0, 1, 3, 2, 0, 1, 3, 2, 0, 1, 3, 5, 0, 1, 4, 5, 0, 6, 4, 5, 0, 6, 4, 5, 0, 6, 4}}};

namespace {

constexpr int kBannerHold = 20;
constexpr int kBonusTimer = 32;
constexpr int kBonusMusic = 18;

// The channels that the start sound and the reach sound were given, -1 none: state 4 waits for
// the one, the third reel's press cuts the other.
int StartSoundChannel = -1;
int ReachSoundChannel = -1;

bool Skip() { return SettingsBlock.EffectSkip != 0; }

void MapMusic() { PlayBgm(0, 1, 240, 2); }

bool ShortOfCoins() { return GetCoins() < SlotMachine.coinsPerPlay; }

// Stores the new count but takes the price of one unit only, so the count may grow by just one a
// call. The balance is not checked here; callers ask ShortOfCoins first.
void InsertCoinUnit(int units) {
  SlotMachine.coinsInserted = static_cast<int16_t>(units);
  SubCoins(SlotMachine.coinsPerPlay);
}

// The panel slides out and the player leaves.
void Leave(const char* sound) {
  SlotMachine.playState = 12;
  SlotMachine.panelState = 2;
  PlaySe(sound);
}

void EndInsertion() {
  SlotMachine.playState = 4;
  SlotMachine.panelState = 4;
  // State 4 holds the reels until this channel falls silent; a negative answer lets them start at
  // once.
  StartSoundChannel = PlaySe("138");
}

// States 2, 10 and 11: one unit and the insertion, or leaving.
void OfferPlay(bool decide, bool cancel) {
  SlotMachineRecord& m = SlotMachine;
  if (ShortOfCoins()) {
    if (!decide) return;
    if (m.playState != 2) m.shortOfCoins = 0;
    Leave(m.playState == 2 ? "148" : "149");
    return;
  }
  if (decide) {
    InsertCoinUnit(1);
    PlaySe("148");
    m.panelState = 4;
    m.playState = 3;
  } else if (cancel) {
    Leave("149");
  }
}

void StopReel(int reel, int next) {
  SlotReels[reel].state = 5;
  SlotMachine.playState = static_cast<int16_t>(next);
  PlaySe("141");
}

// The first winning line pays; answers its symbol.
int Payout() {
  SlotMachineRecord& m = SlotMachine;
  int line = -1;
  const int symbol = FindSlotLine(0, &line);
  if (symbol < 0) return symbol;
  // Coins are added before the multiplier doubles: a symbol 0 win at multiplier 2 is paid twofold,
  // and only later wins fourfold.
  AddCoins(static_cast<uint32_t>(SlotPayout(symbol)));
  if (symbol == 0) {
    PlayBgm(kBonusMusic, 1, 255, 0);
    m.multiplier = static_cast<int16_t>(m.multiplier * 2);
  } else {
    MapMusic();
    m.bonusTimer = kBonusTimer;
  }
  return symbol;
}

// After the third reel: the replay prompt of a game without a win (11) or with one.
void AfterGame(int state) {
  SlotMachineRecord& m = SlotMachine;
  m.panelState = 4;
  m.playState = static_cast<int16_t>(state);
  m.shortOfCoins = ShortOfCoins() ? 1 : 0;
}

}  // namespace

void StartSlotMachine(int machine, int coinsPerPlay) {
  // The pictures are held in the record, so they must be freed before the next line wipes it.
  if (SlotMachine.active) FreeSlotPictures();
  SlotMachine = {};
  if (machine < 0 || machine >= kSlotMachines) {
    ErrorPrint("StartSlotMachine: machine %d replaced by 0\n", machine);
    machine = 0;
  }
  if (coinsPerPlay < 1) {
    ErrorPrint("StartSlotMachine: %d coins a play replaced by 1\n", coinsPerPlay);
    coinsPerPlay = 1;
  } else if (coinsPerPlay > 255) {
    // The price is stored in a uint8_t, where 256 would turn into 0 and make a play free.
    ErrorPrint("StartSlotMachine: %d coins a play replaced by 255\n", coinsPerPlay);
    coinsPerPlay = 255;
  }
  SlotMachine.machine = static_cast<uint8_t>(machine);
  SlotMachine.coinsPerPlay = static_cast<uint8_t>(coinsPerPlay);
  SlotMachine.active = 1;
  SlotMachine.step = 0;
  StartSoundChannel = ReachSoundChannel = -1;
  SetFieldSubState(3);
}

int RunSlotMachine() {
  SlotMachineRecord& m = SlotMachine;
  if (!m.active) return 1;
  switch (m.step) {
    case 0:
      LoadSlotPictures();
      ResetReels();
      m.step = 1;
      break;
    case 1:
      m.step = 2;
      break;
    case 2:
      // fadeFrame is 0 only on the first call of this step, so the fade starts once. With
      // EffectSkip the eight frames are still counted, without a fade.
      if (m.fadeFrame == 0 && !Skip()) FadeToColour(0, 0, 0, 8);
      if (m.fadeFrame < 8) {
        ++m.fadeFrame;
      } else {
        m.step = 3;
        SetFieldSubState(4);
      }
      break;
    case 3:
      m.step = static_cast<int16_t>(UpdateSlotGame(m.step));
      SpinReels();
      break;
    case 4:
      SetFieldSubState(3);
      m.step = 5;
      break;
    case 5:
      if (m.fadeFrame == 8) FadeToColour(128, 128, 128, 8);
      if (m.fadeFrame > 0)
        --m.fadeFrame;
      else
        m.step = 6;
      break;
    default:
      FreeSlotPictures();
      SetFieldSubState(0);
      m.step = 0;
      break;
  }
  return m.active ? 0 : 1;
}

void ResetReels() {
  for (int c = 0; c < kSlotReels; ++c) {
    SlotReel& r = SlotReels[c];
    r.state = 0;
    r.boundaries = 0;
    // Positions start on a whole stop; the exact boundary test in AdvanceStoppingReel depends on
    // it.
    r.position = static_cast<int16_t>(platform::RandomMod(kSlotStops) * kSlotStopUnits);
    r.strip = SlotStrips[SlotMachine.machine % kSlotMachines][c];
  }
}

int SlotSymbolAt(int reel, int row) {
  if (reel < 0 || reel >= kSlotReels) return -1;
  const SlotReel& r = SlotReels[reel];
  if (!r.strip) return -1;
  // Lower rows show earlier stops. At position 144, stop 2, rows 1 to 3 ask for stops 1, 0 and -1,
  // and the last has to wrap to 31. So symbols move down as the position grows.
  return r.strip[WrapMod(r.position / kSlotStopUnits - row, kSlotStops)];
}

// At multiplier 8, reel 2 may not rest with symbol 0 on the reach line, whatever the reach symbol
// is. SpinReels asks in state 6, while the reel stands exactly on a boundary.
int MustReelSpinOn(int reel) {
  const SlotMachineRecord& m = SlotMachine;
  if (reel != 2 || m.multiplier != 8 || m.reachLine < 0 || m.reachLine >= kSlotLines) return 0;
  return SlotSymbolAt(2, SlotPayLines[m.reachLine][2]) == 0 ? 1 : 0;
}

// Runs 24 units a frame, a third of a stop, to the second boundary, or to the first at multiplier
// 8. A stop asked for at position 48 passes 72 and reaches state 6 at 144, after four frames.
void AdvanceStoppingReel(int reel) {
  SlotReel& r = SlotReels[reel];
  r.position = static_cast<int16_t>(r.position + 24);
  if (r.position % kSlotStopUnits != 0) return;
  ++r.boundaries;
  if (r.boundaries >= (SlotMachine.multiplier == 8 ? 1 : 2)) {
    r.boundaries = 0;
    r.state = 6;
  }
}

// States 2 to 4 move 4, 8 and 12 units, together 24, so a spinning reel stays on multiples of 24
// and meets each boundary exactly. States 6 to 9 move +12, +4, -4 and -12: the reel overshoots by
// 16 units and swings back to the same boundary.
void SpinReels() {
  // Moves of the states 0-4 and 7-9, and the state each leads to.
  static const int8_t kMove[10] = {0, 24, 4, 8, 12, 0, 0, 4, -4, -12};
  static const uint8_t kNext[10] = {0, 1, 3, 4, 1, 5, 6, 8, 9, 0};
  for (int c = 0; c < kSlotReels; ++c) {
    SlotReel& r = SlotReels[c];
    if (r.state > 9) r.state = 0;
    if (r.state == 5) {
      AdvanceStoppingReel(c);
    } else if (r.state == 6) {
      // A reel that must spin on takes a full 24 and returns to state 5, which brings it to the
      // next boundary.
      const bool on = MustReelSpinOn(c) != 0;
      r.position = static_cast<int16_t>(r.position + (on ? 24 : 12));
      r.state = on ? 5 : 7;
    } else {
      r.position = static_cast<int16_t>(r.position + kMove[r.state]);
      r.state = kNext[r.state];
    }
    // The end, 2304, is met exactly, so setting 0 loses no units. The last boundary is 2232, and
    // its overshoot stays below the end.
    if (r.position >= kSlotReelUnits) r.position = 0;
  }
}

// The first match ends the search, so only one line pays in a game. Mode 1 leaves reel 2 unread
// because it is still spinning then.
int FindSlotLine(int mode, int* line) {
  const int lines = SlotMachine.coinsInserted < kSlotLines ? SlotMachine.coinsInserted : kSlotLines;
  for (int i = 0; i < lines; ++i) {
    const int a = SlotSymbolAt(0, SlotPayLines[i][0]);
    const int b = SlotSymbolAt(1, SlotPayLines[i][1]);
    if (a < 0 || a != b) continue;
    if (mode == 1 || SlotSymbolAt(2, SlotPayLines[i][2]) == a) {
      if (line) *line = i;
      return a;
    }
  }
  if (line) *line = -1;
  return -1;
}

// Symbol 3 at multiplier 4 and 10 coins a play gives 50 * 4 * 10 = 2000. The units inserted add
// lines, not a higher payout.
int32_t SlotPayout(int symbol) {
  if (symbol < 0 || symbol >= kSlotSymbols) return 0;
  return SlotPayouts[symbol] * SlotMachine.multiplier * SlotMachine.coinsPerPlay;
}

// Each slide takes eight frames. Sliding in ends in 4, to be redrawn, and play state 1 waits until
// that has become 3.
void UpdateSlotPanel() {
  SlotMachineRecord& m = SlotMachine;
  if (m.panelState == 1) {
    if (m.panelFrame < 8) ++m.panelFrame;
    if (m.panelFrame >= 8) m.panelState = 4;
  } else if (m.panelState == 2) {
    if (m.panelFrame > 0) --m.panelFrame;
    if (m.panelFrame <= 0) m.panelState = 0;
  }
}

void UpdateSlotBanner() {
  SlotMachineRecord& m = SlotMachine;
  if (m.bannerOn && m.bannerFrame < kBannerHold) ++m.bannerFrame;
}

void UpdateSlotBonus() {
  SlotMachineRecord& m = SlotMachine;
  if (m.bonusTimer > 0 && --m.bonusTimer == 0) m.multiplier = 1;
  switch (m.multiplier) {
    case 1: m.bonusFrame = 0; break;
    case 2:
    case 4:
    case 8: ++m.bonusFrame; break;
    default: m.multiplier = 1; break;
  }
}

int UpdateSlotGame(int step) {
  UpdateSlotPanel();
  UpdateSlotBanner();
  UpdateSlotBonus();
  SlotMachineRecord& m = SlotMachine;
  const bool decide = IsDecidePressed() != 0, cancel = IsCancelPressed() != 0;
  const bool press = decide || cancel;
  switch (m.playState) {
    case 0:
      SlotCoinRedraw = 1;
      m.multiplier = 1;
      m.panelState = 1;
      m.shortOfCoins = ShortOfCoins() ? 1 : 0;
      m.playState = 1;
      break;
    case 1:
      if (m.panelState == 3) {
        m.shortOfCoins = 0;
        m.playState = 2;
      }
      break;
    case 2:
    case 10:
    case 11:
      OfferPlay(decide, cancel);
      break;
    case 3:
      // Tested before the buttons, so the game starts by itself when the balance cannot pay
      // another unit. Cancel starts it too, with the units already paid.
      if (ShortOfCoins()) {
        EndInsertion();
      } else if (decide) {
        InsertCoinUnit(m.coinsInserted + 1);
        if (m.coinsInserted < kSlotMaxUnits)
          PlaySe("148");
        else
          EndInsertion();
      } else if (cancel) {
        EndInsertion();
      }
      break;
    case 4:
      if (StartSoundChannel < 0 || !IsSeChannelPlaying(StartSoundChannel)) {
        for (SlotReel& r : SlotReels) r.state = 2;
        m.playState = 5;
        m.panelState = 4;
        SlotStopWait = 0;
        StartSoundChannel = -1;
        PlaySe("140");
      }
      break;
    case 5:
      ++SlotStopWait;
      // The first stop is taken from the sixteenth frame on, when the three starting states of the
      // reels are long over.
      if (SlotStopWait > 15 && press) StopReel(0, 6);
      break;
    case 6:
      if (SlotReels[0].state == 0 && press) StopReel(1, 7);
      break;
    case 7:
      if (SlotReels[1].state == 0 && !m.bannerOn) {
        int line = -1;
        m.reachSymbol = static_cast<int16_t>(FindSlotLine(1, &line));
        m.reachLine = static_cast<int16_t>(line);
        if (m.reachSymbol < 0) {
          MapMusic();
          m.bannerOn = 0;
          // Without a reach no bought line can win any more, so the bonus already starts to run
          // out here.
          m.bonusTimer = kBonusTimer;
          m.playState = 8;
        } else {
          ReachSoundChannel = PlaySe("132");
          m.bannerOn = 1;
          m.bannerFrame = 0;
        }
      }
      if (m.bannerOn && m.bannerFrame > kBannerHold - 1) m.playState = 8;
      break;
    case 8:
      if (press) {
        m.bannerOn = 0;
        m.bannerFrame = 0;
        if (ReachSoundChannel >= 0) EvStopSeChannel(ReachSoundChannel);
        ReachSoundChannel = -1;
        StopReel(2, 9);
      }
      break;
    case 9:
      if (SlotReels[2].state == 0 && !m.bannerOn) {
        int line = -1;
        // A missed reach starts no timer, so the multiplier carries over into the next game.
        if (FindSlotLine(0, &line) < 0) {
          AfterGame(11);
          break;
        }
        m.bannerOn = 1;
        m.bannerFrame = 0;
        PlaySe("123");
      }
      if (m.bannerOn && m.bannerFrame > kBannerHold - 1) {
        const int symbol = Payout();
        m.bannerOn = 0;
        m.bannerFrame = 0;
        AfterGame(symbol == 0 ? 10 : 11);
      }
      break;
    case 12:
      if (m.panelState == 0) {
        MapMusic();
        m.playState = 0;
        m.panelState = 4;
        return 4;
      }
      break;
    default: break;
  }
  return step;
}

}  // namespace kt
