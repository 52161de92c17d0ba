/*
 * Runs the field as a three-step machine: RunFieldMode sets it up, runs one timed frame a call,
 * then tears it down and returns the number of the next game mode. FieldFrame lets a frame through
 * only when its time has come, then reads the input, ticks the map's script, does the sub-state's
 * work, draws, and last looks at the function keys. FieldSubState ties these together, choosing
 * both the work in SubStateWork and the layers in DrawFieldFrame, so a new sub-state needs a case
 * in both. InitFieldMode must run before the first frame, because it clears FieldState and fills
 * it anew.
 */
#include "maps/field_mode.h"

#include <cstring>

#include "battle/tactical_frame.h"
#include "battle/tactical_input.h"
#include "engine/color_cycle.h"
#include "engine/digit_font.h"
#include "engine/display.h"
#include "engine/draw_image.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/shell.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "engine/window_box.h"
#include "frontend/title_windows.h"
#include "frontend/settings_window.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/slot_draw.h"
#include "game/actors.h"
#include "game/char_sprites.h"
#include "game/choice.h"
#include "game/ev_game_commands.h"
#include "game/ev_map_commands.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/message.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "game/transitions.h"
#include "game/visual.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"
#include "maps/field_render.h"
#include "maps/field_walk.h"
#include "maps/weather.h"
#include "menus/menus.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"

