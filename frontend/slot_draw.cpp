/*
 * Draws a slot machine in two layers: a stored machine picture as background, and the moving parts
 * placed straight on the 16-bit screen. DrawSlotMachine chooses by step: steps 1 and 4 paint
 * lamps, reels and pay table into the picture, 2 and 5 show that picture, and 3 draws the running
 * game. During the game, old banners and digits are erased by copying the picture back, so it must
 * hold the finished background first. LoadSlotPictures has to run before any drawing, and
 * FreeSlotPictures ends it by clearing the active flag.
 */
#include "frontend/slot_draw.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "engine/blit.h"
#include "engine/digit_font.h"
#include "engine/draw_image.h"
#include "engine/utils.h"
#include "frontend/coins_race.h"
#include "frontend/slot_machine.h"
#include "game/message.h"
#include "game/settings.h"
#include "maps/field_mode.h"

namespace kt {

// Each slot keeps the clipped rectangle, source and blend of one moving piece, so that it can be
// repeated over the reels and erased on the next frame. State 0 is empty; state 1 is to be erased.
SlotOverlay SlotOverlays[kSlotOverlays] = {};

namespace {

constexpr const char* kPack = "grpdata.pac";
constexpr int kSymbolW = 96;
constexpr int kSymbolH = 72;
constexpr int kWindowX = 56;
constexpr int kWindowStep = 104;
constexpr int kWindowY = 128;
// Three symbols of 72 rows are visible at once: a fading row above, a plain one in the middle and
// a fading one below.
constexpr int kWindowH = 216;
constexpr int kLampX = 376;
constexpr int kLampY = 116;
// The lamps run down beside the reels. The middle one starts at 116 + 2 * 56 = 228 and has its
// centre at 236, the same as the reel window's 128 + 108.
constexpr int kLampStep = 56;
constexpr int kLampSize = 16;
constexpr int kPartsW = 272;
constexpr int kPartsH = 160;
constexpr int kGlyphW = 20;
constexpr int kGlyphH = 24;
constexpr int kCounterX = 452;
constexpr int kDigitAdvance = 12;
constexpr int kDigitH = 20;
constexpr int kPanelW = 480;
constexpr int kPanelH = 72;
constexpr int kChoiceY = 28;

// The lamps lit by the first n units, in order.
constexpr int kLampOrder[kSlotLines] = {2, 1, 3, 0, 4};

// Pieces of the parts picture.
struct Piece {
  int x, y, w, h;
};
constexpr Piece kLampOff = {0, 0, 16, 16};
constexpr Piece kLampLit = {16, 0, 16, 16};
constexpr Piece kWinBanner = {0, 40, 236, 32};
constexpr Piece kReachBanner = {0, 72, 112, 32};
constexpr Piece kBonusBand = {0, 104, 216, 32};
constexpr Piece kBonusText = {0, 136, 224, 24};
// The bonus text without its last 24 columns; a figure piece is put there instead, at x + 200.
constexpr Piece kBonusShort = {0, 136, 200, 24};
constexpr Piece kFigure4 = {224, 136, 24, 24};
constexpr Piece kFigure8 = {248, 136, 24, 24};

bool Skip() { return SettingsBlock.EffectSkip != 0; }

// Where a mode draws: the machine picture, or the screen with the machine's offset.
struct Target {
  ImageRecord* picture;
  int ox, oy;
  Rect clip;
};

// Mode 0 paints into the stored picture at its own coordinates; other modes add the machine's
// screen offset. The clip keeps pieces within the machine in both cases.
Target TargetOf(ImageRecord* screen, int mode) {
  if (mode == 0) {
    ImageRecord* p = &SlotMachine.picture;
    return {p, 0, 0, {0, 0, p->width, p->height}};
  }
  return {screen, kSlotScreenX, kSlotScreenY,
          {kSlotScreenX, kSlotScreenY, kSlotScreenX + kSlotPictureW, kSlotScreenY + kSlotPictureH}};
}

// An indexed picture drawn opaque or keyed with tone 128 at (x, y) of the target.
void DrawIndexed(const Target& t, int x, int y, const ImageRecord& src, const Piece& piece, BlitKey key) {
  DrawImage(t.picture, t.ox + x, t.oy + y, &src, piece.x, piece.y, piece.w, piece.h, key, 0, 128, &t.clip);
}

// A rectangle of the machine picture back onto the screen.
void RestoreRect(ImageRecord* screen, int x, int y, int w, int h) {
  DrawImage16(screen, kSlotScreenX + x, kSlotScreenY + y, &SlotMachine.picture, x, y, w, h, kBlitOpaque, 0, 128,
              nullptr);
}

// Only reports. Loading goes on with a missing or small picture, so the draw code has to cope with
// it.
void ReportSize(const char* name, const ImageRecord& p, int w, int h) {
  if (!p.pixels)
    ErrorPrint("slot machine: \"%s\" is missing\n", name);
  else if (p.width < w || p.height < h)
    ErrorPrint("slot machine: \"%s\" is %dx%d, smaller than %dx%d\n", name, p.width, p.height, w, h);
}

int PanelScreenX() { return SlotMachine.panelX + kSlotScreenX; }
int PanelScreenY() { return SlotMachine.panelY + kSlotScreenY; }

// Glyph g is cut at x 20 * g, y 16 of the parts picture, so glyph 4 starts at x 80.
void DrawGlyphs(ImageRecord* screen, std::initializer_list<int> glyphs, int dx0, int step) {
  int dx = dx0;
  for (int g : glyphs) {
    DrawSlotGlyph(screen, dx, kChoiceY, kGlyphW * g, 16, kGlyphW, kGlyphH, 128);
    dx += step;
  }
}

// The overlay's piece at a place, its rectangle kept.
void PutOverlay(ImageRecord* screen, int n, int x, int y, const Piece& piece, int mode, int level) {
  DrawSlotOverlay(screen, n, x, y, piece.x, piece.y, piece.w, piece.h, 1, mode, level);
}

}  // namespace

void DrawSlotMachineFrame(Surface* surface) {
  if (!SlotMachine.active || !surface) return;
  ImageRecord screen;
  // A failed lock leaves without unlocking; the unlock below pairs only with a lock that
  // succeeded.
  if (!LockScreenPicture(surface, &screen)) return;
  DrawSlotMachine(&screen);
  UnlockSurface(surface);
}

void DrawSlotMachine(ImageRecord* screen) {
  SlotMachineRecord& m = SlotMachine;
  switch (m.step) {
    case 1:
    case 4:
      DrawLineLamps(screen, 0);
      DrawReels(screen, 0);
      DrawPayTable(screen, 0);
      break;
    case 2:
    case 5: {
      // The level is 0 for frames 0 and 1, then 16 more per frame up to 96 at frame 7; from frame
      // 8 the picture is copied opaque. With effects skipped it is opaque at once.
      const int f = m.fadeFrame;
      const Rect area = TargetOf(screen, 1).clip;
      if (!Skip() && f < 8)
        DrawImage16(screen, kSlotScreenX, kSlotScreenY, &m.picture, 0, 0, kSlotPictureW, kSlotPictureH, kBlitOpaque, 3,
                    std::max(f - 1, 0) * 16, &area);
      else
        DrawImage16(screen, kSlotScreenX, kSlotScreenY, &m.picture, 0, 0, kSlotPictureW, kSlotPictureH, kBlitOpaque, 0,
                    128, &area);
      break;
    }
    case 3:
      // The order matters: the banners erase their old rectangles first, the reels then repaint
      // their windows and cover the banners there, and the last call puts the banners back on top.
      DrawSlotBanners(screen);
      DrawSlotPanel(screen);
      DrawSlotCounters(screen);
      DrawLineLamps(screen, 1);
      DrawReels(screen, 1);
      DrawOverlaysOnReels(screen);
      break;
    default: break;
  }
}

void LoadSlotPictures() {
  SlotMachineRecord& m = SlotMachine;
  // Emptied before the first frame, so that no rectangle from an earlier game is erased into the
  // new one.
  for (SlotOverlay& o : SlotOverlays) o = {};
  if (!LoadPackImage16(kPack, "slot00.bmp", &m.picture)) FreeImage(&m.picture);
  ReportSize("slot00.bmp", m.picture, kSlotPictureW, kSlotPictureH);
  LoadPackImage(kPack, "slot01.bmp", &m.parts);
  ReportSize("slot01.bmp", m.parts, kPartsW, kPartsH);
  for (int s = 0; s < kSlotSymbols; ++s) {
    char name[16];
    std::snprintf(name, sizeof name, "reel_%02d.bmp", s);
    LoadPackImage(kPack, name, &m.symbols[s]);
    // Beside the 96-pixel symbol each picture holds a small icon for the pay table: 32 pixels
    // wide, or 64 for symbol 6.
    ReportSize(name, m.symbols[s], kSymbolW + (s == 6 ? 64 : 32), kSymbolH);
  }
  // Needs the machine picture, which is passed on as the panel's source, so it comes after that
  // load.
  CreateSlotPanel(48, 368, kPanelW, kPanelH);
  for (int s = 0; s < kSlotSymbols; ++s)
    for (int v = 0; v < kSlotShades; ++v) {
      // Freeing the old table first lets the pictures be loaded again without a leak. Shade v uses
      // tone 56 + v for all three colours; a symbol without a palette keeps a table of zeros.
      uint16_t*& shade = m.shades[s][v];
      std::free(shade);
      shade = static_cast<uint16_t*>(std::calloc(256, sizeof(uint16_t)));
      const uint8_t f = static_cast<uint8_t>(56 + v);
      if (shade && m.symbols[s].palette) MakeTonedPalette(shade, m.symbols[s].palette, f, f, f);
    }
}

void FreeSlotPictures() {
  SlotMachineRecord& m = SlotMachine;
  FreeImage(&m.picture);
  FreeImage(&m.parts);
  for (ImageRecord& s : m.symbols) FreeImage(&s);
  for (auto& row : m.shades)
    for (uint16_t*& shade : row) {
      // The null lets DrawReelRows see that a shade is gone, and makes a second call harmless.
      std::free(shade);
      shade = nullptr;
    }
  FreeImage(&m.panel);
  m.active = 0;
}

void CreateSlotPanel(int x, int y, int width, int height) {
  SlotMachineRecord& m = SlotMachine;
  m.panelState = 0;
  m.panelFrame = 0;
  m.panelX = static_cast<int16_t>(x);
  m.panelY = static_cast<int16_t>(y);
  CreateWindowPanel(&m.panel, x, y, width, height, &m.picture, 0);
}

// The upper symbol row goes line by line from shade 0 to 71 and the lower one back from 71 to 0,
// giving the reel a rounded look. The middle uses the symbol's own palette and needs only two
// blits, split where one symbol meets the next: at position 100 the split is 28, so rows 72-99 and
// 100-143.
void DrawReels(ImageRecord* screen, int mode) {
  for (int c = 0; c < kSlotReels; ++c) {
    for (int row = 0; row < kSymbolH; ++row) DrawReelRows(screen, c, row, 1, row, mode);
    const int split = SlotReels[c].position % kSymbolH;
    // At a split of 0 this call draws nothing, as DrawReelRows returns for zero rows, and the next
    // one covers all 72.
    DrawReelRows(screen, c, kSymbolH, split, -1, mode);
    DrawReelRows(screen, c, kSymbolH + split, kSymbolH - split, -1, mode);
    for (int row = 2 * kSymbolH; row < kWindowH; ++row) DrawReelRows(screen, c, row, 1, kWindowH - 1 - row, mode);
  }
}

// Draws rows that must lie within one symbol, which is why DrawReels splits the middle. A palette
// of -1 means the symbol's own colours.
void DrawReelRows(ImageRecord* screen, int reel, int row, int rows, int palette, int mode) {
  if (reel < 0 || reel >= kSlotReels || rows <= 0 || palette >= kSlotShades) return;
  const SlotReel& r = SlotReels[reel];
  if (!r.strip) return;
  // Strip units count upwards on the screen, so p falls as the row grows, and one wrap carries it
  // past the strip's start. At position 100, row 0 gives p 99 and so strip entry 1.
  int p = r.position - row - 1;
  if (p < 0) p += kSlotReelUnits;
  if (p < 0 || p >= kSlotReelUnits) return;
  const int s = r.strip[p / kSymbolH];
  if (s < 0 || s >= kSlotSymbols) return;
  ImageRecord& symbol = SlotMachine.symbols[s];
  uint16_t* own = symbol.palette;
  if (palette >= 0) {
    if (!SlotMachine.shades[s][palette]) return;
    // The shade is lent to the shared symbol only for this draw. No return may come between here
    // and the restore, or the symbol would keep a palette that FreeSlotPictures releases.
    symbol.palette = SlotMachine.shades[s][palette];
  }
  // Turns the upward count into a picture row counted from the top: p 99 gives 72 - 28 = 44, and p
  // 71 gives 72, which the outer modulo brings back to row 0.
  const int sourceRow = (kSymbolH - (p + 1) % kSymbolH) % kSymbolH;
  const Target t = TargetOf(screen, mode);
  DrawIndexed(t, kWindowX + kWindowStep * reel, kWindowY + row, symbol, {0, sourceRow, kSymbolW, rows}, kBlitOpaque);
  symbol.palette = own;
}

void DrawPayTable(ImageRecord* screen, int mode) {
  const Target t = TargetOf(screen, mode);
  const SlotMachineRecord& m = SlotMachine;
  const Piece icon = {kSymbolW, 0, 32, 24};
  // Symbols 0-2 stand on the left and 3-5 on the right, three equal icons a line with one pixel
  // between them; symbol 6 has its three larger icons in the middle.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) {
      DrawIndexed(t, 8 + 33 * k, 8 + 25 * r, m.symbols[r], icon, kBlitOpaque);
      DrawIndexed(t, 392 + 33 * k, 8 + 25 * r, m.symbols[3 + r], icon, kBlitOpaque);
    }
  for (int k = 0; k < 3; ++k) DrawIndexed(t, 176 + 66 * k, 16, m.symbols[6], {kSymbolW, 0, 64, 48}, kBlitOpaque);
}

