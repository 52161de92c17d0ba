/*
 * Interprets byte-coded scripts, one context at a time. LoadScript brings in the code and its
 * table of block entries, StartScriptBlock points pc at a block, and each RunScript makes the
 * context current and executes instructions until one answers 0 or the state is no longer running.
 * Opcodes below 42 are executed here and the rest go to DispatchEventOpcode. The instruction
 * helpers work on CurrentScript and CurrentScriptCode, so RunScript has to set these first. Errors
 * that HaltScript reports leave the context idle with pc 0.
 */
#include "game/script_vm.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/shell.h"
#include "engine/utils.h"
#include "game/event_ops.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/window.h"

namespace kt {

ScriptContext* CurrentScript = nullptr;
// Taken afresh from the context before every instruction, because ChainScript replaces the code
// buffer in the middle of a step.
uint8_t* CurrentScriptCode = nullptr;
char ScriptErrorText[160] = {};

namespace {

// Also the size of the value stack in ExecCalcExpr: an item pushes at most one value, so a list
// within this limit cannot overrun it.
constexpr int kExprMaxItems = 249;

// The script is halted before the box opens, so the context is already idle while it is shown.
void StackFault(const char* what) {
  HaltScript("%s", what);
  platform::ShowMessageBox("Stack Pointer Abnormal", "Script Error", platform::MessageBoxKind::Exclamation);
}

// The instruction at pc is length bytes long.
bool Fits(uint32_t length) {
  // To be asked before any operand byte is read. On failure the script is already halted, so the
  // caller only has to answer 0.
  if (ScriptCodeFits(CurrentScript->pc, length)) return true;
  HaltScript("instruction past the end of the code");
  return false;
}

// The pointer leads into the context itself, so writing through it changes the script's variable.
// Null means the script has been halted.
int32_t* LocalAt(uint32_t index) {
  if (index < kScriptLocals) return &CurrentScript->local[index];
  HaltScript("bad local index %u", index);
  return nullptr;
}

// The operand at p: an i32 when immediate, else the local named by the byte at p.
bool ReadSource(const uint8_t* p, bool immediate, int32_t* value) {
  // An immediate takes four bytes at p and a local one; the caller must have checked with Fits
  // that they lie in the code. On failure value is left unwritten.
  if (immediate) {
    *value = ReadScriptI32(p);
    return true;
  }
  int32_t* local = LocalAt(*p);
  if (!local) return false;
  *value = *local;
  return true;
}

// Targets count from 0 at the start of the code. A negative operand becomes a huge unsigned number
// (-1 is 4294967295) and is refused by the same test, as is a target right at the end.
bool JumpTo(uint32_t target) {
  if (target >= CurrentScript->codeSize) {
    HaltScript("jump outside the code (%u)", target);
    return false;
  }
  CurrentScript->pc = target;
  return true;
}

// sp counts the words in use and is also the index of the next free one.
bool Push(uint32_t value) {
  ScriptContext* s = CurrentScript;
  if (s->sp >= kScriptStackWords) {
    StackFault("stack overflow");
    return false;
  }
  s->stack[s->sp++] = value;
  return true;
}

// The upper test keeps an sp beyond the stack from reading outside the array.
bool Pop(uint32_t* value) {
  ScriptContext* s = CurrentScript;
  if (s->sp == 0 || s->sp > kScriptStackWords) {
    StackFault("stack underflow");
    return false;
  }
  *value = s->stack[--s->sp];
  return true;
}

// Signed division truncated toward zero; 0 for a zero divisor, and INT_MIN / -1 stays INT_MIN.
int32_t Divide(int32_t a, int32_t b) {
  // Both special cases are undefined in C++ and can stop the program. Negating in unsigned turns
  // INT_MIN into itself; otherwise -7 / 2 gives -3.
  if (b == 0) return 0;
  if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
  return a / b;
}

// Any number divides evenly by -1, and INT_MIN % -1 is undefined, so that divisor shares the
// answer 0. The sign follows a: -7 % 3 is -1.
int32_t Remainder(int32_t a, int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

// An unknown code compares as false: IfGoto then goes on to the next instruction, and IfElseGoto
// takes its second target.
bool Compare(int32_t left, int code, int32_t right) {
  switch (code) {
    case 0: return left < right;
    case 1: return left <= right;
    case 2: return left > right;
    case 3: return left >= right;
    case 4: return left == right;
    case 5: return left != right;
    default: return false;
  }
}

// Two-form arithmetic, by the opcode pair (0x10 add .. 0x1E xor), wrapping in 32 bits.
int32_t Arith(int op, int32_t a, int32_t x) {
  // Add, subtract and multiply run in unsigned because signed overflow is undefined: 0x7FFFFFFF +
  // 1 becomes INT_MIN. Clearing the lowest opcode bit joins the local and immediate forms, so 0x13
  // is handled as 0x12.
  uint32_t ua = static_cast<uint32_t>(a), ux = static_cast<uint32_t>(x);
  switch (op & ~1) {
    case 0x10: return static_cast<int32_t>(ua + ux);
    case 0x12: return static_cast<int32_t>(ua - ux);
    case 0x14: return static_cast<int32_t>(ua * ux);
    case 0x16: return Divide(a, x);
    case 0x18: return Remainder(a, x);
    case 0x1A: return a & x;
    case 0x1C: return a | x;
    default: return a ^ x;
  }
}

// Expression operators 6-10; false for any other code.
bool ExprOperator(int code, int32_t a, int32_t b, int32_t* result) {
  switch (code) {
    case 6: *result = Arith(0x10, a, b); return true;
    case 7: *result = Arith(0x12, a, b); return true;
    case 8: *result = Arith(0x14, a, b); return true;
    case 9: *result = Divide(a, b); return true;
    case 10: *result = Remainder(a, b); return true;
    default: return false;
  }
}

// Postfix items after a, len16: {0, i32} constant, {2, op} operator, {other, index} local.
// Evaluated with a value stack, which gives what the in-place walk of the list gives.
int ExecCalcExpr() {
  // The instruction is opcode, destination local, length, then the items. For {0, 5} {0, 3} {2, 7}
  // the length is 5 + 5 + 2 = 12; the stack grows to 5, 3, operator 7 subtracts and leaves 2, and
  // pc moves on by 4 + 12 = 16.
  ScriptContext* s = CurrentScript;
  if (!Fits(4)) return 0;
  const uint8_t* p = CurrentScriptCode + s->pc;
  int32_t* destination = LocalAt(p[1]);
  if (!destination) return 0;
  int16_t length = ReadScriptI16(p + 2);
  if (length < 0) {
    HaltScript("bad expression length %d", length);
    return 0;
  }
  // The first check covered the four fixed bytes only; the items can be checked once their length
  // is known and not negative.
  if (!Fits(4u + static_cast<uint32_t>(length))) return 0;
  const uint8_t* item = p + 4;
  int32_t values[kExprMaxItems];
  int depth = 0, items = 0;
  for (int i = 0; i < length;) {
    if (++items > kExprMaxItems) {
      HaltScript("more than %d expression items", kExprMaxItems);
      return 0;
    }
    uint8_t kind = item[i];
    int size = kind == 0 ? 5 : 2;
    // An item has to end inside the stated length, even where more code follows it.
    if (i + size > length) {
      HaltScript("expression item cut off");
      return 0;
    }
    if (kind == 0) {
      values[depth++] = ReadScriptI32(item + i + 1);
    } else if (kind == 2) {
      if (depth < 2) {
        HaltScript("expression operator without two operands");
        return 0;
      }
      int32_t result;
      if (!ExprOperator(item[i + 1], values[depth - 2], values[depth - 1], &result)) {
        HaltScript("bad expression operator %d", item[i + 1]);
        return 0;
      }
      // depth drops by one and the result replaces the left operand: with depth 2 it lands in
      // values[0].
      values[--depth - 1] = result;
    } else {
      int32_t* local = LocalAt(item[i + 1]);
      if (!local) return 0;
      values[depth++] = *local;
    }
    i += size;
  }
  // The bottom value is the result, and further values left on the stack are dropped. The
  // destination is written only now, so it can serve as an operand in its own expression, and a
  // halted expression leaves it unchanged.
  if (depth == 0) {
    HaltScript("empty expression");
    return 0;
  }
  *destination = values[0];
  s->pc += 4u + static_cast<uint32_t>(length);
  return 1;
}

// The instructions of the running block already reported by ReportScriptValue, the latest last.
constexpr int kReportedPcs = 16;
uint32_t ReportedPcs[kReportedPcs];
// Keeps counting past 16. The table is then a ring: the 17th report goes to index 0 and pushes out
// the oldest pc, which may be reported again.
int ReportedCount = 0;
const ScriptContext* ReportedScript = nullptr;

void ForgetReports() {
  ReportedCount = 0;
  ReportedScript = nullptr;
}

int ExecChainScript() {
  ScriptContext* s = CurrentScript;
  if (!Fits(2)) return 0;
  uint8_t length = CurrentScriptCode[s->pc + 1];
  if (!Fits(2u + length)) return 0;
  // The path lies inside the code that FreeScript releases, so it is copied out first. Its length
  // is one byte, at most 255, which leaves room for the terminator.
  char path[256];
  std::memcpy(path, CurrentScriptCode + s->pc + 2, length);
  path[length] = 0;
  FreeScript(s);
  LoadScript(path, s);
  // Set whether or not the load succeeded. The new script does not run by itself: StartScriptBlock
  // must pick a block, and it refuses when the load left no code.
  s->state = kScriptChained;
  return 0;
}

int ExecCallBlock() {
  ScriptContext* s = CurrentScript;
  if (!Fits(2)) return 0;
  int n = CurrentScriptCode[s->pc + 1];
  // Entries are stored one higher than the code offset, so that 0 can mean "no such block": entry
  // 1 starts at offset 0.
  uint32_t entry = s->block[n];
  if (entry == 0) {
    // Skipped: the call neither pushes nor stays on itself.
    ErrorPrint("Script Call Error : ScriptBlock(%d) Code None", n);
    s->pc += 2;
    return 1;
  }
  if (entry - 1 >= s->codeSize) {
    HaltScript("block %d starts outside the code", n);
    return 0;
  }
  // The return address is the instruction after this two-byte call. Locals are not saved; a block
  // that must keep them uses PushVars and PopVars.
  if (!Push(s->pc + 2)) return 0;
  s->pc = entry - 1;
  return 1;
}

}  // namespace

// The sum is made in 64 bits so that it cannot wrap: offset 0xFFFFFFFF with length 4 gives
// 4294967299 and fails, where 32 bits would give 3 and pass. Without a current script or code the
// answer is false.
bool ScriptCodeFits(uint32_t offset, uint32_t length) {
  const ScriptContext* s = CurrentScript;
  return s && s->code && static_cast<uint64_t>(offset) + length <= s->codeSize;
}

void HaltScript(const char* format, ...) {
  ScriptContext* s = CurrentScript;
  char what[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(what, sizeof what, format, args);
  va_end(args);
  // The message takes the pc of the failing instruction, so it is built before pc is reset below.
  // Code and block table stay, and StartScriptBlock can start the script again.
  std::snprintf(ScriptErrorText, sizeof ScriptErrorText, "Script Error : %s (pc %u)", what,
                s ? s->pc : 0u);
  ErrorPrint("%s\n", ScriptErrorText);
  if (s) {
    s->state = kScriptIdle;
    s->pc = 0;
  }
}

// For values the script can go on with: state and pc are untouched. An instruction inside a loop
// is reported once per start of the block, as its pc is remembered.
void ReportScriptValue(const char* format, ...) {
  const ScriptContext* s = CurrentScript;
  if (!s) return;
  if (s != ReportedScript) ForgetReports();
  for (int i = 0; i < ReportedCount && i < kReportedPcs; ++i)
    if (ReportedPcs[i] == s->pc) return;
  ReportedScript = s;
  ReportedPcs[ReportedCount++ % kReportedPcs] = s->pc;
  char what[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(what, sizeof what, format, args);
  va_end(args);
  ErrorPrint("%s: pc %u: %s\n", s->path[0] ? s->path : "script", s->pc, what);
}

int LoadScript(const char* path, ScriptContext* context) {
  // The old code goes before the new file is opened, so after a failed load the context has no
  // code. Its code pointer must be null or owned by the context on entry.
  if (context->code) FreeScript(context);
  ForgetReports();
  platform::File* file = platform::OpenRead(path);
  if (!file) {
    ErrorPrint("FileOpenError[%s]", path);
    return 0;
  }
  ScriptFileHeader header;
  int64_t got = platform::ReadBytes(file, &header, sizeof header);
  if (got != static_cast<int64_t>(sizeof header) || header.magic1 != 0x45 ||
      header.magic2 != 0x56 || header.size < kScriptHeaderSize ||
      header.size - kScriptHeaderSize > kScriptMaxCode) {
    ErrorPrint("      FileError[%s]: not a script, or cut inside its header", path);
    platform::CloseFile(file);
    return 0;
  }
  // The size in the header includes the header itself. A script without code still gets one byte,
  // so a null pointer means a failed allocation and nothing else; no block of it can start.
  uint32_t codeSize = header.size - kScriptHeaderSize;
  // Zero-filled: a file shorter than its header says reads as zeros at the end.
  uint8_t* code = static_cast<uint8_t*>(std::calloc(codeSize ? codeSize : 1, 1));
  if (!code) {
    ErrorPrint("      MemoryAllocError[%s]", path);
    platform::CloseFile(file);
    return 0;
  }
  // A short read is reported but the load goes on. The missing part stays zero, and opcode 0 stops
  // a script that runs into it.
  const int64_t read = platform::ReadBytes(file, code, codeSize);
  if (read != static_cast<int64_t>(codeSize))
    ErrorPrint("%s: cut short: %lld of %u code bytes\n", path, static_cast<long long>(read < 0 ? 0 : read), codeSize);
  platform::CloseFile(file);
  context->code = code;
  context->codeSize = codeSize;
  std::snprintf(context->path, sizeof context->path, "%s", path);
  std::memcpy(context->block, header.block, sizeof context->block);
  context->state = kScriptIdle;
  return 1;
}

int StartScriptBlock(ScriptContext* context, int n) {
  // A running or waiting script is not restarted; it has to end, halt, chain or be freed first.
  if (context->state != kScriptIdle && context->state != kScriptChained) return 0;
  if (n < 0 || n >= kScriptBlocks || !context->code) return 0;
  uint32_t entry = context->block[n];
  if (entry == 0) return 0;
  if (entry - 1 >= context->codeSize) {
    ErrorPrint("Script Error : block %d starts outside the code", n);
    return 0;
  }
  context->state = kScriptRunning;
  context->pc = entry - 1;
  // Every start gets an empty stack and zeroed locals, so nothing carries over from the previous
  // block or from a script that ended with words still pushed.
  context->sp = 0;
  std::memset(context->local, 0, sizeof context->local);
  ResetEventWaits();
  if (context == ReportedScript) ForgetReports();
  return 1;
}

// Can be repeated, since free accepts null. The block table is left in place, but StartScriptBlock
// refuses a context without code.
void FreeScript(ScriptContext* context) {
  std::free(context->code);
  context->code = nullptr;
  context->codeSize = 0;
  context->path[0] = 0;
  if (context == ReportedScript) ForgetReports();
  context->state = kScriptIdle;
  context->pc = 0;
  ResetEventWaits();
}

int RunScript(ScriptContext* context) {
  // Both globals are set on each call, so several contexts can take turns.
  CurrentScript = context;
  CurrentScriptCode = context->code;
  return StepScript();
}

int StepScript() {
  ScriptContext* s = CurrentScript;
  // A wait that ends here lets the script go on within this same call. A wait begun in the loop
  // below is first ticked by the next call.
  if (s->state == kScriptWaitMs) TickTimeWait();
  if (s->state == kScriptWaitFrames) TickFrameWait();
  // Nothing limits the number of instructions per step, so a script that loops must wait or yield
  // inside the loop.
  while (s->state == kScriptRunning) {
    CurrentScriptCode = s->code;  // an instruction may have replaced the code
    if (!ExecScriptOp()) break;
  }
  return s->state;
}

// WaitFrames 2 counts to 1 and 2 on the next two steps and resumes on the third; WaitFrames 0
// resumes on the very next step.
void TickFrameWait() {
  ScriptContext* s = CurrentScript;
  if (s->waitCount < s->waitFrames)
    s->waitCount += 1;
  else
    s->state = kScriptRunning;
}

// Reads the difference as signed: waking at 0x10 with the clock at 0xFFFFFFF0 gives -32, so the
// script still waits, where a plain comparison would wake it at once.
void TickTimeWait() {
  ScriptContext* s = CurrentScript;
  // Wrap-safe: the wake time may lie past the clock's wrap.
  if (static_cast<int32_t>(platform::TimeMs() - s->wakeTime) >= 0) s->state = kScriptRunning;
}

int ExecScriptOp() {
  ScriptContext* s = CurrentScript;
  // Also catches a script that runs off its end: after the last instruction pc equals codeSize.
  if (!s->code || s->pc >= s->codeSize) {
    HaltScript("pc outside the code");
    return 0;
  }
  CurrentScriptCode = s->code;
  int op = CurrentScriptCode[s->pc];
  // Both handlers answer 1 to go on with the next instruction and 0 to end this step.
  return op < 42 ? ExecVmOp(op) : DispatchEventOpcode(op);
}

int ExecVmOp(int op) {
  ScriptContext* s = CurrentScript;
  // The operands are read through p, and pc is moved only once the instruction has succeeded, so a
  // halt names the instruction that failed.
  const uint8_t* p = CurrentScriptCode + s->pc;
  switch (op) {
    case 0x01:  // End
      EndScript(s);
      return 0;
    case 0x02:  // SetVar a b
    case 0x03: {  // SetVar a imm
      uint32_t length = op == 0x02 ? 3 : 6;
      if (!Fits(length)) return 0;
      int32_t* a = LocalAt(p[1]);
      int32_t x;
      if (!a || !ReadSource(p + 2, op == 0x03, &x)) return 0;
      *a = x;
      s->pc += length;
      return 1;
    }
    case 0x04: {  // SwapVar
      if (!Fits(3)) return 0;
      int32_t* a = LocalAt(p[1]);
      // The second local is looked up only when the first is good, so one bad instruction is
      // reported once.
      int32_t* b = a ? LocalAt(p[2]) : nullptr;
      if (!b) return 0;
      int32_t t = *a;
      *a = *b;
      *b = t;
      s->pc += 3;
      return 1;
    }
    case 0x05: {  // RandomVar
      if (!Fits(2)) return 0;
      int32_t* a = LocalAt(p[1]);
      // The remainder is at most 65534, so 65535 never comes up.
      if (!a) return 0;
      *a = platform::Random() % 65535;
      s->pc += 2;
      return 1;
    }
    case 0x06:    // IfGoto a c b t
    case 0x07:    // IfGoto a c imm t
    case 0x08:    // IfElseGoto a c b t1 t2
    case 0x09: {  // IfElseGoto a c imm t1 t2
      bool immediate = op & 1;
      bool twoTargets = op >= 0x08;
      uint32_t right = immediate ? 4 : 1;
      // Opcode, local and comparison code take 3 bytes; with the right side and the targets the
      // four forms are 8, 11, 12 and 15 bytes long.
      uint32_t length = 3 + right + (twoTargets ? 8 : 4);
      if (!Fits(length)) return 0;
      int32_t* a = LocalAt(p[1]);
      int32_t x;
      if (!a || !ReadSource(p + 3, immediate, &x)) return 0;
      bool taken = Compare(*a, p[2], x);
      const uint8_t* t = p + 3 + right;
      if (taken) return JumpTo(static_cast<uint32_t>(ReadScriptI32(t))) ? 1 : 0;
      if (twoTargets) return JumpTo(static_cast<uint32_t>(ReadScriptI32(t + 4))) ? 1 : 0;
      s->pc += length;
      return 1;
    }
    case 0x0A: {  // Loop
      if (!Fits(6)) return 0;
      int32_t* a = LocalAt(p[1]);
      if (!a) return 0;
      // Tested before it is counted down: with 3 in the local and Loop at the end of a body, it
      // jumps back three times, so the body runs four times. At 0 or below the local is left
      // alone.
      if (*a >= 1) {
        *a -= 1;
        return JumpTo(static_cast<uint32_t>(ReadScriptI32(p + 2))) ? 1 : 0;
      }
      s->pc += 6;
      return 1;
    }
    case 0x0B:  // Goto
      if (!Fits(5)) return 0;
      return JumpTo(static_cast<uint32_t>(ReadScriptI32(p + 1))) ? 1 : 0;
    case 0x0C:    // Inc
    case 0x0D:    // Dec
    case 0x0E:    // Not
    case 0x0F: {  // Neg
      if (!Fits(2)) return 0;
      int32_t* a = LocalAt(p[1]);
      if (!a) return 0;
      // Worked in unsigned so that Inc of INT_MAX and Neg of INT_MIN wrap instead of overflowing.
      uint32_t v = static_cast<uint32_t>(*a);
      if (op == 0x0C) v += 1;
      if (op == 0x0D) v -= 1;
      if (op == 0x0E) v = ~v;
      if (op == 0x0F) v = 0u - v;
      *a = static_cast<int32_t>(v);
      s->pc += 2;
      return 1;
    }
    case 0x10: case 0x11:  // Add
    case 0x12: case 0x13:  // Sub
    case 0x14: case 0x15:  // Mul
    case 0x16: case 0x17:  // Div
    case 0x18: case 0x19:  // Mod
    case 0x1A: case 0x1B:  // And
    case 0x1C: case 0x1D:  // Or
    case 0x1E: case 0x1F: {  // Xor
      bool immediate = op & 1;
      uint32_t length = immediate ? 6 : 3;
      if (!Fits(length)) return 0;
      int32_t* a = LocalAt(p[1]);
      int32_t x;
      if (!a || !ReadSource(p + 2, immediate, &x)) return 0;
      *a = Arith(op, *a, x);
      s->pc += length;
      return 1;
    }
    case 0x20:  // CalcExpr
      return ExecCalcExpr();
    case 0x21:  // PushVars
      // Room for the whole set is checked first, so the locals are never pushed in part.
      if (s->sp + kScriptLocals > kScriptStackWords) {
        StackFault("stack overflow");
        return 0;
      }
      for (int i = 0; i < kScriptLocals; ++i) s->stack[s->sp++] = static_cast<uint32_t>(s->local[i]);
      s->pc += 1;
      return 1;
    case 0x22:  // PopVars
      if (s->sp < kScriptLocals || s->sp > kScriptStackWords) {
        StackFault("stack underflow");
        return 0;
      }
      // Taken back in reverse, since the last local was pushed last. Return addresses share this
      // stack, so a called block must pop its locals before it returns.
      for (int i = kScriptLocals - 1; i >= 0; --i) s->local[i] = static_cast<int32_t>(s->stack[--s->sp]);
      s->pc += 1;
      return 1;
    case 0x23:  // CallBlock
      return ExecCallBlock();
    case 0x24: {  // Return
      uint32_t target;
      // Return in a block that was not called finds the stack empty and halts; such a block
      // finishes with End.
      if (!Pop(&target)) return 0;
      return JumpTo(target) ? 1 : 0;
    }
    case 0x25:    // WaitFrames
    case 0x26: {  // WaitMs
      if (!Fits(3)) return 0;
      int32_t signedCount = ReadScriptI16(p + 1);
      if (op == 0x25 && signedCount < 0) {
        // Counted unsigned, a negative count would wait some 4 billion frames.
        ReportScriptValue("WaitFrames %d, taken as 0", signedCount);
        signedCount = 0;
      }
      uint32_t count = static_cast<uint32_t>(signedCount);
      if (op == 0x25) {
        s->waitCount = 0;
        s->waitFrames = count;
        s->state = kScriptWaitFrames;
      } else {
        // A negative count needs no clamp here: -5 puts the wake time 5 ms in the past, and the
        // next step resumes.
        s->wakeTime = platform::TimeMs() + count;
        s->state = kScriptWaitMs;
      }
      s->pc += 3;
      return 0;
    }
    case 0x27:  // Yield
      // The state stays running, so the next step continues after this instruction.
      s->pc += 1;
      return 0;
    case 0x28:  // ChainScript
      return ExecChainScript();
    default:  // 0 and 41: the script stops here for good
      // pc and state are kept, so each later step stops here again, and StartScriptBlock refuses
      // the context until it is freed or loaded anew.
      return 0;
  }
}

void EndScript(ScriptContext* context) {
  context->state = kScriptIdle;
  context->pc = 0;
  // Words left over mean a push without its pop, or an End inside a called block, whose return
  // address is still there. They are only reported; the next start empties the stack.
  if (context->sp != 0)
    platform::ShowMessageBox("Stack Pointer Abnormal", "Script Error", platform::MessageBoxKind::Exclamation);
}

// Low byte first, at any alignment: FE FF reads as -2.
int16_t ReadScriptI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

int32_t ReadScriptI32(const uint8_t* p) {
  // Each byte is widened to unsigned before the shift, because a top byte of 0x80 or more would
  // not fit a signed int.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A bad local halts the script and answers 0, which looks like a real 0; only the context's state
// tells them apart. The caller checks beforehand that the operand lies inside the code.
int32_t ReadScriptOperand(const uint8_t* p, int immediate) {
  int32_t value = 0;
  ReadSource(p, immediate != 0, &value);
  return value;
}

}  // namespace kt
