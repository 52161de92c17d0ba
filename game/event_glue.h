// Event script glue: the game's one script context, run once per field or tactical frame.
#pragma once
#include <cstdint>

#include "game/script_vm.h"

namespace kt {

// The script of the current field map.
extern ScriptContext EventScript;
// The current event map number.
extern int32_t CurrentEventMap;

// Once per frame: runs EventScript and answers its state; 0 while no script runs (a chained
// context runs nothing until a block is started in it).
int TickScript();
void StartEvent(int block);
// Opcode 0x42: "SCR\<name>.scr" replaces the script and its block 0 starts.
void LoadNamedScript(const char* name);
void StopEventScript();
// Opcode 0x43.
void ChangeEventMap(int map);

}  // namespace kt
