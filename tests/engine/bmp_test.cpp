/*
 * Checks that bitmap pictures come out of a pack or a loose file with the right size, row order
 * and colours, and that broken ones are refused. Tests build bitmap bytes, usually store them as
 * grpdata.pac in a temporary game folder, load them through the kt functions and compare the
 * result with colours worked out here by Expected. The fixture sets the display up for one pixel
 * layout at a time, because palettes and 16-bit pixels are converted to that layout on loading.
 * Two forms of result appear: an ImageRecord, released with FreeImage, and a bare 16-bit block,
 * which the caller releases with std::free. The last tests feed in damaged and randomly altered
 * bitmaps.
 */
#include "engine/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>

#include "engine/display.h"
#include "platform/headless/headless.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/required_tool.h"

namespace platform {
// GoogleTest finds this through argument-dependent lookup, so it has to sit in the namespace of
// PixelLayout. Without it a failing case would print its parameter in a less readable form.
void PrintTo(PixelLayout layout, std::ostream* os) { *os << (layout == PixelLayout::Rgb565 ? "565" : "555"); }
}  // namespace platform

namespace {

using kt::test::Bytes;
using kt::test::Rgb;
using platform::PixelLayout;

// Drops the low bits of the 8-bit channels and packs the rest with red on top. For (255, 128, 8)
// the 565 form is 31 << 11 | 32 << 5 | 1 = 0xFC01, and the 555 form is 31 << 10 | 16 << 5 | 1 =
// 0x7E01.
uint16_t Expected(PixelLayout layout, Rgb c) {
  if (layout == PixelLayout::Rgb565) return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
  return static_cast<uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
}

// A fixed seed gives the same colours on every run, so a failure can be repeated. The braces make
// the three draws run in the order r, g, b.
std::vector<Rgb> Colours(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Rgb> c(n);
  for (auto& v : c) v = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
  return c;
}

// Runs its tests once per layout listed in the instantiation below.
class Bmp : public ::testing::TestWithParam<PixelLayout> {
 protected:
  void SetUp() override {
    // The layout is chosen before the display is set up, so that set-up already works with the
    // layout under test.
    platform::headless::SetPixelLayout(GetParam());
    // A fatal failure here makes GoogleTest skip the test body, so no loader runs without a
    // display.
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  }
  void TearDown() override { kt::ReleaseDisplay(); }

  void WritePack(const kt::test::PackWriter& pack) const { folder.Write("grpdata.pac", pack.Build()); }

  kt::test::TempGameFolder folder;
  // Starts zeroed because a load into a used record frees the blocks it holds. Stray pointers here
  // would be freed by the first load.
  kt::ImageRecord image = {};
};

INSTANTIATE_TEST_SUITE_P(Layouts, Bmp, ::testing::Values(PixelLayout::Rgb565, PixelLayout::Rgb555),
                         [](const auto& info) { return info.param == PixelLayout::Rgb565 ? "565" : "555"; });

// A 4x2 picture with 16 stored palette entries; entry 3 is (255, 128, 8).
std::vector<Rgb> SixteenColours() {
  std::vector<Rgb> palette = Colours(16, 1);
  // One known colour lets tests compare with literal values as well as with Expected, so a mistake
  // in that helper would not hide one in the loader.
  palette[3] = {255, 128, 8};
  return palette;
}
// Indices listed from the top row down. The two rows differ, so a picture read upside down fails,
// and the indices stay within the 16 stored entries.
const std::vector<uint8_t> kPixels4x2 = {0, 1, 2, 3, 15, 14, 13, 3};

TEST_P(Bmp, IndexedPictureRowsTopDownAndPaletteInDisplayColours) {
  std::vector<Rgb> palette = SixteenColours();
  WritePack(kt::test::PackWriter().AddEntry("Hdigit.bmp", kt::test::MakeBmp8(4, 2, kPixels4x2, palette)));
  // Filling with a non-zero pattern proves that the load itself clears entries 16 to 255, rather
  // than finding them already zero.
  std::memset(kt::RawPalette, 0xAA, sizeof kt::RawPalette);
  // The entry was stored as "Hdigit.bmp", so this also requires the name lookup to ignore case.
  ASSERT_EQ(kt::LoadPackImage("grpdata.pac", "HDIGIT.BMP", &image), 1);
  ASSERT_EQ(image.width, 4);
  ASSERT_EQ(image.height, 2);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 8), kPixels4x2);
  EXPECT_EQ(image.palette[3], GetParam() == PixelLayout::Rgb565 ? 0xFC01 : 0x7E01);
  for (int i = 0; i < 256; ++i) {
    uint16_t want = i < 16 ? Expected(GetParam(), palette[i]) : 0;
    EXPECT_EQ(image.palette[i], want) << i;
    const uint8_t* raw = kt::RawPalette[i];
    if (i < 16) {
      // RawPalette keeps the byte order of the bitmap file: blue, green, red, then a fourth byte.
      EXPECT_EQ(raw[0], palette[i].b);
      EXPECT_EQ(raw[1], palette[i].g);
      EXPECT_EQ(raw[2], palette[i].r);
    } else {
      EXPECT_EQ(raw[0] | raw[1] | raw[2] | raw[3], 0) << i;
    }
  }
  uint16_t converted[3] = {1, 1, 1};
  // Converts three entries starting at entry 2, so converted[1] holds entry 3. The next call
  // relies on that.
  kt::ConvertRawPalette(converted, 2, 3);
  EXPECT_EQ(std::vector<uint16_t>(converted, converted + 3), std::vector<uint16_t>(image.palette + 2, image.palette + 5));
  kt::ConvertRawPalette(converted, 255, 3);  // entries past 255 are left alone
  // Entry 255 was not stored in the picture and converts to 0. The other two slots would need
  // entries 256 and 257, so converted[1] still holds entry 3 from the call before.
  EXPECT_EQ(converted[0], 0);
  EXPECT_EQ(converted[1], image.palette[3]);
  kt::FreeImage(&image);
}