void DrawLineLamps(ImageRecord* screen, int mode) {
  const Target t = TargetOf(screen, mode);
  bool lit[kSlotLines] = {};
  // The clamp keeps the index inside kLampOrder. Two units light lamps 2 and 1, the middle one and
  // the one above it.
  const int units = std::clamp<int>(SlotMachine.coinsInserted, 0, kSlotLines);
  for (int i = 0; i < units; ++i) lit[kLampOrder[i]] = true;
  for (int k = 0; k < kSlotLines; ++k)
    DrawIndexed(t, kLampX, kLampY + kLampStep * k, SlotMachine.parts, lit[k] ? kLampLit : kLampOff, 0);
}

void DrawSlotCounters(ImageRecord* screen) {
  DrawSlotCounter(screen, kCounterX, 194, 7, SlotMachine.coinsPerPlay, 0);
  // The coin total is redrawn only on request, so code that changes the coins has to set this flag
  // for the new number to appear.
  if (SlotCoinRedraw) {
    DrawSlotCounter(screen, kCounterX, 272, 7, static_cast<int>(GetCoins()), 0);
    SlotCoinRedraw = 0;
  }
}

void DrawSlotCounter(ImageRecord* screen, int x, int y, int digits, int value, int colour) {
  SetNumberStyle(kDigitAdvance, digits, 0, colour);
  // The background goes back before the new digits are drawn, or the old ones would show through.
  // Seven digits clear 7 * 12 = 84 pixels.
  RestoreRect(screen, x, y, digits * kDigitAdvance, kDigitH);
  DrawNumber(screen, kSlotScreenX + x, kSlotScreenY + y, value, 0);
}

