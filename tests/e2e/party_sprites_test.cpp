// The company's sprites on the sample data: the walking members in the weapon variants of their
// weapons with their shadows and a status icon, a change of weapon seen in the next frame, and a
// level-up heard on the mixer; drawn from the title of a running game the way the field frame
// will draw them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/anime.h"
#include "engine/display.h"
#include "engine/shell.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "frontend/scene.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/experience.h"
#include "game/items.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

// The part of a 640 x 480 capture where the three walkers stand.
constexpr int kCropX = 256, kCropY = 184, kCropW = 128, kCropH = 224;

test::RgbPicture Crop(const test::RgbPicture& frame) {
  test::RgbPicture out;
  out.width = kCropW;
  out.height = kCropH;
  for (int y = 0; y < kCropH; ++y) {
    const uint8_t* row = &frame.rgb[(static_cast<size_t>(kCropY + y) * frame.width + kCropX) * 3];
    out.rgb.insert(out.rgb.end(), row, row + kCropW * 3);
  }
  return out;
}

TEST_F(SampleGame, TheCompanyWalksInItsWeaponVariantsWithShadowsAndHearsALevelUp) {
  platform::headless::SetCaptureDir(folder.path());
  uint32_t start = 0;
  bool formed = false, equipped = false, levelled = false;
  std::string names[3], equippedName;
  int shadowsOn[3] = {}, iconUsed = 0, newVariantLoaded = 0;
  int levelUp = -1, levelAfter = 0, flags[8] = {};
  std::vector<uint8_t> heard;
  log.onStep = [&](const std::string& step) {
    if (step == "InitGame") start = platform::TimeMs() + test::kTitleShiftMs;  // the scenario's 0
    // From the title's first update on: its set-up tears down any field actors.
    if (step != "RunTitleMode" || SceneState.modeState != 1) return;
    if (static_cast<int32_t>(platform::TimeMs() - start) < 0) return;
    const uint32_t now = platform::TimeMs() - start;
    if (!formed) {
      formed = true;
      SPR_SetSpriteSurface(BackBuffer);
      FormSampleCompany();
      CharacterTable[1].direction = 2;
      CharacterTable[2].direction = 6;
      RefreshFieldParty();
      SetStatus(kWhoCharacter, 1, kStatusPoison, 1, 0);
      for (int s = 0; s < 3; ++s) {
        char name[kCharAnimNameSize];
        MakeCharAnimName(s, 0, name, 1);
        names[s] = name;
        shadowsOn[s] = IsMemberShadowOn(s);
      }
      iconUsed = SprAnimes[kMemberIconAnime + 1].used;
    }
    if (!equipped && now >= 600) {
      equipped = true;
      AddItem(0, 220, 1, 0);
      EquipItem(0, 220);
      char name[kCharAnimNameSize];
      MakeCharAnimName(0, 0, name, 1);
      equippedName = name;
      LoadMemberAnimeData(0, 0);
      SPR_LoadMsa("grpdata.pac", name, 900, 5632);
      const ImageRecord &loaded = Animes[0].images[0], &file = Animes[900].images[0];
      newVariantLoaded = loaded.pixels && file.pixels && loaded.width == file.width && loaded.height == file.height &&
                         std::memcmp(loaded.pixels, file.pixels, static_cast<size_t>(file.width) * file.height) == 0;
      SPR_FreeMsa(900, 1);
    }
    if (!levelled && now >= 900) {
      levelled = true;
      CharacterTable[1].stats.exp = ExpTable[1][5] + 1;
      levelUp = CheckLevelUps(flags);
      levelAfter = CharacterTable[1].stats.level;
    }
    if (heard.empty() && now >= 1100) {
      platform::headless::UpdateSound();
      heard = platform::headless::SoundDelivered(platform::headless::SoundBufferSerial(SoundSlots[2]));
    }
    // The field frame's sprite work, on the back buffer (the title draws on its own surface).
    SPR_SetSpriteSurface(BackBuffer);
    UpdateMemberShadows();
    SPR_UpdateSpriteAnimes();
    FillSurfaceRectRgb(BackBuffer, 0, 0, 640, 480, 40, 64, 48);
    SPR_DrawSprites();
    PresentFrame(MainWindow, BackBuffer);
  };
  EXPECT_EQ(Play(test::AtTitle("at 500 capture company.png\nat 800 capture equipped.png\nat 1200 close\n")), 0);
  ASSERT_TRUE(formed && equipped && levelled);

  // Character 0 holds a type-6 sword (its variant 0), 1 a type-14 spear (variant 2), 2 a type-10
  // bow, which is its variant 2 too.
  EXPECT_EQ(names[0], "char0000.msa");
  EXPECT_EQ(names[1], "char0120.msa");
  EXPECT_EQ(names[2], "char0220.msa");
  for (int s = 0; s < 3; ++s) EXPECT_EQ(shadowsOn[s], 1) << s;
  EXPECT_EQ(iconUsed, 1);

  test::RgbPicture company, after;
  ASSERT_TRUE(test::ReadPng(folder.path() + "/company.png", &company));
  ASSERT_TRUE(test::ReadPng(folder.path() + "/equipped.png", &after));
  EXPECT_TRUE(test::MatchesStoredPicture(Crop(company), std::string(KT_SOURCE_DIR) + "/tests/e2e/party_sprites_company.png",
                                         kBuild + "/party_sprites_company_actual.png"));
  // The type-7 sword is character 0's variant 1, loaded under the running sprite.
  EXPECT_EQ(equippedName, "char0010.msa");
  EXPECT_EQ(newVariantLoaded, 1);
  EXPECT_TRUE(test::MatchesStoredPicture(Crop(after), std::string(KT_SOURCE_DIR) + "/tests/e2e/party_sprites_equipped.png",
                                         kBuild + "/party_sprites_equipped_actual.png"));

  EXPECT_EQ(levelUp, 1);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(levelAfter, 6);
  const std::vector<uint8_t> clip = ReadBytes(Game("WAV/132.wav"));
  ASSERT_GT(heard.size(), 64u);
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 64, clip.begin() + 44));
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty()) << platform::headless::MessageBoxLog()[0];
}

}  // namespace
}  // namespace kt
