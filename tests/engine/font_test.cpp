/*
 * Checks the font code from the run-length packer up to whole font contexts, by writing font files
 * into a temporary game folder and comparing what LoadFont leaves in kt::FontContexts. FontFile
 * wraps a packed table in a header, and PatternTable fills one with bytes unlike rendered glyphs,
 * so a test can tell a table that was read from one that was built. Glyph, InkCount and
 * ContextTable follow ctx.glyphs, so the context must be loaded before they are called. The
 * contexts are global, so the fixture starts the font system before each of its tests and frees
 * the fonts afterwards.
 */
#include "engine/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <vector>

#include "platform/font.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Header layout: bytes 0-1 hold the glyph count, 2 the dot size, 3-34 the face name and 35-38 the
// packed length. Both multi-byte numbers are stored low byte first.
constexpr int kHeader = 39;

// The monotonic clock keeps a change of the system time from distorting the measured durations.
double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

Bytes Pack(const Bytes& data) {
  // Room for the worst case, in which every value occurs exactly twice and two bytes become three:
  // 1000 bytes need 1500. The resize then cuts the buffer to the length the packer returns.
  Bytes out(data.size() + (data.size() + 1) / 2 + 1);
  out.resize(kt::PackFontRle(data.data(), static_cast<uint32_t>(data.size()), out.data()));
  return out;
}

// The result is shortened to the number of bytes actually unpacked, so a stream that ends early
// gives a shorter vector and fails a comparison with the full table.
Bytes Unpack(const Bytes& packed, size_t capacity) {
  Bytes out(capacity);
  out.resize(kt::UnpackFontRle(out.data(), static_cast<uint32_t>(capacity), packed.data(),
                               static_cast<uint32_t>(packed.size())));
  return out;
}

// A glyph takes whole bytes per row times one row per dot. At 20 dots that is 3 * 20 = 60 bytes,
// and 10078 glyphs make 604680.
uint32_t TableBytes(int dotSize) {
  return static_cast<uint32_t>(kt::GetFontRowBytes(dotSize) * dotSize * kt::kFontGlyphCount);
}

// Glyphs lie in code order with one slot for each code from kFontFirstCode on, including codes
// that have no character. The code isn't range-checked here, so callers must pass one that lies in
// the table.
const uint8_t* Glyph(int context, int code) {
  const kt::FontContext& ctx = kt::FontContexts[context];
  return ctx.glyphs + (code - kt::kFontFirstCode) * kt::GetFontRowBytes(ctx.size) * ctx.size;
}

// Counts set bits over the whole cell, padding bits at the row ends included, so 0 means the glyph
// is completely blank.
int InkCount(int context, int code) {
  const kt::FontContext& ctx = kt::FontContexts[context];
  const uint8_t* g = Glyph(context, code);
  int ink = 0;
  for (int i = 0; i < kt::GetFontRowBytes(ctx.size) * ctx.size; ++i) ink += __builtin_popcount(g[i]);
  return ink;
}

// A font file as the game writes it, around any table.
Bytes FontFile(int count, int dotSize, const Bytes& table, const char* face = "굴림체") {
  // Count, dot size and table are not checked against each other, so a caller can build a header
  // that contradicts its glyphs. Only the packed length is derived from the data.
  Bytes packed = Pack(table);
  Bytes file(kHeader + packed.size(), 0);
  file[0] = static_cast<uint8_t>(count), file[1] = static_cast<uint8_t>(count >> 8);
  file[2] = static_cast<uint8_t>(dotSize);
  // At most 31 bytes go into the 32-byte name field, and the file was filled with zeros, so the
  // name stays terminated even when it is cut.
  std::strncpy(reinterpret_cast<char*>(&file[3]), face, 31);
  uint32_t n = static_cast<uint32_t>(packed.size());
  for (int i = 0; i < 4; ++i) file[35 + i] = static_cast<uint8_t>(n >> (8 * i));
  std::copy(packed.begin(), packed.end(), file.begin() + kHeader);
  return file;
}

// A table that no renderer would make: every byte a function of its place.
Bytes PatternTable(int dotSize) {
  Bytes t(TableBytes(dotSize));
  // Neighbouring bytes differ by 1 or 2 (0, 1, 2, 4, 5, 7, ...), also across the wrap at 256. No
  // runs form, so the packed table is as long as the table itself.
  for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>((i * 7) / 5);
  return t;
}

