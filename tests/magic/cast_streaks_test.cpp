// Cast streaks: their course, their picture cells, their limits and their lock per streak.
#include "magic/cast_streaks.h"

#include <cstdlib>
#include <vector>

#include "magic/cast_results.h"
#include "tests/magic/effect_fixture.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

namespace hl = platform::headless;

// Each test starts with an empty streak table, a hand-made marker picture, two known colours and a
// black back buffer, so a lit pixel in Frame() comes from the streaks the test itself has drawn.
class CastStreaksTest : public test::EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    ClearCastStreaks();
    // The marker picture: the dot cells at x 8, 16 and 24 in indices 1, 2 and 3.
    FreeImage(&MagicMarkerPicture);
    MagicMarkerPicture.width = 32;
    MagicMarkerPicture.height = 8;
    MagicMarkerPicture.pixels = static_cast<uint8_t*>(std::calloc(32 * 8, 1));
    MagicMarkerPicture.palette = static_cast<uint16_t*>(std::calloc(256, 2));
    // Cell c starts at x 8 * c, is 5 x 5 pixels and holds index c. With the palette below the
    // cells are pure red, green and blue, so the colour of a drawn pixel tells which cell it came
    // from.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x)
        for (int c = 1; c <= 3; ++c) MagicMarkerPicture.pixels[y * 32 + 8 * c + x] = static_cast<uint8_t>(c);
    MagicMarkerPicture.palette[1] = MakeColor(255, 0, 0);
    MagicMarkerPicture.palette[2] = MakeColor(0, 255, 0);
    MagicMarkerPicture.palette[3] = MakeColor(0, 0, 255);
    SetCastStreakColours(MakeColor(96, 64, 32), MakeColor(255, 255, 255));
    ClearSurface(BackBuffer);
  }
  void TearDown() override {
    // Reset here as well, so that a test that turns it on cannot hand it to the next one,
    // whichever way it ends.
    hl::SetRestoreFails(false);
    FreeImage(&MagicMarkerPicture);
    ClearCastStreaks();
    EffectFixture::TearDown();
  }
  static std::vector<uint16_t> Frame() {
    SurfaceDesc d;
    std::vector<uint16_t> out(640 * 480);
    // A failed lock gives an all-black frame: a check for a lit pixel then fails, while a check
    // for a dark one still passes.
    if (LockSurface(BackBuffer, &d) != 0) return out;
    // lPitch counts bytes, so half of it is the step between rows in 16-bit pixels; it need not be
    // 640.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) out[y * 640 + x] = static_cast<const uint16_t*>(d.lpSurface)[y * (d.lPitch / 2) + x];
    UnlockSurface(BackBuffer);
    return out;
  }
  // Each call locks and copies the whole frame, so a test that reads many pixels keeps one Frame()
  // instead.
  static uint16_t At(int x, int y) { return Frame()[y * 640 + x]; }
  // The rightmost lit pixel of row y, -1 none.
  static int RightmostLit(const std::vector<uint16_t>& f, int y) {
    for (int x = 639; x >= 0; --x)
      if (f[y * 640 + x]) return x;
    return -1;
  }
  static int UsedStreaks() {
    int n = 0;
    for (const CastStreakRecord& s : CastStreak) n += s.used ? 1 : 0;
    return n;
  }
};

TEST_F(CastStreaksTest, ADotIsDrawnSeventeenTimesAndALineTwentySevenOnItsAcceleratingCourse) {
  AddCastStreak(100, 100, 128, 3, 0, 7);
  int draws = 0;
  for (int i = 0; i < 40 && CastStreak[0].used; ++i) {
    // A draw counts only if the slot is still used and its frame went up by one, so the call that
    // frees the streak is left out. The 40 merely bounds the loop.
    const int before = CastStreak[0].frame;
    DrawCastStreaks(BackBuffer);
    if (CastStreak[0].used && CastStreak[0].frame == before + 1) ++draws;
  }
  EXPECT_EQ(draws, 17);

  // A line to the right of (60, 200): its head is the rightmost pixel but one (the head itself
  // is left out), so the distance covered shows on the row.
  ClearCastStreaks();
  AddCastStreak(60, 200, 480, 128, 0, 0xFFFF);
  // Pixels the head has moved in from its start at x 540, by frame. At t = 3 it has covered 6 and
  // stands at 534: row 200 is lit up to 533, row 201 up to 534, and the far end is 128 back at
  // 406, with 405 dark.
  const int covered[7] = {0, 0, 2, 6, 8, 15, 24};
  int lineDraws = 0;
  for (int t = 0; t < 40 && CastStreak[0].used; ++t) {
    // The line moves left, so without this the brighter reach of an earlier frame would still be
    // found as the rightmost pixel.
    ClearSurface(BackBuffer);
    DrawCastStreaks(BackBuffer);
    if (!CastStreak[0].used) break;
    ++lineDraws;
    const std::vector<uint16_t> f = Frame();
    const int head = RightmostLit(f, 200) + 1;
    if (t < 7) {
      EXPECT_EQ(60 + 480 - head, covered[t]) << t;
      EXPECT_EQ(RightmostLit(f, 201), head) << "the copy shifted by (1, 1)";
      EXPECT_EQ(f[200 * 640 + head - 128], MakeColor(96, 64, 32)) << "the far end";
      EXPECT_EQ(f[200 * 640 + head - 129], 0);
    }
  }
  EXPECT_EQ(lineDraws, 27);
}

