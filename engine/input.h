// Keyboard, mouse and joystick into the input records.
#pragma once
#include <cstdint>

namespace kt {

// One frame of input: 34 flags, 1 = on; fields 14-33 are never written here.
struct InputRecord {
  uint32_t field[34];
};
static_assert(sizeof(InputRecord) == 136);
constexpr int kInputUp = 0, kInputDown = 1, kInputLeft = 2, kInputRight = 3;
constexpr int InputButton(int n) { return 3 + n; }  // the field of button n, 1-10
constexpr int kInputFields = 14;                    // directions and buttons

extern InputRecord HeldInput;
extern InputRecord PressedInput;

// Logical keys 0-7 (down, down-left, ... down-right), 8-17 buttons 1-10; two scan codes each.
constexpr uint32_t kNoKey = 0xFFFFFFFF;
extern uint32_t KeyTable[18][2];
extern const uint32_t KeyPresets[3][18][2];

// Device state.
extern uint32_t DirectInputObject;  // 1 while the input service is open
extern uint32_t KeyboardReady;
extern uint32_t MouseReady;
extern uint32_t JoystickPresent;
extern uint8_t KeyBuffer[256];
extern uint32_t JoystickCentre[2];  // x, y
extern uint32_t PadDirections[4];   // up, down, left, right
extern uint32_t PressLatches[14];
struct MouseStateRecord {
  uint32_t x, y;  // client pixels, read back as i16
  uint32_t leftHeld, rightHeld, leftPressed, rightPressed, leftReleased, rightReleased;
};
extern MouseStateRecord MouseState;

// flags: 1 keyboard, 2 mouse, 4 joystick. Answers 1, or 0 without any device.
int InitInput(uint32_t flags);
int ShutdownInput();
void SnapshotKeyboard();
int IsKeyDown(uint32_t code);
void SetKeyConfig(int preset);
uint32_t ReadKeyboardWord(uint32_t* word);
void ReadKeyboardHeld(InputRecord* record);
void ReadKeyboardPressed(InputRecord* record);
int PollMouse();
void GetMousePos(int16_t* x, int16_t* y);
// 0 right held, 1 left held, 2 right pressed, 3 left pressed, 4 right released, 5 left released.
uint32_t GetMouseButton(int i);
int ReadPadHeld(InputRecord* record);
int ReadPadPressed(InputRecord* record);

// Set-up steps of InitInput.
int InitKeyboard();
int InitMouse();
int InitJoystick();
int CalibrateJoystick();

int InitJoystickEntry();
void ClearInputRecord(InputRecord* record);
void SnapshotKeyboard2();
int IsKeyDown2(uint32_t code);
uint32_t GetMouseLeftHeld();
uint32_t GetMouseRightHeld();
uint32_t GetMouseLeftPressed();
uint32_t GetMouseRightPressed();
uint32_t GetMouseLeftReleased();
uint32_t GetMouseRightReleased();
uint32_t GetMouseState(int16_t* x, int16_t* y, int i);
int ReadPadDirections(InputRecord* record);
int ReadPadButtons(InputRecord* record);

}  // namespace kt
