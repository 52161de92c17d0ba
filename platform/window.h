// The one window, its events, message boxes, timers and the start options.
#pragma once
#include <cstdint>

namespace platform {

// The Dialog kinds belong to the launcher dialog's window (platform/dialog.h).
enum class EventKind {
  None, Close, Destroy, Quit, Char, KeyDown, Paint, Timer,
  DialogInput, DialogChange, DialogCommand, DialogClose,
  Create, CdNotify, User
};
// A hidden window's own messages: User + n.
constexpr EventKind UserMessage(uint32_t n) {
  return static_cast<EventKind>(static_cast<uint32_t>(EventKind::User) + n);
}

struct Event {
  EventKind kind = EventKind::None;
  // Char: the character; KeyDown: scan code; Timer: id; Quit: exit code; DialogChange and
  // DialogCommand: the control's id
  uint32_t code = 0;
  int32_t value = 0;  // DialogChange: the control's new value; CdNotify: the device
  void* window = nullptr;  // the hidden window it is addressed to; nullptr: the main window
};

// The procedure a window class hands its window's events to.
using WindowProcedure = intptr_t (*)(void* window, EventKind message, uint32_t wParam, intptr_t lParam);

// WinMain: true when another instance already holds the game's window.
bool AnotherInstanceRunning();
// WinMain: the developer start key held at start (KT_DEVELOPER_START=1).
bool DeveloperStartHeld();
// GetDesktopDepth: bits per pixel of the desktop (16 on the SDL backend, which converts frames).
int DesktopDepth();

// RegisterMainClass: a window class (name matched without regard to case) and its procedure.
bool RegisterWindowClass(const char* className, WindowProcedure procedure);
// WinMain: creates the hidden main window of a registered class; the handle, or nullptr.
// Texts are KS X 1001.
void* CreateMainWindow(const char* className, const char* title, int width, int height);
// tests: a main window without a class (its events get the default procedure).
bool CreateMainWindow(const char* title, int width, int height);
// WinMain: the main window's handle while it exists, else nullptr.
void* MainWindowHandle();
// WinMain: shows the window, raises it and gives it the focus.
void ShowMainWindow();
// SetupDisplay: a 640x480 client area at the top-left (windowed) or the full desktop.
void SetWindowMode(bool fullScreen);
// WM_CLOSE: destroys the window and drops its pending events; the window's procedure hears
// Destroy at once (a window without a class leaves a Destroy event in the queue instead).
void DestroyMainWindow();
bool MainWindowExists();

// message loop: the next event without removing it; false when none is pending, after the
// idle wait.
bool PeekEvent(Event* event);
// the game's pacing, on a pass whose frame is not due: nothing is due before timeMs, so the next
// idle wait may last until then instead of 1 ms (on the real backend; events, due timers and
// kLongestIdleMs end it sooner). Each pass says it again; a pass that does not waits 1 ms.
void NothingDueUntil(uint32_t timeMs);
constexpr uint32_t kLongestIdleMs = 10;
// tests: the clock reading the next idle wait lasts until.
uint32_t IdleWakeTime();
// message loop: removes the next event; false for Quit (its exit code in event->code).
bool GetEvent(Event* event);
// message loop: hands an event to the procedure of the main window's class, or of the hidden
// window it is addressed to (wParam its code, lParam its value).
intptr_t DispatchEvent(const Event& event);
// window procedures: the default handling (Close destroys the window, the rest is ignored).
intptr_t DefaultWindowProcedure(void* window, EventKind message, uint32_t wParam, intptr_t lParam);
// WM_DESTROY: queues Quit with an exit code.
void PostQuit(int code);

// ShowCursor: the system cursor's show counter; visible while it is 0 or more.
int ShowSystemCursor(bool show);
// The icon of a message box (Plain: none).
enum class MessageBoxKind { Plain, Information, Exclamation, Warning, Error };
// message boxes: modal, never dispatch events to a window procedure, also written to standard
// error with their kind; with KT_MESSAGE_BOXES=log the real backend shows none and answers as
// if confirmed. Texts are KS X 1001.
void ShowMessageBox(const char* text, const char* caption, MessageBoxKind kind);
// main: the same for the host's own texts (start errors naming paths), already UTF-8.
void ShowMessageBoxUtf8(const char* text, const char* caption, MessageBoxKind kind);
// EnableIme: switches the input method (text input) on or off; answers the previous state.
bool EnableTextInput(bool enable);

// music window fade: a timer that queues at most one pending Timer event per id.
void SetTimer(uint32_t id, uint32_t periodMs);
void KillTimer(uint32_t id);

// Hidden windows of a registered class, never shown (the music window). Their events are
// dispatched to their class's procedure; owner is recorded only.
// CreateMusicWindow: the procedure hears Create first; an answer of -1 refuses the window
// (nullptr). Also nullptr for an unknown class.
void* CreateHiddenWindow(const char* className, void* owner);
// DestroyMusicWindow: the procedure hears Destroy; the window's timers and queued events go.
bool DestroyHiddenWindow(void* window);
bool HiddenWindowExists(void* window);
// DestroyMusicWindow: forgets a class; false for an unknown one or while a window of it exists.
bool UnregisterWindowClass(const char* className);
// SendMessageA: calls the hidden window's procedure at once; 0 for a window that does not exist.
intptr_t SendWindowMessage(void* window, EventKind message, uint32_t wParam, intptr_t lParam);
// notifications (the CD's track end, the MIDI devices): queues an event for a hidden window;
// from another thread than the one that made the window, it is queued at the next pump.
void PostWindowEvent(void* window, EventKind kind, uint32_t code, int32_t value);
// music window fade: SetTimer for a hidden window; its Timer events are addressed to it.
void SetWindowTimer(void* window, uint32_t id, uint32_t periodMs);
void KillWindowTimer(void* window, uint32_t id);

}  // namespace platform
