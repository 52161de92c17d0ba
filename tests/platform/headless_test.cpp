/*
 * Checks the headless backend that other tests lean on: scripted input, the virtual clock, frame
 * capture, the time limit, and surfaces with injected faults. No real time passes; a PeekEvent
 * that finds nothing moves the virtual clock by one millisecond, and script lines run as the clock
 * reaches them. Tests therefore drive everything by calling PeekEvent often enough. The surface
 * tests work on locked memory, where rows are pitch bytes apart and pixels are 16 bits wide.
 */
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/window.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::Event;
using platform::EventKind;

class Headless : public ::testing::Test {
 protected:
  kt::test::TempGameFolder folder;
};

TEST_F(Headless, InputScriptLinesThatCannotBeReadAreNamed) {
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {
      {"at 10 key 1C down\nat x key 1C up\n", "line 2"},
      {"at 10 key 1C sideways\n", "line 1"},
      {"at 10 key 100 down\n", "line 1"},       // scan codes are one byte
      {"at 10 vk G1 down\n", "line 1"},
      {"at 10 char ab\n", "line 1"},
      {"\n# a comment\nat 10 mouse 320\n", "line 3"},
      {"at 10 mouse 320 240 middle down\n", "line 1"},
      {"at 10 capture ../x.png\n", "line 1"},
      {"at -5 close\n", "line 1"},
      {"at 10 close now\n", "line 1"},
      {"at 10 jump\n", "line 1"},
      {"at 10 joy x 1001\n", "line 1"},  // axes run -1000..1000
      {"at 10 joy z 0\n", "line 1"},
      {"at 10 joy button 11 down\n", "line 1"},  // buttons 1-10
      {"at 10 joy button 0 down\n", "line 1"},
      {"at 10 joy button 3\n", "line 1"},
      {"close\n", "line 1"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(platform::headless::ParseInputScript(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.line), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(platform::headless::LoadInputScript(folder.path() + "/missing.txt", &error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos);
  EXPECT_FALSE(platform::headless::LoadInputScript(folder.path(), &error));  // a folder
}

TEST_F(Headless, InputScriptRunsOnTheVirtualClock) {
  // The lines are out of order on purpose: they run by time, so the key at 2 comes before the
  // characters at 3. A carriage return at a line's end and hex digits in either case are accepted.
  ASSERT_TRUE(platform::headless::ParseInputScript(
      "at 3 char k\r\n"
      "at 2 key 1C down\n"
      "at 3 char space\n"
      "at 4 vk 70 down\n"
      "at 5 mouse 100 120 left down\n"
      "at 6 key 1c up\n"
      "at 8 close\n",
      nullptr));
  // A reference to the live state, so the checks in the loop see what the script has done so far.
  const auto& in = platform::headless::Input();
  std::vector<Event> seen;
  Event e;
  // Each pass empties the queue, and its last, empty PeekEvent moves the clock on, so twelve
  // passes go beyond the close at 8.
  for (int pass = 0; pass < 12; ++pass) {
    while (platform::PeekEvent(&e)) {
      platform::GetEvent(&e);
      seen.push_back(e);
    }
    uint32_t elapsed = platform::TimeMs() - 0x10000;
    if (elapsed == 6) {  // the lines of 5 have run, those of 6 not yet
      EXPECT_EQ(in.keys[0x1C], 0x80);
      EXPECT_EQ(in.vk[0x70], 0x80);
      EXPECT_EQ(in.mouseX, 100);
      EXPECT_EQ(in.mouseY, 120);
      EXPECT_TRUE(in.mouseLeft);
    }
  }
  EXPECT_EQ(in.keys[0x1C], 0);
  // Seven lines give four events: the vk, mouse and key up lines change the input state but put
  // nothing in the queue.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].kind, EventKind::KeyDown);
  EXPECT_EQ(seen[0].code, 0x1Cu);
  EXPECT_EQ(seen[1].kind, EventKind::Char);  // lines of one time keep their order
  EXPECT_EQ(seen[1].code, static_cast<uint32_t>('k'));
  EXPECT_EQ(seen[2].code, static_cast<uint32_t>(' '));
  EXPECT_EQ(seen[3].kind, EventKind::Close);
}

TEST_F(Headless, CaptureWritesThePresentedFrame) {
  platform::headless::SetCaptureDir(folder.path());
  ASSERT_EQ(platform::OpenDisplay(true, 640, 480), platform::Result::Ok);
  platform::Surface* page = platform::FlipPageSurface();
  platform::Fill(page, 0, 0, 640, 480, 0xF800);
  ASSERT_EQ(platform::Flip(), platform::Result::Ok);
  // The capture takes the frame already presented, so the Flip has to come first.
  ASSERT_TRUE(platform::headless::ParseInputScript("at 1 capture red.png\n", nullptr));
  Event e;
  // These calls are made for their effect on the clock, which has to reach 1 before the capture
  // line runs.
  for (int i = 0; i < 3; ++i) platform::PeekEvent(&e);
  std::vector<uint8_t> png = folder.Read("red.png");
  ASSERT_GT(png.size(), 8u);
  // A PNG file starts with an eight-byte signature whose second byte is the letter P.
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(platform::headless::LastFrame()[0], 0xF800);
  platform::CloseDisplay();
}

TEST_F(Headless, TimeLimitPostsQuitThree) {
  // With a limit of 4, four calls of PeekEvent find nothing and the fifth finds the quit. GetEvent
  // answers false for it, which ends a loop that runs on its result, and the code 3 is handed over
  // in the event.
  platform::headless::SetMaxMs(4);
  Event e;
  int idle = 0;
  while (!platform::PeekEvent(&e)) ++idle;
  EXPECT_EQ(idle, 4);
  EXPECT_FALSE(platform::GetEvent(&e));
  EXPECT_EQ(e.code, 3u);
}

TEST_F(Headless, EnvironmentValuesAreChecked) {
  std::string error;
  setenv("KT_MAX_MS", "soon", 1);
  EXPECT_FALSE(platform::headless::ConfigureFromEnvironment(&error));
  EXPECT_NE(error.find("KT_MAX_MS"), std::string::npos);
  // The limit is now valid, so the next failure can only come from the script that does not exist.
  setenv("KT_MAX_MS", "9000", 1);
  setenv("KT_INPUT_SCRIPT", (folder.path() + "/none.txt").c_str(), 1);
  EXPECT_FALSE(platform::headless::ConfigureFromEnvironment(&error));
  folder.Write("ok.txt", std::string("at 1 close\n"));
  setenv("KT_INPUT_SCRIPT", (folder.path() + "/ok.txt").c_str(), 1);
  EXPECT_TRUE(platform::headless::ConfigureFromEnvironment(&error));
  unsetenv("KT_MAX_MS");
  unsetenv("KT_INPUT_SCRIPT");
}

TEST_F(Headless, SurfacesAndTheirFaults) {
  // Padding makes the pitch differ from the width: 8 pixels of 2 bytes are 16, plus 6. Code that
  // steps by width instead of pitch then goes wrong visibly.
  platform::headless::SetPitchPadding(6);
  platform::Surface* a = platform::CreateSurface(8, 4);
  platform::Surface* b = platform::CreateSurface(8, 4);
  platform::LockInfo info;
  ASSERT_EQ(platform::Lock(a, &info), platform::Result::Ok);
  EXPECT_EQ(info.pitch, 16 + 6);
  EXPECT_EQ(platform::Lock(a, &info), platform::Result::Error);  // already locked
  EXPECT_EQ(platform::Unlock(a), platform::Result::Ok);
  platform::Fill(a, -5, -5, 100, 100, 0x1111);  // clamped to the surface
  // Rectangles running off either surface are cut, and an empty one copies nothing.
  EXPECT_EQ(platform::Copy(b, 6, 0, a, -2, 0, 20, 4, false), platform::Result::Ok);
  EXPECT_EQ(platform::Copy(b, 0, 0, a, 9, 0, 20, 4, false), platform::Result::Ok);
  EXPECT_EQ(platform::Copy(b, 0, 0, a, 3, 3, 3, 3, false), platform::Result::Ok);
  EXPECT_EQ(platform::Copy(b, 0, 1, a, -3, 0, 4, 1, false), platform::Result::Ok);
  ASSERT_EQ(platform::Lock(b, &info), platform::Result::Ok);
  // Takes info by reference, so after a later Lock it reads whichever surface was locked last. The
  // pitch is in bytes and is applied before the cast to 16-bit pixels.
  auto px = [&](int x, int y) {
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(info.pixels) + y * info.pitch)[x];
  };
  EXPECT_EQ(px(7, 0), 0);       // the source's missing column at -1 was skipped
  EXPECT_EQ(px(0, 0), 0);
  EXPECT_EQ(px(2, 1), 0);
  EXPECT_EQ(px(3, 1), 0x1111);  // source columns 0..3 land at 3..6
  EXPECT_EQ(px(6, 1), 0x1111);
  EXPECT_EQ(px(7, 1), 0);
  EXPECT_EQ(platform::Unlock(b), platform::Result::Ok);

  // An injected loss hits every surface once; restoring poisons the memory.
  platform::headless::InjectFault(platform::headless::FaultOp::Lock, platform::Result::SurfaceLost);
  EXPECT_EQ(platform::Lock(b, &info), platform::Result::SurfaceLost);
  EXPECT_EQ(platform::Lock(b, &info), platform::Result::SurfaceLost);  // still lost
  platform::headless::SetRestoreFails(true);
  // a is lost too, although the failed Lock was on b, and a refused Restore leaves it so until one
  // succeeds.
  EXPECT_EQ(platform::Restore(a), platform::Result::Error);
  platform::headless::SetRestoreFails(false);
  EXPECT_EQ(platform::Restore(a), platform::Result::Ok);
  EXPECT_EQ(platform::Restore(b), platform::Result::Ok);
  ASSERT_EQ(platform::Lock(a, &info), platform::Result::Ok);
  // The 0x1111 filled in before is gone: Restore gives back usable memory, not the picture, so a
  // caller must draw again.
  EXPECT_EQ(px(0, 0), platform::headless::kPoison);
  platform::Unlock(a);
  platform::ReleaseSurface(a);
  platform::ReleaseSurface(b);
}

// A copy within one surface reads every source pixel before it is overwritten, in each direction
// and with the key: the result is that of a copy from a separate picture of the source.
TEST_F(Headless, OverlappingCopiesInOneSurfaceReadTheSourceAsItWas) {
  constexpr int kW = 12, kH = 10;
  const struct {
    int dx, dy, left, top, right, bottom;
    bool key;
  } cases[] = {{2, 3, 0, 0, 10, 7, false}, {0, 0, 2, 3, 12, 10, false}, {3, 0, 0, 0, 9, 10, false},
               {0, 0, 3, 0, 12, 10, false}, {2, 3, 0, 0, 10, 7, true},  {0, 0, 3, 2, 12, 10, true},
               {4, 0, 0, 0, 8, 10, true}};
  // Pixels whose x + y is a multiple of 5 have the key colour. The others differ from one another,
  // since x stays below 16, so a pixel read too late shows up as a wrong value.
  auto value = [](int x, int y) { return static_cast<uint16_t>((x + y) % 5 == 0 ? 0x0505 : 0x1000 + 16 * y + x); };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " from " << c.left << "," << c.top << " key " << c.key);
    platform::Surface* s = platform::CreateSurface(kW, kH);
    platform::SetColorKey(s, 0x0505);
    platform::LockInfo info;
    ASSERT_EQ(platform::Lock(s, &info), platform::Result::Ok);
    auto px = [&](int x, int y) -> uint16_t& {
      return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(info.pixels) + y * info.pitch)[x];
    };
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) px(x, y) = value(x, y);
    ASSERT_EQ(platform::Unlock(s), platform::Result::Ok);
    ASSERT_EQ(platform::Copy(s, c.dx, c.dy, s, c.left, c.top, c.right, c.bottom, c.key), platform::Result::Ok);
    ASSERT_EQ(platform::Lock(s, &info), platform::Result::Ok);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Goes back from a target pixel to its source. In the last case, target (4, 0) comes from
        // (0, 0), which has the key colour, so it keeps its own 0x1004; target (5, 0) takes 0x1001
        // from (1, 0). Without the key, 0x0505 is copied like any other value.
        const int sx = x - c.dx + c.left, sy = y - c.dy + c.top;
        const bool inside = x >= c.dx && y >= c.dy && sx < c.right && sy < c.bottom;
        const uint16_t from = inside ? value(sx, sy) : 0;
        const uint16_t want = inside && !(c.key && from == 0x0505) ? from : value(x, y);
        EXPECT_EQ(px(x, y), want) << x << "," << y;
      }
    platform::Unlock(s);
    platform::ReleaseSurface(s);
  }
}

}  // namespace
