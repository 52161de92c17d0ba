// Map, camera, message, fade and picture commands of the event scripts.
#pragma once
#include <cstdint>

namespace kt {

struct HouseRoomsRecord;

// Map set-up.
// The home village's keepers and examine spots as PlaceBaseFacilityNpcs places them from the
// house rooms: one keeper per room kind 1-6 (kind 3 has two), area triggers 57 + room and, for
// the room of kind 1, the counter spots 48 + j.
struct KeeperPlace {
  int32_t id, animeSlot, number, letter;  // the keeper's "char%02d0%c.msa"; its face is the number
  int32_t x, y, z, direction;             // pixels
  int32_t priority;                       // 0 the default
};
struct RoomTriggerPlace {
  int32_t slot, type, event;
  int32_t x0, y0, x1, y1;  // half-cells, heights 0
};
struct HomeVillagePlan {
  KeeperPlace keepers[7];
  int32_t keeperCount;
  RoomTriggerPlace triggers[7 + 9];
  int32_t triggerCount;
};
// Rooms with a kind outside -1..6 or a level outside 1-3 are reported and left out; a second
// room of a kind gets its examine spot but no keeper.
void PlanHomeVillage(const HouseRoomsRecord& rooms, HomeVillagePlan* plan);
// The top-left cell (x, y) of each of the 7 rooms on the home village map.
extern const int RoomPositions[7][2];
// Per room kind 1-6: the keeper's file number and letter.
extern const int RoomKeepers[6][2];
// Per level 1-3 and kind 1-6: the keeper's pixel offset down from the room's base point (the
// offset across is 0 everywhere).
extern const int KeeperOffsets[3][6];
// Per level, the level x 3 counter spots of the room of kind 1 (half-cells from its base).
extern const int CounterSpots[3][9][2];
void PlaceBaseFacilityNpcs();
void EvSetupHomeVillage();
void EvPasteMapPiece(const char* file, int x, int y);
void SetMapAttrRect(int x0, int y0, int x1, int y1, int value);
void SetMapColorCycle(int slot, int first, int count, int delay, int mode);
void LoadBgPicture(int number, int factor, int chip);
void SetBgParam(int divisor);

// View.
void SetMapCenter(int id);
void SetScroll(int x, int y, int z);
void MoveCamera(int x, int y, int z, int mode, int speed, const char* path);
int IsCameraMoving();

// Message window and choices.
void OpenMessage(int speaker, int faceVariant, int style, int visible, int frame);
void OpenMessageMember(int member, int faceVariant, int style, const char* name, int colour);
void SetMessageFrame(int frame);
void MoveMessageWindow(int x, int y);
int ShakeMessageWindow(int n);
int WaitFaceScale(int target);
void SetFace(int face, int variant);
void ChangeFace(int id, int variant);
void SetName(int id, const char* name, int colour);
void SetText(int id, const char* text);
void AddText(const char* text);
void ClearName();
int IsTextPending();
void EvAddChoice(const char* text);
int EvGetChoice();
void EvStartQuake(int mode, int wave, int speed, int amplitude);

// Screen fades.
void FadeScreen(int r, int g, int b, int frames);
int IsFading();
void SetMapSaturation(int level);

// Full-screen pictures.
void EvOpenVisual(int mode);
void EvSetVisualMode(int mode);
void EvCloseVisual();
void EvLoadVisualPicture(int slot, int number, int letter);
void EvLoadVisualOverlay(int slot, int number);
void EvAllocVisualWork(int slot);
void EvFreeVisualPicture(int slot);
void EvFreeVisualOverlay(int slot);
void EvSetVisualPictureLayer(int layer, int slot, int priority, int visible, int keyed);
void EvSetVisualOverlayLayer(int layer, int slot, int priority, int visible);
void EvSetVisualColourLayer(int layer, int priority, int visible, int blend, int alpha, int r, int g, int b);
void EvSetVisualLayerVisible(int layer, int on);
void EvSetVisualLayerPriority(int layer, int priority);
void EvSetVisualLayerColour(int layer, int blend, int alpha, int r, int g, int b, int noTint);
void EvSetVisualLayerGeometry(int layer, int x, int y, int sx, int sy, int w, int h, int sw, int sh);
// One frame of the transition of a layer to a new picture slot: 1 when it has finished.
int EvRunVisualEffect(int layer, int newSlot, int effect, int speed);

}  // namespace kt
