// Hooks between the common platform code and the two backends. Not for game code.
#pragma once
#include <cstdint>
#include <string>

#include "platform/display.h"
#include "platform/window.h"

namespace platform::detail {

// Common event queue, filled by the backends' pumps.
void QueueEvent(const Event& event);
PixelLayout CurrentLayout();

// Headless reset of the common window state, the cursor counter and the input method state.
void ResetWindowState();
int CursorCount();
bool TextInputEnabled();

namespace sdl {
bool AnotherInstance();
bool CreateWindow(const std::string& titleUtf8, int width, int height);
void ShowWindow();
void SetWindowMode(bool fullScreen);
void DestroyWindow();
void EnableTextInput(bool enable);
// Input: a point of the window (pixels) onto the 640x480 frame and back.
void WindowToFrame(int* x, int* y);
void FrameToWindow(int* x, int* y);
void PumpEvents(bool mayWait);
void ShowFrame(const uint16_t* pixels, int pitchBytes, int width, int height, PixelLayout layout);
void ShowMessageBox(const std::string& textUtf8, const std::string& captionUtf8);
void ShowCursor(bool visible);
uint32_t TimeMs();
void Sleep(uint32_t ms);
}  // namespace sdl

namespace headless {
uint32_t TimeMs();
void Sleep(uint32_t ms);
void IdlePass();  // one idle turn of the message loop: the clock moves 1 ms
void PumpEvents();
bool CreateWindow(const std::string& titleUtf8, int width, int height);
void SetWindowMode(bool fullScreen);
void ShowFrame(const uint16_t* pixels, int pitchBytes, int width, int height);
void LogMessageBox(const std::string& textUtf8, const std::string& captionUtf8);
int DesktopDepth();
bool AnotherInstance();
bool DeveloperStart();
bool DisplayOpenFails();
bool SettingsWriteFails();
int PitchPadding();
PixelLayout Layout();
// Display fault injection: the pending result for an operation (consumed), and restore failure.
Result TakeFault(int op);
bool RestoreFails();
}  // namespace headless

}  // namespace platform::detail
