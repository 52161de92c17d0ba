// Event opcodes 0x40-0xD3: operand decoding and dispatch to the event commands, and the
// story variables.
#pragma once
#include <cstdint>

namespace kt {

// 0 chapter, 1 progress, 2 copy of the ending flag, the rest event flags; saved with the game.
extern uint32_t ScenarioVars[256];
void SetScenarioProgress(int chapter, int progress);
// Story variable 2 := the live "EndingFlag" setting.
void CopyEndingFlagVar();
void ClearScenarioVars();

// Shared by all scripts: WaitFrame's count, WaitTime's start (0 = none), MapBattle's poll.
extern int32_t WaitFrameCounter;
extern uint32_t WaitTimeStart;
extern int32_t MapBattlePoll;
// Starting or freeing a script clears them, so a wait left behind never shortens the next.
void ResetEventWaits();

// The longest waits a count from a local can ask for: ten minutes of frames (30 a second) or of
// milliseconds, and the face scale's levels; a count past them, or below 0, is reported and held
// to them. WaitCameraMove waits for any move that goes on, and stops a path that cannot.
constexpr int32_t kMaxWaitFrame = 10 * 60 * 30;
constexpr int32_t kMaxWaitTime = 10 * 60 * 1000;
constexpr int32_t kMaxFaceScale = 10;

// 1 go on in this frame, 0 end the frame.
int DispatchEventOpcode(int op);
// The operand kinds each event opcode's decoder reads, in order: '1', '2', '4' a typed operand
// of that value size, 'b' a raw byte, 'l' a byte naming the local that receives a result, 's' a
// string; null outside 0x40-0xD3.
constexpr int kFirstEventOp = 0x40;
constexpr int kEventOpCount = 0xD4 - kFirstEventOp;
const char* EventOperandKinds(int op);
// Operands of the running instruction at cursor (1 = the byte after the opcode). A typed operand
// (flag byte, then a 1-, 2- or 4-byte value) is the value, or with flag 0 the local it names.
// A bad operand stops the script; the readers then answer 0.
int32_t ReadOperand(int* cursor, int size);
uint8_t ReadOperandByte(int* cursor);
void ReadOperandString(int* cursor, char* buffer);  // at least 256 bytes; NUL appended

}  // namespace kt
