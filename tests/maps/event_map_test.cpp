/*
 * Checks the loading, changing, showing and freeing of event maps. The fixture writes small packs
 * into a temporary game folder and starts the sprite system; the tests then load a map with
 * SetupEventMap or LoadEventMap and look at the global records it fills. Further tests cover map
 * pieces, fades, the camera scroll, map objects and the pictures lent to the dungeon view. Much of
 * it concerns ownership: a failed load must leave an empty map, and a buffer passed between
 * records must have one owner at a time.
 */
#include "maps/event_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/anime.h"
#include "engine/color_cycle.h"
#include "engine/sprite.h"
#include "frontend/house.h"
#include "game/save.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_view.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"
#include "platform/headless/headless.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/map_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::test::Bytes;
using kt::test::MapLayers;
using kt::test::PackWriter;

// A w x h picture of index (x + y) % 250 + 1 over a palette that tells entries apart.
Bytes Picture(int w, int h, int hue) {
  // Indices run from 1 to 250, so index 0 does not occur: pixel (200, 100) gets 300 % 250 + 1 =
  // 51.
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x + y) % 250 + 1);
  std::vector<kt::test::Rgb> palette(256);
  // Red equals the palette index, which makes each entry distinct; hue sets the green of the whole
  // palette, to tell one picture from another.
  for (int i = 0; i < 256; ++i) palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(hue), 40};
  return kt::test::MakeBmp8(w, h, pixels, palette);
}

// Animations over one image: a still object, then a two-frame loop.
Bytes Objects(const std::string& image) { return kt::test::StillAndLoopObjects(image, 16, 16, 0, 15); }

// A map whose layers count up from base, so that every cell and layer differs.
MapLayers Counting(int w, int h, int base) {
  MapLayers m = MapLayers::Blank(w, h);
  for (size_t i = 0; i < m.chips.size(); ++i) {
    m.chips[i] = static_cast<uint16_t>(base + i);
    m.objects[i] = static_cast<uint16_t>(2 * base + i);
    // Attributes are bytes and wrap: with base 5, cell 10 holds 35, but cell 84 gives 5 + 252 =
    // 257 and is stored as 1.
    m.attributes[i] = static_cast<uint8_t>(base + 3 * i);
    m.events[i] = static_cast<uint16_t>(3 * base + i);
  }
  return m;
}

class EventMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The packs are written first, so they are in place before anything is loaded from them.
    WritePacks();
    ASSERT_EQ(kt::test::StartSpriteSystem(), 1);
    // The fade is global and outlives a test, so each test starts it from the same values.
    kt::FieldFade = {128, 128, 128, 32, 128, 128, 128, 128, 128, 128, 1, 0};
  }
  void TearDown() override {
    // The map goes first, while the sprite system that holds its animations is still running.
    kt::FreeEventMap();
    kt::test::StopSpriteSystem();
  }

  // "grpdata.pac" with the common event objects; "mapdata.pac" with sheet 0's tile sheet and
  // objects, a map 100 of 6 x 5 (sheet 0) and a packed "Evt_063.map" that must not be read.
  void WritePacks(const Bytes& objects = Objects("Obj000.bmp")) {
    // Calling this again replaces both packs, which is how a test damages the objects between two
    // loads.
    PackWriter grp, map;
    grp.AddEntry("grp006.msa", Objects("grp006_i.bmp")).AddEntry("grp006_i.bmp", Picture(32, 16, 7));
    map.AddEntry("Fld000.bmp", Picture(64, 32, 90)).AddEntry("Obj000.bmp", Picture(48, 32, 90));
    map.AddEntry("Obj000.msa", objects);
    map.AddEntry("Evt_100.map", kt::test::MakeMapFile(Counting(6, 5, 1)));
    // The packed map 63 is 3 x 3, unlike the loose one, so reading the wrong source shows in the
    // map's size.
    map.AddEntry("Evt_063.map", kt::test::MakeMapFile(MapLayers::Blank(3, 3)));
    folder.Write("grpdata.pac", grp.Build());
    folder.Write("mapdata.pac", map.Build());
  }

  kt::test::TempGameFolder folder;
};