TEST_P(Bmp, DepthDecidesWhichLoaderTakesAPicture) {
  std::vector<Rgb> colours = Colours(8, 2);
  colours[5] = {255, 128, 8};
  std::vector<Rgb> palette = SixteenColours();
  WritePack(kt::test::PackWriter()
                .AddEntry("deep.bmp", kt::test::MakeBmp24(4, 2, colours))
                .AddEntry("flat.bmp", kt::test::MakeBmp8(4, 2, kPixels4x2, palette), false));
  // The indexed loader refuses a 24-bit picture and leaves both pointers null.
  EXPECT_EQ(kt::LoadPackImage("grpdata.pac", "deep.bmp", &image), 0);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.palette, nullptr);

  uint16_t* pixels = nullptr;
  int32_t w = 0, h = 0;
  ASSERT_EQ(kt::LoadPackBmp16("grpdata.pac", "deep.bmp", &pixels, &w, &h), 1);
  ASSERT_EQ(w * h, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pixels[i], Expected(GetParam(), colours[i])) << i;
  EXPECT_EQ(pixels[5], GetParam() == PixelLayout::Rgb565 ? 0xFC01 : 0x7E01);
  std::free(pixels);

  // An 8-bit entry is taken through its palette, and RawPalette is left to the indexed loaders.
  std::memset(kt::RawPalette, 0, sizeof kt::RawPalette);
  ASSERT_EQ(kt::LoadPackBmp16("grpdata.pac", "flat.bmp", &pixels, &w, &h), 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pixels[i], Expected(GetParam(), palette[kPixels4x2[i]])) << i;
  // Entry 3 has red 255, so a load that wrote RawPalette would have changed this byte from 0.
  EXPECT_EQ(kt::RawPalette[3][2], 0);
  std::free(pixels);

  // The old block has just been freed. Clearing the pointer makes the check below show that a
  // missing entry hands out no block.
  pixels = nullptr;
  EXPECT_EQ(kt::LoadPackBmp16("grpdata.pac", "none.bmp", &pixels, &w, &h), 0);
  EXPECT_EQ(pixels, nullptr);
}

