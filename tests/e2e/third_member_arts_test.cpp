// The arts (비기) of the sample slot on the way to the dungeon: its third member, character 2, has
// learned one of each kind of cut-in, and the sample holds what each shows and sounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "battle/hit_sequences.h"
#include "engine/anime.h"
#include "engine/bmp.h"
#include "game/characters.h"
#include "game/items.h"
#include "game/party.h"
#include "game/save.h"
#include "techniques/cut_ins.h"
#include "techniques/party_tech.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/msa_writer.h"

namespace kt {
namespace {

constexpr int kArtist = 2;  // the slot's third walking member
constexpr int kStrike = 100, kVolley = 97, kLight = 111;

// Each art of the third member: its kind's routine (a strike of one monster, a volley on an area,
// the light round the actor), the animation the routine shows it with, learned in the slot and only
// by a grant in the new game's table, usable with the member's weapon, its animation in every weapon
// variant, the cut-in's picture and the member's voice clip for it.
TEST_F(SampleGame, TheSlotOnTheWayToTheDungeonHasLearnedOneArtOfEachFamily) {
  ASSERT_EQ(LoadCharacterTables(), 1);
  ASSERT_EQ(LoadItemData(), 1);
  for (int t : {kStrike, kVolley, kLight}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(TechLearnTable[kArtist][t].flags & 0x80, 0) << "a new game starts with it";
    EXPECT_NE(TechLearnTable[kArtist][t].flags & 0x03, 0) << "no grant can teach it";
  }
  ASSERT_EQ(LoadGame(0), 1);
  ASSERT_EQ(FieldParty[2].active, 1u);
  ASSERT_EQ(FieldParty[2].character, static_cast<uint32_t>(kArtist));

  struct Art {
    int tech, subKind;
    bool area;
    int hits;  // the tagged frames the routine needs of the animation it shows
  };
  // The strike deals its damage on its hits; the volley fires on every tagged frame and bursts
  // on the thirteenth; the light shows animations 0 and 1 and needs no tag.
  const Art arts[] = {{kStrike, 3, false, 1}, {kVolley, 3, true, 13}, {kLight, 4, false, 0}};
  ASSERT_EQ(test::StartSpriteSystem(), 1);
  constexpr int kSlot = 900;
  for (const Art& a : arts) {
    SCOPED_TRACE(a.tech);
    const TechRecord& t = TechTable[a.tech];
    EXPECT_EQ(t.kind, 2);
    EXPECT_EQ(t.subKind, a.subKind);
    EXPECT_NE(t.special, 0);
    EXPECT_EQ(t.area > 0, a.area);
    EXPECT_NE(t.actorAnime, 0);
    EXPECT_NE(TechLearnTable[kArtist][a.tech].flags & 0x80, 0) << "not learned in the slot";
    EXPECT_EQ(CanUseTech(kArtist, a.tech), 1);
    for (int v = 0; v < 5; ++v) {
      char name[32];
      std::snprintf(name, sizeof name, "tec%03d%d%d.msa", a.tech, kArtist, v);
      ASSERT_GT(SPR_LoadMsa("grpdata.pac", name, kSlot, 0), 0) << name;
      EXPECT_GE(CountAnimeHits(kSlot, 0), a.hits) << name;
      EXPECT_GT(SPR_GetAnimeLength(kSlot, 0), 0) << name;
      EXPECT_GT(SPR_GetAnimeLength(kSlot, 1), 0) << name;
      SPR_FreeMsa(kSlot, 1);
    }
    EXPECT_NE(GetTechVoiceClip(a.tech, kArtist), kNoVoice);
    char voice[16];
    GetTechVoiceName(a.tech, kArtist, voice, sizeof voice);
    EXPECT_TRUE(fs::exists(Game(std::string("WAV/") + voice + ".wav"))) << voice;
  }
  test::StopSpriteSystem();
  ImageRecord picture = {};
  ASSERT_EQ(LoadPackBmp("grpdata.pac", "GRP001.BMP", &picture), 1);
  EXPECT_EQ(picture.width, 576);
  EXPECT_EQ(picture.height, 448);
  FreeImage(&picture);
}


}  // namespace
}  // namespace kt
