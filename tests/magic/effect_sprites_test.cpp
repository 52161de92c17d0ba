// The effect-sprite library: slots, banks, moves, hit tests, hits, power level and ramps.
#include "magic/effect_sprites.h"

#include <algorithm>
#include <string>

#include "engine/sprite.h"
#include "maps/dungeon_frame.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "magic/spells_place.h"
#include "tests/magic/effect_fixture.h"

namespace kt {
namespace {

using test::EffectAnimeDef;
using test::kLeaderX;
using test::kLeaderY;
using test::MsaShow;
using test::MsaStop;

class EffectSpritesTest : public test::EffectFixture {
 protected:
  // Slot 0 at the screen point of a tile.
  static void SpriteOnTile(int slot, int x, int y) {
    int sx = 0, sy = 0;
    TilePoint(x, y, &sx, &sy);
    SetEffectSprite2(slot, sx, sy, 0, 0, 0);
  }
  void OneBank() {
    EffectFile("mag0010.msa", test::EffectAnimations("fx.bmp", 8, 8, {{4}, {4}, {4}}));
    ASSERT_EQ(LoadEffect(0, "mag%04d.msa", 10), 3);
  }
};

// An operation on a slot that is not in use does nothing and says nothing (a cast passes
// through such cases); a slot outside the table is a bad value and is reported.
TEST_F(EffectSpritesTest, AnOperationOnAFreeSlotIsSilentAndOneOutsideTheTableIsReported) {
  OneBank();
  SpriteOnTile(0, 10, 10);
  const EffectSpriteRecord kept = EffectSprite[0];
  MagicCast.frame = 0;
  testing::internal::CaptureStderr();
  for (int slot : {2, 3}) {
    SetEffectAnimeMode(slot, 1);
    SetEffectSpritePri(slot, 4);
    SetEffectMoveZ(0, 0, slot, 5, 5, 5);
    FreeEffectSprites(slot);
    EXPECT_EQ(EffectSprite[slot].used, 0) << slot;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(EffectSprite[0].x, kept.x);
  EXPECT_EQ(EffectSprite[0].used, 1);
  testing::internal::CaptureStderr();
  SetEffectMoveZ(0, 0, kEffectSpriteCount, 5, 5, 5);
  FreeEffectSprites(kEffectSpriteCount);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

TEST_F(EffectSpritesTest, SetEffectMoveMovesOnEveryFrameFromItsFirstToItsLast) {
  Cast(0, 0, 0);
  OneBank();
  SetEffectSprite2(1, 100, 200, 16, 0, 1);
  int moves = 0;
  for (int f = 0; f <= 30; ++f) {
    MagicCast.frame = f;
    const int before = EffectSprite[1].x;
    SetEffectMove(10, 20, 1, 3, -2);
    if (EffectSprite[1].x != before) {
      ++moves;
      EXPECT_GE(f, 10);
      EXPECT_LE(f, 20);
    }
  }
  EXPECT_EQ(moves, 11);
  EXPECT_EQ(EffectSprite[1].x, (100 + 33) * 256);
  EXPECT_EQ(EffectSprite[1].y, (200 - 22) * 256);
}

TEST_F(EffectSpritesTest, FlushShowsTheFixedPointPositionShiftedArithmetically) {
  Cast(0, 0, 0);
  OneBank();
  SetEffectSprite2(2, 10, 20, 5, 0, 1);
  EffectSprite[2].x = -1;  // -1/256 of a pixel: one pixel left of 0, not 0
  EffectSprite[2].y = 300 * 256 + 255;
  EffectSprite[2].animation = 2;
  FlushEffectSprites();
  int x = 0, y = 0, z = 0, anime = 0;
  SPR_GetSpriteAnime2(kEffectSpriteAnime + 2, &x, &y, &z, &anime);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, 300);
  EXPECT_EQ(z, 5);
  EXPECT_EQ(anime, 2);
}

TEST_F(EffectSpritesTest, ACreatedSlotLoopsAtLayer128WithPri255AndAUsedSlotKeepsItsSprite) {
  Cast(0, 0, 0);
  OneBank();
  SetEffectSprite2(3, 50, 60, 7, 0, 1);
  const SprAnime& a = SprAnimes[kEffectSpriteAnime + 3];
  EXPECT_EQ(a.layer, 128);
  EXPECT_EQ(a.pri[0], 255);
  EXPECT_EQ(a.pri[15], 255);
  EXPECT_EQ(a.flags & kEndMask, kEndLoop);
  EXPECT_EQ(a.dataSlot, 32);
  SetEffectSprite2(3, 90, 90, 0, 0, 2);
  EXPECT_EQ(EffectSprite[3].x, 50 * 256);
  EXPECT_EQ(a.animeNo, 1);
  // Slots and banks outside the tables do nothing.
  SetEffectSprite2(128, 1, 1, 0, 0, 0);
  SetEffectSprite2(-1, 1, 1, 0, 0, 0);
  SetEffectSprite2(4, 1, 1, 0, 16, 0);
  SetEffectSprite2(5, 1, 1, 0, -1, 0);
  EXPECT_EQ(EffectSprite[4].used, 0u);
  EXPECT_EQ(EffectSprite[5].used, 0u);
  EXPECT_EQ(LoadEffect(16, "mag0010.msa"), 0);
  EXPECT_EQ(LoadEffect(-1, "mag0010.msa"), 0);
  SetEffectPos(200, 1, 1);
  MoveEffectSprite(-5, 1, 1);
  EXPECT_EQ(WaitEffectAnimeEnd(128, 3, 4), 1);
  EXPECT_EQ(MagicCast.phaseRequested, 0);
}

TEST_F(EffectSpritesTest, RampEffectColorTintsOnItsFramesOnlyAndClampsItsResults) {
  Cast(0, 0, 0);
  SetSceneTint(128, 128, 128);
  SPR_SetScreenBright2(128, 128, 128);
  SaveTintBase();
  SetTint(50, 50, 50);
  int r = 0, g = 0, b = 0;
  for (int f : {0, 8}) {
    MagicCast.frame = f;
    RampEffectColor(1, 8, 100, 100, 100, -4, 2, -4);
    GetScreenTint(&r, &g, &b);
    EXPECT_EQ(r, 50) << f;
    GetMapTint(&r, &g, &b);
    EXPECT_EQ(r, 128) << f;
  }
  MagicCast.frame = 7;
  RampEffectColor(1, 8, 100, 100, 100, -4, 2, -4);
  GetScreenTint(&r, &g, &b);
  EXPECT_EQ(r, 76);
  EXPECT_EQ(g, 112);
  EXPECT_EQ(b, 76);
  GetMapTint(&r, &g, &b);  // applied at once, from the base
  EXPECT_EQ(r, 128 * 76 / 100);
  EXPECT_EQ(g, 128 * 112 / 100);
  SPR_GetScreenBright(&r, &g, &b);
  EXPECT_EQ(r, 128 * 76 / 100);
  EXPECT_EQ(g, 128 * 112 / 100);
  // A bright base held at white, a negative percentage at black.
  SetSceneTint(200, 200, 200);
  SaveTintBase();
  MagicCast.frame = 3;
  RampEffectColor(0, 10, 150, -10, 100, 0, 0, 0);
  GetMapTint(&r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 200);
}

TEST_F(EffectSpritesTest, OnlyBlockingCellsStopAnEffectAndOutsideTheMapIsAWall) {
  Cast(0, 0, 0);
  OneBank();
  const struct {
    uint8_t attr;
    int answer;
  } rows[] = {{0x00, 0}, {0x40, 0}, {0x80, 0}, {0x02, 0}, {0x0A, 0}, {0x01, 0x01}, {0x04, 0x04}, {0x05, 0x05}};
  const int x = kLeaderX + 8, y = kLeaderY;
  SpriteOnTile(0, x, y);
  for (const auto& row : rows) {
    FloorMap.attributes[y * test::kFloorSize + x] = row.attr;
    EXPECT_EQ(GetEffectHitWall(0), row.answer) << int(row.attr);
  }
  // A point past the map's left edge: the view is scrolled to column 42, and 40 columns back
  // lie outside.
  SetEffectPos(0, 32 - 16 * 50, 240);
  EXPECT_NE(GetEffectHitWall(0), 0);
  SetEffectPos(0, 320, 240 + 16 * 200);
  EXPECT_NE(GetEffectHitWall(0), 0);
}

TEST_F(EffectSpritesTest, TheHitTestFindsOnlyTheOpposingSideAndNeverTheCastingMonster) {
  Foe(4, kLeaderX, test::CombatFixture::Ahead(2));
  Foe(5, kLeaderX + 8, kLeaderY);
  OneBank();
  const int memberX = kLeaderX, memberY = kLeaderY + 4;  // walking slot 1
  const struct {
    int kind, caster, tileX, tileY, answer;
  } rows[] = {
      {0, 0, kLeaderX, test::CombatFixture::Ahead(2), 4},  // a party caster: the monster
      {0, 0, memberX, memberY, -1},                        // passes over the members
      {1, 4, memberX, memberY, 1},                         // a hostile monster: the member
      {1, 4, kLeaderX + 8, kLeaderY, -1},                  // and not its own side
      {3, 4, kLeaderX, test::CombatFixture::Ahead(2), -1}, // an ally never hits itself
      {3, 4, kLeaderX + 8, kLeaderY, 5},
      {3, 4, memberX, memberY, -1},
      {0, 0, kLeaderX + 20, kLeaderY, -1},                 // nobody
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.kind << " at " << r.tileX << "," << r.tileY);
    Cast(r.kind, r.caster, 0);
    FreeEffectSprites(-1);
    SpriteOnTile(0, r.tileX, r.tileY);
    EXPECT_EQ(GetEffectHitUnit(0), r.answer);
  }
}

TEST_F(EffectSpritesTest, HitsBounceToAlternateSidesAndTheThirtyThirdDealsNothing) {
  C(0).stats.magic = 200;
  Foe(4, kLeaderX, Ahead(2), 1);
  Foe(5, kLeaderX + 8, kLeaderY, 30000);
  Cast(0, 0, 0);
  AddMagicHit(4);
  const MagicNumberRecord first = MagicNumber[0];
  EXPECT_EQ(first.used, 1);
  EXPECT_EQ(first.style, 0);
  EXPECT_EQ(first.unit, 4);
  EXPECT_EQ(first.height, 8);
  EXPECT_EQ(first.frame, 0);
  EXPECT_GT(first.value, 1);  // the number shows the damage dealt, the HP stop at 0
  EXPECT_EQ(Monsters[4].stats.hp, 0);
  EXPECT_EQ(Monsters[4].action, kActionDying);
  const int hpBefore = Monsters[5].stats.hp;
  AddMagicHit(5);
  EXPECT_NE(MagicNumber[1].side, first.side);
  EXPECT_EQ(Monsters[5].stats.hp, hpBefore - MagicNumber[1].value);
  EXPECT_EQ(Monsters[5].direction, (4 + 4) % 8);  // turned toward the cast's facing's source
  for (int i = 2; i < kMagicNumberCount; ++i) AddMagicHit(5);
  const int hp = Monsters[5].stats.hp;
  const std::vector<int> drawsBefore = draws;
  AddMagicHit(5);
  EXPECT_EQ(Monsters[5].stats.hp, hp);
  EXPECT_EQ(draws, drawsBefore);
  EXPECT_EQ(MagicHitCounter, 33);
  for (const MagicNumberRecord& n : MagicNumber) EXPECT_EQ(n.used, 1);
}

TEST_F(EffectSpritesTest, AMonstersHitHurtsTheWalkingMemberAndNumbersItsCharacter) {
  Foe(4, kLeaderX, Ahead(2)).stats.magic = 150;
  // Walking slot 1 holds character 2.
  Member(1, 2, kLeaderX, kLeaderY + 4);
  C(2).stats.hp = 40;
  Cast(1, 4, 3);
  AddMagicHit(1);
  EXPECT_EQ(MagicNumber[0].unit, 2);
  EXPECT_EQ(C(2).stats.hp, std::max(0, 40 - MagicNumber[0].value));
  EXPECT_GT(MagicNumber[0].value, 0);
  // An empty walking slot is no target.
  ClearParty();
  AddMagicHit(1);
  EXPECT_EQ(MagicNumber[1].used, 0);
}

TEST_F(EffectSpritesTest, ThePowerLevelFollowsTheAffinityAndTheMagicBonus) {
  const int affinities[4] = {4999, 5000, 7999, 8000};
  const int bonuses[4] = {256, 257, 400, 401};
  const int expected[4][4] = {{0, 1, 1, 2}, {1, 2, 2, 2}, {1, 2, 2, 2}, {2, 2, 2, 2}};
  for (int a = 0; a < 4; ++a)
    for (int v = 0; v < 4; ++v) {
      C(0).elements[1] = static_cast<int16_t>(affinities[a]);
      C(0).stats.magicBonus = static_cast<int16_t>(bonuses[v]);
      C(0).stats.magic = 999;  // the magic power is another field
      Cast(0, 0, 4);           // spell 4: element group 1
      EXPECT_EQ(GetMagicPowerLevel(), expected[a][v]) << affinities[a] << " " << bonuses[v];
    }
  // A monster: (byte - 1) x 2000 and its magic power.
  Foe(4, kLeaderX, Ahead(2));
  KindMonsterData[0].affinity[0] = 4;  // group 0: 6000
  Monsters[4].stats.magic = 100;
  Monsters[4].stats.magicBonus = 500;
  Cast(1, 4, 0);
  EXPECT_EQ(GetMagicPowerLevel(), 1);
  Monsters[4].stats.magic = 300;
  EXPECT_EQ(GetMagicPowerLevel(), 2);
}

TEST_F(EffectSpritesTest, BanksTakeConsecutiveEntriesInsideTheirRange) {
  Cast(0, 0, 0);
  EffectFile("mag0010.msa", test::EffectAnimations("fx.bmp", 8, 8, {{4}, {4, 2}, {4}}));
  EffectFile("mag0031.msa", test::EffectAnimations("fx.bmp", 8, 8, {{4, 5}}));
  EffectFile("big.msa", test::EffectAnimations("fx.bmp", 8, 8, {{4, 472}}));
  EXPECT_EQ(LoadEffect(0, "mag%04d.msa", 10), 4);
  EXPECT_EQ(Animes[32].firstGraphic, 3712);
  EXPECT_EQ(LoadEffect(1, "mag0031.msa"), 5);
  EXPECT_EQ(Animes[33].firstGraphic, 3712 + 4);
  EXPECT_EQ(EffectGraphicCount, 9);
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadEffect(2, "mag9999.msa"), 0);
  EXPECT_EQ(EffectGraphicCount, 9);
  // 9 + 472 would pass 4191: refused before any entry is written.
  const Graphic before = GraphicTable[4191];
  EXPECT_EQ(LoadEffect(2, "big.msa"), 0);
  EXPECT_EQ(SPR_GetAnimeCount(34), 0);
  EXPECT_EQ(EffectGraphicCount, 9);
  EXPECT_EQ(GraphicTable[4191].pixels, before.pixels);
  EXPECT_EQ(GraphicTable[4191].width, before.width);
  // A name past 83 characters is not cut to another file's name.
  EXPECT_EQ(LoadEffect(3, "%s%s", std::string(80, 'a').c_str(), ".msa"), 0);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("mag9999.msa"), std::string::npos);
  EXPECT_NE(out.find("big.msa"), std::string::npos);
  EXPECT_NE(out.find("83"), std::string::npos);
  // The last entry fits.
  EffectGraphicCount = 9;
  EffectFile("fits.msa", test::EffectAnimations("fx.bmp", 8, 8, {{4, 471}}));
  EXPECT_EQ(LoadEffect(2, "fits.msa"), 471);
  EXPECT_EQ(EffectGraphicCount, 480);
}

