// Event script glue: the game's one script context, its start by block, its per-frame run and
// teardown, the map change under a running script, and the per-frame update of the actors.
#pragma once
#include <cstdint>

#include "game/script_vm.h"
#include "maps/field_mode.h"

namespace kt {

struct CharacterRecord;

// The script of the current field map.
extern ScriptContext EventScript;
// The current event map number.
extern int32_t CurrentEventMap;
// The state the previous UpdateEventActors was given.
extern uint32_t LastScriptState;
// Set by the talk check when it turned the NPC TalkPartner (a character) toward the leader.
extern uint32_t TalkPartnerTurned;
extern int32_t TalkPartner;
// The text colour of each playable character's name.
extern const uint8_t CharacterNameColours[8];

// The record of the member walking in a field slot (0 the leader), or null for a free slot.
CharacterRecord* FieldMember(int fieldSlot);

// Once per frame: runs EventScript and answers its state; 0 while no script runs (a chained
// context runs nothing until a block is started in it).
int TickScript();
// Starts a block unless one runs or waits; block 0 (a map's start) also releases the actors
// 0-124, the emotion marks and the event graphics, and hides the life bars.
void StartEvent(int block);
// Ids 125-127 := the walking party's members.
void RegisterPartyActors();
// The field's set-up: the view centred on the requested arrival, the leader turned, the
// requested map's script loaded and its block 0 started.
void LoadMapScript();
// Opcode 0x42: "SCR\<name>.scr" replaces the script and its block 0 starts.
void LoadNamedScript(const char* name);
void StopEventScript();
// Opcode 0x43: the event map is replaced under the running script.
void ChangeEventMap(int map);
// Once per walking frame with TickScript's answer.
void UpdateEventActors(uint32_t state);
void RestoreTalkPartnerDir();

}  // namespace kt
