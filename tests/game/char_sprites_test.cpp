/*
 * Checks how character animations are named, loaded into fixed ranges of graphic entries, replaced
 * and freed, and how shadows follow their sprites. A test writes small animation files into a
 * pack, forms a company, then reads the engine's sprite and graphic tables. The pack has to come
 * before FormCompany, because joining the field party already loads the base animations. Msa
 * stamps the file's id into each part, and LoadedId reads it back to tell which file a data slot
 * holds. The last test needs no graphics and covers only the end of the party's turn.
 */
#include "game/char_sprites.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "tests/game/character_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/item_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"

namespace kt {
namespace {

using test::Bytes;

// An animation of `parts` one-part patterns over "c.bmp"; part k has the hot spot (id, k), so
// a loaded entry tells the file and the part it came from.
Bytes Msa(int parts, int id, int animes = 3) {
  test::MsaWriter w;
  w.AddImage("c.bmp");
  for (int k = 0; k < parts; ++k) {
    test::MsaPartDef p;
    p.hotX = id;
    p.hotY = k;
    p.width = p.height = 4;
    // The parts walk over the sixteen 4x4 cells of the picture and start again after them: part 5
    // is cut at (4, 4), part 16 at (0, 0).
    p.srcX = 4 * (k % 4);
    p.srcY = 4 * (k / 4 % 4);
    w.AddPattern({p});
  }
  // The modulo keeps the part numbers in range for small files: with two parts, animation 1 shows
  // part 1, then part 0. Tests that select animation 5 or 6 must ask for eight animations.
  for (int a = 0; a < animes; ++a)
    w.AddAnime({test::MsaRepeat(0), test::MsaShow(a % parts, 3), test::MsaShow((a + 1) % parts, 3), test::MsaRepeatEnd()});
  return w.Build();
}

// One flat colour is enough, as the tests compare table entries and not pixels. The 16x16 size
// must cover the cells that Msa cuts out.
Bytes Picture() {
  std::vector<uint8_t> pixels(256, 1);
  return test::MakeBmp8(16, 16, pixels, std::vector<test::Rgb>(256, test::Rgb{200, 100, 50}));
}

// Formats with fewer than three fields are fine, since printf ignores surplus arguments.
std::string Name(const char* format, int a, int b = 0, int c = 0) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// The fixture characters have the graphic variants of weapon types 6, 7, 8, 9 and 10. Items:
// 1 type 6, 2 type 7, 3 type 8, 4 type 11 (no variant), 5 armour.
class CharSpritesTest : public test::CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    ASSERT_EQ(test::StartSpriteSystem(), 1);
    std::vector<test::ItemRow> rows(8);
    // Indexed by item id. Entry 0 only fills the place of id 0, which the loop skips.
    const uint32_t types[6] = {0, 6, 7, 8, 11, 19};
    for (int id = 1; id < 6; ++id) {
      rows[id].name = "물건";
      rows[id].type = types[id];
      rows[id].price = 10;
      rows[id].equipMask = 0xFF;
    }
    // The item file has to be in the folder before Load runs.
    folder.Write("DAT/item.dat", test::ItemTableFile(rows));
    Load();
    ResetItems();
    // Mode 2 is not the field mode, so the weapon variants count. Tests of the field names switch
    // to mode 4.
    SetGameMode(2);
    ScenarioVars[255] = 0;
    ActingMember = -1;
  }
  void TearDown() override {
    FreePartyGraphics();
    // FreePartyGraphics empties data slots 0-7. These eight lie outside that range and have to be
    // freed by number, while the sprite system is still running.
    for (int slot : {232, 233, 234, 235, 236, 237, 238, 239}) SPR_FreeMsa(slot, 1);
    test::StopSpriteSystem();
    SetGameMode(0);
    ScenarioVars[255] = 0;
  }
  void WritePack(const std::vector<std::pair<std::string, Bytes>>& files) {
    test::PackWriter pack;
    // Msa names c.bmp as the image of each file it builds, so the picture goes into each pack.
    pack.AddEntry("c.bmp", Picture());
    for (const auto& [name, bytes] : files) pack.AddEntry(name, bytes);
    folder.Write("grpdata.pac", pack.Build());
  }
  // Characters 0-3 in the company, 0-2 walking, each with the given weapon.
  void FormCompany(int weapon = 1) {
    for (int c = 0; c < 4; ++c) {
      AddCharacter(c, 1);
      // The weapon must be in place before the joins below, because it selects the base animation
      // they load. -1 means no weapon.
      CharacterTable[c].equipment[kWeaponSlot] = static_cast<int16_t>(weapon);
    }
    for (int r = 0; r < 3; ++r) ASSERT_EQ(JoinFieldParty(r), r);
  }
  static std::string NameOf(int c, int action, int field) {
    char name[kCharAnimNameSize];
    // For a refused character or action the name comes back empty, which the naming test expects
    // as "".
    MakeCharAnimName(c, action, name, field);
    return name;
  }
  // The file id of the entries a data slot holds (-1 when empty).
  static int LoadedId(int slot) {
    if (Animes[slot].animeCount == 0) return -1;
    // The first entry is enough, because Msa gives each part of a file the same hotX.
    return GraphicTable[Animes[slot].firstGraphic].hotX;
  }
};

