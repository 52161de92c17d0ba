/*
 * Builds map files in memory, writes them to a temporary game folder as pack entries or loose
 * files, and compares what the loaders decode with the layers that went in. LoadEventMap fills the
 * global field map and MapSize, while LoadMapFromPack and LoadMapFromFile fill a MapRecord passed
 * by the caller. The loaders answer 1 for success, -1 for a map they refuse and -2 for one they
 * cannot find. After a failure a record keeps its former map, but the field map is left empty, so
 * many tests load a good map first to make that difference visible. The destinations are globals,
 * which the fixture releases after each test.
 */
#include "maps/map_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "tests/support/map_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::test::Bytes;
using kt::test::MapLayers;

// Values in runs of 1, 2, 3 or many, so that literals, pairs and long runs all occur.
template <typename T>
std::vector<T> Runs(size_t n, std::mt19937& rng, uint32_t range) {
  std::vector<T> v;
  while (v.size() < n) {
    T value = static_cast<T>(rng() % range);
    // About one draw in four gives a run of 1 to 300 values, the others a run of 1 to 3.
    size_t length = rng() % 4 == 3 ? 1 + rng() % 300 : 1 + rng() % 3;
    v.insert(v.end(), length, value);
  }
  // The last run may overshoot, so the excess is cut to give exactly n values.
  v.resize(n);
  return v;
}

// The same seed gives the same map. The four layers draw from one generator in turn, so changing
// the order or a range of one call changes all layers after it. Chips go up to 699 and so need
// both bytes of a word; with only 3 object values, neighbouring runs often merge into longer ones.
MapLayers RandomMap(int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  MapLayers m;
  m.width = width;
  m.height = height;
  size_t cells = static_cast<size_t>(width) * height;
  m.chips = Runs<uint16_t>(cells, rng, 700);
  m.objects = Runs<uint16_t>(cells, rng, 3);
  m.attributes = Runs<uint8_t>(cells, rng, 256);
  m.events = Runs<uint16_t>(cells, rng, 0x80);
  return m;
}

void ExpectLayers(const MapLayers& m, const uint16_t* chips, const uint16_t* objects, const uint8_t* attributes,
                  const uint16_t* events) {
  size_t cells = static_cast<size_t>(m.width) * m.height;
  // The vectors below read through these pointers, so a null layer has to stop the check here. The
  // assertion leaves only this helper; the calling test goes on.
  ASSERT_TRUE(chips && objects && attributes && events);
  EXPECT_EQ(std::vector<uint16_t>(chips, chips + cells), m.chips);
  EXPECT_EQ(std::vector<uint16_t>(objects, objects + cells), m.objects);
  EXPECT_EQ(std::vector<uint8_t>(attributes, attributes + cells), m.attributes);
  EXPECT_EQ(std::vector<uint16_t>(events, events + cells), m.events);
}

// Compares the record's sizes before its layers; a cell is expected to measure 16 x 16 whatever
// the map's size.
void ExpectRecord(const MapLayers& m, const kt::MapRecord& r) {
  EXPECT_EQ(r.width, m.width);
  EXPECT_EQ(r.height, m.height);
  EXPECT_EQ(r.cells, static_cast<uint32_t>(m.width * m.height));
  EXPECT_EQ(r.cellWidth, 16);
  EXPECT_EQ(r.cellHeight, 16);
  ExpectLayers(m, r.chips, r.objects, r.attributes, r.events);
}

// Each layer is released as its own malloc block. Null pointers are fine for free, and clearing
// the record afterwards makes a second call harmless.
void FreeRecord(kt::MapRecord& r) {
  std::free(r.chips);
  std::free(r.objects);
  std::free(r.attributes);
  std::free(r.events);
  r = {};
}

// Stores v with its low byte first: 0x12345678 at 40 becomes 78 56 34 12 in bytes 40 to 43. The
// buffer is taken by value, so the caller's good file stays intact for the next damaged variant.
// All four bytes must already exist in it.
Bytes Put32(Bytes b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  return b;
}

