#include "menus/command_ring.h"

#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/blit_scaled.h"
#include "engine/digit_font.h"
#include "engine/draw_image.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "magic/screen_tint.h"
#include "menus/menu_window.h"

namespace kt {

int32_t RingCursor = -1;
int32_t RingSettledSlot = 0;
int32_t RingHighlightX = 48, RingHighlightY = 48;
ImageRecord RingIconPicture = {};
int32_t LeaderArrowVisible = 0;
int32_t LeaderArrowPhase = 0;
const int8_t LeaderArrowBob[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1};

namespace {

constexpr int kIcon = 32;
// Rows of "grp007.bmp".
constexpr int kCommandRow = 0, kCommandLitRow = 32, kActionRow = 64, kActionLitRow = 96;
// Parts of the menu sheet.
constexpr int kHighlightX = 200, kHighlightY = 32, kHighlightSize = 36;
constexpr int kArrowX = 240, kArrowY = 32, kArrowW = 16, kArrowH = 24;
// Offsets of the slots from the ring centre.
constexpr int kSlotDx[kRingSlots] = {-32, 0, 32, 0, 0};
constexpr int kSlotDy[kRingSlots] = {0, -32, 0, 32, 0};
// Icon size x 4 and the turn angle of the shown command ring.
constexpr int kShownAngle = 128, kShownSize = 128, kHiddenSize = 896;
constexpr int kActionWipe = 32;

bool EffectSkip() { return SettingsBlock.EffectSkip == 1; }

// The acting member's screen position (walking-party slot 0 when none acts).
void ActingPos(int* x, int* y) {
  *x = *y = 0;
  int slot = GetActingMember();
  if (slot < 0 || slot >= kFieldSlots) slot = 0;
  if (!FieldParty[slot].active || FieldParty[slot].character >= static_cast<uint32_t>(kCharacterCount)) return;
  GetCharScreenPos(static_cast<int>(FieldParty[slot].character), x, y);
}

void DefineRingRegions(int page) {
  ClearMouseRegionPage(page);
  for (int k = 0; k < kRingSlots; ++k) {
    int x = 0, y = 0;
    GetRingSlotPos(k, &x, &y);
    SetMouseRegion(page, k, x, y, kIcon, kIcon, 1);
  }
}

// R x cos and R x sin of an angle of 256 steps a turn.
int RCos(int a) { return SineTable[(a & 255) + 64] * kRingRadius >> 12; }
int RSin(int a) { return SineTable[a & 255] * kRingRadius >> 12; }

// The locked surface while a draw runs.
struct Canvas {
  uint16_t* pixels;
  int pitch, height;
};

// A w x h piece of a picture at (sx, sy) drawn at (dx, dy), cut to the picture and the surface;
// index 0 is transparent.
void Piece(const Canvas& c, const ImageRecord& picture, int dx, int dy, int sx, int sy, int w, int h,
           bool add = false) {
  if (!picture.pixels || !picture.palette || w <= 0 || h <= 0) return;
  if (!ClipImageRect(&sx, &sy, &w, &h, &dx, &dy, 0, 0, picture.width, picture.height)) return;
  if (add)
    BlitIndexedAdd(c.pixels, dx, dy, c.pitch, c.height, w, h, picture.pixels, sx, sy, picture.width, picture.palette, 0,
                   nullptr);
  else
    BlitIndexed(c.pixels, dx, dy, c.pitch, c.height, w, h, picture.pixels, sx, sy, picture.width, picture.palette, 0,
                nullptr);
}

void Icon(const Canvas& c, int slot, int row) {
  int x = 0, y = 0;
  GetRingSlotPos(slot, &x, &y);
  Piece(c, RingIconPicture, x, y, kIcon * slot, row, kIcon, kIcon);
}

// An icon of the command ring's row 0 scaled to s x s with its top-left at (x, y); only a cell
// wholly inside the picture is drawn.
void ScaledIcon(const Canvas& c, int slot, int x, int y, int s) {
  const ImageRecord& p = RingIconPicture;
  if (!p.pixels || !p.palette || s <= 0 || p.width < kIcon * (slot + 1) || p.height < kIcon) return;
  BlitIndexedScaled(c.pixels, x, y, c.pitch, c.height, s, s, p.pixels, kIcon * slot, kCommandRow, kIcon, kIcon, p.width,
                    p.palette, 0);
}

// One frame of the highlight toward the cursor's slot, drawn with saturation; the slot is
// settled once the highlight is there.
void StepHighlight(const Canvas& c) {
  if (RingCursor < 0 || RingCursor >= kRingSlots) return;
  int tx = 0, ty = 0;
  GetRingSlotPos(RingCursor, &tx, &ty);
  const int mx = RingHighlightX < tx ? 8 : RingHighlightX > tx ? -8 : 0;
  const int my = RingHighlightY < ty ? 8 : RingHighlightY > ty ? -8 : 0;
  RingHighlightX += mx;
  RingHighlightY += my;
  Piece(c, MenuSheet, RingHighlightX - 2, RingHighlightY - 2, kHighlightX, kHighlightY, kHighlightSize,
        kHighlightSize, true);
  if (mx == 0 && my == 0) RingSettledSlot = RingCursor;
}

// The slot the held directions choose: down, up, right, left, else the centre.
int HeldSlot(const InputRecord& held) {
  if (held.field[kInputDown]) return 3;
  if (held.field[kInputUp]) return 1;
  if (held.field[kInputRight]) return 2;
  if (held.field[kInputLeft]) return 0;
  return kRingCentreSlot;
}

bool Pressed(const InputRecord& pressed, int button) { return pressed.field[InputButton(button)] != 0; }

template <typename Draw>
void OnSurface(Surface* surface, Draw draw) {
  if (!surface) return;
  DrawOnSurface(surface, false, [&](uint16_t* pixels, int pitch, int height) { draw(Canvas{pixels, pitch, height}); });
}

}  // namespace

void GetRingCentre(int* x, int* y) {
  ActingPos(x, y);
  *x += 48;
  *y += 32;
}

void GetRingSlotPos(int slot, int* x, int* y) {
  GetRingCentre(x, y);
  if (slot < 0 || slot >= kRingSlots) slot = kRingCentreSlot;
  *x += kSlotDx[slot] - 16;
  *y += kSlotDy[slot] - 16;
}

void ToggleCommandRing() {
  MenuWindowRecord& r = MenuWindow[kCommandRingMenu];
  if (!r.open && r.shown) {  // closing but still shown: it stays
    r.open = 1;
    return;
  }
  if (r.open) {
    r.open = 0;
    r.PRM1 = kShownAngle;
    MenuStack.closing = kCommandRingMenu;
    const int next = MenuStack.current;
    if (next == kPartyMenu || next == kItemMenu || next == kSettingsMenu) {
      SaveScreenTintBase();
      DimMenuBackground(16);
    }
    return;
  }
  SetMenuHotspots();
  LoadDigitFont();
  SetNumberStyle(10, 3, 0, 0);
  r.open = 1;
  r.shown = 0;
  MenuStack.opening = kCommandRingMenu;
  r.PRM1 = 0;
  r.PRM2 = kHiddenSize;
  r.PRM3 = 480;
  r.PRM5 = 128;
  r.sheet = MenuSheet;
  RingCursor = RingSettledSlot = kRingCentreSlot;
  LoadPackImage("grpdata.pac", "grp007.bmp", &RingIconPicture);
  DefineRingRegions(kCommandRingPage);
  SetMouseRegionPage(kCommandRingPage);
}

void UpdateCommandRing() {
  MenuWindowRecord& r = MenuWindow[kCommandRingMenu];
  if (r.open && !r.shown) {
    if (MenuStack.closing != -1) return;
    r.PRM1 = static_cast<uint8_t>(r.PRM1 + 8);
    r.PRM2 = static_cast<int16_t>(r.PRM2 - 48);
    if (!EffectSkip() && r.PRM1 <= kShownAngle) return;
    r.shown = 1;
    r.PRM1 = kShownAngle;
    r.PRM2 = kShownSize;
    r.PRM3 = 0;
    RingCursor = RingSettledSlot = kRingCentreSlot;
    GetRingSlotPos(kRingCentreSlot, &RingHighlightX, &RingHighlightY);
    MenuStack.opening = -1;
    DefineRingRegions(kCommandRingPage);
    return;
  }
  if (r.open || !r.shown) return;
  r.PRM1 = static_cast<uint8_t>(r.PRM1 - 8);
  r.PRM2 = static_cast<int16_t>(r.PRM2 + 48);
  if (!EffectSkip() && r.PRM1 <= 224) return;
  r.shown = 0;
  r.PRM1 = 224;
  r.PRM2 = kHiddenSize;
  r.PRM3 = 480;
  r.PRM5 = 128;
  MenuStack.closing = -1;
  FreeImage(&RingIconPicture);
  if (MenuStack.depth < 0) {
    // The last menu has closed: the party may walk again.
    if (GetGameMode() == 4) FieldState.WalkLock = 0;
    for (uint16_t*& buffer : fg_buf) FreeBuffer16(&buffer);
    SetMouseRegionPage(0);
  } else if (MenuStack.stack[MenuStack.depth] == kCommandRingMenu) {
    SetMenuCapture(1);
  } else {
    SetScreenTint(40, 40, 40);
  }
}

void UpdateCommandRingInput(const InputRecord& held, const InputRecord& pressed) {
  if (RingCursor == -1) return;
  const int h = GetMenuHotZone(-1);
  RingCursor = h >= 0 && h < kRingSlots ? h : kRingCentreSlot;
  if (h == -1 || RingCursor == kRingCentreSlot) RingCursor = HeldSlot(held);
  const bool click = h != -1 && GetMenuMouseButton(3);
  if (((Pressed(pressed, 1) || Pressed(pressed, 3)) && RingSettledSlot == RingCursor) || click) {
    PlaySe("148");
    if (click) RingCursor = h < kRingSlots ? h : kRingCentreSlot;
    RingSettledSlot = RingCursor;
    switch (RingSettledSlot) {
      case 0: OpenMenu(kPartyMenu); break;
      case 1:
        if (GetGameMode() == 7) OpenMenu(kActionRingMenu);
        break;
      case 2: OpenMenu(kItemMenu); break;
      case 3: OpenMenu(kSettingsMenu); break;
      default: CloseMenu(); break;
    }
    return;
  }
  if (Pressed(pressed, 2) || GetMenuMouseButton(2)) {
    RingCursor = -1;
    CloseMenu();
  }
}

void DrawCommandRing(Surface* surface) {
  if (GetSceneState() != 0) return;
  const MenuWindowRecord& r = MenuWindow[kCommandRingMenu];
  const bool turningOut = !r.open && r.shown;
  const bool turningIn = r.open && !r.shown && MenuStack.closing == -1;
  const bool shown = r.open && r.shown && MenuStack.closing == -1;
  if (!turningOut && !turningIn && !shown) return;
  OnSurface(surface, [&](const Canvas& c) {
    int cx = 0, cy = 0;
    GetRingCentre(&cx, &cy);
    if (turningIn || turningOut) {
      const int a = r.PRM1, s = r.PRM2 / 4, R = kRingRadius;
      ScaledIcon(c, 0, cx - 32 + R - RCos(a + 128) - s / 2, cy - RSin(a + 128) - s / 2, s);
      ScaledIcon(c, 1, cx - RCos(a + 192) - s / 2, cy - 32 + R - RSin(a + 192) - s / 2, s);
      ScaledIcon(c, 2, cx + 32 - R + RCos(a + 128) - s / 2, cy + RSin(a + 128) - s / 2, s);
      ScaledIcon(c, 3, cx + RCos(a + 192) - s / 2, cy + 32 - R + RSin(a + 192) - s / 2, s);
      return;
    }
    for (int k = 0; k < kRingSlots; ++k) Icon(c, k, kCommandRow);
    MenuWindowRecord& w = MenuWindow[kCommandRingMenu];
    int lx = 0, ly = 0;
    ActingPos(&lx, &ly);
    Piece(c, MenuSheet, lx - 8, ly - 72 - LeaderArrowBob[w.PRM3 & 15], kArrowX, kArrowY, kArrowW, kArrowH);
    if (MenuStack.current == kCommandRingMenu) {
      w.PRM3 = static_cast<int16_t>((w.PRM3 + 1) % 16);
      StepHighlight(c);
    }
    if (RingSettledSlot == RingCursor && RingCursor >= 0 && RingCursor < kRingSlots)
      Icon(c, RingCursor, kCommandLitRow);
  });
}

int ToggleSubCommandRing() {
  MenuWindowRecord& r = MenuWindow[kActionRingMenu];
  if (!r.open && r.shown) {
    r.open = 1;
    return 1;
  }
  if (r.open) {
    r.open = 0;
    r.PRM1 = kActionWipe;
    MenuStack.closing = kActionRingMenu;
    return 0;
  }
  r.open = 1;
  r.shown = 0;
  MenuStack.opening = kActionRingMenu;
  r.PRM1 = 0;
  r.PRM2 = r.PRM3 = r.PRM4 = r.PRM5 = 0;
  r.sheet = MenuSheet;
  DefineRingRegions(kActionRingPage);
  SetMouseRegionPage(kActionRingPage);
  return 1;
}

void UpdateSubCommandRing() {
  if (MenuStack.closing != -1 && MenuStack.closing != kActionRingMenu) return;
  MenuWindowRecord& r = MenuWindow[kActionRingMenu];
  if (r.open && !r.shown) {
    r.PRM1 = static_cast<uint8_t>(r.PRM1 + 3);
    if (!EffectSkip() && r.PRM1 <= kActionWipe) return;
    r.shown = 1;
    r.PRM1 = kActionWipe;
    MenuStack.opening = -1;
    return;
  }
  if (r.open || !r.shown) return;
  if (!EffectSkip() && r.PRM1 >= 3) {
    r.PRM1 = static_cast<uint8_t>(r.PRM1 - 3);
    return;
  }
  // The command ring, still open underneath, takes the input again as it stands.
  r.shown = 0;
  r.PRM1 = 0;
  MenuStack.closing = -1;
  RingCursor = RingSettledSlot = kRingCentreSlot;
  MenuStack.current = kCommandRingMenu;
  SetMouseRegionPage(kCommandRingPage);
}

void UpdateSubCommandRingInput(const InputRecord& held, const InputRecord& pressed) {
  if (RingCursor != -1) {
    RingCursor = GetMenuHotZone(-1);
    if (RingCursor == -1 || RingCursor == kRingCentreSlot) RingCursor = HeldSlot(held);
  }
  const bool click = GetMenuMouseButton(3) != 0;
  if (Pressed(pressed, 3) || IsMouseButtonOnScreen(3) || (Pressed(pressed, 1) && RingSettledSlot == RingCursor)) {
    if (click) {
      const int h = GetMenuHotZone(-1);
      RingSettledSlot = RingCursor = h >= 0 && h < kRingSlots ? h : kRingCentreSlot;
    }
    const bool tactical = GetGameMode() == 7;
    switch (RingSettledSlot) {
      case 0:
        if (tactical) OpenMenu(kSpellCastMenu);
        break;
      case 1:
        if (tactical) SetSceneState(9);  // the acting member moves or attacks
        break;
      case 2:
        if (tactical) OpenMenu(kTechCastMenu);
        break;
      case kRingCentreSlot:
        RingCursor = -1;
        CloseMenu();
        return;
      default: break;
    }
  }
  if (Pressed(pressed, 2) || GetMenuMouseButton(2)) {
    RingCursor = -1;
    CloseMenu();
  }
}

void DrawSubCommandRing(Surface* surface) {
  if (MenuStack.closing != -1 && MenuStack.closing != kActionRingMenu) return;
  if (GetSceneState() != 0) return;
  const MenuWindowRecord& r = MenuWindow[kActionRingMenu];
  if (!r.open && !r.shown) return;
  OnSurface(surface, [&](const Canvas& c) {
    const ImageRecord& p = RingIconPicture;
    int cx = 0, cy = 0;
    GetRingCentre(&cx, &cy);
    const int left = cx - 16, top = cy - 16;  // the centre icon's corner
    // The four outer icons and the centre of a row, each cut to n columns or rows on the side
    // that faces the centre, the centre to an n x n square of its middle.
    auto wiped = [&](int row, int n) {
      Piece(c, p, left - n, top, kIcon - n, row, n, kIcon);
      Piece(c, p, left, top - n, kIcon, row + kIcon - n, kIcon, n);
      Piece(c, p, left + kIcon, top, 2 * kIcon, row, n, kIcon);
      Piece(c, p, left, top + kIcon, 3 * kIcon, row, kIcon, n);
      Piece(c, p, cx - n / 2, cy - n / 2, 4 * kIcon + 16 - n / 2, row + 16 - n / 2, n, n);
    };
    const int w = r.PRM1;
    if (r.open && !r.shown) {
      wiped(kActionRow, w);
    } else if (!r.open && r.shown) {
      for (int k = 0; k < kRingSlots; ++k) Icon(c, k, kActionRow);
      wiped(kCommandRow, kIcon - w);
    } else {
      for (int k = 0; k < kRingSlots; ++k) Icon(c, k, kActionRow);
      if (RingSettledSlot == RingCursor && RingCursor >= 0 && RingCursor < kRingSlots)
        Icon(c, RingCursor, kActionLitRow);
    }
    if (MenuStack.current == kActionRingMenu && RingCursor != -1) StepHighlight(c);
  });
}

void UpdateLeaderArrow() {
  if (GetSceneState() == 0 && !IsMenuWindowOpen(kCommandRingMenu)) {
    LeaderArrowVisible = 1;
    LeaderArrowPhase = (LeaderArrowPhase + 1) % 16;
  } else {
    LeaderArrowVisible = 0;
  }
}

void DrawLeaderArrow(Surface* surface) {
  if (!LeaderArrowVisible || GetGameMode() == 4) return;
  OnSurface(surface, [&](const Canvas& c) {
    int x = 0, y = 0;
    ActingPos(&x, &y);
    Piece(c, MenuSheet, x - 8, y - 64 + LeaderArrowBob[LeaderArrowPhase & 15], kArrowX, kArrowY, kArrowW, kArrowH);
  });
}

}  // namespace kt