// Returns a copy, so the glyphs can still be compared after the context has been freed or loaded
// again.
Bytes ContextTable(int context) {
  const kt::FontContext& ctx = kt::FontContexts[context];
  return Bytes(ctx.glyphs, ctx.glyphs + TableBytes(ctx.size));
}

// The folder is a member, so it exists before InitFontSystem runs and outlasts FreeFonts.
struct FontsFixture : ::testing::Test {
  kt::test::TempGameFolder folder;
  void SetUp() override { kt::InitFontSystem(); }
  void TearDown() override { kt::FreeFonts(); }
};

// ---------------------------------------------------------------- packing

TEST(FontPacking, RunsAndLiteralsAsTheFileFormatHasThem) {
  // A run of n equal bytes is written as the value twice and then n - 1, for up to 256 bytes; a
  // lone byte stands for itself. A run of 300 splits into 256 and 44, giving counts 255 and 43.
  struct Case {
    Bytes data, packed;
  } cases[] = {
      {Bytes(2, 7), {7, 7, 1}},
      {Bytes(256, 7), {7, 7, 255}},
      {Bytes(257, 7), {7, 7, 255, 7}},
      {Bytes(300, 7), {7, 7, 255, 7, 7, 43}},
      {{1, 2, 3}, {1, 2, 3}},
      {{1, 1, 2, 3, 3}, {1, 1, 1, 2, 3, 3, 1}},
      {{5}, {5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pack(c.data), c.packed) << c.data.size();
    EXPECT_EQ(Unpack(c.packed, c.data.size()), c.data) << c.data.size();
  }
}

TEST(FontPacking, RandomTableAndWorstCaseRoundTrip) {
  // The fixed seed gives the same table on every run, so a failure can be repeated.
  std::mt19937 random(9);
  Bytes table(TableBytes(20));
  ASSERT_EQ(table.size(), 604680u);
  // About a third of the bytes are forced to zero, which mixes short runs in among the literals.
  for (uint8_t& b : table) b = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
  EXPECT_EQ(Unpack(Pack(table), table.size()), table);
  Bytes pairs(1000);
  // The values go 0, 0, 1, 1, 2, 2 and so on: 500 pairs that each cost three bytes, the largest
  // growth the format allows.
  for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = static_cast<uint8_t>(i / 2);
  Bytes packed = Pack(pairs);
  EXPECT_EQ(packed.size(), 1500u);
  EXPECT_EQ(Unpack(packed, pairs.size()), pairs);
}

TEST(FontPacking, ReaderStopsAtTheTableEndAndAtARunWithoutItsCount) {
  // The count asks for 256 sevens but only 100 fit. The reader must clip the run to the capacity,
  // and the 8 after it has no place left.
  EXPECT_EQ(Unpack({7, 7, 255, 8}, 100), Bytes(100, 7)) << "cut at the table's end";
  EXPECT_EQ(Unpack({1, 2, 9, 9}, 10), (Bytes{1, 2})) << "the pair's count byte lies past the data";
}

TEST(FontRowBytes, ByDotSize) {
  // Dots are rounded up to whole bytes, with 1 as the minimum even for zero and negative sizes;
  // above 32 dots the answer is 0. So 17 dots need 3 bytes, and both functions must agree.
  const int expected[][2] = {{-1, 1}, {0, 1}, {1, 1}, {8, 1}, {9, 2}, {12, 2}, {16, 2}, {17, 3},
                             {20, 3}, {24, 3}, {25, 4}, {32, 4}, {33, 0}, {64, 0}};
  for (const auto& e : expected) {
    EXPECT_EQ(kt::GetFontRowBytes(e[0]), e[1]) << e[0];
    EXPECT_EQ(kt::GetFontRowBytes2(e[0]), e[1]) << e[0];
  }
}

// ---------------------------------------------------------------- building and reading

TEST_F(FontsFixture, FirstStartBuildsTheThreeFontsAndTheSecondStartReadsThem) {
  // With no data folder present, the loads that follow can't read a file and have to build and
  // save the fonts.
  ASSERT_FALSE(folder.Exists("dat"));
  const int sizes[3] = {20, 12, 16};
  double start = NowMs();
  for (int c = 0; c < 3; ++c) kt::LoadFont(c, sizes[c]);
  double buildMs = NowMs() - start;
  RecordProperty("build_ms", static_cast<int>(buildMs));
  std::printf("building the three fonts took %.0f ms\n", buildMs);

  Bytes tables[3];
  for (int c = 0; c < 3; ++c) {
    const kt::FontContext& ctx = kt::FontContexts[c];
    EXPECT_EQ(ctx.size, sizes[c]);
    EXPECT_EQ(ctx.count, kt::kFontGlyphCount);
    ASSERT_NE(ctx.glyphs, nullptr);
    EXPECT_GT(InkCount(c, 0xB0A1), 10) << "가 has ink";
    EXPECT_EQ(InkCount(c, 0xA1A1), 0) << "the full-width space is blank";
    tables[c] = ContextTable(c);

    char name[32];
    // The size is padded to two digits, so 8 dots would give font08.dat.
    std::snprintf(name, sizeof name, "dat/font%02d.dat", sizes[c]);
    Bytes file = folder.Read(name);
    ASSERT_GT(file.size(), static_cast<size_t>(kHeader)) << name;
    EXPECT_EQ(file[0] | (file[1] << 8), kt::kFontGlyphCount);
    EXPECT_EQ(file[2], sizes[c]);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[3]), "굴림체");
    // The top byte is widened to unsigned before the shift, because a value of 128 or more shifted
    // by 24 would not fit in an int.
    uint32_t n = file[35] | (file[36] << 8) | (file[37] << 16) | (static_cast<uint32_t>(file[38]) << 24);
    EXPECT_EQ(n, file.size() - kHeader);
    Bytes packed(file.begin() + kHeader, file.end());
    EXPECT_EQ(Unpack(packed, TableBytes(sizes[c])), tables[c]) << "the file holds the table glyph for glyph";
  }

  // The second start: files whose glyph of 가 was changed are read as they stand, not rebuilt.
  for (int c = 0; c < 3; ++c) {
    Bytes changed = tables[c];
    const int glyphBytes = kt::GetFontRowBytes(sizes[c]) * sizes[c];
    // Rendering would never be asked to produce this fill, so finding it after the reload shows
    // that the bytes came from the file.
    std::memset(&changed[(0xB0A1 - kt::kFontFirstCode) * glyphBytes], 0x5A, glyphBytes);
    char name[32];
    std::snprintf(name, sizeof name, "dat/font%02d.dat", sizes[c]);
    folder.Write(name, FontFile(kt::kFontGlyphCount, sizes[c], changed));
    tables[c] = changed;
  }
  // Empties the contexts, so the tables compared below can't be left over from the first start.
  kt::FreeFonts();
  kt::InitFontSystem();
  start = NowMs();
  for (int c = 0; c < 3; ++c) kt::LoadFont(c, sizes[c]);
  double readMs = NowMs() - start;
  std::printf("reading them took %.0f ms\n", readMs);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(kt::FontContexts[c].size, sizes[c]);
    EXPECT_EQ(ContextTable(c), tables[c]) << c;
  }
}