void DrawSlotPanel(ImageRecord* screen) {
  SlotMachineRecord& m = SlotMachine;
  const ImageRecord& panel = m.panel;
  // States 1 and 2 blend the panel in or out by its frame count. State 4 draws panel and prompt
  // once and moves to 3, where nothing is redrawn and the text simply stays on the screen; a new
  // prompt therefore needs state 4 again.
  switch (m.panelState) {
    case 1:
    case 2:
      if (!Skip()) {
        // The mix stays inside the machine picture, the panel and the screen.
        const int w = std::min({panel.width, m.picture.width - m.panelX, screen->width - PanelScreenX()});
        const int h = std::min({panel.height, m.picture.height - m.panelY, screen->height - PanelScreenY()});
        // MixImages16 receives bare pixel pointers and sizes, so missing pictures and empty or
        // negative areas have to be sorted out here.
        if (!panel.pixels || !m.picture.pixels || m.panelX < 0 || m.panelY < 0 || w <= 0 || h <= 0) break;
        MixImages16(Pixels16(*screen), PanelScreenX(), PanelScreenY(), screen->width, w, h, Pixels16(m.picture),
                    m.panelX, m.panelY, m.picture.width, Pixels16(panel), 0, 0, panel.width, 4 * m.panelFrame);
        break;
      }
      DrawImage16(screen, PanelScreenX(), PanelScreenY(), &panel, 0, 0, panel.width, panel.height, kBlitOpaque, 0, 128,
                  nullptr);
      break;
    case 4:
      DrawImage16(screen, PanelScreenX(), PanelScreenY(), &panel, 0, 0, panel.width, panel.height, kBlitOpaque, 0, 128,
                  nullptr);
      DrawSlotPrompt(screen);
      m.panelState = 3;
      break;
    default: break;
  }
}

