/*
 * Runs the title's new-game, load and quit windows as a small state machine held in SystemWindow.
 * Opening one sets SceneState.step; the set-up pass then builds its panels and mouse regions, the
 * running passes slide it in and ask for a decision, and the close pass frees its panels and
 * pictures. One frame counter drives the motion: Progress turns it into a value that rises on
 * opening and falls after a decision, and the box positions and the tones of the title behind
 * follow from it. Drawing the load window also changes state: it takes the panel snapshots and
 * clears redraw, which the running pass waits for before accepting input.
 */
#include "frontend/title_windows.h"

#include <algorithm>
#include <cstdio>

#include "engine/digit_font.h"
#include "engine/draw_image.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "engine/window_box.h"
#include "frontend/scene.h"
#include "frontend/settings_window.h"
#include "game/characters.h"
#include "game/message.h"
#include "game/party.h"
#include "game/save.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"
#include "menus/menus.h"

namespace kt {

// Zero-filled apart from the cursors, where 0 would mean the first item and -1 means none.
SystemWindowRecord SystemWindow = [] {
  SystemWindowRecord w = {};
  w.titleCursor = -1;
  w.windowCursor = -1;
  w.layoutCursor = -1;
  return w;
}();
// Offsets out of 144, indexed by the slide index: 8 is fully out, 0 is settled. The steps shrink
// from 32 to 4, so an opening window slows down as it arrives and a closing one speeds up.
const int kWindowEase[9] = {0, 4, 12, 24, 40, 60, 84, 112, 144};

namespace {

constexpr int kFrameSlot = 30;     // "win.bmp" while a window is open
constexpr int kPortraitSlot = 10;  // "load00.bmp".. "load07.bmp"
constexpr int kCaptionSlot = 18;   // "load08.bmp"
constexpr int kPortraitCount = 8;

struct Box {
  int x, y, w, h;
};
constexpr Box kNewGameBox = {240, 220, 160, 64};
constexpr Box kQuitBox = {230, 220, 180, 64};
constexpr Box kLoadPanels[5] = {
    {40, 74, 332, 242}, {40, 324, 560, 132}, {380, 74, 220, 194}, {380, 276, 220, 40}, {260, 24, 120, 40}};
// Each load panel's slide: horizontal (1) or vertical (0), and its distance.
constexpr struct {
  // The sign gives the side a panel comes from. The second panel rests at x 40 with width 560 and
  // starts at 40 - 600 = -560, so its right edge is just at the screen's left border.
  int horizontal, distance;
} kLoadSlides[5] = {{0, -340}, {1, -600}, {1, 300}, {0, 200}, {0, 456}};

void FreePanel(SystemPanel& p) {
  FreeImage(&p.snapshot);
  FreeImage(&p.content);
  p.x = p.y = p.width = p.height = 0;
}

void SetPanel(int n, const Box& b) { SetSystemPanel(n, b.x, b.y, b.w, b.h); }

// Counts up without limit while the window is open, then down from 8 once decidedAt is set. With a
// choice at frame 20, frame 20 gives 8 and frame 28 gives 0. Callers clamp what they derive from
// it.
int Progress() {
  const SystemWindowRecord& w = SystemWindow;
  return w.decidedAt ? 8 - (w.frame - w.decidedAt) : w.frame;
}

// The transparent colour of the load list's content picture; the fill in SetupLoad and the blit in
// DrawLoadWindow must use the same value.
uint16_t ContentKey() { return PackChannels5(31, 0, 31); }

void DrawBox(uint16_t* pixels, int x, int y, int w, int h) { DrawSystemBox(pixels, x, y, w, h); }

// The close step: the pointer back on the title's page, the panels and pictures freed.
void CloseWindow() {
  // This resets the record and frees the panels but not the scene pictures, hence the two steps
  // after it.
  CloseSystemWindow();
  FreeScenePicture(kFrameSlot);
  for (int s = kPortraitSlot; s <= kCaptionSlot; ++s) FreeScenePicture(s);
}

// The common frame of the three windows; decide answers 0, 1 cancelled or 2 chosen.
int RunWindow(int kind, void (*setup)(), int (*decide)(), int chosenResult, bool yesNo) {
  SystemWindowRecord& w = SystemWindow;
  // The step check lets the title call each window's run function every frame; the ones whose turn
  // it is not return -1 and touch nothing.
  if (!w.active || SceneState.step != kind) return -1;
  switch (w.windowStep) {
    case 0:
      // Makes page 1 the active one, so the pointer is tested against the window's options and not
      // the title's items.
      SetMouseRegionPage(1);
      w.frame = 0;
      w.decidedAt = 0;
      w.redraw = 0;
      w.windowStep = 1;
      setup();
      LoadScenePicture("win.bmp", kFrameSlot);
      return -1;
    case 1: {
      const bool load = kind == kLoadStep;
      if (StepSystemWindowAnimation(load)) w.windowStep = 2;
      // No choice is taken before frame 9, when the slide has settled. The load window also waits
      // until its snapshots are drawn, because a decision starts the closing slide. Once decidedAt
      // is set, decide is not called again, so a choice acts once.
      if (!w.decidedAt && w.frame > 8 && !(load && w.redraw)) {
        const int d = decide();
        if (d == 1) {
          w.decidedAt = w.frame;
          // A cancel is recorded in result for the yes/no windows; the load window leaves result
          // as it was.
          if (yesNo) w.result = 2;
        } else if (d == 2) {
          w.decidedAt = w.frame;
          w.result = static_cast<int16_t>(chosenResult);
        }
      }
      return -1;
    }
    default:
      // Runs one pass after the closing slide ends. It sets step back to 0 and active to 0, so 0
      // is returned once per opening.
      CloseWindow();
      return 0;
  }
}

// Up and down within 0..last, the pointer following a key move; else the region under it.
void MoveWindowCursor(int last) {
  SystemWindowRecord& w = SystemWindow;
  if (PressedInput.field[kInputUp]) {
    w.windowCursor = static_cast<int16_t>(std::max(w.windowCursor - 1, 0));
    // Without this the next frame's hover test would read the region under the old pointer
    // position and undo the key move.
    MoveCursorToRegion(1, w.windowCursor);
  } else if (PressedInput.field[kInputDown]) {
    w.windowCursor = static_cast<int16_t>(std::min(w.windowCursor + 1, last));
    MoveCursorToRegion(1, w.windowCursor);
  } else {
    // Runs on every frame without a key move, so the cursor becomes -1 when the pointer is over no
    // option; the deciders must allow for that.
    w.windowCursor = static_cast<int16_t>(GetHoverRegion(-1));
  }
}

// 1 cancelled (option 1 or the cancel button), 2 yes.
int DecideYesNo() {
  MoveWindowCursor(1);
  if (IsDecidePressed()) {
    if (SystemWindow.windowCursor == 0) return 2;
    if (SystemWindow.windowCursor == 1) return 1;
    // Decide pressed with the pointer off both options: the window stays open.
    return 0;
  }
  if (IsCancelPressed()) {
    PointerBackToTitleItem();
    return 1;
  }
  return 0;
}

// The options' mouse regions of each window, on page 1.
void SetYesNoRegions(const Box& box, int optionX, int optionW) {
  // Each option is 24 high below an 8-pixel border: for the new-game box at y 220 the rows start
  // at 228 and 252, the same heights at which DrawYesNoWindow writes the text.
  for (int k = 0; k < 2; ++k) SetMouseRegion(1, k, optionX, box.y + 8 + 24 * k, optionW, 24, 1);
}
void SetNewGameRegions() { SetYesNoRegions(kNewGameBox, 248, 144); }
void SetQuitRegions() { SetYesNoRegions(kQuitBox, 238, 164); }
void SetSlotRegions() {
  for (int s = 0; s < kSaveSlotCount; ++s) SetMouseRegion(1, s, 48, 86 + 24 * s, 316, 24, 1);
}

void SetupNewGame() {
  SetPanel(0, kNewGameBox);
  SetNewGameRegions();
}
void SetupQuit() {
  SetPanel(0, kQuitBox);
  SetQuitRegions();
}

int DecideQuit() { return DecideYesNo(); }

void SetupLoad() {
  for (int n = 0; n < 5; ++n) SetPanel(n, kLoadPanels[n]);
  SetSlotRegions();
  ImageRecord& content = SystemWindow.panels[0].content;
  // Pixels left in the key colour stay see-through when the list is drawn. The slot titles are
  // written here once and the finished picture is reused each frame.
  std::fill_n(Pixels16(content), static_cast<size_t>(content.width) * content.height, ContentKey());
  for (int n = 0; n <= 8; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "load%02d.bmp", n);
    LoadScenePicture(name, kPortraitSlot + n);
    SetScenePictureParams(kPortraitSlot + n, 0, 40, 40);
  }
  // Must come before the title loop, which describes the slots from these headers.
  ReadSaveHeaders();
  for (int s = 0; s < kSaveSlotCount; ++s) {
    char text[128];
    const int used = GetSlotTitle(s, text, sizeof text);
    SetTextColour(used ? 0 : 1);
    DrawTaggedTextFit(Pixels16(content), 4, 6 + 24 * s, content.width, content.height, text);
  }
}

// A slide of the ease table for the distance d.
int Slide(int d) { return kWindowEase[SystemWindowSlide()] * d / 144; }

constexpr int kSmallDigits = 2;

void DrawSlotParty(uint16_t* pixels, const SaveHeader& h) {
  ImageRecord screen = ScreenImage(pixels);
  for (int k = 0; k < kRosterSlots; ++k) {
    const int c = h.characters[k];
    if (c == 0xFF) continue;
    // Two columns of four: roster place 5 lands at x 384 + 102 = 486, y 84 + 44 = 128.
    const int x = 384 + 102 * (k / 4), y = 84 + 44 * (k % 4);
    // Only the eight portraits exist; other bytes come from a damaged file.
    if (c < kPortraitCount) {
      // Each picture is held for four frames and member k runs k frames ahead, so the party does
      // not move in step. With stepFrames 10 and k 3: 13 / 4 = 3, frame 3.
      const int frame = static_cast<int>(((static_cast<uint32_t>(SceneState.stepFrames) + k) / 4) % 4);
      DrawScenePictureFrame(pixels, x, y, kPortraitSlot + c, 0, 0, 128, frame);
    }
    // Small digits: the rows stand 13 pixels apart beside the small glyphs.
    SetNumberStyle(10, 2, 0, 12);
    DrawNumber(&screen, x + 40, y, 0, -11);
    DrawNumber(&screen, x + 80, y, h.levels[k], kSmallDigits);
    SetNumberStyle(10, 3, 0, 0);
    DrawNumber(&screen, x + 60, y + 13, 0, -10);
    DrawNumber(&screen, x + 60, y + 26, 0, -10);
    SetNumberStyle(10, 3, 0, 3);
    DrawNumber(&screen, x + 70, y + 13, h.maxHp[k], kSmallDigits);
    DrawNumber(&screen, x + 70, y + 26, h.maxSp[k], kSmallDigits);
    SetNumberStyle(10, 3, 0, SlotPointsColour(h.hp[k], h.maxHp[k]));
    DrawNumber(&screen, x + 30, y + 13, h.hp[k], kSmallDigits);
    SetNumberStyle(10, 3, 0, SlotPointsColour(h.sp[k], h.maxSp[k]));
    DrawNumber(&screen, x + 30, y + 26, h.sp[k], kSmallDigits);
  }
}

void DrawSlotTime(uint16_t* pixels, const SaveHeader* h) {
  ImageRecord screen = ScreenImage(pixels);
  SetNumberStyle(12, 3, 0, 0);
  DrawNumber(&screen, 392, 284, 0, -3);
  if (h) {
    // Play time is in milliseconds: 3725000 gives 1 hour, 62 % 60 = 2 minutes and 3725 % 60 = 5
    // seconds.
    const uint32_t t = h->playTime;
    DrawNumber(&screen, 484, 284, static_cast<int>(t / 3600000), 0);
    SetNumberLayout(12, 2, 0);
    DrawNumber(&screen, 518, 284, 0, -2);
    DrawNumber(&screen, 530, 284, static_cast<int>((t / 60000) % 60), 3);
    DrawNumber(&screen, 554, 284, 0, -2);
    DrawNumber(&screen, 566, 284, static_cast<int>((t / 1000) % 60), 3);
  } else {
    SetNumberLayout(12, 2, 0);
    DrawNumber(&screen, 494, 284, 0, -7);
    DrawNumber(&screen, 518, 284, 0, -2);
    DrawNumber(&screen, 530, 284, 0, -7);
    DrawNumber(&screen, 554, 284, 0, -2);
    DrawNumber(&screen, 566, 284, 0, -7);
  }
}

void DrawCursorFrame(uint16_t* pixels, int page, int index) { DrawSystemCursorFrame(pixels, page, index); }

}  // namespace