TEST_F(CharSpritesTest, AnimationNamesByWeaponVariantActionAndField) {
  AddCharacter(0, 1);
  AddCharacter(3, 1);
  struct Case {
    const char* what;
    int character, weapon, action, field, mode, var255;
    const char* name;
  };
  // A name is "char", two digits of the character, one of the weapon variant and one sign for the
  // action. Item 3 has type 8, the third variant, so character 3 with action 1 gives char0321.
  // Actions 10-35 run from a to z, and 36 has no sign left.
  const Case cases[] = {
      {"weapon type of the third variant", 3, 3, 1, 0, 2, 0, "char0321.msa"},
      {"action 10 is the letter a", 3, 3, 10, 0, 2, 0, "char032a.msa"},
      {"action 35 is the letter z", 3, 3, 35, 0, 2, 0, "char032z.msa"},
      {"the base animation", 3, 2, 0, 0, 2, 0, "char0310.msa"},
      {"no weapon", 3, -1, 1, 0, 2, 0, "char0301.msa"},
      {"weapon id 0", 3, 0, 1, 0, 2, 0, "char0301.msa"},
      {"no variant of the weapon's type", 3, 4, 1, 0, 2, 0, "char0301.msa"},
      {"armour in the weapon slot", 3, 5, 1, 0, 2, 0, "char0301.msa"},
      {"field flag outside the field mode", 3, 3, 0, 1, 2, 0, "char0320.msa"},
      {"field flag in the field: no weapon", 3, 3, 0, 1, 4, 0, "char0300.msa"},
      {"character 0 in the field while var 255 is 0", 0, 2, 0, 1, 4, 0, "char000b.msa"},
      {"character 0 in the field once var 255 is set", 0, 2, 0, 1, 4, 1, "char0000.msa"},
      {"character 0 without the field flag", 0, 2, 0, 0, 4, 0, "char0010.msa"},
      {"action 36", 3, 3, 36, 0, 2, 0, ""},
      {"action -1", 3, 3, -1, 0, 2, 0, ""},
      {"character 8", 8, 3, 0, 0, 2, 0, ""},
      {"character -1", -1, 3, 0, 0, 2, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The weapon is written straight into the record, which lets a row put armour there. The
    // bounds keep the rows for characters -1 and 8 from writing to a record.
    if (c.character >= 0 && c.character < 8) CharacterTable[c.character].equipment[kWeaponSlot] = static_cast<int16_t>(c.weapon);
    SetGameMode(static_cast<uint32_t>(c.mode));
    ScenarioVars[255] = static_cast<uint32_t>(c.var255);
    EXPECT_EQ(NameOf(c.character, c.action, c.field), c.name);
  }
}

TEST_F(CharSpritesTest, PlacingAMemberKeepsItInsideTheMapAndScrollsTheView) {
  FormCompany();
  MapSize = {100, 100};  // the view's scroll stays inside the map's lower right
  // Starts the scroll away from zero, so the zeros expected below must come from the call.
  DungeonView.scrollX = 7;
  DungeonView.scrollY = 9;
  // A member is kept at least 18 cells from the left and 14 from the top, so (5, 3) becomes (18,
  // 14).
  PlaceFieldMember(0, 5, 3, 1);
  EXPECT_EQ(CharacterTable[0].x, 18);
  EXPECT_EQ(CharacterTable[0].y, 14);
  EXPECT_EQ(DungeonView.scrollX, 0u);
  EXPECT_EQ(DungeonView.scrollY, 0u);
  PlaceFieldMember(1, 40, 30, 1);
  EXPECT_EQ(CharacterTable[1].x, 40);
  EXPECT_EQ(CharacterTable[1].y, 30);
  // The scroll is the member's cell less (18, 14): 40 - 18 = 22 and 30 - 14 = 16.
  EXPECT_EQ(DungeonView.scrollX, 22u);
  EXPECT_EQ(DungeonView.scrollY, 16u);
  // With a last argument of 0 the member moves but the view stays.
  PlaceFieldMember(2, 50, 60, 0);
  EXPECT_EQ(CharacterTable[2].x, 50);
  EXPECT_EQ(DungeonView.scrollX, 22u);
  // An empty field slot, and a character who is not there, stay as they are.
  LeaveFieldParty(2);
  PlaceFieldMember(2, 60, 60, 1);
  EXPECT_EQ(CharacterTable[2].x, 50);
  SetCharacterCell(6, 30, 30, 1);
  EXPECT_EQ(CharacterTable[6].x, 0);
  // SetCharacterCell goes by character, not field slot, so character 3 is moved although it does
  // not walk. Its x is held to 18 as well.
  SetCharacterCell(3, 2, 30, 1);
  EXPECT_EQ(CharacterTable[3].x, 18);
  EXPECT_EQ(DungeonView.scrollY, 16u);
  // The size is global and would limit the scroll in later tests.
  MapSize = {};
}

TEST_F(CharSpritesTest, EachWalkerHasItsTwoSlotsInItsOwnGraphicRun) {
  // The base files have 5, 6 and 7 parts, so an offset computed from the wrong walker's file would
  // show.
  WritePack({{"char0000.msa", Msa(5, 100)}, {"char0100.msa", Msa(6, 101)}, {"char0200.msa", Msa(7, 102)},
             {"char0001.msa", Msa(3, 200)}, {"char0101.msa", Msa(3, 201)}, {"char0201.msa", Msa(3, 202)}});
  FormCompany(-1);
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    LoadMemberActionAnime(s, 1);
    // Walker s owns data slot 2s for its base animation and 2s + 1 for its action, and 320 graphic
    // entries from 320 * s.
    EXPECT_EQ(SprAnimes[s].dataSlot, 2 * s);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(SprAnimes[s].pri[k], 128 - s) << k;
    EXPECT_EQ(Animes[2 * s].firstGraphic, 320 * s);
    EXPECT_EQ(Animes[2 * s].graphicCount, 5 + s);
    EXPECT_EQ(LoadedId(2 * s), 100 + s);
    // The action is loaded right behind the base. For walker 1 that is entry 320 + 6 = 326.
    EXPECT_EQ(MemberNextGraphic[s], 320 * s + 5 + s);
    EXPECT_EQ(Animes[2 * s + 1].firstGraphic, 320 * s + 5 + s);
    EXPECT_EQ(LoadedId(2 * s + 1), 200 + s);
  }
}