uint32_t Get32(const Bytes& b, size_t at) {
  // The top byte is widened to unsigned before the shift, because 0x80 or more shifted by 24 does
  // not fit a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

class MapFile : public ::testing::Test {
 protected:
  // The field map, both records and MapSize outlive the fixture, so without this a test would
  // start with the floor of the one before.
  void TearDown() override {
    kt::FreeEventMapLayers();
    FreeRecord(kt::FloorMap);
    FreeRecord(kt::PieceMap);
    kt::MapSize = {};
  }
  void WritePack(const std::string& entry, const Bytes& map) const {
    folder.Write("mapdata.pac", kt::test::PackWriter().AddEntry(entry, map).Build());
  }
  // Reads the map through the three readers: into the field map, and into records from the pack
  // and from a loose file.
  static void ExpectEveryReaderLoads(const MapLayers& m, const char* fieldEntry, const char* pieceEntry,
                                     const char* loosePath) {
    // Each load must succeed before its layers are compared, otherwise the comparison would look
    // at an older map or at none.
    ASSERT_EQ(kt::LoadEventMap(fieldEntry), 1);
    EXPECT_EQ(kt::MapSize.width, m.width);
    EXPECT_EQ(kt::MapSize.height, m.height);
    ExpectLayers(m, kt::EventMap.chips, kt::EventMap.objects, kt::EventMap.attributes, kt::EventMap.events);
    ASSERT_EQ(kt::LoadMapFromPack("mapdata.pac", pieceEntry, &kt::PieceMap), 1);
    ExpectRecord(m, kt::PieceMap);
    ASSERT_EQ(kt::LoadMapFromFile(loosePath, &kt::FloorMap), 1);
    ExpectRecord(m, kt::FloorMap);
  }
  kt::test::TempGameFolder folder;
};

TEST_F(MapFile, LayersRoundTripIntoBothDestinations) {
  // From a single cell up to a width of 300, which does not fit in one byte. The records are not
  // emptied between sizes, so each load after the first also replaces a map already held.
  const std::pair<int, int> sizes[] = {{1, 1}, {3, 1}, {40, 32}, {64, 64}, {300, 21}};
  uint32_t seed = 1;
  for (auto [w, h] : sizes) {
    MapLayers m = RandomMap(w, h, seed++);
    Bytes file = kt::test::MakeMapFile(m);
    folder.Write("mapdata.pac",
                 kt::test::PackWriter().AddEntry("Evt_001.map", file).AddEntry("DUN_0100.map", file, false).Build());
    folder.Write("pieces/loose.map", file);
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    // The piece entry is asked for in another letter case than it was stored in, and the loose
    // path uses a backslash, so both spellings have to be resolved by the readers.
    ExpectEveryReaderLoads(m, "Evt_001.map", "dun_0100.MAP", "pieces\\loose.map");
  }
}

TEST_F(MapFile, DungeonReaderTakesEachLayerFromTheOffsetTable) {
  MapLayers m = RandomMap(16, 8, 5);
  Bytes file = kt::test::MakeMapFile(m);
  file.insert(file.begin() + 60, 10, 0xEE);  // a gap before the first layer
  // The table at bytes 40 to 59 holds the four layer starts and the end of the data. All five move
  // by the 10 inserted bytes; a reader that assumed the first layer at byte 60 would decode the
  // 0xEE filler instead.
  for (int i = 0; i < 5; ++i) file = Put32(file, 40 + 4 * i, Get32(file, 40 + 4 * i) + 10);
  WritePack("gap.map", file);
  ASSERT_EQ(kt::LoadMapFromPack("mapdata.pac", "gap.map", &kt::PieceMap), 1);
  ExpectRecord(m, kt::PieceMap);
}

TEST_F(MapFile, CodedEdgeCases) {
  // Chips: a lone last word; a run of count 0; byte runs in the attributes.
  Bytes seven = {7, 0};
  // The pair 5, 5 announces a run and its count of 0 yields no cells at all, so the 9 that follows
  // lands in cell 0.
  Bytes zeroRun = {5, 0, 5, 0, 0, 0, 9, 0};
  // The count covers the pair itself: 5, 5 with count 3 gives three fives, and the literal 7 fills
  // the fourth cell. Even in the byte layer the count takes two bytes.
  Bytes attributes = {5, 5, 3, 0, 7};
  WritePack("edge.map", kt::test::MakeMapFileCoded(4, 1, {seven, zeroRun, attributes, Bytes{}}));
  ASSERT_EQ(kt::LoadMapFromPack("mapdata.pac", "edge.map", &kt::PieceMap), 1);
  // Cells that the coded data does not reach read as 0.
  EXPECT_EQ(std::vector<uint16_t>(kt::PieceMap.chips, kt::PieceMap.chips + 4), (std::vector<uint16_t>{7, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint16_t>(kt::PieceMap.objects, kt::PieceMap.objects + 4), (std::vector<uint16_t>{9, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(kt::PieceMap.attributes, kt::PieceMap.attributes + 4), (std::vector<uint8_t>{5, 5, 5, 7}));

  // A run of 65535 words fills all but the last cell of a 256 x 256 map.
  MapLayers big = MapLayers::Blank(256, 256);
  big.chips.assign(65536, 4);
  big.chips.back() = 8;
  Bytes chips = kt::test::EncodeRle16(big.chips);
  // Checks the encoder first: only if it really writes one run with count 0xFFFF, the largest two
  // bytes can hold, does the load below test that limit.
  ASSERT_EQ(chips, (Bytes{4, 0, 4, 0, 0xFF, 0xFF, 8, 0}));
  WritePack("big.map", kt::test::MakeMapFile(big));
  ASSERT_EQ(kt::LoadEventMap("big.map"), 1);
  ExpectLayers(big, kt::EventMap.chips, kt::EventMap.objects, kt::EventMap.attributes, kt::EventMap.events);
}

TEST_F(MapFile, AnswersForMissingFilesAndOtherFormats) {
  MapLayers m = RandomMap(8, 8, 7);
  Bytes good = kt::test::MakeMapFile(m);
  Bytes otherMagic = good, noTerminator = good;
  // One changed byte in the magic, and a nonzero byte 8 after it, must each be enough to refuse
  // the file.
  otherMagic[3] = 'e';
  noTerminator[8] = 1;
  folder.Write("mapdata.pac", kt::test::PackWriter()
                                  .AddEntry("good.map", good)
                                  .AddEntry("magic.map", otherMagic)
                                  .AddEntry("nul.map", noTerminator)
                                  .Build());
  ASSERT_EQ(kt::LoadMapFromPack("mapdata.pac", "good.map", &kt::PieceMap), 1);
  // Keeping the pointer shows that a failed load leaves the very same block in place, not merely
  // equal contents.
  uint16_t* chips = kt::PieceMap.chips;
  EXPECT_EQ(kt::LoadMapFromPack("mapdata.pac", "magic.map", &kt::PieceMap), -1);
  EXPECT_EQ(kt::LoadMapFromPack("mapdata.pac", "nul.map", &kt::PieceMap), -1);
  EXPECT_EQ(kt::LoadMapFromPack("mapdata.pac", "none.map", &kt::PieceMap), -2);
  // A pack that was never written gives the same answer as an entry missing from an existing pack.
  EXPECT_EQ(kt::LoadMapFromPack("grpdata.pac", "good.map", &kt::PieceMap), -2);
  EXPECT_EQ(kt::LoadMapFromFile("none.map", &kt::PieceMap), -2);
  EXPECT_EQ(kt::PieceMap.chips, chips);  // the record is kept
  ExpectRecord(m, kt::PieceMap);

  // The field reader has freed its layers by then: no layers, and a size that says so.
  ASSERT_EQ(kt::LoadEventMap("good.map"), 1);
  EXPECT_EQ(kt::LoadEventMap("magic.map"), -1);
  EXPECT_EQ(kt::EventMap.chips, nullptr);
  EXPECT_EQ(kt::MapSize.width, 0);
  ASSERT_EQ(kt::LoadEventMap("good.map"), 1);
  EXPECT_EQ(kt::LoadEventMap("none.map"), -2);
  EXPECT_EQ(kt::EventMap.attributes, nullptr);
  EXPECT_EQ(kt::MapSize.height, 0);
}

TEST_F(MapFile, OnlyTheExactNameEvt063IsALooseFile) {
  // The two maps differ in size, so MapSize alone tells which source was read.
  MapLayers packed = RandomMap(6, 4, 8), loose = RandomMap(5, 3, 9);
  WritePack("Evt_063.map", kt::test::MakeMapFile(packed));
  // The pack does hold this entry, yet with this exact spelling it is not consulted, not even as a
  // fallback.
  EXPECT_EQ(kt::LoadEventMap("Evt_063.map"), -2);  // no loose file yet
  folder.Write("data_ud/Evt_063.map", kt::test::MakeMapFile(loose));
  ASSERT_EQ(kt::LoadEventMap("Evt_063.map"), 1);
  ExpectLayers(loose, kt::EventMap.chips, kt::EventMap.objects, kt::EventMap.attributes, kt::EventMap.events);
  // In lower case the name goes to the pack, where it matches the entry despite the different
  // case.
  ASSERT_EQ(kt::LoadEventMap("evt_063.map"), 1);
  EXPECT_EQ(kt::MapSize.width, 6);
  ExpectLayers(packed, kt::EventMap.chips, kt::EventMap.objects, kt::EventMap.attributes, kt::EventMap.events);
}

TEST_F(MapFile, DamagedMapsAnswerFailure) {
  MapLayers m = RandomMap(10, 6, 10);
  const Bytes good = kt::test::MakeMapFile(m);
  const uint32_t end = static_cast<uint32_t>(good.size());
  MapLayers blank = MapLayers::Blank(4, 2);
  Bytes pairAtEnd = {1, 0, 3, 0, 3, 0};  // a pair without its count
  Bytes bytePairAtEnd = {1, 4, 4};
  struct Case {
    const char* what;
    Bytes map;
  };
  // Width and height lie at bytes 16 and 20, the layer starts at 40, 44, 48 and 52, the end at 56.
  // A third start of 61 is out of order because the chips begin at 60 and take at least two bytes,
  // so the second layer starts later. The end is tested just one byte beyond the file.
  const Case cases[] = {
      {"cut inside the header", Bytes(good.begin(), good.begin() + 50)},
      {"cut inside the layers", Bytes(good.begin(), good.end() - 5)},
      {"width 0", Put32(good, 16, 0)},
      {"height 0", Put32(good, 20, 0)},
      {"width too large", Put32(good, 16, 70000)},
      {"height too large", Put32(good, 20, 0x80000000u)},
      {"first layer inside the header", Put32(good, 40, 20)},
      {"offsets out of order", Put32(good, 48, 61)},
      {"offset past the end", Put32(good, 52, end + 100)},
      {"end past the file", Put32(good, 56, end + 1)},
      {"word pair without its count", kt::test::MakeMapFileCoded(4, 2, {Bytes{}, Bytes{}, Bytes{}, pairAtEnd})},
      {"byte pair without its count", kt::test::MakeMapFileCoded(4, 2, {Bytes{}, Bytes{}, bytePairAtEnd, Bytes{}})},
  };
  MapLayers kept = RandomMap(3, 3, 11);
  for (const Case& c : cases) {
    folder.Write("mapdata.pac", kt::test::PackWriter()
                                    .AddEntry("kept.map", kt::test::MakeMapFile(kept))
                                    .AddEntry("bad.map", c.map)
                                    .Build());
    folder.Write("bad.map", c.map);
    // Refilled for every case, so that the comparison after the two failures proves that neither
    // reader touched the record.
    ASSERT_EQ(kt::LoadMapFromPack("mapdata.pac", "kept.map", &kt::PieceMap), 1);
    EXPECT_EQ(kt::LoadMapFromPack("mapdata.pac", "bad.map", &kt::PieceMap), -1) << c.what;
    EXPECT_EQ(kt::LoadMapFromFile("bad.map", &kt::PieceMap), -1) << c.what;
    ExpectRecord(kept, kt::PieceMap);
    EXPECT_EQ(kt::LoadEventMap("bad.map"), -1) << c.what;
    EXPECT_EQ(kt::EventMap.chips, nullptr) << c.what;
    EXPECT_EQ(kt::MapSize.width, 0) << c.what;
  }
}

TEST_F(MapFile, RunsPastTheLayerAreCutThere) {
  // 3 x 2 cells: chips one run of 9, objects 8 literals, attributes a run of 10, events empty.
  const Bytes chips = {0x23, 0x01, 0x23, 0x01, 9, 0};
  const Bytes objects = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0};
  const Bytes attributes = {0x42, 0x42, 10, 0};
  const Bytes file = kt::test::MakeMapFileCoded(3, 2, {chips, objects, attributes, Bytes{}});
  MapLayers want = MapLayers::Blank(3, 2);
  // The run of 9 and the run of 10 stop at 3 x 2 = 6 cells, and the last two of the 8 literals are
  // dropped. The load still counts as a success.
  want.chips.assign(6, 0x0123);
  want.objects = {1, 2, 3, 4, 5, 6};
  want.attributes.assign(6, 0x42);
  WritePack("cut.map", file);
  folder.Write("cut.map", file);
  ExpectEveryReaderLoads(want, "cut.map", "cut.map", "cut.map");
}

TEST_F(MapFile, APairWithoutItsCountAfterACutRunIsStillRefused) {
  // The run of 9 fills all 6 cells, but the pair 5, 5 after it has no count. Refusing it means the
  // decoder has to go on checking its input after the layer is full.
  const Bytes chips = {0x23, 0x01, 0x23, 0x01, 9, 0, 5, 0, 5, 0};  // cut, then a pair without its count
  const Bytes file = kt::test::MakeMapFileCoded(3, 2, {chips, Bytes{}, Bytes{}, Bytes{}});
  const MapLayers kept = RandomMap(4, 4, 13);
  folder.Write("mapdata.pac", kt::test::PackWriter()
                                  .AddEntry("kept.map", kt::test::MakeMapFile(kept))
                                  .AddEntry("bad.map", file)
                                  .Build());
  folder.Write("bad.map", file);
  ASSERT_EQ(kt::LoadMapFromPack("mapdata.pac", "kept.map", &kt::PieceMap), 1);
  // Both records hold the good map, since the pack reader and the file reader each fail into a
  // different one.
  ASSERT_EQ(kt::LoadMapFromPack("mapdata.pac", "kept.map", &kt::FloorMap), 1);
  EXPECT_EQ(kt::LoadMapFromPack("mapdata.pac", "bad.map", &kt::PieceMap), -1);
  EXPECT_EQ(kt::LoadMapFromFile("bad.map", &kt::FloorMap), -1);
  ExpectRecord(kept, kt::PieceMap);
  ExpectRecord(kept, kt::FloorMap);
  EXPECT_EQ(kt::LoadEventMap("bad.map"), -1);
  EXPECT_EQ(kt::EventMap.chips, nullptr);
  EXPECT_EQ(kt::MapSize.width, 0);
}

TEST_F(MapFile, RandomCorruptionsNeverReadOrWriteOutOfBounds) {
  const Bytes good = kt::test::MakeMapFile(RandomMap(24, 16, 12));
  // The fixed seed makes a failing corruption repeatable.
  std::mt19937 rng(77);
  for (int i = 0; i < 800; ++i) {
    Bytes map = good;
    for (int m = 1 + rng() % 3; m > 0; --m) {
      switch (rng() % 3) {
        // An earlier round may have cut the map below 60 bytes, so the index is limited by its
        // present size as well.
        case 0: map[rng() % std::min<size_t>(60, map.size())] = static_cast<uint8_t>(rng()); break;  // header
        case 1: map[rng() % map.size()] = static_cast<uint8_t>(rng()); break;
        // Keeps at least one byte, because the next round takes a remainder by the size.
        default: map.resize(rng() % map.size() + 1); break;
      }
    }
    folder.Write("mapdata.pac", kt::test::PackWriter().AddEntry("x.map", map, false).Build());
    // Either answer is acceptable here; only a map reported as loaded is looked at further.
    if (kt::LoadEventMap("x.map") == 1) {
      size_t last = static_cast<size_t>(kt::MapSize.width) * kt::MapSize.height - 1;
      // The comparison holds for any 16-bit values. What matters is reading the last cell of the
      // layers, which lets a memory checker notice one that is too short.
      EXPECT_LE(kt::EventMap.chips[last] | kt::EventMap.events[last] | kt::EventMap.attributes[last], 0xFFFF);
    }
    if (kt::LoadMapFromPack("mapdata.pac", "x.map", &kt::PieceMap) == 1) {
      EXPECT_LE(kt::PieceMap.objects[kt::PieceMap.cells - 1], 0xFFFF);
    }
  }
}

TEST_F(MapFile, FloorQueries) {
  MapLayers m = MapLayers::Blank(8, 2);
  // Row 0 takes the first eight values and row 1 the rest, so cell (1, 1) is index 9, with
  // attribute 0x30 and the event set below.
  m.attributes = {0x40, 0x80, 0x42, 0x08, 0x01, 0x11, 0x02, 0x05, 0, 0x30, 0x04, 0, 0, 0, 0, 0xFF};
  m.events[9] = 0x0123;
  WritePack("floor.map", kt::test::MakeMapFile(m));
  ASSERT_EQ(kt::LoadMapFromPack("mapdata.pac", "floor.map", &kt::FloorMap), 1);
  kt::MapSize = {8, 2};  // set by whoever makes the floor the view's map
  // A cell counts as a wall when bit 0 of its attribute is set, and then the whole attribute comes
  // back: 0x11 stays 0x11, while 0x42 gives 0.
  const uint8_t walls[8] = {0, 0, 0, 0, 0x01, 0x11, 0, 0x05};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(kt::GetMapAttr(x, 0), m.attributes[x]) << x;
    EXPECT_EQ(kt::GetMapWallAttr(x, 0), walls[x]) << x;
  }
  EXPECT_EQ(kt::TestMapAttrAll(0x30, 1, 1), 1);
  // 0x31 also asks for bit 0, which 0x30 lacks. For the query below, 0x21 shares bit 0x20 with it,
  // and one common bit is enough.
  EXPECT_EQ(kt::TestMapAttrAll(0x31, 1, 1), 0);
  EXPECT_EQ(kt::TestMapAttrAny(0x21, 1, 1), 1);
  EXPECT_EQ(kt::TestMapAttrAny(0x08, 1, 1), 0);
  EXPECT_EQ(kt::GetMapEvent(1, 1), 0x0123);
  EXPECT_EQ(kt::TestMapEventAll(0x0103, 1, 1), 1);
  // 0x0123 has bit 0x0100 but not 0x0004, so not all requested bits are present.
  EXPECT_EQ(kt::TestMapEventAll(0x0104, 1, 1), 0);
  EXPECT_EQ(kt::TestMapEventAny(0x0400, 1, 1), 0);
  EXPECT_EQ(kt::TestMapEventAny(0x0020, 1, 1), 1);
  // Cells outside the floor read as walls without events.
  for (auto [x, y] : {std::pair{-1, 0}, {8, 0}, {0, 2}, {3, -5}}) {
    EXPECT_EQ(kt::GetMapAttr(x, y), 0x01);
    EXPECT_EQ(kt::GetMapEvent(x, y), 0);
  }
  kt::MapSize = {8, 3};  // larger than the record: its missing row is outside too
  // Cell (7, 1) is index 15, the last of the record's 16 cells. Cell (0, 2) would be index 16, so
  // MapSize alone cannot decide what lies inside.
  EXPECT_EQ(kt::GetMapAttr(7, 1), 0xFF);
  EXPECT_EQ(kt::GetMapAttr(0, 2), 0x01);
  EXPECT_EQ(kt::GetMapEvent(0, 2), 0);
}

}  // namespace
