// The services of the spells, techniques, menus and front end that the engine, game core, maps
// and battle call: each named with its signature, so that a missing or re-signed service breaks
// the build, and contract tests of the behaviour those callers count on, on real state.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/shell.h"
#include "engine/sprite.h"
#include "frontend/coins_race.h"
#include "frontend/ending.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/opening.h"
#include "frontend/house.h"
#include "frontend/item_shop.h"
#include "frontend/settings_window.h"
#include "frontend/slot_draw.h"
#include "frontend/slot_machine.h"
#include "frontend/title.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/status.h"
#include "magic/cast_results.h"
#include "magic/cast_streaks.h"
#include "magic/cast_target.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "magic/monster_spell_aim.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_renderer.h"
#include "menus/command_ring.h"
#include "menus/hot_key_frame.h"
#include "menus/item_use.h"
#include "menus/life_bars.h"
#include "menus/menu_window.h"
#include "menus/party_menu.h"
#include "techniques/effect_primitives.h"
#include "techniques/monster_tech.h"
#include "techniques/monster_tech_effects.h"
#include "techniques/party_tech.h"
#include "techniques/tech_target.h"
#include "techniques/tech_visuals.h"

#include "frontend/scene.h"
#include "frontend/title_windows.h"
#include "game/save.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/support/wav_writer.h"

