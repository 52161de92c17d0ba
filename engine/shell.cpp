/*
 * Starts the program, owns the main window and runs the loop that drives the game. WinMain refuses
 * a second instance, creates the window, picks full screen or windowed, sets up display and input,
 * then alternates between dispatching waiting events and single passes of RunGameMode. MainWndProc
 * turns closing into game exit, window destruction and a posted quit, and feeds typed characters
 * to ToggleDebugWord, which can flip DebugMode.
 */
#include "engine/shell.h"

#include <cstring>

#include "engine/blit16.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/utils.h"
#include "game/game_mode.h"
#include "game/launcher.h"
#include "platform/dialog.h"
#include "platform/window.h"

#ifndef KT_DEBUG_WORD
#error "KT_DEBUG_WORD must name the seven-letter debug word"
#endif

namespace kt {

namespace {

constexpr bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr bool IsSevenLetters(const char* word) {
  for (int i = 0; i < 7; ++i)
    if (!IsLetter(static_cast<unsigned char>(word[i]))) return false;
  return word[7] == '\0';
}

// Seven letters plus the NUL are 8 bytes, the size of DebugWord and of TypedLetters, so the two
// can be compared whole.
static_assert(sizeof(KT_DEBUG_WORD) == 8 && IsSevenLetters(KT_DEBUG_WORD),
              "the debug word is a word of exactly seven letters");

constexpr char kClassName[] = "KESTREL TEMPEST ∼바람의 서약∼";
constexpr char kTitle[] = "KESTREL TEMPEST";
constexpr int kStartFailed = 1;

unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Both texts equal without regard to case.
bool SameWord(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (Lower(static_cast<unsigned char>(*a)) != Lower(static_cast<unsigned char>(*b))) return false;
    if (*a == '\0') return true;
  }
}

}  // namespace

void* MainWindow = nullptr;
void* AppInstance = nullptr;
uint32_t DebugLaunch = 0;
uint32_t DebugMode = 0;
char TypedLetters[8] = {};
const char DebugWord[8] = KT_DEBUG_WORD;

// Keeps the last seven characters, oldest first: six move down one place and the new one takes
// index 6. Until seven have arrived the text starts with a NUL and matches nothing. Typing the
// word again flips DebugMode back.
void ToggleDebugWord(char c) {
  std::memmove(TypedLetters, TypedLetters + 1, 6);
  TypedLetters[6] = c;
  TypedLetters[7] = '\0';
  if (SameWord(DebugWord, TypedLetters)) DebugMode = 1 - DebugMode;
}

void RegisterMainClass(void*) { platform::RegisterWindowClass(kClassName, MainWndProc); }

intptr_t MainWndProc(void* window, platform::EventKind message, uint32_t wParam, intptr_t lParam) {
  switch (message) {
    case platform::EventKind::Close:
      // Dispatched by the message loop only, so this runs between two passes of the game.
      ExitGame();
      platform::DestroyMainWindow();
      return 0;
    case platform::EventKind::Destroy:
      platform::PostQuit(0);
      return 0;
    case platform::EventKind::Paint:
    case platform::EventKind::KeyDown:
      return 0;
    case platform::EventKind::Char: {
      unsigned char c = static_cast<unsigned char>(wParam & 0xFF);
      // Other characters are dropped without interrupting the word, while a space enters the
      // buffer and does interrupt it.
      if (!IsLetter(c) && c != ' ') return 0;
      ToggleDebugWord(static_cast<char>(c));
      return 1;
    }
    default:
      return platform::DefaultWindowProcedure(window, message, wParam, lParam);
  }
}

int WinMain(void* instance, void* previousInstance, const char*, int) {
  if (platform::AnotherInstanceRunning()) {
    ErrorPrint("%s is already running: this start ends\n", kTitle);
    return 0;
  }
  GetCpuType();
  if (!previousInstance) RegisterMainClass(instance);
  AppInstance = instance;
  MainWindow = platform::CreateMainWindow(kClassName, kTitle, 640, 480);
  if (!MainWindow) {
    platform::ShowMessageBox("윈도우를 작성할 수 없습니다．", "경고", platform::MessageBoxKind::Plain);
    return kStartFailed;
  }
  platform::ShowMainWindow();
  platform::ShowSystemCursor(false);

  ScreenWidth = 640;
  ScreenHeight = 480;
  ScreenDepth = 16;
  // Full screen is assumed; when DeveloperStartHeld answers true the game runs in a window and
  // DebugLaunch stays 1, otherwise it is cleared.
  DebugLaunch = 1;
  FullScreen = 1;
  if (platform::DeveloperStartHeld()) FullScreen = 0;
  if (FullScreen == 1) DebugLaunch = 0;
  // Only a windowed start needs the desktop itself to be 16 bits deep.
  if (FullScreen == 0 && !IsDesktopDepth(nullptr, 16)) {
    platform::ShowMessageBox("16BitsColor모드가 아닙니다．\n16BitsColor모드에서 재기동시켜 주십시오．", "경고",
                             platform::MessageBoxKind::Plain);
    return 0;
  }
  DebugMode = 0;

  if (!SetupDisplay(MainWindow)) {
    platform::ShowMessageBox("화면을 초기화할 수 없습니다．", "경고", platform::MessageBoxKind::Plain);
    ReleaseDisplay();
    platform::DestroyMainWindow();
    return kStartFailed;
  }
  InitInput(23);
  InitStub();
  EnableIme(0);

  // Events first (the launcher's own go to it); every idle turn is one pass of the game, which
  // paces itself.
  platform::Event event;
  for (;;) {
    if (platform::PeekEvent(&event)) {
      if (!platform::GetEvent(&event)) break;
      // The debug dialog is asked first; an event it takes must not be dispatched a second time.
      if (DebugDialog && platform::DialogTakesEvent(DebugDialog, event)) continue;
      platform::DispatchEvent(event);
    } else {
      RunGameMode();
    }
  }
  // The event still holds what GetEvent stopped on, and its code becomes the exit code.
  return static_cast<int>(event.code);
}

}  // namespace kt
