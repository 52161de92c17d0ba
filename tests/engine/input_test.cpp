/*
 * Runs keyboard, joystick and mouse input against the headless platform, whose device state the
 * tests set directly through in() before each poll. A frame reads the held record first and the
 * pressed record second, and SetFields turns either into a list of set field numbers, so
 * unexpected fields fail a test just as missing ones do. Presses depend on latches that outlive a
 * poll, which is why the fixture resets the global input state before each test. Failures are
 * injected with FailNextOpen and FailReads, which have to be set before the call they are meant to
 * hit.
 */
#include "engine/input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/window.h"
#include "tests/support/temp_folder.h"

namespace {

namespace sc = platform::scan;
using platform::headless::InputDevice;
using kt::InputButton;

// Directions and buttons are indices into the same field array of an InputRecord, so a test can
// list both together.
constexpr int U = kt::kInputUp, D = kt::kInputDown, L = kt::kInputLeft, R = kt::kInputRight;
constexpr int B1 = InputButton(1), B2 = InputButton(2), B3 = InputButton(3), B4 = InputButton(4),
              B5 = InputButton(5), B6 = InputButton(6), B7 = InputButton(7), B8 = InputButton(8),
              B9 = InputButton(9), B10 = InputButton(10);

// The key table as the program starts with it, before any test changes it.
struct StartTable {
  // Must have the same shape as kt::KeyTable, because SetUp copies sizeof kt::KeyTable bytes back
  // out of it.
  uint32_t codes[18][2];
  StartTable() { std::memcpy(codes, kt::KeyTable, sizeof codes); }
};
// Constructed during static initialisation, so KeyTable must already have its values by then.
const StartTable kStartTable;

class Input : public ::testing::Test {
 protected:
  // The input state is global. A latch left set by one test would hide the first press of the
  // next, and a changed key table would alter its layout.
  void SetUp() override {
    platform::headless::ResetInputFaults();
    kt::ShutdownInput();
    std::memcpy(kt::KeyTable, kStartTable.codes, sizeof kt::KeyTable);
    std::memset(kt::KeyBuffer, 0, sizeof kt::KeyBuffer);
    std::memset(kt::PressLatches, 0, sizeof kt::PressLatches);
    kt::MouseState = {};
    kt::HeldInput = {};
    kt::PressedInput = {};
  }
  void TearDown() override {
    kt::ShutdownInput();
    platform::headless::ResetInputFaults();
  }
  platform::headless::InputState& in() { return platform::headless::Input(); }
  // 0x80 is the exact value that counts as down; other values with that bit set do not.
  void Key(uint8_t code, bool down) { in().keys[code] = down ? 0x80 : 0; }
  // The poll of input mode 3.
  void KeyboardFrame() {
    kt::SnapshotKeyboard();
    kt::ReadKeyboardHeld(&kt::HeldInput);
    kt::ReadKeyboardPressed(&kt::PressedInput);
  }
  // Two device reads per frame, one for each record.
  void PadFrame() {
    kt::ReadPadHeld(&kt::HeldInput);
    kt::ReadPadPressed(&kt::PressedInput);
  }
  kt::test::TempGameFolder folder;
};

std::vector<int> SetFields(const kt::InputRecord& r) {
  std::vector<int> set;
  for (int f = 0; f < 34; ++f) {
    // Fields are flags, so anything above 1 is an error even when the list of set fields would
    // match.
    EXPECT_LE(r.field[f], 1u) << "field " << f;
    if (r.field[f]) set.push_back(f);
  }
  return set;
}

// One scan code with the fields it must set. An empty list means that the layout leaves the key
// unused.
struct KeyCase {
  uint8_t code;
  std::vector<int> fields;
};

// Preset -1 is the start table.
void ExpectLayout(int preset, std::initializer_list<KeyCase> cases, platform::headless::InputState& in) {
  if (preset >= 0) kt::SetKeyConfig(preset);
  for (const KeyCase& c : cases) {
    std::memset(in.keys, 0, sizeof in.keys);
    in.keys[c.code] = 0x80;
    kt::InputRecord r;
    std::memset(&r, 7, sizeof r);  // stale values that the held read must clear
    kt::ReadKeyboardHeld(&r);
    EXPECT_EQ(SetFields(r), c.fields) << "preset " << preset << " scan code " << int(c.code);
  }
}

TEST_F(Input, EachPresetMapsItsKeysOntoTheRecordFields) {
  // These tests pass 1 for the keyboard, 2 for the mouse and 4 for the joystick, and the sum for
  // several devices.
  ASSERT_EQ(kt::InitInput(7), 1);
  // The start table has to be checked first, because SetKeyConfig overwrites it and no preset
  // brings it back. Here F1 sets buttons 5 and 9 at once.
  ExpectLayout(-1, {{sc::Z, {B1}}, {sc::Return, {}}, {sc::X, {B2}}, {sc::Escape, {B2}}, {sc::C, {B3}},
                    {sc::LControl, {B4}}, {sc::RControl, {}}, {sc::F1, {B5, B9}}, {sc::Space, {B6}},
                    {sc::A, {B7}}, {sc::S, {B8}}, {sc::F2, {B10}}, {sc::Numpad1, {D, L}},
                    {sc::Down, {D}}},
               in());
  // Unlike the start table, this preset accepts Return for button 1 and the right Control key for
  // button 4, moves button 5 to W and gives F1 and F2 no function.
  ExpectLayout(0, {{sc::Numpad2, {D}}, {sc::Down, {D}}, {sc::Numpad1, {D, L}}, {sc::Numpad4, {L}},
                   {sc::Left, {L}}, {sc::Numpad7, {U, L}}, {sc::Numpad8, {U}}, {sc::Up, {U}},
                   {sc::Numpad9, {U, R}}, {sc::Numpad6, {R}}, {sc::Right, {R}}, {sc::Numpad3, {D, R}},
                   {sc::Z, {B1}}, {sc::Return, {B1}}, {sc::X, {B2}}, {sc::Escape, {B2}}, {sc::C, {B3}},
                   {sc::LControl, {B4}}, {sc::RControl, {B4}}, {sc::W, {B5}}, {sc::Space, {B6}},
                   {sc::A, {B7}}, {sc::S, {B8}}, {sc::F1, {}}, {sc::F2, {}}, {sc::D, {}}},
               in());
  // Directions move to the letter keys and buttons to the number pad, so Numpad1 is button 1 here
  // and no longer a diagonal.
  ExpectLayout(1, {{sc::Z, {D}}, {sc::Down, {D}}, {sc::A, {L}}, {sc::Left, {L}}, {sc::W, {U}},
                   {sc::Up, {U}}, {sc::S, {R}}, {sc::Right, {R}}, {sc::Numpad1, {B1}},
                   {sc::Return, {B1}}, {sc::Numpad2, {B2}}, {sc::Escape, {B2}}, {sc::Numpad3, {B3}},
                   {sc::Numpad4, {B4}}, {sc::Numpad6, {B6}}, {sc::Numpad7, {B7}}, {sc::Numpad8, {B8}},
                   {sc::Numpad9, {}}, {sc::X, {}}, {sc::C, {}}, {sc::Space, {}}},
               in());
  // Keeps the number pad for directions but reassigns the upper buttons: left Control is button 8
  // here, not 4, and Space is 7, not 6.
  ExpectLayout(2, {{sc::Numpad2, {D}}, {sc::Numpad1, {D, L}}, {sc::Numpad9, {U, R}}, {sc::Left, {L}},
                   {sc::Z, {B1}}, {sc::Return, {B1}}, {sc::X, {B2}}, {sc::Escape, {B2}}, {sc::C, {B3}},
                   {sc::A, {B4}}, {sc::D, {B6}}, {sc::Space, {B7}}, {sc::LControl, {B8}}, {sc::W, {}},
                   {sc::S, {}}, {sc::RControl, {}}},
               in());
}

TEST_F(Input, PresetKeyboardsNeverGiveButtonsNineAndTen) {
  ASSERT_EQ(kt::InitInput(1), 1);
  // With every key down, a field that stays 0 can't have any key mapped to it.
  std::memset(in().keys, 0x80, sizeof in().keys);
  for (int preset = 0; preset < 3; ++preset) {
    kt::SetKeyConfig(preset);
    kt::InputRecord r{};
    kt::ReadKeyboardHeld(&r);
    EXPECT_EQ(r.field[B8], 1u);
    EXPECT_EQ(r.field[B9], 0u) << preset;
    EXPECT_EQ(r.field[B10], 0u) << preset;
  }
}

TEST_F(Input, AKeyDownOnlyAtExactly0x80AndABadPresetKeepsTheTable) {
  ASSERT_EQ(kt::InitInput(1), 1);
  // The high bit is set in 0x81 too, so this passes only if the state is compared as a whole
  // value.
  in().keys[sc::Z] = 0x81;
  KeyboardFrame();
  EXPECT_EQ(kt::HeldInput.field[B1], 0u);
  EXPECT_EQ(kt::IsKeyDown(sc::Z), 0);
  in().keys[sc::LShift] = 0x80;
  kt::SnapshotKeyboard();
  EXPECT_EQ(kt::IsKeyDown(sc::LShift), 1);
  // A code cut down to 8 bits would find the left Shift key, which is down, and answer 1.
  EXPECT_EQ(kt::IsKeyDown(0x100 + sc::LShift), 0);
  // Valid presets are 0 to 2; the numbers on either side must leave the table untouched.
  kt::SetKeyConfig(3);
  kt::SetKeyConfig(-1);
  EXPECT_EQ(std::memcmp(kt::KeyTable, kStartTable.codes, sizeof kt::KeyTable), 0);
}

TEST_F(Input, PressedIsSetForExactlyTheFrameOfThePress) {
  ASSERT_EQ(kt::InitInput(1), 1);
  // The key goes down in frames 1 and 4 and is held for one more frame each time, so only those
  // two frames may report a press.
  const bool held[] = {false, true, true, false, true, true, false};
  const uint32_t pressed[] = {0, 1, 0, 0, 1, 0, 0};
  for (size_t i = 0; i < std::size(held); ++i) {
    Key(sc::Z, held[i]);
    KeyboardFrame();
    EXPECT_EQ(kt::HeldInput.field[B1], held[i] ? 1u : 0u) << "frame " << i;
    EXPECT_EQ(kt::PressedInput.field[B1], pressed[i]) << "frame " << i;
  }
}

TEST_F(Input, APressedFieldThatACallerChangesKeepsItsValueUntilTheNextPress) {
  ASSERT_EQ(kt::InitInput(1), 1);
  kt::PressedInput.field[B2] = 1;  // set by a caller while X is up
  KeyboardFrame();
  // While the key is up, the pressed read leaves its field alone, so a value written by hand
  // survives the poll.
  EXPECT_EQ(kt::PressedInput.field[B2], 1u);
  kt::PressedInput.field[B2] = 0;
  Key(sc::X, true);
  KeyboardFrame();
  EXPECT_EQ(kt::PressedInput.field[B2], 1u);
  // A press that was used up must not return while the key stays down; it takes a release and a
  // new press.
  kt::PressedInput.field[B2] = 0;  // consumed by a caller; held on
  KeyboardFrame();
  KeyboardFrame();
  EXPECT_EQ(kt::PressedInput.field[B2], 0u);
  Key(sc::X, false);
  KeyboardFrame();
  Key(sc::X, true);
  KeyboardFrame();
  EXPECT_EQ(kt::PressedInput.field[B2], 1u);
}

TEST_F(Input, AFailedKeyboardReadKeepsTheLastKeysWithoutANewPress) {
  ASSERT_EQ(kt::InitInput(1), 1);
  Key(sc::Numpad8, true);
  KeyboardFrame();
  EXPECT_EQ(kt::PressedInput.field[U], 1u);
  Key(sc::Numpad8, false);
  Key(sc::C, true);
  // The held record goes on showing Up although that key was let go, and C stays unseen. Once
  // reads work again C counts as a new press, because its latch was never set.
  platform::headless::FailReads(InputDevice::Keyboard, 3);  // the three reads of one frame
  KeyboardFrame();
  EXPECT_EQ(SetFields(kt::HeldInput), std::vector<int>{U});
  EXPECT_EQ(SetFields(kt::PressedInput), std::vector<int>{});
  KeyboardFrame();
  EXPECT_EQ(SetFields(kt::HeldInput), std::vector<int>{B3});
  EXPECT_EQ(SetFields(kt::PressedInput), std::vector<int>{B3});
}

TEST_F(Input, WithoutAKeyboardDeviceTheRecordsAreNotWritten) {
  platform::headless::FailNextOpen(InputDevice::Keyboard);
  // A missing keyboard alone doesn't make InitInput fail; only KeyboardReady tells.
  ASSERT_EQ(kt::InitInput(7), 1);
  EXPECT_EQ(kt::KeyboardReady, 0u);
  Key(sc::Z, true);
  // A mark set by hand: a read that cleared or filled the record without a device would change it.
  kt::HeldInput.field[B3] = 1;
  KeyboardFrame();
  EXPECT_EQ(SetFields(kt::HeldInput), std::vector<int>{B3});
  EXPECT_EQ(SetFields(kt::PressedInput), std::vector<int>{});
  EXPECT_EQ(kt::IsKeyDown(sc::Z), 0);
}

TEST_F(Input, WithoutTheInputServiceNoDeviceOpens) {
  // With a joystick plugged in, JoystickPresent can be 0 only because the service failed to open.
  in().joystickPresent = true;
  platform::headless::FailNextOpen(InputDevice::Service);
  EXPECT_EQ(kt::InitInput(7), 0);
  EXPECT_EQ(kt::KeyboardReady, 0u);
  EXPECT_EQ(kt::MouseReady, 0u);
  EXPECT_EQ(kt::JoystickPresent, 0u);
  // Shutting down answers 1 even though nothing was opened.
  EXPECT_EQ(kt::ShutdownInput(), 1);
}

TEST_F(Input, TheJoystickFillsDirectionsFromItsCentreAndTenButtons) {
  in().joystickPresent = true;
  ASSERT_EQ(kt::InitInput(4), 1);
  ASSERT_EQ(kt::JoystickPresent, 1u);
  EXPECT_EQ(kt::JoystickCentre[0], 32767u);
  // An offset of 8000 from the centre still counts as centred, and 8001 is the first that gives a
  // direction. Button bits 0 to 9 map to buttons 1 to 10, so 0x300 is 9 and 10, while 0xFC00 has
  // only higher bits and gives none. Positions beyond 0..65535 still give their direction.
  struct Case {
    int x, y;
    uint32_t buttons;
    std::vector<int> fields;
  } cases[] = {
      {32767, 32767, 0, {}},
      {32767 + 8000, 32767 - 8000, 0, {}},  // the dead zone reads as the centre
      {32767 + 8001, 32767, 0, {R}},
      {0, 32767, 0, {L}},
      {32767, 0, 0, {U}},
      {65535, 65535, 0, {D, R}},
      {-40, 70000, 0, {D, L}},
      {32767, 32767, 0x001, {B1}},
      {32767, 32767, 0x300, {B9, B10}},
      {32767, 32767, 0xFC00, {}},
      {32767, 32767, 0x3FF, {B1, B2, B3, B4, B5, B6, B7, B8, B9, B10}},
  };
  for (const Case& c : cases) {
    in().joyX = c.x, in().joyY = c.y, in().joyButtons = c.buttons;
    kt::InputRecord r{};
    r.field[20] = 5;  // the pad read writes fields 0-13 only
    EXPECT_EQ(kt::ReadPadHeld(&r), 1);
    EXPECT_EQ(r.field[20], 5u);
    // The marker 5 has done its work and must go, because SetFields rejects values above 1.
    r.field[20] = 0;
    EXPECT_EQ(SetFields(r), c.fields) << c.x << "," << c.y << " buttons " << c.buttons;
  }
}

TEST_F(Input, TheCentreIsThePositionAtStart) {
  in().joystickPresent = true;
  // 50000 lies 17233 away from the middle, outside the dead zone, and so becomes the centre
  // itself. 36000 is only 3233 away and is taken as 32767.
  in().joyX = 50000;
  in().joyY = 36000;  // inside the dead zone: the exact centre
  ASSERT_EQ(kt::InitInput(4), 1);
  EXPECT_EQ(kt::JoystickCentre[0], 50000u);
  EXPECT_EQ(kt::JoystickCentre[1], 32767u);
  PadFrame();
  EXPECT_EQ(SetFields(kt::HeldInput), std::vector<int>{});
  // The middle of the range is now 17233 left of the stored centre, so a released stick reads as
  // pushed left.
  in().joyX = 32767;  // the stick let go: left of the centre taken at start
  PadFrame();
  EXPECT_EQ(SetFields(kt::HeldInput), std::vector<int>{L});
  EXPECT_EQ(SetFields(kt::PressedInput), std::vector<int>{L});
  EXPECT_EQ(kt::PadDirections[2], 1u);
}

TEST_F(Input, KeyboardAndJoystickShareThePressLatches) {
  in().joystickPresent = true;
  ASSERT_EQ(kt::InitInput(5), 1);
  Key(sc::Left, true);
  KeyboardFrame();
  EXPECT_EQ(kt::PressedInput.field[L], 1u);
  in().joyX = 0;  // the joystick takes over with left still held
  PadFrame();
  EXPECT_EQ(kt::HeldInput.field[L], 1u);
  // The latch belongs to the field and not to the device, so a direction passed from key to stick
  // is one continued hold.
  EXPECT_EQ(kt::PressedInput.field[L], 0u);
  // One frame at the centre clears the latch, which makes the next push a new press.
  in().joyX = 32767;
  PadFrame();
  in().joyX = 0;
  PadFrame();
  EXPECT_EQ(kt::PressedInput.field[L], 1u);
}

TEST_F(Input, AMissingJoystickAnswersZeroAndLeavesNoPress) {
  ASSERT_EQ(kt::InitInput(4), 1);
  EXPECT_EQ(kt::JoystickPresent, 0u);
  kt::InputRecord held{}, pressed{};
  held.field[B1] = 1;
  // The two reads differ without a joystick: the held read leaves its record alone, the pressed
  // read clears its own. Otherwise this leftover press would be seen again at every poll.
  pressed.field[B1] = 1;  // left over from a keyboard frame
  EXPECT_EQ(kt::ReadPadHeld(&held), 0);
  EXPECT_EQ(kt::ReadPadPressed(&pressed), 0);
  EXPECT_EQ(SetFields(held), std::vector<int>{B1});
  EXPECT_EQ(SetFields(pressed), std::vector<int>{});
}

TEST_F(Input, AFailedJoystickReadDoesNotRepeatLastFramesPress) {
  in().joystickPresent = true;
  ASSERT_EQ(kt::InitInput(4), 1);
  in().joyButtons = 0x002;
  PadFrame();
  EXPECT_EQ(kt::PressedInput.field[B2], 1u);
  for (int frame = 0; frame < 3; ++frame) {
    // Fails both reads of the frame. The button stays held from the last good read, but its press
    // must not be reported again.
    platform::headless::FailReads(InputDevice::Joystick, 2);
    PadFrame();
    EXPECT_EQ(kt::HeldInput.field[B2], 1u);
    EXPECT_EQ(kt::PressedInput.field[B2], 0u);
  }
  in().joystickPresent = false;  // unplugged
  PadFrame();
  EXPECT_EQ(kt::PressedInput.field[B2], 0u);
  // The button was never seen released while the joystick was gone, so its latch is still set on
  // return.
  in().joystickPresent = true;
  PadFrame();
  EXPECT_EQ(kt::PressedInput.field[B2], 0u);  // still the same hold
}

// An input script drives the pad as a player would: the stick pushed and let go, a button held.
TEST_F(Input, AJoystickScriptMovesTheRecordsAsAPad) {
  // Script positions run from the centre in thousandths of the full swing: y 600 lands at 32767 +
  // 19660 = 52427, well outside the dead zone, and y 100 at 36043, inside it.
  ASSERT_TRUE(platform::headless::ParseInputScript(
      "at 2 joy x -1000\n"
      "at 4 joy button 3 down\n"
      "at 4 joy y 600\n"
      "at 6 joy x 0\n"
      "at 6 joy y 100\n"  // inside the dead zone
      "at 8 joy button 3 up\n",
      nullptr));
  ASSERT_EQ(kt::InitInput(4), 1);  // a script with pad lines has a pad, centred
  ASSERT_EQ(kt::JoystickPresent, 1u);
  EXPECT_EQ(kt::JoystickCentre[0], 32767u);
  EXPECT_EQ(kt::JoystickCentre[1], 32767u);
  struct Frame {
    std::vector<int> held, pressed;
  } frames[] = {
      {{}, {}},               // 0
      {{}, {}},               // 1
      {{L}, {L}},             // 2: pushed left
      {{L}, {}},              // 3
      {{D, L, B3}, {D, B3}},  // 4: down as well, and button 3
      {{D, L, B3}, {}},       // 5
      {{B3}, {}},             // 6: the stick let go
      {{B3}, {}},             // 7
      {{}, {}},               // 8: the button let go
  };
  // Each pass moves the clock on by 1 ms, so entry i of the list is polled i ms after this start
  // and lines up with the script's times.
  const uint32_t start = platform::TimeMs();
  for (const Frame& f : frames) {
    SCOPED_TRACE(testing::Message() << "at " << platform::TimeMs() - start);
    platform::Event e;
    platform::PeekEvent(&e);  // the due lines run, then the clock moves 1 ms
    PadFrame();
    EXPECT_EQ(SetFields(kt::HeldInput), f.held);
    EXPECT_EQ(SetFields(kt::PressedInput), f.pressed);
  }
  // The stick still rests at 36043, so the empty direction fields came from the dead zone and not
  // from a return to the exact centre.
  EXPECT_EQ(in().joyY, 32767 + 100 * 32768 / 1000);
}

// One poll with the left and right buttons; then indices 0-5 of GetMouseButton.
std::vector<uint32_t> MouseFrame(platform::headless::InputState& in, bool left, bool right) {
  in.mouseLeft = left;
  in.mouseRight = right;
  // The poll compares with the previous one to find edges, so the order of MouseFrame calls within
  // a test matters.
  kt::PollMouse();
  std::vector<uint32_t> v;
  for (int i = 0; i < 6; ++i) v.push_back(kt::GetMouseButton(i));
  return v;
}

TEST_F(Input, MouseButtonsGiveHeldPressedAndReleased) {
  ASSERT_EQ(kt::InitInput(2), 1);
  ASSERT_EQ(kt::MouseReady, 1u);
  using V = std::vector<uint32_t>;
  // right held, left held, right pressed, left pressed, right released, left released
  EXPECT_EQ(MouseFrame(in(), true, false), (V{0, 1, 0, 1, 0, 0}));
  // The left button is only held now, so its press flag drops while the right button's appears.
  EXPECT_EQ(MouseFrame(in(), true, true), (V{1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(MouseFrame(in(), false, true), (V{1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(MouseFrame(in(), false, false), (V{0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(MouseFrame(in(), false, false), (V{0, 0, 0, 0, 0, 0}));
  // Leaves the left button held, so that index 1 answers 1 while 6 and -1, outside the valid
  // range, answer 0.
  MouseFrame(in(), true, false);
  EXPECT_EQ(kt::GetMouseButton(6), 0u);
  EXPECT_EQ(kt::GetMouseButton(-1), 0u);
  // The low 16 bits of 0x10001 are 1, which selects the left button's held state.
  EXPECT_EQ(kt::GetMouseButton(0x10001), 1u);  // taken as a 16-bit number
}

TEST_F(Input, WithoutAMouseDeviceTheButtonsComeFromTheKeyStates) {
  platform::headless::FailNextOpen(InputDevice::Mouse);
  ASSERT_EQ(kt::InitInput(2), 1);
  EXPECT_EQ(kt::MouseReady, 0u);
  in().vk[platform::vk::LButton] = 0x80;
  // The device state names the opposite button, so reading it by mistake would set the wrong
  // index.
  MouseFrame(in(), false, true);  // the device's buttons are not read
  EXPECT_EQ(kt::GetMouseButton(1), 1u);
  EXPECT_EQ(kt::GetMouseButton(3), 1u);
  EXPECT_EQ(kt::GetMouseButton(0), 0u);
  in().vk[platform::vk::LButton] = 0;
  in().vk[platform::vk::RButton] = 0x80;
  MouseFrame(in(), true, false);
  // The left button's release is found by comparing key states between polls, just as with a
  // device.
  EXPECT_EQ(kt::GetMouseButton(5), 1u);
  EXPECT_EQ(kt::GetMouseButton(2), 1u);
}

TEST_F(Input, AMouseReadThatFailsTwiceKeepsHeldButReportsNoEdge) {
  ASSERT_EQ(kt::InitInput(2), 1);
  using V = std::vector<uint32_t>;
  // PollMouse tries a second time after a failed read, so one failure goes unnoticed.
  platform::headless::FailReads(InputDevice::Mouse, 1);  // the second read succeeds
  EXPECT_EQ(MouseFrame(in(), true, false), (V{0, 1, 0, 1, 0, 0}));
  platform::headless::FailReads(InputDevice::Mouse, 2);
  EXPECT_EQ(MouseFrame(in(), true, false), (V{0, 1, 0, 0, 0, 0}));
  // The button is let go while both reads fail, so it still counts as held. The release isn't
  // lost: the next good poll reports it.
  platform::headless::FailReads(InputDevice::Mouse, 2);
  EXPECT_EQ(MouseFrame(in(), false, false), (V{0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(MouseFrame(in(), false, false), (V{0, 0, 0, 0, 0, 1}));
}

TEST_F(Input, ThePointerPositionMayLieOutsideTheScreen) {
  ASSERT_EQ(kt::InitInput(2), 1);
  in().mouseX = -25;
  in().mouseY = 700;
  kt::PollMouse();
  int16_t x = 0, y = 0;
  // The coordinates come back through signed 16-bit values, so a position left of the screen stays
  // negative and is not clamped to 0.
  EXPECT_EQ(kt::GetMouseState(&x, &y, 1), 0u);
  EXPECT_EQ(x, -25);
  EXPECT_EQ(y, 700);
}

}  // namespace
