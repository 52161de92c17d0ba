// The dungeon merchant: the item shop's variant 2 run by the tactical scene state 25, as the
// item menu's merchant item starts it, with the window skin loaded.
#include <gtest/gtest.h>

#include "battle/tactical_frame.h"
#include "battle/tactical_scenes.h"
#include "maps/field_mode.h"
#include "tests/frontend/shop_fixture.h"
#include "tests/game/message_fixture.h"
#include "tests/support/pack_writer.h"

namespace kt {
namespace {

class MerchantTest : public test::ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    SetGameMode(7);
    test::PackWriter pack;
    pack.AddEntry("win.bmp", test::WindowSkinBmp());
    // The pack has to be on disk before LoadWindowSkin runs, since the skin is read from it.
    folder.Write("grpdata.pac", pack.Build());
    LoadWindowSkin();
  }
  void TearDown() override {
    // Also runs after the close has already freed the skin, so a second free must do no harm.
    FreeWindowSkin();
    SetSceneState(0);
    ShopFixture::TearDown();
  }
  // One tactical frame of the scene with these keys.
  void SceneFrame(std::initializer_list<int> keys = {}) {
    Keys(keys);
    PollMouse();
    RunFacilityScene();
    DrawFacility(nullptr);
    Keys({});
  }
  void SceneSettle() {
    // Step 5 is where the shop takes input. The bound of 40 frames ends the wait if that step
    // never comes, and a closed shop ends it early.
    for (int n = 0; n < 40 && Facility.step != 5 && Facility.active; ++n) SceneFrame();
  }
};

TEST_F(MerchantTest, APurchaseThenTheCloseGivesTheSceneBackAndFreesTheSkin) {
  SettingsBlock.EffectSkip = 1;
  // Chapter 20 gives the merchant 18 rows: items 1 to 17 and 19.
  ScenarioVars[0] = 20;
  Gold = 100;
  StartFacility(0, 2);
  SetSceneState(25);
  ASSERT_NE(WindowSkin.pixels, nullptr);
  for (int n = 0; n < 100 && Facility.step != 5; ++n) {
    SceneFrame();
    // The draw mode must be below 2 in exactly the steps other than 4 and 5, checked on each frame
    // of the opening.
    EXPECT_EQ(GetFacilityDrawMode() < 2, Facility.step != 4 && Facility.step != 5) << "the view lies under the shop";
  }
  ASSERT_EQ(Facility.step, 5);
  EXPECT_EQ(GetFacilityDrawMode(), 2);
  EXPECT_EQ(Facility.list[0].count, 18);
  SceneFrame({kUp});
  SceneFrame({kDecide});
  SceneSettle();
  ASSERT_EQ(Facility.page, 1);
  SceneFrame({kUp});
  SceneFrame({kDecide});
  SceneSettle();
  ASSERT_EQ(Facility.page, 2);
  // The quantity is confirmed untouched at 1, hence one item and 100 - 30 = 70 gold below.
  SceneFrame({kDecide});
  SceneSettle();
  ASSERT_EQ(Facility.page, 3);
  SceneFrame({kLeft});
  SceneFrame({kDecide});
  for (int n = 0; n < 8; ++n) SceneFrame();
  EXPECT_EQ(CountItem(0, 1), 1);
  EXPECT_EQ(GetMoney(), 70u);
  SceneSettle();
  SceneFrame({kCancel});
  SceneSettle();
  ASSERT_EQ(Facility.page, 0);
  SceneFrame({kCancel});
  int frames = 0;
  // Closing takes several frames, and the scene must keep running until it leaves state 25 by
  // itself.
  while (GetSceneState() == 25 && frames < 200) {
    SceneFrame();
    ++frames;
  }
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(Facility.active, 0);
  // The close itself has freed the skin, as TearDown has not run yet.
  EXPECT_EQ(WindowSkin.pixels, nullptr);
}

}  // namespace
}  // namespace kt
