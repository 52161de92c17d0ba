// The party menu and the character pages on real state: the item menu's fixture (five roster
// members, three walking, an item table, the menu pictures) with the pictures the pages cut from
// ("cons.bmp" and a wide "menumark.bmp", each cell in its own palette index), the members' faces,
// 38 named spells and 114 named techniques, and a frozen capture to compose into.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/stats.h"
#include "magic/magic_data.h"
#include "menus/equip_page.h"
#include "menus/panel_draw.h"
#include "menus/party_menu.h"
#include "menus/spell_pages.h"
#include "menus/status_page.h"
#include "menus/tab_set.h"
#include "tests/menus/item_fixture.h"

namespace kt::test {

// Palette indices of the cells the pages cut.
constexpr uint8_t kFilledStar = 30, kEmptyStar = 31, kHand = 32, kTensionMark0 = 40, kElementIcon0 = 50;
constexpr uint8_t kTabDim = 60, kTabLit = 61, kWalkingMark = 70, kWaitingMark = 71, kFallenMark = 72;
// The bases leave room for their runs: status icons take 80 to 88, name plates 100 to 107 and
// level titles 111 to 119. A new cell needs an index outside the runs, or a pixel no longer tells
// which cell it came from.
constexpr uint8_t kCardCursor = 73, kStatusIcon0 = 80, kNamePlate0 = 100;
inline uint8_t LevelTitleIndex(int level) { return static_cast<uint8_t>(110 + level); }

// An 8-bit picture held as one palette index per pixel, row by row from the top, starting out as
// index 0 everywhere.
struct IndexPicture {
  int width, height;
  std::vector<uint8_t> pixels;
  IndexPicture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  // Clips at the right and bottom edges only, so x and y must not be negative. A later fill
  // overwrites an earlier one.
  void Fill(int x, int y, int w, int h, uint8_t index) {
    for (int j = y; j < y + h && j < height; ++j)
      for (int i = x; i < x + w && i < width; ++i) pixels[static_cast<size_t>(j) * width + i] = index;
  }
  // Uses the same palette that IndexColour reads, which lets a test turn a cell's index into the
  // colour expected on screen.
  Bytes Bmp() const { return MakeBmp8(width, height, pixels, RingTestPalette()); }
};

// The 25 class rows of 16 pixels need the full 400. A smaller height makes Fill drop what lies
// below it: at 256 the plates from class 16 on and the hand are missing.
inline Bytes PageConsBmp(int height = 400) {
  IndexPicture p(416, height);
  for (int c = 0; c < 25; ++c) {
    p.Fill(64, 16 * c, 80, 16, ClassPlateIndex(c, 2));
    p.Fill(144, 16 * c, 80, 16, ClassPlateIndex(c, 6));
  }
  for (int k = 0; k < 3; ++k) p.Fill(0, 24 + 24 * k, 64, 24, static_cast<uint8_t>(20 + k));
  // Level 1 starts at y 112, just under the stars, and level 9 ends at 255, just above the hand at
  // 256.
  for (int level = 1; level <= 9; ++level) p.Fill(0, 96 + 16 * level, 64, 16, LevelTitleIndex(level));
  p.Fill(0, 96, 16, 16, kFilledStar);
  // A different index between the two stars, so a cut that is 16 pixels off shows a colour neither
  // star has.
  p.Fill(16, 96, 16, 16, 33);
  p.Fill(32, 96, 16, 16, kEmptyStar);
  p.Fill(0, 256, 34, 20, kHand);
  for (int s = 0; s < 5; ++s) p.Fill(320 + 16 * s, 48, 16, 16, static_cast<uint8_t>(kTensionMark0 + s));
  for (int e = 0; e < 6; ++e) p.Fill(320 + 16 * e, 64, 16, 16, static_cast<uint8_t>(kElementIcon0 + e));
  return p.Bmp();
}

inline Bytes PageMarksBmp() {
  IndexPicture p(608, 64);
  for (int i = 0; i < 5; ++i) {
    // All five tabs share one dim and one lit index: a pixel tells whether a tab is lit, not which
    // tab it is.
    p.Fill(224 + 48 * i, 0, 48, 16, kTabDim);
    p.Fill(224 + 48 * i, 16, 48, 16, kTabLit);
  }
  for (int k = 0; k < 9; ++k) p.Fill(64 + 16 * k, 0, 16, 16, static_cast<uint8_t>(kStatusIcon0 + k));
  p.Fill(464, 0, 48, 16, kWalkingMark);
  p.Fill(464, 16, 48, 16, kWaitingMark);
  p.Fill(552, 0, 48, 16, kFallenMark);
  p.Fill(528, 0, 24, 16, kCardCursor);
  // Eight plates of 48 end at x 383, where the arrows in the same row begin.
  for (int c = 0; c < 8; ++c) p.Fill(48 * c, 48, 48, 16, static_cast<uint8_t>(kNamePlate0 + c));
  p.Fill(384, 32, 32, 16, kArrowUpLit);
  p.Fill(384, 48, 32, 16, kArrowUpDim);
  p.Fill(416, 32, 32, 16, kArrowDownLit);
  p.Fill(416, 48, 32, 16, kArrowDownDim);
  return p.Bmp();
}

// One solid colour for each character, so any pixel of a drawn face tells whose it is.
inline Bytes FaceBmp(int c) {
  IndexPicture p(208, 212);
  p.Fill(0, 0, 208, 212, static_cast<uint8_t>(150 + c));
  return p.Bmp();
}

class PageFixture : public ItemMenuFixture {
 protected:
  void SetUp() override {
    // The base goes first because cons.bmp, handed over through AddPictures, has to be in the pack
    // before it is loaded below.
    ItemMenuFixture::SetUp();
    LoadPackImage("grpdata.pac", "cons.bmp", &ConsPicture);
    for (int i = 0; i < 64; ++i) MagicTable[i] = {};
    // The letters wrap after Z: entry 26 is named like entry 0, so a name alone does not identify
    // a spell past the first 26.
    for (int i = 0; i < 38; ++i) std::snprintf(MagicTable[i].name, sizeof MagicTable[i].name, "주문%c", 'A' + i % 26);
    MagicCount = 38;
    for (TechRecord& t : TechTable) t = {};
    for (int i = 0; i < kMaxTechRecords; ++i) std::snprintf(TechTable[i].name, sizeof TechTable[i].name, "기술");
    TechCount = 114;
    TabSetState = 0;
    TabIndex = 0;
    PartyMenuState = {0, -1, 0};
    for (int32_t& v : EquipCandidates) v = -1;
    // A capture of zero pixels, so whatever differs from it after composing was drawn by a page.
    MenuCapture.copy = static_cast<uint16_t*>(std::calloc(kCaptureWidth * kCaptureHeight, sizeof(uint16_t)));
    MenuCapture.state = 2;
    // Levels 10 to 14, one for each member, so a level shown on a page tells whose record it was
    // read from.
    for (int c = 0; c < 5; ++c) CharacterTable[c].stats.level = static_cast<uint8_t>(10 + c);
  }
  void TearDown() override {
    // Menus close while their buffers, pictures and tables still exist; the base is torn down
    // last, in the reverse order of SetUp.
    CloseAllMenus();
    FreeTabSetBuffers();
    FreeImage(&ConsPicture);
    for (MagicRecord& m : MagicTable) m = {};
    MagicCount = 0;
    TechCount = 0;
    TabSetState = 0;
    ItemMenuFixture::TearDown();
  }
  void AddPictures(PackWriter& pack) override { AddPagePictures(pack, PageConsBmp(), true); }
  // Static and with its own parameters, so the same list can be built with another cons picture or
  // without faces.
  static void AddPagePictures(PackWriter& pack, const Bytes& cons, bool faces) {
    pack.AddEntry("LifeBar2.bmp", LifeBarSheetBmp());
    pack.AddEntry("dmoji.bmp", BarFontBmp());
    pack.AddEntry("grp004.bmp", PanelMenuSheetBmp());
    pack.AddEntry("itmmrk.bmp", ItemMarksBmp());
    pack.AddEntry("Hdigit.bmp", DigitBmp());
    pack.AddEntry("menumark.bmp", PageMarksBmp());
    pack.AddEntry("cons.bmp", cons);
    for (int c = 0; faces && c < 8; ++c) {
      char name[16];
      // Character 3 becomes FACE030.BMP: two digits for the character, then a fixed 0.
      std::snprintf(name, sizeof name, "FACE%02d0.BMP", c);
      pack.AddEntry(name, FaceBmp(c));
    }
  }