TEST_F(EventMapTest, MapSixtyThreeComesFromTheLooseFileWithSheetZeroFromThePack) {
  const MapLayers loose = Counting(40, 30, 5);
  folder.Write("data_ud/Evt_063.map", kt::test::MakeMapFile(loose));
  ASSERT_EQ(kt::SetupEventMap(63), 1);
  EXPECT_EQ(kt::MapSize.width, 40);
  EXPECT_EQ(kt::MapSize.height, 30);
  ASSERT_NE(kt::EventMap.chips, nullptr);
  // 40 x 30 cells make 1200 chips.
  EXPECT_EQ(std::vector<uint16_t>(kt::EventMap.chips, kt::EventMap.chips + 1200), loose.chips);
  EXPECT_EQ(kt::EventMap.tileSheet.width, 64);
  EXPECT_NE(kt::EventMap.tileSheet.pixels, nullptr);
  ASSERT_NE(kt::EventMap.ring, nullptr);

  EXPECT_EQ(kt::SPR_GetAnimeCount(kt::kMapObjectSlot), 2);
  EXPECT_EQ(kt::Animes[kt::kMapObjectSlot].firstGraphic, 4192);
  EXPECT_EQ(kt::SPR_GetAnimeCount(kt::kEventObjectSlot), 2);
  EXPECT_EQ(kt::Animes[kt::kEventObjectSlot].firstGraphic, 4832);
  // The object picture is the objects' image, with a palette copy of its own.
  const kt::ImageRecord& image = kt::Animes[kt::kMapObjectSlot].images[0];
  // The object picture shares the pixels of the animation's image, so it is valid only as long as
  // that animation stays loaded and must not free them itself.
  EXPECT_EQ(kt::EventMap.objectPicture.pixels, image.pixels);
  EXPECT_EQ(kt::EventMap.objectPicture.width, 48);
  EXPECT_EQ(kt::EventMap.objectPicture.height, 32);
  EXPECT_EQ(kt::EventMap.objectPicture.palette, kt::EventMap.objectPalette);
  // 512 bytes are 256 palette entries of 16 bits.
  EXPECT_EQ(std::memcmp(kt::EventMap.objectPalette, image.palette, 512), 0);

  // TearDown frees the map once more, so FreeEventMap must also accept a map that is already
  // empty.
  kt::FreeEventMap();
  EXPECT_EQ(kt::EventMap.ring, nullptr);
  EXPECT_EQ(kt::EventMap.chips, nullptr);
  EXPECT_EQ(kt::MapSize.width, 0);
  EXPECT_EQ(kt::SPR_GetAnimeCount(kt::kMapObjectSlot), 0);
  EXPECT_EQ(kt::SPR_GetAnimeCount(kt::kEventObjectSlot), 0);
  EXPECT_EQ(kt::EventMap.objectPicture.pixels, nullptr);
}

