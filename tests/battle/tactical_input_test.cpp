/*
 * Drives the tactical mode's field control through PadFieldControl for keys and buttons and
 * MouseFieldControl for the pointer, and checks what they leave in shared globals. A call reads
 * the input, the acting member and the scene state, and answers with a new scene state, a
 * requested step, a cursor shape or a changed facing. The states met include 0 for waiting, 1 for
 * a turn, 2 for a step, 9 for an attack and 19 for opening a chest. These globals outlast a call,
 * so cases reset them before the next input. FieldCommand then carries out a requested turn.
 */
#include "battle/tactical_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/mouse.h"
#include "tests/battle/turns_fixture.h"

namespace kt::test {
namespace {

// The cursor's twenty shapes defined, so that the control's choice shows.
class Input : public PartyTurnsFixture {
 protected:
  void SetUp() override {
    PartyTurnsFixture::SetUp();
    const int32_t frame[1][4] = {{0, 0, 24, 24}};
    for (int i = 0; i < kCursorShapes; ++i) DefineCursorShape(i, 0, 0, 1, frame, 1);
    SelectCursorShape(kCursorPointer);
  }
  void TearDown() override {
    ClearCursorShapes(-1);
    PartyTurnsFixture::TearDown();
  }
};

// Directions run clockwise from down: 0 down, 1 down-left, 2 left, 3 up-left, 4 up, 5 up-right, 6
// right, 7 down-right.
constexpr int kUp = 4, kLeft = 2, kRight = 6, kUpLeft = 3;

// Replaces the whole held record, so an empty list lets go of everything; the pressed record keeps
// what an earlier Press put there.
void Hold(std::initializer_list<int> fields) {
  HeldInput = {};
  for (int f : fields) HeldInput.field[f] = 1;
}
void Press(std::initializer_list<int> fields) {
  PressedInput = {};
  for (int f : fields) PressedInput.field[f] = 1;
}

// The pointer (dx, dy) tiles from the acting member as the control measures it: positive dx left
// of it, positive dy above it.
void Pointer(int slot, int dx, int dy, bool left) {
  const CharacterRecord& m = CharacterTable[FieldParty[slot].character];
  // The view starts at pixel (32, 16) with 16-pixel cells, and + 8 aims at a cell's middle. With
  // the leader at x 60 and scrollX 42, dx = 6 gives 32 + 16 * 12 + 8 = 232.
  const int mx = 32 + 16 * (m.x - DungeonView.scrollX - dx) + 8;
  const int my = 16 + 16 * (m.y - DungeonView.scrollY - dy) + 8;
  MouseState.leftHeld = left ? 1 : 0;
  MouseState.rightPressed = 0;
  MouseFieldControl(mx, my);
}
// The pointer over a map cell.
void PointAt(int x, int y, bool left) {
  MouseState.leftHeld = left ? 1 : 0;
  MouseState.rightPressed = 0;
  MouseFieldControl(32 + 16 * (x - DungeonView.scrollX) + 8, 16 + 16 * (y - DungeonView.scrollY) + 8);
}

TEST_F(Input, HeldArrowsGiveTheStepDirection) {
  const int U = kInputUp, D = kInputDown, L = kInputLeft, R = kInputRight;
  struct Case {
    const char* name;
    std::vector<int> held;
    int wantStep;  // direction + 1
    int wantScene;
  };
  // The step is stored as direction + 1, which leaves 0 for no step: up and left is direction 3,
  // so 4. Up held together with down counts as up.
  const Case cases[] = {
      {"up and left", {U, L}, 4, 2},   {"up and right", {U, R}, 6, 2}, {"up", {U}, 5, 2},
      {"up and down", {U, D}, 5, 2},   {"down and left", {D, L}, 2, 2}, {"down and right", {D, R}, 8, 2},
      {"left", {L}, 3, 2},             {"right", {R}, 7, 2},           {"nothing", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSceneState(0);
    // Without this the last row could read its 0 wrongly from the step of the row before.
    RequestedStep = {};
    HeldInput = {};
    for (int f : c.held) HeldInput.field[f] = 1;
    PressedInput = {};
    PadFieldControl();
    EXPECT_EQ(GetStepDirection(), c.wantStep);
    EXPECT_EQ(GetSceneState(), c.wantScene);
    EXPECT_EQ(RequestedStep.turnOnly, 0u);
  }
}

TEST_F(Input, ButtonFourTurnsAndFollowersOnlyTurnOrPass) {
  // Button 4 with a direction turns the leader in place.
  Hold({kInputLeft, InputButton(4)});
  PadFieldControl();
  EXPECT_EQ(GetSceneState(), 1);
  EXPECT_EQ(RequestedStep.turnOnly, 1u);
  // The control has only requested the turn; this call changes the facing, leaves the cell as it
  // was and returns the state to 0.
  FieldCommand();
  EXPECT_EQ(C(0).direction, kLeft);
  EXPECT_EQ(C(0).x, kLeaderX);
  EXPECT_EQ(GetSceneState(), 0);

  // A follower with a direction turns.
  RequestedStep = {};
  // The fixture starts with -1, the whole party led by the leader; a slot number here means that
  // member acts alone.
  ActingMember = 1;
  Hold({kInputRight});
  PadFieldControl();
  EXPECT_EQ(GetSceneState(), 1);
  EXPECT_EQ(RequestedStep.turnOnly, 1u);

  // The leader acting alone (its own action done already) cannot step.
  RequestedStep = {};
  SetSceneState(0);
  // Right is still held from the follower's case, so the refusal shows as state 0 with no step
  // direction.
  ActingMember = 0;
  PadFieldControl();
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(GetStepDirection(), 0);

  // Button 2 while a follower acts ends the party's turn; for the leader it runs.
  SetSceneState(0);
  ActingMember = 1;
  ActedFlags[0] = 1;
  Hold({InputButton(2)});
  PadFieldControl();
  EXPECT_EQ(GetSceneState(), 12);
  // Ending the turn restores -1 and clears the acted flags, so the Shift case below is the leader
  // moving with the party again.
  EXPECT_EQ(ActingMember, -1);
  EXPECT_EQ(ActedFlags[0], 0u);
  SetSceneState(0);
  Hold({kInputUp});
  KeyBuffer[0x36] = 0x80;  // right Shift
  PadFieldControl();
  // The fixture's reset does not touch KeyBuffer, so the key has to be released here.
  KeyBuffer[0x36] = 0;
  EXPECT_EQ(RequestedStep.run, 1u);
  EXPECT_EQ(GetSceneState(), 2);
}

TEST_F(Input, TheDecideButtonAttacksOrOpensTheChestInFront) {
  Press({InputButton(1)});
  PadFieldControl();
  EXPECT_EQ(GetSceneState(), 9);

  SetSceneState(0);
  C(0).direction = kUp;
  // Blocks are 4 cells wide: the chest at (60, 53) lies in the block of cells 60-63 by 52-55,
  // directly above the leader's.
  Block(kLeaderX, kLeaderY - 4, 0x40);
  TreasureChest[0] = {1, static_cast<int16_t>(kLeaderX), static_cast<int16_t>(kLeaderY - 4), 0, 0, 5, -1};
  PadFieldControl();
  EXPECT_EQ(GetSceneState(), 19);
  EXPECT_EQ(TreasureChest[0].state, 2);
  // Only in state 0.
  SetSceneState(10);
  DecideInFront(1, 1);
  EXPECT_EQ(GetSceneState(), 10);
}

TEST_F(Input, AConfusedLeaderStepsAndFacesWhereTheDrawSays) {
  SetStatus(kWhoCharacter, 0, 203, 1, 3);
  // A status that stops a member moves it behind the others, so the column is rebuilt to make
  // character 0 the leader again.
  Regroup(3);
  // The scripted draw replaces the held direction: up alone would give step 5, the draw of 6 gives
  // 7.
  platform::ScriptRandomMod({6});
  Hold({kInputUp});
  PadFieldControl();
  EXPECT_EQ(GetStepDirection(), 7);  // direction 6
  EXPECT_EQ(GetSceneState(), 2);

  SetSceneState(0);
  RequestedStep = {};
  platform::ScriptRandomMod({1});
  Hold({});
  Press({InputButton(1)});
  PadFieldControl();
  EXPECT_EQ(GetSceneState(), 9);
  EXPECT_EQ(C(0).direction, 1);
}

TEST_F(Input, PadLayoutsSwapTheJoystickButtonsOnly) {
  InputRecord in = {}, out = {};
  // Each button carries its own number, so an output value names the input button it came from.
  for (int n = 1; n <= 10; ++n) in.field[InputButton(n)] = static_cast<uint32_t>(n);
  in.field[kInputUp] = 77;
  struct Case {
    uint32_t device, layout;
    // Read by position: in layout 2 the third entry is 6, so button 3 takes what physical button 6
    // holds.
    std::vector<uint32_t> want;  // buttons 1-10
  };
  const Case cases[] = {
      {3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {1, 1, {3, 2, 1, 6, 5, 4, 7, 8, 9, 10}},
      {1, 2, {1, 2, 6, 3, 5, 4, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    SettingsBlock.KeyMode = c.device;
    SettingsBlock.PadConfig = c.layout;
    out = {};
    ApplyPadLayout(in, &out);
    std::vector<uint32_t> got;
    for (int n = 1; n <= 10; ++n) got.push_back(out.field[InputButton(n)]);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(out.field[kInputUp], 77u);
  }
  // Layout 1 on the joystick: the physical button 3 decides.
  SettingsBlock.KeyMode = 1;
  SettingsBlock.PadConfig = 1;
  Hold({});
  Press({InputButton(3)});
  PadFieldControl();
  EXPECT_EQ(GetSceneState(), 9);
  // On the keyboard the same button is the talisman, which has nothing to cast.
  SettingsBlock.KeyMode = 3;
  SetSceneState(0);
  // The press of button 3 is still in the record; only the device has changed, and with it whether
  // the layout applies.
  PadFieldControl();
  EXPECT_EQ(GetSceneState(), 0);
}

TEST_F(Input, ThePointerGivesTheDirectionAndTheArrow) {
  struct Case {
    const char* name;
    int dx, dy;
    int wantStep;    // on a click, direction + 1
    int wantCursor;  // while hovering
    bool wantRun;
  };
  // A walking arrow's shape number equals its direction, and a run arrow adds the direction to
  // kCursorRunArrow. To the left, 9 tiles walk and 10 run; downwards, 8 already run.
  const Case cases[] = {
      {"left", 6, 2, 3, 2, false},
      {"up", 2, 6, 5, 4, false},
      {"up-left", 3, 3, 4, 3, false},
      {"right", -6, -1, 7, 6, false},
      {"down-left", 4, -3, 2, 1, false},
      {"up-right", -3, 4, 6, 5, false},
      {"on the member", 1, 1, 0, kCursorPointer, false},
      {"far left runs", 10, 0, 3, kCursorRunArrow + 2, true},
      {"far down runs", 0, -8, 1, kCursorRunArrow + 0, true},
      {"nine tiles still walks", 9, 0, 3, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSceneState(0);
    RequestedStep = {};
    // Hovering first also lets go of the button, so the next call is a fresh press and not a hold,
    // which on the member would start turning it.
    Pointer(0, c.dx, c.dy, false);
    EXPECT_EQ(CurrentCursorShape, c.wantCursor);
    Pointer(0, c.dx, c.dy, true);
    EXPECT_EQ(GetStepDirection(), c.wantStep);
    EXPECT_EQ(GetSceneState(), c.wantStep ? 2 : 0);
    EXPECT_EQ(RequestedStep.run != 0, c.wantRun);
  }
  // A pointer left of the view's edge: the shift rounds towards minus infinity.
  SetSceneState(0);
  RequestedStep = {};
  MouseState.leftHeld = 0;
  // Pixel 20 is 12 short of the view's edge: -12 >> 4 is -1, where a division by 16 would give 0.
  // The y of 248 is the leader's own row.
  MouseFieldControl(20, 16 + 16 * 14 + 8);
  MouseState.leftHeld = 1;
  MouseFieldControl(20, 16 + 16 * 14 + 8);
  EXPECT_EQ(GetStepDirection(), kLeft + 1);
}

TEST_F(Input, AClickOnAMonsterInReachAttacksAndOutOfReachSteps) {
  PutMonster(0, kLeaderX - 4, kLeaderY - 4);
  // The pointer is on the cell above the monster's own, (56, 52) for a monster at (56, 53), still
  // within its block.
  PointAt(kLeaderX - 4, kLeaderY - 5, false);
  EXPECT_EQ(CurrentCursorShape, kCursorAttack);
  PointAt(kLeaderX - 4, kLeaderY - 5, true);
  EXPECT_EQ(GetSceneState(), 9);
  EXPECT_EQ(C(0).direction, kUpLeft);
  EXPECT_EQ(GetStepDirection(), 0);

  // Two blocks away it is a step towards it.
  SetSceneState(0);
  PutMonster(0, kLeaderX - 8, kLeaderY - 8);
  PointAt(kLeaderX - 8, kLeaderY - 9, false);
  EXPECT_NE(CurrentCursorShape, kCursorAttack);
  PointAt(kLeaderX - 8, kLeaderY - 9, true);
  EXPECT_EQ(GetSceneState(), 2);
  EXPECT_EQ(GetStepDirection(), kUpLeft + 1);

  // A spear reaches it.
  SetSceneState(0);
  RequestedStep = {};
  // Reach 2 spans the two blocks to the monster, so the click that just gave a step now attacks.
  Weapon(30, 14, 2, 0);
  C(0).equipment[kWeaponSlot] = 30;
  PointAt(kLeaderX - 8, kLeaderY - 9, false);
  PointAt(kLeaderX - 8, kLeaderY - 9, true);
  EXPECT_EQ(GetSceneState(), 9);
}

TEST_F(Input, HoldingTheButtonOnTheMemberTurnsIt) {
  Pointer(0, 0, 0, false);
  Pointer(0, 0, 0, true);  // the press
  EXPECT_EQ(GetPointerTurnMode(), 0);
  // A second call with the button down and the pointer unmoved is what enters the turn mode; the
  // press alone leaves it at 0.
  Pointer(0, 0, 0, true);  // held where it was
  EXPECT_EQ(GetPointerTurnMode(), 1);
  Pointer(0, -6, 0, true);  // moved to the right
  EXPECT_EQ(CurrentCursorShape, kCursorPointer);
  EXPECT_EQ(GetSceneState(), 1);
  FieldCommand();
  EXPECT_EQ(C(0).direction, kRight);
  EXPECT_EQ(C(0).x, kLeaderX);
  EXPECT_EQ(GetSceneState(), 0);
  Pointer(0, -6, 0, false);  // released
  EXPECT_EQ(GetPointerTurnMode(), 0);
}

TEST_F(Input, AClickOnANearChestTurnsTheLeaderAndASecondOpensIt) {
  C(0).direction = 0;
  const int cx = kLeaderX - 4, cy = kLeaderY;
  Block(cx, cy, 0x40);
  TreasureChest[0] = {1, static_cast<int16_t>(cx), static_cast<int16_t>(cy), 0, 0, 5, -1};
  PointAt(cx, cy - 1, false);
  EXPECT_EQ(CurrentCursorShape, kCursorChest);
  PointAt(cx, cy - 1, true);
  EXPECT_EQ(C(0).direction, kLeft);
  EXPECT_EQ(GetSceneState(), 0);
  // The button is let go between the clicks, so that the second counts as a new press now that the
  // leader faces the chest.
  PointAt(cx, cy - 1, false);
  PointAt(cx, cy - 1, true);
  EXPECT_EQ(GetSceneState(), 19);
  EXPECT_EQ(TreasureChest[0].state, 2);

  // A chest farther away does nothing.
  SetSceneState(0);
  // Twelve cells are three blocks. The click neither opens this chest nor walks towards it, as the
  // state stays 0.
  TreasureChest[1] = {1, static_cast<int16_t>(kLeaderX - 12), static_cast<int16_t>(kLeaderY), 0, 0, 5, -1};
  PointAt(kLeaderX - 12, kLeaderY - 1, false);
  PointAt(kLeaderX - 12, kLeaderY - 1, true);
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(C(0).direction, kLeft);
}

TEST_F(Input, AFollowerClickActsTowardsThePointerAndBusyControlsWait) {
  ActingMember = 1;
  Pointer(1, 0, 6, false);
  // A follower cannot step, so the pointer offers an attack here even with no monster under it.
  EXPECT_EQ(CurrentCursorShape, kCursorAttack);
  Pointer(1, 0, 6, true);
  EXPECT_EQ(GetSceneState(), 9);
  EXPECT_EQ(C(1).direction, kUp);

  // Not in state 0: nothing.
  SetSceneState(10);
  C(1).direction = 0;
  Pointer(1, 6, 0, false);
  Pointer(1, 6, 0, true);
  EXPECT_EQ(GetSceneState(), 10);
  EXPECT_EQ(C(1).direction, 0);
}

}  // namespace
}  // namespace kt::test