void SetSystemPanel(int n, int x, int y, int w, int h) {
  SystemPanel& p = SystemWindow.panels[n];
  // Frees the old pictures first, so a panel can be defined again without losing them.
  FreePanel(p);
  p.x = x;
  p.y = y;
  p.width = w;
  p.height = h;
  AllocImage16(w, h, &p.snapshot);
  // Leaves 8 pixels of border on each side, so w and h must be above 16. The load list's panel at
  // (40, 74) therefore has its content drawn at (48, 82).
  AllocImage16(w - 16, h - 16, &p.content);
}

bool StepSystemWindowAnimation(bool redrawAt8) {
  SystemWindowRecord& w = SystemWindow;
  // With effects on, the close is over on the ninth frame after the choice: decided at 20, true at
  // 29. Frame 8 is the first settled one, so that is where the snapshot is asked for.
  if (!SettingsBlock.EffectSkip) {
    ++w.frame;
    if (redrawAt8 && w.frame == 8) w.redraw = 1;
    return w.decidedAt && w.frame > w.decidedAt + 8;
  }
  // With effects skipped the first pass jumps straight to the settled frame 8, still asking for
  // the snapshot, and the close ends on the first pass after the choice.
  if (w.frame < 8) {
    w.frame = 8;
    if (redrawAt8) w.redraw = 1;
  } else {
    ++w.frame;
  }
  return w.decidedAt && w.frame > w.decidedAt;
}

