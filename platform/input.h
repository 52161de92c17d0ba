// Keyboard, mouse and joystick: the devices behind the engine's input records.
#pragma once
#include <cstdint>

namespace platform {

// Scan codes that index the 256-byte keyboard state (0x80 = down); extended keys carry 0x80.
namespace scan {
constexpr uint8_t Escape = 0x01, Digit1 = 0x02, Digit0 = 0x0B, Minus = 0x0C, Equals = 0x0D,
                  Back = 0x0E, Tab = 0x0F, Q = 0x10, W = 0x11, E = 0x12, R = 0x13, T = 0x14,
                  Y = 0x15, U = 0x16, I = 0x17, O = 0x18, P = 0x19, LBracket = 0x1A,
                  RBracket = 0x1B, Return = 0x1C, LControl = 0x1D, A = 0x1E, S = 0x1F, D = 0x20,
                  F = 0x21, G = 0x22, H = 0x23, J = 0x24, K = 0x25, L = 0x26, Semicolon = 0x27,
                  Apostrophe = 0x28, Grave = 0x29, LShift = 0x2A, Backslash = 0x2B, Z = 0x2C,
                  X = 0x2D, C = 0x2E, V = 0x2F, B = 0x30, N = 0x31, M = 0x32, Comma = 0x33,
                  Period = 0x34, Slash = 0x35, RShift = 0x36, Multiply = 0x37, LAlt = 0x38,
                  Space = 0x39, CapsLock = 0x3A, F1 = 0x3B, F2 = 0x3C, F10 = 0x44, NumLock = 0x45,
                  ScrollLock = 0x46, Numpad7 = 0x47, Numpad8 = 0x48, Numpad9 = 0x49,
                  Subtract = 0x4A, Numpad4 = 0x4B, Numpad5 = 0x4C, Numpad6 = 0x4D, Add = 0x4E,
                  Numpad1 = 0x4F, Numpad2 = 0x50, Numpad3 = 0x51, Numpad0 = 0x52,
                  Decimal = 0x53, Oem102 = 0x56, F11 = 0x57, F12 = 0x58, Convert = 0x79,
                  NoConvert = 0x7B, NumpadEnter = 0x9C, RControl = 0x9D, Divide = 0xB5,
                  PrintScreen = 0xB7, RAlt = 0xB8, Pause = 0xC5, Home = 0xC7, Up = 0xC8,
                  PageUp = 0xC9, Left = 0xCB, Right = 0xCD, End = 0xCF, Down = 0xD0,
                  PageDown = 0xD1, Insert = 0xD2, Delete = 0xD3, LWin = 0xDB, RWin = 0xDC,
                  Apps = 0xDD;
}  // namespace scan

// Virtual-key codes of KeyDownNow.
namespace vk {
constexpr int LButton = 0x01, RButton = 0x02, End = 0x23, Home = 0x24, Digit0 = 0x30,
              F1 = 0x70, F12 = 0x7B;
}  // namespace vk

// InitInput: starts the input service; false when it cannot start.
bool OpenInput();
// ShutdownInput: closes the devices and the service; safe when nothing is open.
void CloseInput();

// InitKeyboard: false when there is no keyboard device.
bool OpenKeyboard();
// SnapshotKeyboard, ReadKeyboardWord: the keyboard state by scan code; false when the read fails.
bool ReadKeyboard(uint8_t state[256]);
// GetAsyncKeyState callers (function keys, Home, End, digits, mouse buttons): down now.
bool KeyDownNow(int vkCode);

// InitMouse: false when there is no mouse device.
bool OpenMouse();
// PollMouse with the mouse device: the left and right buttons; false when the read fails.
bool ReadMouseButtons(bool* left, bool* right);
// PollMouse, DrawCursor: the pointer in 640x480 client pixels (beyond them outside the picture).
void PointerPosition(int* x, int* y);
// SetCursorPosClient: moves the pointer onto a client pixel.
void WarpPointer(int x, int y);

// Joystick positions run 0..65535 per axis; inside the dead zone they are exactly the centre.
constexpr int kJoystickCentre = 32767;
constexpr int kJoystickDeadZone = 8000;
struct JoystickCaps {
  int axes = 0;
  int buttons = 0;
};
// InitJoystick: the number of joysticks attached.
int JoystickCount();
// InitJoystick: opens the first joystick and reads its capabilities; false when it is missing.
bool OpenJoystick(JoystickCaps* caps);
// CalibrateJoystick, ReadPadHeld: position and buttons (bit n = button n + 1, ten buttons);
// false when the joystick cannot be read.
bool ReadJoystick(int* x, int* y, uint32_t* buttons);

}  // namespace platform
