/*
 * Tests the event script interpreter by assembling small byte-code scripts, loading them from a
 * temporary game folder and stepping them frame by frame. ScriptAsm builds the bytes, the fixture
 * writes, loads and starts them, and each Frame() call runs on until the script ends, waits,
 * yields, chains or stops on a fault. The tests then read the state, pc, stack pointer and locals
 * from the context, and the reports from the error text and the headless message box log. A script
 * has to be loaded before a block can start, and a waiting script refuses a new start.
 */
#include "game/script_vm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/event_glue.h"
#include "game/event_ops.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/script_asm.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::test::At;
using kt::test::L;
using kt::test::ScriptAsm;

const std::string kStackBox = "Script Error|Stack Pointer Abnormal";

// GoogleTest builds a new fixture for each test, so ctx starts zeroed every time. The error text
// and EventScript are globals that outlive the fixture and have to be reset by hand.
class ScriptVm : public ::testing::Test {
 protected:
  // A report left by an earlier test would break the checks that expect an empty text.
  void SetUp() override { kt::ScriptErrorText[0] = 0; }
  void TearDown() override {
    kt::FreeScript(&ctx);
    // Only the chain test loads EventScript, but it is freed after every test, so FreeScript has
    // to accept a context that holds no script.
    kt::FreeScript(&kt::EventScript);
  }

  // Writes the script as SCR\<name>.scr and loads it.
  void Load(const ScriptAsm& script, const std::string& name = "t") {
    // The file is written with a forward slash and loaded with a backslash, so both spellings must
    // reach the same file.
    script.Write(folder, "SCR/" + name + ".scr");
    ASSERT_EQ(kt::LoadScript(("SCR\\" + name + ".scr").c_str(), &ctx), 1);
  }
  void Start(const ScriptAsm& script) {
    Load(script);
    ASSERT_EQ(kt::StartScriptBlock(&ctx, 0), 1);
  }
  int Frame() { return kt::RunScript(&ctx); }
  std::string Error() const { return kt::ScriptErrorText; }
  // Compares whole log entries, and each match adds 1. The count covers the entire log, so a loop
  // that expects one box per case has to reset the headless platform before each case.
  int Boxes(const std::string& entry) const {
    int n = 0;
    for (const std::string& b : platform::headless::MessageBoxLog()) n += b == entry;
    return n;
  }

  kt::test::TempGameFolder folder;
  kt::ScriptContext ctx = {};
};

// The expected 1047 bytes are an 8-byte header, 256 block entries of 4 bytes each, which end at
// offset 1032, and 15 bytes of code.
TEST_F(ScriptVm, AssemblerWritesTheWorkedExampleAndItRuns) {
  ScriptAsm a;
  a.Block(0).SetVar(0, 3).Label("L").Inc(1).Loop(0, "L").End();
  std::vector<uint8_t> file = a.File();
  ASSERT_EQ(file.size(), 1047u);
  // Bytes 4 to 7 hold the size of the whole file, low byte first: 0x0417 is 1047. The entry of
  // block 0 is 1 although its code starts at offset 0, so a zero entry cannot be mistaken for a
  // block that starts there.
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 12),
            (std::vector<uint8_t>{0x45, 0, 0x56, 0, 0x17, 0x04, 0, 0, 1, 0, 0, 0}));
  // Label L lies at code offset 6, right after the six-byte SetVar. Loop stores that offset from
  // the start of the code, not a distance from itself.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 1032, file.end()),
            (std::vector<uint8_t>{0x03, 0, 3, 0, 0, 0, 0x0C, 1, 0x0A, 0, 6, 0, 0, 0, 0x01}));
  Start(a);
  EXPECT_EQ(Frame(), kt::kScriptIdle);
  // Inc runs with local 0 at 3, 2, 1 and 0, hence 4 passes.
  EXPECT_EQ(ctx.local[1], 4);
  EXPECT_EQ(ctx.local[0], 0);
}

