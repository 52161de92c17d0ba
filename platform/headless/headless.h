// Controls and observations of the headless backend (KT_BACKEND=headless), for tests and
// scripted runs. Nothing here exists on the real backend.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend_interface.h"
#include "platform/display.h"
#include "platform/window.h"

namespace platform {
struct SoundBuffer;
}

namespace platform::headless {

// tests: a fresh backend (clock, window, faults, logs, input, script, capture folder, time
// limit; the settings and game folders, the input faults and the sound are untouched).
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
using FaultOp = detail::DisplayOp;
void InjectFault(FaultOp op, Result result);
// The same after that many calls of the operation have passed.
void InjectFaultAfter(FaultOp op, Result result, int calls);
void SetRestoreFails(bool fail);
constexpr uint16_t kPoison = detail::kRestoredPixel;  // restored surfaces are filled with it

// File faults: the next whole-file write stops after bytes bytes; the next rename over a file
// is refused. Either makes that write fail.
void FailNextWriteAfter(int64_t bytes);
void RefuseNextRename();

// Events.
void PushClose();
void PushChar(char c);

// The dialog (platform/dialog.h) as its user would work it: a control changed, a button
// pressed, its window's close. A change or press the open dialog would not take (or with no
// dialog open) is written to standard error and ignored: false.
bool UserChangesControl(int id, int32_t value);
bool UserPressesButton(int id);
void UserClosesDialog();
// the open dialog's caption (UTF-8) and where its frame was placed; false while none is open.
bool OpenDialogPlace(std::string* caption, int* x, int* y);

// Observations.
const std::vector<std::string>& MessageBoxLog();     // "caption|text" in UTF-8
const std::vector<MessageBoxKind>& MessageBoxKinds();  // the kind of each box of the log
void ClearMessageBoxLog();  // empties the log and its kinds, for long scripted runs
const std::string& WindowTitle();                    // UTF-8; empty while no window was made
bool WindowFullScreen();                             // the last mode the display asked for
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

// Input faults.
enum class InputDevice { Service, Keyboard, Mouse, Joystick };
// tests: the next open of the device fails.
void FailNextOpen(InputDevice device);
// tests: the next count reads of the device fail.
void FailReads(InputDevice device, int count);
// tests: forgets the pending input faults (Reset keeps them).
void ResetInputFaults();

// main: KT_INPUT_SCRIPT, KT_CAPTURE_DIR and KT_MAX_MS; false with a message for a bad one.
bool ConfigureFromEnvironment(std::string* error);
// Where capture lines write (default: the working folder); a run ends with code 3 at ms.
void SetCaptureDir(const std::string& folder);
void SetMaxMs(uint32_t ms);
// KT_INPUT_SCRIPT: timed input lines; false with a message naming the bad line. A script with
// joystick lines has a joystick attached from the start.
bool LoadInputScript(const std::string& path, std::string* error);
bool ParseInputScript(const std::string& text, std::string* error);

// The mixer, which mixes up to the virtual clock in every sound call (on the thread that opened
// the device) and records what each buffer delivered.
// tests: the device closed, every log forgotten, the controls back to their defaults (the device
// opens, inline event threads, output not recorded). Buffers still held stay valid.
void ResetSound();
// the next OpenSoundDevice fails (a machine without sound).
void FailSoundDevice(bool fail);
// mixes up to the virtual clock now, as any sound call does.
void UpdateSound();
// a buffer's serial number; its log stays after it is released, until ResetSound.
uint32_t SoundBufferSerial(const SoundBuffer* buffer);
uint32_t SoundBuffersCreated();
// the bytes each frame the buffer played delivered, in order (the first 16 MB).
const std::vector<uint8_t>& SoundDelivered(uint32_t serial);
// the mixed output while recording is on: interleaved left, right at kMixRate, 1.0 = full scale.
void RecordSoundOutput(bool on);
const std::vector<float>& SoundOutput();

// The CD audio device (platform/cd_audio.h): Reset closes it and sets the volume full.
// tests: reads of the auxiliary volume fail while set.
void FailCdVolumeRead(bool fail);
// every volume set, in order; the tracks started, in order; the serial of the last track's voice
// (its bytes in SoundDelivered), 0 before any.
const std::vector<uint32_t>& CdVolumeLog();
const std::vector<int>& CdPlayLog();
uint32_t CdVoiceSerial();

// The MIDI devices (platform/midi.h) play on the virtual clock. Reset closes them.
// every short message and tempo change they played: the virtual time it sounded, the device
// (kMidiStreamDevice or kMidiSequencerDevice) and the event word (kind in the top byte).
struct MidiLogEntry {
  uint32_t ms;
  int32_t device;
  uint32_t event;
};
std::vector<MidiLogEntry> MidiLog();
void ClearMidiLog();
// every sequencer volume set, in order.
std::vector<uint32_t> MidiVolumeLog();
// tests: no MIDI output while set; the next stream open fails; halts return no buffer.
void FailMidiOutput(bool fail);
void FailNextMidiStreamOpen();
void KeepMidiBuffersOnHalt(bool keep);

// Event threads run no thread of their own by default here: setting one of their events runs
// the step on the signalling thread, so notifications and the refills they trigger are
// deterministic. Tests switch it off to run real threads on this backend.
void SetInlineEventThreads(bool inlineSteps);

}  // namespace platform::headless