void CloseSystemWindow() {
  SystemWindowRecord& w = SystemWindow;
  SetMouseRegionPage(0);
  ClearMouseRegionPage(1);
  w.active = 0;
  w.frame = 0;
  w.decidedAt = 0;
  // The next opening relies on this 0 to go through set-up. The result is left alone, so it can
  // still be read after the close.
  w.windowStep = 0;
  FreeSystemPanels();
}

void DrawSystemBox(uint16_t* pixels, int x, int y, int w, int h) {
  ImageRecord screen = ScreenImage(pixels);
  DrawWindowBox(&screen, x, y, w, h, &SceneState.pictures[kFrameSlot], 0, 0, 255, 255, 255, 255, 1);
}

void DrawSystemCursorFrame(uint16_t* pixels, int page, int index) {
  int x = 0, y = 0, w = 0, h = 0;
  // A cursor of -1 or a region that is not defined draws nothing. The colour phase repeats every
  // 50 frames.
  if (index >= 0 && GetMouseRegion(page, index, &x, &y, &w, &h))
    DrawRainbowFrameToScreen(pixels, x, y, w, h, static_cast<int>(static_cast<uint32_t>(SceneState.stepFrames) % 50u), 2);
}

void PointerBackToTitleItem() {
  if (IsAnyButtonPressed() && SystemWindow.titleCursor >= 0) MoveCursorToRegion(0, SystemWindow.titleCursor);
}