TEST_F(FontsFixture, GlyphsSitInTheirCellAsTheSystemDrawsThem) {
  kt::LoadFont(1, 12);
  // A 12-dot glyph is drawn in a box 15 pixels wide: the last column of the 16-bit rows is empty.
  int rightmost = 0, inkRows = 0;
  for (int g = 0; g < kt::kFontGlyphCount; ++g) {
    const uint8_t* glyph = Glyph(1, kt::kFontFirstCode + g);
    for (int r = 0; r < 12; ++r) {
      // The first byte holds the left half of the row, so 0x8000 is column 0 and 0x8000 >> 14 = 2
      // is column 14. The lowest bit, column 15, has to stay clear in every glyph.
      int row = (glyph[2 * r] << 8) | glyph[2 * r + 1];
      for (int x = 0; x < 16; ++x)
        if (row & (0x8000 >> x)) rightmost = std::max(rightmost, x);
    }
  }
  EXPECT_LE(rightmost, 14);
  // 한 (0xC7D1) fills most of its 12 rows; the extension syllable 0xB041 converts through CP949.
  for (int r = 0; r < 12; ++r) inkRows += (Glyph(1, 0xC7D1)[2 * r] | Glyph(1, 0xC7D1)[2 * r + 1]) != 0;
  EXPECT_GE(inkRows, 9);
  EXPECT_GT(InkCount(1, 0xB041), 0);
  EXPECT_EQ(InkCount(1, 0xA200), 0) << "a trail byte of 0 has no character";
  // CP949 trail bytes end at 0xFE, so this slot exists in the table but has no character to draw.
  EXPECT_EQ(InkCount(1, 0xA1FF), 0);
}

