/*
 * Drives the frames of front-end scenes and draws their pictures. RunFrontEndFrame waits for the
 * frame time, then reads input, updates, draws and presents, in that order.
 * UpdateFrontEndModeState wraps a scene's timeline in setup and teardown. Both work on SceneState,
 * which holds the clock, the current step, the picture slots and the work surface.
 * DrawSceneSurface locks that surface and passes its pixels to a render callback, which can then
 * use the picture calls below, all counting on rows of 640 16-bit pixels.
 */
#include "frontend/scene.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "battle/tactical_input.h"
#include "engine/digit_font.h"
#include "engine/draw_image.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/shell.h"
#include "engine/sprite.h"
#include "engine/utils.h"
#include "engine/window_box.h"
#include "game/game_mode.h"
#include "game/settings.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace kt {

// These values hold until a scene sets its own: UpdateFrontEndModeState replaces the period, and
// SetupFrontEndScene picks surface 2.
SceneStateRecord SceneState = [] {
  SceneStateRecord s = {};
  s.framePeriod = 10;
  s.surfaceChoice = 1;
  return s;
}();

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr Rect kScreenClip = {0, 0, kWidth, kHeight};

// Answers null for a slot out of range, so each caller tests the result before using it.
ImageRecord* Slot(int slot) {
  if (slot < 0 || slot >= kScenePictureCount) {
    ErrorPrint("scene picture slot %d\n", slot);
    return nullptr;
  }
  return &SceneState.pictures[slot];
}

// Blend 0-3 through the tone path, 4 and above translucent at (128 - tone) / 4.
void DrawToned(uint16_t* pixels, int x, int y, const ImageRecord* picture, int sx, int sy, int w, int h,
               BlitKey key, int blend, int tone) {
  const int t = SceneTone(tone);
  if (blend >= 4) {
    // Level runs opposite to tone: 0 gives 32, 64 gives 16, 128 gives 0. Tones above 128 are held
    // at 0, since the formula would go negative.
    const int level = t > 128 ? 0 : (128 - t) / 4;
    DrawImageAlphaToScreen(pixels, x, y, picture, sx, sy, w, h, key, level);
  } else {
    DrawImageToScreen(pixels, x, y, picture, sx, sy, w, h, key, blend, t, nullptr);
  }
}

void DrawScaled(uint16_t* pixels, int x, int y, int sx, int sy, int w, int h, int cx, int cy,
                const ImageRecord* picture, BlitKey key, int blend, int tone, int percent) {
  // Only the destination is scaled. The source keeps its own w and h, so copies are needed for
  // ScaleRectAbout to change.
  int dx = x, dy = y, dw = w, dh = h;
  ScaleRectAbout(cx, cy, &dx, &dy, &dw, &dh, percent);
  DrawImageScaledToScreen(pixels, dx, dy, dw, dh, picture, sx, sy, w, h, key, blend, SceneTone(tone), &kScreenClip);
}

}  // namespace

// The period is whole milliseconds, rounded down: 61 frames a second gives 16. A rate of 0 or less
// keeps the old period and avoids dividing by zero.
void SetFrameRate(int fps) {
  if (fps > 0) SceneState.framePeriod = static_cast<int16_t>(1000 / fps);
}

void ResetSceneTimer() {
  SceneState.startTime = platform::TimeMs();
  SceneState.elapsed = 0;
}

// Thresholds count from the last ResetSceneTimer, not from the start of the step, so successive
// steps need rising values unless the timer is reset between them. One call moves at most one
// step.
void AdvanceSceneStep(uint32_t threshold, int next) {
  ++SceneState.stepFrames;
  if (SceneState.elapsed >= threshold) {
    SceneState.step = static_cast<uint8_t>(next);
    SceneState.stepFrames = 0;
    SceneState.stepDone = 0;
  }
}

void LoadScenePicture(const char* name, int slot) {
  if (ImageRecord* p = Slot(slot)) LoadPackImage("grpdata.pac", name, p);
}

