// The open test floor with the three walking members, each holding a weapon of type 7 and 50 SP;
// a technique table of 128 records of kind 1 (cost 5, every weapon) that a case changes; the
// common marks in their data slot; and a tick that polls the pointer as the tactical frame does
// and runs the technique.
#pragma once
#include <gtest/gtest.h>

#include "maps/dungeon_renderer.h"
#include "techniques/party_tech.h"
#include "techniques/tech_target.h"
#include "techniques/tech_visuals.h"
#include "tests/magic/cast_fixture.h"

namespace kt::test {

class PartyTechFixture : public CastFixture {
 protected:
  static constexpr int kSword = 10;

  void SetUp() override {
    CastFixture::SetUp();
    ResetPartyTech();
    StopColourFades();
    for (TechRecord& t : TechTable) t = {};
    for (int n = 0; n < kMaxTechRecords; ++n) Tech(n, 1);
    TechCount = kMaxTechRecords;
    Weapon(kSword, 7, 1, 0);
    for (int c = 0; c < 3; ++c) C(c).equipment[kWeaponSlot] = kSword;
  }
  void TearDown() override {
    AbortTech();
    ResetPartyTech();
    StopColourFades();
    for (TechRecord& t : TechTable) t = {};
    TechCount = 0;
    CastFixture::TearDown();
  }

  static TechRecord& Tech(int n, int kind, int subKind = 0, int range = 0, int area = 0, int cost = 5) {
    TechRecord& t = TechTable[n];
    t = {};
    t.kind = static_cast<uint8_t>(kind);
    t.subKind = static_cast<uint8_t>(subKind);
    t.range = static_cast<int16_t>(range);
    t.area = static_cast<int16_t>(area);
    t.spCost = static_cast<uint8_t>(cost);
    t.weaponKinds = 0xFFFF;
    return t;
  }
  // One tick of the technique with the given fields pressed and the mouse buttons pressed.
  static int TechTick(std::initializer_list<int> pressed = {}, bool left = false, bool right = false) {
    return InputTick(pressed, left, right, UpdateTech);
  }
  // Ticks until the state is idle: the last answer of UpdateTech or EndTech, -1 never idle.
  static int RunToIdle(int n = 50) {
    for (int i = 0; i < n; ++i) {
      int a = TechTick();
      UpdateCameraScroll();
      if (a == 0 && PartyTechState.state == kTechDone) a = EndTech();
      if (PartyTechState.state == kTechIdle) return a;
    }
    return -1;
  }
  static int MarkCount() {
    int n = 0;
    for (int id = kTechMarkAnime; id <= kTechLastMarkAnime; ++id) n += SprAnimes[id].used ? 1 : 0;
    return n;
  }
  static void ExpectAt(int anime, int x, int y) {
    int ax = 0, ay = 0, a = 0;
    SPR_GetSpriteAnime(anime, &ax, &ay, &a);
    EXPECT_EQ(ax, x) << anime;
    EXPECT_EQ(ay, y) << anime;
  }
};

}  // namespace kt::test