// The byte layout of each core operand form, so that the assembler and the interpreter cannot
// share a misreading.
TEST_F(ScriptVm, AssemblerEncodesEveryCoreOperandLayout) {
  using Bytes = std::vector<uint8_t>;
  // The bytes are compared with Code(), which has neither header nor block table, so build emits
  // just the instructions under test.
  struct Encoding {
    const char* name;
    std::function<void(ScriptAsm&)> build;
    Bytes bytes;
  };
  // Nothing is run here, so At() can give raw offsets that lead nowhere. Numbers are stored low
  // byte first, and the opcode tells a one-byte local operand from a four-byte immediate. CalcExpr
  // has a 16-bit length in bytes, then tagged items: 0 is a four-byte constant, 1 a local index, 2
  // an operator. "l3 10 * 4 -" thus takes 2 + 5 + 2 + 5 + 2 = 16 bytes.
  const Encoding encodings[] = {
      {"SetVar local", [](ScriptAsm& a) { a.SetVar(1, L(2)); }, {0x02, 1, 2}},
      {"SetVar imm", [](ScriptAsm& a) { a.SetVar(1, -2); }, {0x03, 1, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"SwapVar", [](ScriptAsm& a) { a.SwapVar(3, 4); }, {0x04, 3, 4}},
      {"IfGoto local", [](ScriptAsm& a) { a.IfGoto(1, kt::test::kGe, L(2), At(0x10)); },
       {0x06, 1, 3, 2, 0x10, 0, 0, 0}},
      {"IfGoto imm", [](ScriptAsm& a) { a.IfGoto(1, kt::test::kLt, -2, At(0x20)); },
       {0x07, 1, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x20, 0, 0, 0}},
      {"IfElseGoto local", [](ScriptAsm& a) { a.IfElseGoto(1, kt::test::kEq, L(2), At(1), At(0x0102)); },
       {0x08, 1, 4, 2, 1, 0, 0, 0, 2, 1, 0, 0}},
      {"IfElseGoto imm", [](ScriptAsm& a) { a.IfElseGoto(1, kt::test::kNe, 7, At(1), At(0x0102)); },
       {0x09, 1, 5, 7, 0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 0}},
      {"Loop", [](ScriptAsm& a) { a.Loop(3, At(4)); }, {0x0A, 3, 4, 0, 0, 0}},
      {"Goto", [](ScriptAsm& a) { a.Goto(At(0x030201)); }, {0x0B, 1, 2, 3, 0}},
      {"Inc Dec Not Neg RandomVar", [](ScriptAsm& a) { a.Inc(1).Dec(2).Not(3).Neg(4).RandomVar(5); },
       {0x0C, 1, 0x0D, 2, 0x0E, 3, 0x0F, 4, 0x05, 5}},
      {"two-form arithmetic",
       [](ScriptAsm& a) {
         a.Add(0, L(1)).Sub(0, 2).Mul(0, L(1)).Div(0, L(1)).Mod(0, L(1)).And(0, L(1)).Or(0, L(1)).Xor(0, 3);
       },
       {0x10, 0, 1, 0x13, 0, 2, 0, 0, 0, 0x14, 0, 1, 0x16, 0, 1, 0x18, 0, 1, 0x1A, 0, 1, 0x1C, 0, 1,
        0x1F, 0, 3, 0, 0, 0}},
      {"CalcExpr local 3, 10, multiply, 4, subtract", [](ScriptAsm& a) { a.CalcExpr(2, "l3 10 * 4 -"); },
       {0x20, 2, 16, 0, 1, 3, 0, 10, 0, 0, 0, 2, 8, 0, 4, 0, 0, 0, 2, 7}},
      {"CalcExpr add, divide, remainder", [](ScriptAsm& a) { a.CalcExpr(0, "l1 l2 + l3 / l4 %"); },
       {0x20, 0, 14, 0, 1, 1, 1, 2, 2, 6, 1, 3, 2, 9, 1, 4, 2, 10}},
      {"PushVars PopVars Return Yield End", [](ScriptAsm& a) { a.PushVars().PopVars().Return().Yield().End(); },
       {0x21, 0x22, 0x24, 0x27, 0x01}},
      {"CallBlock", [](ScriptAsm& a) { a.CallBlock(9); }, {0x23, 9}},
      {"WaitFrames", [](ScriptAsm& a) { a.WaitFrames(-1); }, {0x25, 0xFF, 0xFF}},
      {"WaitMs", [](ScriptAsm& a) { a.WaitMs(300); }, {0x26, 0x2C, 0x01}},
      {"ChainScript", [](ScriptAsm& a) { a.ChainScript("S\\a"); }, {0x28, 3, 'S', '\\', 'a'}},
  };
  for (const Encoding& e : encodings) {
    SCOPED_TRACE(e.name);
    ScriptAsm a;
    e.build(a);
    EXPECT_EQ(a.Code(), e.bytes);
  }
}

struct CoreCase {
  const char* name;
  std::function<void(ScriptAsm&)> build;  // block 0; End is appended
  // Pairs of local index and expected value; locals not listed are not compared.
  std::vector<std::pair<int, int32_t>> locals;
};

// Each script must reach End within one frame, so waits and yields have no place in this table.
// The context is reused, yet cases count on locals that start at 0: Dec expects -1 from a local it
// never set. Freeing, loading and starting must therefore clear them between cases.
TEST_F(ScriptVm, EveryCoreInstructionSetsItsVariablesAndFlow) {
  const int32_t kMin = INT32_MIN;
  // Arithmetic wraps at 32 bits: 0x40000000 * 4 is 2^32 and leaves 0. Division truncates toward
  // zero, so -7 / 2 is -3 with remainder -1, and a zero divisor gives 0 for both. INT32_MIN / -1
  // does not fit and is undefined in plain C++; here it must give INT32_MIN, with remainder 0.
  // Loop counts down and jumps only while its local is above 0, so -1 stays -1 after one pass.
  const std::vector<CoreCase> cases = {
      {"SetVar imm", [](ScriptAsm& a) { a.SetVar(0, -7); }, {{0, -7}}},
      {"SetVar local", [](ScriptAsm& a) { a.SetVar(1, 9).SetVar(0, L(1)); }, {{0, 9}}},
      {"SwapVar", [](ScriptAsm& a) { a.SetVar(0, 1).SetVar(1, 2).SwapVar(0, 1); }, {{0, 2}, {1, 1}}},
      {"Goto skips", [](ScriptAsm& a) { a.Goto("x").SetVar(0, 1).Label("x").SetVar(1, 2); },
       {{0, 0}, {1, 2}}},
      {"Loop 3 runs the body four times",
       [](ScriptAsm& a) { a.SetVar(0, 3).Label("b").Inc(1).Loop(0, "b"); }, {{0, 0}, {1, 4}}},
      {"Loop 0 falls through", [](ScriptAsm& a) { a.Label("b").Inc(1).Loop(0, "b"); }, {{0, 0}, {1, 1}}},
      {"Loop -1 falls through",
       [](ScriptAsm& a) { a.SetVar(0, -1).Label("b").Inc(1).Loop(0, "b"); }, {{0, -1}, {1, 1}}},
      {"IfElseGoto local true",
       [](ScriptAsm& a) {
         // The End after label t keeps the taken branch from running on into label f, which would
         // overwrite local 2 with 2.
         a.SetVar(0, 5).SetVar(1, 5).IfElseGoto(0, kt::test::kEq, L(1), "t", "f");
         a.Label("t").SetVar(2, 1).End().Label("f").SetVar(2, 2);
       },
       {{2, 1}}},
      {"IfElseGoto imm false",
       [](ScriptAsm& a) {
         // 5 > 5 is false, so the else target f is taken and local 2 becomes 2.
         a.SetVar(0, 5).IfElseGoto(0, kt::test::kGt, 5, "t", "f");
         a.Label("t").SetVar(2, 1).End().Label("f").SetVar(2, 2);
       },
       {{2, 2}}},
      {"Inc wraps", [](ScriptAsm& a) { a.SetVar(0, INT32_MAX).Inc(0); }, {{0, kMin}}},
      {"Dec", [](ScriptAsm& a) { a.Dec(0); }, {{0, -1}}},
      {"Not", [](ScriptAsm& a) { a.SetVar(0, 0x0F0F).Not(0); }, {{0, ~0x0F0F}}},
      {"Neg", [](ScriptAsm& a) { a.SetVar(0, 12).Neg(0).SetVar(1, kMin).Neg(1); }, {{0, -12}, {1, kMin}}},
      {"Add", [](ScriptAsm& a) { a.SetVar(0, -7).Add(0, 3).SetVar(1, 4).Add(1, L(0)); }, {{0, -4}, {1, 0}}},
      {"Sub", [](ScriptAsm& a) { a.SetVar(0, -7).Sub(0, 3).SetVar(1, 4).Sub(1, L(0)); }, {{0, -10}, {1, 14}}},
      {"Mul wraps", [](ScriptAsm& a) { a.SetVar(0, 0x40000000).Mul(0, 4).SetVar(1, -7).Mul(1, L(1)); },
       {{0, 0}, {1, 49}}},
      {"Div truncates", [](ScriptAsm& a) { a.SetVar(0, -7).Div(0, 2).SetVar(1, 3).SetVar(2, 100).Div(2, L(1)); },
       {{0, -3}, {2, 33}}},
      {"Div by zero", [](ScriptAsm& a) { a.SetVar(0, 9).Div(0, 0).SetVar(1, 9).Div(1, L(5)); }, {{0, 0}, {1, 0}}},
      {"Div INT_MIN by -1", [](ScriptAsm& a) { a.SetVar(0, INT32_MIN).Div(0, -1); }, {{0, kMin}}},
      {"Mod", [](ScriptAsm& a) { a.SetVar(0, -7).Mod(0, 2).SetVar(1, 7).SetVar(2, 3).Mod(1, L(2)); },
       {{0, -1}, {1, 1}}},
      {"Mod by zero and INT_MIN % -1",
       [](ScriptAsm& a) { a.SetVar(0, 9).Mod(0, 0).SetVar(1, INT32_MIN).Mod(1, -1); }, {{0, 0}, {1, 0}}},
      {"And", [](ScriptAsm& a) { a.SetVar(0, -7).And(0, 3).SetVar(1, 6).And(1, L(0)); }, {{0, 1}, {1, 0}}},
      {"Or", [](ScriptAsm& a) { a.SetVar(0, -7).Or(0, 3).SetVar(1, 8).Or(1, L(1)); }, {{0, -5}, {1, 8}}},
      {"Xor", [](ScriptAsm& a) { a.SetVar(0, -7).Xor(0, 3).SetVar(1, 8).Xor(1, L(1)); }, {{0, -6}, {1, 0}}},
      {"CalcExpr l3*10-4", [](ScriptAsm& a) { a.SetVar(3, 5).CalcExpr(0, "l3 10 * 4 -"); }, {{0, 46}}},
      {"CalcExpr right local", [](ScriptAsm& a) { a.SetVar(3, 5).CalcExpr(0, "100 l3 -"); }, {{0, 95}}},
      {"CalcExpr nested", [](ScriptAsm& a) { a.CalcExpr(0, "2 3 4 * + 5 -"); }, {{0, 9}}},
      {"CalcExpr one constant", [](ScriptAsm& a) { a.CalcExpr(0, "42"); }, {{0, 42}}},
      {"CalcExpr one local", [](ScriptAsm& a) { a.SetVar(3, 17).CalcExpr(0, "l3"); }, {{0, 17}}},
      {"CalcExpr / and % by 0", [](ScriptAsm& a) { a.CalcExpr(0, "7 0 /").CalcExpr(1, "-7 0 %"); },
       {{0, 0}, {1, 0}}},
      {"CalcExpr % sign", [](ScriptAsm& a) { a.CalcExpr(0, "-7 2 %").CalcExpr(1, "-7 2 /"); }, {{0, -1}, {1, -3}}},
      {"CalcExpr INT_MIN / -1", [](ScriptAsm& a) { a.CalcExpr(0, "-2147483648 -1 /"); }, {{0, kMin}}},
      {"PushVars PopVars",
       [](ScriptAsm& a) { a.SetVar(0, 11).SetVar(47, 12).PushVars().SetVar(0, 0).SetVar(47, 0).PopVars(); },
       {{0, 11}, {47, 12}}},
      {"CallBlock and Return share the locals",
       [](ScriptAsm& a) {
         // Block 0 calls block 1 twice; each call raises local 0 by 1 and, through block 2, local
         // 1 by 10, which gives 2 and 20. Local 2 reaches 1 only if both calls return to block 0.
         // Its End is needed because the code of block 1 follows directly.
         a.CallBlock(1).CallBlock(1).Inc(2).End();
         a.Block(1).Inc(0).CallBlock(2).Return();
         a.Block(2).Add(1, 10).Return();
       },
       {{0, 2}, {1, 20}, {2, 1}}},
      {"CallBlock of a missing block is skipped", [](ScriptAsm& a) { a.CallBlock(9).Inc(0); }, {{0, 1}}},
  };
  for (const CoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptAsm a;
    a.Block(0);
    c.build(a);
    a.End();
    kt::FreeScript(&ctx);
    Start(a);
    EXPECT_EQ(Frame(), kt::kScriptIdle);
    EXPECT_EQ(ctx.pc, 0u);
    // Calls and pushes must be balanced by the time End runs; a filled stack there brings up the
    // stack message.
    EXPECT_EQ(ctx.sp, 0u);
    EXPECT_EQ(Error(), "");
    for (auto [index, value] : c.locals) EXPECT_EQ(ctx.local[index], value) << "local " << index;
  }
  // The log is not reset between the cases, so this one check covers them all.
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}

TEST_F(ScriptVm, ComparisonCodesOfBothIfGotoForms) {
  struct Cmp {
    int code;
    int32_t right;
    bool taken;
  };
  // The left side is always 5. Codes 0 to 5 are less, less or equal, greater, greater or equal,
  // equal and not equal, most of them tried with one right side that holds and one that does not.
  // Codes 6 and 7 lie past the last comparison and must not jump.
  const Cmp cmps[] = {{0, 6, true},  {0, 5, false}, {1, 5, true},  {1, 4, false}, {2, 4, true},
                      {2, 5, false}, {3, 5, true},  {3, 6, false}, {4, 5, true},  {4, 6, false},
                      {5, 6, true},  {5, 5, false}, {7, 5, false}, {6, 4, false}};
  for (const Cmp& c : cmps) {
    for (bool local : {false, true}) {
      SCOPED_TRACE(testing::Message() << "code " << c.code << " right " << c.right << " local " << local);
      ScriptAsm a;
      a.Block(0).SetVar(0, 5).SetVar(1, c.right);
      // Local 1 holds the same number as the immediate, so both forms must decide alike. Src()
      // gives the two branches of the conditional a common type.
      a.IfGoto(0, c.code, local ? kt::test::Src(L(1)) : kt::test::Src(c.right), "yes");
      a.SetVar(2, 1).End().Label("yes").SetVar(2, 2).End();
      kt::FreeScript(&ctx);
      Start(a);
      Frame();
      EXPECT_EQ(ctx.local[2], c.taken ? 2 : 1);
    }
  }
}

TEST_F(ScriptVm, RandomVarStaysInTheGeneratorRange) {
  platform::SeedRandom(7);
  ScriptAsm a;
  // The Yield makes each frame draw exactly one number; without it the loop would never hand
  // control back to the test.
  a.Block(0).Label("top").RandomVar(0).Yield().Goto("top");
  Start(a);
  int32_t low = INT32_MAX, high = INT32_MIN;
  for (int i = 0; i < 2000; ++i) {
    Frame();
    low = std::min(low, ctx.local[0]);
    high = std::max(high, ctx.local[0]);
  }
  EXPECT_GE(low, 0);
  EXPECT_LE(high, platform::kRandMax);
  // The range checks alone would also pass for a generator stuck at small values, so the highest
  // draw has to come out large as well.
  EXPECT_GT(high, 30000);
}

// The instruction ends its own frame even with a count of 0, so n + 1 frames report the wait. With
// n = 2, frames 1 to 3 return kScriptWaitFrames and frame 4 runs the rest.
TEST_F(ScriptVm, FrameWaitOfNYieldsNFrames) {
  for (int16_t n : {0, 1, 2, 5}) {
    SCOPED_TRACE(n);
    ScriptAsm a;
    a.Block(0).Inc(0).WaitFrames(n).Inc(1).End();
    kt::FreeScript(&ctx);
    Start(a);
    EXPECT_EQ(Frame(), kt::kScriptWaitFrames);
    EXPECT_EQ(ctx.local[0], 1);
    for (int f = 0; f < n; ++f) {
      EXPECT_EQ(Frame(), kt::kScriptWaitFrames);
      EXPECT_EQ(ctx.local[1], 0);
    }
    EXPECT_EQ(Frame(), kt::kScriptIdle);  // the wait ends and the rest runs in this frame
    EXPECT_EQ(ctx.local[1], 1);
  }
}

// WaitFrames' count is sign-extended and counted unsigned, so a negative one would wait some 4
// billion frames: it is taken as no frame, reported once for the instruction, however often a
// loop runs it.
TEST_F(ScriptVm, ANegativeFrameWaitIsTakenAsNoneWithAReport) {
  ScriptAsm a;
  // Inc takes two bytes, which puts WaitFrames at pc 2, as the report says. Local 0 is 1, 2 and 3
  // at the three waits; the fourth frame finds 3 < 3 false and goes on to End.
  a.Block(0).Label("L").Inc(0).WaitFrames(-3).IfGoto(0, kt::test::kLt, 3, "L").Inc(1).End();
  Load(a, "wait");
  ASSERT_EQ(kt::StartScriptBlock(&ctx, 0), 1);
  testing::internal::CaptureStderr();
  // Starts at 1 because the loop condition has already run a frame before the first increment. The
  // limit of 10 keeps a wait that never ends from hanging the test.
  int frames = 1;
  while (Frame() != kt::kScriptIdle && frames < 10) ++frames;
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(frames, 4);  // each wait resumes in the next frame
  EXPECT_EQ(ctx.local[0], 3);
  EXPECT_EQ(ctx.local[1], 1);
  EXPECT_EQ(report, "kestrel: SCR\\wait.scr: pc 2: WaitFrames -3, taken as 0\n");
}

TEST_F(ScriptVm, MillisecondWaitEndsByTheVirtualClockAlsoAcrossTheWrap) {
  // The second start is 64 ms before the 32-bit clock wraps, so the 100 ms wait ends at clock
  // value 36. A plain comparison of the clock with the wake time would end it too early.
  for (uint32_t start : {1000u, 0xFFFFFFC0u}) {
    SCOPED_TRACE(start);
    platform::headless::SetTime(start);
    ScriptAsm a;
    a.Block(0).WaitMs(100).Inc(0).End();
    kt::FreeScript(&ctx);
    Start(a);
    EXPECT_EQ(Frame(), kt::kScriptWaitMs);
    for (int f = 0; f < 3; ++f) {  // 33, 66, 99 ms
      platform::headless::AdvanceTime(33);
      EXPECT_EQ(Frame(), kt::kScriptWaitMs);
      EXPECT_EQ(ctx.local[0], 0);
    }
    // At 99 ms the script still waits; at exactly 100 ms it goes on, so the end time itself counts
    // as reached.
    platform::headless::AdvanceTime(1);
    EXPECT_EQ(Frame(), kt::kScriptIdle);
    EXPECT_EQ(ctx.local[0], 1);
  }
}

TEST_F(ScriptVm, YieldEndsTheFrameAndGoesOnNext) {
  ScriptAsm a;
  a.Block(0).Inc(0).Yield().Inc(0).End();
  Start(a);
  // A yield reports kScriptRunning, unlike the two waits, and the next frame resumes behind it
  // instead of repeating the first Inc.
  EXPECT_EQ(Frame(), kt::kScriptRunning);
  EXPECT_EQ(ctx.local[0], 1);
  EXPECT_EQ(Frame(), kt::kScriptIdle);
  EXPECT_EQ(ctx.local[0], 2);
}

TEST_F(ScriptVm, StartScriptBlockRefusalsLeaveTheContextAsItWas) {
  ScriptAsm a;
  a.Block(1).WaitFrames(10).End().Block(2).WaitMs(1000).End();
  Load(a);
  EXPECT_EQ(kt::StartScriptBlock(&ctx, 0), 0);  // no block 0
  EXPECT_EQ(ctx.state, kt::kScriptIdle);
  // The block table has 256 entries, so 255 is the last valid index.
  EXPECT_EQ(kt::StartScriptBlock(&ctx, 256), 0);
  for (int block : {1, 2}) {
    kt::FreeScript(&ctx);
    Load(a);
    ASSERT_EQ(kt::StartScriptBlock(&ctx, block), 1);
    uint8_t waiting = static_cast<uint8_t>(Frame());
    uint32_t pc = ctx.pc, waitFrames = ctx.waitFrames, wakeTime = ctx.wakeTime;
    // 3 - block picks the other block, which does exist, so only the wait in progress can cause
    // the refusal.
    EXPECT_EQ(kt::StartScriptBlock(&ctx, 3 - block), 0);
    EXPECT_EQ(ctx.state, waiting);
    EXPECT_EQ(ctx.pc, pc);
    EXPECT_EQ(ctx.waitFrames, waitFrames);
    EXPECT_EQ(ctx.wakeTime, wakeTime);
  }
  // A failed load leaves the old block table but no code: nothing may start.
  EXPECT_EQ(kt::LoadScript("SCR\\missing.scr", &ctx), 0);
  EXPECT_EQ(ctx.code, nullptr);
  // The state is set to idle by hand so that the missing code is the only reason left to refuse
  // the start.
  ctx.state = kt::kScriptIdle;
  EXPECT_EQ(kt::StartScriptBlock(&ctx, 1), 0);
}

// PushVars has no matching PopVars, so the stack is still filled at End. The script ends all the
// same, and a further frame on the idle script must not show the box again.
TEST_F(ScriptVm, EndWithAFilledStackShowsTheStackMessageOnce) {
  ScriptAsm a;
  a.Block(0).PushVars().End();
  Start(a);
  EXPECT_EQ(Frame(), kt::kScriptIdle);
  EXPECT_EQ(ctx.pc, 0u);
  EXPECT_EQ(Boxes(kStackBox), 1);
  EXPECT_EQ(platform::headless::MessageBoxKinds().back(), platform::MessageBoxKind::Exclamation);
  EXPECT_EQ(Frame(), kt::kScriptIdle);
  EXPECT_EQ(Boxes(kStackBox), 1);
}

TEST_F(ScriptVm, ChainReplacesTheScriptAndTheFieldGoesOn) {
  ScriptAsm first, second;
  first.Block(0).Inc(0).ChainScript("SCR\\second.scr").Inc(1).End();
  second.Block(0).SetVar(5, 50).End().Block(3).SetVar(6, 60).End();
  first.Write(folder, "SCR/first.scr");
  second.Write(folder, "SCR/second.scr");
  ASSERT_EQ(kt::LoadScript("SCR\\first.scr", &kt::EventScript), 1);
  kt::StartEvent(0);
  // TickScript reports idle to its caller although the context itself holds kScriptChained, which
  // the next line checks.
  EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);  // the field sees no running script
  EXPECT_EQ(kt::EventScript.state, kt::kScriptChained);
  EXPECT_EQ(kt::EventScript.local[1], 0);  // nothing after the chain ran
  // The code size shows that the second file is already loaded when this tick returns: two
  // six-byte SetVars and two Ends, 14 bytes.
  EXPECT_EQ(kt::EventScript.codeSize, second.Code().size());
  EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
  kt::StartEvent(3);  // a trigger starts a block of the new script
  EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
  EXPECT_EQ(kt::EventScript.local[6], 60);
}

