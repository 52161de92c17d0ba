// The cut-in techniques' test state: the actor's body and technique files, the monster's
// body, a strong actor, and a tick as the cut-in display modes run it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/tactical_frame.h"
#include "magic/cast_streaks.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "techniques/cut_in_sequences.h"
#include "techniques/cut_ins.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt::test {

// The actor's body (24 animations) and technique file, the monster's body.
class CutInFixture : public PartyTechFixture {
 protected:
  void SetUp() override {
    PartyTechFixture::SetUp();
    SetScreenTint(100, 100, 100);
    CutInState = {};
    CutInState.lastActorX = CutInState.lastActorY = CutInState.lastTargetX = CutInState.lastTargetY = -1;
    CutInSequence = {};
    MsaWriter body;
    body.AddImage("none.bmp");
    body.AddPattern({MsaPart(8, 8, 4, 4)});
    for (int a = 0; a < 24; ++a) body.AddAnime({MsaShow(0, 4), MsaShow(0, 4)});
    bodyFile = body.Build();
    for (int s = 0; s < 3; ++s) {
      LoadAnimes(2 * s, bodyFile, 100 + 40 * s);
      SPR_DeleteSpriteAnime(s);
      SPR_SetSpriteAnime(s, 320, 240 + 64 * s, 2 * s, 0);
    }
    LoadAnimes(kKindBodyData, bodyFile, 300);
    LoadAnimes(kKindBodyData + 1, bodyFile, 340);
    C(0).stats.strength = 200;
  }
  void TearDown() override {
    AbortTech();
    EnterCutInScene(0, 0);
    SetScreenTint(100, 100, 100);
    ClearStreakParticles();
    for (int id = kTechSpriteFirst; id <= kTechSpriteLast; ++id) SPR_DeleteSpriteAnime(id);
    PartyTechFixture::TearDown();
  }

  // The actor's technique file: animation strikeAnime with the given hit frames among 2-tick
  // frames, the others of two 3-tick frames that play once.
  static void TechFile(const std::vector<int>& hitFrames, int frames, int strikeAnime = 0) {
    MsaWriter w;
    w.AddImage("none.bmp");
    w.AddPattern({MsaPart(8, 8, 4, 4)});
    std::vector<MsaCommandDef> strike;
    for (int f = 0; f < frames; ++f) {
      const bool hit = std::find(hitFrames.begin(), hitFrames.end(), f) != hitFrames.end();
      strike.push_back(MsaShow(0, 2, hit ? 0x1001 : 0));
    }
    for (int a = 0; a < 4; ++a) w.AddAnime(a == strikeAnime ? strike : std::vector<MsaCommandDef>{MsaShow(0, 3), MsaShow(0, 3)});
    LoadAnimes(1, w.Build(), 3200);
  }
  // A monster sprite as the monster update defines it.
  static void MonsterSprite(int m) {
    int x = 0, y = 0;
    GetMonsterScreenPos(m, &x, &y);
    SPR_DeleteSpriteAnime(kMonsterSpriteAnime + m);
    SPR_SetSpriteAnime(kMonsterSpriteAnime + m, x, y, kKindBodyData, 0);
  }
  // Technique n (kind 2, special) started by member 0 on the monsters, past its choice.
  void StartOn(int n, int subKind, std::initializer_list<int> monsters, int area = 0) {
    TechRecord& t = Tech(n, 2, subKind, 2, area);
    t.special = 1;
    t.actorAnime = 1;
    C(0).stats.sp = 50;
    ASSERT_EQ(StartTech(0, n), 1);
    PartyTechState.state = kTechRunning;
    ClearTechTargets();
    for (int m : monsters) AddTechTarget(kTechTargetMonster, m);
    C(0).action = kTechActionTaken;
  }
  // One tactical tick as display modes 4 and 5 run it.
  static void Tick() {
    UpdatePartySprites();
    UpdateMonsterSprites();
    TechTick();
    UpdateNumberPopups();
    UpdateDefeats();
    UpdateHitSequences();
    SPR_UpdateSpriteAnimes();
    UpdateCameraScroll();
  }
  // Ticks until the technique is done (then wound up) or n ticks have passed: the ticks run.
  static int RunToEnd(int n = 1500) {
    int i = 0;
    for (; i < n && PartyTechState.state == kTechRunning; ++i) Tick();
    for (int k = 0; k < 20 && PartyTechState.state != kTechIdle; ++k) {
      Tick();
      EndTech();
    }
    return i;
  }
  static int Hp(int m) { return Monsters[m].stats.hp; }

  Bytes bodyFile;
};

}  // namespace kt::test
