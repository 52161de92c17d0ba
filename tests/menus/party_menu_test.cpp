/*
 * Drives the party menu with simulated keys and pointer, frame by frame, and checks how long it
 * takes to open and close, what it draws, and which characters end up on which card and in which
 * walking slot. The fixture puts three walkers on known places; a test then opens the menu, sends
 * input and compares the roster, the walking slots or single pixels with expected values. Pointer
 * input only reaches the menu when the next Frame runs, so each drag or click is followed by one.
 * The game state is global, so tests with several cases call Fresh before each case.
 */
#include "menus/party_menu.h"

#include <gtest/gtest.h>

#include <functional>

#include "battle/monsters.h"
#include "tests/menus/page_fixture.h"

namespace kt::test {
namespace {

// Adds an idle battle state to the page fixture: no monster is active and ActingMember is -1, so a
// test that needs a monster or a choosing follower sets it itself.
class PartyMenuTest : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    static const int16_t kPlaces[3][3] = {{40, 40, 2}, {40, 36, 4}, {44, 36, 6}};
    for (int s = 0; s < 3; ++s) {
      CharacterTable[s].x = kPlaces[s][0];
      CharacterTable[s].y = kPlaces[s][1];
      CharacterTable[s].direction = kPlaces[s][2];
    }
    for (MonsterRecord& m : Monsters) m.active = 0;
    ActingMember = -1;
  }
  void TearDown() override {
    for (MonsterRecord& m : Monsters) m.active = 0;
    ActingMember = -1;
    PageFixture::TearDown();
  }

 public:
  // The roster slot under the cursor: cards lie two to a row, so column PRM3 = 1 and row PRM4 = 1
  // give slot 3. The helpers are public because the case lambdas call them through a PartyMenuTest
  // reference; a test body belongs to a derived class, which cannot reach protected non-static
  // members that way.
  int Cursor() { return Party().PRM3 + 2 * Party().PRM4; }
  // The roster's characters slot by slot (-1 an empty slot) and who walks, by walking slot.
  static std::vector<int> RosterCharacters() {
    std::vector<int> out;
    for (const RosterSlot& r : Roster) out.push_back(r.used ? static_cast<int>(r.character) : -1);
    return out;
  }
  static std::vector<int> Walkers() {
    std::vector<int> out;
    for (const FieldPartySlot& f : FieldParty)
      if (f.active) out.push_back(static_cast<int>(f.character));
    return out;
  }
  // One frame of carrying on: button 6 is held but not newly pressed, so it keeps up a carry that
  // an earlier frame began. A direction is both held and pressed, which makes the carried card
  // step; -1 sends none.
  void Hold6(int direction = -1) {
    InputRecord held = {}, pressed = {};
    held.field[InputButton(6)] = 1;
    if (direction >= 0) held.field[direction] = pressed.field[direction] = 1;
    Frame(held, pressed);
  }
  // Writes the release of the right button straight into MouseState, which drops a card dragged by
  // the pointer. The caller has to run Frame next for the menu to act on it.
  static void RightRelease(int x, int y) {
    MouseState.x = static_cast<uint32_t>(x);
    MouseState.y = static_cast<uint32_t>(y);
    MouseState.rightPressed = MouseState.leftPressed = 0;
    MouseState.rightReleased = 1;
    UpdateMouseState();
  }
  static void CardPoint(int r, int* x, int* y) {
    *x = (r % 2 ? 324 : 40) + 100;
    *y = 24 + 110 * (r / 2) + 50;
  }
};

