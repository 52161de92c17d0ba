/*
 * Builds small MSA animation files and a one-picture pack in a temporary game folder, loads them
 * into an animation slot and checks what the sprite system makes of them. Loading turns the parts
 * of the patterns into a run of graphics. A sprite animation defined on the slot then steps
 * through its commands, one update at a time, and puts the current pattern's parts into its own
 * sprites. The tests read the result from the sprites, the query functions, the message box log,
 * stderr or the drawn frame. The order is fixed: start the sprite system, write the pack, load,
 * define the animation, set its flags, then update.
 */
#include "engine/anime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "platform/headless/headless.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::test::Bytes;
using kt::test::MsaCommandDef;
using kt::test::MsaPartDef;
using kt::test::MsaRepeat;
using kt::test::MsaRepeatEnd;
using kt::test::MsaShow;
using kt::test::MsaStop;
using kt::test::MsaWriter;

constexpr int kSlot = 1;
constexpr int kFirst = 100;
// Each sprite animation owns 16 sprites from id * 16 on, so this one has sprites 80 to 95.
constexpr int kId = 5;

// u8 literals are char8_t from C++20 on and don't convert to std::string, hence the cast for
// comparing with logged text.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A 16x16 picture of indices 1..255.
Bytes Picture16() {
  // Pixel 254 gets 255 and pixel 255 wraps round to 1, so no pixel has index 0.
  std::vector<uint8_t> pixels(256);
  for (int i = 0; i < 256; ++i) pixels[i] = static_cast<uint8_t>(1 + i % 255);
  std::vector<kt::test::Rgb> palette(256);
  // The middle component is 255 throughout, so no colour of the picture is black or equals the
  // dark background the drawing tests fill with.
  for (int i = 0; i < 256; ++i) palette[i] = {static_cast<uint8_t>(i), 255, static_cast<uint8_t>(255 - i)};
  return kt::test::MakeBmp8(16, 16, pixels, palette);
}

// The hot spot (1, 2) and the 4 x 4 size are only defaults; tests that compare screen positions
// set their own hot spot.
MsaPartDef Part(int srcX, int srcY, int w = 4, int h = 4, int image = 0) {
  MsaPartDef p;
  p.image = image;
  p.hotX = 1;
  p.hotY = 2;
  p.width = w;
  p.height = h;
  p.srcX = srcX;
  p.srcY = srcY;
  return p;
}

// Patterns 0 (one part), 1 (two parts), 2 (one part): graphics first + 0, + 1 and + 2, + 3.
MsaWriter Patterns(const std::string& image = "a.bmp") {
  // The numbering is by part, not by pattern: pattern 1 takes two graphics, so pattern 2 begins at
  // + 3. A load of this file returns 4, the number of its parts.
  MsaWriter w;
  w.AddImage(image);
  w.AddPattern({Part(0, 0)}).AddPattern({Part(4, 0), Part(8, 0)}).AddPattern({Part(12, 0)});
  return w;
}

// The commands become animation 0, the number Play and most queries below use.
MsaWriter WithAnime(const std::vector<MsaCommandDef>& commands) {
  MsaWriter w = Patterns();
  w.AddAnime(commands);
  return w;
}

// The sprite system is started and stopped around each test, so slots, graphics and sprites don't
// pass from one test to the next. The folder is a member and outlives both calls.
struct AnimeTest : ::testing::Test {
  kt::test::TempGameFolder folder;
  void SetUp() override { ASSERT_EQ(kt::test::StartSpriteSystem(), 1); }
  void TearDown() override { kt::test::StopSpriteSystem(); }
  void WritePack(const Bytes& msa) const {
    folder.Write("grpdata.pac", kt::test::PackWriter().AddEntry("a.bmp", Picture16()).AddEntry("t.msa", msa).Build());
  }
  // Rewrites the pack before loading, so a test may call it again with another file for the same
  // slot. The result is the number of graphics loaded, or 0 when the file is refused.
  int Load(const MsaWriter& msa) const {
    WritePack(msa.Build());
    return kt::SPR_LoadMsa("grpdata.pac", "t.msa", kSlot, kFirst);
  }
  // Loads the commands as animation 0 and defines sprite animation kId on it with the flags.
  void Play(const std::vector<MsaCommandDef>& commands, int flags) const {
    // ASSERT_EQ returns from the function it stands in, so Play has to be void, and a failed load
    // ends Play but not the test that called it.
    ASSERT_EQ(Load(WithAnime(commands)), 4);
    kt::SPR_SetSpriteAnime(kId, 50, 60, kSlot, 0);
    // In the flags used below, the low two bits choose what happens at the end: 1 deletes the
    // animation, 2 holds the last show, 3 loops. Adding 4 doubles the speed and 16 pauses. With 0
    // the animation doesn't advance.
    kt::SPR_SetSpriteAnimeFlags(kId, flags);
  }
};

// The pattern that part 0 of the sprite animation shows, or -1 when its sprite is not defined.
int Shown(int id = kId) {
  // Part 0 sits in the animation's first sprite, and its graphic identifies the pattern. Offset 2
  // is the second part of pattern 1, so it can't be a right answer here and falls to 99 with other
  // strangers.
  const kt::Sprite& s = kt::Sprites[id * 16];
  if (!s.used) return -1;
  switch (s.graphic - kFirst) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 3:
      return 2;
    default:
      return 99;
  }
}