void DrawSlotPrompt(ImageRecord* screen) {
  const SlotMachineRecord& m = SlotMachine;
  const char* prompt = nullptr;
  const char* first = nullptr;
  const char* second = nullptr;
  switch (m.playState) {
    case 1:
    case 2:
      prompt = "<c2１코인>슬롯입니다．플레이하겠습니까？", first = "놀다갈래", second = "관둘래";
      break;
    case 3: prompt = "코인을　투입해　주십시오．", first = "코인투입", second = "이젠　됐어"; break;
    case 4: prompt = "게임시작", first = "개시", second = "그만둔다"; break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
      // While the reels are being stopped there is a single action, shown with all five glyphs, so
      // this case draws its own text and leaves.
      DrawSlotPanelText(screen, 0, 0, "릴을　멈춰！", 0);
      DrawSlotPanelText(screen, 100, kChoiceY, "정지", 1);
      DrawAllGlyphs(screen);
      return;
    case 10: prompt = "다음은　보너스　게임입니다．플레이하겠습니까？", first = "물론", second = "이젠　됐어"; break;
    case 11:
      prompt = m.multiplier == 1 || m.bonusTimer != 0 ? "다시　한번　플레이하겠습니까？"
                                                      : "보너스　게임　계속입니다．플레이하겠습니까？";
      first = "물론", second = "이젠　됐어";
      break;
    default: return;
  }
  // The default case has already returned, so 10 and above means 10 or 11 here. If coins are
  // short, the offer is replaced by a message with one choice, and the null second text leaves out
  // the cancel glyphs.
  const bool offersPlay = m.playState == 1 || m.playState == 2 || m.playState >= 10;
  if (offersPlay && m.shortOfCoins) prompt = "코인이　부족합니다．", first = "그만둔다", second = nullptr;
  DrawSlotPanelText(screen, 0, 0, prompt, 0);
  DrawSlotPanelText(screen, 60, kChoiceY, first, 1);
  DrawDecideGlyphs(screen);
  if (!second) return;
  DrawSlotPanelText(screen, 240, kChoiceY, second, 1);
  DrawCancelGlyphs(screen);
}

