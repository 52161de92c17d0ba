// Full-screen pictures and their layers over or instead of the field view.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

constexpr int kVisualSlots = 16;
constexpr int kVisualLayers = 128;      // 0-63 the scripts', 64-127 the transition effects'
constexpr int kScriptVisualLayers = 64;
constexpr int kVisualWorkWidth = 576;   // a capture of the view
constexpr int kVisualWorkHeight = 448;

// Open flag, mode (0: the picture replaces the field view, other: drawn over it), the running
// effect and its frame counter, and a capture of the view requested into an overlay slot.
struct VisualStateRecord {
  uint32_t open;
  uint32_t mode;
  uint32_t effectRunning;
  int32_t effectFrame;
  uint32_t captureRequest;
  int32_t captureSlot;
};
extern VisualStateRecord VisualState;

// 8-bit pictures "visu%02d%c.bmp"; 16-bit overlays "visuh%02d.bmp" or captures.
extern ImageRecord VisualPictureSlot[kVisualSlots];
extern ImageRecord VisualOverlaySlot[kVisualSlots];

// Kinds: 0 picture, 1 overlay, 2 colour. Blends: 0 normal, 1 half, 2 alpha, 3 saturating add,
// 4 plain add. Colour factors 128 = unchanged.
struct VisualLayerRecord {
  uint8_t used, visible, priority, kind, slot, blend;
  uint8_t r, g, b, noTint, alpha;
  uint32_t key;  // pictures 0x10000 opaque or 0 (index 0 transparent); overlays a colour or 0x10000
  int16_t x, y, w, h;
  int16_t sx, sy, sw, sh;
};
extern VisualLayerRecord VisualLayer[kVisualLayers];

// Layers outside 0-63 and slots outside 0-15 are refused with a report.
void OpenVisual(int mode);
void SetVisualMode(int mode);
void CloseVisual();
// 0 closed, 1 open in mode 0, 2 open in another mode.
int GetVisualState();
void LoadVisualPicture(int slot, int number, int letter);
void LoadVisualOverlay(int slot, int number);
void FreeVisualPicture(int slot);
void FreeVisualOverlay(int slot);
// A 576x448 picture in overlay slot n, into which the next DrawVisual copies the view.
void AllocVisualWork(int slot);
void SetVisualPictureLayer(int layer, int slot, int priority, int visible, int keyed);
void SetVisualOverlayLayer(int layer, int slot, int priority, int visible, int key);
void SetVisualColourLayer(int layer, int priority, int visible, int blend, int alpha, int r, int g, int b);
void SetVisualLayerVisible(int layer, int flag);
void SetVisualLayerPriority(int layer, int priority);
void SetVisualLayerColour(int layer, int blend, int alpha, int r, int g, int b, int noTint);
void SetVisualLayerGeometry(int layer, int x, int y, int sx, int sy, int w, int h, int sw, int sh);
void SetVisualLayerPlace(int layer, int x, int y, int sx, int sy, int w, int h);
// One frame of a transition (0 a wipe from the left, 1 an opening from the centre) of layer L to
// picture slot newSlot; 1 in the frame in which it is done.
int RunVisualEffect(int layer, int newSlot, int effect, int speed);
// Draws the open picture's layers into the view of the surface.
void DrawVisual(Surface* surface);
// The developer's layer tweaks, in the field frame's draw.
void DebugTweakKeys();

}  // namespace kt