TEST_P(Bmp, SixteenBitLoadersKeepThePaletteField) {
  std::vector<Rgb> palette = SixteenColours();
  std::vector<Rgb> colours = Colours(8, 3);
  WritePack(kt::test::PackWriter()
                .AddEntry("face.bmp", kt::test::MakeBmp8(4, 2, kPixels4x2, palette))
                .AddEntry("visuh01.bmp", kt::test::MakeBmp24(4, 2, colours)));
  uint16_t ownPalette[256] = {};
  // This palette lives on the stack, so a 16-bit loader that freed or replaced it would do damage.
  // The record must come back with the same pointer.
  image.palette = ownPalette;
  ASSERT_EQ(kt::LoadPackImage16("grpdata.pac", "face.bmp", &image), 1);
  EXPECT_EQ(image.palette, ownPalette);
  const uint16_t* pixels = kt::Pixels16(image);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pixels[i], Expected(GetParam(), palette[kPixels4x2[i]])) << i;
  EXPECT_EQ(kt::RawPalette[3][2], 255);  // read through an indexed load

  // This loader takes 24-bit pictures too. The test judges success by the pixels pointer.
  kt::LoadPackImage16Any("grpdata.pac", "visuh01.bmp", &image);
  ASSERT_NE(image.pixels, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(kt::Pixels16(image)[i], Expected(GetParam(), colours[i])) << i;
  kt::LoadPackImage16Any("grpdata.pac", "visuh99.bmp", &image);
  // The pixels of the previous load are gone, so a failed load does not leave the old picture in
  // the record.
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(kt::LoadPackImage16("grpdata.pac", "visuh01.bmp", &image), 0);  // 24-bit
  EXPECT_EQ(image.palette, ownPalette);
  // Drops the pointer to the local array before that array goes out of scope.
  image.palette = nullptr;
}

TEST_P(Bmp, RecordsAreReplacedAndFreedSafely) {
  WritePack(kt::test::PackWriter()
                .AddEntry("a.bmp", kt::test::MakeBmp8(8, 2, std::vector<uint8_t>(16, 1), SixteenColours()))
                .AddEntry("b.bmp", kt::test::MakeBmp8(4, 3, std::vector<uint8_t>(12, 2), SixteenColours())));
  ASSERT_EQ(kt::LoadPackImage("grpdata.pac", "a.bmp", &image), 1);
  ASSERT_EQ(kt::LoadPackImage("grpdata.pac", "b.bmp", &image), 1);  // the old blocks are freed
  EXPECT_EQ(image.width * image.height, 12);
  // The last of the 4 x 3 pixels holds b.bmp's index 2, so both the size and the contents were
  // replaced.
  EXPECT_EQ(image.pixels[11], 2);
  kt::FreeImage(&image);
  // The second call must do no harm, which works because freeing leaves null pointers in the
  // record.
  kt::FreeImage(&image);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.palette, nullptr);

  kt::AllocImage16(3, 2, &image);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(kt::Pixels16(image)[5], 0);
  // A width of 0 gives a record without pixels, and the earlier 3 x 2 picture does not stay
  // behind.
  kt::AllocImage16(0, 2, &image);
  EXPECT_EQ(image.pixels, nullptr);
  kt::AllocImage(16, 16, &image);
  // Reads the last pixel of 16 x 16 and the last palette entry, which shows that both blocks have
  // their full size and start zeroed.
  EXPECT_EQ(image.pixels[255] | image.palette[255], 0);
  kt::FreeImage(&image);
}

// Bitmap rows are padded to a multiple of four bytes: 6 indices take 8 bytes, and 5 true-colour
// pixels take 15 bytes padded to 16. A reader that ignored the padding would go wrong from its
// second row on.
TEST_P(Bmp, RowsWithPaddingAreReadAtTheirStride) {
  std::vector<uint8_t> indices(6 * 3);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i);
  std::vector<Rgb> colours = Colours(5 * 3, 4);
  std::vector<Rgb> palette = Colours(256, 5);
  WritePack(kt::test::PackWriter()
                .AddEntry("odd8.bmp", kt::test::MakeBmp8(6, 3, indices, palette))
                .AddEntry("odd24.bmp", kt::test::MakeBmp24(5, 3, colours)));
  ASSERT_EQ(kt::LoadPackImage("grpdata.pac", "odd8.bmp", &image), 1);
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + indices.size()), indices);
  kt::FreeImage(&image);
  uint16_t* pixels = nullptr;
  int32_t w = 0, h = 0;
  ASSERT_EQ(kt::LoadPackBmp16("grpdata.pac", "odd24.bmp", &pixels, &w, &h), 1);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(pixels[i], Expected(GetParam(), colours[i])) << i;
  std::free(pixels);
}