// One step per character: the pattern shown after it ('x' when nothing is defined).
std::string Steps(int n) {
  // The update comes before the look, so the first character is the state after one tick, not the
  // state at definition. A pattern of 99 becomes a character that is no digit and so fails the
  // comparison.
  std::string out;
  for (int i = 0; i < n; ++i) {
    kt::SPR_UpdateSpriteAnimes();
    const int p = Shown();
    out += p < 0 ? 'x' : static_cast<char>('0' + p);
  }
  return out;
}

// ---------------------------------------------------------------- loading

TEST_F(AnimeTest, PartsLandAtTheirGraphicsWithHotSpotRectangleFlagsAndFactors) {
  // Pattern 0 takes graphic 100 and pattern 1 takes 101 and 102, so the part with the unusual
  // values is looked up at kFirst + 2. The negative hot spot and the flags above 255 show that
  // sign and width survive the load.
  MsaWriter w;
  w.AddImage("a.bmp");
  MsaPartDef a = Part(2, 3, 5, 6);
  a.hotX = -7;
  a.hotY = 9;
  a.flags = 0x108;
  a.r = 10, a.g = 20, a.b = 30;
  w.AddPattern({Part(0, 0)}).AddPattern({Part(4, 4), a});
  w.AddAnime({MsaShow(1, 2, 0x1234), MsaStop()});
  w.AddAnime({MsaShow(0, 1)});
  ASSERT_EQ(Load(w), 3);

  const kt::Anime& an = kt::Animes[kSlot];
  EXPECT_EQ(kt::SPR_GetAnimeCount(kSlot), 2);
  EXPECT_EQ(an.graphicCount, 3);
  EXPECT_EQ(kt::SPR_GetAnimeCommandCount(kSlot, 0), 2);
  EXPECT_EQ(kt::SPR_GetAnimeCommandPartCount(kSlot, 0, 0), 2);
  EXPECT_EQ(kt::SPR_GetAnimeCommandGraphic(kSlot, 0, 0, 1), kFirst + 2);
  EXPECT_EQ(kt::SPR_GetAnimeCommandTag(kSlot, 0, 0), 0x1234);
  EXPECT_EQ(kt::SPR_GetAnimeCommandTicks(kSlot, 0, 0), 2);
  // Queries one past the end: part 2 of two gives -1, command 2 of two gives tag 0, and animation
  // 2 of two gives no commands.
  EXPECT_EQ(kt::SPR_GetAnimeCommandGraphic(kSlot, 0, 0, 2), -1);
  EXPECT_EQ(kt::SPR_GetAnimeCommandTag(kSlot, 0, 2), 0);
  EXPECT_EQ(kt::SPR_GetAnimeCommandCount(kSlot, 2), 0);

  kt::Graphic g = {};
  kt::SPR_GetGraphic(&g, kFirst + 2);
  EXPECT_EQ(g.hotX, -7);
  EXPECT_EQ(g.hotY, 9);
  EXPECT_EQ(g.width, 5);
  EXPECT_EQ(g.height, 6);
  EXPECT_EQ(g.srcX, 2);
  EXPECT_EQ(g.srcY, 3);
  EXPECT_EQ(g.flags, 0x108);
  EXPECT_EQ(g.r, 10);
  EXPECT_EQ(g.g, 20);
  EXPECT_EQ(g.b, 30);
  // The graphic points at the slot's image and holds no copy, which is why freeing the slot has to
  // clear the graphic's pointers too.
  EXPECT_EQ(g.pixels, an.images[0].pixels);
  EXPECT_EQ(g.palette, an.images[0].palette);
  EXPECT_EQ(g.imageWidth, 16);
  EXPECT_EQ(g.imageHeight, 16);
  // Row 3, column 2 is pixel 50, which Picture16 made 51; the rows therefore lie top first in
  // memory.
  EXPECT_EQ(g.pixels[3 * 16 + 2], 1 + 3 * 16 + 2);
  kt::Graphic first = {};
  kt::SPR_GetAnimeCommandGraphicData(&first, kSlot, 0, 0);
  EXPECT_EQ(first.srcX, 4);  // the first part of pattern 1
}

// The counts tell the files apart: the packed one has 4 parts, the loose one 3. The name is asked
// for in capitals, so the lookup must ignore case.
TEST_F(AnimeTest, LooseDataUdFileReplacesThePackEntryAndTakesItsImagesFromThePack) {
  MsaWriter packed = WithAnime({MsaShow(0, 1)});
  MsaWriter loose;
  loose.AddImage("a.bmp").AddPattern({Part(0, 0), Part(4, 4), Part(8, 8)}).AddAnime({MsaShow(0, 1)});
  WritePack(packed.Build());
  folder.Write("DATA_UD/t.msa", loose.Build());
  ASSERT_EQ(kt::SPR_LoadMsa("grpdata.pac", "T.MSA", kSlot, kFirst), 3);
  EXPECT_NE(kt::GraphicTable[kFirst + 2].pixels, nullptr);
  EXPECT_EQ(kt::GraphicTable[kFirst + 2].srcX, 8);

  // The last argument of 0 in the direct load leaves the images out: the parts still count as 3,
  // but their pixels stay null. A name found nowhere and a name with a parent folder in it both
  // give 0.
  kt::SPR_FreeMsa(kSlot, 0);
  EXPECT_EQ(kt::SPR_LoadMsaDataUd("grpdata.pac", "t.msa", kSlot, kFirst, 0), 3);
  EXPECT_EQ(kt::GraphicTable[kFirst].pixels, nullptr);
  EXPECT_EQ(kt::SPR_LoadMsa("grpdata.pac", "none.msa", 2, 0), 0);
  EXPECT_EQ(kt::SPR_LoadMsaDataUd("grpdata.pac", "..\\t.msa", 2, 0, 1), 0);
}

