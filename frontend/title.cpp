/*
 * Runs the title screen: an intro, a menu of four items, the windows opened from it and a
 * fade-out. In each paced frame RunTitleMode reads the input, lets UpdateTitle change the state
 * and then has the result drawn. In SceneState, modeState 0 sets up, 1 runs and 2 frees; while
 * running, step selects intro, menu, fade-out or window, and stepFrames times it. The answer is -1
 * while the title goes on, otherwise SystemWindow.result or the value of a function key.
 */
#include "frontend/title.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/blit.h"
#include "engine/digit_font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "frontend/opening.h"
#include "frontend/scene.h"
#include "frontend/settings_window.h"
#include "frontend/title_windows.h"
#include "game/ev_game_commands.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"
#include "menus/menus.h"
#include "platform/input.h"

namespace kt {

int32_t TitleDrawCounter = 0;
// The state of F1 to F12 in the last frame, so that a held key counts once.
int32_t TitleKeysDown[12] = {};
int32_t TitleIntroCleared = 0;
uint32_t TitleNextFrame = 0;
int32_t TitleLeftByKey = 0;

namespace {

constexpr int kBackground = 0, kItems = 1, kLogo = 2;

void SetupTitlePointerAndKeys() {
  SetupSceneCursor();
  SetCursorVisible(1);
  SetupSceneKeys();
}

void SetupTitle() {
  SetupTitlePointerAndKeys();
  ResetSceneTimer();
  SceneState.stepFrames = 0;
  SceneState.step = 0;
  SceneState.surfaceChoice = 2;
  FreeMenuGraphics();
  LoadMenuGraphics();
}

void LoadTitleDigits() {
  LoadDigitFont();
  SetNumberStyle(10, 6, 1, 0);
}

void DrawLogo(uint16_t* pixels, BlitKey key, int blend, int tone) {
  DrawScenePictureRect(pixels, 80, 40, 0, 0, 500, 260, kLogo, key, blend, tone, 32, 0);
}
void DrawSubtitle(uint16_t* pixels, int blend, int tone) {
  DrawScenePictureRect(pixels, 336, 220, 200, 260, 300, 60, kLogo, 0, blend, tone, 32, 0);
}
void DrawGlow(uint16_t* pixels, int tone) {
  DrawScenePictureRect(pixels, 350, 244, 0, 260, 200, 60, kLogo, 0, 2, tone, 32, 0);
}
// Lit items lie 288 pixels further right in the picture. The screen places match the mouse regions
// of SetMenuRegions and must change together with them.
void DrawItem(uint16_t* pixels, int i, bool lit, int blend, int tone) {
  DrawScenePictureRect(pixels, 176, 300 + 40 * i, lit ? 288 : 0, 40 * i, 288, 40, kItems, 0, blend, tone, 32, 0);
}
void DrawBackground(uint16_t* pixels, int y, int blend, int tone) {
  DrawScenePicture(pixels, 0, y, kBackground, kBlitOpaque, blend, tone);
}

// Two copies of the background slide together, one down from -d and one up from d. From frame 16
// they overlap and are blended there. At frame 20, d is 160 and m is 320: rows 160 to 319 blend,
// and the rows from 320 come from the second copy alone.
void DrawIntro(uint16_t* pixels, int f) {
  if (f < 30) {
    const int d = (30 - f) * 16, m = std::max(d, 480 - d);
    // Early on the copies leave a gap, at frame 10 rows 160 to 319. One clear is enough, as the
    // gap only shrinks.
    if (!TitleIntroCleared) {
      ClearScreenRect(pixels, 0, 0, 640, 480);
      TitleIntroCleared = 1;
    }
    DrawBackground(pixels, -d, 0, 128);
    if (m - d > 0) DrawScenePictureRect(pixels, 0, d, 0, 0, 640, m - d, kBackground, kBlitOpaque, 3, 128, 32, 0);
    DrawScenePictureRect(pixels, 0, m, 0, m - d, 640, 480 - (m - d), kBackground, kBlitOpaque, 0, 128, 32, 0);
    return;
  }
  // Each ramp takes 16 frames: the logo from 30, the subtitle from 40, the items from 46.
  // Meanwhile the background tone drops from 128 towards the 64 that the menu uses, so the change
  // of step shows no jump.
  const int a = std::clamp(f - 30, 0, 16), b = std::clamp(f - 46, 0, 16), c = std::clamp(f - 40, 0, 16);
  if (b == 0) {
    DrawBackground(pixels, 0, 0, 128);
    DrawLogo(pixels, 0, 4, a * 8);
    DrawSubtitle(pixels, 4, c * 8);
  } else {
    DrawBackground(pixels, 0, 0, 128 - b * 4);
    DrawLogo(pixels, 0, 0, 128);
    DrawSubtitle(pixels, 4, c * 8);
    for (int i = 0; i < 4; ++i) DrawItem(pixels, i, false, 4, b * 8);
  }
}

bool KeyMoved() { return PressedInput.field[kInputUp] || PressedInput.field[kInputDown]; }

void UpdateMenu() {
  SystemWindowRecord& w = SystemWindow;
  // From -1, no item, either key leads to item 0.
  if (PressedInput.field[kInputUp])
    w.titleCursor = static_cast<int16_t>(std::max(w.titleCursor - 1, 0));
  else if (PressedInput.field[kInputDown])
    w.titleCursor = static_cast<int16_t>(std::min(w.titleCursor + 1, 3));
  // The pointer is moved along with the keys; otherwise the hover test of the next frame would
  // undo the choice.
  if (KeyMoved())
    MoveCursorToRegion(0, w.titleCursor);
  else
    w.titleCursor = static_cast<int16_t>(GetHoverRegion(-1));
  if (IsDecidePressed()) {
    switch (w.titleCursor) {
      case 0: OpenNewGameWindow(); break;
      case 1: OpenLoadWindow(); break;
      case 2: OpenSettingsWindow(); break;
      case 3: OpenQuitWindow(); break;
      default: break;
    }
  }
  if (SceneState.step == 1 && SceneState.elapsed > kTitleIdleMs) {
    EvFadeBgm(180, 30);
    SceneState.step = 2;
    w.result = 1;
  }
  // The step that follows must count from 0; the fade-out takes its tone from stepFrames.
  if (SceneState.step != 1) {
    ResetSceneTimer();
    SceneState.stepFrames = 0;
  }
}

void UpdateWindowStep() {
  const int step = SceneState.step;
  int answer = -1;
  switch (step) {
    case kNewGameStep: answer = RunNewGameWindow(); break;
    case kLoadStep: answer = RunLoadWindow(); break;
    case kSettingsStep: answer = RunSettingsWindow(); break;
    default: answer = RunQuitWindow(); break;
  }
  if (answer == -1) return;
  const int result = SystemWindow.result;
  // Only result 3 from the new game or load window, or 12 from the quit window, leaves the title.
  // Any other answer, and the settings window in every case, returns to the menu.
  const bool leave = ((step == kNewGameStep || step == kLoadStep) && result == 3) || (step == kQuitStep && result == 12);
  if (leave) {
    SceneState.step = 2;
    EvFadeBgm(180, 30);
  } else {
    SceneState.step = 1;
  }
  ResetSceneTimer();
  SceneState.stepFrames = 0;
}

void DrawTitleFrame(uint16_t* pixels) { DrawTitle(pixels); }

void SetMenuRegions() {
  ClearMouseRegionPage(0);
  for (int i = 0; i < 4; ++i) SetMouseRegion(0, i, 176, 300 + 40 * i, 288, 40, 1);
  SetMouseRegionPage(0);
}

// A title left by F10-F12 goes on where it was, but the modes in between set up the pointer,
// the keys, the digits and the mouse regions for themselves: the title's are set up again, and
// its idle limit starts afresh as on any return to the menu.
void ResumeTitle() {
  // The settings window shares the step with the modes in between (F3 on the field opens it):
  // a window step left behind with no window open is the menu again.
  if (SceneState.step >= kNewGameStep && SceneState.step <= kQuitStep && !SystemWindow.active) {
    SceneState.step = 1;
    SceneState.stepFrames = 0;
  }
  SetupTitlePointerAndKeys();
  LoadTitleDigits();
  // The game played in between may have left its menus anywhere: the next starts them clean.
  FreeMenuGraphics();
  LoadMenuGraphics();
  if (SceneState.step != 0) SetMenuRegions();  // the intro defines them at its end
  RestoreSystemWindowRegions();
  ResetSceneTimer();
}

// F10-F12 leave the title where it is, but an open window is closed: the next mode draws the
// whole screen, and the title comes back on its menu.
void LeaveTitleByKey() {
  // modeState stays 1 and the scene pictures stay loaded, so RunTitleMode can resume on this flag.
  TitleLeftByKey = 1;
  if (!SystemWindow.active) return;
  ResetSystemWindow();
  if (SceneState.step >= kNewGameStep && SceneState.step <= kQuitStep) {
    SceneState.step = 1;
    SceneState.stepFrames = 0;
  }
}

}  // namespace

void UpdateTitleMenu() {
  switch (SceneState.step) {
    case 0: {
      ImageRecord& bg = SceneState.pictures[kBackground];
      // stepFrames rises by one before each call, so 30 is met once, just when the sliding ends.
      // The toned palette then gives way to the saved one, 256 colours of 16 bits.
      if (SceneState.stepFrames == 30 && bg.palette) std::memcpy(bg.palette, SceneState.savedPalette, 512);
      if (SceneState.stepFrames > 61) {
        SceneState.step = 1;
        SceneState.stepFrames = 0;
        SetMenuRegions();
      }
      break;
    }
    case 1: UpdateMenu(); break;
    case 2:
      // The tone reaches 0 at frame 32, so the title ends one frame later. With modeState 2 the
      // next UpdateTitle frees everything and answers the result.
      if (SceneState.stepFrames > 32) {
        ClearMouseRegionPage(0);
        SceneState.step = 0;
        SceneState.modeState = 2;
      }
      break;
    case kNewGameStep:
    case kLoadStep:
    case kSettingsStep:
    case kQuitStep: UpdateWindowStep(); break;
    default: break;
  }
}

int UpdateTitle() {
  switch (SceneState.modeState) {
    case 0: {
      EndFieldMode();
      SetFrameRate(60);
      LoadTitleDigits();
      LoadScenePicture("title00.bmp", kBackground);
      ImageRecord& bg = SceneState.pictures[kBackground];
      if (bg.palette) {
        // The copy must be taken before toning, since the intro puts it back at frame 30.
        std::memcpy(SceneState.savedPalette, bg.palette, 512);
        MakeTonedPalette(bg.palette, SceneState.savedPalette, 64, 64, 64);
      }
      LoadScenePicture("title01.bmp", kItems);
      LoadScenePicture("title02.bmp", kLogo);
      SetScenePictureParams(kItems, 1, 400, 40);
      ResetSystemWindow();
      SetupTitle();
      TitleIntroCleared = 0;
      SceneState.modeState = 1;
      SceneState.brightness = 128;
      PlayBgm(3, 1, 180, 1);
      EvFadeBgm(255, 30);
      return -1;
    }
    case 1:
      ++SceneState.stepFrames;
      UpdateTitleMenu();
      return -1;
    default: {
      EvStopBgm();
      FreeScenePictures();
      FreeSystemPanels();
      FreeDigitFont();
      SceneState.modeState = 0;
      const int result = SystemWindow.result;
      SystemWindow.result = 0;
      return result;
    }
  }
}

void DrawTitle(uint16_t* pixels) {
  const int f = SceneState.stepFrames;
  switch (SceneState.step) {
    case 0: DrawIntro(pixels, f); break;
    case 1:
      DrawBackground(pixels, 0, 0, 64);
      DrawLogo(pixels, 0, 0, 128);
      DrawSubtitle(pixels, 0, 128);
      DrawGlow(pixels, std::min(f, 16) * 8);
      for (int i = 0; i < 4; ++i) DrawItem(pixels, i, i == SystemWindow.titleCursor, 0, 128);
      break;
    case 2: {
      // Falls from 128 at frame 0 to 0 at frame 32. The background gets half, so it begins at the
      // menu's 64.
      const int t = std::clamp((32 - f) * 4, 0, 128);
      DrawBackground(pixels, 0, 0, t / 2);
      DrawLogo(pixels, 0, 0, t);
      DrawSubtitle(pixels, 0, t);
      DrawGlow(pixels, t);
      for (int i = 0; i < 4; ++i) DrawItem(pixels, i, false, 0, t);
      break;
    }
    case kNewGameStep:
    case kQuitStep:
      DrawTitleBehindWindow(pixels);
      DrawYesNoWindow(pixels);
      break;
    case kLoadStep:
    case kSettingsStep:
      if (GetSystemWindowAnimLeft() != 0) DrawTitleBehindWindow(pixels);
      if (SceneState.step == kLoadStep)
        DrawLoadWindow(pixels);
      else
        DrawSettingsWindow(pixels);
      break;
    default: break;
  }
}

int RunTitleMode() {
  if (!PaceSceneFrame(&TitleNextFrame)) return -1;
  if (TitleLeftByKey) {
    TitleLeftByKey = 0;
    // Only a running title is resumed; in modeState 0 UpdateTitle does the whole setup itself.
    if (SceneState.modeState == 1) ResumeTitle();
  }
  CountSceneFps();
  ReadFrontEndInput();
  SelectCursorShape(17);
  int result = UpdateTitle();
  TickSoundFades();
  // Only drawing is skipped, never input or updates. With FrameSkip 0 each frame after the first
  // is drawn, with 1 every second one.
  if (TitleDrawCounter >= static_cast<int32_t>(SettingsBlock.FrameSkip) + 1) {
    // modeState is read after UpdateTitle, so the frame that freed the pictures passes false.
    DrawSceneSurface(SceneState.modeState == 1, DrawTitleFrame);
    PresentFrontEndFrame(1);
    TitleDrawCounter = 0;
  }
  ++TitleDrawCounter;
  bool pressed[12];
  for (int i = 0; i < 12; ++i) {
    const int32_t down = platform::KeyDownNow(platform::vk::F1 + i) ? 1 : 0;
    pressed[i] = down && !TitleKeysDown[i];
    TitleKeysDown[i] = down;
  }
  if (pressed[0]) SetFrameRate(15);
  if (pressed[1]) SetFrameRate(60);
  if (pressed[4]) SceneState.surfaceChoice = SceneState.surfaceChoice == 1 ? 2 : 1;
  // A function key replaces the answer of UpdateTitle; if several go down in one frame, the
  // highest wins.
  if (pressed[9]) result = 1;
  if (pressed[10]) result = 3;
  if (pressed[11]) result = 6;
  if (pressed[9] || pressed[10] || pressed[11]) LeaveTitleByKey();
  return result;
}

void ResetFrontEndScenes() {
  // Freed before SceneState is overwritten, because that record holds the pictures.
  FreeScenePictures();
  FreeSystemPanels();
  const SceneStateRecord fresh = [] {
    SceneStateRecord r = {};
    r.framePeriod = 10;
    r.surfaceChoice = 1;
    return r;
  }();
  SceneState = fresh;
  ResetSystemWindow();
  SystemWindow.titleCursor = -1;
  TitleDrawCounter = 0;
  std::fill(std::begin(TitleKeysDown), std::end(TitleKeysDown), 0);
  TitleIntroCleared = 0;
  TitleNextFrame = 0;
  TitleLeftByKey = 0;
  OpeningNextFrame = 0;
}

}  // namespace kt
