// Tests of the facilities that work on the party itself (the house, the class change, the
// blacksmith) on real state: the facility fixture with a display, the facility pictures, the
// font, an item table holding the build items and the forged weapons, three members
// (characters 0-2) and frames drawn as the field draws them.
#pragma once
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/digit_font.h"
#include "engine/display.h"
#include "engine/window_box.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/facility_input.h"
#include "frontend/house.h"
#include "game/characters.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/message.h"
#include "game/party.h"
#include "game/save.h"
#include "tests/frontend/facility_fixture.h"
#include "tests/game/message_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/item_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"

namespace kt::test {

// Palette indices of the pictures' pieces, each its own hue.
constexpr int kPlanIndex = 40;         // the floor plan's ground
constexpr int kSquareIndex = 12;  // the room squares of the plan, light grey
// "home4.bmp": the plates of level l and of kind k (-1 the empty plate, 7-10 the fixed labels).
constexpr int LevelPlateIndex(int l) { return 30 + 50 * l; }
constexpr int KindPlateIndex(int k) { return 16 + 20 * (k + 1); }
constexpr int kClassPlateIndex = 20;   // + class: "cons.bmp" class plates
constexpr int kStarIndex = 200, kEmptyStarIndex = 210, kMasteredIndex = 220;
constexpr int kRampFirst = 16;  // "shop60c0.bmp": entries 16-31 a ramp, 32 apart

// The rooms' squares on the plan, relative to the plan's top-left on the screen (70, 80).
inline constexpr int kPlanSquares[7][2] = {{114, 122}, {89, 122}, {120, 57}, {278, 64},
                                           {338, 64},  {346, 150}, {371, 150}};

inline Bytes PlanBmp(int level, int w = 500, int h = 224) {
  Canvas8 c(w, h);
  c.Fill(0, 0, w, h, kPlanIndex + 10 * level);
  for (const auto& s : kPlanSquares) c.Fill(s[0], s[1], 24, 24, kSquareIndex);
  return MakeBmp8(w, h, c.pixels, HuePalette());
}

// "home4.bmp": kind plates 64x16 at (0, 16 (kind + 1)), the empty plate at (0, 0), the fixed
// labels from (0, 128); level plates 80x20 at (64, 20 level).
inline Bytes PlatesBmp() {
  Canvas8 c(144, 192);
  for (int k = 0; k < 12; ++k) {
    c.Fill(0, 16 * k, 64, 16, KindPlateIndex(k - 1));
    c.Frame(0, 16 * k, 64, 16, 15);
  }
  for (int l = 0; l < 4; ++l) {
    c.Fill(64, 20 * l, 80, 20, LevelPlateIndex(l));
    for (int b = 0; b < l; ++b) c.Fill(68 + 6 * b, 20 * l + 6, 3, 8, 15);
  }
  return MakeBmp8(144, 192, c.pixels, HuePalette());
}

// "cons.bmp": class plates 80x16 at (64, 16 class) for classes 0-9, stars 16x16 at (0, 96) and
// (32, 96), the mastered plate 64x16 at (0, 240), the strips and icons elsewhere in grey.
inline Bytes ConsBmp(int w = 400, int h = 400) {
  Canvas8 c(w, h);
  c.Fill(0, 0, w, h, 6);
  for (int k = 0; k < 10; ++k) {
    c.Fill(64, 16 * k, 80, 16, kClassPlateIndex + 8 * k);
    c.Frame(64, 16 * k, 80, 16, 15);
  }
  c.Fill(0, 96, 16, 16, 0);
  c.Fill(3, 99, 10, 10, kStarIndex);
  c.Fill(32, 96, 16, 16, 0);
  c.Frame(35, 99, 10, 10, kEmptyStarIndex);
  c.Fill(0, 240, 64, 16, kMasteredIndex);
  return MakeBmp8(w, h, c.pixels, HuePalette());
}

// "shop60c0.bmp": 54x100, bands of the ramp entries 16-31, and a band of entry 32.
inline Bytes BackdropBmp(int paletteEntries = 256) {
  Canvas8 c(54, 100);
  for (int y = 0; y < 96; ++y) c.Fill(0, y, 54, 1, kRampFirst + y / 6);
  c.Fill(0, 96, 54, 4, 32);
  std::vector<Rgb> palette = HuePalette();
  for (int i = 0; i < 16; ++i) palette[16 + i] = {uint8_t(16 * i), uint8_t(255 - 16 * i), 128};
  palette[32] = {250, 250, 0};
  palette.resize(static_cast<size_t>(paletteEntries));
  return MakeBmp8(54, 100, c.pixels, palette);
}

inline Bytes StripBmp(int w, int h, int index) {
  Canvas8 c(w, h);
  c.Fill(0, 0, w, h, index);
  return MakeBmp8(w, h, c.pixels, HuePalette());
}

// "shop00c.bmp": title plates 108x24 at (0, 24n) and the yes and no buttons.
inline Bytes FacilitySheetBmp() {
  Canvas8 c(420, 288);
  for (int n = 0; n < 12; ++n) c.Fill(0, 24 * n, 108, 24, 16 + 20 * n);
  c.Fill(0, 0, 64, 24, 250);
  c.Fill(0, 24, 64, 24, 251);
  c.Fill(200, 105, 12, 12, 230);  // the dash
  return MakeBmp8(420, 288, c.pixels, HuePalette());
}

class TownFixture : public FacilityFixture {
 protected:
  void SetUp() override {
    FacilityFixture::SetUp();
    folder.Write("WAV/132.wav", WavFile(1, 8000, 8, std::vector<uint8_t>(800, static_cast<uint8_t>(0x10 + 5))));
    WritePack();
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    surface = SystemWorkSurface ? SystemWorkSurface : BackBuffer;
    InitFontSystem();
    WriteFont20(folder);
    InitMessageSystem();
    LoadWindowSkin();
    LoadDigitFont();
    FieldState.frameCounter = 0;
    ClearParty();
    std::memset(CharacterTable, 0, sizeof CharacterTable);
    std::memset(ScenarioVars, 0, sizeof ScenarioVars);
    std::memset(ItemBag, 0, sizeof ItemBag);
    for (ForgedItem& f : ForgedItemTable) f.level = f.attribute = 0;
    ResetHouseRooms(1);
    for (int c = 0; c < 3; ++c) {
      CharacterRecord& r = CharacterTable[c];
      r.present = 1;
      r.stats.level = 5;
      r.stats.maxHp = r.stats.hp = 100;
      r.stats.maxSp = r.stats.sp = 40;
      for (int16_t& e : r.equipment) e = -1;
      r.fieldSlot = -1;
      std::snprintf(r.name, sizeof r.name, "%s", c == 0 ? "가나" : c == 1 ? "다라" : "마바");
      Roster[c] = {1, static_cast<uint32_t>(c), -1};
    }
    LoadItems(Items());
    Gold = 1000;
  }
  void TearDown() override {
    ClearParty();
    std::memset(CharacterTable, 0, sizeof CharacterTable);
    std::memset(ScenarioVars, 0, sizeof ScenarioVars);
    std::memset(ItemBag, 0, sizeof ItemBag);
    for (ForgedItem& f : ForgedItemTable) f.level = f.attribute = 0;
    ResetItems();
    ResetHouseRooms(1);
    Gold = 0;
    ResetFacility();
    FreeItemMarks();
    FreeDigitFont();
    FreeWindowSkin();
    FreeMessageSystem();
    FreeFonts();
    ReleaseDisplay();
    FacilityFixture::TearDown();
  }

