// Map, camera, message, fade and picture commands of the event scripts.
#pragma once
#include <cstdint>

namespace kt {

struct HouseRoomsRecord;

// The last request of each command, kept for the map, camera, message window and visual
// layers, and the answers of the waiting commands until those take them over.
struct MapCommandState {
  struct { int32_t mode; } openVisual;
  struct { int32_t mode; } setVisualMode;
  int32_t closeVisual;  // requests made
  struct { int32_t slot, number, letter; } loadVisualPicture;
  struct { int32_t slot, number; } loadVisualOverlay;
  struct { int32_t slot; } allocVisualWork;
  struct { int32_t slot; } freeVisualPicture;
  struct { int32_t slot; } freeVisualOverlay;
  struct { int32_t v[5]; } setVisualPictureLayer;
  struct { int32_t v[4]; } setVisualOverlayLayer;
  struct { int32_t v[8]; } setVisualColourLayer;
  struct { int32_t layer, on; } setVisualLayerVisible;
  struct { int32_t layer, priority; } setVisualLayerPriority;
  struct { int32_t v[7]; } setVisualLayerColour;
  struct { int32_t v[9]; } setVisualLayerGeometry;
  struct { int32_t layer, effect, frames, parameter; } runVisualEffect;
  // Answers.
  int32_t effectDone = 1;    // EvRunVisualEffect
};
extern MapCommandState MapCommands;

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
void EvSetVisualPictureLayer(int a, int b, int c, int d, int e);
void EvSetVisualOverlayLayer(int a, int b, int c, int d);
void EvSetVisualColourLayer(int a, int b, int c, int d, int e, int f, int g, int h);
void EvSetVisualLayerVisible(int layer, int on);
void EvSetVisualLayerPriority(int layer, int priority);
void EvSetVisualLayerColour(int a, int b, int c, int d, int e, int f, int g);
void EvSetVisualLayerGeometry(int a, int b, int c, int d, int e, int f, int g, int h, int i);
int EvRunVisualEffect(int layer, int effect, int frames, int parameter);

}  // namespace kt
