// The tactical mode's input: the mouse and pad control of the party and the pad layout.
#pragma once

#include "engine/input.h"

namespace kt {

// Cursor shapes of the tactical pointer: walking arrows 0-7 and running arrows 8-15 by direction.
constexpr int kCursorRunArrow = 8;
constexpr int kCursorPointer = 16;
constexpr int kCursorAttack = 18;
constexpr int kCursorChest = 19;

// The first 14 fields of the record (directions and buttons 1-10) into out, by the pad layout.
void RemapPadButtons(InputRecord record, InputRecord* out);
// The pad's held and pressed states, each remapped by the pad layout into held and pressed.
void ReadRemappedPad(InputRecord* held, InputRecord* pressed);

// Copies fields 0-13 with the buttons swapped by the pad layout (joystick only).
void ApplyPadLayout(const InputRecord& record, InputRecord* out);
// The mouse control (input mode 3) and the keyboard or pad control, in scene state 0.
void MouseFieldControl(int mouseX, int mouseY);
void PadFieldControl();
// The decide button in front of the leader.
void DecideInFront(int held, int pressed);
// 1 while the left button held on the acting member turns it without stepping.
int GetPointerTurnMode();

}  // namespace kt
