/*
 * Checks the company's roster, the walking party of up to three and the character records, which
 * point at one another and must agree after each change. Every test starts from the same company
 * of five with three walking; a table of actions then states who walks where afterwards, and a
 * random run mixes joins, departures, swaps, statuses and falls. After each action one checker
 * follows the links in both directions and names the first that does not hold. Cells belong to
 * places in the walking order, not to members, so a reordering moves members between fixed cells.
 */
#include "game/party.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "battle/tactical_frame.h"
#include "engine/sprite_anime.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/status.h"
#include "maps/dungeon_view.h"
#include "tests/game/character_fixture.h"

namespace kt {
namespace {

constexpr int A = 0, B = 1, C = 2, D = 3, E = 4;

// The comparison lets whole positions be checked in one expectation.
struct Cell {
  int x, y;
  bool operator==(const Cell&) const = default;
};

// The company of A, B, C, D, E in roster slots 0-4; A, B and C walk in field slots 0-2 with
// the view scrolled to (10, 20).
class PartyTest : public test::CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    Load();
    // The scroll is set before anyone joins, because joining places members relative to it.
    DungeonView.scrollX = 10;
    DungeonView.scrollY = 20;
    for (int c = 0; c < 5; ++c) AddCharacter(c, 3);
    // Roster slot r has to land in field slot r; the start cells read next rely on that.
    for (int r = 0; r < 3; ++r) ASSERT_EQ(JoinFieldParty(r), r);
    for (int s = 0; s < 3; ++s) start[s] = CellOf(static_cast<int>(FieldParty[s].character));
  }
  static Cell CellOf(int c) { return {CharacterTable[c].x, CharacterTable[c].y}; }
  // The characters of field slots 0-2 (-1 for an inactive slot) and of the used roster slots.
  static std::vector<int> Walkers() {
    std::vector<int> w;
    for (const FieldPartySlot& f : FieldParty) w.push_back(f.active ? static_cast<int>(f.character) : -1);
    return w;
  }
  static std::vector<int> Company() {
    std::vector<int> w;
    for (const RosterSlot& r : Roster)
      if (r.used) w.push_back(static_cast<int>(r.character));
    return w;
  }
  // The links between the roster, the walking party and the records; empty when they hold.
  static std::string Broken() {
    // Used slots must be consecutive from 0: after the first free one, a later used one is a gap.
    bool gap = false;
    for (int r = 0; r < kRosterSlots; ++r) {
      const RosterSlot& slot = Roster[r];
      if (!slot.used) {
        gap = true;
        if (slot.fieldSlot != -1) return "a free roster slot walks";
        // A free slot has nothing more to check, and its character field is not read, as it may
        // hold anything.
        continue;
      }
      if (gap) return "a gap in the roster";
      if (slot.character >= kPlayableCount) return "a roster slot names no character";
      for (int o = 0; o < r; ++o)
        if (Roster[o].character == slot.character) return "a character twice in the roster";
      if (slot.fieldSlot == -1) continue;
      // Must come before the next line, which uses the value as an index.
      if (slot.fieldSlot < 0 || slot.fieldSlot > 2) return "a field slot out of range";
      // The link has to hold both ways: the field slot must be active and name the same character
      // and the same roster slot.
      const FieldPartySlot& f = FieldParty[slot.fieldSlot];
      if (!f.active || f.character != slot.character || f.rosterSlot != static_cast<uint32_t>(r))
        return "a walking roster slot is not named by its field slot";
    }
    bool freeSlot = false;
    for (int s = 0; s < kFieldSlots; ++s) {
      const FieldPartySlot& f = FieldParty[s];
      if (!f.active) {
        freeSlot = true;
        continue;
      }
      if (freeSlot) return "a gap in the walking party";
      // The slot number is unsigned, so an "unset" value of all ones is caught by the first test
      // before it can index the roster.
      if (f.rosterSlot >= kRosterSlots || !Roster[f.rosterSlot].used || Roster[f.rosterSlot].fieldSlot != s)
        return "a field slot names a roster slot that does not walk there";
    }
    // The third side of the link: each record holds the field slot in which its character walks,
    // or -1 if it does not.
    for (int c = 0; c < kPlayableCount; ++c) {
      int walks = -1;
      for (int s = 0; s < kFieldSlots; ++s)
        if (FieldParty[s].active && FieldParty[s].character == static_cast<uint32_t>(c)) walks = s;
      if (CharacterTable[c].fieldSlot != walks) return "record " + std::to_string(c) + " has the wrong field slot";
    }
    return "";
  }

