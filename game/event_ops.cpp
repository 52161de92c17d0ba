/*
 * Executes script opcodes 0x40-0xD3, one instruction per call. DispatchEventOpcode has Decode read
 * the operands by the opcode's entry in a table of kinds, calls the command, and then moves the
 * program counter by the decoded length. The return value steers the script: 1 goes on in the same
 * frame, 0 ends the frame, and a counter left in place makes the same instruction run again, which
 * is how the waits work. A bad operand raises a fault that halts the script before its command is
 * called. Waits that span frames keep their progress in globals, which ResetEventWaits clears.
 */
#include "game/event_ops.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/actors.h"
#include "game/choice.h"
#include "game/ev_game_commands.h"
#include "game/ev_map_commands.h"
#include "game/event_glue.h"
#include "game/launcher.h"
#include "game/script_vm.h"
#include "game/settings.h"
#include "game/transitions.h"
#include "game/triggers.h"
#include "maps/actor_graphics.h"
#include "maps/field_camera.h"
#include "platform/clock.h"

namespace kt {

// Entries 0, 1 and 2 are also written from outside the scripts, with the chapter, the progress and
// the ending flag.
uint32_t ScenarioVars[256] = {};
// Counts the runs of the WaitFrame now in progress, and is 0 between waits. There is one counter
// for all scripts, so only one such wait can be under way.
int32_t WaitFrameCounter = 0;
// The clock reading at the first run of a WaitTime, with 0 meaning that no wait has begun.
uint32_t WaitTimeStart = 0;
// Counts the runs of MapBattle that were passed over, from 0 to 3.
int32_t MapBattlePoll = 0;

namespace {

// Stays set for the rest of an instruction once an operand is bad, so later reads return 0 without
// touching the code. Decode clears it for the next instruction.
bool OperandFault = false;

// Only the first fault of an instruction halts and reports; the ones that would follow from it
// stay silent.
void Fault(const char* what, int value) {
  if (OperandFault) return;
  OperandFault = true;
  HaltScript(what, value);
}

// The operand kinds of opcodes 0x40-0xD3 in table order: 1, 2, 4 typed operands of that value
// size, b a raw byte, l a byte naming the local that receives a result, s a string.
const char* const kEventOperandKinds[kEventOpCount] = {
    "14", "1l", "s", "1", "", "s44", "44441", "11111",  // 0x40-0x47
    "111", "1", "1", "444", "444", "4441", "4441", "1s",  // 0x48-0x4F
    "", "1", "111b", "11b", "44444", "11", "", "",  // 0x50-0x57
    "112211", "1", "111s1", "111s1", "111", "1", "11", "1",  // 0x58-0x5F
    "11", "11", "11", "11", "11", "1", "11", "1",  // 0x60-0x67
    "11", "1llll", "14441", "14441", "144", "11", "11", "11",  // 0x68-0x6F
    "11", "144411", "144411", "111s", "144411", "144411", "11144441", "1",  // 0x70-0x77
    "", "4441", "1111", "11", "1", "111s1", "", "1",  // 0x78-0x7F
    "44", "1", "1", "21", "11", "1s1", "11s", "s",  // 0x80-0x87
    "s", "", "", "1", "4", "s", "l", "111",  // 0x88-0x8F
    "144444411", "1", "11", "1111", "1", "1", "1", "1111",  // 0x90-0x97
    "", "1", "111", "122222222211", "122222211", "1222222111", "12221111", "11",  // 0x98-0x9F
    "12222", "12224", "11", "11", "", "", "1", "",  // 0xA0-0xA7
    "11b", "11", "1", "1", "11111", "1111", "11111111", "11",  // 0xA8-0xAF
    "11", "1111111", "122222222", "1111", "1", "111", "11", "",  // 0xB0-0xB7
    "12", "", "s", "", "1s1", "1", "112", "1",  // 0xB8-0xBF
    "1", "12", "1221", "111", "4", "4", "l", "22",  // 0xC0-0xC7
    "22l", "22221s", "221s", "", "1111", "1", "11", "",  // 0xC8-0xCF
    "1l", "1", "", "",  // 0xD0-0xD3
};

// The operands of one instruction in table order; a string goes into text.
struct Operands {
  // Twelve is the longest entry in the kinds table, that of 0x9B. The text holds a length byte's
  // maximum of 255 characters and the terminator, and there is room for one string per
  // instruction.
  int32_t o[12];
  char text[256];
  int length;
};

// The cursor starts at 1, past the opcode byte, and ends as the instruction's length. Kinds "14"
// take 1 + (1 + 1) + (1 + 4) = 8 bytes. An opcode with no operands has length 1. On a fault the
// answer is false, and the caller returns 0 without calling its command or moving the program
// counter.
bool Decode(int op, Operands* d) {
  const char* kinds = EventOperandKinds(op);
  OperandFault = false;
  int cursor = 1, n = 0;
  d->text[0] = 0;
  for (const char* k = kinds; *k && !OperandFault; ++k) {
    switch (*k) {
      case '1': d->o[n++] = ReadOperand(&cursor, 1); break;
      case '2': d->o[n++] = ReadOperand(&cursor, 2); break;
      case '4': d->o[n++] = ReadOperand(&cursor, 4); break;
      case 'b': d->o[n++] = ReadOperandByte(&cursor); break;
      case 'l': {
        uint8_t index = ReadOperandByte(&cursor);
        // This is the only check of a result's index; SetLocal writes without one.
        if (index >= 48) Fault("bad local index %d", index);
        d->o[n++] = index;
        break;
      }
      // A string also takes a place in o, filled with 0, so that operand numbers match the table:
      // in "111s1" the value after the string is o[4].
      default: ReadOperandString(&cursor, d->text); d->o[n++] = 0; break;
    }
  }
  d->length = cursor;
  return !OperandFault;
}

// Flow n: on with the next instruction in this frame.
int Next(const Operands& d) {
  CurrentScript->pc += static_cast<uint32_t>(d.length);
  return 1;
}

// Flow e: the frame ends; the instruction is done once its condition is met.
int EndFrameWhen(bool met, const Operands& d) {
  if (met) CurrentScript->pc += static_cast<uint32_t>(d.length);
  // The frame ends in both cases. A met condition shows only in the program counter, and the
  // following instruction runs next frame.
  return 0;
}

// Flow w: on in this frame once the condition is met; else the same instruction next frame.
int GoWhen(bool met, const Operands& d) { return met ? Next(d) : 0; }

void SetLocal(int32_t index, int32_t value) { CurrentScript->local[index] = value; }

// The first operand's value when it comes from a local, held to low..high with a report; an
// immediate is left as the script wrote it.
int32_t BoundFromLocal(const char* instruction, int32_t value, int32_t low, int32_t high) {
  // Looks at the type byte directly behind the opcode, where 0 marks a local. It therefore works
  // for the first operand alone, and has to be called before the program counter moves.
  const bool local = CurrentScriptCode[CurrentScript->pc + 1] == 0;
  if (!local || (value >= low && value <= high)) return value;
  // With limits from 0 up, a local holding -5 is taken as 0.
  const int32_t taken = value < low ? low : high;
  ReportScriptValue("%s %d from a local, taken as %d", instruction, value, taken);
  return taken;
}

// Operand arithmetic wraps in 32 bits.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(v); }
// Half-cells to pixels: 3 becomes 24.
int32_t Cells(int32_t v) { return Wrap(int64_t{v} * 8); }
// A face or speaker operand 254 stands for 256, which a one-byte immediate cannot hold.
int32_t Face(int32_t v) { return v == 254 ? 256 : v; }

}  // namespace

void SetScenarioProgress(int chapter, int progress) {
  ScenarioVars[0] = static_cast<uint32_t>(chapter);
  ScenarioVars[1] = static_cast<uint32_t>(progress);
}

void CopyEndingFlagVar() { ScenarioVars[2] = SettingsBlock.EndingFlag; }

void ClearScenarioVars() { std::memset(ScenarioVars, 0, sizeof ScenarioVars); }

// Without this, a wait broken off halfway would pass its count or start time to the next script,
// whose first wait would then end too early.
void ResetEventWaits() {
  WaitFrameCounter = 0;
  WaitTimeStart = 0;
  MapBattlePoll = 0;
}

const char* EventOperandKinds(int op) {
  // The null answer covers opcodes outside 0x40-0xD3. Decode does not test for it and must be
  // called with opcodes from the table.
  return op >= kFirstEventOp && op < kFirstEventOp + kEventOpCount ? kEventOperandKinds[op - kFirstEventOp] : nullptr;
}

// A typed operand is one type byte and then size bytes. Type 0 makes the value an index into the
// script's locals, any other type makes it the operand itself: bytes 0, 5 read local 5, and bytes
// 1, 5 give 5. One-byte values are unsigned, 0-255, while the two- and four-byte ones are signed,
// so a negative immediate needs at least two bytes.
int32_t ReadOperand(int* cursor, int size) {
  if (OperandFault) return 0;
  uint32_t at = CurrentScript->pc + static_cast<uint32_t>(*cursor);
  // The type byte and the value are checked together before either is read.
  if (!ScriptCodeFits(at, 1u + static_cast<uint32_t>(size))) {
    Fault("operand past the end of the code (byte %d)", *cursor);
    return 0;
  }
  const uint8_t* p = CurrentScriptCode + at;
  int32_t value = size == 1 ? p[1] : size == 2 ? ReadScriptI16(p + 1) : ReadScriptI32(p + 1);
  *cursor += 1 + size;
  // The cursor has already passed the operand, so a local and an immediate of the same size take
  // the same room in the code.
  if (p[0] != 0) return value;
  if (value < 0 || value >= 48) {
    Fault("bad local index %d", value);
    return 0;
  }
  return CurrentScript->local[value];
}

// A raw byte has no type in front of it, so it cannot come from a local.
uint8_t ReadOperandByte(int* cursor) {
  if (OperandFault) return 0;
  uint32_t at = CurrentScript->pc + static_cast<uint32_t>(*cursor);
  if (!ScriptCodeFits(at, 1)) {
    Fault("operand past the end of the code (byte %d)", *cursor);
    return 0;
  }
  *cursor += 1;
  return CurrentScriptCode[at];
}

// The string is stored as a length byte and its characters, without a terminator. The buffer must
// hold 256 bytes. It is emptied first, so that a fault leaves an empty string and no stale text.
void ReadOperandString(int* cursor, char* buffer) {
  buffer[0] = 0;
  uint8_t length = ReadOperandByte(cursor);
  if (OperandFault) return;
  uint32_t at = CurrentScript->pc + static_cast<uint32_t>(*cursor);
  // The cursor stands behind the length byte by now, so this tests the characters alone.
  if (!ScriptCodeFits(at, length)) {
    Fault("string past the end of the code (byte %d)", *cursor);
    return;
  }
  std::memcpy(buffer, CurrentScriptCode + at, length);
  buffer[length] = 0;
  *cursor += length;
}

// A waiting instruction is decoded afresh in every run, so operands taken from locals are read
// again each frame. Each case has to finish decoding before it acts, because a fault must leave
// the game unchanged.
int DispatchEventOpcode(int op) {
  Operands d;
  const int32_t* o = d.o;
  switch (op) {
    case 0x40:  // SetScenarioVar
      if (!Decode(op, &d)) return 0;
      // A local can hold any number; the mask keeps the index inside the 256 entries, so 300 lands
      // on 44.
      ScenarioVars[o[0] & 255] = static_cast<uint32_t>(o[1]);
      return Next(d);
    case 0x41:  // GetScenarioVar
      if (!Decode(op, &d)) return 0;
      SetLocal(o[1], static_cast<int32_t>(ScenarioVars[o[0] & 255]));
      return Next(d);
    case 0x42:  // LoadNamedScript: the old code is gone afterwards; pc is not touched
      if (!Decode(op, &d)) return 0;
      LoadNamedScript(d.text);
      // The decoded length belongs to the old code, so it must not be added to the new script's
      // program counter.
      return 0;
    case 0x43:  // ChangeEventMap
      if (!Decode(op, &d)) return 0;
      ChangeEventMap(o[0]);
      return Next(d);
    case 0x44:  // EvSetupHomeVillage
      if (!Decode(op, &d)) return 0;
      EvSetupHomeVillage();
      return Next(d);
    case 0x45:  // EvPasteMapPiece
      if (!Decode(op, &d)) return 0;
      EvPasteMapPiece(d.text, o[1], o[2]);
      return Next(d);
    case 0x46:  // SetMapAttrRect
      if (!Decode(op, &d)) return 0;
      SetMapAttrRect(o[0], o[1], o[2], o[3], o[4]);
      return Next(d);
    case 0x47:  // SetMapColorCycle
      if (!Decode(op, &d)) return 0;
      SetMapColorCycle(o[0], o[1], o[2], o[3], o[4]);
      return Next(d);
    case 0x48:  // LoadBgPicture
      if (!Decode(op, &d)) return 0;
      LoadBgPicture(o[0], o[1], o[2]);
      return Next(d);
    case 0x49:  // SetBgParam
      if (!Decode(op, &d)) return 0;
      SetBgParam(o[0]);
      return Next(d);
    case 0x4A:  // SetMapCenter
      if (!Decode(op, &d)) return 0;
      SetMapCenter(o[0]);
      return Next(d);
    case 0x4B:  // SetScroll
      if (!Decode(op, &d)) return 0;
      // The height is taken off y as well as passed on. Half-cells (100, 80) at height 2 give x
      // 800 - 288 = 512, y 640 - 240 - 16 = 384 and z 16.
      SetScroll(Wrap(int64_t{o[0]} * 8 - 288), Wrap(int64_t{o[1]} * 8 - 240 - int64_t{o[2]} * 8),
                Cells(o[2]));
      return Next(d);
    case 0x4C:  // SetScrollPixel
      if (!Decode(op, &d)) return 0;
      // Same centring as above with operands already in pixels, hence no factor of 8.
      SetScroll(Wrap(int64_t{o[0]} - 288), Wrap(int64_t{o[1]} - o[2] - 240), o[2]);
      return Next(d);
    case 0x4D:  // MoveCamera
      if (!Decode(op, &d)) return 0;
      MoveCamera(Wrap(int64_t{o[0]} * 8 - 288), Wrap(int64_t{o[1]} * 8 - 240 - int64_t{o[2]} * 8),
                 Cells(o[2]), 2, o[3], nullptr);
      return Next(d);
    case 0x4E:  // MoveCameraPixel
      if (!Decode(op, &d)) return 0;
      MoveCamera(Wrap(int64_t{o[0]} - 288), Wrap(int64_t{o[1]} - o[2] - 240), o[2], 2, o[3], nullptr);
      return Next(d);
    case 0x4F:  // MoveCameraPath
      if (!Decode(op, &d)) return 0;
      MoveCamera(0, 0, 0, 4, o[0], d.text);
      return Next(d);
    case 0x50:  // WaitCameraMove
      if (!Decode(op, &d)) return 0;
      if (IsCameraMoving() == 0) return Next(d);
      // A move that advances is waited for however long it takes; a path that can never end
      // (a token without a count, speed 0) would hold the script for ever.
      if (IsCameraStalled() == 0) return 0;
      ReportScriptValue("WaitCameraMove: the camera path cannot go on at its character %u: it is stopped",
                        FieldCamera.cursor);
      // The reset drops the stalled path, and the script then goes on as if the move had ended.
      ResetCamera();
      return Next(d);
    case 0x51:  // LoadPartyActorGraphics
      if (!Decode(op, &d)) return 0;
      LoadPartyActorGraphics(o[0]);
      return Next(d);
    case 0x52:  // LoadActorGraphics
      if (!Decode(op, &d)) return 0;
      LoadActorGraphics(o[0], o[1], o[2], o[3]);
      return Next(d);
    case 0x53:  // LoadNpcGraphics
      if (!Decode(op, &d)) return 0;
      // The NPC form of the command above, with the second argument fixed at 2.
      LoadActorGraphics(o[0], 2, o[1], o[2]);
      return Next(d);
    case 0x54:  // LoadEventMonsterGraphics: -1 gives 0, no kind
      if (!Decode(op, &d)) return 0;
      LoadEventMonsterGraphics(Wrap(int64_t{o[0]} + 1), Wrap(int64_t{o[1]} + 1), Wrap(int64_t{o[2]} + 1),
                               Wrap(int64_t{o[3]} + 1), Wrap(int64_t{o[4]} + 1));
      return Next(d);
    case 0x55:  // FreeActorGraphics
      if (!Decode(op, &d)) return 0;
      FreeActorGraphics(o[0], o[1]);
      return Next(d);
    case 0x56:  // LoadFeelMarks
      if (!Decode(op, &d)) return 0;
      LoadFeelMarks();
      return Next(d);
    case 0x57:  // FreeFeelMarks
      if (!Decode(op, &d)) return 0;
      FreeFeelMarks();
      return Next(d);
    case 0x58:  // SetFeel
      if (!Decode(op, &d)) return 0;
      SetFeel(o[0], o[1], o[2], Wrap(int64_t{o[3]} + 8), o[4], o[5]);
      return Next(d);
    case 0x59:  // EndFeel
      if (!Decode(op, &d)) return 0;
      EndFeel(o[0]);
      return Next(d);
    case 0x5A:  // RegisterPartyActor
      if (!Decode(op, &d)) return 0;
      // The name takes place o[3], so the last operand is o[4].
      RegisterPartyActor(o[0], o[1], o[2], d.text, o[4]);
      return Next(d);
    case 0x5B:  // RegisterNpc
      if (!Decode(op, &d)) return 0;
      RegisterNpc(o[0], o[1], o[2], d.text, o[4]);
      return Next(d);
    case 0x5C:  // RegisterNpcNoName
      if (!Decode(op, &d)) return 0;
      RegisterNpcNoName(o[0], o[1], o[2]);
      return Next(d);
    case 0x5D:  // UnregisterActor
      if (!Decode(op, &d)) return 0;
      UnregisterActor(o[0]);
      return Next(d);
    case 0x5E:  // RegisterEventSprite
      if (!Decode(op, &d)) return 0;
      RegisterEventSprite(o[0], o[1]);
      return Next(d);
    case 0x5F:  // UnregisterEventSprite
      if (!Decode(op, &d)) return 0;
      UnregisterEventSprite(o[0]);
      return Next(d);
    case 0x60:  // SetUnitEx
      if (!Decode(op, &d)) return 0;
      SetUnitEx(o[0], o[1]);
      return Next(d);
    case 0x61:  // ResetUnitEx
      if (!Decode(op, &d)) return 0;
      ResetUnitEx(o[0], o[1]);
      return Next(d);
    case 0x62:  // SetAnimeNo
      if (!Decode(op, &d)) return 0;
      SetAnimeNo(o[0], o[1]);
      return Next(d);
    case 0x63:  // SetAnimeMode
      if (!Decode(op, &d)) return 0;
      SetAnimeMode(o[0], o[1]);
      return Next(d);
    case 0x64:  // SetAnimePri
      if (!Decode(op, &d)) return 0;
      SetAnimePri(o[0], o[1]);
      return Next(d);
    case 0x65:  // WaitAnime
      if (!Decode(op, &d)) return 0;
      // Ends the frame even when the animation is already over, unlike the wait for a unit's move,
      // which can go on at once.
      return EndFrameWhen(WaitAnime(o[0]) == 0, d);
    case 0x66:  // SetAnimeDisp
      if (!Decode(op, &d)) return 0;
      SetAnimeDisp(o[0], o[1]);
      return Next(d);
    case 0x67:  // SetPartyDisp
      if (!Decode(op, &d)) return 0;
      SetPartyDisp(o[0]);
      return Next(d);
    case 0x68:  // SetAnimeShadow
      if (!Decode(op, &d)) return 0;
      SetAnimeShadow(o[0], o[1]);
      return Next(d);
    case 0x69: {  // GetUnitPos: half-cells into four locals
      if (!Decode(op, &d)) return 0;
      int32_t x = 0, y = 0, z = 0, direction = 0;
      GetUnitPos(o[0], &x, &y, &z, &direction);
      // The shift rounds down, so the pixels within a half-cell are lost: 20 gives 2, and -1 gives
      // -1. A position saved this way and set again through Cells can move by up to 7 pixels.
      SetLocal(o[1], x >> 3);
      SetLocal(o[2], y >> 3);
      SetLocal(o[3], z >> 3);
      SetLocal(o[4], direction);
      return Next(d);
    }
    case 0x6A:  // SetUnitPos
      if (!Decode(op, &d)) return 0;
      SetUnitPos(o[0], Cells(o[1]), Cells(o[2]), Cells(o[3]), o[4]);
      return Next(d);
    case 0x6B:  // SetUnitPosPixel
      if (!Decode(op, &d)) return 0;
      SetUnitPos(o[0], o[1], o[2], o[3], o[4]);
      return Next(d);
    case 0x6C: {  // MoveUnitPos
      if (!Decode(op, &d)) return 0;
      int32_t x = 0, y = 0, z = 0, direction = 0;
      GetUnitPos(o[0], &x, &y, &z, &direction);
      // The offsets are pixels added to the present place; height and direction are written back
      // as they were read.
      SetUnitPos(o[0], Wrap(int64_t{x} + o[1]), Wrap(int64_t{y} + o[2]), z, direction);
      return Next(d);
    }
    case 0x6D:  // SetNpcNoTurn
      if (!Decode(op, &d)) return 0;
      SetNpcNoTurn(o[0], o[1]);
      return Next(d);
    case 0x6E:  // SetUnitMotion
      if (!Decode(op, &d)) return 0;
      SetUnitMotion(o[0], o[1]);
      return Next(d);
    case 0x6F:  // SetUnitDir
      if (!Decode(op, &d)) return 0;
      SetUnitDir(o[0], o[1]);
      return Next(d);
    case 0x70:  // SetUnitDel
      if (!Decode(op, &d)) return 0;
      // The last argument separates the two uses of SetUnitDel: 0 here, 1 for SetUnitAppear.
      SetUnitDel(o[0], o[1], 0);
      return Next(d);
    case 0x71:  // SetUnitMove
      if (!Decode(op, &d)) return 0;
      SetUnitMove(o[0], Cells(o[1]), Cells(o[2]), Cells(o[3]), o[4], o[5], nullptr);
      return Next(d);
    case 0x72:  // SetUnitMovePixel
      if (!Decode(op, &d)) return 0;
      SetUnitMove(o[0], o[1], o[2], o[3], o[4], o[5], nullptr);
      return Next(d);
    case 0x73:  // SetUnitMovePath
      if (!Decode(op, &d)) return 0;
      // The path text replaces the target, which is passed as zeros.
      SetUnitMove(o[0], 0, 0, 0, o[1], o[2], d.text);
      return Next(d);
    case 0x74:  // SetUnitJump
      if (!Decode(op, &d)) return 0;
      SetUnitJump(o[0], Cells(o[1]), Cells(o[2]), Cells(o[3]), o[4], o[5]);
      return Next(d);
    case 0x75:  // SetUnitJumpPixel
      if (!Decode(op, &d)) return 0;
      SetUnitJump(o[0], o[1], o[2], o[3], o[4], o[5]);
      return Next(d);
    case 0x76:  // SetUnitRandom
      if (!Decode(op, &d)) return 0;
      // The narrowed operands are one-byte kinds, so an immediate always fits and only a value
      // from a local can lose its upper bits.
      SetUnitRandom(o[0], static_cast<int16_t>(o[1]), static_cast<int16_t>(o[2]), o[3], o[4], o[5],
                    o[6], static_cast<int16_t>(o[7]));
      return Next(d);
    case 0x77:  // WaitUnitMove
      if (!Decode(op, &d)) return 0;
      return GoWhen(WaitUnitMove(o[0]) == 0, d);
    case 0x78:  // LineUpParty
      if (!Decode(op, &d)) return 0;
      LineUpParty();
      return Next(d);
    case 0x79:  // PlacePartyLeader
      if (!Decode(op, &d)) return 0;
      // The height is taken off y before scaling: y 20 at height 2 becomes (20 - 2) * 8 = 144
      // pixels.
      PlacePartyLeader(Cells(o[0]), Wrap((int64_t{o[1]} - o[2]) * 8), Cells(o[2]), o[3]);
      return Next(d);
    case 0x7A:  // OpenMessage
      if (!Decode(op, &d)) return 0;
      OpenMessage(o[0], Face(o[1]), o[2], 1, o[3]);
      return Next(d);
    case 0x7B:  // OpenMessageShort
      if (!Decode(op, &d)) return 0;
      // Style, visibility and frame are all fixed at 1, which leaves the speaker and the face to
      // the script.
      OpenMessage(o[0], Face(o[1]), 1, 1, 1);
      return Next(d);
    case 0x7C:  // OpenNarration
      if (!Decode(op, &d)) return 0;
      OpenMessage(128, 256, 3, 1, o[0]);
      return Next(d);
    case 0x7D:  // OpenMessageMember
      if (!Decode(op, &d)) return 0;
      OpenMessageMember(o[0], Face(o[1]), o[2], d.text, o[4]);
      return Next(d);
    case 0x7E:  // CloseMessage
      if (!Decode(op, &d)) return 0;
      // With visible 0, OpenMessage returns right after hiding the window, so the remaining
      // arguments have no effect.
      OpenMessage(128, 0, 0, 0, 0);
      return Next(d);
    case 0x7F:  // SetMessageFrame
      if (!Decode(op, &d)) return 0;
      SetMessageFrame(o[0]);
      return Next(d);
    case 0x80:  // MoveMessageWindow
      if (!Decode(op, &d)) return 0;
      MoveMessageWindow(o[0], o[1]);
      return Next(d);
    case 0x81:  // ShakeMessageWindow
      if (!Decode(op, &d)) return 0;
      return GoWhen(ShakeMessageWindow(o[0]) == 0, d);
    case 0x82:  // WaitFaceScale
      if (!Decode(op, &d)) return 0;
      // A target read from a local is held to the range the scale can take, so that the wait is
      // not given a value outside it.
      return EndFrameWhen(WaitFaceScale(BoundFromLocal("WaitFaceScale", o[0], 0, kMaxFaceScale)) != 0, d);
    case 0x83:  // SetFace
      if (!Decode(op, &d)) return 0;
      SetFace(o[0], Face(o[1]));
      return Next(d);
    case 0x84:  // ChangeFace
      if (!Decode(op, &d)) return 0;
      ChangeFace(o[0], Face(o[1]));
      return Next(d);
    case 0x85:  // SetName
      if (!Decode(op, &d)) return 0;
      SetName(o[0], d.text, o[2]);
      return Next(d);
    case 0x86:  // ChangeFaceText
      if (!Decode(op, &d)) return 0;
      // The face is changed before the text is added, and both use the same actor, whose name
      // SetText puts on the window.
      ChangeFace(o[0], Face(o[1]));
      SetText(o[0], d.text);
      return Next(d);
    case 0x87:  // SetNarrationText
      if (!Decode(op, &d)) return 0;
      // Narration has neither a face nor a speaker, so both are replaced before the text is added.
      SetFace(256, 256);
      SetText(128, d.text);
      return Next(d);
    case 0x88:  // AddText
      if (!Decode(op, &d)) return 0;
      AddText(d.text);
      return Next(d);
    case 0x89:  // ClearName
      if (!Decode(op, &d)) return 0;
      ClearName();
      return Next(d);
    case 0x8A: {  // WaitText
      if (!Decode(op, &d)) return 0;
      bool met = IsTextPending() == 0;
      // The voice is cut when the player confirms the text, not when the text has finished
      // appearing.
      if (met) StopVoice();
      return EndFrameWhen(met, d);
    }
    case 0x8B:  // WaitFrame: goes on in the (n + 1)-th run
      if (!Decode(op, &d)) return 0;
      WaitFrameCounter += 1;
      // The counter is raised before the test. With n = 2 the first and second runs give 1 and 2
      // and wait, and the third gives 3 and goes on; with n = 0 the first run goes on without
      // ending the frame.
      if (BoundFromLocal("WaitFrame", o[0], 0, kMaxWaitFrame) < WaitFrameCounter) {
        // Back to 0 for the next WaitFrame, which would otherwise begin with this one's count.
        WaitFrameCounter = 0;
        return Next(d);
      }
      return 0;
    case 0x8C: {  // WaitTime: goes on once start + t < now
      if (!Decode(op, &d)) return 0;
      uint32_t now = platform::TimeMs();
      if (WaitTimeStart == 0) WaitTimeStart = now ? now : 1;  // 0 stands for no wait
      // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps: from
      // 0xFFFFFFF0 to 0x10 is 32. The test is strict, so a wait of 100 goes on from 101 ms.
      if (static_cast<int32_t>(now - WaitTimeStart) > BoundFromLocal("WaitTime", o[0], 0, kMaxWaitTime)) {
        WaitTimeStart = 0;
        return Next(d);
      }
      return 0;
    }
    case 0x8D:  // EvAddChoice
      if (!Decode(op, &d)) return 0;
      EvAddChoice(d.text);
      return Next(d);
    case 0x8E: {  // WaitChoice
      if (!Decode(op, &d)) return 0;
      int choice = EvGetChoice();
      // The local keeps its old value until a choice is made, since -1 only means that the wait
      // continues.
      if (choice != -1) SetLocal(o[0], choice);
      return EndFrameWhen(choice != -1, d);
    }
    case 0x8F:  // Quake
      if (!Decode(op, &d)) return 0;
      // The amplitude is fixed at 100 here; opcode 0xCC takes it from the script.
      EvStartQuake(o[0], o[1], o[2], 100);
      return Next(d);
    case 0x90:  // RegisterAreaTrigger
      if (!Decode(op, &d)) return 0;
      RegisterAreaTrigger(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8]);
      return Next(d);
    case 0x91:  // ClearAreaTrigger
      if (!Decode(op, &d)) return 0;
      ClearAreaTrigger(o[0]);
      return Next(d);
    case 0x92:  // SetTalkEvent
      if (!Decode(op, &d)) return 0;
      // Without a place the third argument is 0 and the coordinates are zeros; the next opcode
      // passes 1 and its own two.
      SetTalkEvent(o[0], o[1], 0, 0, 0);
      return Next(d);
    case 0x93:  // SetTalkEventAt
      if (!Decode(op, &d)) return 0;
      SetTalkEvent(o[0], o[1], 1, o[2], o[3]);
      return Next(d);
    case 0x94:  // ClearTalkEvent
      if (!Decode(op, &d)) return 0;
      ClearTalkEvent(o[0]);
      return Next(d);
    case 0x95:  // FadeIn
      if (!Decode(op, &d)) return 0;
      // 128 in each colour is the normal picture that the fade returns to.
      FadeScreen(128, 128, 128, o[0]);
      return Next(d);
    case 0x96:  // FadeOut
      if (!Decode(op, &d)) return 0;
      FadeScreen(0, 0, 0, o[0]);
      return Next(d);
    case 0x97:  // FadeScreen
      if (!Decode(op, &d)) return 0;
      FadeScreen(o[0], o[1], o[2], o[3]);
      return Next(d);
    case 0x98:  // IsFading
      if (!Decode(op, &d)) return 0;
      // Once the fade has ended the script goes on in the same frame.
      return GoWhen(IsFading() == 0, d);
    case 0x99:  // SetMapSaturation
      if (!Decode(op, &d)) return 0;
      SetMapSaturation(o[0]);
      return Next(d);
    case 0x9A:  // TintActorGraphic
      if (!Decode(op, &d)) return 0;
      TintActorGraphic(o[0], o[1], o[2]);
      return Next(d);
    case 0x9B:  // RegisterWarpPoint
      if (!Decode(op, &d)) return 0;
      // A plain warp passes all its destination operands and 0 in the place where
      // RegisterWarpEvent puts o[7].
      RegisterWarpPoint(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10], 0, o[11]);
      return Next(d);
    case 0x9C:  // RegisterDoor
      if (!Decode(op, &d)) return 0;
      RegisterDoor(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], 0, 1, o[8]);
      return Next(d);
    case 0x9D:  // RegisterWarpEvent
      if (!Decode(op, &d)) return 0;
      // The counterpart of RegisterWarpPoint: three arguments are zeros here, and o[7] fills the
      // one that is 0 there.
      RegisterWarpPoint(o[0], o[1], o[2], o[3], o[4], o[5], o[6], 0, 0, 0, o[7], o[8], o[9]);
      return Next(d);
    case 0x9E:  // RegisterDoorEvent
      if (!Decode(op, &d)) return 0;
      // Zeros stand where RegisterDoor passes o[4] to o[6], and the script supplies the two values
      // that are fixed at 0 and 1 there.
      RegisterDoor(o[0], o[1], o[2], o[3], 0, 0, 0, o[4], o[5], o[6], o[7]);
      return Next(d);
    case 0x9F:  // SetDoorOpen
      if (!Decode(op, &d)) return 0;
      if (o[1] != 0)
        OpenDoorObject(o[0]);
      else
        CloseDoorObject(o[0]);
      return Next(d);
    case 0xA0:  // RegisterChest
      if (!Decode(op, &d)) return 0;
      RegisterChest(o[0], o[1], o[2], o[3], o[4], 0);
      return Next(d);
    case 0xA1:  // RegisterMoneyChest
      if (!Decode(op, &d)) return 0;
      // Money goes into the last argument, with -1 in the item's place; an ordinary chest passes
      // its item and an amount of 0.
      RegisterChest(o[0], o[1], o[2], o[3], -1, o[4]);
      return Next(d);
    case 0xA2:  // VisitFacility
      if (!Decode(op, &d)) return 0;
      return EndFrameWhen(VisitFacility(o[0], o[1]) != 0, d);
    case 0xA3:  // PlaySlots
      if (!Decode(op, &d)) return 0;
      return EndFrameWhen(PlaySlots(o[0], o[1]) != 0, d);
    case 0xA4:  // NullWaitCommand
      if (!Decode(op, &d)) return 0;
      return EndFrameWhen(NullWaitCommand() != 0, d);
    case 0xA5:  // MapBattle: acts on every fourth run; the frame ends in every case
      if (!Decode(op, &d)) return 0;
      // The first three runs raise the count from 0 to 3 and end the frame; the fourth sets it
      // back to 0 and acts.
      if (MapBattlePoll < 3) {
        MapBattlePoll += 1;
        return 0;
      }
      MapBattlePoll = 0;
      // With scripted battles off, MapBattle is not called at all and the instruction counts as
      // done.
      if (ScriptedBattlesOn == 0 || MapBattle() != 0) {
        EvShowHud(0);
        CurrentScript->pc += static_cast<uint32_t>(d.length);
      }
      return 0;
    case 0xA6:  // EvOpenVisual
      if (!Decode(op, &d)) return 0;
      EvOpenVisual(o[0]);
      return Next(d);
    case 0xA7:  // EvCloseVisual
      if (!Decode(op, &d)) return 0;
      EvCloseVisual();
      return Next(d);
    case 0xA8:  // EvLoadVisualPicture
      if (!Decode(op, &d)) return 0;
      EvLoadVisualPicture(o[0], o[1], o[2]);
      return Next(d);
    case 0xA9:  // EvLoadVisualOverlay; 255 allocates the work picture and ends the frame
      if (!Decode(op, &d)) return 0;
      if (o[1] == 255) {
        EvAllocVisualWork(o[0]);
        // The program counter moves before the frame ends, so the allocation is done once and the
        // script continues behind it next frame.
        CurrentScript->pc += static_cast<uint32_t>(d.length);
        return 0;
      }
      EvLoadVisualOverlay(o[0], o[1]);
      return Next(d);
    case 0xAA:  // EvFreeVisualPicture
      if (!Decode(op, &d)) return 0;
      EvFreeVisualPicture(o[0]);
      return Next(d);
    case 0xAB:  // EvFreeVisualOverlay
      if (!Decode(op, &d)) return 0;
      EvFreeVisualOverlay(o[0]);
      return Next(d);
    case 0xAC:  // EvSetVisualPictureLayer
      if (!Decode(op, &d)) return 0;
      EvSetVisualPictureLayer(o[0], o[1], o[2], o[3], o[4]);
      return Next(d);
    case 0xAD:  // EvSetVisualOverlayLayer
      if (!Decode(op, &d)) return 0;
      EvSetVisualOverlayLayer(o[0], o[1], o[2], o[3]);
      return Next(d);
    case 0xAE:  // EvSetVisualColourLayer
      if (!Decode(op, &d)) return 0;
      EvSetVisualColourLayer(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]);
      return Next(d);
    case 0xAF:  // EvSetVisualLayerVisible
      if (!Decode(op, &d)) return 0;
      EvSetVisualLayerVisible(o[0], o[1]);
      return Next(d);
    case 0xB0:  // EvSetVisualLayerPriority
      if (!Decode(op, &d)) return 0;
      EvSetVisualLayerPriority(o[0], o[1]);
      return Next(d);
    case 0xB1:  // EvSetVisualLayerColour
      if (!Decode(op, &d)) return 0;
      EvSetVisualLayerColour(o[0], o[1], o[2], o[3], o[4], o[5], o[6]);
      return Next(d);
    case 0xB2:  // EvSetVisualLayerGeometry
      if (!Decode(op, &d)) return 0;
      EvSetVisualLayerGeometry(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8]);
      return Next(d);
    case 0xB3:  // EvRunVisualEffect
      if (!Decode(op, &d)) return 0;
      return EndFrameWhen(EvRunVisualEffect(o[0], o[1], o[2], o[3]) != 0, d);
    case 0xB4:  // GoToWorldMap
      if (!Decode(op, &d)) return 0;
      GoToWorldMap(o[0]);
      return Next(d);
    case 0xB5:  // EnterDungeon
      if (!Decode(op, &d)) return 0;
      EnterDungeon(o[0], o[1], o[2]);
      return Next(d);
    case 0xB6:  // EvPlayBgm
      if (!Decode(op, &d)) return 0;
      EvPlayBgm(o[0], o[1]);
      return Next(d);
    case 0xB7:  // EvStopBgm
      if (!Decode(op, &d)) return 0;
      EvStopBgm();
      return Next(d);
    case 0xB8:  // EvFadeBgm
      if (!Decode(op, &d)) return 0;
      EvFadeBgm(o[0], o[1]);
      return Next(d);
    case 0xB9:  // EvWaitBgmFade
      if (!Decode(op, &d)) return 0;
      return EndFrameWhen(EvGetBgmFadeCount() == 0, d);
    case 0xBA:  // EvPlayVoice
      if (!Decode(op, &d)) return 0;
      // The voice command is called again with the same name each frame until it answers 0.
      return EndFrameWhen(EvPlayVoice(d.text) == 0, d);
    case 0xBB:  // StopVoice
      if (!Decode(op, &d)) return 0;
      StopVoice();
      return Next(d);
    case 0xBC:  // EvPlaySeChannel
      if (!Decode(op, &d)) return 0;
      EvPlaySeChannel(o[0], d.text, o[2]);
      return Next(d);
    case 0xBD:  // EvStopSeChannel
      if (!Decode(op, &d)) return 0;
      EvStopSeChannel(o[0]);
      return Next(d);
    case 0xBE:  // EvFadeSeChannel
      if (!Decode(op, &d)) return 0;
      EvFadeSeChannel(o[0], o[1], o[2]);
      return Next(d);
    case 0xBF:  // EvWaitSeFade
      if (!Decode(op, &d)) return 0;
      return EndFrameWhen(EvGetSeFadeCount(o[0]) == 0, d);
    case 0xC0:  // EvShowHud
      if (!Decode(op, &d)) return 0;
      EvShowHud(o[0]);
      return Next(d);
    case 0xC1:  // EvAddTension
      if (!Decode(op, &d)) return 0;
      EvAddTension(o[0], o[1]);
      return Next(d);
    case 0xC2:  // ChangePartyStatus
      if (!Decode(op, &d)) return 0;
      ChangePartyStatus(o[0], o[1], o[2], o[3]);
      return Next(d);
    case 0xC3:  // JoinOrLeaveParty
      if (!Decode(op, &d)) return 0;
      JoinOrLeaveParty(o[0], o[1], o[2]);
      return Next(d);
    case 0xC4:  // EvSetMoney
      if (!Decode(op, &d)) return 0;
      EvSetMoney(o[0]);
      return Next(d);
    case 0xC5:  // EvAddMoney
      if (!Decode(op, &d)) return 0;
      EvAddMoney(o[0]);
      return Next(d);
    case 0xC6:  // EvGetMoney
      if (!Decode(op, &d)) return 0;
      SetLocal(o[0], EvGetMoney());
      return Next(d);
    case 0xC7:  // EvAddItem
      if (!Decode(op, &d)) return 0;
      EvAddItem(o[0], o[1]);
      return Next(d);
    case 0xC8:  // EvCountItem: the second operand is read and not used
      if (!Decode(op, &d)) return 0;
      SetLocal(o[2], EvCountItem(o[0]));
      return Next(d);
    case 0xC9:  // EvShowPopup
      if (!Decode(op, &d)) return 0;
      // The numbers are passed in script order behind a fixed 0, and the call is repeated each
      // frame until it answers non-zero.
      return EndFrameWhen(EvShowPopup(0, o[0], o[1], o[2], o[3], o[4], d.text) != 0, d);
    case 0xCA: {  // EvShowPopupSized: centred on (x, y), sized from the text
      if (!Decode(op, &d)) return 0;
      int c = 0, r = 0;
      MeasureText(d.text, &c, &r);
      // Each column takes 20 pixels and each row 24, with 8 more on every side, and half the size
      // is taken off the centre. Ten columns and two rows centred on (320, 240) give the corner
      // (212, 208) and a box of 216 by 64.
      int shown = EvShowPopup(0, Wrap(int64_t{o[0]} - (c * 10 + 8)), Wrap(int64_t{o[1]} - (r * 12 + 8)),
                              c * 20 + 16, r * 24 + 16, o[2], d.text);
      return EndFrameWhen(shown != 0, d);
    }
    case 0xCB:  // EvHidePopup
      if (!Decode(op, &d)) return 0;
      EvHidePopup();
      return Next(d);
    case 0xCC:  // QuakeEx
      if (!Decode(op, &d)) return 0;
      EvStartQuake(o[0], o[1], o[2], o[3]);
      return Next(d);
    case 0xCD:  // EvSetVisualMode
      if (!Decode(op, &d)) return 0;
      EvSetVisualMode(o[0]);
      return Next(d);
    case 0xCE:  // SetUnitAppear
      if (!Decode(op, &d)) return 0;
      SetUnitDel(o[0], o[1], 1);
      return Next(d);
    case 0xCF:  // RaceLineUp
      if (!Decode(op, &d)) return 0;
      RaceLineUp();
      return Next(d);
    case 0xD0:  // GetActorRegistered
      if (!Decode(op, &d)) return 0;
      // The result goes straight into a local, so a script can test whether an id is in use before
      // it addresses the actor.
      SetLocal(o[1], IsActorRegistered(o[0]));
      return Next(d);
    case 0xD1:  // SetWeather
      if (!Decode(op, &d)) return 0;
      SetWeather(o[0]);
      return Next(d);
    case 0xD2:  // RaceResult
      if (!Decode(op, &d)) return 0;
      RaceResult();
      return Next(d);
    case 0xD3:  // StartEnding: never moves past its instruction
      if (!Decode(op, &d)) return 0;
      StartEnding();
      // The program counter stays on this instruction, so nothing behind it in the block is
      // reached.
      return 0;
    default:  // below 0x40 or above 0xD3: the script stops here for good
      return 0;
  }
}

}  // namespace kt
