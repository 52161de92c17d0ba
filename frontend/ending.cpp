/*
 * Plays the ending as a timeline: backgrounds fade in turn while staff pictures scroll up, then a
 * closing and a final picture appear strip by strip. UpdateEnding loads the pictures, restarts the
 * timer, and later fades out and frees everything. The tone and position functions depend only on
 * their arguments and the constant tables, so each frame is worked out from SceneState.elapsed
 * alone. RunEndingMode ties updating and drawing together through RunFrontEndFrame.
 */
#include "frontend/ending.h"

#include <algorithm>
#include <cstdio>

#include "engine/blit.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "frontend/scene.h"
#include "game/sound_wrappers.h"
#include "platform/clock.h"

namespace kt {

uint32_t EndingNextFrame = 0;

// Each entry holds the time its picture enters at the bottom edge and a shift from x 220. The last
// starts after the scroll stops at 138000, so it never scrolls; the closing strips show it
// instead.
const StaffEntry StaffTable[kStaffCount] = {
    {0, -60},     {2000, 0},   {7000, 0},   {12000, 0},   {20000, 0},   {22000, 0},  {27000, 0},  {32000, 0},
    {40000, 0},   {45000, 0},  {48000, 0},  {51000, 0},   {54000, 0},   {60000, 0},  {68000, 0},  {78000, 0},
    {93000, 0},   {105000, 0}, {108000, 0}, {112000, 0},  {116000, -70}, {129000, 0}, {130000, -40}, {144000, -50},
};

namespace {

// Staff pictures take slots 0-23 and backgrounds 40-55. The closing slot is the last staff
// picture, not a separate load.
constexpr int kStaffSlot = 0, kBackgroundSlot = 40, kFinalSlot = 63, kClosingSlot = 23;
constexpr int kBackgroundCount = 16, kClosingStrips = 50, kFinalStrips = 16;
constexpr int64_t kBackgroundSpan = 9800;
constexpr int64_t kSkipFrom = 156000;

// Maps 0..span onto a tone of 0-128 and holds the ends: 1000 of 2000 gives 64.
int Ramp(int64_t v, int64_t span) { return static_cast<int>(std::clamp<int64_t>(v, 0, span) * 128 / span); }

bool SkipPressed() {
  for (int b = 1; b <= 3; ++b)
    if (HeldInput.field[InputButton(b)]) return true;
  return IsMouseButtonOnScreen(3) != 0;
}

void LoadPictures() {
  FreeScenePictures();
  char name[32];
  for (int j = 0; j < kStaffCount; ++j) {
    std::snprintf(name, sizeof name, "staff%02d.bmp", j);
    LoadScenePicture(name, kStaffSlot + j);
  }
  for (int n = 1; n <= kBackgroundCount; ++n) LoadEndingPicture(n, kBackgroundSlot + n - 1);
  LoadEndingPicture(99, kFinalSlot);
}

}  // namespace

void LoadEndingPicture(int n, int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "ed%02d.bmp", n);
  LoadScenePicture(name, slot);
}

int UpdateEnding() {
  switch (SceneState.step) {
    case 0:
      LoadPictures();
      AdvanceSceneStep(0, 1);
      SceneState.fadeStart = 0;
      PlayBgm(4, 0, 255, 1);
      ResetSceneTimer();
      SceneState.brightness = 128;
      return 0;
    case 1:
      // The ending does not finish by itself: it waits for a press after 156000, when every final
      // strip has reached full tone. Brightness then falls by one per update, 128 updates from
      // full to black.
      if (SceneState.elapsed > kSkipFrom && SceneState.fadeStart == 0 && SkipPressed()) SceneState.fadeStart = 1;
      if (SceneState.fadeStart != 0) {
        if (SceneState.brightness > 0) --SceneState.brightness;
        if (SceneState.brightness == 0) AdvanceSceneStep(0, 26);
      }
      return 0;
    default:
      SceneState.step = 0;
      FreeScenePictures();
      StopBgm();
      return 1;
  }
}

int UpdateEndingMode() {
  return UpdateFrontEndModeState(UpdateEnding);
}

int EndingBackgroundTone(int background, int64_t t) {
  if (background < 0 || background >= kBackgroundCount) return 0;
  // Holding time at 153000 keeps the last background, which starts at 147000, from ever reaching
  // its fade-out.
  const int64_t T = std::clamp<int64_t>(t, 0, 153000);
  const int64_t start = kBackgroundSpan * background;
  if (T < start) return 0;
  int a = Ramp(T - start, 2000);
  // The fade-out is looked at only once the fade-in is complete. Background 0 has tone 64 at 1000,
  // 128 in between, 64 again at 8800 and 0 at 9800, just as the next one begins.
  if (a == 128) a = Ramp(start + kBackgroundSpan - T, 2000);
  if (background == kBackgroundCount - 1 && a != 0)
    return T < 152000 ? a / 2 : 64 + static_cast<int>(std::clamp<int64_t>(T - 152000, 0, 1000) * 64 / 1000);
  return a;
}