// Three parts use the absent image, yet one message appears: it is raised per image at load. The
// parts keep their graphics, so the load still returns 3.
TEST_F(AnimeTest, MissingImageShowsOneMessageBoxAndItsAnimationDrawsNothing) {
  MsaWriter w;
  w.AddImage("a.bmp").AddImage("gone.bmp");
  w.AddPattern({Part(0, 0, 4, 4, 1)}).AddPattern({Part(0, 0, 4, 4, 1), Part(0, 0, 40, 40, 1)});
  w.AddAnime({MsaShow(0, 1), MsaShow(1, 1)});
  ASSERT_EQ(Load(w), 3);
  const auto& boxes = platform::headless::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], Utf8(u8"エラ―|エラ―(gone.bmp)\n"));
  EXPECT_EQ(platform::headless::MessageBoxKinds()[0], platform::MessageBoxKind::Plain);

  // The surface is cleared to 0 first, so a nonzero pixel afterwards must come from a sprite.
  kt::ClearSurface(kt::BackBuffer);
  kt::SPR_SetSpriteAnime(kId, 100, 100, kSlot, 0);
  for (int i = 0; i < 6; ++i) {
    kt::SPR_UpdateSpriteAnimes();
    kt::SPR_DrawSprites();
  }
  kt::SurfaceDesc d;
  ASSERT_EQ(kt::LockSurface(kt::BackBuffer, &d), 0);
  const auto* px = static_cast<const uint16_t*>(d.lpSurface);
  // lPitch counts bytes and may exceed the visible width, so a row starts at y * lPitch / 2 in
  // 16-bit pixels.
  int drawn = 0;
  for (uint32_t y = 0; y < d.dwHeight; ++y)
    for (uint32_t x = 0; x < d.dwWidth; ++x) drawn += px[y * (d.lPitch / 2) + x] != 0;
  kt::UnlockSurface(kt::BackBuffer);
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(AnimeTest, RunOfGraphicsMustStayInsideTheTable) {
  // The file needs 4 graphics and the table ends at 6143. From 6141 the run would reach 6144 and
  // is refused; from 6140 it ends exactly on 6143. Slot 1000 and a negative first graphic are
  // refused as well.
  WritePack(WithAnime({MsaShow(0, 1)}).Build());
  EXPECT_EQ(kt::SPR_LoadMsa("grpdata.pac", "t.msa", kSlot, 6141), 0);
  EXPECT_EQ(kt::SPR_GetAnimeCount(kSlot), 0);
  EXPECT_EQ(kt::SPR_LoadMsa("grpdata.pac", "t.msa", kSlot, 6140), 4);
  EXPECT_EQ(kt::SPR_LoadMsa("grpdata.pac", "t.msa", 1000, 0), 0);
  EXPECT_EQ(kt::SPR_LoadMsa("grpdata.pac", "t.msa", 2, -1), 0);
}

