/*
 * Tests how the graphics of map actors share one pool and how actors are placed on the screen each
 * frame. Small animation files are packed into a temporary folder and loaded into NPC, event and
 * monster banks; the tests then free, reload and overfill the pool and check that the surviving
 * entries move together yet keep drawing the same pieces. The placement tests register a leader,
 * an NPC and an event sprite, move or fade them, and read back the sprite records after
 * PlaceFieldSprites. The pool, the registry and the sprite tables are global, so the fixture
 * clears them before and after each test. The last test compares a drawn scene with a stored
 * picture.
 */
#include "maps/actor_graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "engine/anime.h"
#include "engine/display.h"
#include "engine/draw_image.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "game/actors.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "maps/unit_movement.h"
#include "tests/maps/walk_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::test::WalkFixture;
using Ints = std::vector<int>;

// The first sprite of each kind; unit or slot n uses the first plus n, so NPC unit 2 is sprite
// 109.
constexpr int kNpcSprite = 107, kEventSprite = 171, kMarkSprite = 521;

// parts single-part patterns of 4 x 4 pixels side by side, each animation a loop of two of them;
// the first animations stand still on one pattern.
kt::test::Bytes Strip(int parts, int animes, const char* image = "sheet.bmp") {
  kt::test::MsaWriter msa;
  msa.AddImage(image);
  // The sheet is 256 pixels wide and holds 64 pieces of 4 pixels, so piece 64 starts again at the
  // left edge. This lets a file have 1270 patterns over one small image.
  for (int i = 0; i < parts; ++i) msa.AddPattern({kt::test::MsaPart(4, 4, 2, 3, 4 * (i % 64))});
  for (int a = 0; a < animes; ++a)
    msa.AddAnime({kt::test::MsaRepeat(0), kt::test::MsaShow(a % parts, 4), kt::test::MsaShow((a + 1) % parts, 4),
                  kt::test::MsaRepeatEnd()});
  return msa.Build();
}

kt::test::Bytes Sheet() {
  std::vector<uint8_t> pixels(256 * 4);
  // Pixel values run from 1 to 200, so colour 0 is never used.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(1 + i % 200);
  std::vector<kt::test::Rgb> palette(256);
  // Green falls as red rises and blue stays at 40, so the palette is not grey and a change to grey
  // can be seen.
  for (int i = 0; i < 256; ++i) palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 40};
  return kt::test::MakeBmp8(256, 4, pixels, palette);
}

// NPC animation files "char%02d00.msa" with 10, 5 and 7 graphics (numbers 10, 11, 12), one of
// 16 animations (number 1), the second bank (letter 1), an event animation, the marks, and a
// file as big as the pool.
class ActorGraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kt::test::PackWriter pack;
    pack.AddEntry("sheet.bmp", Sheet())
        .AddEntry("char1000.msa", Strip(10, 2))
        .AddEntry("char1100.msa", Strip(5, 2))
        .AddEntry("char1200.msa", Strip(7, 2))
        .AddEntry("char0100.msa", Strip(16, 16))
        .AddEntry("char0101.msa", Strip(4, 8))
        .AddEntry("event001.msa", Strip(3, 2))
        .AddEntry("Evmark.msa", Strip(8, 22))
        .AddEntry("char9900.msa", Strip(1270, 1))
        .AddEntry("mnsheet.bmp", Sheet())
        .AddEntry("mnst0040.msa", Strip(6, 24, "mnsheet.bmp"))
        .AddEntry("mnst0041.msa", Strip(3, 24, "mnsheet.bmp"));
    folder.Write("grpdata.pac", pack.Build());
    ASSERT_EQ(kt::test::StartSpriteSystem(), 1);
    Clear();
  }
  void TearDown() override {
    // Actors and marks are freed while the sprite system still runs, since it is stopped in the
    // last step.
    kt::FreeAllFieldActors();
    kt::FreeFeelMarks();
    Clear();
    kt::test::StopSpriteSystem();
  }
  static void Clear() {
    // The banks are released before their pool entries are wiped, while the entries still describe
    // what the banks hold.
    for (int e = 0; e < kt::kEventGraphicsEntries; ++e) kt::SPR_FreeMsa(kt::kEventBank + e, 1);
    std::memset(kt::EventGraphicsPool, 0, sizeof kt::EventGraphicsPool);
    kt::EventGraphicsUsed = 0;
    kt::ClearActorRegistry();
    std::memset(kt::NpcSlotUsed, 0, sizeof kt::NpcSlotUsed);
    std::memset(kt::EventSpriteSlotUsed, 0, sizeof kt::EventSpriteSlotUsed);
    std::memset(kt::EventSprite, 0, sizeof kt::EventSprite);
    std::memset(kt::FeelMark, 0, sizeof kt::FeelMark);
    kt::QuakeState = {};
  }

  kt::test::TempGameFolder folder;
  WalkFixture map{60, 60};
};