namespace kt {

uint32_t FieldSubState = 0;

namespace {

constexpr int kVkF1 = 0x70;
constexpr int kKeyboardAndMouse = 3;
constexpr int kJoystick = 1;

// 0 sets up, 1 runs frames, and any other value tears down and goes back to 0.
uint32_t FieldModeState = 0;
// Frames in a row that each input field has been held, for UpdateKeyRepeat; 0 when released.
uint32_t KeyRepeatCount[14] = {};
// State of F1 to F12 when FunctionKeys last ran, so that a held key counts as one press.
uint32_t FunctionKeysDown[12] = {};
// Set when the prompt's "return to the title" was taken; only then does the black screen leave.
bool PromptChoseTitle = false;
// The frame-rate meter's count and the time it started counting.
uint32_t MeterFrames = 0;
uint32_t MeterStart = 0;

bool KeyboardAndMouse() { return SettingsBlock.KeyMode == kKeyboardAndMouse; }

uint32_t Pressed(int button) { return PressedInput.field[InputButton(button)]; }

// The record that every field set-up starts from.
void ClearFieldState() {
  // The skin's pixels are freed first, since the reset below wipes the only pointer this record
  // holds to them.
  FreeImage(&FieldState.windowSkin);
  FieldState = {};
}

void BuildFacilityColours() {
  const PixelFormatRecord& f = PixelFormat;
  // The colours depend on the display's pixel layout, so they are built at run time. With 5-6-5
  // bits, red 31 << 11 and blue 31 give 0xF81F, and green 63 << 5 gives 0x07E0.
  FacilityMagenta = static_cast<uint16_t>((f.redMax << f.redShift) | (f.blueMax << f.blueShift));
  FacilityGreen = static_cast<uint16_t>(f.greenMax << f.greenShift);
}

// Each frame a 24x24 cell of "point.bmp": the eight walking arrows, the eight running arrows and
// the field's pointer.
void DefineFieldCursorShapes() {
  // Direction d takes row d of the picture, and its running arrow is shape d + 8. The pointer,
  // shape 17, comes from y 216, the tenth row of 24.
  for (int d = 0; d < 8; ++d) {
    ClearCursorShapes(d);
    DefineCursorCells(d, 12, 23, 6, 0, 24 * d, 4);
    ClearCursorShapes(8 + d);
    DefineCursorCells(8 + d, 12, 23, 6, 144, 24 * d, 2);
  }
  ClearCursorShapes(17);
  DefineCursorCells(17, 4, 4, 4, 0, 216, 4);
}

void UseKeyLayoutOfInputMode() {
  if (KeyboardAndMouse()) {
    SetCursorVisible(1);
    SetKeyConfig(static_cast<int>(SettingsBlock.KeyConfig));
  } else {
    SetCursorVisible(0);
    SetKeyConfig(static_cast<int>(SettingsBlock.PadConfig));
  }
}

// Counts the frames that pass FieldFrame's clock test, drawn or not. The rate is worked out once
// more than 1000 ms have gone by, which also rules out a division by zero: 31 frames in 1020 ms
// give 30.
void MeterFrameRate(uint32_t now) {
  ++MeterFrames;
  const uint32_t elapsed = now - MeterStart;
  if (elapsed > 1000) {
    FieldState.framesPerSecond = MeterFrames * 1000 / elapsed;
    MeterFrames = 0;
    MeterStart = now;
  }
}

// Sub-state 0's work.
void WalkingWork(int busy) {
  UpdateEventActors(static_cast<uint32_t>(busy));
  // The rest of the walking work still runs in this frame. Leaving sub-state 0 here also keeps
  // FunctionKeys from opening a second menu later in the same frame.
  if (!IsChoiceActive() && IsMenuPressed() && busy == 0) {
    OpenMenu(0);
    FieldState.WalkLock = 1;
    SetFieldSubState(9);
  }
  TickSoundFades();
  UpdateFade();
  UpdateColorCycles();
  PlaceFieldSprites();
  UpdateMenus();
  UpdateMemberShadows();
  UpdateMonsterShadows(1);
  UpdateMapObjectSprites();
  UpdateWeather();
  UpdateMessageKeys();
  StepChoiceOpen();
  ScrollMapBuffer();
  SPR_UpdateSpriteAnimes();
  UpdateFieldOcclusion(0);
  // FieldFrame sets the divisor to 1 before each sub-state's work, so frame skipping applies while
  // walking and nowhere else.
  FieldPacing.divisor = SettingsBlock.FrameSkip + 1;
}

// Sub-state 9: the command ring and the menus opened from it or by F1 and F2.
void CampMenuWork() {
  TickSoundFades();
  UpdateFade();
  UpdateColorCycles();
  PlaceFieldSprites();
  // The menus close themselves; this check, made before any input is passed on, notices it and
  // gives control back to walking.
  if (!IsMenuActive()) {
    SetFieldSubState(0);
    return;
  }
  UpdateMenuInput(HeldInput, PressedInput);
  // In display mode 1 DrawFieldFrame leaves out the map under an active menu, so the shadows, map
  // objects and occlusion need no update.
  if (GetDisplayMode() == 1) {
    UpdateMenus();
    PlaceMenuPartySprites();
    SPR_UpdateSpriteAnimes();
  } else {
    UpdateMenus();
    UpdateMemberShadows();
    UpdateMapObjectSprites();
    SPR_UpdateSpriteAnimes();
    UpdateFieldOcclusion(0);
  }
  // The field stays visible until the window animation has run out; from the next check on,
  // display mode 1 drops it.
  if (GetSystemWindowAnimLeft() == 0) SetDisplayMode(1);
}

void SubStateWork(int busy) {
  switch (FieldSubState) {
    case 0:
      WalkingWork(busy);
      break;
    // These show the facility or the slot machine, which DrawFieldFrame draws; only the fade
    // advances here.
    case 1: case 2: case 3: case 4:
      UpdateFade();
      break;
    case 7:
      UpdateFade();
      UpdateMessageKeys();
      StepChoiceOpen();
      break;
    case 8:
      // A result of -1 means the window is still open.
      if (RunSettingsWindow() != -1) SetFieldSubState(0);
      break;
    case 9:
      CampMenuWork();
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
    // The states are stored before the exit check below, so a key pressed in the leaving frame is
    // used up. Since this runs in sub-state 0 only, the comparison is with the last such frame,
    // not always the previous one.
    const uint32_t down = platform::KeyDownNow(kVkF1 + i) ? 1 : 0;
    pressed[i] = down && !FunctionKeysDown[i];
    FunctionKeysDown[i] = down;
  }
  // A frame in which the field leaves (for the title, a dungeon, the world map) reads the keys
  // but opens nothing: a menu or a prompt opened now would stand in the next mode.
  if (FieldState.FieldExitFlag) return;
  // F1 and F2 need an idle script. F3 and the title prompt do not, because FieldFrame holds the
  // script while their windows are open.
  if (pressed[0] && busy == 0) {
    OpenHotKeyMenu(4);
    SetFieldSubState(9);
  } else if (pressed[1] && busy == 0) {
    OpenHotKeyMenu(2);
    SetFieldSubState(9);
  } else if (pressed[2]) {
    OpenSettingsWindow();
    SetFieldSubState(8);
  } else if (!IsChoiceActive() && ChoiceBoxes.count == 0 && (pressed[3] || Pressed(9))) {
    // (boxes a script has just added, not yet sliding, are its own question: the prompt waits)
    EvAddChoice("타이틀로　돌아간다");
    // The order matters: RunReturnToTitlePrompt takes answer 0 as leaving and 1 as staying.
    EvAddChoice("게임을　계속한다");
    PromptChoseTitle = false;
    SetFieldSubState(10);
  }
}

// The map and its sprites under whatever a sub-state draws over them.
void DrawMapAndSprites() {
  DrawFieldScreen(FieldWorkSurface);
  SPR_DrawSprites();
}

}  // namespace

FieldStateRecord FieldState = {{}, 0, 0, 0, 0, 33, 0, {}, {}};
FieldPacingRecord FieldPacing = {10, 1, 1, 2};
// 1 asks for the video work surface, 2 for the one in system memory; InitFieldMode chooses 2.
int FieldSurfaceMode = 1;
// Chosen again by DrawFieldFrame at every draw, and null before the first one.
Surface* FieldWorkSurface = nullptr;
uint16_t FacilityMagenta = 0;
uint16_t FacilityGreen = 0;

// Returns -1 as long as the field goes on. The exit flag ends the frames in one call, and the next
// call tears down and looks up the mode: kind 3, requested by the title prompt, gives 2. A kind of
// 5 or more gives -1, with the state already back at 0 for a new set-up.
int32_t RunFieldMode() {
  switch (FieldModeState) {
    case 0:
      InitFieldMode();
      FieldModeState = 1;
      return -1;
    case 1:
      FieldFrame();
      if (FieldState.FieldExitFlag) {
        FieldState.FieldExitFlag = 0;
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
  // Whole milliseconds: 30 gives 33. Zero and negative rates are ignored, which avoids a division
  // by zero.
  if (fps > 0) FieldState.framePeriod = static_cast<uint32_t>(1000 / fps);
}

void InitFieldMode() {
  BuildFacilityColours();
  FieldPacing.borderRepaints = 2;
  // Must come before LoadWindowSkin and SetFieldFrameRate, whose results live in the record
  // cleared here.
  ClearFieldState();
  std::memset(KeyRepeatCount, 0, sizeof KeyRepeatCount);
  MeterFrames = 0;
  MeterStart = platform::TimeMs();
  LoadWindowSkin();
  SetSceneState(0);
  SetFieldFrameRate(30);
  SetWindowFrame(1, 0);
  UpdateFieldOcclusion(1);
  SetFieldSurfaceMode(2);
  ResetPartyOnMap();
  RedrawLifeBars();
  ResetChoices();
  ResetFacility();
  ClearColorCycles();
  LoadDigitFont();
  LoadMapScript();
  // The same area that GateFieldDraw copies to the screen inside the black borders.
  SetCursorClipRect(32, 16, 608, 464);
  LoadCursorPicture("grpdata.pac", "point.bmp");
  DefineFieldCursorShapes();
  UseKeyLayoutOfInputMode();
  SetFieldSubState(0);
}

int32_t FieldFrame() {
  const uint32_t now = platform::TimeMs();
  // The signed difference stays right when the millisecond counter wraps. A frame is due only once
  // the time is past next, hence the + 1 in the wait.
  if (static_cast<int32_t>(now - FieldPacing.next) <= 0) {
    platform::NothingDueUntil(FieldPacing.next + 1);
    return -1;
  }
  // Counted from now, so a late frame is not made up for by quicker ones. The divisor is the one
  // the last frame left: with 2, a period of 33 ms becomes 16, and GateFieldDraw draws every
  // second frame.
  FieldPacing.next = now + FieldState.framePeriod / (FieldPacing.divisor ? FieldPacing.divisor : 1);
  MeterFrameRate(now);
  ReadFieldInput();
  // Back to the plain pointer every frame; another shape has to be selected again after this.
  SelectCursorShape(17);
  // The map's script waits while the settings window or the return-to-title prompt is open: a
  // question, a message, a fade or a way out it reached meanwhile would take the window's keys
  // or the prompt's boxes or screen, or leave with them.
  const int held = EventScript.state == kScriptChained ? static_cast<int>(kScriptIdle) : EventScript.state;
  // While held, the script's present state stands in for the result of a tick, with a chained
  // script counted as idle.
  const int busy = FieldSubState == 8 || FieldSubState == 10 ? held : TickScript();
  if (!FieldState.holdFlag && !FieldState.FieldExitFlag) {
    FieldPacing.divisor = 1;
    SubStateWork(busy);
    GateFieldDraw();
    FieldState.holdFlag = 0;
  }
  ++FieldState.frameCounter;
  // The sub-state is read after the work, so a menu opened in this frame already shuts the
  // function keys out.
  if (FieldSubState == 0) FunctionKeys(busy);
  UpdateQuake();
  return -1;
}

// The counter restarts at 1 after a draw. With divisor 1 every call draws; with divisor 2 the next
// call only raises it to 2 and the one after draws.
void GateFieldDraw() {
  if (FieldPacing.drawCounter >= FieldPacing.divisor) {
    DrawFieldFrame();
    if (GetVisualState() == 0) {
      // The smaller copy below never touches the borders, so they are blackened on two draws and
      // then left alone. A full-screen visual overwrites them and so asks for two repaints again.
      if (FieldPacing.borderRepaints > 0) {
        --FieldPacing.borderRepaints;
        FillSurfaceRect(BackBuffer, 0, 0, 32, 480, 0);
        FillSurfaceRect(BackBuffer, 608, 0, 32, 480, 0);
        FillSurfaceRect(BackBuffer, 32, 0, 576, 16, 0);
        FillSurfaceRect(BackBuffer, 32, 464, 576, 16, 0);
      }
      BltFastClipped(BackBuffer, 32, 16, 576, 448, FieldWorkSurface, 32, 16, 0, nullptr);
    } else {
      FieldPacing.borderRepaints = 2;
      BltFastClipped(BackBuffer, 0, 0, 640, 480, FieldWorkSurface, 0, 0, 0, nullptr);
    }
    if (KeyboardAndMouse()) DrawCursor(BackBuffer);
    PresentFrame(MainWindow, BackBuffer);
    FieldPacing.drawCounter = 0;
  }
  ++FieldPacing.drawCounter;
}

void DrawFieldFrame() {
  // Falls back to system memory when there is no video surface.
  FieldWorkSurface = FieldSurfaceMode == 1 && VideoWorkSurface ? VideoWorkSurface : SystemWorkSurface;
  SPR_SetSpriteSurface(FieldWorkSurface);
  const int qx = QuakeState.offsetX, qy = QuakeState.offsetY;
  SPR_SetSpriteClipRect(32 + qx, 16 + qy, 608 + qx, 464 + qy);
  // The edges uncovered by the quake are blackened, as the map no longer covers them. For an
  // offset of 5 the left strip is 37 wide and the right one starts at 613 with 27, which together
  // with the 576 between them fill 640.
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
      // An active menu hides weather, visual, messages and choices, and in display mode 1 the map
      // as well.
      if (IsMenuActive()) {
        if (GetDisplayMode() != 1) DrawMapAndSprites();
        DrawMenus(FieldWorkSurface);
      } else {
        DrawMapAndSprites();
        DrawWeather(FieldWorkSurface);
        DrawVisual(FieldWorkSurface);
        DrawMenus(FieldWorkSurface);
        DebugTweakKeys();
        UpdateMessageWindow(FieldWorkSurface);
        DrawChoices(FieldWorkSurface);
      }
      break;
    case 1:
      DrawMapAndSprites();
      UpdateMessageWindow(FieldWorkSurface);
      DrawChoices(FieldWorkSurface);
      DrawFacility(FieldWorkSurface);
      break;
    // Sub-states 2 and 4 draw their screen alone, where 1 and 3 keep the map, messages and choices
    // beneath it.
    case 2:
      DrawFacility(FieldWorkSurface);
      break;
    case 3:
      DrawMapAndSprites();
      UpdateMessageWindow(FieldWorkSurface);
      DrawChoices(FieldWorkSurface);
      DrawSlotMachineFrame(FieldWorkSurface);
      break;
    case 4:
      DrawSlotMachineFrame(FieldWorkSurface);
      break;
    case 7:
      DrawVisual(FieldWorkSurface);
      UpdateMessageWindow(FieldWorkSurface);
      DrawChoices(FieldWorkSurface);
      break;
    case 8:
    case 10:
      DrawMapAndSprites();
      DrawMenus(FieldWorkSurface);
      DrawSettingsWindowInGame(FieldWorkSurface);
      DrawChoices(FieldWorkSurface);
      break;
    // Nothing is drawn, so GateFieldDraw shows what the surface already holds.
    default:
      break;
  }
}

int32_t EndFieldMode() {
  FreeWindowSkin();
  // The script stops before the map and the actors are freed, so that it does not outlive them.
  StopEventScript();
  FreeEventMap();
  FreeAllFieldActors();
  FreeDigitFont();
  return -1;
}

void RunReturnToTitlePrompt() {
  // The script's own choice commands wait while the prompt holds the boxes (EvGetChoice).
  const int c = UpdateChoice();
  if (c == 0) {
    // The sub-state stays 10 during the fade: SubStateWork advances it before each call here, and
    // the last branch leaves once red has reached 0.
    FadeToColour(0, 0, 0, 30);
    SetLifeBarsVisible(0);
    OpenMessage(kNoSpeaker, kNoFace, 0, 0, 0);
    PromptChoseTitle = true;
  } else if (c == 1) {
    SetFieldSubState(0);
  } else if (c == -1 && PromptChoseTitle && FieldFade.r == 0) {
    // Only a taken choice leaves: a screen a script holds black is not an answer.
    PromptChoseTitle = false;
    // Sub-state 0 lets FunctionKeys run once more in this frame, but the exit flag set next keeps
    // it from opening anything.
    SetFieldSubState(0);
    FieldState.FieldExitFlag = 1;
    RequestTransition(3, 0, 0, 0, 0, 0);
  }
}

void ReadFieldInput() {
  if (SettingsBlock.KeyMode == kKeyboardAndMouse) {
    SnapshotKeyboard();
    ReadKeyboardHeld(&HeldInput);
    ReadKeyboardPressed(&PressedInput);
    PollMouse();
    UpdateMouseState();
  } else if (SettingsBlock.KeyMode == kJoystick) {
    SnapshotKeyboard();
    ReadRemappedPad(&HeldInput, &PressedInput);
  }
  // Comes last because the repeat works on the fields just read.
  UpdateKeyRepeat();
}

void UpdateKeyRepeat() {
  // The wait before a held key repeats. With KeyWait 0, d is 2: the key fires on the first held
  // frame, rests for two, then fires on every frame from the fourth.
  const uint32_t d = SettingsBlock.KeyWait == 0 ? 2 : SettingsBlock.KeyWait == 1 ? 4 : 6;
  for (int i = 0; i < kInputFields; ++i) {
    uint32_t& c = KeyRepeatCount[i];
    if (HeldInput.field[i]) {
      FieldState.KeyRepeat[i] = (c == 0 || c > d) ? 1 : 0;
      ++c;
    } else {
      FieldState.KeyRepeat[i] = 0;
      c = 0;
    }
  }
}

// Game mode 2 takes the keys and the mouse whatever input device is set; elsewhere the mouse
// counts only in keyboard and mouse mode.
int IsDecidePressed() {
  const bool buttons = Pressed(1) || Pressed(3);
  // The left button decides wherever the pointer is.
  if (GetGameMode() == 2 || KeyboardAndMouse()) return buttons || GetMouseButton(3) ? 1 : 0;
  if (SettingsBlock.KeyMode == kJoystick) return buttons ? 1 : 0;
  return 0;
}

int IsCancelPressed() {
  // When both are pressed in one frame, decide wins.
  if (IsDecidePressed()) return 0;
  if (GetGameMode() == 2 || KeyboardAndMouse()) return Pressed(2) || IsMouseButtonOnScreen(2) ? 1 : 0;
  if (SettingsBlock.KeyMode == kJoystick) return Pressed(2) ? 1 : 0;
  return 0;
}

// Mouse button 2 serves for cancel too, so a caller that checks both has to settle which comes
// first.
int IsMenuPressed() {
  if (KeyboardAndMouse()) return Pressed(6) || IsMouseButtonOnScreen(2) ? 1 : 0;
  if (SettingsBlock.KeyMode == kJoystick) return Pressed(6) ? 1 : 0;
  return 0;
}

int IsAnyButtonPressed() {
  if (SettingsBlock.KeyMode == kJoystick && GetGameMode() != 2) return 0;
  return Pressed(1) || Pressed(3) || Pressed(2) ? 1 : 0;
}

void ApplySettings() {
  SaveSettings();
  if (SettingsBlock.MusicSwitch)
    PlayBgm(0, 1, 240, 2);
  else
    StopBgm();
  if (KeyboardAndMouse()) {
    SetCursorVisible(1);
    SetKeyConfig(static_cast<int>(SettingsBlock.KeyConfig));
  } else {
    // With a pad the pointer stays visible in game mode 2, where the decide and cancel checks
    // still take the mouse.
    SetCursorVisible(GetGameMode() == 2 ? 1 : 0);
    SetKeyConfig(static_cast<int>(SettingsBlock.PadConfig));
  }
}

void SetFieldSurfaceMode(int k) {
  if (k == 1 || k == 2) FieldSurfaceMode = k;
}

void SetLifeBarsVisible(int on) {
  // The bars can only be toggled, so this acts only on a difference; repeated calls with the same
  // value change nothing.
  if (IsMenuWindowOpen(kLifeBarMenu) != (on != 0 ? 1 : 0)) ToggleLifeBars();
}

void SetFieldSubState(int n) { FieldSubState = static_cast<uint32_t>(n); }

int GetFieldSubState() { return static_cast<int>(FieldSubState); }

void LoadWindowSkin() { LoadPackImage("grpdata.pac", "win.bmp", &FieldState.windowSkin); }

void FreeWindowSkin() { FreeImage(&FieldState.windowSkin); }

// Builds a panel in the caller's record, 4 pixels larger each way than the box. Nothing happens
// for a null panel or an empty size, and a failed allocation leaves the panel without pixels,
// which the caller can test.
void CreateWindowPanel(ImageRecord* panel, int x, int y, int w, int h, const ImageRecord* source, int mode) {
  if (!panel || w <= 0 || h <= 0) return;
  AllocImage16(w + 4, h + 4, panel);
  if (!panel->pixels) return;
  if (source && source->pixels && (mode == 0 || mode == 1)) {
    // Mode 1 takes x and y relative to the picture inside the black borders, so (10, 20) reads the
    // source from (42, 36); mode 0 uses them as they are. Other modes copy no background.
    const int sx = mode == 1 ? x + 32 : x, sy = mode == 1 ? y + 16 : y;
    DrawImage16(panel, 0, 0, source, sx, sy, w + 4, h + 4, kBlitOpaque, 0, 128, nullptr);
  }
  DrawWindowBox(panel, 0, 0, w, h, &FieldState.windowSkin, 0, 0, 255, 255, 255, 255, 1);
}

}  // namespace kt