// The radii sit on both sides of the two changes: 49 still takes the first cell, 48 and 17 the
// second, and 16 the third.
TEST_F(CastStreaksTest, ADotsCellChangesTwiceAsItClosesIn) {
  // Cells 8, 16, 24 are red, green, blue: the channel the dot lights tells its cell.
  const struct {
    int r;
    uint16_t mask;
  } rows[] = {{49, PixelFormat.redMask}, {48, PixelFormat.greenMask}, {17, PixelFormat.greenMask}, {16, PixelFormat.blueMask}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.r);
    ClearCastStreaks();
    ClearSurface(BackBuffer);
    AddCastStreak(300, 100, row.r, 3, 64, 0);  // straight down: head (300, 100 + r)
    DrawCastStreaks(BackBuffer);
    const uint16_t c = At(302, 100 + row.r + 2);
    // Needed beside the mask test, which a black pixel would pass too.
    EXPECT_NE(c, 0);
    EXPECT_EQ(c & ~row.mask, 0);
    EXPECT_EQ(At(300, 100 + row.r), c) << "top-left at the head";
    EXPECT_EQ(At(304, 100 + row.r + 4), c);
    EXPECT_EQ(At(299, 100 + row.r), 0);
    EXPECT_EQ(At(305, 100 + row.r), 0);
  }
}

// The length of 128 exceeds the radius of 100, so the line stops at the centre instead of running
// on to x 172. The head at 300 is left out, which makes 299 the last lit pixel.
TEST_F(CastStreaksTest, ALineNearItsEndIsDrawnFromItsHeadToTheCentre) {
  AddCastStreak(200, 300, 100, 128, 0, 0);
  DrawCastStreaks(BackBuffer);
  const std::vector<uint16_t> f = Frame();
  EXPECT_NE(f[300 * 640 + 200], 0) << "the centre";
  EXPECT_EQ(f[300 * 640 + 199], 0);
  EXPECT_EQ(RightmostLit(f, 300), 299);
}

TEST_F(CastStreaksTest, TheTwoHundredFiftySeventhStreakIsDropped) {
  // The radius names the streak in a slot: 355 in slot 255 shows that the 256th call landed there,
  // and 999 belongs to the extra streak alone, so its absence shows that no older one gave way.
  for (int i = 0; i < 256; ++i) AddStreakParticle(10, 10, 100 + i, 3, i, i);
  AddStreakParticle(10, 10, 999, 3, 0, 0);
  EXPECT_EQ(UsedStreaks(), 256);
  for (const CastStreakRecord& s : CastStreak) EXPECT_NE(s.radius, 999);
  EXPECT_EQ(CastStreak[255].radius, 355);
  ClearStreakParticles();
  EXPECT_EQ(UsedStreaks(), 0);
}

TEST_F(CastStreaksTest, AFailedLockStopsTheFrameAtThatStreak) {
  for (int i = 0; i < 10; ++i) AddCastStreak(50 + 40 * i, 200, 8, 3, 0, 0);
  hl::SetRestoreFails(true);
  // Four locks succeed and the fifth loses the surface, which cannot be recovered while restoring
  // fails. Streaks 0 to 3 reach frame 1; 4 to 9 were not drawn and must keep frame 0.
  hl::InjectFaultAfter(hl::FaultOp::Lock, platform::Result::SurfaceLost, 4);
  DrawStreakParticles(BackBuffer);
  hl::SetRestoreFails(false);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(CastStreak[i].frame, i < 4 ? 1 : 0) << i;
  // The next frame: the first four have closed in to the centre, the others are where the
  // first frame would have drawn them.
  ASSERT_EQ(RestoreAllSurfaces(), 0);
  ClearSurface(BackBuffer);
  DrawCastStreaks(BackBuffer);
  const std::vector<uint16_t> f = Frame();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    // The samples are a dot's middle, two pixels in from its corner. Radius 8 has shrunk to 0 for
    // the first four, so theirs is at cx + 2; the others still start at cx + 8 and show at cx +
    // 10. Centres 40 apart keep neighbours from overlapping.
    const int cx = 50 + 40 * i;
    EXPECT_EQ(f[202 * 640 + cx + 2] != 0, i < 4);
    EXPECT_EQ(f[202 * 640 + cx + 10] != 0, i >= 4);
  }
}