  Cell start[3];
};

TEST_F(PartyTest, JoiningPlacesEachMemberBelowTheViewsTopLeft) {
  EXPECT_EQ(Broken(), "");
  EXPECT_EQ(Walkers(), (std::vector<int>{A, B, C}));
  for (int s = 0; s < 3; ++s) {
    // The view's corner (10, 20) plus (18, 15) gives (28, 35), and each further member stands 4
    // lower, so the third is at y 43.
    EXPECT_EQ(start[s], (Cell{28, 35 + 4 * s})) << s;
    EXPECT_EQ(CharacterTable[s].direction, 0);
    EXPECT_EQ(CharacterTable[s].z, 0);
  }
  EXPECT_EQ(FollowerTrail[2].toX, 28);
  EXPECT_EQ(FollowerTrail[2].fromY, 43);
  // The last one's sprite animation over its base slot, from its graphic run, with its shadow.
  EXPECT_EQ(SprAnimes[2].used, 1);
  // The cell less the scroll, 28 - 10 = 18 and 43 - 20 = 23, times 16 pixels, plus an offset that
  // differs between members: 64 and 48 here, 32 and 16 for the second one.
  EXPECT_EQ(SprAnimes[2].x, 18 * 16 + 64);
  EXPECT_EQ(SprAnimes[2].y, 23 * 16 + 48);
  EXPECT_EQ(SprAnimes[2].dataSlot, 4);
  EXPECT_EQ(MemberNextGraphic[2], 640);
  EXPECT_EQ(IsMemberShadowOn(2), 1);
  EXPECT_EQ(GetMemberShadowTarget(2), 2);
}