int SlotPointsColour(int value, int maximum) {
  // Tested before zero, so 0 of 0 counts as full. With a maximum of 100, 19 gives colour 8 and 20
  // gives 5; below a maximum of 5 the quotient is 0 and colour 8 cannot occur.
  if (value == maximum) return 3;
  if (value == 0) return 2;
  if (value < maximum / 5) return 8;
  return 5;
}

// 8 at frame 0 and 0 from frame 8 on; after a choice it climbs back to 8. The clamp holds it
// inside kWindowEase.
int SystemWindowSlide() { return std::clamp(8 - Progress(), 0, 8); }

// With no window open the scene behind is drawn in full, as before a window's first frame.
int GetSystemWindowAnimLeft() {
  if (!SystemWindow.active) return 9;
  // Frame 8 must show the scene behind freshly drawn, since the snapshots are copied from that
  // screen.
  if (SystemWindow.redraw) return 1;
  return std::clamp(9 - Progress(), 0, 9);
}

void FreeSystemPanels() {
  for (SystemPanel& p : SystemWindow.panels) FreePanel(p);
}

void ResetSystemWindow() {
  // windowStep is tested as well as active, so a half-finished window is caught too. redraw and
  // result are cleared below because the close itself does not touch them.
  if (SystemWindow.active || SystemWindow.windowStep) CloseWindow();
  SystemWindow.redraw = 0;
  SystemWindow.result = 0;
  SystemWindow.windowCursor = -1;
}

