// Controls and observations of the headless backend, for tests and scripted runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

namespace platform::headless {

// tests: a fresh backend (clock, window, faults, logs, input, script, capture folder, time
// limit; the settings and game folders are untouched).
void Reset();

// Virtual clock: starts non-zero and moves 1 ms on each idle peek.
void SetTime(uint32_t ms);
void AdvanceTime(uint32_t ms);

// Start conditions.
void SetAnotherInstance(bool running);
void SetDeveloperStart(bool held);
void SetDesktopDepth(int bits);
void SetPixelLayout(PixelLayout layout);
void SetPitchPadding(int bytes);  // extra bytes at the end of every surface row
void FailDisplayOpen(bool fail);
void FailWindowCreate(bool fail);
void FailSettingsWrite(bool fail);

// Display faults: the next call of an operation answers the result once.
enum class FaultOp { Lock, Unlock, Fill, Copy, Flip };
void InjectFault(FaultOp op, Result result);
void SetRestoreFails(bool fail);
constexpr uint16_t kPoison = 0xF81F;  // restored surfaces are filled with it

// Events.
void PushClose();
void PushChar(char c);

// Observations.
const std::vector<std::string>& MessageBoxLog();  // "caption|text" in UTF-8
const std::string& WindowTitle();                 // UTF-8; empty while no window was made
bool WindowFullScreen();                          // the last mode the display asked for
bool TextInputEnabled();
int PresentedFrames();
const std::vector<uint16_t>& LastFrame();  // 640x480 pixels of the last shown frame
uint64_t LastFrameHash();
bool SaveFramePng(const std::string& path);
int CursorShowCount();

// Input states that scripts and tests set; the input service reads them.
struct InputState {
  uint8_t keys[256] = {};  // by scan code, 0x80 = down
  uint8_t vk[256] = {};    // by virtual key, 0x80 = down
  int mouseX = 319, mouseY = 240;
  bool mouseLeft = false, mouseRight = false;
  bool joystickPresent = false;
  int joyX = 32767, joyY = 32767;
  uint32_t joyButtons = 0;
};
InputState& Input();

// main: KT_INPUT_SCRIPT, KT_CAPTURE_DIR and KT_MAX_MS; false with a message for a bad one.
bool ConfigureFromEnvironment(std::string* error);
// Where capture lines write (default: the working folder); a run ends with code 3 at ms.
void SetCaptureDir(const std::string& folder);
void SetMaxMs(uint32_t ms);
// KT_INPUT_SCRIPT: timed input lines; false with a message naming the bad line.
bool LoadInputScript(const std::string& path, std::string* error);
bool ParseInputScript(const std::string& text, std::string* error);

}  // namespace platform::headless
