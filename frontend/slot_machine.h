// The slot machine: three reels on one of three machines, the pay lines that the inserted coin
// units bring into play, the reach and the win, and the bonus multiplier. An event script
// starts it (`PlaySlots`) and runs it once per field frame until the player leaves.
#pragma once
#include <cstdint>

#include "engine/bmp.h"

namespace kt {

constexpr int kSlotMachines = 3;
constexpr int kSlotReels = 3;
constexpr int kSlotStops = 32;
constexpr int kSlotStopUnits = 72;  // position units a stop
constexpr int kSlotReelUnits = kSlotStops * kSlotStopUnits;
constexpr int kSlotSymbols = 7;
constexpr int kSlotLines = 5;
constexpr int kSlotShades = 72;  // shaded palettes a symbol
constexpr int kSlotMaxUnits = 5;

struct SlotReel {
  uint8_t state;     // 0 stopped, 1 spinning, 2-4 starting, 5-9 stopping
  int16_t position;  // 0-2303; the stop index is position / 72
  int16_t boundaries;  // stop boundaries passed since the stop was asked for
  const uint8_t* strip;  // the 32 symbols of this reel on the machine
};

struct SlotMachineRecord {
  uint8_t machine;
  uint8_t coinsPerPlay;
  uint8_t active;
  int16_t step;           // driver step 0-6
  int16_t fadeFrame;      // 0-8
  int16_t coinsInserted;  // 1-5: the pay lines in play
  int16_t bannerOn;
  int16_t bannerFrame;  // held at 20
  int16_t reachSymbol;  // -1 none
  int16_t reachLine;    // -1 none
  int16_t multiplier;   // 1, 2, 4 or 8
  int32_t bonusFrame;   // counts while the multiplier is above 1
  int16_t bonusTimer;   // frames until the multiplier is 1 again; 0 not running
  uint8_t panelState;   // 0 hidden, 1 sliding in, 2 sliding out, 3 shown, 4 to be redrawn
  uint8_t shortOfCoins;
  int16_t panelFrame;  // 0-8
  int16_t playState;   // 0-12
  int16_t panelX, panelY;
  // The pictures of the drawing.
  ImageRecord panel;    // 484x76, 16-bit
  ImageRecord picture;  // the machine, 16-bit
  ImageRecord parts;    // lamps, glyphs, banners, the bonus band and texts
  ImageRecord symbols[kSlotSymbols];
  uint16_t* shades[kSlotSymbols][kSlotShades];
};

extern SlotMachineRecord SlotMachine;
extern SlotReel SlotReels[kSlotReels];
// Frames spent in play state 5.
extern int16_t SlotStopWait;
// The slot machine's coin display is drawn again while set.
extern int32_t SlotCoinRedraw;

// Coins a coin of the bet for symbols 0-6.
extern const int32_t SlotPayouts[kSlotSymbols];
// Rows (1 top, 2 middle, 3 bottom) on reels 0-2 of each pay line.
extern const uint8_t SlotPayLines[kSlotLines][kSlotReels];
extern const uint8_t SlotStrips[kSlotMachines][kSlotReels][kSlotStops];

// Clears the machine (freeing pictures an earlier visit left); machine 0-2, coins per play
// 1-255; field sub-state 3.
void StartSlotMachine(int machine, int coinsPerPlay);
// One driver step: 1 once the machine has been left, else 0.
int RunSlotMachine();
// Each reel stopped at a drawn start position, with its strip.
void ResetReels();
// One frame of every reel.
void SpinReels();
void AdvanceStoppingReel(int reel);
// 1 when reel 2 must pass the boundary it reached (multiplier 8 with a reach).
int MustReelSpinOn(int reel);
// The play states; answers the next driver step (3, or 4 when the player has left).
int UpdateSlotGame(int step);
void UpdateSlotPanel();
void UpdateSlotBanner();
void UpdateSlotBonus();
// Mode 0 the first winning line in play, mode 1 the first reach: the symbol or -1, and the line
// (or -1) into *line.
int FindSlotLine(int mode, int* line);
// The symbol reel c shows in row 1-3.
int SlotSymbolAt(int reel, int row);
// The coins a win with this symbol pays now.
int32_t SlotPayout(int symbol);

}  // namespace kt