TEST_F(PartyMenuTest, OpeningTakesFourteenFramesClosingTwentyAndTheLifeBarsReturnFromTheThirteenth) {
  OpenMenu(kPartyMenu);
  EXPECT_EQ(FramesUntil([this] { return Party().shown == 1; }), 14);
  EXPECT_EQ(MenuWindow[kLifeBarMenu].open, 0u);
  for (int r = 0; r < 5; ++r) EXPECT_NE(PartyCardBuffers[r], nullptr) << r;
  EXPECT_EQ(PartyCardBuffers[5], nullptr);
  // The settled cards are part of the frozen picture; the cursor mark is drawn over the card.
  EXPECT_EQ(Frozen(40 + 2, 24 + 2), PartyCardBuffers[0][2 * kCardW + 2]);
  EXPECT_EQ(SurfacePixel(BackBuffer, 30, 30), IndexColour(kCardCursor));
  // The counts below add up to 20 closing frames: this press's own, 12 until the life bars are
  // open in the thirteenth, and 7 more.
  Press(InputButton(2));
  EXPECT_EQ(MenuStack.closing, kPartyMenu);
  // The press's own frame is the first closing frame.
  EXPECT_EQ(FramesUntil([] { return MenuWindow[kLifeBarMenu].open == 1; }), 12);
  EXPECT_LT(Party().PRM2, 433);
  EXPECT_EQ(FramesUntil([] { return MenuStack.closing == -1; }), 7);
  EXPECT_EQ(PartyCardBuffers[0], nullptr);
  EXPECT_EQ(PartyCardBuffer, nullptr);
}

TEST_F(PartyMenuTest, WithEffectSkipTheMenuOpensInTwoFramesAndClosesInOne) {
  SettingsBlock.EffectSkip = 1;
  OpenMenu(kPartyMenu);
  EXPECT_EQ(FramesUntil([this] { return Party().shown == 1; }), 2);
  // No frame is run after this press, so the checks show that the whole close fits into the
  // press's own frame.
  Press(InputButton(2));
  EXPECT_EQ(MenuStack.closing, -1);
  EXPECT_EQ(Party().shown, 0u);
  EXPECT_EQ(MenuWindow[kLifeBarMenu].open, 1u);
}

TEST_F(PartyMenuTest, TheCursorWrapsOverUsedCardsOnly) {
  OpenParty();
  // Left and right wrap within a row, while up and down stop at the last used card: below card 3
  // there are only empty cards, so the cursor stays on 3. The steps run on from each other, each
  // starting where the one before ended.
  struct Step {
    int direction, cursor;
  };
  // Card 5 and card 6 are empty.
  for (const Step& s : {Step{kInputRight, 1}, Step{kInputRight, 0}, Step{kInputLeft, 1}, Step{kInputDown, 3},
                        Step{kInputDown, 3}, Step{kInputUp, 1}, Step{kInputLeft, 0}, Step{kInputDown, 2},
                        Step{kInputDown, 4}, Step{kInputDown, 4}, Step{kInputUp, 2}}) {
    Press(s.direction);
    EXPECT_EQ(Cursor(), s.cursor) << s.direction;
  }
  // The pointer over a whole card moves the cursor there; Z opens that card's status page.
  Mouse(324 + 100, 24 + 50);
  Frame();
  EXPECT_EQ(Cursor(), 1);
  MouseAway();
  Press(InputButton(1));
  EXPECT_EQ(MenuStack.current, kStatusMenu);
  EXPECT_EQ(Status().PRM1, 1);
}

