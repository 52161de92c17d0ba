// Process entry, the main window and its procedure, and the typed debug word.
#pragma once
#include <cstdint>

#include "platform/window.h"

namespace kt {

extern void* MainWindow;
extern void* AppInstance;
extern uint32_t DebugLaunch;
extern uint32_t DebugMode;
extern char TypedLetters[8];
// The build's seven-letter debug word (KT_DEBUG_WORD); never shown.
extern const char DebugWord[8];

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);
void RegisterMainClass(void* instance);
intptr_t MainWndProc(void* window, platform::EventKind message, uint32_t wParam, intptr_t lParam);
void ToggleDebugWord(char c);

}  // namespace kt
