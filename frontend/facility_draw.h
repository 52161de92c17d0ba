// Drawing of the open facility: the frame entry, the background grab and the panel layouts of the
// non-shop types, the shop picture's fades, the panel animations, the painting rule and the
// primitives every facility screen paints with, the row selection frames and the yes/no box.
//
// Screens are painted into the facility's 576x448 work picture and copied to the screen at
// (32, 16). Painting is retained: a primitive paints only when its panel's state is 4, or when
// `repaint` is set and the state is 3. Primitive positions are relative to the panel's content
// origin (panel.x + 10, panel.y + 10) in the view.
#pragma once

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

// A rectangle of the view: a selection frame, or the offsets added to one.
struct FacilityFrame {
  int x, y, w, h;
};

// Places on the sheet "shop00c.bmp" of the shops' keypads, labels and glyphs.
struct SheetPlace {
  int x, y, w, h;
};
enum ShopSheetPlace {
  kSheetScroll,  // four 16x55 scroll buttons side by side
  kSheetKey1,    // keypad buttons 1-7 of the trade pads
  kSheetKey2,
  kSheetKey3,
  kSheetKey4,
  kSheetKey5,
  kSheetKey6,
  kSheetKey7,
  kSheetBidKey5,  // the bid pad's tall "list price" button
  kSheetPadLabels,
  kSheetOwnedPlate,
  kSheetAttackIcon,
  kSheetDefenceIcon,
  kSheetMagicIcon,
  kSheetDash,
  kSheetBidLabels,
  kSheetArrow,
  kShopSheetPlaces
};
extern const SheetPlace ShopSheetPlaces[kShopSheetPlaces];

// Draws the open facility on the surface after what lies below; nothing when none is open or
// when the surface cannot be locked.
void DrawFacility(Surface* surface);
// The panel rectangles of the open non-shop type, as its first draw lays them out.
void LayOutFacilityPanels();
// Builds panel index's framed picture from the work picture at the panel's place.
void BuildFacilityPanelPicture(int index);

// The locked screen is a picture whose width is the surface's pitch in pixels.
// The grab of the darkened view and the panel layout of the non-shop types.
void DrawFacilityBackground(ImageRecord* screen);
// The shops' screen and every other type's.
void DrawShopScreen(ImageRecord* screen);
void DrawFacilityScreen(ImageRecord* screen);

// 1 when panel index is painted this frame.
int IsPanelPainted(int index);
// Painting primitives; each does nothing unless its panel is painted this frame.
void ClearPanel(int panel);
void DrawFacilityText(int panel, int x, int y, const char* text, int columns, int colour);
void DrawPanelNumber(int panel, int x, int y, int value, int style);
void DrawPanelSheet(int panel, int x, int y, int sx, int sy, int w, int h, int tone);
void DrawPanelItemMark(int panel, int x, int y, int mark, int tone);
void DrawPanelBar(int panel, int x, int y, int length, int thickness);
void DrawMemberPortrait(int panel, int x, int y, int character, int phase, int tone);
// Title plate n in panel 0.
void DrawFacilityTitle(int n);
// Sub-title plate n (not 0) in panel 1, and the text (when given) in the line panel 4.
void DrawShopMessage(int n, const char* text);
// The rows of the line panel that the last line drawn there took (at least 1): what is drawn
// below the line starts on the row after them.
extern int ShopMessageRows;

// The panel animations of step 4: mixed against the clean background (non-shop screens) or
// under the shop picture (shop screens).
void DrawPanelAnimation();
void DrawShopPanelAnimation();

// The frame every type's screen shares. Step 4: paints the animations and answers 0. Step 5:
// clears the nine panels, sets the gold's number style and text colour 0, shows title plate
// `title` (none when negative) and, with `gold`, the gold in panel 2; answers 1.
int BeginFacilityPage(int title, int gold);
// Closes a step-5 page: the selection frame round `selection` (when given and the step has run
// a frame), text colour 0, `repaint` 0.
void EndFacilityPage(const FacilityFrame* selection);

// The digit pads' frame over one digit: 14x24, 1 pixel thick, at (x, y) of the view.
void DrawDigitFrame(int x, int y);
// The selection frame of menu row `cursor` of a panel, moved and grown by the page's offsets:
// 1, or 0 when the cursor is -1. GetListRowFrame takes the row of list 0 or 1.
int GetMenuRowFrame(int panel, int cursor, FacilityFrame offsets, FacilityFrame* frame);
int GetListRowFrame(int panel, int list, FacilityFrame offsets, FacilityFrame* frame);
// The yes/no box, straight onto the screen, with the cursor that `yesNoCursor` names.
void DrawYesNoBox(ImageRecord* screen);

}  // namespace kt