TEST_F(CharSpritesTest, AMemberAnimationThatWouldPassItsRunIsRefused) {
  WritePack({{"char0000.msa", Msa(300, 100)}, {"char0001.msa", Msa(20, 200)}, {"char0002.msa", Msa(21, 300)},
             {"char0100.msa", Msa(321, 101)}, {"char0200.msa", Msa(4, 102)}});
  FormCompany(-1);
  // Slot 1's base of 321 parts does not fit 320 entries: nothing of it is written.
  EXPECT_EQ(Animes[2].animeCount, 0);
  EXPECT_EQ(MemberNextGraphic[1], 320);
  EXPECT_EQ(SprAnimes[1].used, 1);  // the sprite waits for data
  // Slot 0: 300 + 20 fit, 300 + 21 would reach slot 1's first entry.
  LoadMemberActionAnime(0, 1);
  EXPECT_EQ(LoadedId(1), 200);
  EXPECT_EQ(Animes[1].graphicCount, 20);
  LoadMemberActionAnime(0, 2);
  // The refused load has already emptied the slot: action 1 is gone and not kept as a fallback.
  EXPECT_EQ(Animes[1].animeCount, 0);
  for (int k = 0; k < 320; ++k) ASSERT_NE(GraphicTable[320 + k].hotX, 300) << k;
}