// The menus' fixture before the dungeon's, whose SmallFont picture bytes would hide the font.
#include "tests/menus/menu_fixture.h"
#include "tests/maps/dungeon_fixture.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt {
namespace {

using test::kLeaderX;
using test::kLeaderY;

// A pointer of exactly the service's type: any other parameter or return type does not convert.
#define KT_SERVICE(name, ...) [[maybe_unused]] constexpr std::add_pointer_t<__VA_ARGS__> kService##name = &name

// Magic.
KT_SERVICE(InitMagic, void ());
// Each entry of this list takes its service's address, so a service that is declared but not
// defined can fail at link time, while a changed parameter or return type fails at compile time.
// The constants are never read afterwards.
KT_SERVICE(FreeMagic, void ());
KT_SERVICE(StartMagicCast, int (int, int, int));
KT_SERVICE(StartMagicCastAt, int (int, int, int, int, int));
KT_SERVICE(CastTalismanSpell, int (int));
KT_SERVICE(UpdateMagicCast, void ());
KT_SERVICE(GetCastState, int ());
KT_SERVICE(EndMagicCast, int ());
KT_SERVICE(DrawMagic, void (Surface *));
KT_SERVICE(GetMagicPromptId, int ());
KT_SERVICE(AddMagicRangeMarks, void (int *));
KT_SERVICE(FindSpellTargetAmongParty, int (int, int, int *, int *, int *));
KT_SERVICE(FindSpellTargetAmongMonsters, int (int, int, int *, int *, int *));
KT_SERVICE(SetScreenTint, void (int, int, int));
KT_SERVICE(GetScreenTint, void (int *, int *, int *));
KT_SERVICE(ApplyScreenTint, void ());
KT_SERVICE(SaveScreenTintBase, void ());

// Techniques.
KT_SERVICE(LoadTechCommonAnime, void ());
KT_SERVICE(FreeTechCommonAnime, void ());
KT_SERVICE(IsTechRunning, int ());
KT_SERVICE(GetTechId, int ());
KT_SERVICE(GetTechActorAnime, int ());
KT_SERVICE(HandleTechInput, int (const InputRecord &, const InputRecord &));
KT_SERVICE(UpdateTech, int ());
KT_SERVICE(EndTech, int ());
KT_SERVICE(AbortTech, void ());
KT_SERVICE(IsTechPromptShown, int ());
KT_SERVICE(DrawTechBackdrop, void (Surface *));
KT_SERVICE(DrawTechOverlay, void (Surface *));
KT_SERVICE(DrawEffectPrimitiveLayer, void (Surface *));
KT_SERVICE(StartMonsterTech, void (int, int));
KT_SERVICE(AddMonsterTechTarget, void (int));
KT_SERVICE(ApplyMonsterTechEffect, void ());
KT_SERVICE(UpdateMonsterTech, void ());
KT_SERVICE(EndMonsterTech, int ());
KT_SERVICE(ResetMonsterTech, void ());
KT_SERVICE(IsMonsterTechPointless, int (int, int));

// Menus and windows.
KT_SERVICE(LoadMenuGraphics, void ());
KT_SERVICE(FreeMenuGraphics, void ());
KT_SERVICE(RedrawLifeBars, void ());
KT_SERVICE(AddLifeBarDrain, void (int, int, int));
KT_SERVICE(SubLifeBarDrain, void (int, int, int));
KT_SERVICE(ToggleLifeBars, void ());
// The unsigned return type is part of the contract: the rows below compare this answer with 0u and
// 1u, while IsMenuActive beside it answers a plain int.
KT_SERVICE(IsMenuWindowOpen, uint32_t (int));
KT_SERVICE(IsMenuActive, int ());
KT_SERVICE(GetCurrentMenu, int ());
KT_SERVICE(OpenMenu, void (int));
KT_SERVICE(OpenHotKeyMenu, void (int));
KT_SERVICE(UpdateMenuInput, int (const InputRecord &, const InputRecord &));
KT_SERVICE(UpdateMenus, void ());
KT_SERVICE(PlaceMenuPartySprites, void ());
KT_SERVICE(UpdateLeaderArrow, void ());
KT_SERVICE(GetMenuCaptureState, int ());
KT_SERVICE(DrawMenus, void (Surface *));
KT_SERVICE(CloseAllMenus, void ());
KT_SERVICE(DrawWindowInfo, void (Surface *, int));

// Front end and towns.
KT_SERVICE(RunOpeningMode, int ());
KT_SERVICE(RunTitleMode, int ());
KT_SERVICE(RunEndingMode, int ());
KT_SERVICE(OpenSettingsWindow, void ());
KT_SERVICE(RunSettingsWindow, int ());
KT_SERVICE(GetSystemWindowAnimLeft, int ());
KT_SERVICE(DrawSettingsWindowInGame, void (Surface *));
KT_SERVICE(ResetFacility, void ());
KT_SERVICE(StartFacility, void (int, int));
KT_SERVICE(RunFacility, int ());
KT_SERVICE(GetFacilityDrawMode, int ());
KT_SERVICE(DrawFacility, void (Surface *));
KT_SERVICE(StartSlotMachine, void (int, int));
KT_SERVICE(RunSlotMachine, int ());
KT_SERVICE(DrawSlotMachineFrame, void (Surface *));
KT_SERVICE(GetCoins, uint32_t ());
KT_SERVICE(SetCoins, void (uint32_t));
KT_SERVICE(AddCoins, uint32_t (uint32_t));
KT_SERVICE(CountEquippedItem, int (int));
KT_SERVICE(IsRaceRunning, int ());
KT_SERVICE(SetRaceRunning, void (int));
// The spelling is a function type that returns a pointer to const, so callers may read the runners
// through it but a service handing out a writable pointer would no longer convert.
KT_SERVICE(GetRaceRunners, const int16_t *());
KT_SERVICE(SetRaceWinner, void (int));
KT_SERVICE(IsRaceBetWon, int ());
KT_SERVICE(GetRacePayout, int ());
KT_SERVICE(GetRaceBet, int ());

#undef KT_SERVICE

// Records and tables.
static_assert(sizeof(MagicRecord) == 168);
// Fixed offsets matter because records are read from files as raw bytes: the InitMagic row writes
// a cost at offsetof(spCost), which is byte 18 of a record, and expects GetMagicMpCost to find it
// there.
static_assert(offsetof(MagicRecord, spCost) == 0x12 && offsetof(MagicRecord, spellClass) == 0x18);
static_assert(std::is_same_v<decltype(MagicRecord::spellClass), int32_t>);
// decltype of the array keeps its length, so this pins the capacity of 64 rows as well as the
// element type. The number of spells in use is a separate count, 38 or 3 in the InitMagic row.
static_assert(std::is_same_v<decltype(MagicTable), MagicRecord[64]>);
// A size of 202 is not a multiple of 4, so the record's alignment is at most 2. A member with
// ordinary 4-byte alignment would round the size up and break this line.
static_assert(sizeof(TechRecord) == 202);
static_assert(offsetof(TechRecord, kind) == 0x13 && offsetof(TechRecord, description) == 0x26);
static_assert(std::is_same_v<decltype(TechTable), TechRecord[128]>);
static_assert(std::is_same_v<decltype(HouseRooms), HouseRoomsRecord>);
static_assert(sizeof(HouseRoomsRecord) == 30);
static_assert(offsetof(HouseRoomsRecord, rooms[1].kind) == 4 && offsetof(HouseRoomsRecord, rooms[6].level) == 26);
static_assert(offsetof(HouseRoomsRecord, houseLevel) == 28);
// The room values must stay signed, since the HouseRooms row stores -1 as the kind of a room that
// is not set.
static_assert(std::is_same_v<decltype(HouseRoom::kind), int16_t> && std::is_same_v<decltype(HouseRoom::level), int16_t>);
static_assert(std::is_same_v<decltype(HouseRoomsRecord::houseLevel), uint16_t>);
static_assert(std::is_same_v<decltype(Coins), uint32_t>);

// A row of a contract table: the service, and what its callers count on, run on fresh state.
struct ContractRow {
  // Shown through SCOPED_TRACE, so a failure inside a row names the service it belongs to. One row
  // may cover several services, listed in the same string.
  const char* service;
  // A fatal ASSERT in here returns from this callable alone, so the rows after it still run. Rows
  // that call non-static fixture members capture this.
  std::function<void()> check;
};

// A fixture whose rows each run on the fixture's fresh state.
template <typename Fixture>
class ContractTable : public Fixture {
 protected:
  // The framework has already called SetUp once when the test body starts, so the first row needs
  // none. After each row the state is torn down and set up again, which leaves the fixture set up
  // after the last row, as the framework's own closing TearDown expects.
  void RunRows(const std::vector<ContractRow>& rows) {
    for (const ContractRow& row : rows) {
      SCOPED_TRACE(row.service);
      row.check();
      // The base is a template parameter, so this-> is needed for the name to be looked up in it.
      // The call is virtual and reaches the TearDown of the most derived fixture.
      this->TearDown();
      this->SetUp();
    }
  }
};

// Sum of the surface's pixels, to tell whether a draw touched it.
uint64_t SurfaceSum(Surface* surface) {
  // The pixels are read as 16-bit values, each weighted by its column plus one, so that moving a
  // pixel sideways changes the sum. The total needs 64 bits: one 640-pixel row of 0xFFFF already
  // gives 65,535 x 205,120, about 13.4 thousand million.
  SurfaceDesc d;
  // A surface that cannot be locked counts as 0. The tests fill the back buffer with a colour
  // before they take the reference sum.
  if (LockSurface(surface, &d) != 0) return 0;
  uint64_t sum = 0;
  const auto* px = static_cast<const uint16_t*>(d.lpSurface);
  // The pitch is in bytes and may be wider than the visible row, so it is halved to step in 16-bit
  // pixels instead of using dwWidth.
  for (int y = 0; y < static_cast<int>(d.dwHeight); ++y)
    for (int x = 0; x < static_cast<int>(d.dwWidth); ++x) sum += px[y * (d.lPitch / 2) + x] * uint64_t(x + 1);
  UnlockSurface(surface);
  return sum;
}

// The open test floor with the walking party, the spell and technique tables, monster kind
// slot 0 and an empty monster-technique table.
class MagicTechServices : public ContractTable<test::PartyTechFixture> {
 protected:
  // The base fixture comes first, because the lines after it change state on top of what it has
  // prepared. A technique or a moving number left from an earlier row would make the next start or
  // end answer differently, so both are cleared here as well as in TearDown.
  void SetUp() override {
    PartyTechFixture::SetUp();
    ResetMonsterTech();
    ClearNumberPopups();
    SetPopupActive(0);
    MonsterKindSlots[0].number = 3;
    SetMaxMonsters(8);
    SetMonsterCount(0);
    for (MonsterTech& t : MonsterTechs) t = {};
    // The count covers the whole table although its records were just zeroed, so technique numbers
    // that select a record find an empty one.
    MonsterTechCount = kMonsterTechCount;
  }
  // The changes made by this fixture are undone before the base takes its own state down. The tint
  // of 100 in each channel is the neutral one: ApplyScreenTint then leaves the base colours as
  // they are.
  void TearDown() override {
    ResetMonsterTech();
    ClearNumberPopups();
    SetPopupActive(0);
    for (MonsterTech& t : MonsterTechs) t = {};
    MonsterTechCount = 0;
    SetScreenTint(100, 100, 100);
    PartyTechFixture::TearDown();
  }
};

TEST_F(MagicTechServices, TheMagicServicesForTheirCallers) {
  RunRows({
      {"InitMagic", [] {
         test::TempGameFolder folder;
         // A used sprite, a used streak and a running cast are left behind on purpose, so that the
         // zeros checked after InitMagic prove that it cleared them.
         EffectSprite[9].used = 1;
         CastStreak[200].used = 1;
         ASSERT_EQ(StartMagicCast(0, 0, 0), 1);
         // Without the files the tables stay as they were (empty at the start), no marker.
         InitMagic();
         EXPECT_EQ(EffectSprite[9].used, 0u);
         EXPECT_EQ(CastStreak[200].used, 0u);  // all 256 streak slots
         EXPECT_EQ(GetCastState(), 0);
         // The folder is still empty here, so this count is the one that was in force before the
         // call, not one read from a file.
         EXPECT_EQ(GetMagicCount(), 38);
         EXPECT_EQ(MagicMarkerPicture.pixels, nullptr);
         // With them: the spells read, the marker loaded.
         std::vector<uint8_t> table(4 + 3 * sizeof(MagicRecord), 0);
         // The file is a 4-byte count followed by the records, low byte first: 4 + 3 x 168 = 508
         // bytes here, with the count 3 in byte 0.
         table[0] = 3;
         // Record 2 begins at 4 + 2 x 168 = 340 and its cost lies 18 bytes further, at byte 358.
         // Using the last record also checks the stride between records.
         table[4 + 2 * sizeof(MagicRecord) + offsetof(MagicRecord, spCost)] = 9;
         folder.Write("DAT/Magic.dat", table);
         folder.Write("grpdata.pac", test::PackWriter().AddEntry("grp005.bmp", test::ObjectPicture()).Build());
         InitMagic();
         EXPECT_EQ(GetMagicCount(), 3);
         EXPECT_EQ(GetMagicMpCost(2), 9);
         EXPECT_NE(MagicMarkerPicture.pixels, nullptr);
       }},
      {"FreeMagic", [] {
         // The marker gets pixels first, so the null pointer afterwards shows that FreeMagic
         // released them.
         AllocImage16(8, 8, &MagicMarkerPicture);
         FreeMagic();
         EXPECT_EQ(MagicMarkerPicture.pixels, nullptr);
       }},
      {"StartMagicCast", [] {
         // The arguments are the kind of caster (0 a roster slot, 1 a monster), its index and the
         // spell number. An answer of 0 means that the cast was refused.
         EXPECT_NE(StartMagicCast(0, 0, 0), 0);  // roster slot 0, type 2: straight to the effect
         EXPECT_EQ(GetCastState(), kCastEffect);
         EXPECT_EQ(StartMagicCast(0, 1, 0), 0);  // another cast runs
         // The cast is dropped before the monster's technique starts, so the refusal that follows
         // can only come from the technique, not from a cast still running.
         ResetMagicCast();
         Foe(4, kLeaderX, Ahead(3));
         StartMonsterTech(4, 40);
         EXPECT_EQ(StartMagicCast(1, 4, 0), 0);  // a monster technique runs
         ResetMonsterTech();
         EXPECT_NE(StartMagicCast(1, 4, 0), 0);  // a monster goes to its effect without a choice
         EXPECT_EQ(GetCastState(), kCastEffect);
         // The cast has begun its effect state, but no target has been entered yet.
         EXPECT_EQ(MagicCast.targetCount, 0);
       }},
      {"StartMagicCastAt", [] {
         Foe(4, kLeaderX, Ahead(3));
         // Type 3 makes a party member choose a place, as the GetMagicPromptId row shows. Here the
         // caller supplies the cell, so the cast goes to its effect at once even with that type.
         Spell(1, 3);
         EXPECT_NE(StartMagicCastAt(1, 4, kLeaderX, kLeaderY, 1), 0);
         EXPECT_EQ(GetCastState(), kCastEffect);
         EXPECT_EQ(MagicCast.caster, 4);
       }},
      {"CastTalismanSpell", [] {
         // The talisman's value is the spell number plus one, with 0 for no talisman: value 1
         // casts spell 0. Value 39 would be spell 38, one past the last of the 38 spells that the
         // InitMagic row counts. Slot 5 has a valid value but no caster.
         const struct {
           int slot, value, answer;
         } cases[] = {{5, 1, 0}, {0, 0, 0}, {0, 1, 1}, {0, 22, 0}, {0, 39, 0}};
         for (const auto& c : cases) {
           SCOPED_TRACE(c.value);
           // The accepted case leaves a cast running, and a running cast refuses the next. Without
           // this reset the cases after it would answer 0 for the wrong reason.
           ResetMagicCast();
           C(0).stats.sp = 50;
           C(0).equipment[kTalismanSlot] = static_cast<int16_t>(c.value);
           // The answer and the cast state must agree: a refused talisman leaves no cast behind.
           EXPECT_EQ(CastTalismanSpell(c.slot), c.answer);
           EXPECT_EQ(GetCastState() != 0, c.answer == 1);
           if (c.answer) {
             EXPECT_EQ(MagicCast.spell, 0);
             EXPECT_EQ(GetCastState(), kCastEffect);  // type 2: state 10
             // The points were set to 50 for this case, so the spell cost 5 and was charged when
             // the cast started, before its effect played.
             EXPECT_EQ(Sp(0), 45);                    // paid at the start
           }
         }
       }},
      {"UpdateMagicCast", [] {
         const MagicCastRecord idle = MagicCast;
         CastTick();
         // Comparing the bytes of the whole record catches a change in a field that no separate
         // check would name.
         EXPECT_EQ(std::memcmp(&idle, &MagicCast, sizeof idle), 0);  // nothing while no cast runs
         Spell(4, 3);
         ASSERT_EQ(StartMagicCast(0, 0, 4), 1);
         CastTick();
         EXPECT_EQ(MagicCast.phase, 1);  // the place choice has begun
       }},
      {"GetCastState", [] {
         EXPECT_EQ(GetCastState(), 0);
         // Type 7 asks for a monster, so the cast waits in that choice instead of going to the
         // effect as type 2 does.
         Spell(4, 7);
         ASSERT_EQ(StartMagicCast(0, 0, 4), 1);
         EXPECT_EQ(GetCastState(), kCastChooseMonster);
       }},
      {"EndMagicCast", [] {
         // The answer tells the caller how the cast ended: 0 still running, 1 finished, 2
         // cancelled.
         const struct {
           int state, answer;
         } cases[] = {{kCastEffect, 0}, {kCastFinished, 1}, {kCastCancelled, 2}};
         for (const auto& c : cases) {
           SCOPED_TRACE(c.state);
           ResetMagicCast();
           C(0).stats.sp = 50;
           // A pose other than idle beforehand, so that the 0 expected after the end is not simply
           // the value the member started with.
           C(0).action = 17;
           ASSERT_EQ(StartMagicCast(0, 0, 0), 1);
           // The state is written directly, which tests the ending without playing the effect or
           // steering a choice through its input.
           MagicCast.state = static_cast<uint8_t>(c.state);
           EXPECT_EQ(EndMagicCast(), c.answer);
           // The state falls back to 0 only together with an answer other than 0. While the effect
           // runs, asking for the end must leave the cast alone.
           EXPECT_EQ(GetCastState(), c.answer ? 0 : c.state);
           if (c.answer) {
             EXPECT_EQ(C(0).action, 0);  // the caster back in its idle pose
           }
         }
         // A monster caster goes back to action state 0.
         ResetMagicCast();
         Foe(4, kLeaderX, Ahead(3)).action = 17;
         ASSERT_EQ(StartMagicCast(1, 4, 0), 1);
         MagicCast.state = kCastFinished;
         EXPECT_EQ(EndMagicCast(), 1);
         EXPECT_EQ(Monsters[4].action, 0);
       }},
      {"DrawMagic", [] {
         ASSERT_EQ(SetupDisplay(nullptr), 1);
         // A colour other than black, so that a stray black pixel would change the sum too.
         FillSurfaceRectRgb(BackBuffer, 0, 0, 640, 480, 30, 60, 90);
         const uint64_t before = SurfaceSum(BackBuffer);
         DrawMagic(BackBuffer);
         EXPECT_EQ(SurfaceSum(BackBuffer), before);  // nothing while no cast runs
         ReleaseDisplay();
       }},
      {"GetMagicPromptId", [] {
         const struct {
           int type, prompt;
         } cases[] = {{2, 0}, {5, kPromptCharacter}, {3, kPromptPlace}, {7, kPromptMonster}};
         for (const auto& c : cases) {
           SCOPED_TRACE(c.type);
           ResetMagicCast();
           // The prompt of the previous case would otherwise remain, and a start that sets none,
           // such as type 2, could not be told from one that does.
           SetMagicPromptId(0);
           C(0).stats.sp = 50;
           Spell(4, c.type);
           ASSERT_EQ(StartMagicCast(0, 0, 4), 1);
           EXPECT_EQ(GetMagicPromptId(), c.prompt);
           // The choices put up cursor and range marks as sprites. They are removed by id, so the
           // next case starts without the marks of this one.
           for (int id = kCursorMarkAnime; id <= kLastMarkAnime; ++id) SPR_DeleteSpriteAnime(id);
         }
       }},
      {"AddMagicRangeMarks", [] {
         // Pillars on every cell: each mark has map objects in front of it.
         test::TempGameFolder folder;
         // The row brings its own picture and animation for the map objects, loaded below into the
         // slot that the map uses for them.
         folder.Write("mapdata.pac", test::PackWriter()
                                         .AddEntry("obj.bmp", test::ObjectPicture())
                                         .AddEntry("obj.msa", test::ObjectAnimations())
                                         .Build());
         ASSERT_GT(SPR_LoadMsa("mapdata.pac", "obj.msa", kMapObjectAnimeSlot, 4192), 0);
         // One 16-bit object number for each cell. The row owns this array: it frees it and sets
         // the pointer back to null at the end, so no later code finds a dangling one.
         FloorMap.objects = static_cast<uint16_t*>(std::calloc(FloorMap.cells, 2));
         for (uint32_t i = 0; i < FloorMap.cells; ++i) FloorMap.objects[i] = test::kPillar;
         // The list is pretended to hold three entries already. The service must append behind
         // them and move the count on, never start again from 0.
         int count = 3;
         AddMagicRangeMarks(&count);
         EXPECT_EQ(count, 3);  // no cast
         for (int type : {3, 7}) {
           SCOPED_TRACE(type);
           ResetMagicCast();
           C(0).stats.sp = 50;
           Spell(4, type);
           ASSERT_EQ(StartMagicCast(0, 0, 4), 1);
           // The marks are sprites, and AddMagicRangeMarks works from where they stand on the
           // screen, so the sprite update has to come between the start of the cast and this call.
           SPR_UpdateSpriteAnimes();  // the marks' sprites placed
           count = 3;
           AddMagicRangeMarks(&count);
           EXPECT_GT(count, 3);  // the marks' pieces, after what the list held
           // The count is also the number of pieces in a list of fixed size, so it must stop at
           // that size even with a pillar on each cell.
           EXPECT_LE(count, kOcclusionPieces);
           // Once the place or monster is chosen and the effect runs, the marks no longer count.
           // The second call must leave the list at the same length.
           MagicCast.state = kCastEffect;
           const int held = count;
           AddMagicRangeMarks(&count);
           EXPECT_EQ(count, held);
           for (int id = kCursorMarkAnime; id <= kLastMarkAnime; ++id) SPR_DeleteSpriteAnime(id);
         }
         // The draw list is emptied before the objects and their pictures go, since its entries
         // were built from them.
         ClearDrawList();
         std::free(FloorMap.objects);
         FloorMap.objects = nullptr;
         SPR_FreeMsa(kMapObjectAnimeSlot, 1);
       }},
      {"FindSpellTargetAmongParty", [] {
         // The monster stands eight cells above the leader in the same column, so there is a
         // straight line between them.
         Foe(4, kLeaderX, kLeaderY - 8);
         MagicTable[0].spellClass = 1;
         MagicTable[0].targetType = 2;
         // The three outputs start at 7, a value the service is not expected to give, so that the
         // 0 and the -1 checked below are known to have been written.
         int x = 7, y = 7, direction = 7;
         EXPECT_NE(FindSpellTargetAmongParty(4, 0, &x, &y, &direction), 0);
         // Direction 0 is down: the monster's y is smaller than the leader's, so the shot travels
         // towards larger y.
         EXPECT_EQ(direction, 0);  // the shot goes down the line to the leader
         MagicTable[0].targetType = 4;
         EXPECT_NE(FindSpellTargetAmongParty(4, 0, &x, &y, &direction), 0);
         EXPECT_EQ(direction, -1);  // around the caster: no cell
         EXPECT_EQ(x, -1);
         EXPECT_EQ(y, -1);
       }},
      {"FindSpellTargetAmongMonsters", [] {
         Foe(4, kLeaderX, kLeaderY - 8);
         Foe(5, kLeaderX, kLeaderY - 16);
         // Monster 4 fights for the party and monster 5 does not, so a possible target exists. The
         // answer 0 therefore comes from the class of the spell and not from an empty floor.
         SetMonsterAllied(4, 1);
         MagicTable[0].spellClass = 2;  // a support spell: no aim among monsters
         int x = 0, y = 0, direction = 0;
         EXPECT_EQ(FindSpellTargetAmongMonsters(4, 0, &x, &y, &direction), 0);
       }},
      {"SetScreenTint, GetScreenTint", [] {
         SetScreenTint(199, 0, 60);
         int r = 0, g = 1, b = 2;
         GetScreenTint(&r, &g, &b);
         EXPECT_EQ(r, 199);
         EXPECT_EQ(g, 0);
         EXPECT_EQ(b, 60);
       }},
      {"ApplyScreenTint, SaveScreenTintBase", [] {
         SetSceneTint(100, 128, 60);
         SPR_SetScreenBright2(128, 64, 200);
         // The colours in force at this moment become the base that ApplyScreenTint scales. The
         // base must be taken before a tint is applied, or the tint would be multiplied in twice.
         SaveScreenTintBase();
         // The tint is a percentage for each channel. The map's 100, 128, 60 become 100 x 50 / 100
         // = 50, 128 x 100 / 100 = 128 and 60 x 199 / 100 = 119, with the fraction dropped.
         SetScreenTint(50, 100, 199);
         ApplyScreenTint();
         int r = 0, g = 0, b = 0;
         GetMapTint(&r, &g, &b);
         EXPECT_EQ(r, 50);
         EXPECT_EQ(g, 128);
         EXPECT_EQ(b, 119);
         SPR_GetScreenBright(&r, &g, &b);
         EXPECT_EQ(r, 64);
         EXPECT_EQ(g, 64);
         // The sprites' base is 128, 64, 200, so blue comes to 200 x 199 / 100 = 398 and is held
         // at 255.
         EXPECT_EQ(b, 255);  // 398 stays white
         SetScreenTint(100, 100, 100);
         ApplyScreenTint();
         GetMapTint(&r, &g, &b);
         EXPECT_EQ(b, 60);  // from the captured base, not from the last applied colours
       }},
  });
}

TEST_F(MagicTechServices, TheTechniqueServicesForTheirCallers) {
  RunRows({
      {"LoadTechCommonAnime", [] {
         test::TempGameFolder folder;
         test::MsaWriter w;
         w.AddImage("none.bmp");
         w.AddPattern({test::MsaPart(8, 8, 4, 4)});
         w.AddAnime({test::MsaShow(0, 4)});
         w.AddAnime({test::MsaShow(0, 4)});
         folder.Write("grpdata.pac", test::PackWriter().AddEntry("grp003.msa", w.Build()).Build());
         // The slot is emptied first, so the two animations counted below must come from the pack
         // written here.
         SPR_FreeMsa(kCommonMarksSlot, 1);
         // A running technique and a running colour fade are set up so that the load can be seen
         // to stop both.
         ASSERT_EQ(StartTech(0, 4), 1);
         StartColourFade(3, {10, 10, 10, 0}, {200, 200, 200, 0}, 8);
         LoadTechCommonAnime();
         EXPECT_EQ(IsTechRunning(), 0);
         EXPECT_EQ(ColourFades[3].active, 0u);
         EXPECT_EQ(Animes[kCommonMarksSlot].animeCount, 2);
         EXPECT_EQ(Animes[kCommonMarksSlot].firstGraphic, kCommonMarksGraphic);
       }},
      {"FreeTechCommonAnime", [] {
         ASSERT_EQ(StartTech(0, 4), 1);
         StartColourFade(0, {10, 10, 10, 0}, {200, 200, 200, 0}, 8);
         FreeTechCommonAnime();
         EXPECT_EQ(IsTechRunning(), 0);
         EXPECT_EQ(ColourFades[0].active, 0u);
         EXPECT_EQ(Animes[kCommonMarksSlot].animeCount, 0);
       }},
      {"IsTechRunning, GetTechId", [] {
         EXPECT_EQ(IsTechRunning(), 0);
         Tech(30, 2, 3, 1);
         ASSERT_EQ(StartTech(1, 30), 1);
         EXPECT_EQ(IsTechRunning(), kTechChooseArea);  // the state byte
         EXPECT_EQ(GetTechId(), 30);
         // Another technique is refused while one runs, so the first has to be dropped before the
         // second start can answer 1.
         AbortTech();
         ASSERT_EQ(StartTech(0, 4), 1);
         EXPECT_EQ(GetTechId(), 4);  // the last started
       }},
      {"GetTechActorAnime", [] {
         EXPECT_EQ(GetTechActorAnime(), -1);
         ASSERT_EQ(StartTech(0, 4), 1);
         EXPECT_EQ(GetTechActorAnime(), -1);  // this technique forces none
       }},
      {"HandleTechInput", [] {
         ASSERT_EQ(StartTech(0, 4), 1);
         // The technique is past any choice, so the press is answered with 1 but must not change
         // anything. The snapshot of the state proves the second half.
         const PartyTechStateRecord before = PartyTechState;
         InputRecord pressed = {};
         pressed.field[0] = 1;
         EXPECT_EQ(HandleTechInput(pressed, pressed), 1);
         EXPECT_EQ(std::memcmp(&before, &PartyTechState, sizeof before), 0);
       }},
      {"UpdateTech", [] {
         // The snapshot covers the whole state, so a counter that advanced without a technique
         // would be noticed.
         const PartyTechStateRecord idle = PartyTechState;
         EXPECT_EQ(TechTick(), 0);
         EXPECT_EQ(std::memcmp(&idle, &PartyTechState, sizeof idle), 0);  // nothing while none runs
         ASSERT_EQ(StartTech(0, 4), 1);
         TechTick();
         EXPECT_EQ(PartyTechState.frameCounter, 1);
       }},
      {"EndTech", [] {
         EXPECT_EQ(EndTech(), 0);  // none runs
         ASSERT_EQ(StartTech(0, 4), 1);
         EXPECT_EQ(EndTech(), 0);  // running
         // The number of ticks is bounded, so a technique that never ends fails the check after
         // the loop instead of hanging the test.
         for (int i = 0; i < 50 && PartyTechState.state != kTechDone; ++i) TechTick();
         ASSERT_EQ(PartyTechState.state, kTechDone);
         int answer = 0;
         // Ending may take several calls after the technique is done, so up to four are made and
         // the loop stops at the first answer that is not 0.
         for (int i = 0; i < 4 && !answer; ++i) answer = EndTech();
         EXPECT_EQ(answer, 1);
         EXPECT_EQ(IsTechRunning(), 0);
         EXPECT_EQ(C(0).action, 0);  // the pose restored
         // A cancelled choice answers 2.
         Tech(30, 2, 3, 1);
         ASSERT_EQ(StartTech(0, 30), 1);
         // The cancelled state is set by hand to reach the second way out: 1 tells of a finished
         // technique, 2 of a choice that was given up.
         PartyTechState.state = kTechCancelled;
         answer = 0;
         for (int i = 0; i < 4 && !answer; ++i) answer = EndTech();
         EXPECT_EQ(answer, 2);
         EXPECT_EQ(IsTechRunning(), 0);
       }},
      {"AbortTech", [] {
         Tech(54, 2, 3, 2);
         ASSERT_EQ(StartTech(1, 54), 1);
         // Id 300 lies within the range of effect sprites that an abort clears, so it stands for
         // what a technique would have left on the screen.
         SPR_SetSpriteAnime(300, 10, 10, kCommonMarksSlot, 0);
         ASSERT_GT(MarkCount(), 0);
         AbortTech();
         EXPECT_EQ(IsTechRunning(), 0);
         EXPECT_EQ(MarkCount(), 0);
         EXPECT_FALSE(Shown(300));  // the effect sprites 227-354
         // The choice was still open, so the abort costs the member nothing: the points are still
         // at 50.
         EXPECT_EQ(Sp(1), 50);
       }},
      {"IsTechPromptShown", [] {
         EXPECT_EQ(IsTechPromptShown(), 0);
         Tech(62, 3, 0, 0, 0, 9);
         ASSERT_EQ(StartTech(0, 62), 1);
         int x = 0, y = 0;
         // The pointer is put slightly above the point where member 1 stands on the screen, and
         // the tick after it lets the choice find the member there. Before that tick no prompt
         // would show.
         GetCharScreenPos(1, &x, &y);
         PointAt(x, y - 8);
         TechTick();
         EXPECT_EQ(IsTechPromptShown(), 1);  // the member choice's marker and prompt
         AbortTech();
         EXPECT_EQ(IsTechPromptShown(), 0);
       }},
      {"DrawTechBackdrop, DrawTechOverlay", [] {
         ASSERT_EQ(SetupDisplay(nullptr), 1);
         FillSurfaceRectRgb(BackBuffer, 0, 0, 640, 480, 30, 60, 90);
         const uint64_t before = SurfaceSum(BackBuffer);
         DrawTechBackdrop(BackBuffer);
         DrawTechOverlay(BackBuffer);
         EXPECT_EQ(SurfaceSum(BackBuffer), before);  // nothing while no technique runs
         ReleaseDisplay();
       }},
      {"DrawEffectPrimitiveLayer", [] {
         ASSERT_EQ(SetupDisplay(nullptr), 1);
         FillSurfaceRectRgb(BackBuffer, 0, 0, 640, 480, 30, 60, 90);
         const uint64_t before = SurfaceSum(BackBuffer);
         DrawEffectPrimitiveLayer(BackBuffer);
         // With no primitive set the layer must leave the surface alone. The same reference sum
         // then serves for the line drawn next.
         EXPECT_EQ(SurfaceSum(BackBuffer), before);
         SetEffectPrimitive(0, 100, 200, 300, 200, 0xFFFF, kPrimitiveSolid);
         DrawEffectPrimitiveLayer(BackBuffer);
         EXPECT_NE(SurfaceSum(BackBuffer), before);  // the line
         // The primitive is kept until it is cleared, not dropped after one drawing, so it is
         // removed before the display goes.
         ClearEffectPrimitive(-1);
         ReleaseDisplay();
       }},
      {"StartMonsterTech", [] {
         Foe(3, 40, 32);
         StartMonsterTech(3, 41);
         EXPECT_EQ(MonsterTechState.step, 1);
         EXPECT_EQ(MonsterTechState.number, 41);
         EXPECT_EQ(MonsterTechState.user, 3);
         EXPECT_EQ(MonsterTechState.userX, 40);
         EXPECT_EQ(MonsterTechState.userY, 32);
         EXPECT_EQ(MonsterTechState.targetCount, 0);
         // The characters of the three field slots are copied when the technique starts. The
         // comparison goes through the slot's character number, which need not equal the slot
         // number.
         for (int s = 0; s < 3; ++s) EXPECT_EQ(MonsterTechState.partySnapshot[s], static_cast<int>(FieldParty[s].character));
         // While one runs another start does nothing.
         Foe(4, 44, 32);
         const MonsterTechStateRecord running = MonsterTechState;
         StartMonsterTech(4, 50);
         EXPECT_EQ(std::memcmp(&running, &MonsterTechState, sizeof running), 0);
         // Below 40 a plain attack, 40-129 a record, 130 and up a spell: each starts.
         for (int number : {5, 129, 150}) {
           // A start is ignored while another technique runs, so without this reset the numbers
           // after the first would never be taken.
           ResetMonsterTech();
           StartMonsterTech(4, number);
           EXPECT_EQ(MonsterTechState.number, number);
           EXPECT_EQ(MonsterTechState.step, 1);
         }
       }},
      {"AddMonsterTechTarget", [] {
         Foe(0, 40, 32);
         StartMonsterTech(0, 43);
         // The targets fill all 32 places with the values 0, 1 and 2 only. The value 5 offered
         // afterwards can therefore be searched for in the whole array to show that it overwrote
         // none.
         for (int i = 0; i < kMaxMonsterTechTargets; ++i) AddMonsterTechTarget(i % 3);
         EXPECT_EQ(MonsterTechState.targetCount, 32);
         AddMonsterTechTarget(5);  // the 33rd is refused
         EXPECT_EQ(MonsterTechState.targetCount, 32);
         for (int32_t t : MonsterTechState.targets) EXPECT_NE(t, 5);
       }},
      {"ApplyMonsterTechEffect", [this] {
         Foe(0, kLeaderX, Ahead(3));
         // Numbers from 40 on select a record by subtracting 40, so 41 uses record 1.
         StartMonsterTech(0, 41);  // record 1: poison
         AddMonsterTechTarget(0);
         Script({99});
         ApplyMonsterTechEffect();
         EXPECT_NE(GetStatus(kWhoCharacter, static_cast<int>(FieldParty[0].character), 200), 0);
       }},
      {"UpdateMonsterTech, EndMonsterTech", [] {
         UpdateMonsterTech();
         EXPECT_EQ(MonsterTechState.step, 0);  // nothing while none runs
         EXPECT_EQ(MonsterTechState.frame, 0);
         Foe(0, 40, 32);
         StartMonsterTech(0, 43);
         EXPECT_EQ(EndMonsterTech(), 0);  // running
         int ended = 0;
         // Updating and asking for the end alternate, as in a frame loop, with a limit of 100
         // frames so that a technique that never finishes fails the test.
         for (int f = 0; f < 100 && !ended; ++f) {
           UpdateMonsterTech();
           ended = EndMonsterTech();
         }
         EXPECT_EQ(ended, 1);
         EXPECT_EQ(MonsterTechState.step, 0);  // reset
         // A moving number holds the end.
         StartMonsterTech(0, 43);
         // A step of -1 marks a technique that has played out. Setting it directly leaves the
         // active popup as the one thing that can hold the end back.
         MonsterTechState.step = -1;
         SetPopupActive(1);
         EXPECT_EQ(EndMonsterTech(), 0);
         SetPopupActive(0);
         EXPECT_EQ(EndMonsterTech(), 1);
         // 104 and 105 take their user away.
         for (int number : {104, 105}) {
           SCOPED_TRACE(number);
           Foe(2, 44, 32);
           StartMonsterTech(2, number);
           MonsterTechState.step = -1;
           EXPECT_EQ(EndMonsterTech(), 1);
           EXPECT_EQ(Monsters[2].active, 0);
         }
       }},
      {"ResetMonsterTech", [] {
         Foe(0, 40, 32);
         StartMonsterTech(0, 43);
         AddMonsterTechTarget(1);
         ResetMonsterTech();
         EXPECT_EQ(MonsterTechState.step, 0);
         // The user falls back to -1 and not to 0, because 0 is the index of a real monster.
         EXPECT_EQ(MonsterTechState.user, -1);
         EXPECT_EQ(MonsterTechState.targetCount, 0);
         StartMonsterTech(0, 44);  // free for the next
         EXPECT_EQ(MonsterTechState.number, 44);
       }},
      {"IsMonsterTechPointless", [] {
         Foe(0, 40, 32);
         // With a maximum of 4, a live count of 3 leaves one place and 4 leaves none. That is what
         // turns the answer for records 5 and 12 from 0 to 1 in the table below.
         SetMaxMonsters(4);
         const struct {
           // A status of -1 means that none is set. Records 6, 33, 36, 37 and 38 become pointless
           // when the monster already has the status belonging to them, for example record 33 with
           // status 7.
           int record, live, status, answer;
         } cases[] = {
             {6, 0, -1, 0}, {6, 0, 0, 1},   {33, 0, -1, 0}, {33, 0, 7, 1}, {36, 0, -1, 0}, {36, 0, 3, 1},
             {37, 0, -1, 0}, {37, 0, 2, 1}, {38, 0, -1, 0}, {38, 0, 4, 1}, {5, 3, -1, 0},  {5, 4, -1, 1},
             {12, 3, -1, 0}, {12, 4, -1, 1}, {20, 0, -1, 1}, {0, 0, -1, 1},
         };
         for (const auto& c : cases) {
           SCOPED_TRACE(testing::Message() << "record " << c.record << " status " << c.status << " live " << c.live);
           // The status of the previous case would otherwise still be on the monster and could
           // decide this one.
           ClearStatusWords(kWhoMonster, 0);
           if (c.status >= 0) SetStatus(kWhoMonster, 0, c.status, 1, 5);
           SetMonsterCount(c.live);
           // Both sides are reduced to yes or no, since the service promises a value other than 0
           // and not exactly 1.
           EXPECT_EQ(IsMonsterTechPointless(0, c.record) != 0, c.answer != 0);
         }
       }},
  });
}

// The menu pictures and a walking party on the tactical floor's scene state 0, no menu open.
class MenuServices : public ContractTable<test::MenuFixture> {
 protected:
  // The base's pictures are kept and the animation file and icon sheets are added to the same
  // pack. System.msa holds exactly one animation, which is the count that the LoadMenuGraphics row
  // expects.
  void AddPictures(test::PackWriter& pack) override {
    MenuFixture::AddPictures(pack);
    test::MsaWriter w;
    w.AddImage("grp004.bmp");
    w.AddPattern({test::MsaPart(8, 8, 4, 4)});
    w.AddAnime({test::MsaShow(0, 4)});
    pack.AddEntry("System.msa", w.Build());
    pack.AddEntry("cons.bmp", test::RingIconsBmp());
    pack.AddEntry("itmmrk.bmp", test::RingIconsBmp());
    pack.AddEntry("menumark.bmp", test::RingIconsBmp());
  }
  // The pack must be written before the sheet is loaded from it, and the sprite system must run
  // before anything places a sprite. Menu state, mouse state and fades are then zeroed, so a row
  // sees only what it opens itself.
  void SetUp() override {
    MenuFixture::SetUp();
    WritePack();  // with this fixture's pictures
    ASSERT_EQ(test::StartSpriteSystem(), 1);
    LoadPackImage("grpdata.pac", "grp004.bmp", &MenuSheet);
    SetGameMode(7);
    SetSceneState(0);
    DungeonView = {};
    ClearMouseRegions();
    MouseState = {};
    MouseRegionState = {};
    // Zero would be a valid region, so after clearing the record the region is set to -1, meaning
    // that the pointer is on none.
    MouseRegionState.region = -1;
    // Field slot 0 gets character 0 with HP 100 of 100 and SP 10 of 10. The life bar rows divide
    // by these maxima.
    Walk(0, 0, 100, 100, 10, 10);
    CharacterTable[0].x = 16;
    CharacterTable[0].y = 12;
    ActingMember = 0;
    ResetFrontEndScenes();
    SetScreenTint(100, 100, 100);
    MenuFade = {};
    MenuCapture = {};
    DebugMode = 0;
  }
  // The menus are closed while their pictures and sprites still exist. The graphics go next, then
  // the sprite system, and the base fixture comes last.
  void TearDown() override {
    CloseAllMenus();
    ResetFrontEndScenes();
    PressedInput = {};
    DebugMode = 0;
    // The ring's icon picture is released separately, ahead of the general call that frees the
    // menu graphics.
    FreeImage(&RingIconPicture);
    FreeMenuGraphics();
    test::StopSpriteSystem();
    SetGameMode(0);
    MenuFixture::TearDown();
  }
  // One menu frame, with field f pressed (-1 none): the input, the animations, the drawing.
  static void Frame(int f = -1) {
    InputRecord pressed = {};
    if (f >= 0) pressed.field[f] = 1;
    // The press is handed over twice, as an argument and in the global record, because code
    // reached from the update may read either. The global is emptied at the end, so a press lasts
    // for one frame.
    PressedInput = pressed;
    UpdateMenuInput({}, pressed);
    UpdateMenus();
    DrawMenus(BackBuffer);
    PressedInput = {};
  }
  // Frames until the condition holds, at most n: how many, -1 when it did not.
  template <typename Done>
  static int FramesUntil(Done done, int n = 60) {
    // The condition is tested after each frame and k starts at 1, so the result counts the frame
    // in which it came true. A condition that already holds still costs one frame.
    for (int k = 1; k <= n; ++k) {
      Frame();
      if (done()) return k;
    }
    return -1;
  }
};

TEST_F(MenuServices, TheMenuServicesForTheirCallers) {
  RunRows({
      {"LoadMenuGraphics", [] {
         // Open windows, a parameter and a drain are left behind first, so that the zeros below
         // show a reset and not just a fresh start.
         MenuWindow[5].open = MenuWindow[23].shown = 1;
         MenuWindow[12].PRM2 = 7;
         LifeBarHpDrain[2] = 99;
         LoadMenuGraphics();
         for (int m = 0; m < kMenuWindowCount; ++m) {
           // The life bars are skipped because the load opens them itself, which is checked
           // separately at the end of the row.
           if (m == kLifeBarMenu) continue;
           EXPECT_EQ(MenuWindow[m].open, 0u) << m;
           EXPECT_EQ(MenuWindow[m].shown, 0u) << m;
         }
         EXPECT_EQ(MenuWindow[12].PRM2, 0);
         EXPECT_EQ(LifeBarHpDrain[2], 0);
         EXPECT_EQ(Animes[kMenuAnimeSlot].animeCount, 1);
         EXPECT_EQ(Animes[kMenuAnimeSlot].firstGraphic, kMenuFirstGraphic);
         for (const ImageRecord* p : {&MenuWindow[kLifeBarMenu].sheet, &MenuSheet, &ConsPicture, &ItemMarkPicture,
                                      &MenuMarkPicture})
           EXPECT_NE(p->pixels, nullptr);
         EXPECT_EQ(IsMenuWindowOpen(kLifeBarMenu), 1u);  // the life bars prepared and opening
       }},
      {"FreeMenuGraphics", [] {
         LoadMenuGraphics();
         // The strip buffer is created by the redraw, not by the load, so this call gives
         // FreeMenuGraphics a buffer to release.
         RedrawLifeBars();
         FreeMenuGraphics();
         for (const ImageRecord* p : {&MenuWindow[kLifeBarMenu].sheet, &MenuSheet, &ConsPicture, &ItemMarkPicture,
                                      &MenuMarkPicture})
           EXPECT_EQ(p->pixels, nullptr);
         EXPECT_EQ(Animes[kMenuAnimeSlot].animeCount, 0);
         EXPECT_EQ(LifeBarBuffer, nullptr);
       }},
      {"RedrawLifeBars", [] {
         RedrawLifeBars();
         ASSERT_NE(LifeBarBuffer, nullptr);
         // Pixels of the key colour are the transparent ones, so anything else in the strip counts
         // as drawn.
         const uint16_t key = LifeBarKeyColour();
         // Counts the drawn pixels in the columns from x0 up to but not including x1, over the
         // full height of the strip.
         auto drawn = [&](int x0, int x1) {
           int n = 0;
           for (int y = 0; y < kLifeBarStripHeight; ++y)
             for (int x = x0; x < x1; ++x) n += LifeBarBuffer[y * kLifeBarStripWidth + x] != key;
           return n;
         };
         EXPECT_GT(drawn(0, 196), 0);                   // slot 0 walks
         EXPECT_EQ(drawn(196, kLifeBarStripWidth), 0);  // slots 1 and 2 are empty
       }},
      {"AddLifeBarDrain", [this] {
         AddLifeBarDrain(0, 10, 0);
         EXPECT_EQ(LifeBarHpDrain[0], 7577);  // 10 x 75,776 / 100
         EXPECT_EQ(LifeBarSpDrain[0], 0);
         AddLifeBarDrain(0, 0, 5);
         // The SP bar has a length of its own, 76,800 units against 75,776 for HP. With a maximum
         // of 10, five points give 5 x 76,800 / 10 = 38,400.
         EXPECT_EQ(LifeBarSpDrain[0], 5 * 76800 / 10);
         AddLifeBarDrain(1, 10, 10);  // an inactive field slot
         EXPECT_EQ(LifeBarHpDrain[1], 0);
         // The slot is active but both maxima are 0, which would be a division by zero if the
         // service did not leave such a member out.
         Walk(2, 4, 0, 0, 0, 0);  // maxima of 0 add nothing
         AddLifeBarDrain(2, 10, 10);
         EXPECT_EQ(LifeBarHpDrain[2], 0);
         EXPECT_EQ(LifeBarSpDrain[2], 0);
       }},
      {"SubLifeBarDrain", [] {
         AddLifeBarDrain(0, 20, 0);
         SubLifeBarDrain(0, 10, 0);
         // Each amount is rounded down on its own: 20 points give 15,155 and 10 give 7,577, which
         // leaves 7,578. Converting the difference of 10 points in one go would give 7,577.
         EXPECT_EQ(LifeBarHpDrain[0], 20 * 75776 / 100 - 10 * 75776 / 100);
         // 50 points are 37,888 units, more than the 7,578 that remain. The drain stops at 0 and
         // does not turn negative.
         SubLifeBarDrain(0, 50, 0);
         EXPECT_EQ(LifeBarHpDrain[0], 0);
         LifeBarHpDrain[1] = 500;
         SubLifeBarDrain(1, 10, 0);  // inactive
         EXPECT_EQ(LifeBarHpDrain[1], 500);
       }},
      {"ToggleLifeBars, IsMenuWindowOpen", [] {
         EXPECT_EQ(IsMenuWindowOpen(kLifeBarMenu), 0u);
         ToggleLifeBars();
         EXPECT_EQ(IsMenuWindowOpen(kLifeBarMenu), 1u);
         EXPECT_EQ(MenuWindow[kLifeBarMenu].PRM3, kLifeBarHiddenY);  // its opening slide starts above
         ToggleLifeBars();
         EXPECT_EQ(IsMenuWindowOpen(kLifeBarMenu), 0u);
       }},
      {"IsMenuActive, GetCurrentMenu", [] {
         EXPECT_EQ(IsMenuActive(), 0);
         EXPECT_EQ(GetCurrentMenu(), -1);
         OpenMenu(kCommandRingMenu);
         // The menu already counts as active and current while its opening animation runs.
         EXPECT_EQ(IsMenuActive(), 1);
         EXPECT_EQ(GetCurrentMenu(), kCommandRingMenu);
         CloseAllMenus();
         EXPECT_EQ(IsMenuActive(), 0);
       }},
      {"OpenMenu", [] {
         OpenMenu(kCommandRingMenu);
         EXPECT_EQ(MenuStack.opening, kCommandRingMenu);
         EXPECT_EQ(MenuStack.stack[0], -1);  // no menu was current: -1 pushed
         OpenMenu(kItemMenu);  // while a menu opens: nothing
         EXPECT_EQ(GetCurrentMenu(), kCommandRingMenu);
         // The depth is the index of the top entry, so 0 means one entry, the -1 pushed by the
         // first OpenMenu. It would be 1 if the refused second call had pushed as well.
         EXPECT_EQ(MenuStack.depth, 0);
         // An opening value of -1 means that the animation has finished. Only then does the next
         // call test the rule about the current menu rather than the one about a menu still
         // opening.
         ASSERT_NE(FramesUntil([] { return MenuStack.opening == -1; }), -1);
         OpenMenu(kCommandRingMenu);  // the current one: nothing
         EXPECT_EQ(MenuStack.depth, 0);
       }},
      {"OpenHotKeyMenu", [] {
         OpenHotKeyMenu(kItemMenu);
         EXPECT_EQ(GetCurrentMenu(), kHotKeyFrameMenu);
         EXPECT_EQ(FramesUntil([] { return MenuStack.current == kItemMenu; }), 18);
         // The frame menu was current when the item menu opened inside it, so it is the entry to
         // which closing the item menu returns.
         EXPECT_EQ(MenuStack.stack[MenuStack.depth], kHotKeyFrameMenu);  // inside menu 17
         OpenHotKeyMenu(kPartyMenu);  // the frame is open: nothing
         EXPECT_EQ(GetCurrentMenu(), kItemMenu);
       }},
      {"UpdateMenuInput", [] {
         OpenMenu(kCommandRingMenu);
         // Input is refused with 0 while the menu is still opening and accepted with 1 afterwards,
         // even when no field is pressed.
         EXPECT_EQ(UpdateMenuInput({}, {}), 0);  // opening
         ASSERT_NE(FramesUntil([] { return MenuStack.opening == -1; }), -1);
         EXPECT_EQ(UpdateMenuInput({}, {}), 1);
       }},
      {"UpdateMenus", [] {
         // A fade from 100 to 40 in 4 steps changes by 15 a step. The first update shows the
         // starting 100 and the second 100 - 15 = 85.
         ASSERT_EQ(StartBrightnessFade(100, 40, 4), 1);
         UpdateMenus();
         UpdateMenus();
         int r = 0, g = 0, b = 0;
         GetScreenTint(&r, &g, &b);
         EXPECT_EQ(r, 85);  // the fade's second step
         OpenMenu(kCommandRingMenu);
         EXPECT_EQ(MenuWindow[kCommandRingMenu].shown, 0u);
         // At most 40 updates are made, and no input or drawing is needed: the opening is driven
         // by UpdateMenus alone.
         for (int i = 0; i < 40 && MenuStack.opening != -1; ++i) UpdateMenus();
         EXPECT_EQ(MenuStack.opening, -1);  // the opening animation ran
         EXPECT_EQ(MenuWindow[kCommandRingMenu].shown, 1u);
       }},
      {"PlaceMenuPartySprites", [] {
         // No menu shows the members' portraits: their sprites stay where they are.
         SPR_SetSpriteAnime(kItemPortraitAnime, 5, 6, kMenuAnimeSlot, 0);
         PlaceMenuPartySprites();
         int x = 0, y = 0, a = 0;
         SPR_GetSpriteAnime(kItemPortraitAnime, &x, &y, &a);
         EXPECT_EQ(x, 5);
         EXPECT_EQ(y, 6);
         // The party menu shown: each roster member's portrait on its card, the chosen one animated.
         test::MsaWriter w;
         w.AddImage("none.bmp");
         w.AddPattern({test::MsaPart(8, 8, 4, 4)});
         w.AddAnime({test::MsaShow(0, 4)});
         // Two animations are needed: the chosen member's portrait uses number 1 and the others
         // number 0.
         w.AddAnime({test::MsaShow(0, 4)});
         const test::Bytes msa = w.Build();
         ASSERT_GT(LoadMsaBuffer(msa.data(), static_cast<uint32_t>(msa.size()), nullptr, 60, 5800), 0);
         CharacterTable[3].present = 1;
         Roster[3] = {1, 3, -1};
         SPR_SetSpriteAnime(kItemPortraitAnime, 5, 6, 60, 0);
         SPR_SetSpriteAnime(kItemPortraitAnime + 3, 5, 6, 60, 0);
         // The window is marked open and shown by hand, which skips its opening and leaves the
         // menu stack untouched.
         MenuWindow[kPartyMenu].open = MenuWindow[kPartyMenu].shown = 1;
         MenuWindow[kPartyMenu].PRM3 = 1;  // the cursor on roster slot 3
         MenuWindow[kPartyMenu].PRM4 = 1;
         PlaceMenuPartySprites();
         SPR_GetSpriteAnime(kItemPortraitAnime, &x, &y, &a);
         EXPECT_EQ(x, 76);
         EXPECT_EQ(y, 104);
         EXPECT_EQ(a, 0);
         SPR_GetSpriteAnime(kItemPortraitAnime + 3, &x, &y, &a);
         // The cards stand in two columns, 280 pixels apart, with rows 110 apart. Roster slot 3 is
         // column 1 of row 1, because 1 x 2 + 1 = 3, so it is moved by one step both ways from
         // slot 0 at 76, 104.
         EXPECT_EQ(x, 76 + 280);
         EXPECT_EQ(y, 104 + 110);
         EXPECT_EQ(a, 1);
         // The window and the sprites were set by hand, so they are cleared by hand, the sprites
         // before the animation slot they refer to.
         MenuWindow[kPartyMenu] = {};
         SPR_DeleteSpriteAnime(kItemPortraitAnime);
         SPR_DeleteSpriteAnime(kItemPortraitAnime + 3);
         SPR_FreeMsa(60, 1);
       }},
      {"UpdateLeaderArrow", [] {
         LeaderArrowPhase = 0;
         UpdateLeaderArrow();
         EXPECT_EQ(LeaderArrowVisible, 1);
         EXPECT_EQ(LeaderArrowPhase, 1);  // it bobs
         OpenMenu(kCommandRingMenu);
         UpdateLeaderArrow();
         EXPECT_EQ(LeaderArrowVisible, 0);  // hidden under the ring
         CloseAllMenus();
         // The menus are closed before the scene state changes, so that this time the state alone
         // hides the arrow.
         SetSceneState(10);
         UpdateLeaderArrow();
         EXPECT_EQ(LeaderArrowVisible, 0);  // and outside scene state 0
         SetSceneState(0);
       }},
      {"GetMenuCaptureState", [] {
         EXPECT_EQ(GetMenuCaptureState(), 0);
         SetMenuCapture(1);
         EXPECT_EQ(GetMenuCaptureState(), 1);
         // A request only marks the capture, 1 to begin and 3 to end. The next drawing carries it
         // out and moves the state on to 2 or back to 0, so a caller has to let one drawing pass.
         DrawMenus(BackBuffer);
         EXPECT_EQ(GetMenuCaptureState(), 2);  // frozen
         SetMenuCapture(0);
         EXPECT_EQ(GetMenuCaptureState(), 3);
         DrawMenus(BackBuffer);
         EXPECT_EQ(GetMenuCaptureState(), 0);
       }},
      {"DrawMenus", [] {
         FillSurfaceRectRgb(BackBuffer, 0, 0, 640, 480, 30, 60, 90);
         const uint64_t empty = SurfaceSum(BackBuffer);
         DrawMenus(BackBuffer);
         EXPECT_EQ(SurfaceSum(BackBuffer), empty);  // nothing open, no arrow
         // The strip has to be drawn once before the bars can show it. The five updates then slide
         // the window down from its hidden position into view.
         RedrawLifeBars();
         ToggleLifeBars();
         for (int i = 0; i < 5; ++i) UpdateMenus();
         DrawMenus(BackBuffer);
         EXPECT_NE(SurfaceSum(BackBuffer), empty);  // the life bars
       }},
      {"CloseAllMenus", [] {
         OpenMenu(kCommandRingMenu);
         ASSERT_NE(FramesUntil([] { return MenuStack.opening == -1; }), -1);
         // The fade has darkened the screen when the menus are closed. CloseAllMenus has to bring
         // the tint back to 100, since no later update of a menu would do it.
         StartBrightnessFade(100, 40, 4);
         for (int i = 0; i < 6; ++i) UpdateMenus();
         CloseAllMenus();
         EXPECT_EQ(GetCurrentMenu(), -1);
         EXPECT_EQ(MenuStack.opening, -1);
         EXPECT_EQ(MenuStack.closing, -1);
         // An empty stack has the depth -1, while 0 already stands for one entry.
         EXPECT_EQ(MenuStack.depth, -1);
         EXPECT_EQ(MenuWindow[kCommandRingMenu].open, 0u);
         int r = 0, g = 0, b = 0;
         GetScreenTint(&r, &g, &b);
         EXPECT_EQ(r, 100);
         EXPECT_EQ(IsMenuActive(), 0);
       }},
      {"DrawWindowInfo", [] {
         FillSurfaceRectRgb(BackBuffer, 0, 0, 640, 480, 0, 0, 0);
         const uint64_t empty = SurfaceSum(BackBuffer);
         DrawWindowInfo(BackBuffer, 100);
         EXPECT_EQ(SurfaceSum(BackBuffer), empty);  // only in the debug mode
         DebugMode = 1;
         DrawWindowInfo(BackBuffer, 100);
         EXPECT_NE(SurfaceSum(BackBuffer), empty);
       }},
  });
}

// A game folder with no pictures, the display, input and mixer, keyboard-and-mouse controls in
// the field mode, and a roster of two.
class FrontEndServices : public ContractTable<::testing::Test> {
 protected:
  // The display, input and sound come up first, since the scenes use them. The town state is
  // zeroed after that and a small company is entered, with the same membership in the roster, the
  // field party and the character table.
  void SetUp() override {
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    ASSERT_EQ(InitInput(3), 1);
    sound = std::make_unique<test::HeadlessSound>();
    SettingsBlock = {};
    SettingsBlock.KeyMode = 3;
    BgmState = {-1, -1, {0, 0, 0}};
    SetGameMode(4);
    ResetFrontEndScenes();
    ResetFacility();
    SlotMachine = {};
    Race = {};
    SetFieldSubState(0);
    ClearInputRecord(&PressedInput);
    ClearParty();
    for (CharacterRecord& c : CharacterTable) c = {};
    // The three values are used, character number and field slot. Character 2 walks in field slot
    // 0, while character 5 in the next line is in the roster but has the field slot -1, so it is
    // not on the field.
    Roster[0] = {1, 2, 0};
    Roster[1] = {1, 5, -1};
    FieldParty[0] = {1, 2, 0};
    CharacterTable[2].present = CharacterTable[5].present = 1;
    CharacterTable[2].fieldSlot = 0;
    CharacterTable[5].fieldSlot = -1;
    // This sets the fixture's own time only. The headless clock takes it over at the first call of
    // Later, which is why some rows begin with Later(0).
    now = 100000;
  }
  void TearDown() override {
    ResetFrontEndScenes();
    ResetFacility();
    // The pictures of an active slot machine must be freed before its record is zeroed, because
    // zeroing would lose track of them.
    if (SlotMachine.active) FreeSlotPictures();
    SlotMachine = {};
    Race = {};
    SetFieldSubState(0);
    // The music is stopped while the sound object still exists. Sound, input and display then go
    // down in the reverse order of their set-up.
    StopBgm();
    platform::headless::Input() = {};
    ClearInputRecord(&PressedInput);
    ClearParty();
    for (CharacterRecord& c : CharacterTable) c = {};
    sound.reset();
    ShutdownInput();
    ReleaseDisplay();
    SetGameMode(0);
    SettingsBlock = {};
  }
  // The clock moved by ms.
  void Later(uint32_t ms) {
    now += ms;
    platform::headless::SetTime(now);
  }
  // One pass with field f pressed (-1 none) through the given entry; its answer.
  template <typename Entry>
  static int Pass(Entry entry, int f = -1) {
    // The entry reads the global pressed record, so the press is placed there and taken away again
    // after the call. Being static, the helper can be used from rows that capture nothing.
    ClearInputRecord(&PressedInput);
    if (f >= 0) PressedInput.field[f] = 1;
    // The mouse is polled before the entry runs, so a scene works with the pointer state of this
    // pass.
    PollMouse();
    UpdateMouseState();
    const int answer = entry();
    ClearInputRecord(&PressedInput);
    return answer;
  }