// Each damaged file is refused as a whole, and the slot keeps what it held.
TEST_F(AnimeTest, DamagedFilesAreRefused) {
  const MsaWriter good = WithAnime({MsaShow(0, 1), MsaShow(1, 1), MsaStop()});
  const Bytes bytes = good.Build();
  // Overwrites size bytes at the offset with v, lowest byte first, in a fresh copy, so each case
  // has a single fault.
  auto at = [&](size_t offset, uint32_t v, int size) {
    Bytes b = bytes;
    for (int i = 0; i < size; ++i) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  // Fills the whole 13-byte name field at 20, which leaves no terminating zero.
  Bytes longName = bytes;
  std::memset(&longName[20], 'x', 13);
  struct Case {
    const char* what;
    Bytes file;
  };
  // The offsets follow the file: the counts of images, patterns and animations at 8, 12 and 16,
  // one 13-byte image name at 20, three 2-byte part counts from 33 and the 2-byte command count at
  // 39. Adding an image, pattern or animation to the good file moves them.
  std::vector<Case> cases = {
      {"magic", at(0, 'X', 1)},
      {"byte after the magic", at(4, 1, 1)},
      {"nine images", at(8, 9, 4)},
      {"negative pattern count", at(12, 0xFFFFFFFF, 4)},
      {"pattern count too large", at(12, 0x40000000, 4)},
      {"animation count too large", at(16, 0x7FFFFFFF, 4)},
      {"part counts past the end", at(20 + 13, 15, 2)},
      {"command counts past the end", at(20 + 13 + 6, 60000, 2)},
      {"image name without its end", longName},
      {"graphics past the table", at(good.PartOffset(0) - 2 * 3 - 2, 0xFFFF, 2)},
  };
  // Cuts at each length from 0 to 40, where header, name and counts lie, and then at every
  // seventh. The loop stops before the full size, so the intact file is not among the cases.
  for (size_t n = 0; n < bytes.size(); n += (n < 40 ? 1 : 7))
    cases.push_back({"truncated", Bytes(bytes.begin(), bytes.begin() + n)});

  // The held animation has a show of 5 ticks, while the damaged files begin with one of 1 tick, so
  // reading 5 after a refusal proves that nothing was replaced.
  ASSERT_EQ(Load(Patterns().AddAnime({MsaShow(2, 5)})), 4);
  for (const Case& c : cases) {
    WritePack(c.file);
    EXPECT_EQ(kt::SPR_LoadMsa("grpdata.pac", "t.msa", kSlot, kFirst), 0) << c.what << " " << c.file.size();
    EXPECT_EQ(kt::SPR_GetAnimeCommandTicks(kSlot, 0, 0), 5) << c.what;
  }
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}

// What the game draws in part or not at all loads: a pattern of 20 parts shows its first 16, a
// part overhanging its image is cut to it, a show of a missing pattern shows nothing, and parts
// of an image the file does not name or of a negative size draw nothing.
TEST_F(AnimeTest, FilesWithOddPartsLoadAndPlayWhatTheyCan) {
  MsaWriter w;
  w.AddImage("a.bmp");
  std::vector<MsaPartDef> twenty;
  for (int k = 0; k < 20; ++k) {
    MsaPartDef p;
    p.hotX = -2 * k;  // part k at x + 2k
    p.width = p.height = 1;
    p.srcX = k % 16;
    p.srcY = 1;
    twenty.push_back(p);
  }
  // The part starts at 12 and the image ends at 16, so 4 of its 8 columns and rows remain.
  MsaPartDef over = Part(12, 12, 8, 8);  // 4 x 4 of it inside the 16 x 16 image
  over.hotX = over.hotY = 0;
  MsaPartDef otherImage = Part(0, 0, 4, 4, 3), negative = Part(0, 0, -4, 4);
  w.AddPattern(twenty).AddPattern({over, otherImage, negative});
  w.AddAnime({MsaShow(0, 2), MsaShow(1, 2), MsaShow(7, 2), MsaStop()});
  testing::internal::CaptureStderr();
  // The result is kept and asserted only after the capture has ended, because a failed ASSERT
  // would leave the test with stderr still captured.
  const int loaded = Load(w);
  const std::string reports = testing::internal::GetCapturedStderr();
  ASSERT_EQ(loaded, 23);
  // Each oddity is reported once, with the file's name.
  for (const char* line : {"MSA: t.msa: pattern 0 has 20 parts, the first 16 are shown\n",
                           "MSA: t.msa: part 0 of pattern 1 overhangs its image\n",
                           "MSA: t.msa: part 1 of pattern 1: no image 3\n",
                           "MSA: t.msa: part 2 of pattern 1: size -4 x 4\n", "MSA: t.msa: show of pattern 7 of 2\n"})
    EXPECT_NE(reports.find(line), std::string::npos) << line << reports;
  // The query gives the 20 parts the file holds, not the 16 shown. Pattern 1 begins at graphic 20,
  // so + 21 is its part with the unknown image.
  EXPECT_EQ(kt::SPR_GetAnimeCommandPartCount(kSlot, 0, 0), 20);
  EXPECT_EQ(kt::SPR_GetAnimeCommandPartCount(kSlot, 0, 2), 0);
  EXPECT_EQ(kt::GraphicTable[kFirst + 21].pixels, nullptr);
  kt::SPR_SetSpriteAnime(kId, 100, 100, kSlot, 0);
  kt::SPR_SetSpriteAnimeFlags(kId, kt::kEndHold);

  constexpr uint16_t kBack = 0x0841;
  const uint16_t* palette = kt::Animes[kSlot].images[0].palette;
  // The same formula as in Picture16, so (x, y) is a place in the source picture and not on the
  // screen.
  auto colour = [&](int x, int y) { return palette[1 + (y * 16 + x) % 255]; };
  // The order matters: update the sprites, fill the background over the last frame, draw, then
  // present, since the frame that is read back is the presented one.
  auto step = [&] {
    kt::SPR_UpdateSpriteAnimes();
    kt::FillSurfaceRect(kt::BackBuffer, 0, 0, 640, 480, kBack);
    kt::SPR_DrawSprites();
    kt::PresentFrame(nullptr, kt::BackBuffer);
    return platform::headless::LastFrame();
  };
  auto at = [](const std::vector<uint16_t>& frame, int x, int y) { return frame[static_cast<size_t>(y) * 640 + x]; };

  // The shows last two ticks, but step 1 already adds one. Step 1 therefore shows pattern 0, steps
  // 2 and 3 pattern 1, and steps 4 and 5 the missing pattern 7.
  std::vector<uint16_t> frame = step();
  for (int k = 0; k < 20; ++k)
    EXPECT_EQ(at(frame, 100 + 2 * k, 100), k < 16 ? colour(k, 1) : kBack) << "part " << k;
  // Parts 16 to 19 would fall into sprites 96 to 99, which belong to animation 6.
  EXPECT_EQ(kt::Sprites[(kId + 1) * 16].used, 0) << "the next animation's sprites are its own";

  frame = step();
  std::vector<uint16_t> drawn, want;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      drawn.push_back(at(frame, 100 + x, 100 + y));
      want.push_back(x < 4 && y < 4 ? colour(12 + x, 12 + y) : kBack);
    }
  EXPECT_EQ(drawn, want) << "the overhanging part cut to its image";
  // Exactly 16 pixels of the whole frame differ from the background, so the two other parts of
  // pattern 1 drew nothing anywhere.
  EXPECT_EQ(std::count(frame.begin(), frame.end(), kBack), 640 * 480 - 16);

  // Spends the second tick of pattern 1; the next step reaches the show of the missing pattern.
  step();
  frame = step();
  EXPECT_EQ(std::count(frame.begin(), frame.end(), kBack), 640 * 480) << "a show of a missing pattern";
  // An empty show is not an end: the animation stays defined and goes on stepping.
  EXPECT_EQ(kt::SPR_GetSpriteAnimeNo(kId), 0);
  frame = step();
  EXPECT_EQ(std::count(frame.begin(), frame.end(), kBack), 640 * 480);
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}

