// A game folder with the pictures of the rings and the life bars, a display, and a walking party
// of characters whose HP and SP the test sets.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/blit16.h"
#include "engine/bmp.h"
#include "engine/display.h"
#include "engine/sprite.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/settings.h"
#include "menus/life_bars.h"
#include "menus/menu_window.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"
#include "tests/support/ring_pictures.h"
#include "tests/support/temp_folder.h"

namespace kt::test {

inline ::testing::AssertionResult MatchesMenuPicture(const RgbPicture& picture, const std::string& name) {
  return MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/menus/" + name + ".png",
                              std::string(KT_BINARY_DIR) + "/" + name + "_actual.png");
}

// An area of a surface as 8-bit RGB.
inline RgbPicture SurfaceArea(Surface* surface, int x, int y, int w, int h) {
  SurfaceDesc d;
  if (LockSurface(surface, &d) != 0) return {};
  const int pitch = d.lPitch / 2;
  RgbPicture p = PictureFrom16(static_cast<const uint16_t*>(d.lpSurface) + y * pitch + x, pitch, w, h);
  UnlockSurface(surface);
  return p;
}

inline uint16_t SurfacePixel(Surface* surface, int x, int y) {
  SurfaceDesc d;
  if (LockSurface(surface, &d) != 0) return 0;
  const uint16_t v = static_cast<const uint16_t*>(d.lpSurface)[y * (d.lPitch / 2) + x];
  UnlockSurface(surface);
  return v;
}

// A backdrop of grey squares, so keyed and clipped pixels show.
inline void PaintChecks(Surface* surface) {
  for (int y = 0; y < 480; y += 16)
    for (int x = 0; x < 640; x += 16) {
      const int v = (x / 16 + y / 16) % 2 ? 70 : 50;
      FillSurfaceRectRgb(surface, x, y, 16, 16, v, v, v + 10);
    }
}

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsBlock = {};
    SettingsBlock.KeyMode = 3;
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    // The rings' records hold copies of the menu sheet: only the life bars' sheet is their own.
    FreeImage(&MenuWindow[kLifeBarMenu].sheet);
    for (MenuWindowRecord& r : MenuWindow) r = {};
    MenuStack = kMenuStackStart;
    ClearParty();
    for (CharacterRecord& c : CharacterTable) c = {};
    for (int s = 0; s < 3; ++s) LifeBarHpDrain[s] = LifeBarSpDrain[s] = 0;
    LifeBarDrainFrames = 0;
    WritePack();
    LoadPackImage("grpdata.pac", "LifeBar2.bmp", &MenuWindow[kLifeBarMenu].sheet);
    LoadPackImage("grpdata.pac", "dmoji.bmp", &SmallFont);
  }
  void TearDown() override {
    FreeBuffer16(&LifeBarBuffer);
    FreeImage(&MenuWindow[kLifeBarMenu].sheet);
    FreeImage(&SmallFont);
    ClearParty();
    ReleaseDisplay();
  }

  // The pictures; a test may leave one out or replace it.
  virtual void AddPictures(PackWriter& pack) {
    pack.AddEntry("LifeBar2.bmp", LifeBarSheetBmp());
    pack.AddEntry("dmoji.bmp", BarFontBmp());
    pack.AddEntry("grp004.bmp", RingMenuSheetBmp());
    pack.AddEntry("grp007.bmp", RingIconsBmp());
  }
  void WritePack() {
    PackWriter pack;
    AddPictures(pack);
    folder.Write("grpdata.pac", pack.Build());
  }

  // Character c walks in field slot s with the given HP and SP, full at the maxima.
  void Walk(int s, int c, int hp, int maxHp, int sp, int maxSp) {
    CharacterRecord& r = CharacterTable[c];
    r.present = 1;
    r.stats.hp = static_cast<int16_t>(hp);
    r.stats.maxHp = static_cast<int16_t>(maxHp);
    r.stats.sp = static_cast<int16_t>(sp);
    r.stats.maxSp = static_cast<int16_t>(maxSp);
    r.fieldSlot = static_cast<int16_t>(s);
    Roster[s] = {1, static_cast<uint32_t>(c), s};
    FieldParty[s] = {1, static_cast<uint32_t>(c), static_cast<uint32_t>(s)};
  }

  TempGameFolder folder;
};

}  // namespace kt::test