void DrawSlotPanelText(ImageRecord* screen, int dx, int dy, const char* text, int colour) {
  if (!screen || !screen->pixels || !text) return;
  // The colour is shared text state, so it is put back for whatever draws text next.
  const int before = GetTextColour();
  SetTextColour(colour);
  DrawTaggedTextFit(Pixels16(*screen), PanelScreenX() + 10 + dx, PanelScreenY() + 10 + dy, screen->width,
                    screen->height, text);
  SetTextColour(before);
}

// Three glyphs of 20 pixels end at 60, where DrawSlotPrompt places the first choice; the two
// cancel glyphs from 200 end at 240, where the second one starts.
void DrawDecideGlyphs(ImageRecord* screen) { DrawGlyphs(screen, {0, 2, 4}, 0, kGlyphW); }

void DrawCancelGlyphs(ImageRecord* screen) { DrawGlyphs(screen, {1, 3}, 200, kGlyphW); }

void DrawAllGlyphs(ImageRecord* screen) { DrawGlyphs(screen, {0, 1, 2, 3, 4}, 0, kGlyphW); }

void DrawSlotGlyph(ImageRecord* screen, int dx, int dy, int sx, int sy, int width, int height, int tone) {
  const Rect clip = {0, 0, screen->width, screen->height};
  DrawImage(screen, PanelScreenX() + 10 + dx, PanelScreenY() + 10 + dy, &SlotMachine.parts, sx, sy, width, height, 0,
            0, tone, &clip);
}

