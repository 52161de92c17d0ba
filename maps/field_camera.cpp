#include "maps/field_camera.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/utils.h"
#include "maps/event_map.h"
#include "maps/field_walk.h"

namespace kt {

FieldCameraRecord FieldCamera = {};

namespace {

int ScrollX() { return 8 * FieldScroll.x + FieldScroll.subX; }
int ScrollY() { return 8 * FieldScroll.y + FieldScroll.subY; }

int Toward(int from, int to, int step) {
  const int64_t gap = int64_t{to} - from;
  if (gap > step) return from + step;
  if (gap < -step) return from - step;
  return to;
}

// The eased step of a move without speed: slow off the mark, then slow into the target.
int EasedStep(const FieldCameraRecord& c, int px, int py) {
  const int remaining = std::abs(px - c.targetX) + std::abs(py - c.targetY);
  const int travelled = static_cast<int>(c.startDistance) - remaining;
  if (travelled < 16) return 4;
  if (travelled < 32) return 8;
  if (travelled < 64) return 12;
  if (remaining < 12) return 4;
  if (remaining < 24) return 8;
  if (remaining < 48) return 12;
  return 16;
}

// A target the clamped view cannot reach ends the move when a step no longer moves the view.
void MoveToPoint(FieldCameraRecord& c) {
  FieldScroll.z = c.targetZ;
  const int px = ScrollX(), py = ScrollY();
  const int s = c.speed ? static_cast<int>(c.speed > 0x7FFF ? 0x7FFF : c.speed) : EasedStep(c, px, py);
  const int mx = Toward(px, c.targetX, s) - px, my = Toward(py, c.targetY, s) - py;
  const int dir = mx < 0 ? (my < 0 ? 3 : my > 0 ? 1 : 2) : mx > 0 ? (my < 0 ? 5 : my > 0 ? 7 : 6) : my < 0 ? 4 : my > 0 ? 0 : -1;
  const int amount = mx && my ? std::min(std::abs(mx), std::abs(my)) : std::abs(mx ? mx : my);
  ClampScroll(dir, amount);
  const bool arrived = ScrollX() == c.targetX && ScrollY() == c.targetY;
  const bool stuck = ScrollX() == px && ScrollY() == py;
  if (arrived || stuck) c.mode = kCameraIdle;
}

// The direction of the token at p and its letters; a character other than a direction letter
// is a token of one letter without a move, the string's end one of none.
int PathToken(const char* p, int* letters) {
  *letters = p[0] == 0 ? 0 : 1;
  if ((p[0] == 'D' || p[0] == 'U') && (p[1] == 'L' || p[1] == 'R')) {
    *letters = 2;
    return p[0] == 'D' ? (p[1] == 'L' ? 1 : 7) : (p[1] == 'L' ? 3 : 5);
  }
  switch (p[0]) {
    case 'D': return 0;
    case 'U': return 4;
    case 'L': return 2;
    case 'R': return 6;
    default: return -1;
  }
}

// The count after a token's letters: its digits, of which 1-3 make a count.
int TokenCount(const char* p, int letters, uint32_t* count) {
  int digits = 0;
  *count = 0;
  while (digits < 4 && p[letters + digits] >= '0' && p[letters + digits] <= '9')
    *count = *count * 10 + static_cast<uint32_t>(p[letters + digits++] - '0');
  return digits;
}

void FollowPath(FieldCameraRecord& c) {
  c.path[sizeof c.path - 1] = 0;
  if (c.cursor >= sizeof c.path) c.cursor = 0;
  const char* p = c.path + c.cursor;
  int letters = 0;
  const int dir = PathToken(p, &letters);
  c.subStep += c.speed;
  if (c.subStep > 7) {
    c.subStep = 0;
    c.steps += 1;
  }
  ClampScroll(dir, static_cast<int>(c.speed > 0x7FFF ? 0x7FFF : c.speed));
  uint32_t count = 0;
  const int digits = TokenCount(p, letters, &count);
  if (digits < 1 || digits > 3) {
    ErrorPrint(reinterpret_cast<const char*>(u8"移動用簡易スクリプト文字列エラー"));
    return;
  }
  if (c.steps < count) return;
  c.cursor += static_cast<uint32_t>(letters + digits);
  c.steps = 0;
  if (c.path[c.cursor] == 0) {
    c.cursor = 0;
    c.subStep = 0;
    c.mode = kCameraIdle;
  } else {
    c.cursor += 1;
  }
}

}  // namespace

void ResetCamera() { FieldCamera = {}; }

void StartCameraMove(int x, int y, int z, int mode, int speed, const char* path) {
  FieldCameraRecord& c = FieldCamera;
  c.targetX = x;
  c.targetY = y;
  c.targetZ = z;
  c.startDistance = static_cast<uint32_t>(std::abs(int64_t{x} - ScrollX()) + std::abs(int64_t{y} - ScrollY()));
  c.mode = static_cast<uint32_t>(mode);
  c.speed = static_cast<uint32_t>(speed);
  if (path) {
    std::strncpy(c.path, path, sizeof c.path - 1);
    c.path[sizeof c.path - 1] = 0;
  }
  c.cursor = 0;
  c.steps = 0;
  c.subStep = 0;
}

void UpdateCamera() {
  switch (FieldCamera.mode) {
    case kCameraIdle:
      break;
    case kCameraToPoint:
      MoveToPoint(FieldCamera);
      break;
    case kCameraPath:
      FollowPath(FieldCamera);
      break;
    default:
      FieldCamera.mode = kCameraIdle;
      break;
  }
}

int IsCameraBusy() { return FieldCamera.mode != kCameraIdle ? 1 : 0; }

int IsCameraStalled() {
  const FieldCameraRecord& c = FieldCamera;
  if (c.mode != kCameraPath) return 0;
  // A cursor past the string starts the path again in the next frame.
  if (c.cursor >= sizeof c.path || c.path[sizeof c.path - 1] != 0) return 0;
  const char* p = c.path + c.cursor;
  int letters = 0;
  PathToken(p, &letters);
  uint32_t count = 0;
  const int digits = TokenCount(p, letters, &count);
  if (digits < 1 || digits > 3) return 1;
  return c.speed == 0 && c.subStep <= 7 && c.steps < count ? 1 : 0;
}

}  // namespace kt