void FreeScenePicture(int slot) {
  if (ImageRecord* p = Slot(slot)) FreeImage(p);
}

void FreeScenePictures() {
  for (ImageRecord& p : SceneState.pictures) FreeImage(&p);
}

// The layout is stored apart from the picture, so freeing a picture leaves it in place for the
// next one loaded into the slot.
void SetScenePictureParams(int slot, int direction, int frameWidth, int frameHeight) {
  if (slot < 0 || slot >= kScenePictureCount) return;
  SceneState.layout[slot] = {static_cast<int16_t>(direction), static_cast<int16_t>(frameWidth),
                             static_cast<int16_t>(frameHeight)};
}

// Any choice other than 1 or 2 keeps the surface already selected. The sprite code is pointed at
// the same surface so both draw to one target.
void SelectSceneSurface() {
  if (SceneState.surfaceChoice == 1)
    SceneState.workSurface = VideoWorkSurface;
  else if (SceneState.surfaceChoice == 2)
    SceneState.workSurface = SystemWorkSurface;
  SPR_SetSpriteSurface(SceneState.workSurface);
}

// A start time of 0 means the meter has not begun. The rate is renewed after more than a second:
// 62 frames in 1016 ms give 61. The product is 64-bit so that it cannot overflow.
void CountSceneFps() {
  const uint32_t now = platform::TimeMs();
  if (SceneState.meterTime == 0) SceneState.meterTime = now;
  ++SceneState.meterFrames;
  const uint32_t passed = now - SceneState.meterTime;
  if (passed > 1000) {
    SceneState.meterRate = static_cast<uint32_t>(uint64_t{SceneState.meterFrames} * 1000 / passed);
    SceneState.meterTime = now;
    SceneState.meterFrames = 0;
  }
}

// In any other key mode the held and pressed input keep their last values, while the mouse is
// still read.
void ReadFrontEndInput() {
  if (SettingsBlock.KeyMode == 3) {
    SnapshotKeyboard();
    ReadKeyboardHeld(&HeldInput);
    ReadKeyboardPressed(&PressedInput);
  } else if (SettingsBlock.KeyMode == 1) {
    SnapshotKeyboard();
    ReadRemappedPad(&HeldInput, &PressedInput);
  }
  PollMouse();
  UpdateMouseState();
}

// The cursor goes onto the back buffer after the copy, so it never marks the work surface. Game
// mode 2 shows it regardless of the argument; otherwise it needs both the argument and key mode 3.
void PresentFrontEndFrame(int cursor) {
  if (SceneState.workSurface) BltFastClipped(BackBuffer, 0, 0, kWidth, kHeight, SceneState.workSurface, 0, 0, 0, nullptr);
  if (GetGameMode() == 2 || (cursor && SettingsBlock.KeyMode == 3)) DrawCursor(BackBuffer);
  PresentFrame(MainWindow, BackBuffer);
}

void SetupSceneCursor() {
  SetCursorClipRect(0, 0, kWidth, kHeight);
  LoadCursorPicture("grpdata.pac", "point.bmp");
  // Each row is x, y, width and height: four 24 by 24 frames side by side.
  const int32_t frames[4][4] = {{0, 216, 24, 24}, {24, 216, 24, 24}, {48, 216, 24, 24}, {72, 216, 24, 24}};
  DefineCursorShape(17, 4, 4, 4, frames, 4);
  CursorShapes[17].frame = 0;  // the shape starts at its first frame
  CursorShapes[17].tick = 0;
}

void SetupSceneKeys() {
  const uint32_t preset = SettingsBlock.KeyMode == 3 ? SettingsBlock.KeyConfig : SettingsBlock.PadConfig;
  // A stored preset outside the table falls back to 0.
  SetKeyConfig(preset < kKeyPresetCount ? static_cast<int>(preset) : 0);
}

