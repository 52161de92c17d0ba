// The headless backend: a virtual clock, scripted input, captured frames and message boxes,
// a mixer on the virtual clock and injected faults. Its controls are in headless.h.
#pragma once
#include "platform/backend_interface.h"

namespace platform::detail {

// The class has no data members: what its methods answer comes from state reached through the free
// functions of headless.h, so a test can change an answer without holding the object. The methods
// named Take consume the fault they report, so asking a second time may give a different answer.
// The overrides are grouped below by the source file that defines them.
class HeadlessBackend final : public BackendInterface {
 public:
  // headless.cpp
  bool AnotherInstance() override;
  bool DeveloperStart() override;
  int DesktopDepth() override;
  bool CreateWindow(const std::string& titleUtf8, int width, int height) override;
  void ShowWindow() override;
  void SetWindowMode(bool fullScreen) override;
  void DestroyWindow() override;
  void EnableTextInput(bool enable) override;
  void ShowCursor(bool visible) override;
  void PumpEvents() override;
  void Idle() override;
  void ShowMessageBox(MessageBoxKind kind, const std::string& textUtf8,
                      const std::string& captionUtf8) override;
  PixelLayout Layout() override;
  int PitchPadding() override;
  void ShowFrame(const uint16_t* pixels, int pitchBytes, int width, int height) override;
  uint32_t TimeMs() override;
  void Sleep(uint32_t ms) override;
  bool InlineEventThreads() override;
  // Fixed, unlike InlineEventThreads, which tests can switch: turning on real event threads does
  // not move MIDI off the virtual clock.
  bool MidiOnVirtualClock() override { return true; }
  bool DisplayOpenFails() override;
  Result TakeDisplayFault(DisplayOp op) override;
  bool RestoreFails() override;
  bool SettingsWriteFails() override;
  int64_t TakeWriteLimit() override;
  bool TakeRenameRefusal() override;

  // input_headless.cpp
  bool OpenInput() override;
  void CloseInput() override;
  bool OpenKeyboard() override;
  bool ReadKeyboard(uint8_t state[256]) override;
  bool KeyDownNow(int vkCode) override;
  bool OpenMouse() override;
  bool ReadMouseButtons(bool* left, bool* right) override;
  void PointerPosition(int* x, int* y) override;
  void WarpPointer(int x, int y) override;
  int JoystickCount() override;
  bool OpenJoystick(JoystickCaps* caps) override;
  // Gives the raw axes and button word; platform::ReadJoystick adds the range limit, the dead zone
  // and the ten-button mask.
  bool ReadJoystick(int* x, int* y, uint32_t* buttons) override;

  // sound_headless.cpp
  bool OpenSoundDevice() override;
  void CloseSoundDevice() override;
  void CatchUpSound() override;
  void NoteSoundCreated() override;
  // The serial is the key under which headless::SoundDelivered finds the bytes, which are copied
  // into the log.
  void NoteSoundPlayed(uint32_t serial, const uint8_t* bytes, uint32_t count) override;
};

}  // namespace platform::detail