TEST_F(AnimeTest, UserGraphicsOnlyInTheUserArea) {
  kt::Graphic g = {};
  g.width = 7;
  g.imageWidth = 608;
  // The user area is 5632 to 6143. Writes just outside either end are ignored, and both end
  // entries take the graphic.
  kt::SPR_SetUserGraphic(6144, g);
  kt::SPR_SetUserGraphic(5631, g);
  EXPECT_EQ(kt::GraphicTable[5631].width, 0);
  kt::SPR_SetUserGraphic(5632, g);
  kt::SPR_SetUserGraphic(6143, g);
  EXPECT_EQ(kt::GraphicTable[5632].width, 7);
  EXPECT_EQ(kt::GraphicTable[6143].imageWidth, 608);
}

TEST_F(AnimeTest, RelocationMovesTheRunAndFreeingForgetsItsImages) {
  ASSERT_EQ(Load(WithAnime({MsaShow(1, 1)})), 4);
  const kt::Graphic third = kt::GraphicTable[kFirst + 2];
  // The run moves from 100..103 to 98..101. The two ranges overlap, so entries must not be
  // overwritten before they are moved; the old third entry, 102, has to arrive at 100.
  kt::SPR_RelocateAnimeGraphics(kSlot, kFirst - 2);
  EXPECT_EQ(kt::Animes[kSlot].firstGraphic, kFirst - 2);
  EXPECT_EQ(kt::GraphicTable[kFirst].srcX, third.srcX);
  EXPECT_EQ(kt::SPR_GetAnimeCommandGraphic(kSlot, 0, 0, 1), kFirst);
  // Four graphics from 6142 would pass the table's end at 6143, so the request is ignored and the
  // run stays at 98.
  kt::SPR_RelocateAnimeGraphics(kSlot, 6142);
  EXPECT_EQ(kt::Animes[kSlot].firstGraphic, kFirst - 2);

  // Two live animations on different slots: freeing with 1 deletes the one on the freed slot and
  // leaves the one on slot 7 alone.
  kt::SPR_SetSpriteAnime(kId, 10, 10, kSlot, 0);
  kt::SPR_SetSpriteAnime(kId + 1, 10, 10, 7, 0);
  kt::SPR_FreeMsa(kSlot, 1);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeNo(kId), -1);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeNo(kId + 1), 0);
  EXPECT_EQ(kt::GraphicTable[kFirst].pixels, nullptr);
  EXPECT_EQ(kt::SPR_GetAnimeCount(kSlot), 0);
}

// ---------------------------------------------------------------- the interpreter

struct EndCase {
  int flags;
  const char* steps;
};

class EndActions : public AnimeTest, public ::testing::WithParamInterface<EndCase> {};

