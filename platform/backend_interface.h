// The one interface behind the platform services: the real backend (platform/sdl/) and the
// headless test backend (platform/headless/) each implement it, and SelectBackend picks one at
// start. The services in platform/*.cpp call the selected backend and hold no backend of their
// own. Not for game code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/window.h"

namespace platform::detail {

enum class DisplayOp { Lock, Unlock, Fill, Copy, Flip };

// The open dialog as the dialog service holds it; texts in UTF-8, places in dialog units.
struct FormControl {
  ControlKind kind;
  int id, x, y, width, height;
  std::string label;
  int32_t value;
  bool enabled;
};
struct DialogForm {
  std::string caption;
  int width = 0, height = 0;  // the client area
  int x = 0, y = 0;           // the frame's top-left on the screen
  std::vector<FormControl> controls;
};
// Restore gives a surface its memory back filled with this, so that stale contents show.
constexpr uint16_t kRestoredPixel = 0xF81F;

class BackendInterface {
 public:
  virtual ~BackendInterface() = default;

  virtual void Shutdown() {}  // the end of the program: the devices the backend started stop

  // Start.
  virtual bool AnotherInstance() = 0;  // takes the single-instance lock; true when another holds it
  virtual bool DeveloperStart() = 0;   // the developer start key held at start
  virtual int DesktopDepth() = 0;      // bits per pixel

  // The window and its events.
  virtual bool CreateWindow(const std::string& titleUtf8, int width, int height) = 0;
  virtual void ShowWindow() = 0;  // shown, raised, focused
  virtual void SetWindowMode(bool fullScreen) = 0;
  virtual void DestroyWindow() = 0;  // also gives the single-instance lock back
  virtual void EnableTextInput(bool enable) = 0;
  virtual void ShowCursor(bool visible) = 0;
  // Moves the backend's pending events into the common queue (QueueEvent).
  virtual void PumpEvents() = 0;
  // Nothing was pending: the real backend waits up to 1 ms for an event or the next
  // millisecond; the headless backend's virtual clock moves 1 ms.
  virtual void Idle() = 0;
  // The same wait until the clock reads timeMs (a few ms on) when nothing is due before it; a
  // backend that does not wait longer waits as Idle does.
  virtual void IdleUntil(uint32_t) { Idle(); }
  // Modal; never dispatches an event; returns once confirmed.
  virtual void ShowMessageBox(MessageBoxKind kind, const std::string& textUtf8,
                              const std::string& captionUtf8) = 0;

  // The dialog's window: made and shown for the form; its events reach the common queue as
  // DialogInput (taken and drawn when the message loop hands it back), DialogChange,
  // DialogCommand and DialogClose.
  virtual bool OpenDialog(const DialogForm&) { return true; }
  virtual void DialogControlChanged(int /*index*/) {}  // the procedure set what control index shows
  virtual void DialogInput() {}
  virtual void CloseDialog() {}

  // Frames.
  virtual PixelLayout Layout() = 0;
  virtual int PitchPadding() = 0;  // extra bytes at the end of every surface row
  virtual void ShowFrame(const uint16_t* pixels, int pitchBytes, int width, int height) = 0;

  // Input devices, as the input service describes them.
  virtual bool OpenInput() = 0;
  virtual void CloseInput() = 0;
  virtual bool OpenKeyboard() = 0;
  virtual bool ReadKeyboard(uint8_t state[256]) = 0;
  virtual bool KeyDownNow(int vkCode) = 0;  // vkCode 0-255
  virtual bool OpenMouse() = 0;
  virtual bool ReadMouseButtons(bool* left, bool* right) = 0;
  virtual void PointerPosition(int* x, int* y) = 0;
  virtual void WarpPointer(int x, int y) = 0;
  virtual int JoystickCount() = 0;
  virtual bool OpenJoystick(JoystickCaps* caps) = 0;
  virtual bool ReadJoystick(int* x, int* y, uint32_t* buttons) = 0;  // raw 0..65535 axes

  // The sound device that pulls the shared mixer (below).
  virtual bool OpenSoundDevice() = 0;  // called without the mixer's lock
  virtual void CloseSoundDevice() = 0;
  virtual void CatchUpSound() {}  // under the lock, at every sound call
  virtual void NoteSoundCreated() {}
  virtual void NoteSoundPlayed(uint32_t /*serial*/, const uint8_t* /*bytes*/, uint32_t /*count*/) {}

  // The MIDI synthesizer behind platform/midi.h, called under the mixer's lock. A backend on the
  // virtual clock has none: its devices play by the clock and are logged. Otherwise Open loads
  // one (false: no MIDI output) and the mixer renders the devices through it.
  virtual bool MidiOnVirtualClock() { return false; }
  virtual bool OpenMidiSynth() { return false; }
  virtual bool MidiSynthOpen() { return false; }
  virtual void MidiSynthMessage(uint32_t /*shortMessage*/) {}
  virtual void MidiSynthSilence() {}  // every note off
  virtual void MidiSynthGain(float /*left*/, float /*right*/) {}
  virtual void RenderMidiSynth(float* /*out*/, uint32_t /*frames*/) {}  // adds stereo frames

  // Time and threads.
  virtual uint32_t TimeMs() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // Event threads run their steps on the thread that signals them.
  virtual bool InlineEventThreads() = 0;

  // Faults only the headless backend injects; each Take consumes the fault it answers.
  virtual bool DisplayOpenFails() { return false; }
  virtual Result TakeDisplayFault(DisplayOp) { return Result::Ok; }
  virtual bool RestoreFails() { return false; }
  virtual bool SettingsWriteFails() { return false; }
  virtual int64_t TakeWriteLimit() { return -1; }  // a whole-file write fails after this many bytes
  virtual bool TakeRenameRefusal() { return false; }
};

// every service: the backend SelectBackend chose (the real one until then).
BackendInterface& Active();

// The backends' pumps: the common event queue of the window service.
void QueueEvent(const Event& event);
// drops the queued events of the kinds which answers true for.
void DropEvents(bool (*which)(EventKind));
// Headless Reset and observations: the window service's own state.
void ResetWindowState();
int CursorCount();
bool TextInputEnabled();

// The dialog service, for the backends: the open form (nullptr while none) and what the user did
// with it. A change or a press that the dialog would not take is refused with the reason.
const DialogForm* OpenForm();
bool UserChangedControl(int id, int32_t value, std::string* why);  // radios clear their group
bool UserPressedButton(int id, std::string* why);
void UserClosedDialog();
void ResetDialogState();
// An edit's text as its integer: signed decimal, 0 when it is not a number.
int32_t EditValue(const char* text);

// The shared software mixer, for the sound devices.
namespace sound {
// the mixer's lock (recursive), held by every sound call and by the device while it mixes.
void Lock();
void Unlock();
// under the lock: adds frames of stereo output to out (2 x frames floats).
void MixFrames(float* out, uint32_t frames);
// under the lock: sets the events of the notifications that mixing and stops have passed.
void DispatchNotifications();
bool AnyPlaying();
}  // namespace sound

}  // namespace platform::detail
