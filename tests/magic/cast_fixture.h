// The open test floor with the walking party and the sprite system, a spell table of 38 spells
// whose target types and costs a case can change, the common marks in their data slot, and a
// tick that polls the pointer as the tactical frame does and runs the cast.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "engine/anime.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/sprite_anime.h"
#include "magic/cast_target.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "techniques/monster_tech.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/battle/combat_fixture.h"

namespace kt::test {

namespace hl = platform::headless;



class CastFixture : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    ASSERT_EQ(StartSpriteSystem(), 1);
    ResetMonsterTech();
    ResetMagicCast();
    MouseReady = 0;
    for (MagicRecord& s : MagicTable) s = {};
    for (int i = 0; i < 38; ++i) {
      MagicTable[i].spCost = 5;
      MagicTable[i].spellClass = 1;
      MagicTable[i].targetType = 2;
    }
    MagicCount = 38;
    for (int c = 0; c < 3; ++c) C(c).stats.sp = C(c).stats.maxSp = 50;
    MsaWriter w;
    w.AddImage("none.bmp");
    w.AddPattern({MsaPart(8, 8, 4, 4)});
    w.AddAnime({MsaShow(0, 4), MsaShow(0, 4)});  // the range mark
    w.AddAnime({MsaShow(0, 4), MsaShow(0, 4)});  // the cursor mark
    LoadAnimes(kCommonMarksSlot, w.Build(), kCommonMarksGraphic);
    for (int s = 0; s < 3; ++s) SPR_SetSpriteAnime(s, 320, 240 + 64 * s, kCommonMarksSlot, 0);
    PointAt(320, 240);
  }
  void TearDown() override {
    ResetMagicCast();
    SetMagicPromptId(0);
    ResetMonsterTech();
    for (MagicRecord& s : MagicTable) s = {};
    MagicCount = 0;
    PressedInput = {};
    HeldInput = {};
    MouseState = {};
    hl::Input() = {};
    StopSpriteSystem();
    CombatFixture::TearDown();
  }

  static void Spell(int spell, int targetType, int cost = 5) {
    MagicTable[spell].targetType = targetType;
    MagicTable[spell].spCost = static_cast<int16_t>(cost);
  }
  static void PointAt(int x, int y) {
    hl::Input().mouseX = x;
    hl::Input().mouseY = y;
  }
  // One tick of update with the fields pressed and the mouse buttons down; its answer.
  template <typename Update>
  static auto InputTick(std::initializer_list<int> pressed, bool left, bool right, Update update) {
    hl::Input().vk[platform::vk::LButton] = left ? 0x80 : 0;
    hl::Input().vk[platform::vk::RButton] = right ? 0x80 : 0;
    PollMouse();
    UpdateMouseState();
    PressedInput = {};
    for (int f : pressed) PressedInput.field[f] = 1;
    struct Release {
      ~Release() {
        PressedInput = {};
        hl::Input().vk[platform::vk::LButton] = hl::Input().vk[platform::vk::RButton] = 0;
        PollMouse();  // the buttons' release, so that the next press is an edge again
      }
    } release;
    return update();
  }
  // One tick of the cast with the given fields pressed and the mouse buttons down.
  static void CastTick(std::initializer_list<int> pressed = {}, bool left = false, bool right = false) {
    InputTick(pressed, left, right, UpdateMagicCast);
  }
  static int Sp(int c) { return C(c).stats.sp; }
  static bool Shown(int anime) { return SprAnimes[anime].used != 0; }
};

}  // namespace kt::test
