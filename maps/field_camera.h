// The field camera: scripted moves of the view to a point or along a path string.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kCameraIdle = 0;
constexpr int kCameraToPoint = 2;
constexpr int kCameraPath = 4;

struct FieldCameraRecord {
  int32_t targetX, targetY;  // scroll pixels
  int32_t targetZ;
  uint32_t mode;
  uint32_t speed;  // pixels a frame; 0 by distance
  uint32_t startDistance;
  char path[256];
  uint32_t cursor;
  uint32_t steps;    // done in the current path token
  uint32_t subStep;  // speed added every frame; a step is done past 7
};
extern FieldCameraRecord FieldCamera;

// Ends any camera move.
void ResetCamera();
// A null path keeps the last one.
void StartCameraMove(int x, int y, int z, int mode, int speed, const char* path);
// One frame of the camera move.
void UpdateCamera();
// 1 while a move runs.
int IsCameraBusy();
// 1 when the path move in progress can never end: the token at its cursor has no count of one
// to three digits (as after a trailing separator), or the speed is 0 with steps still to take.
int IsCameraStalled();

}  // namespace kt
