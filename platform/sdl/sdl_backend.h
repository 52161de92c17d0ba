// The real backend: one SDL window showing the 640x480 16-bit frames, SDL's keyboard, mouse,
// joystick and audio device, the monotonic clock and a lock file for the single instance.
#pragma once
#include <SDL.h>

#include "platform/backend_interface.h"

namespace platform::detail {

class SdlBackend final : public BackendInterface {
 public:
  // sdl_backend.cpp
  bool AnotherInstance() override;
  void Shutdown() override;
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
  void IdleUntil(uint32_t timeMs) override;
  void ShowMessageBox(MessageBoxKind kind, const std::string& textUtf8,
                      const std::string& captionUtf8) override;
  PixelLayout Layout() override;

  // dialog_sdl.cpp
  bool OpenDialog(const DialogForm& form) override;
  void DialogControlChanged(int index) override;
  void DialogInput() override;
  void CloseDialog() override;

  int PitchPadding() override;
  void ShowFrame(const uint16_t* pixels, int pitchBytes, int width, int height) override;
  uint32_t TimeMs() override;
  void Sleep(uint32_t ms) override;
  bool InlineEventThreads() override;

  // input_sdl.cpp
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
  bool ReadJoystick(int* x, int* y, uint32_t* buttons) override;

  // sound_sdl.cpp
  bool OpenSoundDevice() override;
  void CloseSoundDevice() override;

  // midi_sdl.cpp
  bool OpenMidiSynth() override;
  bool MidiSynthOpen() override;
  void MidiSynthMessage(uint32_t shortMessage) override;
  void MidiSynthSilence() override;
  void MidiSynthGain(float left, float right) override;
  void RenderMidiSynth(float* out, uint32_t frames) override;
};

namespace sdl {
// The game's window, or nullptr.
SDL_Window* GameWindow();
// A point of the window (window coordinates) onto the 640x480 frame, and back.
void WindowToFrame(int* x, int* y);
void FrameToWindow(int* x, int* y);
// The scan code of the keyboard state for an SDL scancode; 0 for a key the state does not hold.
uint8_t ScanCode(SDL_Scancode scancode);
// SDL's message box flags for a kind of box.
Uint32 MessageBoxFlags(MessageBoxKind kind);
// The file descriptor of the window's display connection, or -1 (a display without one).
int EventConnectionFd(SDL_Window* window);
// Once the video is started: a display connection that breaks ends the process at once with
// kDisplayLostExitCode.
constexpr int kDisplayLostExitCode = 1;
void WatchDisplayConnection();
// The dialog's window (dialog_sdl.cpp): true for an event of its window, which it keeps for
// the dialog; PumpDialog asks for a redraw the dialog still owes.
bool TakeDialogEvent(const SDL_Event& e);
void PumpDialog(uint32_t now);
}  // namespace sdl

}  // namespace platform::detail