// Pattern 0 is seen twice because the first step already adds a tick. Pattern 1 is seen four
// times: its three ticks and the step that reaches the stop, which keeps the last picture. The end
// action acts one step later, in step 7.
TEST_P(EndActions, ShowThreeShowThreeStop) {
  Play({MsaShow(0, 3), MsaShow(1, 3), MsaStop()}, GetParam().flags);
  std::string seen;
  bool finished = false;
  for (int i = 0; i < 12; ++i) {
    seen += Steps(1);
    // Sampled after each step, since the finished state can last a single step. An animation that
    // ends on a stop doesn't report it at all here.
    finished = finished || kt::SPR_IsSpriteAnimeFinished(kId);
  }
  EXPECT_EQ(seen, GetParam().steps);
  EXPECT_FALSE(finished);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeNo(kId), GetParam().flags == 1 ? -1 : 0);
  if (GetParam().flags == 1) {
    EXPECT_EQ(kt::SPR_GetSpriteCount(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Anime, EndActions,
                         ::testing::Values(EndCase{3, "001111001111"}, EndCase{2, "001111111111"},
                                           EndCase{1, "001111xxxxxx"}));

TEST_F(AnimeTest, FinishedIsSetWhenTheLastShowReachesItsLastTick) {
  // Step 2 enters the last show at tick 0 and step 4 brings it to tick 2, the last of its 3, so
  // the state is set there. Step 5 goes past that tick and it is clear again.
  Play({MsaShow(0, 2), MsaShow(1, 3)}, 2);
  std::string finished;
  for (int i = 0; i < 5; ++i) {
    kt::SPR_UpdateSpriteAnimes();
    finished += kt::SPR_IsSpriteAnimeFinished(kId) ? 'F' : '.';
  }
  EXPECT_EQ(finished, "...F.");
}

// A held animation whose last show lasts under two ticks has ended in the step that reaches that
// show and in every step it holds it (a two-tick last show ends in its second step); loop and
// delete, and a last stop after a longer show, are as the tick test gives them.
TEST_F(AnimeTest, HeldOneTickLastShowFinishes) {
  struct Case {
    std::vector<MsaCommandDef> commands;
    int flags;
    const char* steps;
    const char* finished;
  };
  // Holding enters the last show again whenever its ticks run out, so a two-tick show finishes in
  // every second step: "...F.F.". When looping, pattern 0 gets two steps in the first pass and
  // three in later ones, because only the first pass begins with a tick already added.
  const std::vector<Case> cases = {
      {{MsaShow(0, 3), MsaShow(1, 1)}, 2, "0011111", "..FFFFF"},
      {{MsaShow(0, 3), MsaShow(1, 2)}, 2, "0011111", "...F.F."},
      {{MsaShow(0, 3), MsaShow(1, 0)}, 2, "0011111", "..FFFFF"},
      {{MsaShow(1, 1)}, 2, "1111", "FFFF"},
      {{MsaShow(0, 3), MsaShow(1, 1)}, 4, "0111", ".FFF"},
      {{MsaShow(0, 3), MsaShow(1, 1)}, 2 | 4, "0111", ".FFF"},
      {{MsaShow(0, 3), MsaShow(1, 1)}, 2 | 16, "0000", "...."},
      {{MsaShow(0, 3), MsaShow(1, 1)}, 3, "0010001", "......."},
      {{MsaShow(0, 3), MsaShow(1, 3), MsaStop()}, 2, "0011111", "......."},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    Play(c.commands, c.flags);
    std::string seen, finished;
    for (size_t k = 0; k < std::strlen(c.steps); ++k) {
      seen += Steps(1);
      finished += kt::SPR_IsSpriteAnimeFinished(kId) ? 'F' : '.';
    }
    EXPECT_EQ(seen, c.steps) << "case " << i;
    EXPECT_EQ(finished, c.finished) << "case " << i;
    // Deleting the animation and freeing the slot lets the next case begin at its first command
    // with no tick carried over.
    kt::SPR_DeleteSpriteAnime(kId);
    kt::SPR_FreeMsa(kSlot, 0);
  }
}

// The tag is read at the frames that carry it; the first step adds a tick before anything shows,
// and ticks carry over from one command to the next.
TEST_F(AnimeTest, TagsAtTheFramesThatCarryThem) {
  Play({MsaShow(0, 1), MsaShow(1, 2, 0x3021), MsaShow(2, 1), MsaStop()}, 3);
  struct Frame {
    int pattern, tag, tick;
  };
  // Step 1's tick uses up pattern 0, so the first pass opens on pattern 1. Step 4 is the stop,
  // still showing pattern 2. The loop brings pattern 0 in with tick 1, step 6 carries one tick
  // into pattern 1, and so the tag lasts one step there instead of two.
  const std::vector<Frame> expected = {{1, 0x3021, 0}, {1, 0x3021, 1}, {2, 0, 0}, {2, 0, 0},
                                       {0, 0, 1},      {1, 0x3021, 1}, {2, 0, 0}};
  for (size_t i = 0; i < expected.size(); ++i) {
    kt::SPR_UpdateSpriteAnimes();
    EXPECT_EQ(Shown(), expected[i].pattern) << "step " << i + 1;
    EXPECT_EQ(kt::SPR_GetSpriteAnimeTag(kId), expected[i].tag) << "step " << i + 1;
    EXPECT_EQ(kt::SPR_GetSpriteAnimeTick(kId), expected[i].tick) << "step " << i + 1;
  }
}

TEST_F(AnimeTest, RepeatBlocks) {
  struct Case {
    int passes;
    const char* steps;
    int length;
  };
  // The length is the 2 ticks of the first show plus the block's tick per pass: 2 + 2 = 4 for two
  // passes. An endless block, 0 passes, counts once and gives 3. The stop adds a step on screen
  // but nothing to the length.
  for (const Case& c : {Case{2, "200020002", 4}, Case{0, "200000000", 3}, Case{1, "200200200", 3}}) {
    kt::SPR_FreeMsa(kSlot, 1);
    Play({MsaShow(2, 2), MsaRepeat(c.passes), MsaShow(0, 1), MsaRepeatEnd(), MsaStop()}, 3);
    EXPECT_EQ(Steps(9), c.steps) << c.passes;
    EXPECT_EQ(kt::SPR_GetAnimeLength(kSlot, 0), c.length) << c.passes;
    EXPECT_EQ(kt::SPR_GetSpriteAnimeLength(kId), c.length) << c.passes;
  }
}

TEST_F(AnimeTest, LengthOfNestedBlocks) {
  ASSERT_EQ(Load(WithAnime({MsaShow(0, 2), MsaRepeat(3), MsaShow(1, 1), MsaRepeat(2), MsaShow(2, 5), MsaRepeatEnd(),
                            MsaRepeatEnd(), MsaStop(9)})),
            4);
  // 2 + 3 * 11 = 35; the 9 given to the stop is not counted.
  EXPECT_EQ(kt::SPR_GetAnimeLength(kSlot, 0), 2 + 3 * (1 + 2 * 5));
  ASSERT_EQ(Load(WithAnime({MsaRepeat(60000), MsaRepeat(60000), MsaRepeat(60000), MsaShow(0, 60000), MsaRepeatEnd(),
                            MsaRepeatEnd(), MsaRepeatEnd()})),
            4);
  // 60000 to the fourth power is about 1.3e19, more than even a signed 64-bit number holds, so the
  // sum has to be limited while it is built and not just at the end.
  EXPECT_EQ(kt::SPR_GetAnimeLength(kSlot, 0), INT32_MAX);
}

TEST_F(AnimeTest, DoubleSpeedRunsOneOneTickCommandPerStepAndCarriesTheTick) {
  // A step adds 2 ticks and moves on by one command, which uses up 1, so the surplus grows: 1, 2,
  // then 3 at the stop. Leaving the stop takes nothing off, hence 3 + 2 = 5, and the next show
  // makes it 6.
  Play({MsaShow(0, 1), MsaShow(1, 1), MsaShow(2, 1), MsaStop()}, 3 | 4);
  std::string seen, ticks;
  for (int i = 0; i < 5; ++i) {
    seen += Steps(1);
    ticks += std::to_string(kt::SPR_GetSpriteAnimeTick(kId));
  }
  EXPECT_EQ(seen, "12201");
  EXPECT_EQ(ticks, "12356");
}

// Every double-speed step of one-tick shows gains a tick; a long run must not wrap round and freeze.
TEST_F(AnimeTest, LongRunsKeepStepping) {
  Play({MsaShow(0, 1), MsaShow(1, 1), MsaShow(2, 1), MsaStop()}, 3 | 4);
  // Starts just below the 16-bit limit: the steps give 32766, 32767, 32768 and, after the stop,
  // 32770. A 16-bit signed tick would turn negative at the third.
  kt::SprAnimes[kId].tick = 32765;
  EXPECT_EQ(Steps(4), "1220");
  EXPECT_EQ(kt::SPR_GetSpriteAnimeTick(kId), 32770);
}

TEST_F(AnimeTest, PausedAndFrozenAnimationsKeepTheirFrame) {
  Play({MsaShow(0, 2), MsaShow(1, 2), MsaShow(2, 2)}, 3);
  EXPECT_EQ(Steps(2), "01");
  // Step 2 left pattern 1 at tick 0. Neither the pause nor flags 0 may add a tick, so after
  // resuming it still has one more step to show before pattern 2 comes.
  kt::SPR_SetSpriteAnimeFlags(kId, 3 | 16);
  EXPECT_EQ(Steps(4), "1111");
  EXPECT_EQ(kt::SPR_GetSpriteAnimeTick(kId), 0);
  kt::SPR_SetSpriteAnimeFlags(kId, 0);
  EXPECT_EQ(Steps(3), "111");
  kt::SPR_SetSpriteAnimeFlags(kId, 3);
  EXPECT_EQ(Steps(4), "1220");
}

TEST_F(AnimeTest, PlayOnceAndHoldStaysDefined) {
  Play({MsaShow(0, 1), MsaShow(1, 1), MsaShow(2, 1), MsaShow(1, 1)}, 3);
  Steps(2);
  // Choosing the animation again restarts it at its first command, and the last argument replaces
  // the loop with a hold. Going on from pattern 2 would have given 1 first, then held it.
  kt::SPR_SetSpriteAnimeNo(kId, 0, 2);
  EXPECT_EQ(Steps(6), "121111");
  EXPECT_EQ(kt::SPR_GetSpriteAnimeNo(kId), 0);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeIndex(kId), 3);
}

TEST_F(AnimeTest, InvalidCommandWarnsOnceAndHidesTheAnimation) {
  MsaCommandDef bad;
  bad.op = 3;
  Play({MsaShow(0, 1), bad, MsaShow(1, 1)}, 3);
  kt::SPR_UpdateSpriteAnimes();
  kt::SPR_UpdateSpriteAnimes();
  const auto& boxes = platform::headless::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  // The numbers in the message are the sprite animation's id 5, the bad command's index 1 and the
  // animation's number 0.
  EXPECT_EQ(boxes[0], Utf8(u8"警告|無效なアニメ―ションコマンドです。\nj:5 no:1 ano:0\n"));
  EXPECT_EQ(platform::headless::MessageBoxKinds()[0], platform::MessageBoxKind::Plain);
  EXPECT_EQ(kt::SprAnimes[kId].disp, 0);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeNo(kId), 0);
}