TEST_F(CharSpritesTest, ReloadingTheBaseAnimationKeepsTheSpriteAndTakesTheNewWeapon) {
  WritePack({{"char0000.msa", Msa(4, 100)}, {"char0010.msa", Msa(8, 110)}, {"char000b.msa", Msa(2, 190)},
             {"char0100.msa", Msa(4, 101)}, {"char0200.msa", Msa(4, 102)}});
  FormCompany(1);
  EXPECT_EQ(LoadedId(0), 100);
  AddItem(0, 2, 1, 0);
  // Equipping alone does not change the picture; the new weapon shows once the base animation is
  // loaded again.
  ASSERT_EQ(EquipItem(0, 2), 1);
  SPR_ChangeSpriteAnime(0, 50, 60, 2);
  LoadMemberAnimeData(0, 0);
  EXPECT_EQ(LoadedId(0), 110);
  // The action start moves with the size of the new base file, here from 4 to 8 parts. An action
  // loaded at the old mark would overwrite base entries.
  EXPECT_EQ(MemberNextGraphic[0], 8);
  EXPECT_EQ(SprAnimes[0].used, 1);
  EXPECT_EQ(SprAnimes[0].x, 50);
  EXPECT_EQ(SprAnimes[0].animeNo, 2);
  // In the field the base animation is the "b" one; a party actor of a script keeps its weapon.
  SetGameMode(4);
  RefreshFieldParty();
  EXPECT_EQ(LoadedId(0), 190);
  LoadMemberAnimeWithSprite(0, 0, 10, 20, 1, 0);
  // Mode 4 is still set, yet this call takes the name with the weapon variant, file 110 instead of
  // 190.
  EXPECT_EQ(LoadedId(0), 110);
  EXPECT_EQ(SprAnimes[0].animeNo, 1);
}