// The map loader's answers pass through; a map that did not load is empty, and the calls that
// write into the map accept it.
TEST_F(EventMapTest, AMapThatDoesNotLoadLeavesAnEmptyMap) {
  // The cases beyond map 63 also write this intact loose file, so their failure comes from the map
  // number alone.
  const Bytes good = kt::test::MakeMapFile(Counting(40, 30, 5));
  const struct {
    const char* name;
    Bytes file;  // empty: no loose file
    int map;
    // The answer is -2 when no map was found, and -1 when a file was there but did not hold a
    // whole map.
    int32_t answer;
  } cases[] = {
      {"loose map missing", {}, 63, -2},
      {"loose map cut inside its header", Bytes(good.begin(), good.begin() + 30), 63, -1},
      {"loose map cut inside its layers", Bytes(good.begin(), good.end() - 40), 63, -1},
      {"not a map", Bytes(200, 'x'), 63, -1},
      {"no such map in the pack", good, 254, -2},
      {"map 255", good, 255, -2},
      {"map number from a local past the table", good, 256, -2},
      {"negative map number", good, -1, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A loaded map comes first, so the empty records checked below are the failed load's doing and
    // not just the state at the start.
    ASSERT_EQ(kt::SetupEventMap(100), 1);  // a map is up before
    folder.Write("data_ud/Evt_063.map", c.file);
    // Writing an empty buffer still leaves a file behind, so the missing case has to delete it.
    if (c.file.empty()) std::remove((folder.path() + "/data_ud/Evt_063.map").c_str());
    EXPECT_EQ(kt::SetupEventMap(c.map), c.answer);
    EXPECT_EQ(kt::MapSize.width, 0);
    EXPECT_EQ(kt::MapSize.height, 0);
    EXPECT_EQ(kt::EventMap.chips, nullptr);
    EXPECT_EQ(kt::EventMap.attributes, nullptr);
    // With a size of 0 x 0 no cell lies inside, so neither call may write through the null layer
    // pointers.
    kt::PasteEventMapPiece("Evt_100.map", 0, 0);
    kt::AddChestObject(0, 84, 0, 0, 1);
    EXPECT_EQ(kt::MapSize.width, 0);
  }
}

TEST_F(EventMapTest, MissingOrDamagedPicturesLeaveThemEmptyAndTheMapStillLoads) {
  ASSERT_EQ(kt::SetupEventMap(100), 1);
  ASSERT_NE(kt::EventMap.objectPicture.pixels, nullptr);
  // The objects' file damaged: the last map's objects must not stay.
  Bytes damaged = Objects("Obj000.bmp");
  // Cutting the last 10 bytes damages only the animation file; its picture in the pack stays
  // whole.
  damaged.resize(damaged.size() - 10);
  WritePacks(damaged);
  // The load still answers 1: only the map file decides the result, not the pictures.
  EXPECT_EQ(kt::SetupEventMap(100), 1);
  EXPECT_EQ(kt::SPR_GetAnimeCount(kt::kMapObjectSlot), 0);
  // The picture borrows its pixels from the animation, so once the old objects are dropped it has
  // to be emptied, or it would point at freed memory.
  EXPECT_EQ(kt::EventMap.objectPicture.pixels, nullptr);
  EXPECT_EQ(kt::EventMap.objectPicture.palette, nullptr);
  EXPECT_NE(kt::EventMap.tileSheet.pixels, nullptr);

  // No tile sheet, no object picture, no event objects.
  PackWriter map;
  map.AddEntry("Evt_100.map", kt::test::MakeMapFile(Counting(6, 5, 1)));
  folder.Write("mapdata.pac", map.Build());
  // Forty zero bytes make a file that exists but holds no objects, a different case from a missing
  // one.
  folder.Write("grpdata.pac", Bytes(40, 0));
  EXPECT_EQ(kt::SetupEventMap(100), 1);
  EXPECT_EQ(kt::MapSize.width, 6);
  EXPECT_EQ(kt::EventMap.tileSheet.pixels, nullptr);
  EXPECT_EQ(kt::SPR_GetAnimeCount(kt::kEventObjectSlot), 0);
  // Missing pictures must be taken silently, without a message box.
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}

TEST_F(EventMapTest, APiecePastTheMapsEdgeWritesOnlyItsCellsInsideInAllFourLayers) {
  const int w = 20, h = 12;
  const MapLayers piece = Counting(10, 10, 1000);
  PackWriter map;
  map.AddEntry("Evt_100.map", kt::test::MakeMapFile(MapLayers::Blank(w, h)));
  map.AddEntry("piece.map", kt::test::MakeMapFile(piece));
  folder.Write("mapdata.pac", map.Build());
  ASSERT_EQ(kt::LoadEventMap("Evt_100.map"), 1);
  // The 10 x 10 piece starts at (16, 9) on a 20 x 12 map, so only its first 4 columns and 3 rows
  // fit: 12 cells.
  kt::PasteEventMapPiece("piece.map", w - 4, h - 3);
  int changed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const bool inside = x >= w - 4 && y >= h - 3;
      if (!inside) {
        // Joining the four layers with a bitwise or gives 0 only if each of them is 0 in that
        // cell.
        EXPECT_EQ(kt::EventMap.chips[i] | kt::EventMap.objects[i] | kt::EventMap.attributes[i] | kt::EventMap.events[i],
                  0)
            << x << "," << y;
        continue;
      }
      ++changed;
      // The piece keeps its own row length of 10: map cell (17, 10) comes from piece cell 1 * 10 +
      // 1 = 11, whose chip is 1011.
      const size_t from = static_cast<size_t>(y - (h - 3)) * 10 + (x - (w - 4));
      EXPECT_EQ(kt::EventMap.chips[i], piece.chips[from]);
      EXPECT_EQ(kt::EventMap.objects[i], piece.objects[from]);
      EXPECT_EQ(kt::EventMap.attributes[i], piece.attributes[from]);
      EXPECT_EQ(kt::EventMap.events[i], piece.events[from]);
    }
  EXPECT_EQ(changed, 12);

  // Far outside on either side, missing and damaged pieces: nothing changes.
  const std::vector<uint16_t> before(kt::EventMap.chips, kt::EventMap.chips + w * h);
  // At -10 the piece ends at column -1, just short of the map.
  kt::PasteEventMapPiece("piece.map", -10, 0);
  // The cells must be tested against the map before an index is made of them: a row this large
  // times the width of 20 does not fit in an int.
  kt::PasteEventMapPiece("piece.map", 0x7FFFFFF0, 0x7FFFFFF0);
  kt::PasteEventMapPiece("no-such.map", 0, 0);
  kt::PasteEventMapPiece("Fld000.bmp", 0, 0);
  EXPECT_EQ(std::vector<uint16_t>(kt::EventMap.chips, kt::EventMap.chips + w * h), before);
}