  // The pictures by pack name; a test changes or removes entries before WritePack.
  virtual void Pictures(std::map<std::string, Bytes>& p) {
    p["shop00c.bmp"] = FacilitySheetBmp();
    p["win.bmp"] = WindowSkinBmp();
    p["Hdigit.bmp"] = DigitBmp();
    p["itmmrk.bmp"] = ItemIconsBmp();
    for (int l = 1; l <= 3; ++l) p["home" + std::to_string(l) + ".bmp"] = PlanBmp(l);
    p["home4.bmp"] = PlatesBmp();
    p["face140.bmp"] = StripBmp(96, 96, 120);
    p["cons.bmp"] = ConsBmp();
    p["shop60c0.bmp"] = BackdropBmp();
    p["shop60c2.bmp"] = StripBmp(232, 10, 70);
    for (int c = 0; c < 8; ++c) p["face0" + std::to_string(c) + "0.bmp"] = StripBmp(96, 96, 130 + 10 * c);
  }
  void WritePack() {
    std::map<std::string, Bytes> pictures;
    Pictures(pictures);
    PackWriter pack;
    for (const auto& [name, bytes] : pictures) pack.AddEntry(name, bytes);
    folder.Write("grpdata.pac", pack.Build());
  }

  // Rows 0-511 named, price 10; the build items 456-461 and the forged weapons named apart.
  static std::vector<ItemRow> Items() {
    std::vector<ItemRow> rows(512);
    for (size_t i = 1; i < rows.size(); ++i) {
      rows[i].name = "물건";
      rows[i].type = 1;
      rows[i].price = 10;
    }
    for (int id = 456; id <= 461; ++id) rows[static_cast<size_t>(id)].name = "설계도";
    rows[199].name = "검", rows[199].type = 6;     // ends without a final consonant
    rows[239].name = "창", rows[239].type = 7;     // ends with one
    rows[279].name = "도끼", rows[279].type = 8;
    return rows;
  }
  static void LoadItems(const std::vector<ItemRow>& rows) {
    const Bytes file = ItemTableFile(rows);
    LoadItemDataFromMemory(file.data(), static_cast<uint32_t>(file.size()));
  }