TEST_F(CharSpritesTest, ShadowsFollowTheirMembersAndASwitchedOffOneWaitsOutOfView) {
  WritePack({{"char0000.msa", Msa(4, 100, 8)}, {"char0100.msa", Msa(4, 101, 8)}, {"char0200.msa", Msa(4, 102, 8)}});
  FormCompany(-1);
  CharacterTable[1].z = 12;
  SPR_ChangeSpriteAnime(1, 100, 120, 5);
  for (int frame = 0; frame < 4; ++frame) {
    // The shadows copy their members before the sprites advance, so both then step together and
    // stand on the same command.
    UpdateMemberShadows();
    SPR_UpdateSpriteAnimes();
  }
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const SprAnime& shadow = SprAnimes[kMemberShadowAnime + r];
    const SprAnime& member = SprAnimes[r];
    EXPECT_EQ(IsMemberShadowOn(r), 1);
    EXPECT_EQ(GetMemberShadowTarget(r), r);
    EXPECT_EQ(shadow.used, 1);
    EXPECT_EQ(shadow.mode, kShadowDrawMode);
    EXPECT_EQ(shadow.layer, 0);
    EXPECT_EQ(shadow.pri[0], 0);
    EXPECT_EQ(shadow.x, member.x);
    EXPECT_EQ(shadow.y, member.y);
    EXPECT_EQ(shadow.z, CharacterTable[r].z);
    EXPECT_EQ(shadow.animeNo, member.animeNo);
    EXPECT_EQ(shadow.commandIndex, member.commandIndex);
  }
  EXPECT_EQ(SprAnimes[kMemberShadowAnime + 1].z, 12);
  EXPECT_EQ(SprAnimes[kMemberShadowAnime + 1].animeNo, 5);

  SetMemberShadow(1, 0);
  EXPECT_EQ(SprAnimes[kMemberShadowAnime + 1].used, 0);
  SPR_ChangeSpriteAnime(1, 140, 150, 6);
  // Switching off frees the sprite at once, but the next update makes it again at (-999, -999).
  // There it keeps stepping with its member, so it is in phase when it is switched on again.
  for (int frame = 0; frame < 5; ++frame) {
    UpdateMemberShadows();
    SPR_UpdateSpriteAnimes();
  }
  const SprAnime& hidden = SprAnimes[kMemberShadowAnime + 1];
  EXPECT_EQ(hidden.used, 1);
  EXPECT_EQ(hidden.x, -999);
  EXPECT_EQ(hidden.y, -999);
  EXPECT_EQ(hidden.z, 0);
  EXPECT_EQ(hidden.animeNo, 6);
  EXPECT_EQ(hidden.commandIndex, SprAnimes[1].commandIndex);
  EXPECT_EQ(hidden.tick, SprAnimes[1].tick);
  for (int k = 0; k < 16; ++k) {
    // Each sprite animation owns 16 consecutive sprites. Their x includes the part's offset, so
    // the check allows for a margin around -999.
    const Sprite& sprite = Sprites[(kMemberShadowAnime + 1) * 16 + k];
    if (sprite.used) {
      EXPECT_LT(sprite.x, -900) << k;
    }
  }
  SetMemberShadow(1, 1);
  // Switching on only sets the state; the shadow returns to its member with the next update.
  UpdateMemberShadows();
  EXPECT_EQ(SprAnimes[kMemberShadowAnime + 1].x, 140);
  // Roster slot 3 does not walk: its shadow is not made.
  EXPECT_EQ(SprAnimes[kMemberShadowAnime + 3].used, 0);
  for (int bad : {-1, 8}) {
    SetMemberShadow(bad, 1);
    EXPECT_EQ(IsMemberShadowOn(bad), 0);
    EXPECT_EQ(GetMemberShadowTarget(bad), -1);
  }
}

TEST_F(CharSpritesTest, MonsterShadowsFollowActiveMonstersOrInEventsTheUnitsWithShadows) {
  WritePack({{"char0000.msa", Msa(4, 100, 8)}});
  // Entry 1152 lies beyond the three walkers' ranges, which end at 960.
  ASSERT_GT(SPR_LoadMsa("grpdata.pac", "char0000.msa", 6, 1152), 0);
  for (int n : {0, 1, 40}) {
    SPR_SetSpriteAnime(kUnitAnime + n, 100 + n, 200, 6, n % 8);
    CreateMonsterShadow(0, n);
  }
  Monsters[0].active = 1;
  Monsters[1].active = 0;
  // The units move after their shadows were made, so a shadow that is not updated still shows its
  // first position, 100 + n.
  SPR_SetSpriteAnimePos(kUnitAnime + 0, 300, 310, 9);
  SPR_SetSpriteAnimePos(kUnitAnime + 1, 320, 330, 0);
  SPR_SetSpriteAnimePos(kUnitAnime + 40, 340, 350, 0);
  UpdateMonsterShadows(0);
  EXPECT_EQ(SprAnimes[kUnitShadowAnime + 0].x, 300);
  // The unit is at height 9, but its shadow stays on the ground.
  EXPECT_EQ(SprAnimes[kUnitShadowAnime + 0].z, 0);
  EXPECT_EQ(SprAnimes[kUnitShadowAnime + 0].mode, kShadowDrawMode);
  EXPECT_EQ(SprAnimes[kUnitShadowAnime + 1].x, 101);  // an inactive monster's stays
  EXPECT_EQ(SprAnimes[kUnitShadowAnime + 40].x, 140);
  // With 1 the active flag of the monster table no longer matters, and units 1 and 40 are followed
  // too.
  UpdateMonsterShadows(1);
  EXPECT_EQ(SprAnimes[kUnitShadowAnime + 1].x, 320);
  EXPECT_EQ(SprAnimes[kUnitShadowAnime + 40].x, 340);
  EXPECT_EQ(GetMonsterShadowTarget(40), 40);

  SetMonsterShadow(40, 0);
  EXPECT_EQ(IsMonsterShadowOn(40), 0);
  EXPECT_EQ(SprAnimes[kUnitShadowAnime + 40].used, 0);
  UpdateMonsterShadows(1);
  // Unlike a member's shadow, a unit's shadow that is switched off is not made again out of view
  // by the update.
  EXPECT_EQ(SprAnimes[kUnitShadowAnime + 40].used, 0);
  for (int bad : {-1, 96}) {
    CreateMonsterShadow(0, bad);
    EXPECT_EQ(IsMonsterShadowOn(bad), 0);
  }
  EXPECT_NE(SprAnimes[kUnitAnime].mode, kShadowDrawMode);  // 11 + 96 is unit 0 itself
  EXPECT_EQ(SprAnimes[kUnitShadowAnime - 1].used, 0);
  SPR_FreeMsa(6, 1);
}