  // The folder belongs to the fixture object and is not renewed between rows, unlike the state
  // that SetUp prepares. It is declared before the sound, so it is destroyed after it.
  test::TempGameFolder folder;
  // Held by pointer because TearDown destroys it and SetUp makes a new one for each row, within
  // the life of one fixture object.
  std::unique_ptr<test::HeadlessSound> sound;
  uint32_t now = 0;
};

TEST_F(FrontEndServices, TheFrontEndAndTownServicesForTheirCallers) {
  RunRows({
      {"RunOpeningMode", [this] {
         Later(0);
         EXPECT_EQ(RunOpeningMode(), 0);  // the set-up
         Later(17);
         EXPECT_EQ(RunOpeningMode(), 0);
         // The clock does not move between this reading and the next call, so that call comes
         // before the frame is due and must not advance the scene.
         const uint32_t elapsed = SceneState.elapsed;
         EXPECT_EQ(RunOpeningMode(), 0);  // before its next frame time: nothing
         EXPECT_EQ(SceneState.elapsed, elapsed);
         platform::headless::Input().keys[platform::scan::Return] = 0x80;  // held: skips
         // The limit of 2,000 passes turns an opening that cannot be skipped into a failure
         // instead of an endless loop.
         int answer = 0, passes = 0;
         for (; passes < 2000 && !answer; ++passes) {
           Later(17);
           answer = RunOpeningMode();
         }
         EXPECT_NE(answer, 0);
         EXPECT_GT(passes, 60);  // two fades first
       }},
      {"RunTitleMode", [this] {
         // 63 passes of 17 ms take the title about 1.07 s forward, through its intro. The answer
         // -1 means that the title goes on; another value names the way out.
         for (int k = 0; k < 63; ++k) {
           Later(17);
           ASSERT_EQ(RunTitleMode(), -1);
         }
         const struct {
           int key, answer;
         } keys[] = {{9, 1}, {10, 3}, {11, 6}};
         // The offset is added to F1, so 9, 10 and 11 are F10, F11 and F12. After each answer the
         // key is released and one idle pass must give -1 again, which shows that the answer does
         // not stick.
         for (const auto& k : keys) {
           SCOPED_TRACE(k.key);
           platform::headless::Input().vk[platform::vk::F1 + k.key] = 0x80;
           Later(17);
           EXPECT_EQ(RunTitleMode(), k.answer);
           platform::headless::Input().vk[platform::vk::F1 + k.key] = 0;
           Later(17);
           EXPECT_EQ(RunTitleMode(), -1);
         }
         // Left alone past the menu's time limit it fades out and answers the opening.
         Later(60000);
         int answer = -1;
         for (int k = 0; k < 60 && answer == -1; ++k) {
           Later(17);
           answer = RunTitleMode();
         }
         EXPECT_EQ(answer, 1);
       }},
      {"RunEndingMode", [this] {
         Later(0);
         EXPECT_EQ(RunEndingMode(), 0);  // the set-up
         Later(17);
         EXPECT_EQ(RunEndingMode(), 0);
         Later(100000);
         EXPECT_EQ(RunEndingMode(), 0);  // the roll runs
         // The clock has now moved 17 + 100,000 + 57,000 = 157,017 ms since the set-up, just past
         // the 156 s before which a press does not end the roll.
         Later(57000);
         EXPECT_EQ(RunEndingMode(), 0);
         platform::headless::Input().keys[platform::scan::Return] = 0x80;  // past 156 s a press fades out
         int answer = 0, passes = 0;
         for (; passes < 400 && !answer; ++passes) {
           Later(17);
           answer = RunEndingMode();
         }
         EXPECT_NE(answer, 0);
         // More than 128 passes of 17 ms means that the fade lasts over 2.1 s and is not cut short
         // by the held key.
         EXPECT_GT(passes, 128);
       }},
      {"OpenSettingsWindow, RunSettingsWindow, GetSystemWindowAnimLeft", [] {
         EXPECT_EQ(GetSystemWindowAnimLeft(), 9);  // no window
         OpenSettingsWindow();
         EXPECT_EQ(SystemWindow.active, 1);
         EXPECT_EQ(SceneState.step, kSettingsStep);
         // Each frame of the field: the window, then its drawing over the map.
         auto frame = [](int f = -1) {
           // The window is run before it is drawn, and the animation count is read after both, in
           // the order of a frame of the field.
           const int a = Pass(RunSettingsWindow, f);
           DrawSettingsWindowInGame(BackBuffer);
           return a;
         };
         std::vector<int> left;
         for (int k = 0; k < 12; ++k) {
           ASSERT_EQ(frame(), -1);
           left.push_back(GetSystemWindowAnimLeft());
         }
         EXPECT_GT(left.front(), 0);
         EXPECT_EQ(left.back(), 0);  // settled
         // The cancel button starts the closing, which has an animation of its own, so up to 30
         // more frames may pass before the answer is no longer -1.
         int answer = frame(InputButton(2));  // cancel
         for (int k = 0; k < 30 && answer == -1; ++k) answer = frame();
         EXPECT_NE(answer, -1);
         EXPECT_EQ(SystemWindow.active, 0);
         EXPECT_EQ(Pass(RunSettingsWindow), -1);  // no window of kind 5
       }},
      {"DrawSettingsWindowInGame", [] {
         FillSurfaceRectRgb(BackBuffer, 0, 0, 640, 480, 30, 60, 90);
         const uint64_t before = SurfaceSum(BackBuffer);
         DrawSettingsWindowInGame(BackBuffer);
         EXPECT_EQ(SurfaceSum(BackBuffer), before);  // closed: nothing
         OpenSettingsWindow();
         for (int k = 0; k < 12; ++k) Pass(RunSettingsWindow);
         DrawSettingsWindowInGame(BackBuffer);
         EXPECT_NE(SurfaceSum(BackBuffer), before);
       }},
      {"ResetFacility, StartFacility", [] {
         StartFacility(3, 2);
         EXPECT_EQ(Facility.active, 1);
         EXPECT_EQ(Facility.type, 3);
         EXPECT_EQ(Facility.variant, 2);
         EXPECT_EQ(Facility.step, 0);
         EXPECT_EQ(Facility.fade, 0);
         EXPECT_EQ(GetFieldSubState(), 1);  // the facility over the field
         // One pass is run so that ResetFacility meets a facility that has already begun, not just
         // one that was requested.
         RunFacility();
         ResetFacility();
         EXPECT_EQ(Facility.active, 0);
         EXPECT_EQ(Facility.step, 0);
         EXPECT_EQ(Facility.work.pixels, nullptr);
       }},
      {"RunFacility, GetFacilityDrawMode, DrawFacility", [] {
         EXPECT_EQ(RunFacility(), 0);  // none
         FillSurfaceRectRgb(BackBuffer, 0, 0, 640, 480, 30, 60, 90);
         const uint64_t before = SurfaceSum(BackBuffer);
         DrawFacility(BackBuffer);
         EXPECT_EQ(SurfaceSum(BackBuffer), before);  // none open: nothing drawn
         StartFacility(3, 2);  // a save point
         EXPECT_EQ(GetFacilityDrawMode(), 0);
         std::vector<int> modes;
         int answer = 0, frames = 0;
         for (; frames < 300 && !answer; ++frames) {
           // Cancel is pressed only in step 5, where the save point waits for input. In the other
           // steps the pass runs without a press and the facility moves on by itself.
           answer = Pass(RunFacility, Facility.step == 5 ? InputButton(2) : -1);
           // A mode is noted only when it differs from the last one, so the list holds the order
           // of the modes however many frames each of them lasts.
           if (modes.empty() || modes.back() != GetFacilityDrawMode()) modes.push_back(GetFacilityDrawMode());
           if (Facility.step == 5) DrawFacility(BackBuffer);
         }
         EXPECT_EQ(answer, 1);
         EXPECT_EQ(modes, (std::vector<int>{1, 2, 1, 0}));  // over the map, covering it, over it, closed
         EXPECT_NE(SurfaceSum(BackBuffer), before);
         EXPECT_EQ(GetFieldSubState(), 0);
         EXPECT_EQ(RunFacility(), 0);
         // A type without content ends in its first frame.
         for (int type : {4, 5, 12}) {
           StartFacility(type, 0);
           EXPECT_EQ(RunFacility(), 1) << type;
           EXPECT_EQ(Facility.active, 0);
         }
       }},
      {"StartSlotMachine, RunSlotMachine, DrawSlotMachineFrame", [] {
         SetCoins(0);
         StartSlotMachine(5, 0);
         EXPECT_EQ(SlotMachine.machine, 0);
         EXPECT_EQ(SlotMachine.coinsPerPlay, 1);
         EXPECT_EQ(SlotMachine.active, 1);
         EXPECT_EQ(GetFieldSubState(), 3);
         std::vector<int> subStates;
         int answer = 0, frames = 0;
         for (; frames < 600 && !answer; ++frames) {
           // Play state 2 is where the machine waits for the player. The button is pressed in that
           // state only, and with no coins it leads out of the machine.
           answer = Pass(RunSlotMachine, SlotMachine.playState == 2 ? InputButton(1) : -1);  // no coins: leave
           DrawSlotMachineFrame(BackBuffer);
           // The sub-state is noted on change only. It passes from 3 to 4 and back through 3 to 0,
           // so the field has control again when the machine answers 1.
           if (subStates.empty() || subStates.back() != GetFieldSubState()) subStates.push_back(GetFieldSubState());
         }
         EXPECT_EQ(answer, 1);
         EXPECT_EQ(subStates, (std::vector<int>{3, 4, 3, 0}));
         EXPECT_EQ(GetCoins(), 0u);
       }},
      {"GetCoins, SetCoins, AddCoins", [] {
         SetCoins(999990);
         EXPECT_EQ(GetCoins(), 999990u);
         SlotCoinRedraw = 0;
         // 999,990 + 20 would be 1,000,010, so the sum is held at 999,999. The returned value is
         // the new total, not the amount added.
         EXPECT_EQ(AddCoins(20), 999999u);
         EXPECT_EQ(GetCoins(), 999999u);
         EXPECT_EQ(SlotCoinRedraw, 1);  // marked for its display
         SetCoins(5);
         EXPECT_EQ(AddCoins(7), 12u);
       }},
      {"CountEquippedItem", [] {
         CharacterTable[2].equipment[0] = 240;
         CharacterTable[2].equipment[2] = 240;
         CharacterTable[5].equipment[1] = 240;
         CharacterTable[5].equipment[kTalismanSlot] = 240;  // not an equipment slot
         CharacterTable[7].equipment[0] = 240;             // not in the roster
         // Two pieces on character 2 and one on character 5 make 3. Character 5 counts although it
         // has no field slot, since belonging to the roster is what matters.
         EXPECT_EQ(CountEquippedItem(240), 3);
         EXPECT_EQ(CountEquippedItem(241), 0);
       }},
      {"HouseRooms", [] {
         // The company is entered after the reset and not before it, so that the save is made from
         // the members set here.
         ResetGameState();
         Roster[0] = {1, 2, 0};
         FieldParty[0] = {1, 2, 0};
         CharacterTable[2].present = 1;
         CharacterTable[2].fieldSlot = 0;
         CharacterTable[2].stats.level = 1;
         HouseRooms = {};
         // A kind of -1 marks a room without a use. Zero is not the empty value, which is why
         // clearing the record in the line before is not enough.
         for (HouseRoom& r : HouseRooms.rooms) r = {-1, 0};
         HouseRooms.rooms[0] = {kLodgingRoomKind, 2};
         HouseRooms.rooms[6] = {kSmithyRoomKind, 3};
         HouseRooms.houseLevel = 3;
         const HouseRoomsRecord saved = HouseRooms;
         ASSERT_EQ(SaveGame(4), 1);
         // The rooms are zeroed between saving and loading, so the equal bytes at the end can only
         // have come from the file.
         HouseRooms = {};
         ASSERT_EQ(LoadGame(4), 1);
         EXPECT_EQ(std::memcmp(&saved, &HouseRooms, sizeof saved), 0);
       }},
      {"IsRaceRunning, SetRaceRunning", [] {
         EXPECT_EQ(IsRaceRunning(), 0);
         SetRaceRunning(1);
         EXPECT_NE(IsRaceRunning(), 0);
         SetRaceRunning(0);
         EXPECT_EQ(IsRaceRunning(), 0);
       }},
      {"GetRaceRunners", [] {
         // A place without a runner holds -1. The service must pass these on too, as callers walk
         // over the full number of places.
         const int16_t runners[kRacePlaces] = {15, 40, 7, -1, -1};
         std::copy(runners, runners + kRacePlaces, Race.runners);
         const int16_t* got = GetRaceRunners();
         for (int i = 0; i < kRacePlaces; ++i) EXPECT_EQ(got[i], runners[i]) << i;
       }},
      {"SetRaceWinner, IsRaceBetWon, GetRacePayout, GetRaceBet", [] {
         // The odds are in tenths, so 25 pays two and a half times the bet: 7 x 25 / 10 = 17, with
         // the half dropped.
         Race.odds[1] = 25;
         SetRaceBet(1, 7);
         EXPECT_EQ(GetRaceBet(), 7);
         const struct {
           int winner, won, payout;
         } cases[] = {{-1, -1, 7}, {0, 0, 0}, {1, 1, 17}};  // refunded, lost, 7 x 25 / 10
         for (const auto& c : cases) {
           SCOPED_TRACE(c.winner);
           // A winner of -1 stands for a race without a result: the bet counts as neither won nor
           // lost and the stake of 7 comes back. The bet was placed on runner 1, so 0 loses and 1
           // wins.
           SetRaceWinner(c.winner);
           EXPECT_EQ(IsRaceBetWon(), c.won);
           EXPECT_EQ(GetRacePayout(), c.payout);
         }
       }},
  });
}

}  // namespace
}  // namespace kt
