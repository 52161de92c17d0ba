// The sample's member faces where the class change draws them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/bmp.h"
#include "platform/system.h"
#include "tests/e2e/sample_game.h"

namespace kt {
namespace {

class SampleFaces : public SampleGame {};

struct Area {
  const char* what;
  int x, y, w, h;
};

// The class change draws a member's face at view (80, 64) over the statistics' panel, beside the
// class list's panel, over the backdrop and its strip; none of them may be under a face pixel.
TEST_F(SampleFaces, AMembersFaceAtTheClassChangeCoversNothingBesideIt) {
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  const Area beside[] = {{"the statistics", 8, 216, 248, 80},
                         {"the class list", 312, 88, 256, 184},
                         {"the backdrop", 248, 132, 54, 100},
                         {"the backdrop's strip", 380, 76, 160, 16}};
  for (int c = 0; c < 8; ++c) {
    char name[16];
    std::snprintf(name, sizeof name, "face%02d0.bmp", c);
    SCOPED_TRACE(name);
    ImageRecord face = {};
    ASSERT_EQ(LoadPackBmp("grpdata.pac", name, &face), 1);
    for (const Area& a : beside) {
      int covered = 0;
      for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
          const int vx = 80 + x, vy = 64 + y;
          if (face.pixels[static_cast<size_t>(y) * face.width + x] != 0 && vx >= a.x && vx < a.x + a.w && vy >= a.y &&
              vy < a.y + a.h)
            ++covered;
        }
      EXPECT_EQ(covered, 0) << a.what;
    }
    FreeImage(&face);
  }
  platform::SetGameFolder(game0);
}

}  // namespace
}  // namespace kt