void DrawSlotBanners(ImageRecord* screen) {
  EraseSlotOverlays(screen);
  const SlotMachineRecord& m = SlotMachine;
  const int64_t F = m.bonusFrame;
  const int T = m.bonusTimer, f = m.bannerFrame;
  if (m.multiplier != 1) {
    // With T at 0 or 32 the band stands at 40, at 16 it is at 40 - 36 = 4, and at 1 it is at -29,
    // almost wholly above the machine.
    const int bandY = T == 0 ? 40 : 40 - (32 - T) * 72 / 32;
    for (int i = 0; i < 4; ++i) {
      // Four bands of 216 pixels follow each other to the right at 4 pixels a frame and repeat
      // after 864. A negative t means a band has not entered yet: band 3 starts at frame 0, band 0
      // at frame 162.
      const int64_t t = (i - 3) * 216 + 4 * F;
      if (t >= 0) PutOverlay(screen, 1 + i, static_cast<int>(t % 864) - 216, bandY, kBonusBand, 1, 128);
    }
    for (int i = 0; i < 4; ++i) {
      // The texts run the other way at 6 pixels a frame, from x 576, and repeat after 4 * 224 =
      // 896.
      const int64_t t = 6 * F - 672 + 224 * i;
      if (t < 0) continue;
      const int x = 576 - static_cast<int>(t % 896);
      if (m.multiplier == 2) {
        if (T == 0)
          PutOverlay(screen, 5 + i, x, 72, kBonusText, 1, 128);
        else
          PutOverlay(screen, 5 + i, x, 72, kBonusText, 4, 32 - T);
        continue;
      }
      if (m.multiplier != 4 && m.multiplier != 8) continue;
      const int v = static_cast<int>(t / 2 % 248);
      // For multiplier 4 the text sinks from -24 to 223, for 8 it rises from 224 to -23. The level
      // follows the height: with T 0, u 100 gives k 16 and level 16.
      const int u = m.multiplier == 4 ? v - 24 : 224 - v;
      const int k = (224 - u) * 32 / 248;
      const int level = T == 0 ? 32 - k : ((64 - k) - T) / 2;
      PutOverlay(screen, 5 + i, x, u, kBonusShort, 4, level);
      PutOverlay(screen, 9 + i, x + 200, u, m.multiplier == 4 ? kFigure4 : kFigure8, 4, level);
    }
  }
  if (!m.bannerOn) return;
  // The square makes the banner slow down as it arrives. The reach banner comes from 264 - 343 =
  // -79 and the win banner from 202 + 437 = 639; both rest from frame 16, and the test for 17
  // stops the square from growing again.
  const int glide = (16 - f) * (16 - f);
  switch (m.playState) {
    case 7: PutOverlay(screen, 0, f < 17 ? 264 - glide * 134 / 100 : 264, 200, kReachBanner, 0, 128); break;
    case 8: PutOverlay(screen, 0, 264, 200, kReachBanner, 0, 128); break;
    case 9: PutOverlay(screen, 0, f < 17 ? glide * 171 / 100 + 202 : 202, 200, kWinBanner, 0, 128); break;
    default: break;
  }
}