// One way to spoil a font file: a label for the failure trace and the complete bytes to load.
struct Damage {
  const char* what;
  Bytes file;
};

TEST_F(FontsFixture, ADamagedOrLyingFileIsRebuiltAndNeverReadPast) {
  const int dot = 8;
  const Bytes pattern = PatternTable(dot);
  const Bytes good = FontFile(kt::kFontGlyphCount, dot, pattern);
  // The undamaged file is read as it stands.
  folder.Write("dat/font08.dat", good);
  kt::LoadFont(0, dot);
  ASSERT_EQ(ContextTable(0), pattern);
  // The reading step on the bytes in memory takes the same file.
  ASSERT_EQ(kt::ReadFontImage(1, dot, good.data(), static_cast<uint32_t>(good.size())), 1);
  EXPECT_EQ(ContextTable(1), pattern);
  // The same bytes are refused for a 12-dot request because the header says 8. Context 1 keeps its
  // 8-dot table, which the loop below relies on.
  EXPECT_EQ(kt::ReadFontImage(1, 12, good.data(), static_cast<uint32_t>(good.size())), 0);

  Bytes packedTooLong = good;
  // Byte 38 is the top byte of the packed length, so the header now claims more than two billion
  // bytes.
  packedTooLong[38] = 0x7F;
  Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  // Header and length agree with the data here; only unpacking reveals that the table comes out
  // 100 bytes short.
  Bytes shortStream = FontFile(kt::kFontGlyphCount, dot, Bytes(pattern.begin(), pattern.end() - 100));
  // The table but its last two bytes, then those two as a pair whose count byte is missing.
  Bytes pairAtEnd = FontFile(kt::kFontGlyphCount, dot, Bytes(pattern.begin(), pattern.end() - 2));
  // A value different from the last byte starts a fresh pair instead of extending what precedes
  // it. As the pattern packs without runs, the file ends up exactly as long as the good one, so
  // its size gives nothing away.
  const uint8_t v = static_cast<uint8_t>(pairAtEnd.back() + 1);
  pairAtEnd.insert(pairAtEnd.end(), {v, v});
  const uint32_t n = static_cast<uint32_t>(pairAtEnd.size() - kHeader);
  for (int i = 0; i < 4; ++i) pairAtEnd[35 + i] = static_cast<uint8_t>(n >> (8 * i));
  Bytes zeroLength = good;
  std::memset(&zeroLength[35], 0, 4);
  // Some entries are consistent in themselves and wrong only for this request: the 100-glyph file
  // really holds 100 glyphs, and the 12-dot file a full 12-dot table.
  const Damage damages[] = {
      {"glyph count 100", FontFile(100, dot, Bytes(pattern.begin(), pattern.begin() + 100 * dot))},
      {"glyph count 0", FontFile(0, dot, Bytes(8, 0))},
      {"a larger count than the request's table", FontFile(20000, dot, pattern)},
      {"dot size 12 in the 8-dot file", FontFile(kt::kFontGlyphCount, 12, PatternTable(12))},
      {"dot size 40", FontFile(kt::kFontGlyphCount, 40, pattern)},
      {"packed length beyond the file", packedTooLong},
      {"packed length 0", zeroLength},
      {"cut in the middle of the glyphs", truncated},
      {"only a header", Bytes(good.begin(), good.begin() + kHeader)},
      {"less than a header", Bytes(good.begin(), good.begin() + 20)},
      {"an empty file", Bytes()},
      {"a stream that does not fill the table", shortStream},
      {"a stream ending in a pair without its count", pairAtEnd},
  };
  // Keeps the table of the first rebuild; the result of each later damage is compared with it.
  Bytes rebuilt;
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // A refused image must leave the loaded table in place, so the pointer is compared before and
    // after the call.
    const uint8_t* kept = kt::FontContexts[1].glyphs;
    EXPECT_EQ(kt::ReadFontImage(1, dot, d.file.data(), static_cast<uint32_t>(d.file.size())), 0);
    EXPECT_EQ(kt::FontContexts[1].glyphs, kept) << "refused in memory, nothing built";
    folder.Write("dat/font08.dat", d.file);
    kt::LoadFont(0, dot);
    const kt::FontContext& ctx = kt::FontContexts[0];
    ASSERT_NE(ctx.glyphs, nullptr);
    EXPECT_EQ(ctx.size, dot);
    EXPECT_EQ(ctx.count, kt::kFontGlyphCount);
    Bytes table = ContextTable(0);
    // Equality with the pattern would mean that the damaged file had been accepted.
    EXPECT_NE(table, pattern);
    EXPECT_GT(InkCount(0, 0xB0A1), 0);
    if (rebuilt.empty()) rebuilt = table;
    EXPECT_EQ(table, rebuilt) << "every rebuild renders the same glyphs";
    Bytes file = folder.Read("dat/font08.dat");
    ASSERT_GT(file.size(), static_cast<size_t>(kHeader));
    EXPECT_EQ(file[0] | (file[1] << 8), kt::kFontGlyphCount);
    EXPECT_EQ(file[2], dot);
    EXPECT_EQ(Unpack(Bytes(file.begin() + kHeader, file.end()), table.size()), table) << "file rewritten";
  }
}