// An entry as {used, first graphic, count}, the first graphic being counted from the start of the
// pool.
Ints Entry(int e) {
  const kt::EventGraphicsEntry& p = kt::EventGraphicsPool[e];
  return {int(p.used), int(p.first), int(p.count)};
}

// What each graphic of an entry draws: hot spot, size, source position, pixels and palette.
struct Drawn {
  int hotX, hotY, width, height, srcX, srcY;
  const uint8_t* pixels;
  const uint16_t* palette;
  bool operator==(const Drawn&) const = default;
};

// Reads the pieces through the entry's current place in the pool. Two results can therefore be
// compared before and after the entry has moved: equal lists mean that it still draws the same
// pixels with the same palette.
std::vector<Drawn> Pictures(int e) {
  std::vector<Drawn> v;
  const kt::EventGraphicsEntry& p = kt::EventGraphicsPool[e];
  for (uint32_t i = 0; i < p.count; ++i) {
    const kt::Graphic& g = kt::GraphicTable[kt::kEventGraphicsFirst + p.first + i];
    v.push_back({g.hotX, g.hotY, g.width, g.height, g.srcX, g.srcY, g.pixels, g.palette});
  }
  return v;
}

// The same list for a monster bank, found through the animation slot because monster graphics lie
// outside the pool.
std::vector<Drawn> Bank(int slot) {
  std::vector<Drawn> v;
  const kt::Anime& a = kt::Animes[slot];
  for (int i = 0; i < a.graphicCount; ++i) {
    const kt::Graphic& g = kt::GraphicTable[a.firstGraphic + i];
    v.push_back({g.hotX, g.hotY, g.width, g.height, g.srcX, g.srcY, g.pixels, g.palette});
  }
  return v;
}

// A field script loads a monster kind beside the map's NPCs (opcode 0x54, the race): each draws
// its own pieces whichever is loaded, moved or freed first.
TEST_F(ActorGraphicsTest, FieldMonsterKindsAndNpcsKeepTheirOwnGraphics) {
  // NPC slot n uses entries 2n and 2n + 1 for its two banks, so slots 0, 1 and 2 appear below as
  // entries 0, 2 and 4.
  kt::LoadNpcAnime(0, 10, '0', 0, 0);
  kt::LoadNpcAnime(1, 11, '0', 0, 0);
  const auto a = Pictures(0), b = Pictures(2);
  kt::LoadEventMonsterGraphics(5, 0, 0, 0, 0);
  EXPECT_EQ(Pictures(0), a);
  EXPECT_EQ(Pictures(2), b);
  // Monster graphics must start past the end of the pool, or an NPC loaded later could overwrite
  // them.
  EXPECT_GE(kt::Animes[6].firstGraphic, kt::kEventGraphicsFirst + kt::kEventGraphicsMax);
  kt::Monsters[0] = {};
  kt::Monsters[0].active = 1;
  kt::LoadMonsterParts(0, 1);
  const auto body = Bank(6), action = Bank(7);
  ASSERT_EQ(body.size(), 6u);
  ASSERT_EQ(action.size(), 3u);
  // The action file follows the body's 6 graphics directly in the table.
  EXPECT_EQ(kt::Animes[7].firstGraphic, kt::Animes[6].firstGraphic + 6);
  // The monster files use an image of their own, so a pixel pointer shared with the NPC would mean
  // that one had taken the other's pieces.
  for (const Drawn& d : body) EXPECT_NE(d.pixels, a[0].pixels);
  EXPECT_EQ(Pictures(0), a);
  EXPECT_EQ(Pictures(2), b);

  kt::FreeEventGraphics(0, 1);       // B moves down
  kt::LoadNpcAnime(2, 12, '0', 0, 0);  // C after B
  EXPECT_EQ(Pictures(2), b);
  const auto c = Pictures(4);
  EXPECT_EQ(Bank(6), body);
  EXPECT_EQ(Bank(7), action);

  // Freeing the monsters must leave the NPCs alone, including B and C, which have changed places
  // in the pool since the monsters were loaded.
  kt::FreeMonsters();
  EXPECT_EQ(Pictures(2), b);
  EXPECT_EQ(Pictures(4), c);
  EXPECT_EQ(kt::Animes[kt::kEventBank + 2].graphicCount, 5);
  kt::Monsters[0] = {};
}