void EraseSlotOverlays(ImageRecord* screen) {
  for (SlotOverlay& o : SlotOverlays) {
    // All old rectangles are restored before any new piece is drawn, since a later restore could
    // wipe an overlapping new one.
    if (o.state != 1) continue;
    RestoreRect(screen, o.x, o.y, o.width, o.height);
    o.state = 0;
  }
}

void DrawSlotOverlay(ImageRecord* screen, int overlay, int x, int y, int sx, int sy, int width, int height, int state,
                     int mode, int level) {
  if (overlay < 0 || overlay >= kSlotOverlays) return;
  // Only the part inside the machine is drawn and later erased.
  if (!ClipImageRect(&x, &y, &width, &height, &sx, &sy, 0, 0, kSlotPictureW, kSlotPictureH)) return;
  BlitSlotPiece(screen, x, y, sx, sy, width, height, mode, level, 0, 0, kSlotPictureW, kSlotPictureH);
  // The clipped values are stored, so erasing and repeating touch exactly what was drawn. A piece
  // wholly outside returned earlier and leaves its slot as it was.
  SlotOverlays[overlay] = {state, x, y, width, height, sx, sy, mode, level};
}

void BlitSlotPiece(ImageRecord* screen, int x, int y, int sx, int sy, int width, int height, int mode, int level,
                   int left, int top, int clipW, int clipH) {
  // Clips in machine coordinates and moves the source along with the cut edge. DrawImageAlpha
  // below takes no clip, so this has to happen first.
  if (!ClipImageRect(&x, &y, &width, &height, &sx, &sy, left, top, clipW, clipH)) return;
  const ImageRecord& parts = SlotMachine.parts;
  const int px = kSlotScreenX + x, py = kSlotScreenY + y;
  if (mode == 4) {
    DrawImageAlpha(screen, px, py, &parts, sx, sy, width, height, 0, level);
    return;
  }
  const Rect clip = {px, py, px + width, py + height};
  DrawImage(screen, px, py, &parts, sx, sy, width, height, 0, mode, level, &clip);
}

void DrawOverlaysOnReels(ImageRecord* screen) {
  for (const SlotOverlay& o : SlotOverlays) {
    if (o.state == 0) continue;
    // Each piece is repeated only inside the three reel windows, whose pixels were just repainted.
    // Drawing it elsewhere again would blend it twice.
    for (int c = 0; c < kSlotReels; ++c)
      BlitSlotPiece(screen, o.x, o.y, o.sourceX, o.sourceY, o.width, o.height, o.mode, o.level,
                    kWindowX + kWindowStep * c, kWindowY, kSymbolW, kWindowH);
  }
}

}  // namespace kt