TEST_F(PartyTest, CaseTable) {
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<int> walkers, company;
    // Give no cell for an empty field slot: the check takes the walker of the same index as a
    // character number, and -1 is none.
    std::vector<Cell> cells;  // of the walkers, by field slot
  };
  // The cells are copied from start when this array is built, after the first SetUp. The loop runs
  // SetUp again for each case, so the expected cells hold only while it places members the same
  // way each time.
  const Case cases[] = {
      {"a join on a full party is refused",
       [] { EXPECT_EQ(JoinFieldParty(3), -1); },
       {A, B, C}, {A, B, C, D, E}, {start[0], start[1], start[2]}},
      {"the leader leaves",
       [] { EXPECT_EQ(LeaveFieldParty(0), -1); },
       {B, C, -1}, {A, B, C, D, E}, {start[0], start[1]}},
      {"the last leaves and is answered",
       [] { EXPECT_EQ(LeaveFieldParty(2), C); },
       {A, B, -1}, {A, B, C, D, E}, {start[0], start[1]}},
      {"nobody leaves when the others cannot act",
       [] {
         // Setting the status already reorders the party: A goes behind B and C. With C stopped
         // too, B is the only one able to act, so the request to let slot 0 leave is refused.
         SetStatus(kWhoCharacter, A, 206, 1, 0);  // stopped members move behind the others
         SetStatus(kWhoCharacter, C, 201, 1, 0);
         EXPECT_EQ(LeaveFieldParty(0), -1);
       },
       {B, C, A}, {B, C, A, D, E}, {start[0], start[1], start[2]}},
      {"a rotation forward",
       [] { RotateFieldParty(0); },
       {B, C, A}, {B, C, A, D, E}, {start[0], start[1], start[2]}},
      {"a rotation backward",
       [] { RotateFieldParty(1); },
       {C, A, B}, {C, A, B, D, E}, {start[0], start[1], start[2]}},
      {"a stopped member stays where it is",
       [] {
         // With C stopped, the rotation runs over the first two places only, so A and B change
         // places.
         SetStatus(kWhoCharacter, C, 201, 1, 0);
         RotateFieldParty(0);
       },
       {B, A, C}, {B, A, C, D, E}, {start[0], start[1], start[2]}},
      {"the second of five leaves the company",
       [] { RemoveFromRoster(1); },
       {A, C, -1}, {A, C, D, E}, {start[0], start[1]}},
      {"a fallen member is replaced by the reserve in roster order",
       [] {
         CharacterTable[B].action = kActionDown;
         EXPECT_EQ(ReplaceFallenMember(1), -1);
         // The mask has one bit per field slot: C moves up to slot 1 and the reserve D enters slot
         // 2, so 1 << 2 = 4.
         EXPECT_EQ(GetNewMemberMask(), 4u);
       },
       {A, C, D}, {A, B, C, D, E}, {start[0], start[1], start[2]}},
      {"a fallen member with no able reserve",
       [] {
         CharacterTable[B].action = kActionDown;
         // Both reserves are ruled out, D by its status and E by its action, so the place stays
         // empty and the mask 0.
         SetStatus(kWhoCharacter, D, 206, 1, 0);
         CharacterTable[E].action = kActionDying;
         ReplaceFallenMember(1);
         EXPECT_EQ(GetNewMemberMask(), 0u);
       },
       {A, C, -1}, {A, B, C, D, E}, {start[0], start[1]}},
      {"a join at a cell takes its place in roster order",
       [] {
         LeaveFieldParty(0);
         // A returns to slot 0 because it stands first in the roster, and B and C move back one
         // place. The given cell and direction belong to the place newly opened at the end, so
         // they go to C.
         EXPECT_EQ(JoinFieldPartyAt(0, 40, 50, 6), 0);
         EXPECT_EQ(CharacterTable[C].direction, 6);
       },
       {A, B, C}, {A, B, C, D, E}, {start[0], start[1], {40, 50}}},
      {"moving the leader back",
       [] { MoveMemberBack(0); },
       {C, B, A}, {C, B, A, D, E}, {start[0], start[1], start[2]}},
      {"moving the leader back past a helpless last member",
       [] {
         SetStatus(kWhoCharacter, C, 206, 1, 0);
         MoveMemberBack(0);
       },
       {B, A, C}, {B, A, C, D, E}, {start[0], start[1], start[2]}},
      {"a forced swap with a stopped member",
       [] {
         SetStatus(kWhoCharacter, B, 202, 1, 0);  // moves B to slot 2
         // The same swap is refused with a last argument of 0 and carried out with 1. By then the
         // order is A, C, B, so A and B change places.
         EXPECT_EQ(SwapPartyOrder(0, 0, 2, 0), 0);
         EXPECT_EQ(SwapPartyOrder(0, 0, 2, 1), 1);
       },
       {B, C, A}, {B, C, A, D, E}, {start[0], start[1], start[2]}},
      {"joins of slots that cannot walk are refused",
       [] {
         LeaveFieldParty(2);
         // Slot 0 already walks, slot 5 is unused and -1 is no slot. The free place is still there
         // afterwards, as slot 4 then gets it.
         for (int r : {0, 5, 8, -1}) EXPECT_EQ(JoinFieldParty(r), -1) << r;
         EXPECT_EQ(JoinFieldPartyAt(1, 5, 5, 0), -1);
         EXPECT_EQ(JoinFieldParty(4), 2);
       },
       {A, B, E}, {A, B, C, D, E}, {start[0], start[1], start[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.act();
    EXPECT_EQ(Walkers(), c.walkers);
    EXPECT_EQ(Company(), c.company);
    for (size_t s = 0; s < c.cells.size(); ++s) EXPECT_EQ(CellOf(c.walkers[s]), c.cells[s]) << "slot " << s;
    EXPECT_EQ(Broken(), "");
    // Leaving the walking party or the company does not clear a record's present flag.
    for (int ch = 0; ch < 5; ++ch) EXPECT_EQ(CharacterTable[ch].present, 1);
  }
}

TEST_F(PartyTest, TheReplacementFadesInOverSeventeenSteps) {
  CharacterTable[B].action = kActionDown;
  ReplaceFallenMember(1);
  ASSERT_EQ(Walkers(), (std::vector<int>{A, C, D}));
  EXPECT_EQ(SprAnimes[2].mode, 0x800);
  EXPECT_EQ(SprAnimes[2].r, 0);
  // Only the newcomer fades: C, who moved up into slot 1, is drawn in the normal mode.
  EXPECT_EQ(SprAnimes[1].mode, 0);
  SetSceneState(5);
  // Sixteen calls raise the level by 8 each, from 0 to 120. The seventeenth sets 128, returns to
  // the normal mode, clears the mask and the step, and moves the scene from 5 to 13.
  for (int step = 0; step < 16; ++step) {
    FadeInNewMembers();
    EXPECT_EQ(SprAnimes[2].r, 8 * step) << step;
    EXPECT_EQ(GetNewMemberMask(), 4u) << step;
    EXPECT_EQ(GetSceneState(), 5);
  }
  FadeInNewMembers();
  EXPECT_EQ(GetNewMemberMask(), 0u);
  EXPECT_EQ(NewMemberStep, 0);
  EXPECT_EQ(SprAnimes[2].mode, 0);
  EXPECT_EQ(SprAnimes[2].r, 128);
  EXPECT_EQ(GetSceneState(), 13);
}

TEST_F(PartyTest, QueriesAndRefreshes) {
  EXPECT_EQ(FindRosterSlot(C), 2);
  EXPECT_EQ(FindRosterSlot(7), -1);
  EXPECT_EQ(FieldMemberRosterSlot(1), 1);
  EXPECT_EQ(FieldMemberRosterSlot(3), -1);
  EXPECT_EQ(FieldMemberRosterSlot(-1), -1);
  // D is not walking; the question is whether a company member could take a place, which a status
  // such as 206 denies.
  EXPECT_EQ(CanFieldMemberSwap(D), 1);
  SetStatus(kWhoCharacter, D, 206, 1, 0);
  EXPECT_EQ(CanFieldMemberSwap(D), 0);
  EXPECT_EQ(CanFieldMemberSwap(6), 0);  // absent

  CharacterTable[B].x = 33;
  CharacterTable[B].y = 44;
  // The records are changed by hand, and the refresh carries the new cell into the sprite and the
  // trail: (33 - 10) * 16 + 32 = 400 for x.
  RefreshFieldParty();
  EXPECT_EQ(SprAnimes[2].used, 1);
  EXPECT_EQ(SprAnimes[1].x, (33 - 10) * 16 + 32);
  EXPECT_EQ(SprAnimes[1].y, (44 - 20) * 16 + 16);
  EXPECT_EQ(FollowerTrail[1].toX, 33);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(IsMemberShadowOn(r), 1) << r;
  // The member who leaves takes its sprite and shadow with it.
  LeaveFieldParty(2);
  EXPECT_EQ(IsMemberShadowOn(2), 0);
  EXPECT_EQ(SprAnimes[2].used, 0);
  EXPECT_EQ(SprAnimes[kMemberShadowAnime + 2].used, 0);
}

TEST_F(PartyTest, RandomSequencesKeepTheTablesLinked) {
  // A fixed seed makes a failure repeatable with the same build. Several draws stand as arguments
  // of one call, whose order of evaluation C++ leaves open, so another compiler may run another
  // sequence.
  std::mt19937 random(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int run = 0; run < 40; ++run) {
    SetUp();
    for (int step = 0; step < 60; ++step) {
      // The ranges of the operations reach past the valid slots, for instance to -1, so refused
      // calls must leave the tables linked as well.
      const int op = pick(0, 12);
      std::string what = std::to_string(op);
      switch (op) {
        case 0: JoinFieldParty(pick(-1, 8)); break;
        case 1: JoinFieldPartyAt(pick(-1, 8), pick(0, 60), pick(0, 60), pick(0, 7)); break;
        case 2: LeaveFieldParty(pick(-1, 3)); break;
        case 3: ReplaceFallenMember(pick(-1, 3)); break;
        case 4: RemoveFromRoster(pick(-1, 8)); break;
        case 5: SwapPartyOrder(pick(-1, 3), pick(0, 1), pick(-1, 3), pick(0, 1)); break;
        case 6: RotatePartyAndRefresh(pick(0, 1)); break;
        case 7: MoveFallenMemberBack(pick(-1, 3)); break;
        case 8: {
          const int ids[3] = {201, 202, 206};
          SetStatus(kWhoCharacter, pick(0, 7), ids[pick(0, 2)], pick(0, 1), 0);
          break;
        }
        // Writes the action directly, without a call that reorders the party, so members may be
        // down while they still walk.
        case 9: CharacterTable[pick(0, 7)].action = static_cast<int16_t>(pick(0, 1) ? 0 : kActionDown); break;
        case 10: {
          const int c = pick(0, 7);
          // Adds only characters not yet in the company, as the roster may hold each one once.
          if (FindRosterSlot(c) < 0) AddCharacter(c, pick(0, 1) ? -1 : pick(1, 30));
          break;
        }
        case 11: FadeInNewMembers(); break;
        default: TickStatusTurns(); break;
      }
      // Stops at the first broken link, since later steps would run on tables that no longer
      // agree; the message gives run, step and operation.
      ASSERT_EQ(Broken(), "") << "run " << run << " step " << step << " op " << what;
    }
  }
}

}  // namespace
}  // namespace kt
