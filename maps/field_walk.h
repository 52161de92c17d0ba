// Walking physics on field maps: the player's walk, collision, slopes and occlusion.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kOcclusionPieces = 512;
constexpr int kOcclusionSprite = 16384;   // + piece
constexpr int kOcclusionGraphic = 5632;   // + piece
// The heights a slope step may take a walker to: the five height bands of 128 pixels that a map's
// attributes block, above ground and below it. A step past them leaves height and view as they are.
constexpr int kMaxFieldHeight = 639;

// (dx, dy) of the leader's last successful step, each -1, 0 or 1.
struct StepVectorRecord {
  int32_t dx, dy;
};
extern StepVectorRecord LastStepVector;
// 1 while the leader runs: two steps a frame.
extern uint32_t RunMode;
// Occlusion pieces made this frame.
extern uint32_t OcclusionCount;

// dir when the step is free, -1 blocked by the map, -2 by a unit; a negative dir as it is.
int CanStep(int who, int dir, int x, int y, int w, int h, int z);
// The direction actually stepped, or -1.
int WalkLeader(int dir);
// A blocked step up or down: 2 or 6 toward the nearer free position beside, -1 or -2.
int SlideAlongX(int who, int dir, int x, int y, int w, int h, int z);
// A blocked step left or right: 4 or 0, -1 or -2.
int SlideAlongY(int who, int dir, int x, int y, int w, int h, int z);
// One frame of the player's walk.
void UpdatePlayerWalk();
// Moves the field scroll n pixels in dir (-1 nothing) and keeps it inside the map.
void ClampScroll(int dir, int n);
// The slope rules before (0 or -8) and after (0 or 8) a step; k is the step within the frame.
int SlopeBeforeStep(int who, int dir, int k);
int SlopeAfterStep(int who, int dir, int k);
int LeaderSlopeBeforeStep(int dir, int k);
int LeaderSlopeAfterStep(int dir, int k);
// The first non-zero event word of the half-cells of the box, 0 when none.
int FindEventBitsInBox(int x, int y, int w, int h);
// 0x20 when the half-cell's cell has the shade bit, 0 otherwise or outside the map.
int IsShadedCell(int x, int y);
// Deletes the occlusion pieces of the last frame; unless clearOnly, builds this frame's.
void UpdateFieldOcclusion(int clearOnly);

}  // namespace kt