  // One field frame: the facility's update, the map while it lies over the field, the draw.
  int Frame(std::initializer_list<int> fields = {}) {
    Keys(fields);
    PollMouse();
    const int answer = RunFacility();
    if (GetFieldSubState() == 1) PaintBackdrop(surface);
    DrawFacility(surface);
    ++FieldState.frameCounter;
    Keys({});
    Pointer(PointerAt().first, PointerAt().second, false);
    return answer;
  }
  bool RunToStep(int step, int limit = 100) {
    for (int n = 0; n < limit && Facility.step != step; ++n) Frame();
    return Facility.step == step;
  }
  // Frames until the panels are still again.
  void Settle() {
    for (int n = 0; n < 40 && Facility.step != 5 && Facility.active; ++n) Frame();
  }
  void Press(std::initializer_list<int> keys) {
    Frame(keys);
    Settle();
  }
  // Opens the type with every animation at once, runs to its main menu and puts the cursor on
  // row 0 with a key.
  void OpenToMenu(int type, int variant = 0) {
    SettingsBlock.EffectSkip = 1;
    StartFacility(type, variant);
    ASSERT_TRUE(RunToStep(5));
    ASSERT_EQ(Facility.page, 0);
    Frame();
    Frame({kUp});
    ASSERT_EQ(Facility.cursor[0], 0);
    Sounds();
  }
  int RunToClose(int limit = 200) {
    for (int n = 0; n < limit; ++n)
      if (Frame()) return n + 1;
    return -1;
  }
  // Down n rows with a key each frame.
  void Down(int n) {
    for (int i = 0; i < n; ++i) Frame({kDown});
  }
  void Right() { Frame({kRight}); }

  RgbPicture Screen() { return CaptureArea(surface, 0, 0, 640, 480); }
  uint16_t ScreenPixel(int x, int y) {
    SurfaceDesc d;
    if (LockSurface(surface, &d) != 0) return 0;
    const uint16_t v = static_cast<const uint16_t*>(d.lpSurface)[y * (d.lPitch / 2) + x];
    UnlockSurface(surface);
    return v;
  }
  static uint16_t HueColour(int index) {
    const Rgb c = HuePalette()[static_cast<size_t>(index)];
    return MakeColor(c.r, c.g, c.b);
  }
  ::testing::AssertionResult MatchesTownPicture(const RgbPicture& picture, const std::string& name) {
    return MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/frontend/" + name + ".png",
                                std::string(KT_BINARY_DIR) + "/" + name + "_actual.png");
  }

  // The sounds since the last call, the hammer "132" among them.
  std::vector<std::string> Sounds() {
    static constexpr const char* kNames[] = {"147", "148", "149", "028", "092", "132"};
    return SoundsSince(&seen, kNames, std::size(kNames));
  }

  Surface* surface = nullptr;
};

}  // namespace kt::test