// Frames of the effect against the animation step: the routine's test comes first each tick.
struct WaitRun {
  int firstAnswer = -1;  // tick of the first 1
  int answers = 0;       // ticks that answered 1
};

TEST_F(EffectSpritesTest, WaitEffectAnimeEndSeesTheEndOnHoldOnDeleteAndOnAFinalStop) {
  Cast(0, 0, 0);
  EffectFile("mag0010.msa", test::EffectCommands("fx.bmp", 8, 8, 2,
                                                 {{MsaShow(0, 6)}, {MsaShow(0, 3), MsaShow(1, 5), MsaStop(0)}}));
  ASSERT_GT(LoadEffect(0, "mag0010.msa"), 0);
  auto run = [&](int animation, int mode, int ticks) {
    FreeEffectSprites(-1);
    SetEffectSprite2(0, 100, 100, 0, 0, animation);
    SetEffectAnimeMode(0, mode);
    WaitRun r;
    for (int t = 0; t < ticks; ++t) {
      if (WaitEffectAnimeEnd(0, 0, 0)) {
        if (r.firstAnswer < 0) r.firstAnswer = t;
        ++r.answers;
      }
      SPR_UpdateSpriteAnimes();
    }
    return r;
  };
  // Held: one pulse within the show's six ticks.
  const WaitRun hold = run(0, 2, 6);
  EXPECT_EQ(hold.answers, 1);
  EXPECT_GE(hold.firstAnswer, 1);
  // Deleted: the pulse, then gone for good.
  const WaitRun del = run(0, 1, 20);
  EXPECT_EQ(del.firstAnswer, hold.firstAnswer);
  EXPECT_EQ(del.answers, 20 - del.firstAnswer);
  EXPECT_EQ(EffectSpriteExists(0), 0);
  EXPECT_EQ(EffectSprite[0].used, 1u);  // a dead play-once slot stays used
  // A final stop after a show of five ticks never raises the flag: the hold on it ends the wait.
  const WaitRun stop = run(1, 2, 40);
  EXPECT_GE(stop.firstAnswer, 8);
  EXPECT_LE(stop.firstAnswer, 10);
  EXPECT_EQ(stop.answers, 40 - stop.firstAnswer);
  // The options: the slot freed and the phase requested.
  EXPECT_EQ(WaitEffectAnimeEnd(0, 3, 5), 1);
  EXPECT_EQ(EffectSprite[0].used, 0u);
  EXPECT_EQ(SprAnimes[kEffectSpriteAnime].used, 0);
  EXPECT_EQ(MagicCast.phaseRequested, 1);
  EXPECT_EQ(MagicCast.requestedPhase, 5);
}