TEST_F(ActorGraphicsTest, FreedEntriesLeaveNoGapAndAReloadAppendsAfterTheOthers) {
  kt::LoadNpcAnime(0, 10, '0', 0, 0);  // A
  kt::LoadNpcAnime(1, 11, '0', 0, 0);  // B
  kt::LoadNpcAnime(2, 12, '0', 0, 0);  // C
  // 10 + 5 + 7 graphics, laid end to end in the order of loading.
  EXPECT_EQ(kt::EventGraphicsUsed, 22u);
  EXPECT_EQ(Entry(0), (Ints{1, 0, 10}));
  EXPECT_EQ(Entry(2), (Ints{1, 10, 5}));
  EXPECT_EQ(Entry(4), (Ints{1, 15, 7}));
  const auto b = Pictures(2), c = Pictures(4);
  ASSERT_NE(b[0].pixels, nullptr);

  // Freeing A closes the gap of 10: B goes from 10 to 0, C from 15 to 5, and 12 graphics remain in
  // use.
  kt::FreeEventGraphics(0, 1);
  EXPECT_EQ(Entry(0), (Ints{0, 0, 0}));
  EXPECT_EQ(Entry(2), (Ints{1, 0, 5}));
  EXPECT_EQ(Entry(4), (Ints{1, 5, 7}));
  EXPECT_EQ(kt::EventGraphicsUsed, 12u);
  EXPECT_EQ(Pictures(2), b);
  EXPECT_EQ(Pictures(4), c);
  // The animation banks hold absolute indices and must be moved along with the entries. The pool
  // begins at graphic 1152, so C at place 5 is 1157.
  EXPECT_EQ(kt::Animes[kt::kEventBank + 2].firstGraphic, 1152);
  EXPECT_EQ(kt::Animes[kt::kEventBank + 4].firstGraphic, 1157);

  kt::LoadNpcAnime(1, 11, '0', 0, 0);  // B again: freed first, C moves down, B follows C
  EXPECT_EQ(Entry(4), (Ints{1, 0, 7}));
  EXPECT_EQ(Entry(2), (Ints{1, 7, 5}));
  EXPECT_EQ(kt::EventGraphicsUsed, 12u);
  EXPECT_EQ(Pictures(4), c);
}

// 1270 graphics fit after A's 10; after 12 they would reach index 2432 and are refused before
// anything is written.
TEST_F(ActorGraphicsTest, ALoadPastThePoolIsRefusedBeforeAnyEntryIsWritten) {
  kt::LoadNpcAnime(0, 10, '0', 0, 0);
  kt::LoadNpcAnime(1, 99, '0', 0, 0);
  // 10 + 1270 fills the pool to its last graphic, 1280. With 12 others in place the sum would be
  // 1282.
  EXPECT_EQ(Entry(2), (Ints{1, 10, 1270}));
  EXPECT_EQ(kt::EventGraphicsUsed, 1280u);
  kt::FreeEventGraphics(1, 1);

  kt::LoadNpcAnime(1, 11, '0', 0, 0);
  kt::LoadNpcAnime(2, 12, '0', 0, 0);  // 22 in use
  // Copies the unused rest of the pool and 16 graphics beyond its end, so a write on either side
  // of the limit would show in the comparison.
  std::vector<kt::Graphic> before(kt::GraphicTable + 1152 + 22, kt::GraphicTable + 2432 + 16);
  kt::LoadNpcAnime(3, 99, '0', 0, 0);
  EXPECT_EQ(kt::EventGraphicsUsed, 22u);
  // The refused entry is still marked as used, at the place where it would have begun, but with no
  // graphics, so it takes nothing from the pool.
  EXPECT_EQ(Entry(6), (Ints{1, 22, 0}));
  EXPECT_EQ(kt::Animes[kt::kEventBank + 6].animeCount, 0);
  EXPECT_EQ(std::memcmp(before.data(), kt::GraphicTable + 1152 + 22, before.size() * sizeof(kt::Graphic)), 0);
}

