/*
 * Turns keyboard, mouse and joystick state into flags that can be polled once a frame. Keyboard
 * polls go from a 256-byte device snapshot through KeyTable to a key word, and from its bits to
 * the first 14 record fields; joystick readings fill the same fields directly, by comparison with
 * a stored centre. The pressed variants of both pass through Latch and share PressLatches, so the
 * latches carry over from one poll to the next and from one device to the other. The mouse has its
 * own state, which PollMouse updates and the mouse getters merely read. InitInput has to run
 * first, since the keyboard and joystick readers return early until their ready flags are set.
 */
#include "engine/input.h"

#include <cstring>

#include "engine/utils.h"
#include "platform/input.h"

namespace kt {

namespace sc = platform::scan;

InputRecord HeldInput = {};
InputRecord PressedInput = {};

namespace {

// An empty slot in the key tables. Its value lies above 255, so the range test in ReadKeyboardWord
// skips it before KeyBuffer is indexed.
constexpr uint32_t N = kNoKey;

// The bit of each logical key in the key word; a diagonal sets both of its directions.
constexpr uint32_t kKeyBits[18] = {0x0800, 0x1800, 0x1000, 0x1400, 0x0400, 0x2400,
                                   0x2000, 0x2800, 0x001,  0x002,  0x004,  0x008,
                                   0x010,  0x020,  0x040,  0x080,  0x100,  0x200};
// The key-word bit of each record field: up, down, left, right, buttons 1-10.
constexpr uint32_t kFieldBits[kInputFields] = {0x0400, 0x0800, 0x1000, 0x2000, 0x001, 0x002, 0x004,
                                               0x008,  0x010,  0x020,  0x040,  0x080, 0x100, 0x200};

// A second snapshot, apart from KeyBuffer: ReadKeyboardWord refreshes that one at every call,
// while this one changes only in SnapshotKeyboard2.
uint8_t KeyBuffer2[256] = {};
platform::JoystickCaps JoystickCapabilities;  // read at start, used by nothing

// A field is 1 in the poll in which its input goes down, then 0 until the input was seen up.
void Latch(InputRecord* record, int f, bool held) {
  // The latch, not the record, remembers that the input is still down. Polls of down, down, up,
  // down give 1, 0, 0, 1 in the field.
  uint32_t& latch = PressLatches[f];
  if (latch == 0) {
    if (held) latch = 1, record->field[f] = 1;
  } else {
    record->field[f] = 0;
    if (!held) latch = 0;
  }
}

// One joystick reading as the fields it holds (up, down, left, right, buttons 1-10).
bool ReadPad(bool held[kInputFields]) {
  // On either failure held is left unfilled, so callers must test the answer before using it.
  if (!JoystickPresent) return false;
  int x = 0, y = 0;
  uint32_t buttons = 0;
  if (!platform::ReadJoystick(&x, &y, &buttons)) return false;
  // The centre is stored unsigned; the casts restore the sign so that the comparisons below also
  // hold for negative positions.
  int cx = static_cast<int>(JoystickCentre[0]), cy = static_cast<int>(JoystickCentre[1]);
  // One unit off the centre already counts as a direction, and a position equal to it sets neither
  // side. Smaller y is up.
  held[kInputUp] = y < cy;
  held[kInputDown] = y > cy;
  held[kInputLeft] = x < cx;
  held[kInputRight] = x > cx;
  // Button n is bit n - 1: a reading of 0x5 holds buttons 1 and 3, which are fields 4 and 6.
  for (int n = 1; n <= 10; ++n) held[InputButton(n)] = (buttons >> (n - 1)) & 1;
  return true;
}

// Writes the fields from first up to but not including end; the others, and the whole record when
// there is no reading, stay as they were.
int ReadPadFields(InputRecord* record, int first, int end) {
  bool held[kInputFields];
  if (!ReadPad(held)) return 0;
  for (int f = first; f < end; ++f) record->field[f] = held[f] ? 1 : 0;
  return 1;
}

}  // namespace

// The bindings in force until SetKeyConfig replaces them. Row k sets the bits of kKeyBits[k], so
// the row order must match that table. F1 stands in two rows and therefore sets both button 5 and
// button 9.
uint32_t KeyTable[18][2] = {
    {sc::Numpad2, sc::Down}, {sc::Numpad1, N}, {sc::Numpad4, sc::Left}, {sc::Numpad7, N},
    {sc::Numpad8, sc::Up},   {sc::Numpad9, N}, {sc::Numpad6, sc::Right}, {sc::Numpad3, N},
    {sc::Z, N},              {sc::X, sc::Escape}, {sc::C, N},           {sc::LControl, N},
    {sc::F1, N},             {sc::Space, N},   {sc::A, N},              {sc::S, N},
    {sc::F1, N},             {sc::F2, N},
};

// Rows 16 and 17 are empty in all three presets, so once one is loaded the keyboard no longer
// gives buttons 9 and 10. The second preset has no diagonal keys: A and W together give 0x1000 |
// 0x0400 = 0x1400, the same word as a diagonal row.
const uint32_t KeyPresets[3][18][2] = {
    {
        {sc::Numpad2, sc::Down}, {sc::Numpad1, N}, {sc::Numpad4, sc::Left}, {sc::Numpad7, N},
        {sc::Numpad8, sc::Up},   {sc::Numpad9, N}, {sc::Numpad6, sc::Right}, {sc::Numpad3, N},
        {sc::Z, sc::Return},     {sc::X, sc::Escape}, {sc::C, N},  {sc::LControl, sc::RControl},
        {sc::W, N},              {sc::Space, N},   {sc::A, N},              {sc::S, N},
        {N, N},                  {N, N},
    },
    {
        {sc::Z, sc::Down},          {N, N},                   {sc::A, sc::Left}, {N, N},
        {sc::W, sc::Up},            {N, N},                   {sc::S, sc::Right}, {N, N},
        {sc::Numpad1, sc::Return},  {sc::Numpad2, sc::Escape}, {sc::Numpad3, N}, {sc::Numpad4, N},
        {N, N},                     {sc::Numpad6, N},         {sc::Numpad7, N},  {sc::Numpad8, N},
        {N, N},                     {N, N},
    },
    {
        {sc::Numpad2, sc::Down}, {sc::Numpad1, N}, {sc::Numpad4, sc::Left}, {sc::Numpad7, N},
        {sc::Numpad8, sc::Up},   {sc::Numpad9, N}, {sc::Numpad6, sc::Right}, {sc::Numpad3, N},
        {sc::Z, sc::Return},     {sc::X, sc::Escape}, {sc::C, N},           {sc::A, N},
        {N, N},                  {sc::D, N},       {sc::Space, N},          {sc::LControl, N},
        {N, N},                  {N, N},
    },
};

uint32_t DirectInputObject = 0;
uint32_t KeyboardReady = 0;
uint32_t MouseReady = 0;
uint32_t JoystickPresent = 0;
uint8_t KeyBuffer[256] = {};
uint32_t JoystickCentre[2] = {};
uint32_t PadDirections[4] = {};
uint32_t PressLatches[14] = {};
MouseStateRecord MouseState = {};

// Answers 1 once the input service is open, even if a requested device failed; the separate ready
// flags tell which devices work.
int InitInput(uint32_t flags) {
  if (!platform::OpenInput()) return 0;
  DirectInputObject = 1;
  if (flags & 1) InitKeyboard();
  if (flags & 2) InitMouse();
  // InitJoystick only returns its result, unlike the keyboard and mouse steps, so this assignment
  // is what enables ReadPad.
  if (flags & 4) JoystickPresent = InitJoystick();
  return 1;
}

int ShutdownInput() {
  if (DirectInputObject) {
    platform::CloseInput();
    KeyboardReady = 0;
    MouseReady = 0;
    JoystickPresent = 0;
    DirectInputObject = 0;
  }
  return 1;
}

int InitKeyboard() {
  KeyboardReady = platform::OpenKeyboard() ? 1 : 0;
  return static_cast<int>(KeyboardReady);
}

int InitMouse() {
  bool left = false, right = false;
  // A trial read is part of the test: a mouse that opens but cannot be read counts as not ready,
  // and PollMouse then asks for the button state by key code.
  MouseReady = platform::OpenMouse() && platform::ReadMouseButtons(&left, &right) ? 1 : 0;
  return static_cast<int>(MouseReady);
}

int InitJoystick() {
  if (platform::JoystickCount() == 0 || !platform::OpenJoystick(&JoystickCapabilities)) return 0;
  return CalibrateJoystick();
}

// The position at start is the centre for the whole run.
int CalibrateJoystick() {
  int x = 0, y = 0;
  uint32_t buttons = 0;
  if (!platform::ReadJoystick(&x, &y, &buttons)) return 0;
  JoystickCentre[0] = static_cast<uint32_t>(x);
  JoystickCentre[1] = static_cast<uint32_t>(y);
  return 1;
}

int InitJoystickEntry() { return InitJoystick(); }

// A failed read keeps the previous state.
void SnapshotKeyboard() {
  if (!KeyboardReady) return;
  // Reading into a local array first keeps a failed read from leaving KeyBuffer partly
  // overwritten.
  uint8_t state[256];
  if (platform::ReadKeyboard(state)) std::memcpy(KeyBuffer, state, sizeof KeyBuffer);
}

void SnapshotKeyboard2() {
  if (!KeyboardReady) return;
  uint8_t state[256];
  if (platform::ReadKeyboard(state)) std::memcpy(KeyBuffer2, state, sizeof KeyBuffer2);
}

int IsKeyDown(uint32_t code) { return code < 256 && KeyBuffer[code] == 0x80 ? 1 : 0; }

int IsKeyDown2(uint32_t code) {
  if (!KeyboardReady) return 0;
  // Codes wrap here, so 0x11E reads entry 0x1E, whereas IsKeyDown answers 0 for anything above
  // 255.
  return KeyBuffer2[code % 256] == 0x80 ? 1 : 0;
}

// The preset number comes from the settings store.
void SetKeyConfig(int preset) {
  if (preset < 0 || preset > 2) {
    ErrorPrint("SetKeyConfig: preset %d", preset);
    return;
  }
  std::memcpy(KeyTable, KeyPresets[preset], sizeof KeyTable);
}

// Does not test KeyboardReady; the two record readers do so before calling. If the read fails, the
// word is built from the previous snapshot. Either code of a row sets its bits, and word may be
// null.
uint32_t ReadKeyboardWord(uint32_t* word) {
  uint8_t state[256];
  if (platform::ReadKeyboard(state)) std::memcpy(KeyBuffer, state, sizeof KeyBuffer);
  uint32_t w = 0;
  for (int k = 0; k < 18; ++k)
    for (uint32_t code : KeyTable[k])
      if (code < 256 && KeyBuffer[code] == 0x80) w |= kKeyBits[k];
  if (word) *word = w;
  return w;
}

void ReadKeyboardHeld(InputRecord* record) {
  if (!KeyboardReady) return;
  uint32_t word = ReadKeyboardWord(nullptr);
  // Clears all 34 fields, including those above the 14 that the loop sets.
  ClearInputRecord(record);
  for (int f = 0; f < kInputFields; ++f) record->field[f] = (word & kFieldBits[f]) ? 1 : 0;
}

// The record is not cleared: a field a caller changed keeps its value while its input is up.
void ReadKeyboardPressed(InputRecord* record) {
  if (!KeyboardReady) return;
  uint32_t word = ReadKeyboardWord(nullptr);
  // Edges are found per field, not per key: going from Numpad8 to Numpad7 without a gap keeps up
  // latched and reports only left as new.
  for (int f = 0; f < kInputFields; ++f) Latch(record, f, (word & kFieldBits[f]) != 0);
}

void ClearInputRecord(InputRecord* record) { std::memset(record, 0, sizeof *record); }

// When the mouse device cannot be read twice, the held flags stay and no edge is reported.
int PollMouse() {
  int x = 0, y = 0;
  platform::PointerPosition(&x, &y);
  MouseState.x = static_cast<uint32_t>(x);
  MouseState.y = static_cast<uint32_t>(y);
  bool left = false, right = false, read = true;
  if (!MouseReady) {
    left = platform::KeyDownNow(platform::vk::LButton);
    right = platform::KeyDownNow(platform::vk::RButton);
  } else {
    read = platform::ReadMouseButtons(&left, &right) || platform::ReadMouseButtons(&left, &right);
  }
  struct Button {
    bool down;
    // References into MouseState, so the loop below updates the real flags for both buttons.
    uint32_t &held, &pressed, &released;
  } buttons[2] = {
      {left, MouseState.leftHeld, MouseState.leftPressed, MouseState.leftReleased},
      {right, MouseState.rightHeld, MouseState.rightPressed, MouseState.rightReleased},
  };
  for (Button& b : buttons) {
    if (!read) {
      b.pressed = 0, b.released = 0;
    } else if (b.down) {
      // The edge must be taken from the old held flag before that flag is overwritten. Polls of
      // down, down, up give pressed 1, 0, 0 and released 0, 0, 1.
      b.pressed = b.held ? 0 : 1, b.released = 0, b.held = 1;
    } else {
      b.released = b.held ? 1 : 0, b.pressed = 0, b.held = 0;
    }
  }
  return 1;
}

void GetMousePos(int16_t* x, int16_t* y) {
  *x = static_cast<int16_t>(MouseState.x);
  *y = static_cast<int16_t>(MouseState.y);
}

uint32_t GetMouseButton(int i) {
  // Only the low 16 bits select, so 0x10001 is the same as 1.
  switch (static_cast<int16_t>(i)) {
    case 0: return MouseState.rightHeld;
    case 1: return MouseState.leftHeld;
    case 2: return MouseState.rightPressed;
    case 3: return MouseState.leftPressed;
    case 4: return MouseState.rightReleased;
    case 5: return MouseState.leftReleased;
    default: return 0;
  }
}

uint32_t GetMouseLeftHeld() { return MouseState.leftHeld; }
uint32_t GetMouseRightHeld() { return MouseState.rightHeld; }
uint32_t GetMouseLeftPressed() { return MouseState.leftPressed; }
uint32_t GetMouseRightPressed() { return MouseState.rightPressed; }
uint32_t GetMouseLeftReleased() { return MouseState.leftReleased; }
uint32_t GetMouseRightReleased() { return MouseState.rightReleased; }

// Does not poll: position and button are those of the last PollMouse.
uint32_t GetMouseState(int16_t* x, int16_t* y, int i) {
  GetMousePos(x, y);
  return GetMouseButton(i);
}

int ReadPadHeld(InputRecord* record) { return ReadPadFields(record, 0, kInputFields); }
int ReadPadDirections(InputRecord* record) { return ReadPadFields(record, 0, InputButton(1)); }
int ReadPadButtons(InputRecord* record) { return ReadPadFields(record, InputButton(1), kInputFields); }

// Without a reading nothing is pressed this frame, so last frame's press does not repeat.
int ReadPadPressed(InputRecord* record) {
  bool held[kInputFields];
  if (!ReadPad(held)) {
    // The latches are left alone, so an input held across a missed reading is not reported as a
    // new press afterwards.
    for (int f = 0; f < kInputFields; ++f) record->field[f] = 0;
    return 0;
  }
  // Keeps the directions as held, not as pressed; after a missed reading the previous ones remain.
  for (int d = 0; d < 4; ++d) PadDirections[d] = held[d] ? 1 : 0;
  for (int f = 0; f < kInputFields; ++f) Latch(record, f, held[f]);
  return 1;
}

}  // namespace kt