// An animation that never ends (a loop of stops of no ticks, or of shows of no ticks) holds the
// phase's wait for kEffectWaitFrames frames, not for ever.
TEST_F(EffectSpritesTest, AWaitForAnAnimationThatNeverEndsEndsAfterItsBound) {
  Cast(0, 0, 0);
  EffectFile("mag0010.msa", test::EffectCommands("fx.bmp", 8, 8, 2,
                                                 {{MsaStop(0), MsaStop(0), MsaStop(0)}, {MsaShow(0, 0), MsaShow(1, 0), MsaShow(0, 0)}}));
  ASSERT_GT(LoadEffect(0, "mag0010.msa"), 0);
  for (int animation : {0, 1}) {
    SCOPED_TRACE(animation);
    FreeEffectSprites(-1);
    SetEffectSprite2(0, 100, 100, 0, 0, animation);
    SetEffectAnimeMode(0, 3);
    MagicCast.phaseRequested = 0;
    int ended = -1;
    for (int t = 0; t < 2 * kEffectWaitFrames && ended < 0; ++t) {
      MagicCast.frame = t;
      if (WaitEffectAnimeEnd(0, 2, 4)) ended = t;
      SPR_UpdateSpriteAnimes();
    }
    EXPECT_EQ(ended, kEffectWaitFrames);
    EXPECT_EQ(MagicCast.phaseRequested, 1);
    EXPECT_EQ(MagicCast.requestedPhase, 4);
  }
}

