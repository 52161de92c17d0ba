// Colour cycles (ranges of a 16-bit colour table rotated every few frames) and colour fades
// (whole 256-colour tables faded linearly toward brightness factors).
#pragma once
#include <cstdint>

namespace kt {

constexpr int kColorCycleSlots = 32;
constexpr int kColorFadeSlots = 16;
constexpr uint32_t kColorCyclePaused = 0x8000;  // bit of mode

struct ColorCycleRecord {
  uint32_t mode;      // 0 off, 1 forward, 2 backward; bit 15 paused
  uint32_t first;     // first entry of the range in the target table
  uint32_t count;     // entries in the range, 1..256 (0 while no range is set)
  uint32_t delay;     // frames between two steps (0 and 1 step every frame)
  uint8_t position;   // current rotation, 0..count - 1
  uint32_t counter;   // frames since the last step
  uint16_t* target;   // the 256-colour table that is rewritten
  uint16_t source[256];  // the range's colours as taken from RawPalette
};

struct ColorFadeRecord {
  uint16_t state;  // 0 idle, 1 running, 2 finished in the last update
  uint8_t id;
  uint32_t param;
  uint32_t from[3];  // R, G, B factors (128 neutral)
  uint32_t to[3];
  uint32_t duration;  // frames, at least 1
  uint32_t frame;
  uint16_t* target;  // the 256-colour table written each frame
  uint16_t sourceColours[256];
};

extern ColorCycleRecord ColorCycle[kColorCycleSlots];
extern ColorFadeRecord ColorFade[kColorFadeSlots];

// Every slot off (game start, field-mode start, technique effects).
void ClearColorCycles();
// The slot's range and its colours: RawPalette entries first .. first + count - 1.
void SetColorCycleRange(int slot, int first, int count);
// Delay, mode and target table; position and counter 0.
void SetColorCycle(int slot, int delay, int mode, uint16_t* target);
// Stores the mode and answers the previous one (0 for a bad slot).
uint32_t SwapColorCycleMode(int slot, int mode);
// One step of every slot; every field and tactical frame.
void UpdateColorCycles();

// 1 when the fade was registered, 0 when the slot is bad or still running.
int RegisterColorFade(int slot, int id, uint32_t param, int fromR, int fromG, int fromB, int toR, int toG, int toB,
                      int duration, uint16_t* target);
// One step of every fade; every tactical frame.
void UpdateColorFades();
int GetColorFadeState(int slot);
// 256 display colours toned by 8-bit factors (128 unchanged, 0 black, 255 white).
void ScaleColorTable(const uint16_t* in, uint16_t* out, uint8_t r, uint8_t g, uint8_t b);

void PauseColorCycle(int slot);
// Copies 256 colours into the slot's target table.
void LoadColorCycleTable(int slot, const uint16_t* colours);
ColorFadeRecord* GetColorFade(int slot);
void SetColorFadeSource(int slot, const uint16_t* colours);

}  // namespace kt