// Pictures written by ImageMagick from a plain PPM: indexed (more than 16 colours, so it keeps
// 8 bits) and true colour, with and without row padding.
TEST_P(Bmp, ReadsPicturesMadeByImageMagick) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) KT_MISSING_TOOL("ImageMagick's convert");
  // Width 8 needs no padding at either depth. Width 7 pads 7 bytes to 8 and 21 bytes to 24.
  for (int width : {8, 7}) {
    const int height = 3;
    std::vector<Rgb> colours = Colours(width * height, 6 + width);
    std::string ppm = "P3\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (const Rgb& c : colours) ppm += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\n";
    folder.Write("in.ppm", ppm);
    std::string in = "'" + folder.path() + "/in.ppm'";
    // Compression is switched off because the loaders refuse run-length data. The single quotes
    // keep a folder path with spaces in one piece.
    std::string cmd = "convert " + in + " -type Palette -compress None 'BMP3:" + folder.path() + "/im8.bmp' && convert " +
                      in + " -type TrueColor -compress None 'BMP3:" + folder.path() + "/im24.bmp'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Bytes im8 = folder.Read("im8.bmp"), im24 = folder.Read("im24.bmp");
    // The file header takes 14 bytes and the info header 40, so pixel data can only follow byte
    // 54. Byte 28 is the low byte of the bit depth.
    ASSERT_GT(im8.size(), 54u);
    ASSERT_EQ(im8[28], 8) << "ImageMagick wrote another depth";
    ASSERT_EQ(im24[28], 24);
    WritePack(kt::test::PackWriter().AddEntry("im8.bmp", im8).AddEntry("im24.bmp", im24));

    ASSERT_EQ(kt::LoadPackImage("grpdata.pac", "im8.bmp", &image), 1);
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    // The order of the palette is ImageMagick's choice, so the comparison goes through the palette
    // instead of looking at raw indices.
    for (int i = 0; i < width * height; ++i)
      EXPECT_EQ(image.palette[image.pixels[i]], Expected(GetParam(), colours[i])) << "8-bit, width " << width << ", " << i;
    kt::FreeImage(&image);

    ASSERT_EQ(kt::LoadBmpFile("im8.bmp", &image), 1);
    EXPECT_EQ(image.palette[image.pixels[width * height - 1]], Expected(GetParam(), colours.back()));
    kt::FreeImage(&image);

    uint16_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    ASSERT_EQ(kt::LoadPackBmp16("grpdata.pac", "im24.bmp", &pixels, &w, &h), 1);
    ASSERT_EQ(w, width);
    for (int i = 0; i < width * height; ++i)
      EXPECT_EQ(pixels[i], Expected(GetParam(), colours[i])) << "24-bit, width " << width << ", " << i;
    std::free(pixels);
  }
}

TEST_P(Bmp, LooseFilesNeedTheDisplay) {
  folder.Write("DAT/point.bmp", kt::test::MakeBmp8(4, 2, kPixels4x2, SixteenColours()));
  // The file was written as DAT/point.bmp, so the lookup has to accept a backslash and a different
  // case.
  ASSERT_EQ(kt::LoadBmpFile("dat\\POINT.bmp", &image), 1);
  EXPECT_EQ(image.pixels[3], 3);
  kt::FreeImage(&image);
  EXPECT_EQ(kt::LoadBmpFile("dat\\missing.bmp", &image), 0);
  // The file loaded a moment ago, so the failure below comes from the missing display. TearDown
  // releases the display again, which therefore has to be harmless.
  kt::ReleaseDisplay();
  EXPECT_EQ(kt::LoadBmpFile("dat\\point.bmp", &image), 0);
  EXPECT_EQ(image.pixels, nullptr);
}

// Writes v with its low byte first, as bitmap headers store numbers. 5000 is 0x1388 and becomes 88
// 13 00 00. The bytes are passed by value, so the caller's copy stays intact, and at + 4 must not
// pass their end.
Bytes Put32(Bytes b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  return b;
}