// The routines poll a stuck animation every frame: past the bound each slot is reported once in
// a cast, and a cast whose sprites have been freed reports afresh.
TEST_F(EffectSpritesTest, AStuckAnimationPolledEveryFrameIsReportedOnceACastAndSlot) {
  Cast(0, 0, 0);
  EffectFile("mag0010.msa", test::EffectCommands("fx.bmp", 8, 8, 2, {{MsaStop(0), MsaStop(0), MsaStop(0)}}));
  ASSERT_GT(LoadEffect(0, "mag0010.msa"), 0);
  const auto count = [](const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  for (int cast = 0; cast < 2; ++cast) {
    SCOPED_TRACE(cast);
    FreeEffectSprites(-1);
    for (int slot : {0, 1}) {
      SetEffectSprite2(slot, 100, 100, 0, 0, 0);
      SetEffectAnimeMode(slot, 3);
    }
    testing::internal::CaptureStderr();
    for (int t = 0; t < kEffectWaitFrames + 100; ++t) {
      MagicCast.frame = t;
      for (int slot : {0, 1}) EXPECT_EQ(WaitEffectAnimeEnd(slot, 0, 0), t >= kEffectWaitFrames ? 1 : 0);
      SPR_UpdateSpriteAnimes();
    }
    const std::string reports = testing::internal::GetCapturedStderr();
    for (int slot : {0, 1})
      EXPECT_EQ(count(reports, "the animation of effect slot " + std::to_string(slot) + " has not ended"), 1) << reports;
  }
}

// An effect that never ends (here a spell number without a routine, whose effect state would
// otherwise stand for ever) is ended after kMaxEffectFrames frames: the cast goes on to its results.
TEST_F(EffectSpritesTest, AnEffectThatNeverEndsIsEndedAfterItsBound) {
  Cast(0, 0, 40);
  int frames = 0;
  testing::internal::CaptureStderr();
  for (; frames < 3 * kMaxEffectFrames && !MagicCast.stateRequested; ++frames) {
    MagicCast.frame = frames;
    PlayMagicEffect();
  }
  const std::string reports = testing::internal::GetCapturedStderr();
  EXPECT_EQ(frames, kMaxEffectFrames + 1);
  EXPECT_EQ(MagicCast.requestedState, kCastResults);
  EXPECT_NE(reports.find("spell 40: its effect has not ended after 1800 frames"), std::string::npos) << reports;
}

TEST_F(EffectSpritesTest, OnUnitFollowsTheTargetTypeAndTheCasterKind) {
  Foe(4, kLeaderX, Ahead(2));
  Foe(1, kLeaderX + 8, Ahead(3));
  OneBank();
  int m4x = 0, m4y = 0, m1x = 0, m1y = 0, c0x = 0, c0y = 0, c1x = 0, c1y = 0;
  GetMonsterScreenPos(4, &m4x, &m4y);
  GetMonsterScreenPos(1, &m1x, &m1y);
  GetCharScreenPos(0, &c0x, &c0y);
  GetCharScreenPos(static_cast<int>(FieldParty[1].character), &c1x, &c1y);
  ASSERT_NE(m1x * 1000 + m1y, c1x * 1000 + c1y);
  // The opposing side: the monsters for kinds 0 and 3, the walking members for kinds 1 and 2. The
  // own side: the walking members for kind 0, else the monsters (an ally heals monsters).
  const struct {
    int kind, caster, type, unit, x, y;
  } rows[] = {
      {0, 0, 2, 4, m4x, m4y}, {0, 0, 5, 0, c0x, c0y}, {1, 4, 2, 0, c0x, c0y}, {1, 4, 1, 4, m4x, m4y},
      {3, 4, 7, 4, m4x, m4y}, {3, 5, 2, 4, m4x, m4y}, {3, 5, 2, 1, m1x, m1y}, {3, 5, 3, 1, m1x, m1y},
      {3, 5, 4, 4, m4x, m4y}, {3, 5, 5, 1, m1x, m1y}, {2, 0, 5, 4, m4x, m4y}, {2, 0, 2, 1, c1x, c1y},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << r.kind << " type " << r.type << " unit " << r.unit);
    FreeEffectSprites(-1);
    EffectSprite[0] = {};
    Spell(0, r.type);
    Cast(r.kind, r.caster, 0);
    SetEffectSpriteOnUnit(0, r.unit, 9, 0, 1);
    ASSERT_EQ(EffectSprite[0].used, 1u);
    EXPECT_EQ(EffectSprite[0].x, r.x * 256);
    EXPECT_EQ(EffectSprite[0].y, r.y * 256);
    EXPECT_EQ(EffectSprite[0].z, 9);
    EXPECT_TRUE(Shown(kEffectSpriteAnime));
  }
}

}  // namespace
}  // namespace kt
