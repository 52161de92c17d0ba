// The dungeon view renderer: the 38 x 30-cell ring with the still map objects painted in, the
// animated objects as sprites, the pixel scroll with its edge repaint, the per-tick draw list of
// occlusion pieces and the camera scroll.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kOcclusionPieces = 512;
constexpr int kOcclusionSprite = 16384;   // + piece
constexpr int kOcclusionGraphic = 5632;   // + piece

// A cell's screen position without the pixel offset, and back.
void TileToScreen(int x, int y, int* sx, int* sy);
void ScreenToTile(int sx, int sy, int* x, int* y);
// kind 0 a chest, 1 a trap whose box holds cell (x, y): index + 1, or 0.
int FindMapObjectAt(int kind, int x, int y);
// The full redraw of the ring for a scroll (clamped to the map's lower right only).
void SetViewPos(int x, int y);
void FreeMapAnimObjects();
// Moves the view by pixels; the callers move the scroll cells once a cell has passed.
void ScrollView(int dx, int dy);
// Repaints the ring's edges that come into view for a scroll in direction dir (0-7).
void RedrawScrolledEdges(int dir);
// Adds the occlusion pieces of the still objects over a sprite standing at cell (x, y) with pixel
// offsets (px, py); answers the new piece count. The unit form tests a larger box.
int DrawSpriteOccluded(int sprite, int n, int x, int y, int px, int py);
int DrawUnitSpriteOccluded(int sprite, int n, int x, int y, int px, int py);
void ClearDrawList();
void BuildDrawList();
void RequestCameraScroll(int dx, int dy);
int IsCameraScrolling();
void UpdateCameraScroll();

}  // namespace kt
