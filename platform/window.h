// The one window, its events, message boxes, timers and the start options.
#pragma once
#include <cstdint>

namespace platform {

enum class EventKind { None, Close, Destroy, Quit, Char, KeyDown, Paint, Timer };

struct Event {
  EventKind kind = EventKind::None;
  uint32_t code = 0;  // Char: the character; KeyDown: scan code; Timer: id; Quit: exit code
};

// WinMain: true when another instance already holds the game's window.
bool AnotherInstanceRunning();
// WinMain: the developer start key held at start (KT_DEVELOPER_START=1).
bool DeveloperStartHeld();
// GetDesktopDepth: bits per pixel of the desktop (16 on the SDL backend, which converts frames).
int DesktopDepth();

// WinMain: creates the hidden-cursor main window; the title is KS X 1001 text.
bool CreateMainWindow(const char* title, int width, int height);
// SetupDisplay: a 640x480 client area at the top-left (windowed) or the full desktop.
void SetWindowMode(bool fullScreen);
// WM_CLOSE: destroys the window; a Destroy event follows.
void DestroyMainWindow();
bool MainWindowExists();

// message loop: the next event without removing it; false when none is pending.
bool PeekEvent(Event* event);
// message loop: removes the next event; false for Quit (its exit code in event->code).
bool GetEvent(Event* event);
// WM_DESTROY: queues Quit with an exit code.
void PostQuit(int code);

// ShowCursor: the system cursor's show counter; visible while it is 0 or more.
int ShowSystemCursor(bool show);
// message boxes: modal, never re-enter the game; texts are KS X 1001.
void ShowMessageBox(const char* text, const char* caption);

// music window fade: a timer that queues at most one pending Timer event per id.
void SetTimer(uint32_t id, uint32_t periodMs);
void KillTimer(uint32_t id);

}  // namespace platform