// An animation stopped by an invalid command has ended: a routine waiting for its end or for its
// deletion goes on.
TEST_F(AnimeTest, AnInvalidCommandEndsTheAnimationAsItsEndFlagSays) {
  MsaCommandDef bad;
  bad.op = 7;
  struct Case {
    int flags;
    bool deleted;
  };
  // The bad command is reached in step 1, and the further updates show that the outcome stays.
  // Even the looping flag 3 ends here: the animation is hidden and finished instead of starting
  // over.
  for (const Case& c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
    SCOPED_TRACE(c.flags);
    Play({MsaShow(0, 1), bad, MsaShow(1, 1)}, c.flags);
    for (int i = 0; i < 3; ++i) kt::SPR_UpdateSpriteAnimes();
    EXPECT_EQ(kt::SprAnimes[kId].used == 0, c.deleted);
    if (!c.deleted) {
      EXPECT_EQ(kt::SprAnimes[kId].disp, 0);
      EXPECT_EQ(kt::SPR_IsSpriteAnimeFinished(kId), 1);
    }
    kt::SPR_DeleteSpriteAnime(kId);
  }
}

// Command lists outside the format end their passes without running past their commands.
TEST_F(AnimeTest, UnbalancedRepeatsStayInsideTheCommands) {
  // Twenty nested repeats exceed the 16 that the interpreter keeps open at once.
  std::vector<MsaCommandDef> deep(20, MsaRepeat(2));
  deep.push_back(MsaShow(0, 1));
  for (int i = 0; i < 20; ++i) deep.push_back(MsaRepeatEnd());
  const std::vector<std::vector<MsaCommandDef>> lists = {
      {MsaShow(0, 1), MsaRepeatEnd(), MsaShow(1, 1)},
      {MsaShow(0, 1), MsaRepeat(0), MsaRepeatEnd()},
      {MsaShow(0, 1), MsaRepeat(3)},
      {MsaShow(0, 1), MsaRepeat(2), MsaRepeat(2), MsaRepeatEnd()},
      {MsaRepeat(1), MsaRepeatEnd()},
      deep,
  };
  for (int flags : {1, 2, 3}) {
    for (const auto& list : lists) {
      kt::SPR_FreeMsa(kSlot, 1);
      Play(list, flags);
      // No particular pattern order is asked for; what counts is that each of the 40 updates
      // returns, for each end action.
      const std::string seen = Steps(40);
      EXPECT_EQ(seen.size(), 40u);
    }
  }
}

