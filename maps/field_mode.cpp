#include "maps/field_mode.h"

#include <cstring>

#include "engine/display.h"
#include "engine/draw_image.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "engine/color_cycle.h"
#include "engine/shell.h"
#include "frontend/frontend.h"
#include "game/choice.h"
#include "game/ev_game_commands.h"
#include "game/ev_map_commands.h"
#include "game/event_glue.h"
#include "game/message.h"
#include "game/settings.h"
#include "game/transitions.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"
#include "maps/field_render.h"
#include "menus/menus.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace kt {

namespace {

uint32_t FieldSubState = 0;
uint32_t FieldModeState = 0;
uint32_t KeyRepeatCount[14] = {};
uint32_t FunctionKeysDown[12] = {};
bool PromptChoseTitle = false;
constexpr int kVkF1 = 0x70;

// Sub-state 0's work.
void WalkingWork(int busy) {
  UpdateEventActors(static_cast<uint32_t>(busy));
  if (!IsChoiceActive() && IsMenuPressed() && busy == 0) {
    OpenMenu(0);
    WalkLock = 1;
    SetFieldSubState(9);
  }
  TickSoundFades();
  UpdateFade();
  UpdateColorCycles();
  UpdateMenus();
  UpdateMapObjectSprites();
  UpdateMessageKeys();
  StepChoiceOpen();
  ScrollMapBuffer();
  SPR_UpdateSpriteAnimes();
  FieldPacing.divisor = SettingsBlock.FrameSkip + 1;
}

void SubStateWork(int busy) {
  switch (FieldSubState) {
    case 0:
      WalkingWork(busy);
      break;
    case 1: case 2: case 3: case 4:
      UpdateFade();
      break;
    case 7:
      UpdateFade();
      UpdateMessageKeys();
      StepChoiceOpen();
      break;
    case 8:
      if (RunSettingsWindow() != -1) SetFieldSubState(0);
      break;
    case 9:
      TickSoundFades();
      UpdateFade();
      UpdateColorCycles();
      if (IsMenuActive()) {
        UpdateMenus();
        UpdateMapObjectSprites();
        SPR_UpdateSpriteAnimes();
      } else {
        SetFieldSubState(0);
      }
      break;
    case 10:
      StepChoiceOpen();
      UpdateFade();
      RunReturnToTitlePrompt();
      break;
    default:
      break;
  }
}

void FunctionKeys(int busy) {
  bool pressed[12];
  for (int i = 0; i < 12; ++i) {
    const uint32_t down = platform::KeyDownNow(kVkF1 + i) ? 1 : 0;
    pressed[i] = down && !FunctionKeysDown[i];
    FunctionKeysDown[i] = down;
  }
  if (pressed[0] && busy == 0) {
    OpenHotKeyMenu(4);
    SetFieldSubState(9);
  } else if (pressed[1] && busy == 0) {
    OpenHotKeyMenu(2);
    SetFieldSubState(9);
  } else if (pressed[2]) {
    OpenSettingsWindow();
    SetFieldSubState(8);
  } else if (!IsChoiceActive() && (pressed[3] || PressedInput.field[InputButton(9)])) {
    EvAddChoice("타이틀로　돌아간다");
    EvAddChoice("게임을　계속한다");
    PromptChoseTitle = false;
    SetFieldSubState(10);
  }
}

}  // namespace

int16_t FieldHoldFlag = 0;
uint32_t KeyRepeat[14] = {};
ImageRecord WindowSkin = {};
FieldPacingRecord FieldPacing = {10, 1, 1, 2, 33};
uint32_t FieldFrameCounter = 0;
int FieldSurfaceMode = 1;
Surface* FieldWorkSurface = nullptr;

int32_t RunFieldMode() {
  switch (FieldModeState) {
    case 0:
      InitFieldMode();
      FieldModeState = 1;
      return -1;
    case 1:
      FieldFrame();
      if (FieldExitFlag) {
        FieldExitFlag = 0;
        FieldModeState = 2;
      }
      return -1;
    default: {
      EndFieldMode();
      FieldModeState = 0;
      static const int32_t kNext[5] = {6, 3, 5, 2, 11};
      return TransitionRequest.kind < 5 ? kNext[TransitionRequest.kind] : -1;
    }
  }
}

void SetFieldModeState(int n) { FieldModeState = static_cast<uint32_t>(n); }

void SetFieldFrameRate(int fps) {
  if (fps > 0) FieldPacing.period = static_cast<uint32_t>(1000 / fps);
}

void InitFieldMode() {
  FieldPacing.borderRepaints = 2;
  std::memset(KeyRepeat, 0, sizeof KeyRepeat);
  std::memset(KeyRepeatCount, 0, sizeof KeyRepeatCount);
  FieldHoldFlag = 0;
  WalkLock = 0;
  FieldExitFlag = 0;
  FieldFrameCounter = 0;
  LoadWindowSkin();
  SetFieldFrameRate(30);
  SetWindowFrame(1, 0);
  SetFieldSurfaceMode(2);
  ResetPartyOnMap();
  ResetChoices();
  ClearColorCycles();
  LoadMapScript();
  SetFieldSubState(0);
}

int32_t FieldFrame() {
  const uint32_t now = platform::TimeMs();
  if (static_cast<int32_t>(now - FieldPacing.next) <= 0) return -1;
  FieldPacing.next = now + FieldPacing.period / (FieldPacing.divisor ? FieldPacing.divisor : 1);
  ReadFieldInput();
  SelectCursorShape(17);
  const int busy = TickScript();
  if (!FieldHoldFlag && !FieldExitFlag) {
    FieldPacing.divisor = 1;
    SubStateWork(busy);
    GateFieldDraw();
    FieldHoldFlag = 0;
  }
  ++FieldFrameCounter;
  if (FieldSubState == 0) FunctionKeys(busy);
  UpdateQuake();
  return -1;
}