TEST_F(CastStreaksTest, ASpawnAddsTwoDotsAndTwoLinesAboveTheCasterFromAReseededGenerator) {
  Cast(0, 0, 0);
  int x = 0, y = 0;
  GetCharScreenPos(0, &x, &y);
  // The spawn reseeds the generator from the clock, so the time is set right before each of the
  // two spawns that are compared.
  hl::SetTime(123456);
  SpawnCastParticles();
  ASSERT_EQ(UsedStreaks(), 4);
  // The bounds asked of the generator, in order: two for each dot, then two for each line. The 64
  // is the spread of a line's tail, 128 to 191. Reordering these calls would change the streaks a
  // given time yields.
  EXPECT_EQ(draws, (std::vector<int>{256, 65535, 256, 65535, 64, 256, 64, 256}));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CastStreak[i].centreX, x);
    EXPECT_EQ(CastStreak[i].centreY, y - 64);
    EXPECT_EQ(CastStreak[i].radius, i < 2 ? 128 : 480);
    if (i < 2) { EXPECT_EQ(CastStreak[i].tail, 3); }
    if (i >= 2) { EXPECT_GE(CastStreak[i].tail, 128); }
    if (i >= 2) { EXPECT_LT(CastStreak[i].tail, 192); }
    if (i >= 2) { EXPECT_EQ(CastStreak[i].value, 0xFFFF); }
  }
  // Copied, because the second spawn fills the same slots again.
  const std::vector<CastStreakRecord> first(CastStreak, CastStreak + 4);
  // The same clock gives the same streaks; a monster caster's centre is its own.
  ClearCastStreaks();
  Foe(4, test::kLeaderX, Ahead(2));
  Cast(1, 4, 0);
  GetMonsterScreenPos(4, &x, &y);
  hl::SetTime(123456);
  SpawnCastParticles();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(CastStreak[i].angle, first[i].angle);
    EXPECT_EQ(CastStreak[i].tail, first[i].tail);
    EXPECT_EQ(CastStreak[i].centreX, x);
    EXPECT_EQ(CastStreak[i].centreY, y - 64);
  }
}

TEST_F(CastStreaksTest, StreaksAsDrawn) {
  // Colour B changes nothing: the picture is the same with another one.
  for (uint16_t b : {MakeColor(255, 255, 255), MakeColor(0, 0, 0)}) {
    ClearCastStreaks();
    ClearSurface(BackBuffer);
    SetCastStreakColours(MakeColor(120, 90, 40), b);
    // Angles run 256 to a turn: the dots stand an eighth of a turn apart, and each line lies 16
    // further on, halfway between two dots, with lengths from 40 to 96.
    for (int i = 0; i < 8; ++i) {
      AddCastStreak(160, 120, 128, 3, 32 * i, 0);
      AddCastStreak(160, 120, 150, 40 + 8 * i, 32 * i + 16, 0xFFFF);
    }
    // The clear leaves only the ninth frame for the comparison. The dot added after the fifth draw
    // goes through the last four, so it runs at another age than the rest.
    for (int frame = 0; frame < 9; ++frame) {
      ClearSurface(BackBuffer);
      DrawCastStreaks(BackBuffer);
      if (frame == 4) AddCastStreak(160, 120, 40, 3, 200, 0);
    }
    const std::vector<uint16_t> f = Frame();
    std::vector<uint16_t> crop(320 * 240);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) crop[y * 320 + x] = f[y * 640 + x];
    EXPECT_TRUE(test::MatchesStoredPicture(test::PictureFrom16(crop.data(), 320, 320, 240),
                                           std::string(KT_SOURCE_DIR) + "/tests/magic/cast_streaks.png",
                                           std::string(KT_BINARY_DIR) + "/cast_streaks_actual.png"));
  }
}

}  // namespace
}  // namespace kt

namespace kt {
namespace {

TEST_F(CastStreaksTest, WithoutTheMarkerPictureOnlyTheLinesAreDrawn) {
  // TearDown frees the picture a second time, so FreeImage has to accept one that is already
  // freed.
  FreeImage(&MagicMarkerPicture);
  AddCastStreak(100, 100, 20, 3, 0, 0);
  AddCastStreak(300, 300, 100, 128, 0, 0);
  DrawCastStreaks(BackBuffer);
  // The dot's head is at (120, 100), so (122, 102) would be its middle; (350, 300) lies inside the
  // line, which runs from 300 to 399.
  const std::vector<uint16_t> f = Frame();
  EXPECT_EQ(f[102 * 640 + 122], 0) << "no dot";
  EXPECT_NE(f[300 * 640 + 350], 0) << "the line";
  EXPECT_EQ(CastStreak[0].frame, 1) << "the dot goes on closing in";
}

}  // namespace
}  // namespace kt