TEST_F(CharSpritesTest, EightPosesShareNoEntryAndAnOversizedPoseIsRefused) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (int c = 0; c < 8; ++c) files.push_back({Name("char%02d09.msa", c), Msa(12, 10 + c, 1)});
  // One part more than the 12 entries a character's pose range holds.
  files.push_back({"char0308.msa", Msa(13, 99, 1)});
  files.push_back({"char0402.msa", Msa(12, 60, 1)});  // party bank: character 4, weapon variant 0, action 2
  files.push_back({"char0002.msa", Msa(2, 61, 1)});   // character 0 walks: its action slot
  WritePack(files);
  for (int c = 0; c < 8; ++c) {
    AddCharacter(c, 1);
    LoadCharacterPoseAnime(c, 9);
    EXPECT_EQ(Animes[kCharAnimeSlot + c].firstGraphic, 5208 + 12 * c) << c;
    EXPECT_EQ(Animes[kCharAnimeSlot + c].graphicCount, 12) << c;
  }
  // Checked only after all eight are loaded, so a later pose that ran into an earlier range would
  // be found.
  for (int c = 0; c < 8; ++c)
    for (int k = 0; k < 12; ++k) {
      const Graphic& g = GraphicTable[5208 + 12 * c + k];
      EXPECT_EQ(g.hotX, 10 + c) << c << " " << k;
      EXPECT_EQ(g.hotY, k) << c << " " << k;
    }

  LoadCharacterPoseAnime(3, 8);
  // The size is refused before anything is freed, so the earlier pose, id 10 + 3, stays. A
  // walker's action slot is emptied in the same case.
  EXPECT_EQ(LoadedId(kCharAnimeSlot + 3), 13);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(GraphicTable[5208 + 12 * 4 + k].hotX, 14) << k;

  LoadPartyCharAnime(4, 2);
  EXPECT_EQ(LoadedId(kCharAnimeSlot + 4), 60);
  EXPECT_EQ(Animes[kCharAnimeSlot + 4].firstGraphic, 5208 + 12 * 4);
  ASSERT_EQ(JoinFieldParty(0), 0);
  LoadPartyCharAnime(0, 2);
  // Once character 0 walks, its action goes to data slot 1, the action slot of field slot 0, and
  // its pose range keeps file 10.
  EXPECT_EQ(LoadedId(1), 61);
  EXPECT_EQ(LoadedId(kCharAnimeSlot + 0), 10);
  LoadCharacterPoseAnime(8, 9);  // no such character: nothing past the eighth range
  EXPECT_EQ(Animes[kCharAnimeSlot + 8].animeCount, 0);
}