TEST_F(FontsFixture, AFileIsReadWithItsFaceNameAndOverlongDataIsCut) {
  Bytes pattern = PatternTable(8);
  Bytes file = FontFile(kt::kFontGlyphCount, 8, pattern, "돋움체");
  // Fifty further bytes pack to 0x11, 0x11, 49. The length field is raised to cover them, so the
  // stream is well formed and merely longer than the table.
  Bytes extra = Pack(Bytes(50, 0x11));
  file.insert(file.end(), extra.begin(), extra.end());
  uint32_t n = static_cast<uint32_t>(file.size() - kHeader);
  for (int i = 0; i < 4; ++i) file[35 + i] = static_cast<uint8_t>(n >> (8 * i));
  folder.Write("DAT/font08.dat", file);  // the game's data folder in another case
  kt::LoadFont(2, 8);
  EXPECT_EQ(ContextTable(2), pattern);
  EXPECT_STREQ(kt::FontLogFont.faceName, "돋움체");
  // Had the existing folder not been matched regardless of case, a second one in lower case would
  // have been created.
  EXPECT_FALSE(folder.Exists("dat"));
}

TEST_F(FontsFixture, AnUnwritableFolderKeepsTheGlyphsInMemoryAndBuildsAgainNextTime) {
  // A plain file takes the name of the data folder, so no font file can be saved below it.
  folder.Write("dat", "not a folder");
  kt::LoadFont(1, 8);
  const kt::FontContext& ctx = kt::FontContexts[1];
  ASSERT_NE(ctx.glyphs, nullptr);
  EXPECT_EQ(ctx.size, 8);
  EXPECT_GT(InkCount(1, 0xB0A1), 0);
  Bytes first = ContextTable(1);
  kt::LoadFont(1, 8);
  EXPECT_EQ(ContextTable(1), first);
  EXPECT_EQ(folder.Read("dat"), (Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'l', 'd', 'e', 'r'}));
}

TEST_F(FontsFixture, WithoutAnyFaceTheFontIsBlankAndNoFileIsWritten) {
  // A font configuration without any font folder.
  folder.Write("fonts.conf", "<?xml version=\"1.0\"?><fontconfig></fontconfig>");
  const char* old = std::getenv("FONTCONFIG_FILE");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("FONTCONFIG_FILE", (folder.path() + "/fonts.conf").c_str(), 1);
  EXPECT_EQ(platform::GlyphFaceFamily("굴림체"), "");
  kt::LoadFont(0, 12);
  platform::ReleaseGlyphFace();
  // Restored before the first ASSERT, which would leave the test early and pass the empty
  // configuration on to later tests.
  if (old) setenv("FONTCONFIG_FILE", saved.c_str(), 1); else unsetenv("FONTCONFIG_FILE");
  const kt::FontContext& ctx = kt::FontContexts[0];
  ASSERT_NE(ctx.glyphs, nullptr);
  EXPECT_EQ(ctx.size, 12);
  // The context still gets a full table, all zero. Saving it would let later starts read the blank
  // font back as a valid one.
  EXPECT_EQ(ContextTable(0), Bytes(TableBytes(12), 0));
  EXPECT_FALSE(folder.Exists("dat/font12.dat"));
}