namespace {
// Only marks the window as open: panels, regions and pictures follow in the first run pass, which
// depends on windowStep being 0. The step must equal the kind that the run function passes to
// RunWindow.
void OpenWindow(int step) {
  SceneState.step = static_cast<uint8_t>(step);
  SystemWindow.active = 1;
  SceneState.brightness = 128;
  SystemWindow.windowCursor = 0;
  ClearMouseRegionPage(1);
  ClearMouseRegionPage(2);
}
}  // namespace

void OpenNewGameWindow() { OpenWindow(kNewGameStep); }
void OpenLoadWindow() { OpenWindow(kLoadStep); }
void OpenSettingsWindow() { OpenWindow(kSettingsStep); }
void OpenQuitWindow() { OpenWindow(kQuitStep); }

void RestoreSystemWindowRegions() {
  const SystemWindowRecord& w = SystemWindow;
  if (!w.active || w.windowStep == 0) return;  // the set-up pass defines them
  ClearMouseRegionPage(1);
  switch (SceneState.step) {
    case kNewGameStep: SetNewGameRegions(); break;
    case kLoadStep: SetSlotRegions(); break;
    case kQuitStep: SetQuitRegions(); break;
    case kSettingsStep:
      SetSettingsHotZones();
      // The settings steps 1 and 2 are also the numbers of their mouse pages; in other steps the
      // title's page 0 is active.
      SetMouseRegionPage(w.windowStep == 1 || w.windowStep == 2 ? w.windowStep : 0);
      return;
    default: break;
  }
  SetMouseRegionPage(w.windowStep == 1 ? 1 : 0);
}

int RunNewGameWindow() { return RunWindow(kNewGameStep, SetupNewGame, DecideNewGame, 3, true); }
int RunLoadWindow() { return RunWindow(kLoadStep, SetupLoad, DecideLoadSlot, 3, false); }
int RunQuitWindow() { return RunWindow(kQuitStep, SetupQuit, DecideQuit, 12, true); }

int DecideNewGame() {
  const int d = DecideYesNo();
  if (d == 2) {
    // The new game is built at once, while the window has yet to slide out. The party is emptied
    // first, and character 0 is added at level 1 before FindRosterSlot looks for its place.
    ClearParty();
    ResetGameState();
    AddCharacter(0, 1);
    JoinFieldParty(FindRosterSlot(0));
    RedrawLifeBars();
  }
  return d;
}

int DecideLoadSlot() {
  MoveWindowCursor(kSaveSlotCount - 1);
  const int s = SystemWindow.windowCursor;
  if (IsDecidePressed()) {
    if (s < 0 || s >= kSaveSlotCount) return 0;
    // A slot the game cannot restore is refused like an empty one.
    if (!SaveHeaderTable[s].used || !LoadGame(s)) {
      PlaySe("028");
      return 0;
    }
    RedrawLifeBars();
    PlaySe("148");
    return 2;
  }
  if (IsCancelPressed()) {
    PlaySe("149");
    PointerBackToTitleItem();
    return 1;
  }
  return 0;
}