// Pieces are 1 x 1 maps whose chip names them: 100 + 10 x (level - 1) + kind for "home_%d%c",
// 91 and 92 for the two extensions.
TEST_F(EventMapTest, TheHomeVillageTakesItsPiecesByHouseLevelAndRoom) {
  PackWriter map;
  // The map has to reach past the furthest cells checked, (212, 108) and (148, 164), since pieces
  // outside it would be cut off.
  map.AddEntry("evt_073.map", kt::test::MakeMapFile(MapLayers::Blank(220, 170)));
  auto piece = [](int chip) {
    MapLayers m = MapLayers::Blank(1, 1);
    m.chips[0] = static_cast<uint16_t>(chip);
    return kt::test::MakeMapFile(m);
  };
  map.AddEntry("evt_073a.map", piece(91)).AddEntry("evt_073b.map", piece(92));
  for (int level = 0; level < 3; ++level)
    for (int kind = 0; kind <= 6; ++kind) {
      char name[16];
      // The digit in the name is the level less one: level 3, kind 5 is "home_2f.map" with chip
      // 100 + 20 + 5 = 125.
      std::snprintf(name, sizeof name, "home_%d%c.map", level, 'a' + kind);
      map.AddEntry(name, piece(100 + 10 * level + kind));
    }
  folder.Write("mapdata.pac", map.Build());
  // The width is read at each call, so the lambda stays right after every new load in the loop.
  auto chip = [](int x, int y) { return kt::EventMap.chips[static_cast<size_t>(y) * kt::MapSize.width + x]; };

  const struct {
    int houseLevel;
    int extensionA, extensionB;
  } levels[] = {{1, 0, 0}, {2, 91, 0}, {3, 91, 92}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.houseLevel);
    // The reset clears the rooms of the previous round and leaves room 0 with kind 0 at level 1,
    // which is why its chip is checked without being set here.
    kt::ResetHouseRooms(1);
    kt::HouseRooms.houseLevel = static_cast<uint16_t>(l.houseLevel);
    // A room holds its kind first, then its level.
    kt::HouseRooms.rooms[1] = {2, 1};
    kt::HouseRooms.rooms[3] = {5, 3};
    kt::HouseRooms.rooms[6] = {0, 2};
    ASSERT_EQ(kt::SetupHomeVillageMap(), 1);
    EXPECT_EQ(kt::EventMap.tileSheet.pixels, nullptr);  // sheet 3 is not in this pack
    // The grpdata.pac from SetUp still holds event objects, yet this map leaves their slot empty.
    EXPECT_EQ(kt::SPR_GetAnimeCount(kt::kEventObjectSlot), 0);
    EXPECT_EQ(chip(56, 12), l.extensionA);
    EXPECT_EQ(chip(164, 8), l.extensionB);
    EXPECT_EQ(chip(20, 108), 100);       // room 0: kind 0, level 1
    EXPECT_EQ(chip(84, 108), 102);       // room 1: kind 2, level 1 -> "home_0c"
    EXPECT_EQ(chip(148, 108), 0);        // room 2: no room
    EXPECT_EQ(chip(212, 108), 125);      // room 3: kind 5, level 3 -> "home_2f"
    // The positions checked fit four rooms to a row, 64 cells apart with 56 between rows: room 6
    // is the third of the second row, at x = 20 + 2 * 64 = 148 and y = 108 + 56 = 164.
    EXPECT_EQ(chip(148, 164), 110);      // room 6: kind 0, level 2
  }
}

