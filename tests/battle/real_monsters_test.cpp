// The party's step test and the pointer meet monsters registered as a floor registers them.
#include <gtest/gtest.h>

#include "battle/tactical_input.h"
#include "engine/mouse.h"
#include "tests/battle/monster_fixture.h"
#include "tests/battle/turns_fixture.h"

namespace kt::test {
namespace {

// Loads one monster kind through the real data and picture files, so the tests place monsters by
// RegisterMonsterAt instead of filling records by hand.
class RealMonsters : public PartyTurnsFixture {
 protected:
  void SetUp() override {
    PartyTurnsFixture::SetUp();
    MonsterKindDef slime;
    slime.name = "slime";
    slime.stats.level = 1;
    slime.stats.hp = slime.stats.maxHp = 10;
    folder.Write("DAT/mnstr.dat", MonsterKindFile({slime}));
    PackWriter pack;
    pack.AddEntry("mnst_i.bmp", MakeBmp8(16, 16, std::vector<uint8_t>(256, 5), std::vector<Rgb>(256, {200, 40, 40})));
    pack.AddEntry("mnst0000.msa", BodyMsa());
    folder.Write("grpdata.pac", pack.Build());
    // The files must be written and the sprite system started before LoadMonsterGraphics; the kind
    // list then names kind 1 in its first slot.
    ASSERT_EQ(StartSpriteSystem(), 1);
    const int32_t numbers[5] = {1, 0, 0, 0, 0};
    LoadMonsterGraphics(numbers);
  }
  void TearDown() override {
    FreeMonsterSystem();
    StopSpriteSystem();
    PartyTurnsFixture::TearDown();
  }
};

TEST_F(RealMonsters, AStepIntoAMonsterIsRefusedAndTheLeaderFacesIt) {
  ASSERT_EQ(RegisterMonsterAt(0, 1, kLeaderX - 4, kLeaderY, 0), 0);
  C(0).direction = 0;
  // A step direction is stored plus one, which leaves 0 for no step.
  SetStepDirection(2 + 1);  // left
  SetSceneState(2);
  EXPECT_EQ(CheckStepCell(), 2);
  Tick();
  EXPECT_EQ(C(0).x, kLeaderX);
  EXPECT_EQ(C(0).direction, 2);
}

TEST_F(RealMonsters, AClickWithinReachAttacksAndOutOfReachSteps) {
  ASSERT_EQ(RegisterMonsterAt(0, 1, kLeaderX - 4, kLeaderY - 4, 0), 0);
  auto click = [](int x, int y) {
    // The button goes from up to held over two calls, so the second one sees a new press. The
    // pointer lands on the cell's centre: a cell 2 right of the scroll position gives x = 32 + 32
    // + 8 = 72.
    for (int held : {0, 1}) {
      MouseState.leftHeld = held;
      MouseState.rightPressed = 0;
      MouseFieldControl(32 + 16 * (x - DungeonView.scrollX) + 8, 16 + 16 * (y - DungeonView.scrollY) + 8);
    }
  };
  click(kLeaderX - 4, kLeaderY - 5);
  EXPECT_EQ(GetSceneState(), 9);
  EXPECT_EQ(C(0).direction, 3);
  SetSceneState(0);
  // Clears the first click's request so that the second result comes from the second click alone.
  RequestedStep = {};
  Monsters[0].x -= 4;
  Monsters[0].y -= 4;
  click(kLeaderX - 8, kLeaderY - 9);
  EXPECT_EQ(GetSceneState(), 2);
  EXPECT_EQ(GetStepDirection(), 3 + 1);
}

}  // namespace
}  // namespace kt::test