TEST_F(FontsFixture, RequestsOutsideTheBuildableSizesLoadNothing) {
  // For 0 and -3 GetFontRowBytes still answers 1, so the size has to be refused by its own check
  // and not by a zero row length.
  for (int dot : {0, -3, 33, 40}) {
    kt::LoadFont(0, dot);
    EXPECT_EQ(kt::FontContexts[0].glyphs, nullptr) << dot;
    EXPECT_EQ(kt::FontContexts[0].size, 0) << dot;
  }
  EXPECT_FALSE(folder.Exists("dat"));
  // The size is buildable here, so it is the context number alone that must stop the load before
  // any file is written.
  kt::LoadFont(3, 12);
  kt::LoadFont(-1, 12);
  EXPECT_FALSE(folder.Exists("dat"));
}

// ---------------------------------------------------------------- contexts

TEST_F(FontsFixture, SettersAnswerThePreviousValues) {
  // -1 says that the effect was off before; once it is on, the setter answers the colour it
  // replaces.
  EXPECT_EQ(kt::SetFontShadowColor(0, 0x1234), -1);
  EXPECT_EQ(kt::FontContexts[0].flags, kt::kFontShadow);
  EXPECT_EQ(kt::SetFontShadowColor(0, 0x4321), 0x1234);
  EXPECT_EQ(kt::SetFontGradient(0, 0x00FF), -1);
  EXPECT_EQ(kt::SetFontGradient(0, 0x0F0F), 0x00FF);
  EXPECT_EQ(kt::FontContexts[0].flags, kt::kFontShadow | kt::kFontGradient);
  kt::FontContexts[0].colour = 0x7777;
  EXPECT_EQ(kt::SetFontColor(0, 0xFFFF), 0x7777);
  kt::SetFontDoubleSize(0);
  // Clearing flags leaves the colours stored, so the copy taken below still carries 0x4321 and
  // 0x0F0F.
  kt::ClearFontFlags(0, kt::kFontShadow | kt::kFontGradient);
  EXPECT_EQ(kt::FontContexts[0].flags, kt::kFontDouble);

  kt::FontContext saved;
  kt::GetFontContext(0, &saved);
  kt::SetFontColor(0, 1);
  kt::SetFontShadowColor(0, 2);
  kt::SetFontColors(0, &saved);
  EXPECT_EQ(kt::FontContexts[0].colour, 0xFFFF);
  EXPECT_EQ(kt::FontContexts[0].shadowColour, 0x4321);
  EXPECT_EQ(kt::FontContexts[0].gradientColour, 0x0F0F);
  EXPECT_EQ(kt::SetFontColor(5, 1), -1);
}

TEST_F(FontsFixture, SetFontContextTakesSizeColoursAndFlagsWithinTheSupportedSizes) {
  folder.Write("dat/font08.dat", FontFile(kt::kFontGlyphCount, 8, PatternTable(8)));
  kt::LoadFont(0, 8);
  uint8_t* glyphs = kt::FontContexts[0].glyphs;
  // The glyph pointer in this value is null. SetFontContext must not take it over, or the loaded
  // table would be lost.
  kt::FontContext value = {};
  value.size = 8;
  value.count = 5;
  value.colour = 0x1111, value.gradientColour = 0x2222, value.shadowColour = 0x3333, value.spareColour = 0x4444;
  value.flags = kt::kFontOutline | kt::kFontGradient;
  kt::SetFontContext(0, value);
  const kt::FontContext& ctx = kt::FontContexts[0];
  EXPECT_EQ(ctx.count, kt::kFontGlyphCount) << "the count stays the table's";
  EXPECT_EQ(ctx.glyphs, glyphs);
  EXPECT_EQ(ctx.spareColour, 0x4444);
  EXPECT_EQ(ctx.flags, kt::kFontOutline | kt::kFontGradient);
  // Sizes outside 1..64, or other than the loaded glyphs', change nothing.
  for (int size : {0, 65, 12}) {
    kt::FontContext other = value;
    other.size = size;
    other.colour = 0x9999;
    other.flags = 0;
    kt::SetFontContext(0, other);
    EXPECT_EQ(ctx.size, 8) << size;
    EXPECT_EQ(ctx.colour, 0x1111) << size;
    EXPECT_EQ(ctx.flags, kt::kFontOutline | kt::kFontGradient) << size;
  }
  // ctx refers to the array element itself, so it stays valid and shows the cleared state.
  kt::FreeFont(0);
  EXPECT_EQ(ctx.size, 0);
  EXPECT_EQ(ctx.glyphs, nullptr);
  value.size = 20;
  kt::SetFontContext(0, value);  // no glyphs: any supported size
  EXPECT_EQ(ctx.size, 20);
}

}  // namespace
