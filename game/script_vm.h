// Script files and the script virtual machine: loading, blocks, the per-frame interpreter and
// the core instructions (variables, arithmetic, jumps, calls, waits, chaining).
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

// "SCR\scr_%03d.scr" / "SCR\%s.scr": header, then the byte code (code offset 0 = file byte 1032).
struct ScriptFileHeader {
  uint16_t magic1;      // 0x0045 "E"
  uint16_t magic2;      // 0x0056 "V"
  uint32_t size;        // whole file, header included
  uint32_t block[256];  // code offset of each block's first instruction + 1; 0 = none
};
static_assert(sizeof(ScriptFileHeader) == 1032);
static_assert(offsetof(ScriptFileHeader, size) == 4);
static_assert(offsetof(ScriptFileHeader, block) == 8);

constexpr uint32_t kScriptHeaderSize = 1032;
constexpr uint32_t kScriptMaxCode = 16u << 20;  // a larger header size is refused as damaged
constexpr int kScriptBlocks = 256;
constexpr int kScriptStackWords = 512;
constexpr int kScriptLocals = 48;

enum ScriptState : uint8_t {
  kScriptIdle = 0,
  kScriptRunning = 1,
  kScriptWaitFrames = 2,
  kScriptWaitMs = 3,
  kScriptChained = 4,
};

struct ScriptContext {
  uint32_t block[kScriptBlocks];
  uint32_t stack[kScriptStackWords];
  int32_t local[kScriptLocals];
  uint32_t pc;
  uint32_t sp;
  uint32_t waitCount;
  uint32_t waitFrames;
  uint32_t wakeTime;
  uint8_t* code;
  uint8_t state;
  uint32_t codeSize;  // bytes of code; every pc, jump target and operand is checked against it
  char path[272];     // the file the code was loaded from, for reports
};

// The context whose instruction runs, and its code.
extern ScriptContext* CurrentScript;
extern uint8_t* CurrentScriptCode;
// The report of the last fault that stopped a script ("" when none since start).
extern char ScriptErrorText[160];

int LoadScript(const char* path, ScriptContext* context);
int StartScriptBlock(ScriptContext* context, int n);
void FreeScript(ScriptContext* context);
int RunScript(ScriptContext* context);
int StepScript();
void TickFrameWait();
void TickTimeWait();
int ExecScriptOp();
int ExecVmOp(int op);
void EndScript(ScriptContext* context);
int16_t ReadScriptI16(const uint8_t* p);
int32_t ReadScriptI32(const uint8_t* p);
int32_t ReadScriptOperand(const uint8_t* p, int immediate);

// Checks shared with the event instructions. A fault stops CurrentScript (idle, pc 0) with a
// debug report; a stack fault also shows the stack message box.
bool ScriptCodeFits(uint32_t offset, uint32_t length);
void HaltScript(const char* format, ...);
// A value of CurrentScript's instruction that is taken as another so that the script goes on:
// reported with the file and the pc, once for each instruction of the block.
void ReportScriptValue(const char* format, ...);

}  // namespace kt
