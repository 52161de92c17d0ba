/*
 * Paints an open facility in two stages: screens and panels go into the work picture, which is
 * then copied whole to the locked screen, and the face, the yes/no box and a few type-specific
 * pictures go on top of that copy. DrawFacility picks the path by step and type, and type screens
 * bracket their painting with BeginFacilityPage and EndFacilityPage. The work picture keeps its
 * pixels between frames, so the panel states and the repaint flag decide what is painted again.
 * The background grab has to come before any panel is drawn, since it takes its pixels from the
 * screen.
 */
#include "frontend/facility_draw.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/digit_font.h"
#include "engine/draw_image.h"
#include "engine/utils.h"
#include "engine/window_box.h"
#include "frontend/facility.h"
#include "frontend/facility_input.h"
#include "frontend/bidding_shop.h"
#include "frontend/blacksmith.h"
#include "frontend/class_change.h"
#include "frontend/equip_shop.h"
#include "frontend/bank.h"
#include "frontend/coin_exchange.h"
#include "frontend/race_betting.h"
#include "frontend/house.h"
#include "frontend/inn.h"
#include "frontend/item_shop.h"
#include "game/items.h"
#include "game/message.h"
#include "game/settings.h"
#include "maps/field_mode.h"

namespace kt {

// The pads' label blocks end where the pads' numbers begin, 70 pixels in; the comparison's icons
// (10 wide) and arrow (8 wide) leave its two numbers room in a cell.
const SheetPlace ShopSheetPlaces[kShopSheetPlaces] = {
    {108, 168, 64, 55},  {108, 0, 40, 35},  {148, 0, 40, 35},  {188, 0, 40, 35},  {228, 0, 40, 35},
    {268, 0, 40, 35},    {108, 35, 40, 35}, {148, 35, 40, 70}, {188, 35, 40, 70}, {228, 35, 70, 48},
    {108, 105, 56, 20},  {164, 105, 10, 12}, {176, 105, 10, 12}, {188, 105, 10, 12}, {200, 105, 12, 12},
    {108, 224, 70, 64},  {212, 105, 8, 12},
};

namespace {

constexpr int kViewX = 32;
constexpr int kViewY = 16;
constexpr int kLinePanel = 4;
constexpr int kPortraitSize = 40;
constexpr int kPortraitFrames = 4;
constexpr int kPlateW = 108;
constexpr int kPlateH = 24;
constexpr int kMarkSize = 20;

bool Skip() { return SettingsBlock.EffectSkip != 0; }

// The grab's memcpy and the panel mixing use the view's fixed size as their row length, so a
// picture of another size must not reach them.
bool IsFullView(const ImageRecord& p) {
  return p.pixels && p.width == kFacilityViewW && p.height == kFacilityViewH;
}

// The panel whose pictures a primitive may use, or null.
FacilityPanel* Panel(int index) {
  if (index < 0 || index >= kFacilityPanels) return nullptr;
  return &Facility.panel[index];
}

// Runs from 0 to 49 and wraps: counter 120 gives 20. Rainbow frames drawn in the same frame share
// this phase.
int FramePhase() { return static_cast<int>(FieldState.frameCounter % 50); }

// The panel picture's rectangle cut to the view: false when nothing of it is in the view.
bool PanelArea(const FacilityPanel& p, int* x, int* y, int* w, int* h, int* px, int* py) {
  *x = p.x, *y = p.y, *w = p.picture.width, *h = p.picture.height, *px = 0, *py = 0;
  return ClipImageRect(x, y, w, h, px, py, 0, 0, kFacilityViewW, kFacilityViewH) != 0;
}

// Panel rectangles of the non-shop types laid out at the first draw.
void LayOut(int index, int x, int y, int w, int h) { SetFacilityPanel(index, x, y, w, h); }

// Types 0 to 2 fall to the default and keep the rectangles they have. Heights that depend on a
// list take 24 pixels a row: four roster members make panel 3 of type 6 24 * 4 + 20 = 116 high.
// The mouse regions are derived from these rectangles, so SetFacilityHotZones has to run again
// after a change here.
void LayOutPanels() {
  const FacilityRecord& f = Facility;
  switch (f.type) {
    case 3:
      LayOutShopPanels();
      break;
    case 6:
      LayOut(3, 8, 60, 144, 24 * CountRosterMembers() + 20);
      LayOut(4, 8, 308, 560, 132);
      LayOut(5, 8, 216, 248, 80);
      LayOut(6, 312, 88, 256, 184);
      break;
    case 7:
      LayOut(2, 424, 8, 144, 44);
      LayOut(3, 8, 60, 200, 116);
      LayOut(4, 8, 308, 560, 132);
      LayOut(5, 8, 60, 328, 24 * GetHouseRoomCount() + 24);
      LayOut(6, 8, 60, 328, 192);
      break;
    case 8:
      LayOut(2, 424, 8, 144, 44);
      LayOut(3, 8, 8, 164, 92);
      LayOut(4, 8, 308, 560, 132);
      LayOut(5, 344, 60, 224, 116);
      LayOut(6, 344, 256, 224, 44);
      break;
    case 9:
      LayOut(0, 8, 8, 128, 44);
      LayOut(1, 208, 8, 128, 44);
      LayOut(2, 424, 8, 144, 44);
      LayOut(3, 8, 60, 144, 92);
      LayOut(4, 8, 308, 560, 132);
      LayOut(5, 8, 60, 328, 240);
      LayOut(6, 344, 112, 224, 140);
      LayOut(7, 424, 60, 144, 44);
      break;
    case 10: {
      // The cap is applied while the amount is still unsigned, so a huge value gives 5 and not a
      // negative int; 5 runners make panel 5 24 * 5 + 24 = 144 high.
      const int runners = static_cast<int>(std::min<uint32_t>(f.amount, 5));
      LayOut(0, 8, 8, 128, 44);
      LayOut(2, 424, 8, 144, 44);
      LayOut(3, 8, 60, 128, 68);
      LayOut(4, 8, 308, 560, 132);
      LayOut(5, 8, 60, 328, 24 * runners + 24);
      LayOut(6, 344, 60, 224, 114);
      break;
    }
    case 11:
      LayOut(0, 8, 8, 128, 44);
      LayOut(2, 424, 8, 144, 44);
      LayOut(3, 8, 60, 128, 92);
      LayOut(4, 8, 332, 560, 108);
      LayOut(5, 8, 60, 388, 264);
      LayOut(6, 404, 60, 84, 168);
      break;
    default: break;
  }
}

// The face while panel 0 is fully open, then the yes/no box of this frame.
void DrawFaceAndBox(ImageRecord* screen) {
  FacilityRecord& f = Facility;
  if (f.panel[0].state == 3)
    DrawImage(screen, 420, 294, &f.face, 0, 0, f.face.width, f.face.height, 0, 0, 128, nullptr);
  if (f.yesNoCursor != 0) {
    DrawYesNoBox(screen);
    // The request lasts for one draw: a page that wants the box to stay must set yesNoCursor again
    // before the next one.
    f.yesNoCursor = 0;
  }
}

// The work picture holds the whole view (the darkened map under the panels): copied opaque, so
// that map colours the darkening turns into the menus' key colour stay drawn.
void CopyWorkToScreen(ImageRecord* screen) {
  const ImageRecord& work = Facility.work;
  DrawImage16(screen, kViewX, kViewY, &work, 0, 0, work.width, work.height, kBlitOpaque, 0, 128, nullptr);
}

// A type whose screen comes with its own logic: the bare frame.
void DrawPlainScreen() {
  // Title -1 draws no plate. The pair is still needed: the first call runs the step-4 animations,
  // the second clears repaint in step 5.
  if (BeginFacilityPage(-1, 0)) EndFacilityPage(nullptr);
}

void DrawTypeScreen() {
  switch (Facility.type) {
    case 0: DrawItemShopScreen(); break;
    case 1: DrawEquipShopScreen(); break;
    case 2: DrawBiddingShopScreen(); break;
    case 3: DrawInnScreen(); break;
    case 6: DrawClassChangeScreen(); break;
    case 7: DrawHouseScreen(); break;
    case 8: DrawBankScreen(); break;
    case 9: DrawCoinExchangeScreen(); break;
    case 10: DrawRaceBettingScreen(); break;
    case 11: DrawBlacksmithScreen(); break;
    default: DrawPlainScreen(); break;
  }
}

}  // namespace

void LayOutFacilityPanels() { LayOutPanels(); }

void BuildFacilityPanelPicture(int index) {
  FacilityPanel* p = Panel(index);
  // A panel without a size keeps its present picture, so its rectangle must be set first. The work
  // picture is the source, so what it holds at this moment shows in the panel from then on.
  if (!p || p->w <= 0 || p->h <= 0) return;
  CreateWindowPanel(&p->picture, p->x, p->y, p->w, p->h, &Facility.work, 0);
}

// Returns before touching a flag when the lock fails, so a pending background grab waits for the
// next draw that gets the surface.
void DrawFacility(Surface* surface) {
  FacilityRecord& f = Facility;
  if (!f.active || !surface) return;
  ImageRecord screen;
  if (!LockScreenPicture(surface, &screen)) return;
  // Runs before the screens are drawn, so the copy holds what lies below the facility and not its
  // panels.
  if (f.grabBackground) DrawFacilityBackground(&screen);
  if (f.shopLayout)
    DrawShopScreen(&screen);
  else
    DrawFacilityScreen(&screen);
  // The keypads show a press for one frame.
  for (FacilityPanel& p : f.panel) p.pressed = 0;
  UnlockSurface(surface);
}

void DrawFacilityBackground(ImageRecord* screen) {
  FacilityRecord& f = Facility;
  // Value 1 asks for the copy; another nonzero value lays out the panels and leaves the pictures
  // alone. Without a full-size work picture the copy is skipped, but the layout still runs.
  if (f.grabBackground == 1 && IsFullView(f.work)) {
    DrawImage16(&f.work, 0, 0, screen, kViewX, kViewY, kFacilityViewW, kFacilityViewH, kBlitOpaque, 0, 128, nullptr);
    ToneRect(Pixels16(f.work), 0, 0, kFacilityViewW, kFacilityViewH, kFacilityViewW, kFacilityViewH, 48, 48, 48);
    // This second copy stays free of panels: DrawPanelAnimation mixes against it after the work
    // picture has been painted over.
    if (IsFullView(f.background))
      std::memcpy(f.background.pixels, f.work.pixels, sizeof(uint16_t) * kFacilityViewW * kFacilityViewH);
  }
  LayOutPanels();
  // A layout that a failed lock put off comes after the mouse regions were set from it.
  if (f.step > 1) SetFacilityHotZones();
  f.grabBackground = 0;
}

void DrawShopScreen(ImageRecord* screen) {
  FacilityRecord& f = Facility;
  switch (f.step) {
    case 1:
    case 2:
    case 3:
    case 6:
      // The weight moves in steps of 16: fade 1 gives 0 and fade 9 gives 128. With fade 0 or with
      // effects skipped, the screen keeps what was already on it.
      if (!Skip() && f.fade > 0) {
        const ImageRecord& shop = f.shopPicture;
        DrawImage(screen, kViewX, kViewY, &shop, 0, 0, shop.width, shop.height, kBlitOpaque, 3, (f.fade - 1) * 16,
                  nullptr);
      }
      break;
    case 4:
    case 5:
      // The type's screen paints the work picture, so it must run before the copy. The face and
      // the box go straight onto the screen afterwards and leave nothing behind in the retained
      // picture.
      DrawTypeScreen();
      CopyWorkToScreen(screen);
      DrawFaceAndBox(screen);
      break;
    default: break;
  }
}

void DrawFacilityScreen(ImageRecord* screen) {
  if (Facility.step != 4 && Facility.step != 5) return;
  DrawTypeScreen();
  CopyWorkToScreen(screen);
  // These go onto the locked screen, so they must follow the opaque copy, which would otherwise
  // cover them.
  if (Facility.type == 6) {
    DrawClassChangePortraits(screen);
    DrawClassChangeBackdrop(screen);
  }
  if (Facility.type == 7) DrawHouseFloorPlan(screen);
  DrawFaceAndBox(screen);
}

// State 4 paints a single panel, for instance the menu panel after its cursor moved; repaint 1
// paints the open ones in state 3 as well. Otherwise the pixels of earlier frames stay. An index
// outside the array answers 0, which lets the primitives index the array after this test.
int IsPanelPainted(int index) {
  const FacilityPanel* p = Panel(index);
  if (!p) return 0;
  return p->state == 4 || (Facility.repaint == 1 && p->state == 3) ? 1 : 0;
}

// Puts the empty framed picture back, which wipes old text, numbers and selection frames. It also
// wipes what was painted earlier in the same frame, so it has to come first.
void ClearPanel(int panel) {
  if (!IsPanelPainted(panel)) return;
  FacilityPanel& p = Facility.panel[panel];
  DrawImage16(&Facility.work, p.x, p.y, &p.picture, 0, 0, p.picture.width, p.picture.height, kBlitOpaque, 0, 128,
              nullptr);
}

namespace {

// DrawFacilityText; answers the rows the text took.
int DrawFacilityTextRows(int panel, int x, int y, const char* text, int columns, int colour) {
  if (!text || !IsPanelPainted(panel)) return 0;
  ImageRecord& work = Facility.work;
  if (!work.pixels) return 0;
  const FacilityPanel& p = Facility.panel[panel];
  const int tx = p.x + 10 + x;
  // Text in the line panel sits 2 pixels higher than in the other panels.
  const int ty = p.y + 10 + y - (panel == kLinePanel ? 2 : 0);
  // The colour is put back afterwards, so a coloured line does not change the text that a page
  // draws next.
  const int before = GetTextColour();
  SetTextColour(colour);
  // A column count of 0 means the full picture width at 20 pixels a column: 576 / 20 = 28.
  const int rows = DrawTaggedTextRows(Pixels16(work), tx, ty, work.width, work.height, text,
                                      columns == 0 ? work.width / 20 : columns);
  SetTextColour(before);
  return rows;
}

}  // namespace

int ShopMessageRows = 1;

void DrawFacilityText(int panel, int x, int y, const char* text, int columns, int colour) {
  DrawFacilityTextRows(panel, x, y, text, columns, colour);
}

void DrawPanelNumber(int panel, int x, int y, int value, int style) {
  if (!IsPanelPainted(panel)) return;
  const FacilityPanel& p = Facility.panel[panel];
  DrawNumber(&Facility.work, p.x + 10 + x, p.y + 10 + y, value, style);
}

void DrawPanelSheet(int panel, int x, int y, int sx, int sy, int w, int h, int tone) {
  if (!IsPanelPainted(panel)) return;
  const FacilityPanel& p = Facility.panel[panel];
  const Rect view = {0, 0, Facility.work.width, Facility.work.height};
  DrawImage(&Facility.work, p.x + 10 + x, p.y + 10 + y, &Facility.sheet, sx, sy, w, h, 0, 0, tone, &view);
}

void DrawPanelItemMark(int panel, int x, int y, int mark, int tone) {
  if (!IsPanelPainted(panel)) return;
  // Marks count from 1 and lie side by side in 20-pixel squares: mark 3 is read from x 40 and
  // needs a picture at least 60 wide. The 64-bit product keeps a huge mark from overflowing and
  // passing the test.
  if (mark < 1 || static_cast<int64_t>(mark) * kMarkSize > ItemMarks.width) {
    ErrorPrint("Facility: item mark %d is not in the picture\n", mark);
    return;
  }
  const FacilityPanel& p = Facility.panel[panel];
  const Rect view = {0, 0, Facility.work.width, Facility.work.height};
  DrawImage(&Facility.work, p.x + 10 + x, p.y + 10 + y, &ItemMarks, kMarkSize * (mark - 1), 0, kMarkSize, kMarkSize, 0,
            0, tone, &view);
}

void DrawPanelBar(int panel, int x, int y, int length, int thickness) {
  if (!IsPanelPainted(panel)) return;
  ImageRecord& work = Facility.work;
  if (!work.pixels) return;
  const FacilityPanel& p = Facility.panel[panel];
  uint16_t* pixels = Pixels16(work);
  const int ox = p.x + 10 + x, oy = p.y + 10 + y;
  auto line = [&](int x1, int x2, int row, bool shade) {
    if (shade)
      DrawGradientLine(pixels, ox + x1, oy + row, ox + x2, oy + row, work.width, work.height, 0, 0, 255, 0, 255, 255);
    else
      DrawLineMem(pixels, ox + x1, oy + row, ox + x2, oy + row, work.width, work.height, 0);
  };
  // Each row starts one pixel further right, so the bar leans: with length 50 and thickness 4, row
  // 0 runs from 0 to 50 and row 3 from 3 to 53.
  for (int i = 0; i < thickness; ++i) line(i, i + length, i, true);
  // The lines of colour 0 form an edge 2 pixels to the right and below. In the same example they
  // extend the right end of rows 2 and 3, then fill row 4 from 6 to 56 and row 5 from 7 to 57.
  for (int i = 2; i < thickness; ++i) line(i + length, i + length + 2, i, false);
  for (int i = thickness; i < thickness + 2; ++i) line(2 + i, i + length + 2, i, false);
}

void DrawMemberPortrait(int panel, int x, int y, int character, int phase, int tone) {
  if (!IsPanelPainted(panel)) return;
  if (character < 0 || character > 7) {
    ErrorPrint("Facility: no portrait for character %d\n", character);
    return;
  }
  const FacilityPanel& p = Facility.panel[panel];
  // A picture lasts 4 counts and the cycle 16: counter 10 with phase 0 gives frame 2, read from x
  // 80. A phase of 4 puts a member one picture ahead.
  const int frame = static_cast<int>((FieldState.frameCounter + static_cast<uint32_t>(phase)) / 4 % kPortraitFrames);
  const Rect view = {0, 0, Facility.work.width, Facility.work.height};
  DrawImage(&Facility.work, p.x + 10 + x, p.y + 10 + y, &Facility.portraits[character], frame * kPortraitSize, 0,
            kPortraitSize, kPortraitSize, 0, 0, tone, &view);
}

void DrawFacilityTitle(int n) {
  // Plates are stacked 24 pixels apart from the sheet's top left corner, so title 2 starts at y
  // 48.
  if (n < 0) return;
  DrawPanelSheet(0, 0, 0, 0, kPlateH * n, kPlateW, kPlateH, 128);
}

void DrawShopMessage(int n, const char* text) {
  // Sub-titles have their own column at x 312, numbered from 3: plate 3 is at y 0 and plate 5 at y
  // 48.
  if (n != 0) DrawPanelSheet(1, 0, 0, 312, kPlateH * (n - 3), kPlateW, kPlateH, 128);
  if (!text) return;
  const int t = Facility.type;
  const int columns = t == 3 || t == 9 || t == 10 ? 25 : t == 8 ? 20 : 19;
  // When panel 4 is not painted the text takes 0 rows and this becomes 1, so the count is good for
  // the frame that paints the line. A call without text leaves the earlier count.
  ShopMessageRows = std::max(1, DrawFacilityTextRows(kLinePanel, 0, 0, text, columns, 0));
}

namespace {

// One step-4 frame of every panel: a finished opening becomes open; an opening or closing panel
// is drawn by `blend`, a closing one a last time at count 0, which shows what lies below, before
// it is closed; a dimming panel darkens in place.
template <typename Blend>
void AnimatePanels(Blend blend) {
  FacilityRecord& f = Facility;
  for (FacilityPanel& p : f.panel) {
    // Tested before the blend, so an opening panel at count 8 is not mixed in this frame; in state
    // 3 it waits for step 5, where repaint paints it in full.
    if (p.state == 1 && p.openCount == 8) p.state = 3;
    // An opening panel at count 0 has nothing to show yet. A closing one must still be drawn at 0,
    // or its last faint picture would stay in the work picture.
    if ((p.state == 1 && p.openCount != 0) || p.state == 2) {
      if (p.picture.pixels) blend(p);
      if (p.state == 2 && p.openCount == 0) p.state = 0;
    } else if (p.state == 6 && f.work.pixels) {
      // Each frame tones pixels that are already toned, so the darkening adds up while the state
      // lasts.
      const uint8_t tone = Skip() ? 64 : 124;
      ToneRect(Pixels16(f.work), p.x, p.y, f.work.width, f.work.height, p.w, p.h, tone, tone, tone);
    }
  }
}

}  // namespace

void DrawPanelAnimation() {
  FacilityRecord& f = Facility;
  // MixImages16 is given the view's width as the row length of both pictures. If either does not
  // fit, nothing is mixed, but the panels still change state.
  const bool mix = IsFullView(f.work) && IsFullView(f.background);
  AnimatePanels([&](const FacilityPanel& p) {
    int x, y, w, h, px, py;
    if (!mix || !PanelArea(p, &x, &y, &w, &h, &px, &py)) return;
    // The weight is 4 per count: 0 leaves the background alone, 4 gives 16 and 8 gives 32.
    // Starting from the clean background keeps one frame's mix out of the next.
    MixImages16(Pixels16(f.work), x, y, kFacilityViewW, w, h, Pixels16(f.background), x, y, kFacilityViewW,
                Pixels16(p.picture), px, py, p.picture.width, p.openCount * 4);
  });
}

void DrawShopPanelAnimation() {
  FacilityRecord& f = Facility;
  AnimatePanels([&](const FacilityPanel& p) {
    const int pw = p.picture.width, ph = p.picture.height;
    // The whole panel goes down first and replaces the preceding frame's mix; the shop picture is
    // then laid over it from the same place. Counts 0, 4 and 8 give the weights 0, 15 and 31.
    DrawImage16(&f.work, p.x, p.y, &p.picture, 0, 0, pw, ph, kBlitOpaque, 0, 128, nullptr);
    DrawImageAlpha(&f.work, p.x, p.y, &f.shopPicture, p.x, p.y, pw, ph, kBlitOpaque, p.openCount * 31 / 8);
  });
}

// A type's screen may paint its contents and call EndFacilityPage after an answer of 1. Calling it
// after a 0 would clear repaint before step 5 has used it, and the open panels would stay
// unpainted.
int BeginFacilityPage(int title, int gold) {
  FacilityRecord& f = Facility;
  if (f.step == 4) {
    if (f.shopLayout)
      DrawShopPanelAnimation();
    else
      DrawPanelAnimation();
    return 0;
  }
  if (f.step != 5) return 0;
  // Clearing covers whole panels, so it precedes the title, the gold and the page's own contents.
  for (int i = 0; i < kFacilityPanels; ++i) ClearPanel(i);
  SetNumberStyle(12, 8, 0, 0);
  SetNumberLayout(12, 8, 0);
  SetTextColour(0);
  DrawFacilityTitle(title);
  // The money is unsigned and the number routine takes an int, so larger amounts show as INT_MAX.
  if (gold) DrawPanelNumber(2, 5, 0, static_cast<int>(std::min<uint32_t>(GetMoney(), INT_MAX)), 1);
  return 1;
}

void EndFacilityPage(const FacilityFrame* selection) {
  FacilityRecord& f = Facility;
  // The frame is painted into the retained work picture whatever the panel states are. The old one
  // disappears when its panel is cleared, so a moved cursor has to put its panel in state 4.
  if (selection && f.stepFrames != 0 && f.work.pixels)
    DrawRainbowFrame(&f.work, selection->x, selection->y, selection->w, selection->h, FramePhase(), 2);
  SetTextColour(0);
  // Cleared last, because the page's primitives test it up to this point.
  f.repaint = 0;
}

void DrawDigitFrame(int x, int y) {
  FacilityRecord& f = Facility;
  if (f.stepFrames != 0 && f.work.pixels) DrawRainbowFrame(&f.work, x, y, 14, 24, FramePhase(), 1);
}

int GetMenuRowFrame(int panel, int cursor, FacilityFrame offsets, FacilityFrame* frame) {
  const FacilityPanel* p = Panel(panel);
  // After a 0 the caller's frame is unchanged and must not be used as a selection.
  if (!p || !frame || cursor == -1) return 0;
  // A panel at (8, 60) with cursor 1 and zero offsets gives a frame at (16, 92), 24 high. The
  // width comes from the panel's picture, which must have been built.
  frame->x = p->x + 8 + offsets.x;
  frame->y = p->y + 8 + 24 * cursor + offsets.y;
  frame->w = p->picture.width - 20 + offsets.w;
  frame->h = 24 + offsets.h;
  return 1;
}

int GetListRowFrame(int panel, int list, FacilityFrame offsets, FacilityFrame* frame) {
  if (list < 0 || list > 1) return 0;
  return GetMenuRowFrame(panel, Facility.list[list].row, offsets, frame);
}

void DrawYesNoBox(ImageRecord* screen) {
  const FacilityRecord& f = Facility;
  DrawWindowBox(screen, 248, 240, 144, 40, &FieldState.windowSkin, 0, 0, 255, 255, 255, 255, 1);
  // Both labels lie on the regions that SetFacilityHotZones registers as page 4, so the two places
  // have to change together.
  DrawImage(screen, 256, 248, &f.sheet, 0, 0, 64, 24, 0, 0, 128, nullptr);
  DrawImage(screen, 320, 248, &f.sheet, 0, 24, 64, 24, 0, 0, 128, nullptr);
  // The value is an index into the cursor array; outside 1 to 4 the box appears without a
  // selection frame.
  if (f.yesNoCursor < 1 || f.yesNoCursor > 4) return;
  const int cursor = f.cursor[f.yesNoCursor];
  if (cursor != -1) DrawRainbowFrame(screen, 256 + 64 * cursor, 246, 64, 28, FramePhase(), 2);
}

}  // namespace kt