void SetupFrontEndScene() {
  SetupSceneCursor();
  SetupSceneKeys();
  ResetSceneTimer();
  SceneState.stepFrames = 0;
  SceneState.step = 0;
  SceneState.surfaceChoice = 2;
}

// A result of 0 means either that no frame was due or that the update is still running. The draw
// also runs on the pass where the update ends, so it must cope with pictures the update has just
// freed.
int RunFrontEndFrame(uint32_t* nextFrame, int (*update)(), void (*draw)()) {
  if (!PaceSceneFrame(nextFrame)) return 0;
  CountSceneFps();
  ReadFrontEndInput();
  const int result = update();
  draw();
  PresentFrontEndFrame(0);
  return result;
}

// Setup, timeline and teardown take separate passes. The timeline first runs on the pass after
// setup, and 1 is answered only from the teardown pass, which also returns the state to 0 so
// another scene can start.
int UpdateFrontEndModeState(int (*timeline)()) {
  switch (SceneState.modeState) {
    case 0:
      SetFrameRate(61);
      SetupFrontEndScene();
      LoadDigitFont();
      SetNumberStyle(10, 6, 1, 0);
      SceneState.modeState = 1;
      return 0;
    case 1:
      if (timeline()) SceneState.modeState = 2;
      return 0;
    default:
      FreeScenePictures();
      FreeDigitFont();
      SceneState.modeState = 0;
      return 1;
  }
}

int PaceSceneFrame(uint32_t* nextFrame) {
  const uint32_t now = platform::TimeMs();
  // The signed difference stays right when the millisecond counter wraps. A frame is due only once
  // the time is past the mark: for 1016, time 1016 still waits and 1017 runs, hence the plus 1
  // below.
  if (static_cast<int32_t>(now - *nextFrame) <= 0) {
    platform::NothingDueUntil(*nextFrame + 1);
    return 0;
  }
  *nextFrame = now + static_cast<uint32_t>(SceneState.framePeriod);
  // Elapsed time is refreshed only here, so a whole frame sees one value. The next mark is counted
  // from now, so a late frame is not made up by a burst.
  SceneState.elapsed = now - SceneState.startTime;
  return 1;
}

void DrawSceneSurface(bool draw, void (*render)(uint16_t* pixels)) {
  SelectSceneSurface();
  if (!SceneState.workSurface) return;
  SurfaceDesc desc;
  if (LockSurface(SceneState.workSurface, &desc) != 0) return;
  if (draw && desc.lpSurface && desc.dwWidth >= kWidth && desc.dwHeight >= kHeight) {
    auto* memory = static_cast<uint16_t*>(desc.lpSurface);
    // The pitch is in bytes, and two bytes make one pixel.
    const int pitch = desc.lPitch / 2;
    if (pitch == kWidth) {
      render(memory);
    } else if (pitch > kWidth) {
      // The draws take rows 640 pixels apart: a padded surface is drawn through a copy.
      static std::vector<uint16_t> copy;
      copy.resize(static_cast<size_t>(kWidth) * kHeight);
      // The current contents are copied in first, because a render that paints only part of the
      // screen would otherwise write back stale pixels from the previous use of the buffer.
      for (int y = 0; y < kHeight; ++y)
        std::memcpy(&copy[static_cast<size_t>(y) * kWidth], memory + static_cast<ptrdiff_t>(y) * pitch, kWidth * 2);
      render(copy.data());
      for (int y = 0; y < kHeight; ++y)
        std::memcpy(memory + static_cast<ptrdiff_t>(y) * pitch, &copy[static_cast<size_t>(y) * kWidth], kWidth * 2);
    }
  }
  // Reached on every path after a successful lock, including when nothing was drawn.
  UnlockSurface(SceneState.workSurface);
}