// Slots and banks from a script's operands outside their ranges do nothing.
TEST_F(ActorGraphicsTest, SlotsOutsideTheirRangesAreRefused) {
  ASSERT_GT(kt::SPR_LoadMsa("grpdata.pac", "event001.msa", 241, 5304), 0);  // another subsystem's bank
  // Two entries are kept for comparison, since a slot number out of range would most easily reach
  // into an entry that belongs to someone else.
  const kt::EventGraphicsEntry pool[2] = {kt::EventGraphicsPool[0], kt::EventGraphicsPool[127]};
  // NPC slots end at 47 and event animations at 15; 48 and 16 are the first numbers refused.
  for (int n : {-1, 48, 64, 255}) kt::LoadNpcAnime(n, 10, '0', 0, 0);
  for (int m : {-1, 16, 32, 255}) kt::LoadEventAnime(m, 1);
  kt::LoadNpcAnime(0, 10, '0', 2, 0);
  EXPECT_EQ(kt::EventGraphicsUsed, 0u);
  EXPECT_EQ(std::memcmp(&pool[0], &kt::EventGraphicsPool[0], sizeof pool[0]), 0);
  EXPECT_EQ(std::memcmp(&pool[1], &kt::EventGraphicsPool[127], sizeof pool[1]), 0);
  for (int n : {3, 120, -1}) kt::FreeEventGraphics(n, 0);
  for (int kind : {1, 2, 3, 6, -1}) kt::FreeEventGraphics(200, kind);
  // The bank loaded at the start must have survived the calls with numbers out of range.
  EXPECT_GT(kt::Animes[241].animeCount, 0);
  for (int n : {-1, 32, 255}) {
    kt::InitEventSprite(n, 0);
    kt::SetEventSpritePos(n, 1, 2, 3, 4);
  }
  // Here the sprite slot is valid and the animation number, 16, is the first one past the range.
  kt::InitEventSprite(0, 16);
  EXPECT_EQ(kt::EventSprite[0].active, 0u);
  kt::FieldParty[0] = {1, 0, 0};
  WalkFixture::Member(0, 40, 40);
  kt::RegisterPartyActor(125, 0, 0, "a", 1);
  for (int slot : {16, 17, 255, -1}) {
    kt::SetFeel(slot, 125, 0, 0, 0, 3);
    kt::EndFeel(slot);
  }
  // Marks have their sprites from 521 on, so none of the refused slots may have started one.
  for (int id = 521; id < 560; ++id) EXPECT_EQ(kt::SprAnimes[id].used, 0) << id;
  for (int n : {-1, 3, 48}) kt::TintActorGraphic(n, n == 3 ? 0 : 1, 0);
  kt::TintActorGraphic(16, 3, 0);
  kt::SPR_FreeMsa(241, 1);
}

TEST_F(ActorGraphicsTest, AGreyedPaletteStaysGrey) {
  kt::LoadNpcAnime(0, 10, '0', 0, 0);
  kt::LoadEventAnime(2, 1);
  const uint16_t* npc = kt::GraphicTable[1152].palette;
  // The event file was loaded after the NPC's 10 graphics, so its first one is at place 10 of the
  // pool.
  const uint16_t* event = kt::GraphicTable[1152 + 10].palette;
  ASSERT_NE(npc, nullptr);
  ASSERT_NE(event, nullptr);
  // The palettes are copied because tinting changes them in place, which would otherwise change
  // both sides of the comparison.
  const std::vector<uint16_t> original(npc, npc + 256), eventOriginal(event, event + 256);
  kt::TintActorGraphic(0, 1, 0);
  const std::vector<uint16_t> grey(npc, npc + 256);
  EXPECT_NE(grey, original);
  // A second tint with another strength must leave the grey as it is, and the event's palette is
  // untouched by either.
  kt::TintActorGraphic(0, 1, 32);
  EXPECT_EQ(std::vector<uint16_t>(npc, npc + 256), grey);
  EXPECT_EQ(std::vector<uint16_t>(event, event + 256), eventOriginal);
  // Kind 3 addresses event animations, whose entries begin at 96, so animation 2 is entry 98.
  kt::TintActorGraphic(2, 3, 0);  // event animation 2: bank 184
  EXPECT_NE(std::vector<uint16_t>(event, event + 256), eventOriginal);
}

