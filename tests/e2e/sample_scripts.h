// The instructions of the sample's scripts, decoded one after another from the start of each
// file's code: the core instructions by their fixed lengths, the event instructions with the
// operand kinds their decoders read.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/event_ops.h"
#include "game/script_vm.h"
#include "tests/e2e/sample_game.h"

namespace kt::test {

struct ScriptOperandValue {
  char kind;         // as EventOperandKinds gives it
  int32_t value;     // a typed operand's value or local index, a byte
  bool fromLocal;    // a typed operand whose flag byte is 0
  std::string text;  // a string operand
};

struct ScriptInstruction {
  std::string file;  // "SCR/scr_001.scr"
  uint32_t pc;
  int op;
  std::vector<ScriptOperandValue> operands;  // of an event instruction; a chained path as 's'
  // The value of operand n when it is written in the code (nullptr when it comes from a local).
  const ScriptOperandValue* Fixed(size_t n) const {
    return n < operands.size() && !operands[n].fromLocal ? &operands[n] : nullptr;
  }
};

// The length of a core instruction (opcodes 0x01-0x28) at p, 0 for an opcode that stops there.
inline uint32_t CoreInstructionLength(const uint8_t* p, uint32_t left) {
  static const uint8_t kFixed[0x28] = {0, 1, 3, 6, 3, 2, 8, 11, 12, 15, 6, 5, 2, 2, 2, 2,  // 0x00-0x0F
                                       3, 6, 3, 6, 3, 6, 3, 6, 3, 6, 3, 6, 3, 6, 3, 6,    // 0x10-0x1F
                                       0, 1, 1, 2, 1, 3, 3, 1};                          // 0x20-0x27
  const int op = p[0];
  if (op == 0x20) return left >= 4 ? 4u + static_cast<uint16_t>(p[2] | p[3] << 8) : 0u;
  if (op == 0x28) return left >= 2 ? 2u + p[1] : 0u;
  return op < 0x28 ? kFixed[op] : 0u;
}

// Decodes the code of one script file; a fault names the file and the offset.
inline std::vector<ScriptInstruction> DecodeScript(const std::string& file, const std::vector<uint8_t>& bytes,
                                                   std::string* fault) {
  std::vector<ScriptInstruction> out;
  if (bytes.size() < kScriptHeaderSize) {
    *fault += file + ": no header\n";
    return out;
  }
  const uint8_t* code = bytes.data() + kScriptHeaderSize;
  const uint32_t size = static_cast<uint32_t>(bytes.size() - kScriptHeaderSize);
  for (uint32_t pc = 0; pc < size;) {
    ScriptInstruction in = {file, pc, code[pc], {}};
    const uint8_t* p = code + pc;
    uint32_t length = 0;
    if (in.op < kFirstEventOp) {
      length = CoreInstructionLength(p, size - pc);
      if (in.op == 0x28 && length && pc + length <= size)
        in.operands.push_back({'s', 0, false, std::string(reinterpret_cast<const char*>(p + 2), p[1])});
    } else if (const char* kinds = EventOperandKinds(in.op)) {
      uint32_t at = 1;
      for (const char* k = kinds; *k && pc + at < size; ++k) {
        ScriptOperandValue v = {*k, 0, false, {}};
        if (*k == '1' || *k == '2' || *k == '4') {
          const uint32_t n = static_cast<uint32_t>(*k - '0');
          if (pc + at + 1 + n > size) break;
          v.fromLocal = p[at] == 0;
          v.value = n == 1 ? p[at + 1] : n == 2 ? ReadScriptI16(p + at + 1) : ReadScriptI32(p + at + 1);
          at += 1 + n;
        } else if (*k == 's') {
          const uint32_t n = p[at];
          if (pc + at + 1 + n > size) break;
          v.text.assign(reinterpret_cast<const char*>(p + at + 1), n);
          at += 1 + n;
        } else {
          v.value = p[at];
          at += 1;
        }
        in.operands.push_back(v);
      }
      length = in.operands.size() == std::strlen(kinds) ? at : 0;
    }
    if (length == 0 || pc + length > size) {
      *fault += file + ": opcode " + std::to_string(in.op) + " at " + std::to_string(pc) + " cannot be decoded\n";
      break;
    }
    out.push_back(in);
    pc += length;
  }
  return out;
}

// Every instruction of every script in the game folder's "SCR".
inline std::vector<ScriptInstruction> SampleScriptInstructions(const std::filesystem::path& game, std::string* fault) {
  std::vector<ScriptInstruction> all;
  for (const auto& entry : std::filesystem::directory_iterator(game / "SCR")) {
    const std::vector<ScriptInstruction> one =
        DecodeScript("SCR/" + entry.path().filename().string(), ReadBytes(entry.path()), fault);
    all.insert(all.end(), one.begin(), one.end());
  }
  return all;
}

}  // namespace kt::test