TEST_F(ScriptVm, ChainToAMissingOrOutsideFileEndsChainedWithoutCode) {
  ScriptAsm target;
  target.Block(0).End();
  target.Write(folder, "SCR/t2.scr");
  // The absolute path names a file that does exist, so this case fails because of where the path
  // points and not because nothing is there.
  const std::string outside = folder.path() + "/SCR/t2.scr";
  for (const std::string& path : {std::string("SCR\\none.scr"), std::string("..\\SCR\\t2.scr"), outside}) {
    SCOPED_TRACE(path);
    ScriptAsm a;
    a.Block(0).ChainScript(path).End();
    kt::FreeScript(&ctx);
    Start(a);
    EXPECT_EQ(Frame(), kt::kScriptChained);
    EXPECT_EQ(ctx.code, nullptr);
    // The chained state alone does not bar a new start, as the previous test shows; here there is
    // no code to start.
    EXPECT_EQ(kt::StartScriptBlock(&ctx, 0), 0);
    EXPECT_EQ(Frame(), kt::kScriptChained);
  }
}

TEST_F(ScriptVm, DamagedFilesAreRefused) {
  ScriptAsm good;
  good.Block(0).End();
  std::vector<uint8_t> file = good.File();
  struct Bad {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Overwrites just the size field at offset 4 and leaves the rest of the good file as it is.
  auto withSize = [&](uint32_t size) {
    std::vector<uint8_t> f = file;
    std::memcpy(f.data() + 4, &size, 4);
    return f;
  };
  std::vector<uint8_t> swapped = file;
  std::swap(swapped[0], swapped[2]);
  // The header and block table take 1032 bytes, so 1031 is the largest size that cannot hold them.
  // The cut at 500 bytes falls inside the block table.
  const Bad bad[] = {
      {"truncated header", std::vector<uint8_t>(file.begin(), file.begin() + 500)},
      {"size below the block table", withSize(1031)},
      {"size 0", withSize(0)},
      {"absurd size", withSize(0xFFFFFFFFu)},
      {"magic swapped", swapped},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    folder.Write("SCR/bad.scr", b.bytes);
    EXPECT_EQ(kt::LoadScript("SCR\\bad.scr", &ctx), 0);
    EXPECT_EQ(ctx.code, nullptr);
    EXPECT_EQ(kt::StartScriptBlock(&ctx, 0), 0);
  }
}

TEST_F(ScriptVm, AFileShorterThanItsHeaderReadsZerosAtTheEnd) {
  ScriptAsm a;
  a.Block(0).SetVar(0, 5);
  std::vector<uint8_t> file = a.File();
  // The header claims 100 bytes more than the file holds. With the six bytes of SetVar the code
  // size becomes 106, and the missing part must read as zeros.
  uint32_t size = static_cast<uint32_t>(file.size()) + 100;
  std::memcpy(file.data() + 4, &size, 4);
  folder.Write("SCR/short.scr", file);
  ASSERT_EQ(kt::LoadScript("SCR\\short.scr", &ctx), 1);
  EXPECT_EQ(ctx.codeSize, 106u);
  ASSERT_EQ(kt::StartScriptBlock(&ctx, 0), 1);
  // The zero behind SetVar is read as an opcode at pc 6. It is neither an end nor a fault, so the
  // state stays running and later frames stop at the same place.
  EXPECT_EQ(Frame(), kt::kScriptRunning);  // opcode 0 stops it where it stands
  EXPECT_EQ(ctx.local[0], 5);
  EXPECT_EQ(ctx.pc, 6u);
  EXPECT_EQ(Frame(), kt::kScriptRunning);
  EXPECT_EQ(ctx.pc, 6u);
}

TEST_F(ScriptVm, UnknownOpcodesStopTheScriptForGood) {
  // 0x29 follows directly on ChainScript's 0x28. The first Inc takes two bytes, so the script
  // stands at pc 2 in every frame and the second Inc is never reached.
  for (uint8_t op : {0x00, 0x29, 0x3F, 0xD4, 0xFF}) {
    SCOPED_TRACE(op);
    ScriptAsm a;
    a.Block(0).Inc(0).Raw({op}).Inc(0).End();
    kt::FreeScript(&ctx);
    Start(a);
    for (int f = 0; f < 3; ++f) {
      EXPECT_EQ(Frame(), kt::kScriptRunning);
      EXPECT_EQ(ctx.pc, 2u);
      EXPECT_EQ(ctx.local[0], 1);
    }
  }
}

struct FaultCase {
  const char* name;
  std::function<void(ScriptAsm&)> build;  // block 0, nothing appended
  // Matched as a part of the error text, so the full message may say more, such as where the fault
  // arose.
  const char* report;
  bool stackBox;
};

TEST_F(ScriptVm, DamagedScriptsStopWithAReport) {
  // The jump cases are built so that the bad target is really taken: locals start at 0, so the kNe
  // test against 0 fails and goes to 999, and Loop first gets a 1 to count down. The expression
  // item with length 3 has a constant's tag but two of its four bytes. In the PushVars case local
  // 0 starts at 11, which allows 12 pushes, and the stack must overflow by then. PopVars finds
  // only what CallBlock left, less than a full set of locals.
  const std::vector<FaultCase> cases = {
      {"jump outside the code", [](ScriptAsm& a) { a.Goto(At(5000)).End(); }, "jump outside the code", false},
      {"IfGoto outside", [](ScriptAsm& a) { a.IfGoto(0, kt::test::kEq, 0, At(0xFFFFFFFF)).End(); },
       "jump outside the code", false},
      {"IfElseGoto else outside",
       [](ScriptAsm& a) { a.IfElseGoto(0, kt::test::kNe, 0, At(0), At(999)).End(); }, "jump outside the code",
       false},
      {"Loop outside", [](ScriptAsm& a) { a.SetVar(0, 1).Loop(0, At(77)).End(); }, "jump outside the code", false},
      {"block entry outside the code", [](ScriptAsm& a) { a.CallBlock(4).End().BlockEntry(4, 900); },
       "outside the code", false},
      {"falls off the end", [](ScriptAsm& a) { a.Inc(0); }, "pc outside the code", false},
      {"instruction cut off", [](ScriptAsm& a) { a.Raw({0x03, 0x00, 0x01}); }, "past the end of the code", false},
      {"ChainScript path cut off", [](ScriptAsm& a) { a.Raw({0x28, 0x20, 'S'}); }, "past the end", false},
      {"bad local in SetVar", [](ScriptAsm& a) { a.SetVar(48, 1).End(); }, "bad local index 48", false},
      {"bad right local", [](ScriptAsm& a) { a.Add(0, L(200)).End(); }, "bad local index 200", false},
      {"bad local in IfGoto", [](ScriptAsm& a) { a.IfGoto(60, kt::test::kEq, 0, At(0)).End(); },
       "bad local index 60", false},
      {"bad local in expression", [](ScriptAsm& a) { a.CalcExpr(0, "l48 1 +").End(); }, "bad local index 48",
       false},
      {"expression operator first", [](ScriptAsm& a) { a.CalcExpr(0, "1 + 2").End(); }, "two operands", false},
      {"expression operator code", [](ScriptAsm& a) { a.CalcExpr(0, "1 2 @11").End(); }, "operator 11", false},
      {"empty expression", [](ScriptAsm& a) { a.CalcExpr(0, "").End(); }, "empty expression", false},
      {"expression length negative", [](ScriptAsm& a) { a.Raw({0x20, 0, 0xFE, 0xFF}).End(); },
       "expression length", false},
      {"expression item cut off", [](ScriptAsm& a) { a.Raw({0x20, 0, 3, 0, 0, 1, 2}).End(); }, "cut off", false},
      {"expression longer than the code", [](ScriptAsm& a) { a.Raw({0x20, 0, 50, 0, 0, 1}); },
       "past the end", false},
      {"stack overflow by calls", [](ScriptAsm& a) { a.CallBlock(1).End().Block(1).CallBlock(1).Return(); },
       "stack overflow", true},
      {"stack overflow by PushVars",
       [](ScriptAsm& a) { a.SetVar(0, 11).Label("p").PushVars().Loop(0, "p").End(); }, "stack overflow", true},
      {"stack underflow by Return", [](ScriptAsm& a) { a.Return().End(); }, "stack underflow", true},
      {"stack underflow by PopVars", [](ScriptAsm& a) { a.CallBlock(1).End().Block(1).PopVars().End(); },
       "stack underflow", true},
  };
  std::vector<uint8_t> items;
  // Each item is the pair 1, 0, which pushes local 0, so this makes 250 items in 500 bytes, one
  // more than the limit.
  for (int i = 0; i < 250; ++i) items.insert(items.end(), {1, 0});
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset the boxes of earlier stack cases would add up and the count of 1 would
    // fail.
    platform::headless::Reset();
    // Cleared so that a report from the previous case cannot satisfy the search below.
    kt::ScriptErrorText[0] = 0;
    ScriptAsm a;
    a.Block(0);
    c.build(a);
    kt::FreeScript(&ctx);
    Start(a);
    // A fault puts the script back to idle with pc 0, whereas an unknown opcode leaves it running
    // where it stands.
    EXPECT_EQ(Frame(), kt::kScriptIdle);
    EXPECT_EQ(ctx.pc, 0u);
    EXPECT_NE(Error().find(c.report), std::string::npos) << Error();
    EXPECT_EQ(Boxes(kStackBox), c.stackBox ? 1 : 0);
    EXPECT_EQ(Frame(), kt::kScriptIdle);
  }
  // More than 249 expression items.
  ScriptAsm many;
  // The length goes in low byte first: 500 is 0x01F4, so 0xF4 and then 0x01.
  many.Block(0).Raw({0x20, 0, static_cast<uint8_t>(items.size() & 0xFF), static_cast<uint8_t>(items.size() >> 8)});
  many.Raw(items).End();
  kt::FreeScript(&ctx);
  Start(many);
  EXPECT_EQ(Frame(), kt::kScriptIdle);
  EXPECT_NE(Error().find("more than 249"), std::string::npos) << Error();
}

}  // namespace