// A pass that runs round its commands without a show reports each of its faults once, however
// often the pass meets it (before, once for every command it ran: thousands of lines a frame).
TEST_F(AnimeTest, APassWithoutAFrameReportsEachFaultOnce) {
  struct Case {
    const char* name;
    std::vector<MsaCommandDef> commands;
    int flags;
    std::vector<std::string> reports;  // in every pass
  };
  // With looping, the single unclosed repeat is opened again each time round until more than 16
  // are open. Held, the list isn't run again, so its two repeats stay below that limit and only
  // the other two reports are due.
  const Case cases[] = {
      {"a repeat end without a start", {MsaRepeatEnd()}, 3, {"repeat end without a start", "no frame within"}},
      {"repeats never closed", {MsaRepeat(2)}, 3,
       {"STACK ERROR (SPRITE ANIME)", "more than 16 open repeats", "no frame within"}},
      {"repeats never closed, held", {MsaRepeat(2), MsaRepeat(2)}, 2, {"STACK ERROR (SPRITE ANIME)", "no frame within"}},
      {"an endless block without a show, held", {MsaShow(0, 1), MsaRepeat(0), MsaRepeatEnd()}, 2,
       {"no frame within"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kt::SPR_FreeMsa(kSlot, 1);
    Play(c.commands, c.flags);
    // The reports must come back in each of the three updates, so the once-only rule holds within
    // a pass and not for the animation's life.
    for (int pass = 0; pass < 3; ++pass) {
      SCOPED_TRACE(pass);
      testing::internal::CaptureStderr();
      kt::SPR_UpdateSpriteAnimes();
      const std::string out = testing::internal::GetCapturedStderr();
      std::vector<std::string> lines;
      for (size_t at = 0, next; at < out.size(); at = next + 1) {
        // A last line without a newline is taken up to the end of the text, which also ends the
        // loop.
        next = out.find('\n', at);
        if (next == std::string::npos) next = out.size();
        lines.push_back(out.substr(at, next - at));
      }
      // Sorting brings equal lines together for unique, so a smaller count than the original means
      // that some line was repeated.
      std::vector<std::string> distinct = lines;
      std::sort(distinct.begin(), distinct.end());
      distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
      EXPECT_EQ(lines.size(), distinct.size()) << out.substr(0, 400);
      for (const std::string& r : c.reports) { EXPECT_NE(out.find(r), std::string::npos) << r; }
    }
  }
}

TEST_F(AnimeTest, ReloadedShorterSlotRestartsALiveAnimation) {
  Play({MsaShow(0, 1), MsaShow(1, 1), MsaShow(2, 1), MsaShow(1, 1), MsaShow(2, 1, 0x7000), MsaStop(99)}, 3);
  // Five one-tick steps lead to the stop at index 5, an index the two-command file loaded next
  // doesn't have.
  Steps(5);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeIndex(kId), 5);
  // Freeing with 0 keeps the sprite animation alive on the empty slot, so its queries have to cope
  // with commands that are gone.
  kt::SPR_FreeMsa(kSlot, 0);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeTag(kId), 0);
  ASSERT_EQ(Load(WithAnime({MsaShow(2, 1, 0x5000), MsaShow(1, 1)})), 4);
  // Between the load and the next update the old index 5 is still past the end, so the queries
  // give 0. The update restarts at command 0, whose single tick is used up at once, and pattern 1
  // with its two parts appears.
  EXPECT_EQ(kt::SPR_GetSpriteAnimePartCount(kId), 0);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeTag(kId), 0);
  EXPECT_EQ(Steps(1), "1");
  EXPECT_EQ(kt::SPR_GetSpriteAnimePartCount(kId), 2);
}

TEST_F(AnimeTest, NothingStepsWhileTheSpriteSystemIsOff) {
  Play({MsaShow(0, 1), MsaShow(1, 1)}, 3);
  // Switched off before the first step, so no sprite has been defined yet. Had the three steps
  // counted, the fourth would show pattern 0; showing 1 proves it is the first.
  kt::SPR_SetSpriteEnable(0);
  EXPECT_EQ(Steps(3), "xxx");
  kt::SPR_SetSpriteEnable(1);
  EXPECT_EQ(Steps(1), "1");
}

}  // namespace