void ClearScreenRect(uint16_t* pixels, int x, int y, int w, int h) {
  if (w < 0 || h < 0) return;
  if (x == 0 && y == 0 && w == kWidth && h == kHeight) {
    std::memset(pixels, 0, static_cast<size_t>(kWidth) * kHeight * 2);
    return;
  }
  // Cut to the screen: the rectangles come from the scenes' own arithmetic.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // For x -10 and w 30, x0 is 0 and x1 is 20, so 20 pixels are cleared per row. A rectangle wholly
  // off the side gives x1 below x0, and the test in the loop stops that negative width from
  // becoming a huge size.
  const int x1 = std::min(x + w, kWidth), y1 = std::min(y + h, kHeight);
  for (int j = y0; j < y1; ++j)
    if (x1 > x0) std::memset(pixels + static_cast<ptrdiff_t>(j) * kWidth + x0, 0, static_cast<size_t>(x1 - x0) * 2);
}

void FillSceneRect(uint16_t* pixels, int x, int y, int w, int h, int mode, int r, int g, int b) {
  FillScreenRect(pixels, x, y, w, h, MakeColor(r, g, b), mode, 32, nullptr);
}

void DrawScenePicture(uint16_t* pixels, int x, int y, int slot, BlitKey key, int blend, int tone) {
  const ImageRecord* p = Slot(slot);
  if (!p || !p->pixels) return;
  DrawToned(pixels, x, y, p, 0, 0, p->width, p->height, key, blend, tone);
}

// Grey below 32 or a nonzero invert recolours the picture's own palette for this one draw. Grey is
// built from the saved colours and inversion then works on that result, so the two combine. The
// saved palette must be put back before leaving, or later draws of the slot would keep the tint.
void DrawScenePictureRect(uint16_t* pixels, int x, int y, int sx, int sy, int w, int h, int slot, BlitKey key,
                          int blend, int tone, int grey, int invert) {
  ImageRecord* p = Slot(slot);
  if (!p || !p->pixels || !p->palette) return;
  const bool recolour = grey < 32 || invert;
  uint16_t kept[256];
  if (recolour) {
    std::memcpy(kept, p->palette, sizeof kept);
    if (grey < 32) MakeGreyPalette(p->palette, kept, std::max(grey, 0));
    if (invert) MakeInvertedPalette(p->palette, p->palette);
  }
  DrawToned(pixels, x, y, p, sx, sy, w, h, key, blend, tone);
  if (recolour) std::memcpy(p->palette, kept, sizeof kept);
}

void DrawScenePictureScaled(uint16_t* pixels, int x, int y, int cx, int cy, int slot, BlitKey key, int blend,
                            int tone, int percent) {
  const ImageRecord* p = Slot(slot);
  if (!p || !p->pixels) return;
  DrawScaled(pixels, x, y, 0, 0, p->width, p->height, cx, cy, p, key, blend, tone, percent);
}

void DrawScenePictureRectScaled(uint16_t* pixels, int x, int y, int sx, int sy, int w, int h, int cx, int cy,
                                int slot, BlitKey key, int blend, int tone, int percent) {
  const ImageRecord* p = Slot(slot);
  if (!p || !p->pixels) return;
  DrawScaled(pixels, x, y, sx, sy, w, h, cx, cy, p, key, blend, tone, percent);
}

// Needs SetScenePictureParams for the slot first. Direction 0 steps across the picture, any other
// value down it: frame 3 of width 64 starts at x 192, y 0.
void DrawScenePictureFrame(uint16_t* pixels, int x, int y, int slot, BlitKey key, int blend, int tone, int frame) {
  const ImageRecord* p = Slot(slot);
  if (!p || !p->pixels || frame < 0) return;
  const ScenePictureLayout& l = SceneState.layout[slot];
  const int sx = l.direction == 0 ? frame * l.frameWidth : 0;
  const int sy = l.direction == 0 ? 0 : frame * l.frameHeight;
  DrawToned(pixels, x, y, p, sx, sy, l.frameWidth, l.frameHeight, key, blend, tone);
}

}  // namespace kt