TEST_P(Bmp, DamagedPicturesAnswerFailure) {
  const Bytes good = kt::test::MakeBmp8(8, 4, std::vector<uint8_t>(32, 7), SixteenColours());
  auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
  Bytes bits4 = good, bits16 = good, bits32 = good;
  bits4[28] = 4, bits16[28] = 16, bits32[28] = 32;
  struct Case {
    const char* what;
    Bytes bmp;
  };
  // Offsets in these cases: 10 is the start of the pixel data, 14 the size of the info header, 18
  // the width, 22 the height and 30 the compression. The large sizes test the arithmetic: rows of
  // 8 bytes times 0x40000000 give 0x200000000, whose low 32 bits are 0, so a 32-bit product would
  // look harmless.
  const Case cases[] = {
      {"shorter than its headers", cut(40)},
      {"rows cut short", cut(good.size() - 3)},
      {"data offset inside the headers", Put32(good, 10, 20)},
      {"data offset past the end", Put32(good, 10, 5000)},
      {"width 0", Put32(good, 18, 0)},
      {"height 0", Put32(good, 22, 0)},
      {"top-down rows", Put32(good, 22, static_cast<uint32_t>(-4))},
      {"width huge", Put32(good, 18, 0x7FFFFFFF)},
      {"height huge", Put32(good, 22, 0x40000000)},
      {"4 bits per pixel", bits4},
      {"16 bits per pixel", bits16},
      {"32 bits per pixel", bits32},
      {"run-length compressed", Put32(good, 30, 1)},
      {"core header", Put32(good, 14, 12)},
      {"header past the end", Put32(good, 14, 0xFFFFFFF0u)},
  };
  for (const Case& c : cases) {
    WritePack(kt::test::PackWriter().AddEntry("bad.bmp", c.bmp));
    EXPECT_EQ(kt::LoadPackImage("grpdata.pac", "bad.bmp", &image), 0) << c.what;
    EXPECT_EQ(image.pixels, nullptr) << c.what;
    EXPECT_EQ(image.palette, nullptr) << c.what;
    uint16_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    EXPECT_EQ(kt::LoadPackBmp16("grpdata.pac", "bad.bmp", &pixels, &w, &h), 0) << c.what;
    EXPECT_EQ(pixels, nullptr) << c.what;
  }
}

TEST_P(Bmp, RandomCorruptionsNeverReadOrWriteOutOfBounds) {
  std::vector<uint8_t> indices(12 * 5);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 7);
  const Bytes sources[] = {kt::test::MakeBmp8(12, 5, indices, Colours(200, 7)), kt::test::MakeBmp24(7, 5, Colours(35, 8))};
  std::mt19937 rng(99);
  // Even rounds start from the 8-bit picture, odd rounds from the 24-bit one. The fixed seed makes
  // a failing round repeatable.
  for (int i = 0; i < 600; ++i) {
    Bytes bmp = sources[i % 2];
    for (int m = 1 + rng() % 3; m > 0; --m) {
      switch (rng() % 3) {
        case 0: bmp[rng() % std::min<size_t>(60, bmp.size())] = static_cast<uint8_t>(rng()); break;  // headers
        case 1: bmp[rng() % bmp.size()] = static_cast<uint8_t>(rng()); break;
        // Keeps between 1 byte and the present size, so the picture is never empty and the
        // remainders above do not divide by zero.
        default: bmp.resize(rng() % bmp.size() + 1); break;
      }
    }
    WritePack(kt::test::PackWriter().AddEntry("x.bmp", bmp, false));
    // A changed picture may still load. Reading the last pixel and the last palette entry then
    // touches the ends of both blocks, where a memory checker would notice a short one. The
    // comparison itself holds for whatever values are there.
    if (kt::LoadPackImage("grpdata.pac", "x.bmp", &image)) {
      size_t n = static_cast<size_t>(image.width) * image.height;
      EXPECT_LT(image.pixels[n - 1] + image.palette[255], 0x20000);  // both blocks are whole
    }
    if (kt::LoadPackImage16("grpdata.pac", "x.bmp", &image)) {
      EXPECT_LE(kt::Pixels16(image)[static_cast<size_t>(image.width) * image.height - 1], 0xFFFF);
    }
    // Runs whether or not the loads succeeded. A palette from the indexed load can still be in the
    // record, since the 16-bit loader keeps that field.
    kt::FreeImage(&image);
    uint16_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    if (kt::LoadPackBmp16("grpdata.pac", "x.bmp", &pixels, &w, &h)) {
      EXPECT_LE(pixels[static_cast<size_t>(w) * h - 1], 0xFFFF);
      std::free(pixels);
    }
  }
}

}  // namespace