void GateFieldDraw() {
  if (FieldPacing.drawCounter >= FieldPacing.divisor) {
    DrawFieldFrame();
    if (FieldPacing.borderRepaints > 0) {
      --FieldPacing.borderRepaints;
      FillSurfaceRect(BackBuffer, 0, 0, 32, 480, 0);
      FillSurfaceRect(BackBuffer, 608, 0, 32, 480, 0);
      FillSurfaceRect(BackBuffer, 32, 0, 576, 16, 0);
      FillSurfaceRect(BackBuffer, 32, 464, 576, 16, 0);
    }
    BltFastClipped(BackBuffer, 32, 16, 576, 448, FieldWorkSurface, 32, 16, 0, nullptr);
    if (SettingsBlock.KeyMode == 3) DrawCursor(BackBuffer);
    PresentFrame(MainWindow, BackBuffer);
    FieldPacing.drawCounter = 0;
  }
  ++FieldPacing.drawCounter;
}

void DrawFieldFrame() {
  FieldWorkSurface = FieldSurfaceMode == 1 && VideoWorkSurface ? VideoWorkSurface : SystemWorkSurface;
  SPR_SetSpriteSurface(FieldWorkSurface);
  const int qx = QuakeState.offsetX, qy = QuakeState.offsetY;
  SPR_SetSpriteClipRect(32 + qx, 16 + qy, 608 + qx, 464 + qy);
  if (qx != 0) {
    FillSurfaceRect(FieldWorkSurface, 0, 0, 32 + qx, 480, 0);
    FillSurfaceRect(FieldWorkSurface, 608 + qx, 0, 32 - qx, 480, 0);
  }
  if (qy != 0) {
    FillSurfaceRect(FieldWorkSurface, 0, 0, 640, 16 + qy, 0);
    FillSurfaceRect(FieldWorkSurface, 0, 464 + qy, 640, 16 - qy, 0);
  }
  switch (FieldSubState) {
    case 0:
    case 9:
      DrawFieldScreen(FieldWorkSurface);
      SPR_DrawSprites();
      DrawMenus(FieldWorkSurface);
      if (!IsMenuActive()) {
        UpdateMessageWindow(FieldWorkSurface);
        DrawChoices(FieldWorkSurface);
      }
      break;
    case 1:
    case 3:
      DrawFieldScreen(FieldWorkSurface);
      SPR_DrawSprites();
      UpdateMessageWindow(FieldWorkSurface);
      DrawChoices(FieldWorkSurface);
      break;
    case 7:
      UpdateMessageWindow(FieldWorkSurface);
      DrawChoices(FieldWorkSurface);
      break;
    case 8:
    case 10:
      DrawFieldScreen(FieldWorkSurface);
      SPR_DrawSprites();
      DrawMenus(FieldWorkSurface);
      DrawSettingsWindowInGame(FieldWorkSurface);
      DrawChoices(FieldWorkSurface);
      break;
    default:
      break;
  }
}

int32_t EndFieldMode() {
  FreeWindowSkin();
  StopEventScript();
  FreeEventMap();
  return -1;
}

void RunReturnToTitlePrompt() {
  const int c = UpdateChoice();
  if (c == 0) {
    FadeToColour(0, 0, 0, 30);
    SetLifeBarsVisible(0);
    PromptChoseTitle = true;
  } else if (c == 1) {
    SetFieldSubState(0);
  } else if (PromptChoseTitle && FieldFade.r == 0) {
    // Only a taken choice leaves: a screen a script holds black is not an answer.
    PromptChoseTitle = false;
    SetFieldSubState(0);
    FieldExitFlag = 1;
    RequestTransition(3, 0, 0, 0, 0, 0);
  }
}

void ReadFieldInput() {
  SnapshotKeyboard();
  ReadKeyboardHeld(&HeldInput);
  ReadKeyboardPressed(&PressedInput);
  UpdateMouseState();
  UpdateKeyRepeat();
}

void UpdateKeyRepeat() {
  const uint32_t d = SettingsBlock.KeyWait == 0 ? 2 : SettingsBlock.KeyWait == 1 ? 4 : 6;
  for (int i = 0; i < kInputFields; ++i) {
    uint32_t& c = KeyRepeatCount[i];
    if (HeldInput.field[i]) {
      KeyRepeat[i] = (c == 0 || c > d) ? 1 : 0;
      ++c;
    } else {
      KeyRepeat[i] = 0;
      c = 0;
    }
  }
}

int IsMenuPressed() { return PressedInput.field[InputButton(6)] ? 1 : 0; }

void SetFieldSurfaceMode(int k) {
  if (k == 1 || k == 2) FieldSurfaceMode = k;
}

void SetLifeBarsVisible(int on) {
  if (IsMenuWindowOpen(kLifeBarMenu) != (on != 0 ? 1 : 0)) ToggleLifeBars();
}

void SetFieldSubState(int n) { FieldSubState = static_cast<uint32_t>(n); }

int GetFieldSubState() { return static_cast<int>(FieldSubState); }

void LoadWindowSkin() { LoadPackImage("grpdata.pac", "win.bmp", &WindowSkin); }

void FreeWindowSkin() { FreeImage(&WindowSkin); }

}  // namespace kt
