// Process entry, the main window and its procedure, and the typed debug word.
#pragma once
#include <cstdint>

namespace kt {

extern void* MainWindow;
extern void* AppInstance;
extern uint32_t DebugLaunch;
extern uint32_t DebugMode;
extern char TypedLetters[8];

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);
void ToggleDebugWord(char c);

}  // namespace kt