void DrawTitleBehindWindow(uint16_t* pixels) {
  const int i = SystemWindowSlide();
  // As the window opens, tone falls from 128 to 64 and grey from 32 to 0, and both return on
  // closing. The background picture keeps a fixed 64 throughout.
  const int tone = 64 + 8 * i, grey = 4 * i;
  DrawScenePictureRect(pixels, 0, 0, 0, 0, 640, 480, 0, kBlitOpaque, 0, 64, grey, 0);
  DrawScenePictureRect(pixels, 80, 40, 0, 0, 500, 260, 2, 0, 0, tone, grey, 0);
  DrawScenePictureRect(pixels, 336, 220, 200, 260, 300, 60, 2, 0, 0, tone, grey, 0);
  DrawScenePictureRect(pixels, 350, 244, 0, 260, 200, 60, 2, 0, 2, tone, grey, 0);
  for (int k = 0; k < 4; ++k) DrawScenePictureRect(pixels, 176, 300 + 40 * k, 0, 40 * k, 288, 40, 1, 0, 0, tone, grey, 0);
}

void DrawYesNoWindow(uint16_t* pixels) {
  const SystemWindowRecord& w = SystemWindow;
  if (w.windowStep != 1) return;
  const bool quit = SceneState.step == kQuitStep;
  const SystemPanel& p = w.panels[0];
  // Slides in from the right: the new-game box starts at 240 + 400 = 640, just past the screen
  // edge, and at index 4 is 40 * 400 / 144 = 111 pixels from its place.
  const int x = p.x + kWindowEase[SystemWindowSlide()] * 400 / 144, y = p.y;
  DrawBox(pixels, x, y, p.width, p.height);
  SetTextColour(0);
  const int tx = x + (quit ? 40 : 8);
  DrawTaggedTextFit(pixels, tx, y + 8, 640, 480, quit ? "<c3게임　종료>" : "<c3　게임　시작>");
  DrawTaggedTextFit(pixels, tx, y + 32, 640, 480, quit ? "<c3　취　소>" : "<c3　　취　소>");
  // The regions stand at the settled position, so the frame would not match a box still moving.
  if (SystemWindowSlide() == 0) DrawCursorFrame(pixels, 1, w.windowCursor);
}

void DrawLoadWindow(uint16_t* pixels) {
  SystemWindowRecord& w = SystemWindow;
  if (w.windowStep != 1) return;
  // Plain boxes are drawn while sliding, on the settled frame 8 that is copied, and again from the
  // moment of the choice, so the contents vanish before the panels leave.
  if (Progress() < 9 || w.redraw) {
    for (int n = 0; n < 5; ++n) {
      const SystemPanel& p = w.panels[n];
      const int d = Slide(kLoadSlides[n].distance);
      DrawBox(pixels, p.x + (kLoadSlides[n].horizontal ? d : 0), p.y + (kLoadSlides[n].horizontal ? 0 : d), p.width,
              p.height);
    }
  } else {
    for (int n = 0; n < 5; ++n) {
      const SystemPanel& p = w.panels[n];
      DrawImage16ToScreen(pixels, p.x, p.y, &p.snapshot, 0, 0, p.width, p.height, kBlitOpaque, 0, 128, nullptr);
    }
    const ImageRecord& content = w.panels[0].content;
    DrawImage16ToScreen(pixels, 48, 82, &content, 0, 0, content.width, content.height, ContentKey(), 0, 128, nullptr);
    const int s = w.windowCursor;
    // Null for an empty slot or no cursor: the party is then left out and DrawSlotTime takes its
    // branch without a time.
    const SaveHeader* h = s >= 0 && s < kSaveSlotCount && SaveHeaderTable[s].used ? &SaveHeaderTable[s] : nullptr;
    if (h) DrawSlotParty(pixels, *h);
    DrawSlotTime(pixels, h);
    DrawScenePicture(pixels, 276, 32, kCaptionSlot, 0, 0, 128);
    if (s >= 0) {
      DrawCursorFrame(pixels, 1, s);
      char text[192];
      GetSlotPlace(s, text, sizeof text);
      SetTextColour(0);
      DrawTaggedTextFit(pixels, 48, 332, 640, 480, text);
    }
  }
  if (w.redraw) {
    w.redraw = 0;
    for (int n = 0; n < 5; ++n) {
      SystemPanel& p = w.panels[n];
      // Copies the boxes just drawn, with whatever lies behind them, before any contents are
      // added. Later frames put these copies back and draw the contents on top.
      DrawScreenToImage16(&p.snapshot, 0, 0, pixels, p.x, p.y, p.width, p.height, kBlitOpaque, 0, 128, nullptr);
    }
  }
}

}  // namespace kt
