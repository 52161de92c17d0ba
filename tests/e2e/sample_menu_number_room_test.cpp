// The menus drawn with the sample's pictures and their widest values: no pixel of a number is
// also a pixel of a glyph, a plate, a mark or another number beside it. Each source is drawn
// alone into the screen's buffer and compared with the buffer drawn without any.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/digit_font.h"
#include "engine/pack.h"
#include "menus/item_menu.h"
#include "platform/system.h"
#include "tests/e2e/sample_game.h"
#include "tests/menus/page_fixture.h"
#include "tests/support/number_room.h"

namespace kt {
namespace {

// The named entry of the sample's graphics pack.
test::Bytes SampleEntry(const std::string& name) {
  // The game folder is a global setting, so it points at the sample only for this read and is put
  // back before returning. An entry that cannot be read gives empty bytes, which the callers test
  // for. The pack's buffer is copied and then freed here; data starts as null, which free accepts.
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(SampleTemplate::Path());
  uint8_t* data = nullptr;
  uint32_t size = 0;
  test::Bytes bytes;
  if (ReadPackEntry("grpdata.pac", name.c_str(), &data, &size)) bytes.assign(data, data + size);
  std::free(data);
  platform::SetGameFolder(game0);
  return bytes;
}

class SampleMenuNumberRoom : public test::PageFixture {
 protected:
  void AddPictures(test::PackWriter& pack) override {
    for (const char* name :
         {"LifeBar2.bmp", "dmoji.bmp", "grp004.bmp", "itmmrk.bmp", "Hdigit.bmp", "menumark.bmp", "cons.bmp"}) {
      const test::Bytes bytes = SampleEntry(name);
      ASSERT_FALSE(bytes.empty()) << name;
      pack.AddEntry(name, bytes);
    }
    // The names run from "face000.bmp" to "face070.bmp", c = 3 giving "face030.bmp". A face the
    // sample lacks is passed over, while each picture of the list above must be there.
    for (int c = 0; c < 8; ++c) {
      char name[16];
      std::snprintf(name, sizeof name, "face%02d0.bmp", c);
      const test::Bytes bytes = SampleEntry(name);
      if (!bytes.empty()) pack.AddEntry(name, bytes);
    }
  }
  void SetUp() override {
    PageFixture::SetUp();
    // An ASSERT leaves only the function it stands in, so a fatal failure inside the base's SetUp
    // has to be asked for here before the tables are filled.
    if (HasFatalFailure()) return;
    // The widest values: every number of eights, the longest item names.
    std::vector<test::ItemRow> rows(40);
    // Row 0 stays blank. The second argument goes round 6 to 21: row 15 gets 21 and row 16 starts
    // again at 6.
    for (size_t i = 1; i < rows.size(); ++i) rows[i] = Gear("가나다라마바사아자", 6 + static_cast<uint32_t>(i % 16), 0);
    LoadItems(rows);
    for (int c = 0; c < 5; ++c) {
      CharacterRecord& r = CharacterTable[c];
      r.stats.level = 88;
      r.stats.hp = r.stats.maxHp = r.stats.sp = r.stats.maxSp = 888;
      r.stats.strength = r.stats.durability = r.stats.magic = 888;
      r.stats.attackBonus = r.stats.defenceBonus = r.stats.magicBonus = 0;
      r.stats.exp = 88888888;
      for (int k = 0; k < 3; ++k) r.equipment[k] = static_cast<int16_t>(1 + k);
      for (int e = 0; e < 6; ++e) r.elements[e] = 8800;
      for (int i = 0; i < kClassSlotCount; ++i) r.classSlots[i] = {static_cast<uint8_t>(1 + i), 8, 880};
    }
    Gold = 88888888;
    Bag({1, 2, 3, 4, 5, 6}, 88);
    // One picture holds both digits and signs, so it is split into two layers by rectangles (x, y,
    // w, h): the digits end at x 120 in the upper 20 rows and at x 100 in the 12 below, and the
    // signs begin there. The test asks for layers by these names, so a renamed layer must be
    // renamed there too.
    room.layers = {test::PictureAreas("digits", &DigitFont.picture, {{0, 0, 120, 20}, {0, 20, 100, 12}}),
                   test::PictureAreas("signs", &DigitFont.picture, {{120, 0, 400, 20}, {100, 20, 400, 12}}),
                   test::WholePicture("small font", &SmallFont),
                   test::WholePicture("life bars", &MenuWindow[kLifeBarMenu].sheet),
                   test::WholePicture("marks", &MenuMarkPicture),
                   test::WholePicture("cons", &ConsPicture),
                   test::WholePicture("item marks", &ItemMarkPicture),
                   test::FontGlyphs()};
  }
  // SetUp fills in the layers; the test sets render and width anew for each screen.
  test::NumberRoom room;
};

TEST_F(SampleMenuNumberRoom, NoNumberSharesAPixelWithWhatStandsBesideIt) {
  const std::vector<std::string> beside = {"digits", "signs", "small font", "life bars",
                                           "marks",  "cons",  "item marks", "text"};
  struct Screen {
    const char* what;
    std::function<void()> open;
    // Draws the screen again from the same state and returns its pixels row by row. The room
    // compares one drawing with another, so nothing but the pictures may change between calls.
    std::function<std::vector<uint32_t>()> render;
    // The length of a row in what render returns; it has to agree with the size passed to
    // Positions.
    int width;
    std::vector<std::string> numbers;  // the sources that draw its numbers
  };
  const Screen screens[] = {
      {"the life bars", [] {},
       [] {
         RedrawLifeBars();
         return test::Positions(LifeBarBuffer, kLifeBarStripWidth, kLifeBarStripHeight);
       },
       kLifeBarStripWidth, {"small font"}},
      {"the party menu's cards", [this] { OpenParty(); },
       [] {
         RenderPartyCards(0);
         // Cards of equal width are put one below the other, so that pixel (x, y) of card r lands
         // in row r * kCardH + y and one width serves them all.
         std::vector<uint32_t> cards;
         for (int r = 0; r < kRosterSlots; ++r) {
           const std::vector<uint32_t> card = test::Positions(PartyCardBuffers[r], kCardW, kCardH);
           cards.insert(cards.end(), card.begin(), card.end());
         }
         return cards;
       },
       kCardW, {"digits", "small font"}},
      {"the status page", [this] { OpenStatusPage(); },
       [] {
         // All three draw into the same buffer, which is read only after the last of them, so a
         // number of one is also compared with the marks of another.
         DrawStatusPage(0);
         DrawStatsPage(0);
         DrawClassWindow(0);
         return test::Positions(fg_buf[2], kCaptureWidth, kCaptureHeight);
       },
       kCaptureWidth, {"digits"}},
      {"the equipment page", [this] {
         OpenStatusPage();
         ToPage(kEquipPageMenu);
       },
       [] {
         DrawEquipSlots(0);
         return test::Positions(EquipWindowText(0), 352, 120);
       },
       352, {"digits"}},
      {"the item menu's list and gold", [this] {
         OpenMenu(kItemMenu);
         // FramesUntil gives -1 when the menu never comes to rest. This ASSERT leaves only the
         // lambda; the loop below asks for the failure after open.
         ASSERT_NE(FramesUntil([] { return Idle(); }), -1);
       },
       [] {
         DrawGoldWindow(0);
         DrawItemList(0);
         return test::Positions(fg_buf[0], kCaptureWidth, kCaptureHeight);
       },
       kCaptureWidth, {"digits"}},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.what);
    s.open();
    if (HasFatalFailure()) return;
    room.render = s.render;
    room.width = s.width;
    for (const std::string& n : s.numbers)
      for (const std::string& b : beside) {
        // A source shares its pixels with itself, so that pair is left out. The party cards, with
        // two number sources, make 2 * 7 = 14 comparisons.
        if (b == n) continue;
        EXPECT_EQ(room.Overlap(n, b), "") << "the " << n << " and the " << b;
      }
    // The next screen opens from closed menus, and only once the closing has come to rest.
    CloseAllMenus();
    ASSERT_NE(FramesUntil([] { return Idle(); }), -1);
  }
}

}  // namespace
}  // namespace kt