// The end of a script drops the per-event graphics; the end of the map the rest of slots 0-23.
TEST_F(ActorGraphicsTest, FreeingTheEventActorsKeepsTheMapsFirstBanks) {
  for (int n : {0, 23, 24}) {
    kt::LoadNpcAnime(n, 11, '0', 0, 0);
    kt::LoadNpcAnime(n, 11, '0', 1, 0);
  }
  for (int m : {0, 3, 4, 15}) kt::LoadEventAnime(m, 1);
  auto used = [] {
    Ints v;
    // In order: both banks of slots 0, 23 and 24, then event animations 0, 3, 4 and 15. They lie
    // on either side of the limits at slot 24 and at event animation 4.
    for (int e : {0, 1, 46, 47, 48, 49, 96, 99, 100, 111}) v.push_back(int(kt::EventGraphicsPool[e].used));
    return v;
  };
  EXPECT_EQ(used(), (Ints{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  kt::FreeEventActors(0);
  EXPECT_EQ(used(), (Ints{1, 0, 1, 0, 1, 1, 1, 1, 0, 0}));
  // Four NPC banks of 5 graphics and two event animations of 3 are left, 26 in all.
  EXPECT_EQ(kt::EventGraphicsUsed, 5u * 4 + 3 * 2);
  kt::FreeEventActors(1);
  EXPECT_EQ(used(), (Ints{0, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(kt::EventGraphicsUsed, 10u);
  // With everything before it gone, slot 24 has moved to the start of the pool.
  EXPECT_EQ(Entry(48), (Ints{1, 0, 5}));
}

// ---------------------------------------------------------------- the placement

struct Placed {
  int x, y, z, anime, doubleSpeed, bright, mode, layer, disp;
  bool operator==(const Placed&) const = default;
};

void PrintTo(const Placed& p, std::ostream* os) {
  *os << "{" << p.x << "," << p.y << "," << p.z << " anime " << p.anime << " x2 " << p.doubleSpeed << " bright "
      << p.bright << " mode " << p.mode << " layer " << p.layer << " disp " << p.disp << "}";
}

// Brightness is read from the red part alone, so a tint that differed between the colours would
// not show here.
Placed At(int id) {
  const kt::SprAnime& a = kt::SprAnimes[id];
  return {a.x, a.y, a.z, a.animeNo, a.flags & kt::kAnimeDoubleSpeed ? 1 : 0, a.r, a.mode, a.layer, a.disp};
}

// The leader of character 0 at half-cell (40, 40) on bank 0 with its sprite, the scroll at (4, 10);
// actor 5 an NPC of NPC animation slot 0 (16 animations), actor 7 the flag of event animation 0.
class PlacementTest : public ActorGraphicsTest {
 protected:
  void SetUp() override {
    ActorGraphicsTest::SetUp();
    kt::SetGameMode(4);
    ASSERT_GT(kt::SPR_LoadMsa("grpdata.pac", "char0100.msa", 0, 0, 320), 0);
    WalkFixture::Member(0, 40, 40);
    kt::SPR_SetSpriteAnime2(0, 0, 0, 0, 0, 0);
    kt::RegisterPartyActor(125, 0, 0, "a", 1);
    kt::FieldScroll = {4, 10, 0, 0, 0};
    kt::LoadNpcAnime(0, 1, '0', 0, 0);
    kt::LoadEventAnime(0, 1);
    kt::LoadFeelMarks();
    kt::RegisterNpc(5, 0, 256, "npc", 2);
    kt::RegisterEventSprite(7, 0);
    kt::SetUnitPos(5, 200, 160, 0, 0);
    kt::SetUnitPos(7, 100, 120, 6, 1);
  }
  void TearDown() override {
    kt::SPR_DeleteSpriteAnime(0);
    kt::SPR_FreeMsa(0, 1);
    kt::SetGameMode(0);
    ActorGraphicsTest::TearDown();
  }
  static kt::CharacterRecord& Leader() { return kt::CharacterTable[0]; }
  // NPC unit n has character record 8 + n, so actor 5, registered as unit 0, is record 8.
  static kt::CharacterRecord& Npc() { return kt::CharacterTable[8]; }
};

TEST_F(PlacementTest, WalkingShowsTheDirectionPlusEightAndRunningDoublesTheSpeed) {
  const struct {
    // The expected animation is the direction, 3, for standing and 3 + 8 = 11 for walking. Action
    // 28 counts as standing for the leader but as walking for an NPC, which is why the NPC's check
    // departs from the table.
    int action, speed, want, doubleSpeed;
  } cases[] = {{0, 2, 3, 0}, {4, 2, 11, 0}, {5, 16, 11, 1}, {6, 2, 3, 0}, {28, 2, 3, 0}, {26, 2, 11, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    Leader().direction = 3;
    Leader().action = static_cast<int16_t>(c.action);
    kt::PlaceFieldSprites();
    EXPECT_EQ(At(0).anime, c.want);
    EXPECT_EQ(At(0).doubleSpeed, c.doubleSpeed);
    // An NPC: walking by its action, double speed above speed 7; action 28 walks.
    Npc().direction = 3;
    Npc().action = static_cast<int16_t>(c.action);
    kt::Movement[8].speed = static_cast<int16_t>(c.speed);
    kt::PlaceFieldSprites();
    EXPECT_EQ(At(kNpcSprite).anime, c.action == 28 ? 11 : c.want);
    EXPECT_EQ(At(kNpcSprite).doubleSpeed, c.speed > 7 && c.action != 0 && c.action != 6 ? 1 : 0);
  }
  // A unit walking its path in the field frame steps through the walking animation.
  Npc().action = 0;
  char path[] = "r4";
  // Four frames at speed 2 take the NPC 8 pixels to the right, from 200 to 208. It faces direction
  // 6 on the way, so the animation is 6 + 8 = 14.
  kt::SetUnitMove(5, 0, 0, 0, 7, 2, path);
  std::vector<int> animes;
  for (int f = 0; f < 4; ++f) {
    kt::UpdateUnitMovement(8, 1);
    kt::PlaceFieldSprites();
    animes.push_back(At(kNpcSprite).anime);
  }
  EXPECT_EQ(animes, (std::vector<int>{14, 14, 14, 14}));
  EXPECT_EQ(Npc().x * 8 + Npc().offsetX, 208);
}

TEST_F(PlacementTest, AUnitInTheShadeIsDimmedUntilItStepsOut) {
  // Half-cell (24, 20) lies in cell (13, 11); the shade covers cells 10-15.
  WalkFixture::Event(10, 10, 15, 15, 0x20);
  kt::SetUnitPos(5, 24 * 8, 20 * 8, 0, 0);
  kt::PlaceFieldSprites();
  EXPECT_EQ(At(kNpcSprite).bright, 80);
  // The placement sets and clears the shade flag of an NPC by its position, whereas a member's
  // flag is read as the walk left it.
  EXPECT_NE(Npc().fieldUnit & kt::kStepShade, 0);
  kt::SetUnitPos(5, 60 * 8, 20 * 8, 0, 0);
  kt::PlaceFieldSprites();
  EXPECT_EQ(At(kNpcSprite).bright, 128);
  EXPECT_EQ(Npc().fieldUnit & kt::kStepShade, 0);
  // The walk marks a member's shade in its step flags.
  Leader().fieldUnit = kt::kStepShade;
  kt::PlaceFieldSprites();
  EXPECT_EQ(At(0).bright, 80);
  Leader().fieldUnit = 0;
  kt::PlaceFieldSprites();
  EXPECT_EQ(At(0).bright, 128);
}

TEST_F(PlacementTest, AnAppearanceFadesInOver30FramesAdditively) {
  kt::SetAnimeDisp(5, 0);
  EXPECT_EQ(Npc().present, 0);
  // Over 30 frames the brightness in frame f, counted from 0, is (f + 1) * 128 / 30, rounded down:
  // 4 in the first, 64 in the fifteenth and 128 in the last. The blend is additive for those
  // frames and normal again afterwards.
  kt::SetUnitDel(5, 30, 1);
  std::vector<int> bright;
  for (int f = 0; f < 32; ++f) {
    kt::UpdateUnitMovement(8, 1);
    kt::PlaceFieldSprites();
    EXPECT_EQ(Npc().present, 1) << f;
    EXPECT_EQ(At(kNpcSprite).disp, 1) << f;
    bright.push_back(At(kNpcSprite).bright);
    if (f < 30) { EXPECT_EQ(At(kNpcSprite).mode, 0x800) << f; }
  }
  EXPECT_EQ(bright[0], 1 * 128 / 30);
  EXPECT_EQ(bright[14], 15 * 128 / 30);
  EXPECT_EQ(bright[29], 128);
  EXPECT_EQ(bright[31], 128);
  EXPECT_EQ(At(kNpcSprite).mode, 0);
  EXPECT_EQ(kt::Movement[8].mode, kt::kMoveNone);
  EXPECT_EQ(kt::IsMonsterShadowOn(0), 1);
  // Disappearing: from 128 down, then gone from the map.
  kt::SetUnitDel(5, 4, 0);
  // Over 4 frames a quarter of 128 goes each time: 96, 64, 32, 0. The fifth value is the restored
  // brightness of a sprite that is no longer shown.
  bright.clear();
  for (int f = 0; f < 5; ++f) {
    kt::UpdateUnitMovement(8, 1);
    kt::PlaceFieldSprites();
    bright.push_back(At(kNpcSprite).bright);
  }
  EXPECT_EQ(bright, (std::vector<int>{96, 64, 32, 0, 128}));  // the last frame hidden
  EXPECT_EQ(Npc().present, 0);
  EXPECT_EQ(At(kNpcSprite).disp, 0);
}

TEST_F(PlacementTest, AMarkOverAMemberIsPlacedLikeOneOverAnNpc) {
  // Both units stand on the same pixel, one placed in pixels and the other by half-cell and
  // offset, so their marks can be compared as a whole.
  kt::SetUnitPos(5, 40 * 8 + 3, 40 * 8 + 5, 0, 0);
  Leader().offsetX = 3;
  Leader().offsetY = 5;
  kt::SetFeel(0, 125, -4, 8, 1, 3);
  kt::SetFeel(1, 5, -4, 8, 1, 3);
  kt::PlaceFieldSprites();
  const Placed overMember = At(kMarkSprite), overNpc = At(kMarkSprite + 1);
  EXPECT_EQ(overMember, overNpc);
  EXPECT_EQ(overMember.x, At(kNpcSprite).x - 4);
  EXPECT_EQ(overMember.y, At(kNpcSprite).y);
  // The given height of 8 ends up as z 28, while y stays that of the unit, so the mark's height is
  // not mixed into its place on the ground.
  EXPECT_EQ(overMember.z, 28);
  EXPECT_EQ(overMember.layer, 128);
  EXPECT_EQ(kt::SprAnimes[kMarkSprite].dataSlot, kt::kFeelMarkBank);
  // The NPC's priority carries over to its mark; the member's mark stays on layer 128.
  kt::SetAnimePri(5, 140);
  kt::SetAnimePri(125, 150);
  kt::PlaceFieldSprites();
  EXPECT_EQ(At(kMarkSprite + 1).layer, 140);
  EXPECT_EQ(At(kNpcSprite).layer, 140);
  EXPECT_EQ(At(kMarkSprite).layer, 128);
  EXPECT_EQ(At(0).layer, 150);
  // Closing: animation + 11.
  kt::EndFeel(1);
  kt::PlaceFieldSprites();
  EXPECT_EQ(At(kMarkSprite + 1).anime, 12);
  EXPECT_EQ(At(kMarkSprite).anime, 1);
}

// Every sprite's screen position is recomputed from the scroll and the shake in every frame.
TEST_F(PlacementTest, EveryPositionFollowsTheScrollAndTheShake) {
  kt::SetFeel(0, 5, 0, 0, 0, 3);
  const int ids[] = {0, kNpcSprite, kEventSprite, kMarkSprite};
  kt::PlaceFieldSprites();
  // The leader at half-cell (40, 40) under the scroll (4, 10): (320 - 32 + 32, 320 - 80 + 16).
  EXPECT_EQ((Ints{At(0).x, At(0).y}), (Ints{320 - 32 + 32, 320 - 80 + 16}));
  // The event sprite at (100, 120) comes to 100 - 32 + 32 = 100 and 120 - 80 + 16 = 56, by the
  // same rule as the leader; its z stays 6.
  EXPECT_EQ((Ints{At(kEventSprite).x, At(kEventSprite).y, At(kEventSprite).z, At(kEventSprite).anime}),
            (Ints{100, 56, 6, 1}));
  std::vector<Ints> first;
  for (int id : ids) first.push_back({At(id).x, At(id).y});
  const struct {
    int scrollX, scrollY, subX, subY, quakeX, quakeY;
  } cases[] = {{5, 10, 0, 0, 0, 0}, {4, 12, 3, 5, 0, 0}, {4, 10, 0, 0, 6, -4}, {0, 0, 7, 1, -3, 2}};
  for (const auto& c : cases) {
    kt::FieldScroll = {c.scrollX, c.scrollY, c.subX, c.subY, 0};
    kt::QuakeState.offsetX = static_cast<int16_t>(c.quakeX);
    kt::QuakeState.offsetY = static_cast<int16_t>(c.quakeY);
    kt::PlaceFieldSprites();
    // A scroll unit is 8 pixels and moves the picture the other way, while the shake is added as
    // it is. For scroll (4, 12) with remainder (3, 5) the shift is -3 and -16 - 5 = -21.
    const int dx = -(c.scrollX - 4) * 8 - c.subX + c.quakeX, dy = -(c.scrollY - 10) * 8 - c.subY + c.quakeY;
    for (size_t k = 0; k < std::size(ids); ++k)
      EXPECT_EQ((Ints{At(ids[k]).x, At(ids[k]).y}), (Ints{first[k][0] + dx, first[k][1] + dy})) << ids[k];
  }
}

// A follower stands a pixel higher on the screen per field slot, and lifted by 4 after a slope step.
TEST_F(PlacementTest, FollowersAndSlopeStepsAreOffset) {
  WalkFixture::Member(1, 40, 40);
  kt::SPR_SetSpriteAnime2(1, 0, 0, 0, 0, 0);
  kt::CharacterTable[1].fieldUnit = kt::kStepSlope;
  kt::CharacterTable[1].z = 8;
  kt::PlaceFieldSprites();
  EXPECT_EQ(At(1).y, At(0).y - 1);
  // The slope adds 4 to the member's own z of 8. It goes into z and leaves y alone, so the step of
  // one pixel per slot still holds.
  EXPECT_EQ(At(1).z, 12);
  kt::SPR_DeleteSpriteAnime(1);
}

// A damaged or missing NPC animation leaves the NPC registered and drawn as nothing.
TEST_F(ActorGraphicsTest, AnNpcWithoutItsAnimationIsRegisteredAndDrawsNothing) {
  kt::test::PackWriter pack;
  kt::test::Bytes damaged = Strip(4, 4);
  damaged.resize(damaged.size() - 7);
  pack.AddEntry("sheet.bmp", Sheet()).AddEntry("char0200.msa", damaged);
  // This pack replaces the one from SetUp. File 2 is cut short by 7 bytes and file 3 is not in it,
  // so the loop covers a damaged file and an absent one.
  folder.Write("grpdata.pac", pack.Build());
  kt::SetGameMode(4);
  for (int number : {2, 3}) {
    SCOPED_TRACE(number);
    kt::LoadNpcAnime(0, number, '0', 0, 0);
    // The entry counts as used but holds no graphics.
    EXPECT_EQ(Entry(0), (Ints{1, 0, 0}));
    kt::RegisterNpc(5, 0, 256, "npc", 1);
    EXPECT_EQ(kt::ResolveActorId(5), 8);
    kt::SetUnitPos(5, 100, 100, 0, 0);
    char path[] = "R2";
    kt::SetUnitMove(5, 0, 0, 0, 7, 2, path);
    for (int f = 0; f < 8; ++f) {
      kt::UpdateUnitMovement(8, 1);
      kt::PlaceFieldSprites();
      kt::SPR_UpdateSpriteAnimes();
    }
    // The walk goes on without pictures: 8 frames at speed 2 lead from 100 to 116.
    EXPECT_EQ(kt::CharacterTable[8].x * 8 + kt::CharacterTable[8].offsetX, 116);
    EXPECT_EQ(kt::SPR_GetSpriteAnimePartCount(kNpcSprite), 0);
    // Actor 5 is taken out so that the next pass can register the same number again.
    kt::UnregisterActor(5);
  }
  kt::SetGameMode(0);
}
}  // namespace

namespace {

// Three NPCs drawn over a grey ground: in the shade, in the open, and halfway through an additive
// fade-in; a mark over the leader and one over the NPC in the open.
TEST_F(PlacementTest, TheShadeTheFadeAndTheMarksAreDrawn) {
  WalkFixture::Event(10, 10, 15, 15, 0x20);
  kt::RegisterNpc(6, 0, 256, "b", 1);
  kt::RegisterNpc(8, 0, 256, "c", 1);
  kt::SetUnitPos(5, 24 * 8, 20 * 8, 0, 0);  // NPC unit 0 in the shade
  kt::SetUnitPos(6, 40 * 8, 20 * 8, 0, 0);  // unit 1 in the open
  kt::SetUnitPos(8, 56 * 8, 20 * 8, 0, 0);  // unit 2 fading in
  kt::SetUnitPos(125, 0, 0, 0, 0);
  // The leader's half-cell is set by hand, which puts it below the row of NPCs and keeps its mark
  // clear of them.
  Leader().x = 40;
  Leader().y = 30;
  kt::SetAnimeDisp(8, 0);
  kt::SetUnitDel(8, 30, 1);
  // Half of the 30 frames are run for record 10, NPC unit 2, which leaves it at a brightness of
  // 64.
  for (int f = 0; f < 15; ++f) kt::UpdateUnitMovement(10, 1);
  kt::SetFeel(0, 125, 0, 8, 2, 3);
  kt::SetFeel(1, 6, 0, 8, 2, 3);
  kt::PlaceFieldSprites();
  kt::SPR_UpdateSpriteAnimes();
  EXPECT_EQ(At(kNpcSprite).bright, 80);
  EXPECT_EQ(At(kNpcSprite + 1).bright, 128);
  EXPECT_EQ(At(kNpcSprite + 2).bright, 15 * 128 / 30);
  EXPECT_EQ(At(kNpcSprite + 2).mode, 0x800);

  kt::Surface* s = kt::SystemWorkSurface;
  kt::FillSurfaceRectRgb(s, 0, 0, 640, 480, 96, 96, 96);
  // Sprites are sent to the work surface for this test and back to the back buffer after the
  // picture has been taken, so later drawing is not diverted.
  kt::SPR_SetSpriteSurface(s);
  kt::SPR_DrawSprites();
  kt::SurfaceDesc d;
  ASSERT_EQ(kt::LockSurface(s, &d), 0);
  // The pitch is given in bytes and a pixel takes two, so half of it steps one row down. The
  // picture is built before the unlock, while the pixel pointer still holds.
  const int pitch = d.lPitch / 2;
  const uint16_t* pixels = static_cast<const uint16_t*>(d.lpSurface);
  // The units at screen x 192, 320 and 448, y 96; the leader at (320, 176), the marks 36 higher.
  const kt::test::RgbPicture p = kt::test::PictureFrom16(pixels + 40 * pitch + 160, pitch, 320, 240);
  kt::UnlockSurface(s);
  kt::SPR_SetSpriteSurface(kt::BackBuffer);
  EXPECT_TRUE(kt::test::MatchesStoredPicture(p, std::string(KT_SOURCE_DIR) + "/tests/maps/field_actors.png",
                                             std::string(KT_BINARY_DIR) + "/field_actors_actual.png"));
}

}  // namespace
