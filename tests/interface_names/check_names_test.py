#!/usr/bin/env python3
"""The declaration reader of check_names.py: what a header declares and what it only uses."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_names import declared_names  # noqa: E402

HEADER = r'''
#pragma once
#include <cstdint>
#define KT_LIMIT 8
namespace kt {
struct Forward;  // a use, not a definition
constexpr int kCount = 3, kOther = 4;
extern int16_t Table[kCount][2];
extern const char* const Names[];
enum class Mode : uint8_t { ModeA, ModeB = 2 };
struct Record {
  uint32_t STATE;
  uint8_t PRM1;
  int Size() const { return Helper(STATE); }
};
typedef void (*Callback)(int);
using Alias = Record;
template <typename T>
T Largest(T a, T b = T{}) { return a > b ? a : b; }
// int Commented();
inline const char* kText = "int InString();";
int Plain(const Record& r, int n = 2);
extern "C" {
void CSide();
}
namespace {
int Hidden(int) ;
}
}  // namespace kt
'''


class DeclaredNames(unittest.TestCase):
    def test_kinds(self):
        names = declared_names(HEADER)
        for name in ["KT_LIMIT", "kCount", "kOther", "Table", "Names", "Mode", "ModeA", "ModeB",
                     "Record", "Record::STATE", "Record::PRM1", "Record::Size", "Callback",
                     "Alias", "Largest", "kText", "Plain", "CSide", "Hidden"]:
            self.assertIn(name, names)

    def test_uses_are_not_declarations(self):
        names = declared_names(HEADER)
        for name in ["Forward", "Helper", "Commented", "InString", "r", "n", "a", "b", "T",
                     "uint8_t", "kt"]:
            self.assertNotIn(name, names)


class Check(unittest.TestCase):
    def run_check(self, header, lines):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "game"))
            with open(os.path.join(root, "game", "mod.h"), "w", encoding="utf-8") as f:
                f.write(header)
            path = os.path.join(root, "names.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_names.py")
            done = subprocess.run([sys.executable, script, root, path], capture_output=True,
                                  text=True)
            return done.returncode, done.stdout

    def test_names_each_missing_declaration(self):
        lines = ["# a comment", "game/mod Plain", "game/mod Gone", "game/mod Left absent  # why",
                 "game/mod PRM1 Record::PRM1", "game/mod Both kCount,Lost",
                 "game/nothing Other"]
        code, out = self.run_check(HEADER, lines)
        self.assertEqual(code, 1)
        self.assertEqual(out.splitlines(), [
            "not declared in game/mod.h: Gone",
            "not declared in game/mod.h: Both (Lost)",
            "not declared in game/nothing.h (no such header): Other"])

    def test_passes_when_all_are_declared(self):
        code, out = self.run_check(HEADER, ["game/mod Plain", "game/mod Gone absent",
                                            "game/mod STATE Record::STATE"])
        self.assertEqual((code, out), (0, ""))


if __name__ == "__main__":
    unittest.main()
