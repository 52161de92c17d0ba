/*
 * Ties the one script context to the field: it loads a script, starts its blocks, ticks it and
 * moves the actors according to the state it answers. A map's start runs from LoadMapScript
 * through LoadScript to StartEvent(0), which registers the party and clears the actors left from
 * before. In each frame TickScript comes first and its answer goes to UpdateEventActors, which
 * gives control either to the player or to the script. LastScriptState carries the state to the
 * next frame, so that the return to idle is noticed once.
 */
#include "game/event_glue.h"

#include <cstdio>
#include <cstring>

#include "engine/shell.h"
#include "engine/utils.h"
#include "game/actors.h"
#include "game/characters.h"
#include "game/ev_game_commands.h"
#include "game/ev_map_commands.h"
#include "game/party.h"
#include "game/transitions.h"
#include "game/triggers.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"
#include "maps/field_camera.h"
#include "maps/field_mode.h"
#include "maps/field_render.h"
#include "maps/field_walk.h"
#include "maps/map_file.h"
#include "maps/unit_movement.h"
#include "platform/system.h"

namespace kt {

ScriptContext EventScript = {};
int32_t CurrentEventMap = 0;
uint32_t LastScriptState = 0;
uint32_t TalkPartnerTurned = 0;
int32_t TalkPartner = 0;
const uint8_t CharacterNameColours[8] = {12, 10, 3, 13, 8, 5, 1, 4};

namespace {

constexpr int kFeelMarkSlots = 16;
constexpr int kSeChannels = 16;

void EndAllFeelMarks() {
  for (int slot = 0; slot < kFeelMarkSlots; ++slot) EndFeel(slot);
}

}  // namespace

CharacterRecord* FieldMember(int fieldSlot) {
  if (fieldSlot < 0 || fieldSlot >= kFieldSlots || !FieldParty[fieldSlot].active) return nullptr;
  return FindCharacter(static_cast<int>(FieldParty[fieldSlot].character));
}

int TickScript() {
  int state = RunScript(&EventScript);
  // A chained context counts as idle, so UpdateEventActors lets the player walk.
  return state == kScriptChained ? kScriptIdle : state;
}

// The party is registered again for each block, so actor names and ids follow the present line-up.
// The clean-up of block 0 does not depend on whether the block was accepted.
void StartEvent(int block) {
  RegisterPartyActors();
  StartScriptBlock(&EventScript, block);  // refused while a block runs or waits
  if (block != 0) return;
  EndAllFeelMarks();
  // Stops short of the party's ids, which were registered just above and must survive.
  for (int id = 0; id < kPartyActorId; ++id) UnregisterActor(id);
  FreeEventActors(1);
  SetLifeBarsVisible(0);
}

// The members' names are those of their records, from "DAT\Char.dat".
void RegisterPartyActors() {
  // All party ids are emptied first, so a member who has left does not keep an entry. The id
  // follows the field slot: slot 2 is 127 even when slot 1 is free.
  for (int id = kPartyActorId; id < kActorCount; ++id) UnregisterActor(id);
  for (int slot = 0; slot < kFieldSlots; ++slot) {
    if (!FieldParty[slot].active) continue;
    const int character = static_cast<int>(FieldParty[slot].character);
    // Also keeps the index within the name colour table used below.
    if (character < 0 || character >= kPlayableCount) {
      ErrorPrint("RegisterPartyActors: field slot %d holds character %d\n", slot, character);
      continue;
    }
    RegisterPartyActor(kPartyActorId + slot, slot, character, CharacterTable[character].name,
                       CharacterNameColours[character]);
  }
}

void LoadMapScript() {
  const TransitionRecord& r = TransitionRequest;
  ChangePartyStatus(255, 0, 0, 2);
  std::memset(NpcSlotUsed, 0, sizeof NpcSlotUsed);
  std::memset(EventSpriteSlotUsed, 0, sizeof EventSpriteSlotUsed);
  ResetCamera();
  MapSize = {};
  // Widened to 64 bits so that x * 8 cannot overflow; the result is cut back to 32 bits.
  const int64_t x = static_cast<int32_t>(r.x), y = static_cast<int32_t>(r.y);
  SetFieldScroll(static_cast<int32_t>(x * 8 - 288), static_cast<int32_t>(y * 8 - 240), 0);
  // The leader's place is block 0's to set.
  if (CharacterRecord* leader = FieldMember(0)) leader->direction = static_cast<int16_t>(r.dir);
  char path[40];
  // Map number 7 gives "SCR\scr_007.scr".
  std::snprintf(path, sizeof path, "SCR\\scr_%03u.scr", r.number);
  LoadScript(path, &EventScript);
  StartEvent(0);
}

// The running script is torn down before the name is checked, so a refused name leaves no script
// loaded, and block 0 is still asked for.
void LoadNamedScript(const char* name) {
  StopEventScript();
  ResetCamera();
  if (platform::IsSafeComponent(name)) {
    // A script string has at most 255 characters; with "SCR\", ".scr" and the terminator that
    // makes 264 bytes.
    char path[272];
    std::snprintf(path, sizeof path, "SCR\\%s.scr", name);
    LoadScript(path, &EventScript);
  } else {
    ErrorPrint("FileOpenError[SCR\\%s.scr]", name ? name : "");
  }
  StartEvent(0);
}

// Unregisters the party too; it comes back with the next StartEvent. The marks are ended before
// their graphics are freed.
void StopEventScript() {
  for (int id = 0; id < kActorCount; ++id) UnregisterActor(id);
  EndAllFeelMarks();
  FreeFeelMarks();
  FreeScript(&EventScript);
  OpenMessage(kNoSpeaker, 0, 0, 0, 0);
  SetWeather(0);
  for (int channel = 0; channel < kSeChannels; ++channel) EvStopSeChannel(channel);
  // A waiting battle or slot machine ends with its script: the next one starts afresh.
  MapBattleActive = 0;
  SlotsActive = 0;
}

// Both slot tables are emptied with the registry: FreeEventActors has released every unit and
// event sprite, and the next map registers its own.
void ChangeEventMap(int map) {
  CurrentEventMap = map;
  FreeEventMap();
  FreeEventActors(1);
  ClearActorRegistry();
  std::memset(NpcSlotUsed, 0, sizeof NpcSlotUsed);
  std::memset(EventSpriteSlotUsed, 0, sizeof EventSpriteSlotUsed);
  ResetPartyOnMap();
  SetupEventMap(map);
  RedrawMapBuffer(1);
  // Cleared after the new map is set up, so the script has to register its triggers after this
  // command. EventScript itself is not touched and runs on.
  ClearEventTables();
}

void UpdateEventActors(uint32_t state) {
  if (state == kScriptIdle) {
    // True in the first idle frame after a script: units drop their script actions, event graphics
    // are released, and the party and life bars are shown again.
    if (LastScriptState != kScriptIdle) {
      for (int id = 0; id < kActorCount; ++id) ResetUnitAction(id);
      FreePartyFieldGraphics(0);
      FreeEventActors(0);
      SetPartyDisp(1);
      SetLifeBarsVisible(1);
    }
    // The lock holds back the walk, the followers and the talk partner's return; warps and chests
    // are updated regardless.
    if (FieldState.WalkLock == 0) {
      RestoreTalkPartnerDir();
      UpdatePlayerWalk();
      UpdateFollowers();
    }
    UpdateWarp();
    UpdateChests();
  } else {
    for (const FieldPartySlot& member : FieldParty)
      if (member.active) UpdateUnitMovement(static_cast<int>(member.character), static_cast<int>(state));
    UpdateCamera();
  }
  // Event units move in both cases, whether the player or the script is in control.
  for (const EventUnitRecord& unit : EventUnit)
    if (unit.active) UpdateUnitMovement(static_cast<int>(unit.character), static_cast<int>(state));
  LastScriptState = state;
}

void RestoreTalkPartnerDir() {
  if (!TalkPartnerTurned) return;
  // Cleared first, so the partner's own movement is resumed once per talk although this is called
  // every unlocked idle frame.
  TalkPartnerTurned = 0;
  ResumeUnitMovement(TalkPartner, GetMovementRecord(TalkPartner));
}

}  // namespace kt