TEST_F(CharSpritesTest, FreeingTheMemberAndThePartyGraphics) {
  WritePack({{"char0000.msa", Msa(4, 100)}, {"char0100.msa", Msa(4, 101)}, {"char0200.msa", Msa(4, 102)},
             {"char0201.msa", Msa(4, 202)}});
  FormCompany(-1);
  LoadMemberActionAnime(2, 1);
  FreeFieldMemberAnime(2);
  EXPECT_EQ(SprAnimes[2].used, 0);
  EXPECT_EQ(SprAnimes[kMemberShadowAnime + 2].used, 0);
  EXPECT_EQ(IsMemberShadowOn(2), 0);
  // Data slots 4 and 5 are the base and action slots of walker 2, and both are emptied.
  EXPECT_EQ(Animes[4].animeCount, 0);
  EXPECT_EQ(Animes[5].animeCount, 0);
  RefreshFieldParty();
  FreeMemberActionAnime(2);

  // Portraits of the menus, a status icon, the command icon beside the pointer and a monster.
  SetStatus(kWhoCharacter, 1, kStatusPoison, 1, 0);
  ASSERT_EQ(SprAnimes[kMemberIconAnime + 1].used, 1);
  for (int c = 0; c < 4; ++c) SPR_SetSpriteAnime(kPortraitAnime + c, 10, 10, 300, 0);
  SPR_SetSpriteAnime(537, 10, 10, 300, 0);
  SPR_SetSpriteAnime(600, 10, 10, 20, 0);
  // The turn state is set to values other than its idle ones, so the checks below prove that
  // FreePartyGraphics resets it along with the graphics.
  TacticalScene = 7;
  ActingMember = 2;
  ActedFlags[1] = 1;
  RequestedStep = {3, 1, 1};
  FreePartyGraphics();
  for (int id = 0; id < 3; ++id) EXPECT_EQ(SprAnimes[id].used, 0) << id;
  for (int id = kMemberShadowAnime; id < kUnitShadowAnime + kUnitShadowCount; ++id)
    EXPECT_EQ(SprAnimes[id].used, 0) << id;
  for (int c = 0; c < 4; ++c) EXPECT_EQ(SprAnimes[kPortraitAnime + c].used, 0) << c;
  EXPECT_EQ(SprAnimes[kMemberIconAnime + 1].used, 0);
  // The command icon and the monster do not belong to the party and must survive.
  EXPECT_EQ(SprAnimes[537].used, 1);
  EXPECT_EQ(SprAnimes[600].used, 1);
  for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(Animes[slot].animeCount, 0) << slot;
  for (int r = 0; r < 8; ++r) EXPECT_EQ(IsMemberShadowOn(r), 0) << r;
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(ActingMember, -1);
  EXPECT_EQ(ActedFlags[1], 0u);
  EXPECT_EQ(RequestedStep.direction, 0);
  EXPECT_EQ(RequestedStep.run, 0u);
}

TEST(PartyPhaseTest, EndingThePartyPhaseHandsTheTurnToTheMonsters) {
  TacticalScene = 9;
  ActingMember = 1;
  ActedFlags[0] = ActedFlags[2] = 1;
  RequestedStep = {5, 1, 1};
  EndPartyPhase();
  // The scene state moves on to 12 here, while FreePartyGraphics takes it back to 0. Both clear
  // the acting member, the acted flags and the requested step.
  EXPECT_EQ(GetSceneState(), 12);
  EXPECT_EQ(ActingMember, -1);
  for (uint32_t f : ActedFlags) EXPECT_EQ(f, 0u);
  EXPECT_EQ(RequestedStep.direction, 0);
  EXPECT_EQ(RequestedStep.turnOnly, 0u);
  EXPECT_EQ(RequestedStep.run, 0u);
  // This test has no fixture to clean up after it, and the scene state is the one value the call
  // leaves set.
  TacticalScene = 0;
}

}  // namespace
}  // namespace kt