TEST_F(PartyMenuTest, TheEdgeCasesOfCarryingAndWalking) {
  // setup runs after Fresh and before the menu opens, so the menu starts from the changed state;
  // null means there is nothing to change. act gets the fixture as an argument because a plain
  // function pointer can only hold a lambda without captures.
  struct Case {
    const char* name;
    void (*setup)();
    void (*act)(PartyMenuTest&);
    std::vector<int> roster, walkers;
  };
  const std::vector<int> start = {0, 1, 2, 3, 4, -1, -1, -1};
  const std::vector<Case> cases = {
      {"only slot 0 used: no move, and its portrait cannot make it leave",
       [] {
         for (int r = 1; r < 8; ++r) Roster[r] = {};
         FieldParty[1] = FieldParty[2] = {};
       },
       [](PartyMenuTest& t) {
         t.Press(kInputRight);
         t.Press(kInputDown);
         EXPECT_EQ(t.Cursor(), 0);
         t.Press(InputButton(3));
       },
       {0, -1, -1, -1, -1, -1, -1, -1},
       {0}},
      {"a drop on an empty card changes nothing and ends the carry", nullptr,
       [](PartyMenuTest& t) {
         Mouse(44, 28, false, true);  // the corner box of card 0
         t.Frame();
         EXPECT_EQ(t.Party().STATE, 1u);
         EXPECT_EQ(PartyMenuState.mouseCarry, 1);
         int x = 0, y = 0;
         CardPoint(6, &x, &y);
         RightRelease(x, y);
         t.Frame();
         EXPECT_EQ(t.Party().STATE, 0u);
         EXPECT_EQ(t.Party().PRM5, -1);
       },
       start,
       {0, 1, 2}},
      {"a drop on itself changes nothing", nullptr,
       [](PartyMenuTest& t) {
         Mouse(44, 28, false, true);
         t.Frame();
         RightRelease(140, 74);
         t.Frame();
         EXPECT_EQ(t.Party().STATE, 0u);
       },
       start,
       {0, 1, 2}},
      {"a dragged card dropped on another exchanges them", nullptr,
       [](PartyMenuTest& t) {
         Mouse(328, 138, false, true);  // the corner box of card 3
         t.Frame();
         int x = 0, y = 0;
         CardPoint(0, &x, &y);
         RightRelease(x, y);
         t.Frame();
       },
       {3, 1, 2, 0, 4, -1, -1, -1},
       {3, 1, 2}},
      {"a walker exchanged with a waiting member", nullptr,
       [](PartyMenuTest& t) {
         t.Press(kInputRight);
         InputRecord held = {}, pressed = {};
         held.field[InputButton(6)] = pressed.field[InputButton(6)] = 1;
         t.Frame(held, pressed);
         // A step of a key carry makes the exchange at once, so PRM5, the slot of the carried
         // card, goes from 1 to 3. Character 3 then takes over the place, direction and walking
         // slot 1 of character 1, which gets -1.
         t.Hold6(kInputDown);
         EXPECT_EQ(t.Party().PRM5, 3);
         // Button 6 let go: the carry ends where the card lies.
         t.Frame();
         EXPECT_EQ(t.Party().STATE, 0u);
         EXPECT_EQ(CharacterTable[3].x, 40);
         EXPECT_EQ(CharacterTable[3].y, 36);
         EXPECT_EQ(CharacterTable[3].direction, 4);
         EXPECT_EQ(CharacterTable[3].fieldSlot, 1);
         EXPECT_EQ(CharacterTable[1].fieldSlot, -1);
       },
       {0, 3, 2, 1, 4, -1, -1, -1},
       {0, 3, 2}},
      {"while a follower chooses its action no card is picked up and no portrait works",
       [] {
         SetGameMode(7);
         ActingMember = 1;
       },
       [](PartyMenuTest& t) {
         InputRecord held = {}, pressed = {};
         held.field[InputButton(6)] = pressed.field[InputButton(6)] = 1;
         t.Frame(held, pressed);
         EXPECT_EQ(t.Party().STATE, 0u);
         t.Hold6(kInputDown);
         t.Press(InputButton(3));
         Mouse(60, 60, true);  // card 0's portrait
         t.Frame();
         MouseAway();
       },
       start,
       {0, 1, 2}},
      {"the leader's portrait lets it leave; the knocked-out member cannot join", nullptr,
       [](PartyMenuTest& t) {
         // The cursor starts on card 0, so button 3 works on the leader's portrait. The card stays
         // where it is: leaving changes who walks, not the roster.
         t.Press(InputButton(3));
         Mouse(60, 60 + 220, true);  // card 4's portrait
         t.Frame();
         MouseAway();
       },
       start,
       {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.setup) c.setup();
    OpenParty();
    c.act(*this);
    EXPECT_EQ(RosterCharacters(), c.roster);
    EXPECT_EQ(Walkers(), c.walkers);
  }
}

TEST_F(PartyMenuTest, AnExchangeThatWouldMakeTheFallenMemberWalkIsRefusedWithTheRefusalSound) {
  struct Case {
    const char* name;
    std::function<void(PartyMenuTest&)> act;
    std::vector<int> roster, walkers;
    uint32_t refusals;
  };
  const std::vector<int> start = {0, 1, 2, 3, 4, -1, -1, -1};
  // A whole drag by pointer: right press on one card's corner box, a frame, release over the other
  // card, a frame. Whether the exchange is accepted or refused, the carry must be over afterwards.
  // For card 4 the box is hit at (44, 248).
  const auto drag = [](PartyMenuTest& t, int from, int to) {
    Mouse((from % 2 ? 324 : 40) + 4, 24 + 110 * (from / 2) + 4, false, true);  // the corner box
    t.Frame();
    int x = 0, y = 0;
    CardPoint(to, &x, &y);
    RightRelease(x, y);
    t.Frame();
    EXPECT_EQ(t.Party().STATE, 0u);
    EXPECT_EQ(t.Party().PRM5, -1);
  };
  const std::vector<Case> cases = {
      {"the leader's card dropped on the fallen member's", [=](PartyMenuTest& t) { drag(t, 0, 4); }, start,
       {0, 1, 2}, 1},
      {"the fallen member's card dropped on the leader's", [=](PartyMenuTest& t) { drag(t, 4, 0); }, start,
       {0, 1, 2}, 1},
      {"the fallen member carried up into a walking place",
       [](PartyMenuTest& t) {
         t.Press(kInputDown);
         t.Press(kInputDown);
         ASSERT_EQ(t.Cursor(), 4);
         InputRecord held = {}, pressed = {};
         held.field[InputButton(6)] = pressed.field[InputButton(6)] = 1;
         t.Frame(held, pressed);
         ASSERT_EQ(t.Party().STATE, 1u);
         // Button 6 is still held in this frame, so it is the refusal that ends the carry and not
         // a release.
         t.Hold6(kInputUp);
         EXPECT_EQ(t.Party().STATE, 0u);
         EXPECT_EQ(t.Party().PRM5, -1);
       },
       start, {0, 1, 2}, 1},
      {"the fallen member exchanged with a waiting one still waits", [=](PartyMenuTest& t) { drag(t, 3, 4); },
       {0, 1, 2, 4, 3, -1, -1, -1}, {0, 1, 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    OpenParty();
    Listen("149");
    c.act(*this);
    EXPECT_EQ(RosterCharacters(), c.roster);
    EXPECT_EQ(Walkers(), c.walkers);
    EXPECT_EQ(Heard(), c.refusals);
    EXPECT_EQ(CharacterTable[4].fieldSlot, -1);
  }
}

// Characters 0 and 1 walk, the latter at (40, 36), and its neighbours are tried in turn, 4 apart:
// (40, 40) holds the leader, (36, 40) the monster, and (36, 36) is free. In mode 7 the monster
// blocks its place and the result is 3; in mode 4 it does not count and the result is 2. A result
// of 0 means that there is no place.
TEST_F(PartyMenuTest, AThirdWalkerJoinsAtTheFirstFreeNeighbourOfTheLastFacingIt) {
  for (int mode : {7, 4}) {
    SCOPED_TRACE(mode);
    Fresh();
    SetGameMode(mode);
    ASSERT_EQ(LeaveFieldParty(2), 2);
    // Below the last walker stands the leader; down-left a monster (on a floor only).
    CharacterTable[0].x = 40;
    CharacterTable[0].y = 40;
    Monsters[0] = {};
    Monsters[0].active = 1;
    Monsters[0].x = 36;
    Monsters[0].y = 40;
    int x = 0, y = 0;
    const int d = FindJoinPlace(3, &x, &y);
    if (mode == 7) {
      EXPECT_EQ(d, 3);  // left
      EXPECT_EQ(x, 36);
      EXPECT_EQ(y, 36);
    } else {
      EXPECT_EQ(d, 2);  // down-left: monsters stand only on floors
      EXPECT_EQ(x, 36);
      EXPECT_EQ(y, 40);
    }
    EXPECT_EQ(FindJoinPlace(6, &x, &y), 0);  // an empty slot
    OpenParty();
    // Right to card 1 and down to card 3; the second down finds only empty cards below and stays
    // there.
    for (int k = 0; k < 3; ++k) Press(k == 0 ? kInputRight : kInputDown);
    ASSERT_EQ(Cursor(), 3);
    Press(InputButton(3));
    EXPECT_EQ(Walkers(), (std::vector<int>{0, 1, 3}));
    // On a floor the newcomer stands there facing the last walker; in the field the followers
    // line up behind the leader at once.
    if (mode == 7) {
      // d counts from 1, so d - 1 is the direction from the last walker to the newcomer, and 4
      // more turns it round: d = 3 gives 6.
      EXPECT_EQ(CharacterTable[3].direction, (d + 3) % 8);
      EXPECT_EQ(CharacterTable[3].x, 36);
      EXPECT_EQ(CharacterTable[3].y, 36);
    }
  }
}

TEST_F(PartyMenuTest, TheWalkingMarksAndTheCarriedCardAreDrawnOverTheCards) {
  OpenParty();
  struct Mark {
    int r;
    uint8_t index;
  };
  for (const Mark& m : {Mark{0, kWalkingMark}, Mark{2, kWalkingMark}, Mark{3, kWaitingMark}, Mark{4, kFallenMark}})
    EXPECT_EQ(SurfacePixel(BackBuffer, 52 + 282 * (m.r % 2) + 4, 94 + 110 * (m.r / 2) + 4), IndexColour(m.index))
        << m.r;
  InputRecord held = {}, pressed = {};
  held.field[InputButton(6)] = pressed.field[InputButton(6)] = 1;
  Frame(held, pressed);
  // Carried by keys: drawn 8 pixels right and down of its place.
  EXPECT_EQ(SurfacePixel(BackBuffer, 48 + 2, 32 + 2), PartyCardBuffers[0][2 * kCardW + 2]);
}

TEST_F(PartyMenuTest, InKeyModeOneThePadCarriesAndThePointerDoesNothing) {
  SettingsBlock.KeyMode = 1;
  OpenParty();
  Mouse(60, 60, true);
  Frame();
  EXPECT_EQ(Walkers(), (std::vector<int>{0, 1, 2}));
  InputRecord held = {}, pressed = {};
  held.field[InputButton(6)] = pressed.field[InputButton(6)] = 1;
  Frame(held, pressed);
  Hold6(kInputRight);
  Frame();
  MouseAway();
  EXPECT_EQ(RosterCharacters(), (std::vector<int>{1, 0, 2, 3, 4, -1, -1, -1}));
  EXPECT_EQ(Walkers(), (std::vector<int>{1, 0, 2}));
  SettingsBlock.KeyMode = 3;
}

TEST_F(PartyMenuTest, ARosterSlotHoldingCharacterNineHasNoCard) {
  // Both slots count as used, but 9 and 200 are not numbers of playable characters, so no card
  // buffer is made for them.
  Roster[5] = {1, 9, -1};
  Roster[6] = {1, 200, -1};
  OpenParty();
  EXPECT_EQ(PartyCardBuffers[5], nullptr);
  EXPECT_EQ(PartyCardBuffers[6], nullptr);
  Press(kInputDown);
  Press(kInputDown);
  Press(kInputRight);
  Press(InputButton(3));  // card 5's portrait: no playable character, nothing
  EXPECT_EQ(Walkers(), (std::vector<int>{0, 1, 2}));
  for (int k = 0; k < 5; ++k) Frame();
}

}  // namespace
}  // namespace kt::test