TEST_F(EventMapTest, AFadeOverNFramesShowsTheStartFirstAndReachesTheTargetOnFrameNPlusOne) {
  for (int frames : {4, 1, 0}) {
    SCOPED_TRACE(frames);
    kt::FieldFade = {128, 128, 128, 32, 128, 128, 128, 128, 128, 128, 0, 0};
    kt::FadeToColour(0, 0, 0, frames);
    // Over 4 frames each update takes off 128 / 4 = 32, beginning after the first one. A length of
    // 0 acts like 1, so it does not divide by zero.
    const std::vector<int> want = frames == 4 ? std::vector<int>{128, 96, 64, 32, 0, 0}
                                              : std::vector<int>{128, 0, 0};
    std::vector<int> seen, bright, tint, busy;
    for (size_t f = 0; f < want.size(); ++f) {
      // One update has to carry the same value to the fade record, the sprites' brightness and the
      // map's tint, or sprites and map would darken apart.
      kt::UpdateFade();
      seen.push_back(kt::FieldFade.r);
      int r = 0, g = 0, b = 0;
      kt::SPR_GetScreenBright(&r, &g, &b);
      bright.push_back(r);
      kt::GetMapTint(&r, &g, &b);
      tint.push_back(r);
      busy.push_back(kt::IsFadeBusy());
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(bright, want);
    EXPECT_EQ(tint, want);
    std::vector<int> wantBusy;
    // The fade stops being busy on the very frame that shows the target, so 4 frames give five
    // updates, of which the first four are busy.
    for (int v : want) wantBusy.push_back(v != 0);
    EXPECT_EQ(busy, wantBusy);
  }
  // A fade to a colour of its own channels, back from black.
  kt::FadeToColour(200, 128, 64, 2);
  // The first update shows black again; the second is halfway, at 100, 64 and 32; the third
  // reaches the target.
  kt::UpdateFade();
  kt::UpdateFade();
  EXPECT_EQ(kt::FieldFade.r, 100);
  EXPECT_EQ(kt::FieldFade.b, 32);
  kt::UpdateFade();
  EXPECT_EQ(kt::FieldFade.g, 128);
  EXPECT_EQ(kt::IsFadeBusy(), 0);
}

TEST_F(EventMapTest, TheScrollSplitsPixelsIntoHalfCellsTowardZero) {
  const struct {
    int px, py, z;
    // A half-cell is 8 pixels, and the remainder keeps the sign of the position: 115 gives 14 and
    // 3, while -13 gives -1 and -5, not -2 and 3. Positions are held within 2^22 pixels either
    // way, which is 2^19 half-cells.
    kt::FieldScrollRecord want;
  } cases[] = {
      {32, 0, 0, {4, 0, 0, 0, 0}},
      {-288, -240, 0, {-36, -30, 0, 0, 0}},
      {115, 7, 16, {14, 0, 3, 7, 16}},
      {-3, -13, -8, {0, -1, -3, -5, -8}},
      {1 << 22, -(1 << 22), 0, {1 << 19, -(1 << 19), 0, 0, 0}},
      {2147483647, -2147483647 - 1, 0, {1 << 19, -(1 << 19), 0, 0, 0}},  // a script's far camera
  };
  for (const auto& c : cases) {
    kt::SetFieldScroll(c.px, c.py, c.z);
    // Comparing the whole record also checks the parts a case expects to be 0.
    EXPECT_EQ(std::memcmp(&kt::FieldScroll, &c.want, sizeof c.want), 0) << c.px << "," << c.py;
  }
}

TEST_F(EventMapTest, ObjectCallsRefuseNumbersOutsideTheirTablesAndChestsWriteOnlyCellsInside) {
  ASSERT_EQ(kt::SetupEventMap(100), 1);  // 6 x 5
  // 287 is the last valid map object number, and 288 below is the first one refused.
  kt::AddDoorObject(287, 90, 3, 4, 7);
  EXPECT_EQ(kt::MapObjects[287].used, 1);
  EXPECT_EQ(kt::MapObjects[287].flags, 3);
  EXPECT_EQ(kt::MapObjects[287].dataSlot, 90);
  for (int n : {288, -1, 100000}) {
    kt::AddDoorObject(n, 90, 3, 4, 7);
    kt::SetMapObjectState(n, 9);
    kt::RestartMapObjectAnime(n);
    kt::AddChestObject(n, 84, 1, 1, 0);
    kt::SetEventObjectState(n, 1, 2);
  }
  // Event objects have a shorter table, with 32 as the first number past its end.
  kt::AddChestObject(32, 84, 1, 1, 0);
  for (const auto& o : kt::EventObjects) EXPECT_EQ(o.used, 0);

  std::vector<uint8_t> want(kt::EventMap.attributes, kt::EventMap.attributes + 30);
  // A chest marks its own cell and the one to its left. Without the check on columns, (-1, 2)
  // would land at index 11, the last cell of row 1.
  kt::AddChestObject(0, 84, 0, 2, 0);  // (-1, 2) lies outside
  // The mark replaces the old attribute and is not merged into it: cell 12 held 1 + 3 * 12 = 37
  // and becomes 1.
  want[2 * 6 + 0] = 0x01;
  kt::AddChestObject(1, 84, 6, 3, 0);  // (6, 3) lies outside, (5, 3) inside
  want[3 * 6 + 5] = 0x01;
  // Row 5 would begin at index 30, just past the end of the 30 cells.
  kt::AddChestObject(2, 84, 3, 5, 0);  // row 5 lies outside
  kt::AddChestObject(3, 84, 3, -1, 0);
  EXPECT_EQ(std::vector<uint8_t>(kt::EventMap.attributes, kt::EventMap.attributes + 30), want);
  // The chest itself is still entered, although its own cell lies outside the map.
  EXPECT_EQ(kt::EventObjects[1].used, 1);
  EXPECT_EQ(kt::EventObjects[1].flags, 2);
  EXPECT_EQ(kt::EventObjects[1].x, 6);
}

// The field keeps its background mode and iris size while the view holds its pictures.
TEST_F(EventMapTest, TheBattleHandOverBringsAnIrisMapBackAsItWas) {
  PackWriter map;
  map.AddEntry("Fld000.bmp", Picture(64, 32, 90)).AddEntry("Obj000.bmp", Picture(48, 32, 90));
  map.AddEntry("Obj000.msa", Objects("Obj000.bmp")).AddEntry("bg04.bmp", Picture(32, 32, 10));
  map.AddEntry("Evt_100.map", kt::test::MakeMapFile(Counting(6, 5, 1)));
  folder.Write("mapdata.pac", map.Build());
  ASSERT_EQ(kt::SetupEventMap(100), 1);
  kt::LoadParallaxBackground(4, 6, 9);
  // This comes after the background is loaded and turns the mode to 2, the value that has to
  // survive the battle.
  kt::SetIrisBackground(7);
  ASSERT_NE(kt::EventMap.background.pixels, nullptr);
  // These copies hold the pointers only for comparison and own nothing.
  const kt::ImageRecord sheet = kt::EventMap.tileSheet, objects = kt::EventMap.objectPicture,
                        background = kt::EventMap.background;

  // What the view does when the battle takes the map.
  kt::ReleaseFieldRing();
  EXPECT_EQ(kt::FieldState.holdFlag, 1);
  EXPECT_EQ(kt::EventMap.ring, nullptr);
  kt::DungeonViewRecord& v = kt::DungeonView;
  uint16_t mode = 0;
  kt::SaveFieldGraphics(&v.tileSheet, &v.objectPicture, &v.background, &mode, &v.bgScrollFactor, &v.transparentChip);
  // The view knows only whether there is a background, so mode 2 becomes draw mode 3. The iris
  // mode cannot be worked out from the view again and has to come from the field.
  v.drawMode = mode ? 3 : 1;
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(kt::EventMap.tileSheet.pixels, nullptr);
  EXPECT_EQ(kt::EventMap.background.palette, nullptr);
  EXPECT_EQ(v.background.pixels, background.pixels);

  kt::RestoreFieldGraphics();
  EXPECT_EQ(kt::FieldState.holdFlag, 0);
  EXPECT_NE(kt::EventMap.ring, nullptr);
  EXPECT_EQ(kt::BgMode, 2);
  EXPECT_EQ(kt::IrisDivisor, 7);
  EXPECT_EQ(kt::BgScrollFactor, 6);
  EXPECT_EQ(kt::TransparentChip, 9);
  EXPECT_EQ(kt::EventMap.tileSheet.pixels, sheet.pixels);
  EXPECT_EQ(kt::EventMap.tileSheet.palette, sheet.palette);
  EXPECT_EQ(kt::EventMap.objectPicture.pixels, objects.pixels);
  // The palette pointer must lead back to the map's own array, not to a copy left with the view.
  EXPECT_EQ(kt::EventMap.objectPicture.palette, kt::EventMap.objectPalette);
  EXPECT_EQ(kt::EventMap.background.pixels, background.pixels);
  // The view gives up its pointers, so each picture has one owner again.
  EXPECT_EQ(v.tileSheet.pixels, nullptr);
  EXPECT_EQ(v.background.pixels, nullptr);
  // FreeEventMap in TearDown frees each buffer once (the sanitizers see a second free).
}

TEST_F(EventMapTest, FreeingTheMapStopsTheColourCyclesAndResetsTheBackground) {
  ASSERT_EQ(kt::SetupEventMap(100), 1);
  kt::SetMapPaletteAnime(3, 16, 8, 2, 1);
  // The cycle works directly on the tile sheet's palette, so freeing the sheet without stopping
  // the cycle would leave it pointing at freed memory.
  EXPECT_EQ(kt::ColorCycle[3].target, kt::EventMap.tileSheet.palette);
  EXPECT_EQ(kt::ColorCycle[3].count, 8u);
  kt::SetIrisBackground(5);
  // The flag is raised by hand, as if a battle still held the map, to show that freeing clears it.
  kt::FieldState.holdFlag = 1;
  kt::FreeEventMap();
  EXPECT_EQ(kt::ColorCycle[3].mode, 0u);
  EXPECT_EQ(kt::ColorCycle[3].target, nullptr);
  EXPECT_EQ(kt::BgMode, 0);
  EXPECT_EQ(kt::IrisDivisor, 999);
  EXPECT_EQ(kt::FieldState.holdFlag, 0);
}

}  // namespace