bool StaffPictureStarted(int entry, int64_t t) {
  return entry >= 0 && entry < kStaffCount && StaffTable[entry].start < std::clamp<int64_t>(t, 0, 138000);
}

int StaffPictureY(int entry, int64_t t) {
  if (entry < 0 || entry >= kStaffCount) return 480;
  const int64_t T = std::clamp<int64_t>(t, 0, 138000);
  // Pictures rise one pixel per 30 time units: an entry starting at 2000 reaches y 0 at 16400.
  // With time held at 138000 the scroll stops, leaving the entry of 130000 at y 213 until
  // StaffPictureTone fades it.
  return static_cast<int>(480 - (T * 480 / 14400 - int64_t{StaffTable[entry].start} * 480 / 14400));
}

int StaffPictureTone(int64_t t) {
  return 128 - static_cast<int>(std::clamp<int64_t>(t - 145000, 0, 1000) * 128 / 1000);
}

int ClosingStripTone(int strip, int64_t t) {
  // The lead shrinks from 3000 for strip 0 to 60 for strip 49, so the picture sweeps in from the
  // left between 145000 and 148940. All strips are full by 149000, which lets the same sweep run
  // backwards in tone without a jump, ending at 152940.
  const int64_t lag = int64_t{kClosingStrips - strip} * 3000 / kClosingStrips;
  if (t > 149000) return 128 - Ramp(t - 152000 + lag, 1000);
  return Ramp(t - 148000 + lag, 1000);
}

int FinalStripTone(int strip, int64_t t) {
  // Strip 0 begins at 154000 and strip 15 at 154938, each taking 1000 to reach full tone.
  return Ramp(t - 155000 + int64_t{kFinalStrips - strip} * 1000 / kFinalStrips, 1000);
}

void DrawStaffRoll(uint16_t* pixels, int64_t t) {
  bool drawn = false;
  for (int i = 0; i < kBackgroundCount; ++i) {
    if (EndingBackgroundTone(i, t) == 0) continue;
    DrawScenePictureRect(pixels, 0, 0, 0, 0, 640, 480, kBackgroundSlot + i, kBlitOpaque, 0, EndingBackgroundTone(i, t),
                         32, 0);
    drawn = true;
  }
  // Between two backgrounds every tone is 0, so the screen must be cleared or the previous frame
  // would remain under the added pictures.
  if (!drawn) ClearScreenRect(pixels, 0, 0, 640, 480);
}

void DrawEndingPictures(uint16_t* pixels, int64_t t) {
  // Faded out, the added pictures would only cost time (and the add's rounding).
  const int staffTone = StaffPictureTone(t);
  for (int j = 0; j < kStaffCount && staffTone > 0; ++j)
    if (StaffPictureStarted(j, t))
      DrawScenePicture(pixels, 220 + StaffTable[j].xOffset, StaffPictureY(j, t), kStaffSlot + j, 0, 2, staffTone);
  for (int i = 0; i < kClosingStrips; ++i)
    if (const int tone = ClosingStripTone(i, t))
      DrawScenePictureRect(pixels, 170 + 8 * i, 240, 8 * i, 0, 8, 64, kClosingSlot, 0, 2, tone, 32, 0);
  for (int i = 0; i < kFinalStrips; ++i)
    if (const int tone = FinalStripTone(i, t))
      DrawScenePictureRect(pixels, 496 + 8 * i, 416, 8 * i, 0, 8, 48, kFinalSlot, 0, 2, tone, 32, 0);
}

void DrawEnding(uint16_t* pixels) {
  if (SceneState.step == 1) {
    DrawStaffRoll(pixels, SceneState.elapsed);
    DrawEndingPictures(pixels, SceneState.elapsed);
  } else {
    // Outside step 1 the pictures are not yet loaded or already being released, so only black is
    // drawn.
    ClearScreenRect(pixels, 0, 0, 640, 480);
  }
}

void DrawEndingFrame() { DrawSceneSurface(SceneState.modeState == 1, DrawEnding); }

int RunEndingMode() {
  // A fresh entry starts at once, whatever time an earlier run left behind.
  if (SceneState.modeState == 0) EndingNextFrame = platform::TimeMs() - 1;
  return RunFrontEndFrame(&EndingNextFrame, UpdateEndingMode, DrawEndingFrame);
}

}  // namespace kt
