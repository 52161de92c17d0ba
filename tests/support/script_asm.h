// Event script assembler: blocks, labels, the core instructions, postfix expressions and every
// event opcode by name; writes "SCR\*.scr" files.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kt::test {

class TempGameFolder;

// Right-hand value of a two-form core instruction: an immediate, or a local with L(n).
struct Src {
  Src(int32_t immediate) : local(false), value(immediate) {}
  bool local;
  int32_t value;
};
Src L(int local);

// Jump target: a label, or a raw code offset with At(n).
struct Target {
  Target(const char* name) : label(name) {}
  Target(std::string name) : label(std::move(name)) {}
  std::string label;
  uint32_t offset = 0;
};
Target At(uint32_t offset);

// Comparison codes of IfGoto and IfElseGoto.
enum Cmp { kLt = 0, kLe = 1, kGt = 2, kGe = 3, kEq = 4, kNe = 5 };

// Event operands: typed t1, t2, t4 (an immediate, or with the ...L forms the local it names),
// b a raw byte or result local, s a string.
struct Operand {
  char kind;  // '1', '2', '4', 'b', 's'
  bool local;
  int32_t value;
  std::string text;
};
Operand T1(int value);
Operand T1L(int local);
Operand T2(int value);
Operand T2L(int local);
Operand T4(int32_t value);
Operand T4L(int local);
Operand B(int value);
Operand S(const std::string& text);

// The event opcode of a name ("SetUnitPos" -> 0x6A), -1 for an unknown name.
int EventOpcode(const std::string& name);
const char* EventOpName(int op);

class ScriptAsm {
 public:
  // Block n starts at the current offset (its entry is the offset + 1).
  ScriptAsm& Block(int n);
  // A raw block entry, as the file holds it.
  ScriptAsm& BlockEntry(int n, uint32_t entry);
  ScriptAsm& Label(const std::string& name);
  uint32_t Here() const { return static_cast<uint32_t>(code_.size()); }

  ScriptAsm& End();
  ScriptAsm& SetVar(int a, Src x);
  ScriptAsm& SwapVar(int a, int b);
  ScriptAsm& RandomVar(int a);
  ScriptAsm& IfGoto(int a, int cmp, Src x, Target t);
  ScriptAsm& IfElseGoto(int a, int cmp, Src x, Target t1, Target t2);
  ScriptAsm& Loop(int a, Target t);
  ScriptAsm& Goto(Target t);
  ScriptAsm& Inc(int a);
  ScriptAsm& Dec(int a);
  ScriptAsm& Not(int a);
  ScriptAsm& Neg(int a);
  ScriptAsm& Add(int a, Src x);
  ScriptAsm& Sub(int a, Src x);
  ScriptAsm& Mul(int a, Src x);
  ScriptAsm& Div(int a, Src x);
  ScriptAsm& Mod(int a, Src x);
  ScriptAsm& And(int a, Src x);
  ScriptAsm& Or(int a, Src x);
  ScriptAsm& Xor(int a, Src x);
  // Postfix tokens: lN a local, an integer a constant, + - * / % operators, @N operator code N.
  ScriptAsm& CalcExpr(int a, const std::string& postfix);
  ScriptAsm& PushVars();
  ScriptAsm& PopVars();
  ScriptAsm& CallBlock(int n);
  ScriptAsm& Return();
  ScriptAsm& WaitFrames(int16_t count);
  ScriptAsm& WaitMs(int16_t count);
  ScriptAsm& Yield();
  ScriptAsm& ChainScript(const std::string& path);

  ScriptAsm& Ev(const std::string& name, const std::vector<Operand>& operands = {});
  ScriptAsm& Ev(int op, const std::vector<Operand>& operands = {});
  ScriptAsm& Raw(const std::vector<uint8_t>& bytes);

  // The code with every label resolved; throws std::logic_error for an unknown label.
  std::vector<uint8_t> Code() const;
  // The whole file: "E", "V", size, the 256 block entries, the code.
  std::vector<uint8_t> File() const;
  // Writes File() at a path relative to the folder ('/' separators).
  void Write(const TempGameFolder& folder, const std::string& relative) const;

 private:
  void Byte(int v) { code_.push_back(static_cast<uint8_t>(v)); }
  void I16(int v);
  void I32(int32_t v);
  void Jump(const Target& t);
  void Source(Src x);  // a local byte or an i32
  ScriptAsm& TwoForm(int op, int a, Src x);
  void Condition(int op, int a, int cmp, Src x);
  ScriptAsm& One(int op, int a);

  std::vector<uint8_t> code_;
  uint32_t blocks_[256] = {};
  std::vector<std::pair<std::string, uint32_t>> labels_;
  std::vector<std::pair<std::string, uint32_t>> fixups_;  // label, position of its u32
};

}  // namespace kt::test
