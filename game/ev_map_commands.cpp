/*
 * Stands between the script opcode dispatcher and the map, message and picture modules: many
 * commands pass their arguments straight on, others first turn an actor id into a position, a face
 * or a name. The home village is built in two steps: PlanHomeVillage works out keepers and
 * triggers as plain data, and PlaceBaseFacilityNpcs then registers that plan. The message commands
 * share the actor registry, so a name stored by SetName is picked up by a later OpenMessage or
 * SetText. Waiting is done by status values that the dispatcher polls, not by loops here.
 */
#include "game/ev_map_commands.h"

#include <cstdio>

#include "engine/draw_image.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "frontend/house.h"
#include "game/actors.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/message.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/visual.h"
#include "game/triggers.h"
#include "maps/event_map.h"
#include "maps/field_camera.h"
#include "maps/field_mode.h"
#include "maps/field_render.h"

namespace kt {

namespace {

template <size_t N>
void CopyText(char (&destination)[N], const char* text) {
  std::snprintf(destination, N, "%s", text ? text : "");
}

}  // namespace

namespace {

// The ranges built on these bases must not meet. Counter spots take triggers 48-56 and events
// 167-175, rooms take triggers 57-63 and events 160-166; a tenth spot would run into trigger 57,
// and a room kind 7 into event 167.
constexpr int kRoomCount = 7;
constexpr int kKeeperActor = 63;       // + room kind
// Lies outside 64-69, the ids that kinds 1-6 give, since kind 3 already uses 66 for its first
// keeper.
constexpr int kSecondKeeperActor = 72;  // the second keeper of kind 3
constexpr int kKeeperAnimeSlot = 15;    // + room kind
constexpr int kRoomTrigger = 57;        // + room
constexpr int kRoomEvent = 160;         // + room kind
constexpr int kCounterTrigger = 48;     // + spot
constexpr int kCounterEvent = 167;      // + spot

const char kKeeperName[] = "거점　인간";

}  // namespace

const int RoomPositions[kRoomCount][2] = {{20, 108}, {84, 108}, {148, 108}, {212, 108},
                                          {20, 164}, {84, 164}, {148, 164}};
// Indexed by kind - 1, because kind 0 has no keeper.
const int RoomKeepers[6][2] = {{53, '0'}, {23, 'a'}, {21, 'a'}, {22, 'a'}, {24, 'a'}, {97, '0'}};
// Indexed by level - 1, then kind - 1: at level 2 the keeper of kind 2 stands 36 pixels above the
// base point.
const int KeeperOffsets[3][6] = {{-8, -24, -16, 0, 2, 8}, {8, -36, -16, 0, 2, 8}, {8, -36, -32, 0, 2, 8}};
// The rows of levels 1 and 2 hold fewer than nine spots and are filled up with zeros;
// PlanHomeVillage stops at level * 3 and so does not take a filler for a spot.
const int CounterSpots[3][9][2] = {
    {{15, 37}, {23, 37}, {31, 37}},
    {{13, 21}, {21, 21}, {29, 21}, {65, 21}, {73, 21}, {81, 21}},
    {{15, 49}, {15, 41}, {15, 33}, {15, 25}, {19, 21}, {29, 21}, {65, 21}, {73, 21}, {81, 21}}};

// Room cells become pixels (x 16) for keepers and half-cells (x 2) for triggers. Room 1 with kind
// 3 at level 2 gives keeper 66 in slot 18 at x (84 + 23) * 16 = 1712, y (108 + 20) * 16 - 16 =
// 2032, keeper 72 at y 2064, and trigger 58 with event 163 over half-cells 214-215 by 262-263.
void PlanHomeVillage(const HouseRoomsRecord& rooms, HomeVillagePlan* plan) {
  *plan = {};
  // One keeper per kind is what bounds the plan: six kinds plus the second keeper of kind 3 fill
  // the 7 keeper places, and 7 rooms plus 9 counter spots fill the 16 triggers. Without this check
  // repeated kinds could write past the arrays.
  bool kindPlaced[7] = {};
  for (int r = 0; r < kRoomCount; ++r) {
    const int kind = rooms.rooms[r].kind, level = rooms.rooms[r].level;
    // An empty room is skipped without a report, whatever its level holds.
    if (kind == -1) continue;
    // Both values must be checked before they index the tables through kind - 1 and level - 1.
    if (kind < -1 || kind > 6 || level < 1 || level > 3) {
      ErrorPrint("home village: room %d has kind %d at level %d\n", r, kind, level);
      continue;
    }
    const int px = RoomPositions[r][0], py = RoomPositions[r][1];
    if (kind >= 1 && kindPlaced[kind]) {
      ErrorPrint("home village: room %d is a second room of kind %d; it has no keeper\n", r, kind);
    } else if (kind >= 1) {
      kindPlaced[kind] = true;
      KeeperPlace k = {kKeeperActor + kind, kKeeperAnimeSlot + kind, RoomKeepers[kind - 1][0],
                       RoomKeepers[kind - 1][1], (px + 23) * 16, (py + 20) * 16 + KeeperOffsets[level - 1][kind - 1],
                       0, 0, kind >= 2 && kind <= 5 ? 129 : 0};
      plan->keepers[plan->keeperCount++] = k;
      if (kind == 3) {
        // k is a copy of the keeper just stored, so the second one keeps its slot, file number and
        // letter and differs in id, place and direction.
        k.id = kSecondKeeperActor;
        k.y += 32;
        k.z = 2;
        k.direction = 1;
        plan->keepers[plan->keeperCount++] = k;
      }
      if (kind == 1)
        for (int j = 0; j < level * 3; ++j) {
          // For room 0 at level 2 the first spot is x 20 * 2 + 13 = 53, y 108 * 2 + 21 = 237, a
          // trigger one half-cell in size.
          const int x = px * 2 + CounterSpots[level - 1][j][0], y = py * 2 + CounterSpots[level - 1][j][1];
          plan->triggers[plan->triggerCount++] = {kCounterTrigger + j, 3, kCounterEvent + j, x, y, x, y};
        }
    }
    // Reached for a repeated kind as well. The event follows the kind and the trigger slot follows
    // the room, so two rooms of one kind raise the same event from different slots.
    plan->triggers[plan->triggerCount++] = {kRoomTrigger + r, kind == 0 ? 2 : 3, kRoomEvent + kind,
                                            px * 2 + 46, py * 2 + 46, px * 2 + 47, py * 2 + 47};
  }
}

// Each keeper's graphics go into their slot before the NPC using that slot is registered; place,
// priority and shadow are set on the registered id afterwards.
void PlaceBaseFacilityNpcs() {
  HomeVillagePlan plan;
  PlanHomeVillage(HouseRooms, &plan);
  for (int i = 0; i < plan.keeperCount; ++i) {
    const KeeperPlace& k = plan.keepers[i];
    // The second keeper of kind 3 shares the slot of the first, which the plan stores directly
    // before it, so the graphics are already loaded.
    if (k.id != kSecondKeeperActor) LoadActorGraphics(k.animeSlot, 1, k.number, k.letter);
    RegisterNpc(k.id, k.animeSlot, k.number, kKeeperName, 3);
    SetUnitPos(k.id, k.x, k.y, k.z, k.direction);
    if (k.priority) SetAnimePri(k.id, k.priority);
    SetAnimeShadow(k.id, 0);
  }
  for (int i = 0; i < plan.triggerCount; ++i) {
    const RoomTriggerPlace& t = plan.triggers[i];
    RegisterAreaTrigger(t.slot, t.x0, t.y0, 0, t.x1, t.y1, 0, t.event, t.type);
  }
}

// The old map is freed before the new one is set up, and the event tables are cleared before the
// placement, which registers its area triggers in turn. Unlike ChangeEventMap, it does not itself
// free the event actors or clear the registry.
void EvSetupHomeVillage() {
  CurrentEventMap = 73;
  FreeEventMap();
  SetupHomeVillageMap();
  RedrawMapBuffer(1);
  ClearEventTables();
  PlaceBaseFacilityNpcs();
}

void EvPasteMapPiece(const char* file, int x, int y) {
  // The paste comes first, so that the buffer is redrawn from the changed map.
  PasteEventMapPiece(file, x, y);
  RedrawMapBuffer(1);
}

void SetMapAttrRect(int x0, int y0, int x1, int y1, int value) { FillMapAttrRect(x0, y0, x1, y1, value); }

void SetMapColorCycle(int slot, int first, int count, int delay, int mode) {
  SetMapPaletteAnime(slot, first, count, delay, mode);
}

void LoadBgPicture(int number, int factor, int chip) { LoadParallaxBackground(number, factor, chip); }

void SetBgParam(int divisor) { SetIrisBackground(divisor); }

// The view centred on the unit's half-cell, the scroll's height the unit's height in pixels.
void SetMapCenter(int id) {
  const int character = ResolveActorId(id);
  // The view stays where it is for any id that cannot be resolved, but only an unregistered id is
  // reported.
  if (character < 0) {
    if (!IsActorRegistered(id)) ErrorPrint("미등록ID을　사용했습니다．[%d](SetMapCenter)", id);
    return;
  }
  const CharacterRecord& c = CharacterTable[character];
  // A unit at half-cell (100, 80) gives the scroll (800 - 288, 640 - 240) = (512, 400).
  SetFieldScroll(c.x * 8 - 288, c.y * 8 - 240, c.z);
}

void SetScroll(int x, int y, int z) { SetFieldScroll(x, y, z); }

// The script opcodes use two forms: mode 2 with a target and no path, and mode 4 with a path and a
// zero target.
void MoveCamera(int x, int y, int z, int mode, int speed, const char* path) {
  StartCameraMove(x, y, z, mode, speed, path);
}

int IsCameraMoving() { return IsCameraBusy(); }

void OpenMessage(int speaker, int faceVariant, int style, int visible, int frame) {
  SetMessageVisible(visible);
  // Closing ends here, so the speaker and the other arguments do not matter when visible is 0.
  if (!visible) return;
  const ActorRecord* actor = nullptr;
  int anchorX = 0, anchorY = 0;
  if (speaker != kNoSpeaker) {
    actor = GetActor(speaker);
    // An event sprite is sorted out before its id is resolved, because the result indexes the
    // character table for the window's anchor.
    const int character = actor && actor->kind != kActorEventSprite ? ResolveActorId(speaker) : -1;
    if (character < 0 || character >= kCharacterCount) return;  // an event sprite or nobody there
    const CharacterRecord& c = CharacterTable[character];
    anchorX = (c.x - FieldScroll.x) * 8 + 32;
    anchorY = (c.y - FieldScroll.y) * 8;
  }
  SetMessageFrameStyle(frame);
  OpenMessageWindow(style, anchorX, anchorY);
  SetFaceScaleFull();
  if (actor) {
    SetFacePicture(static_cast<int>(actor->face), faceVariant);
    SetMessageName(actor->name, static_cast<int>(actor->nameColour));
  } else {
    SetFacePicture(kNoFace, kNoFace);
    SetMessageName("", 0);
  }
}

// Speaks for a character by number instead of by actor id, so the name and colour come from the
// caller. Member 255 is the leader, or character 0 when the leader's slot is free.
void OpenMessageMember(int member, int faceVariant, int style, const char* name, int colour) {
  if ((member < 0 || member > 8) && member != 255) {
    ErrorPrint("OpenMessageMember: member %d\n", member);
    return;
  }
  SetMessageVisible(1);
  int character = member;
  if (member == 255) character = FieldParty[0].active ? static_cast<int>(FieldParty[0].character) : 0;
  if (character < 0 || character >= kCharacterCount) character = 0;
  // Member 8 shows its own face, but its window is anchored at character 0.
  const int placed = member == 8 ? 0 : character;
  // This anchor stays when the character is not walking in the field party.
  int anchorX = 320, anchorY = 400;
  for (const FieldPartySlot& slot : FieldParty)
    if (slot.active && static_cast<int>(slot.character) == placed) {
      anchorX = (CharacterTable[placed].x - FieldScroll.x) * 8;
      anchorY = (CharacterTable[placed].y - FieldScroll.y) * 8;
    }
  SetMessageFrameStyle(1);
  OpenMessageWindow(style, anchorX, anchorY);
  SetFaceScaleFull();
  SetFacePicture(character, faceVariant);
  SetMessageName(name, colour);
}

// The first argument is 1 for frame 0 alone: frame 0 sends (1, 0), frame 2 sends (0, 2).
void SetMessageFrame(int frame) { SetWindowFrame(frame == 0 ? 1 : 0, frame); }

void MoveMessageWindow(int x, int y) { SetMessagePos(x, y); }

int ShakeMessageWindow(int n) { return StepMessageShake(n); }

int WaitFaceScale(int target) { return StepFaceScale(target); }

void SetFace(int face, int variant) { SetFacePicture(face, variant); }

void ChangeFace(int id, int variant) {
  const ActorRecord* actor = GetActor(id);
  if (!actor) return;
  // An unused record is reported, yet its face is still shown.
  if (!actor->used) ErrorPrint("미등록ID을　사용했습니다．[%d](ChangeFace)\n", id);
  SetFacePicture(static_cast<int>(actor->face), variant);
}

// Changes the record and not the open window; the new name appears when OpenMessage or SetText
// next reads the record. Colour 255 keeps the old colour.
void SetName(int id, const char* name, int colour) {
  ActorRecord* actor = GetActor(id);
  if (!actor) return;
  if (!actor->used) ErrorPrint("미등록ID을　사용했습니다．[%d](SetName)\n", id);
  CopyActorName(actor->name, name);
  if (colour != 255) actor->nameColour = static_cast<uint32_t>(colour);
}

void SetText(int id, const char* text) {
  // An id outside the registry is allowed here and gives an empty name in colour 0.
  const ActorRecord* actor = id >= 0 && id < kActorCount ? &ActorRegistry[id] : nullptr;
  SetMessageName(actor ? actor->name : "", actor ? static_cast<int>(actor->nameColour) : 0);
  AppendMessageText(text ? text : "");
}

void AddText(const char* text) { AppendMessageText(text ? text : ""); }

void ClearName() { SetMessageName("", 0); }

// Answers 0 in the one case that the message is idle and the player has confirmed; until then
// WaitText repeats. Button 2 is read from the repeat table, buttons 1 and 3 from the pressed
// table.
int IsTextPending() {
  if (!IsMessageIdle()) return 1;
  const bool keys = PressedInput.field[InputButton(1)] || PressedInput.field[InputButton(3)] ||
                    FieldState.KeyRepeat[InputButton(2)];
  // The mouse counts only under key mode 3.
  const bool mouse = SettingsBlock.KeyMode == 3 && (IsMouseButtonOnScreen(3) || IsMouseButtonOnScreen(0));
  return keys || mouse ? 0 : 1;
}

void EvAddChoice(const char* text) { AddChoice(text ? text : ""); }

// -1 means that nothing is chosen yet, and WaitChoice then repeats its instruction next frame.
int EvGetChoice() {
  // The return-to-title prompt owns the boxes while it runs; the script then waits.
  if (GetGameMode() == 4 && GetFieldSubState() == 10) return -1;
  return UpdateChoice();
}

void EvStartQuake(int mode, int wave, int speed, int amplitude) { StartQuake(mode, wave, speed, amplitude); }

// The FadeIn opcode passes 128 for all three colours and FadeOut passes 0, so 128 is the unchanged
// picture, not half brightness.
void FadeScreen(int r, int g, int b, int frames) { FadeToColour(r, g, b, frames); }

int IsFading() { return IsFadeBusy(); }

void SetMapSaturation(int level) { SetFieldSaturation(level); }

void EvOpenVisual(int mode) { OpenVisual(mode); }

void EvSetVisualMode(int mode) { SetVisualMode(mode); }

void EvCloseVisual() { CloseVisual(); }

void EvLoadVisualPicture(int slot, int number, int letter) { LoadVisualPicture(slot, number, letter); }

void EvLoadVisualOverlay(int slot, int number) { LoadVisualOverlay(slot, number); }

void EvAllocVisualWork(int slot) { AllocVisualWork(slot); }

void EvFreeVisualPicture(int slot) { FreeVisualPicture(slot); }

void EvFreeVisualOverlay(int slot) { FreeVisualOverlay(slot); }

void EvSetVisualPictureLayer(int layer, int slot, int priority, int visible, int keyed) {
  SetVisualPictureLayer(layer, slot, priority, visible, keyed);
}

// Overlays from scripts are drawn without transparency.
void EvSetVisualOverlayLayer(int layer, int slot, int priority, int visible) {
  SetVisualOverlayLayer(layer, slot, priority, visible, static_cast<int>(kBlitOpaque));
}

void EvSetVisualColourLayer(int layer, int priority, int visible, int blend, int alpha, int r, int g, int b) {
  SetVisualColourLayer(layer, priority, visible, blend, alpha, r, g, b);
}

void EvSetVisualLayerVisible(int layer, int on) { SetVisualLayerVisible(layer, on); }

void EvSetVisualLayerPriority(int layer, int priority) { SetVisualLayerPriority(layer, priority); }

void EvSetVisualLayerColour(int layer, int blend, int alpha, int r, int g, int b, int noTint) {
  SetVisualLayerColour(layer, blend, alpha, r, g, b, noTint);
}

void EvSetVisualLayerGeometry(int layer, int x, int y, int sx, int sy, int w, int h, int sw, int sh) {
  SetVisualLayerGeometry(layer, x, y, sx, sy, w, h, sw, sh);
}

int EvRunVisualEffect(int layer, int newSlot, int effect, int speed) {
  return RunVisualEffect(layer, newSlot, effect, speed);
}

}  // namespace kt