 public:
  MenuWindowRecord& Party() { return MenuWindow[kPartyMenu]; }
  MenuWindowRecord& Status() { return MenuWindow[kStatusMenu]; }
  MenuWindowRecord& Equip() { return MenuWindow[kEquipPageMenu]; }

  // Frames until the condition holds, at most n: how many, -1 when it did not.
  template <typename Done>
  int FramesUntil(Done done, int n = 80) {
    // A frame runs before the first check, so the result is at least 1 even when the condition
    // already held.
    for (int k = 1; k <= n; ++k) {
      Frame();
      if (done()) return k;
    }
    return -1;
  }
  static bool Idle() { return MenuStack.opening == -1 && MenuStack.closing == -1; }
  // The party menu opened and standing.
  void OpenParty() {
    OpenMenu(kPartyMenu);
    // Waits for the window to be shown and for no opening or closing to be under way. A failed
    // ASSERT ends only this helper; the calling test goes on.
    ASSERT_NE(FramesUntil([this] { return Party().shown == 1 && Idle(); }), -1);
  }
  // The cursor card's status page opened from the party menu and standing.
  void OpenStatusPage() {
    OpenParty();
    Press(InputButton(1));
    // The status page is current right after the press, but its window still needs frames to open,
    // hence the wait that follows.
    ASSERT_EQ(MenuStack.current, kStatusMenu);
    ASSERT_NE(FramesUntil([this] { return Status().shown == 1 && Idle(); }), -1);
  }
  // A page of the set by the right key from the page shown.
  void ToPage(int menu) {
    // Presses nothing if the page is already current and gives up after four presses. The wait
    // looks up the current window anew on each frame, so it follows the page just turned to.
    for (int k = 0; k < 4 && MenuStack.current != menu; ++k) {
      Press(kInputRight);
      ASSERT_NE(FramesUntil([] { return Idle() && MenuWindow[MenuStack.current].shown == 1; }), -1);
    }
    ASSERT_EQ(MenuStack.current, menu);
  }
  static uint16_t IndexColour(uint8_t index) {
    const Rgb c = RingTestPalette()[index];
    return MakeColor(c.r, c.g, c.b);
  }
  // Returns 0 while the text layer is not allocated, which reads the same as a black pixel.
  static uint16_t TextPixel(int x, int y) { return fg_buf[2] ? fg_buf[2][y * kCaptureWidth + x] : 0; }
  static uint16_t Frozen(int x, int y) { return FrozenBackground[y * kCaptureWidth + x]; }
  // An item row of the given type, attack and mask.
  static ItemRow Gear(const char* name, uint32_t type, int16_t attack, uint32_t mask = 0xFF) {
    ItemRow r = Row(name, type);
    // Both attack fields get the same value, so a result does not depend on which of them is read.
    r.attack = r.attack2 = attack;
    r.equipMask = mask;
    return r;
  }
};

}  // namespace kt::test
