/*
 * Advances the units of an event map one frame at a time, keeps the followers on the leader's
 * trail and carries the map into a battle and back. The Start functions fill a MovementRecord, and
 * UpdateUnitMovement runs the routine of its mode until that routine sets kMoveNone; random walks
 * and looping paths go on until something else changes the mode. The work array is scratch space
 * whose meaning depends on the mode, so a start resets the entries its mode counts with. Random
 * walks and path scripts move through StepUnit, which tests collision and handles slopes, while
 * straight moves and jumps set pixel positions directly. RecordLeaderTrail pushes the positions
 * that UpdateFollowers reads.
 */
#include "maps/unit_movement.h"

#include <cstdlib>
#include <cstring>

#include "battle/tactical_frame.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/field_walk.h"
#include "maps/map_file.h"
#include "platform/system.h"

namespace kt {

MovementRecord Movement[kMovementCount] = {};
TrailEntry LeaderTrail[kTrailLength] = {};
LeaderPosRecord LastLeaderPos = {};
int32_t FollowerGap = 6;
int32_t FollowerGap2 = 6;
const int8_t StepDirection[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};

namespace {

// The last half-cell each follower was put on (field slots 1 and 2).
struct { int32_t x, y; } FollowerCell[kFieldSlots] = {};
// The characters the battle hand-over converted to tactical cells.
bool BattleConverted[kCharacterCount] = {};

int16_t I16(int v) { return static_cast<int16_t>(v); }

// At most step closer, never past; step >= 1.
int Toward(int from, int to, int step) {
  // The subtraction is done in 64 bits because two distant int values could overflow it. From 10
  // to 25 with step 8 the results are 18, then 25.
  const int64_t gap = int64_t{to} - from;
  if (gap > step) return from + step;
  if (gap < -step) return from - step;
  return to;
}

// The direction of a move by (dx, dy); -1 when neither moves.
int MoveDirection(int dx, int dy) {
  if (dx < 0) return dy < 0 ? 3 : dy > 0 ? 1 : 2;
  if (dx > 0) return dy < 0 ? 5 : dy > 0 ? 7 : 6;
  if (dy < 0) return 4;
  if (dy > 0) return 0;
  return -1;
}

void StopUnit(CharacterRecord& c, MovementRecord& m) {
  m.mode = kMoveNone;
  c.action = 0;
}

}  // namespace

// Modes 2 and 3: x, y and z move toward the target by at most the speed.
void MoveUnitStraight(int character, MovementRecord& m, bool turn) {
  CharacterRecord& c = CharacterTable[character];
  // A step of 0 would never reach the target, so speed 0 moves one pixel a frame.
  const int s = m.speed == 0 ? 1 : m.speed;
  if (turn) c.action = I16(s < 9 ? 4 : 5);
  int x = 0, y = 0, z = 0, dir = 0;
  GetUnitPixelPos(character, &x, &y, &z, &dir);
  // The axes move independently: 40 pixels right and 16 down at speed 8 is two diagonal frames,
  // then three straight ones.
  const int nx = Toward(x, m.targetX, s), ny = Toward(y, m.targetY, s), nz = Toward(z, m.targetZ, s);
  const int moved = MoveDirection(nx - x, ny - y);
  // When z alone changes there is no direction of movement, and the unit keeps the one it had.
  if (turn && moved >= 0) dir = moved;
  SetUnitPixelPos(character, nx, ny, nz, dir);
  if (nx == m.targetX && ny == m.targetY && nz == m.targetZ) {
    m.mode = kMoveNone;
    if (turn) c.action = 0;
  }
}

namespace {

// The direction of a path code at p and its length in letters; -1 for a code without one, and
// length 0 at the string's end.
int PathCode(const char* p, int* letters, bool* speedCode) {
  *speedCode = false;
  *letters = p[0] == 0 ? 0 : 1;
  switch (p[0]) {
    case 'D':
      if (p[1] == 'L' || p[1] == 'R') {
        *letters = 2;
        return p[1] == 'L' ? 1 : 7;
      }
      return 0;
    case 'U':
      if (p[1] == 'L' || p[1] == 'R') {
        *letters = 2;
        return p[1] == 'L' ? 3 : 5;
      }
      return 4;
    case 'L':
      return 2;
    case 'R':
      return 6;
    case 'S':
      *speedCode = true;
      return -1;
    // Any other letter is a wait, which RunPathScript counts in frames. The string's end also
    // lands here, with length 0.
    default:
      return -1;
  }
}

// Ends the command at the cursor, whose code and number take length bytes.
void EndPathCommand(CharacterRecord& c, MovementRecord& m, int length) {
  // In "D3,R2" the first command has length 2, so the cursor goes from 0 to 3, past the comma.
  // After "R2" it finds the terminator and returns to 0, where a looping mode starts over. A path
  // must not end with a separator, since the cursor would then stand on the terminator, which is
  // no valid command.
  int cursor = m.work[0] + length;
  m.work[1] = 0;
  if (m.path[cursor] == 0) {
    m.work[0] = 0;
    m.work[2] = 0;
    if (m.mode == kMovePathOnceIdle || m.mode == kMovePathOnce) StopUnit(c, m);
    return;
  }
  m.work[0] = I16(cursor + 1);  // the separator
}

}  // namespace

// Modes 4-7: one frame of the command at the cursor.
void RunPathScript(int character, MovementRecord& m, int scriptState) {
  CharacterRecord& c = CharacterTable[character];
  c.action = I16(m.speed < 9 ? 4 : 5);
  // The parser below stops at the terminator, so one is forced into the last byte.
  m.path[kPathSize - 1] = 0;
  if (m.work[0] < 0 || m.work[0] >= kPathSize) m.work[0] = 0;
  const char* p = m.path + m.work[0];
  int letters = 0;
  bool speedCode = false;
  const int dir = PathCode(p, &letters, &speedCode);
  int digits = 0, n = 0;
  // A fourth digit is read just to recognise a number that is too long: 1 to 3 digits are valid,
  // so "D1000" is refused. The cursor does not move past a refused command.
  while (digits < 4 && p[letters + digits] >= '0' && p[letters + digits] <= '9')
    n = n * 10 + (p[letters + digits++] - '0');
  if (digits < 1 || digits > 3) {
    ErrorPrint("movement path of character %d: faulty command at %d\n", character, m.work[0]);
    return;
  }
  const int length = letters + digits;
  if (speedCode) {
    // A speed command moves nothing and takes up this frame; the next command runs on the
    // following one.
    m.speed = I16(n);
    EndPathCommand(c, m, length);
    return;
  }
  if (n == 0) {
    // A pause: the unit turns and stands 16 / speed frames (speed 0 counts as 1).
    m.work[1] = I16(m.work[1] + 1);
    if (dir >= 0) c.direction = I16(dir);
    c.action = 0;
    // Speed 4 pauses 4 frames and speed 8 pauses 2. Above 16 the division gives 0, but the pause
    // still lasts one frame.
    if (m.work[1] >= 16 / (m.speed > 0 ? m.speed : 1)) EndPathCommand(c, m, length);
    return;
  }
  if (dir < 0) {
    c.action = 0;
    m.work[1] = I16(m.work[1] + 1);
  } else {
    // StepUnit returns 1 for a finished step, so this counts steps, not frames: "D3" at speed 4
    // takes 6 frames for 24 pixels. A step against a blocked cell also counts, so the path goes
    // on, while a unit in the way adds 0 and the path waits for it.
    m.work[1] = I16(m.work[1] + StepUnit(character, dir, scriptState));
  }
  if (m.work[1] >= n) EndPathCommand(c, m, length);
}

namespace {

// The k-th (1-based) free direction of up, down, left, right as work3's value 1-4.
int PickFreeDirection(const bool freeDir[4], int count) {
  // The count must be the number of true entries and not 0. With up and right free, k = 2 skips up
  // and returns 4, for right.
  const int k = platform::Random() % count + 1;
  for (int i = 0, seen = 0; i < 4; ++i)
    if (freeDir[i] && ++seen == k) return i + 1;
  return 0;
}

bool StepAllowed(int character, int dir) {
  const CharacterRecord& c = CharacterTable[character];
  int tx = 0, ty = 0;
  StepTargetCell(dir, c.x, c.y, c.offsetX, c.offsetY, &tx, &ty);
  return CanStep(character, dir, tx, ty, c.footWidth, c.footHeight, c.z) >= 0;
}

}  // namespace

// Mode 1.
void RandomWalk(int character, MovementRecord& m) {
  CharacterRecord& c = CharacterTable[character];
  const int s = m.speed == 0 ? 1 : m.speed;
  // The order up, down, left, right must match kWorkDirection below, because the picked index is
  // stored in work[3]. The box is compared with the half-cell the unit is on before the step.
  const bool freeDir[4] = {StepAllowed(character, 4) && c.y > m.boxTop, StepAllowed(character, 0) && c.y <= m.boxBottom,
                           StepAllowed(character, 2) && c.x > m.boxLeft, StepAllowed(character, 6) && c.x <= m.boxRight};
  const int count = freeDir[0] + freeDir[1] + freeDir[2] + freeDir[3];
  // With no way open the counters stand still as well, so a rest or walk resumes where it was.
  if (count == 0) return;
  if (m.work[3] == 0) {
    // work[3] is 0 during a rest. A direction picked here is already walked in this same frame,
    // which counts as the walk's first.
    if (m.work[4] >= m.waitFrames) {
      m.work[3] = I16(PickFreeDirection(freeDir, count));
      m.work[4] = 0;
    }
    m.work[4] = I16(m.work[4] + 1);
    c.action = 0;
  } else {
    // The distance is turned into frames: 4 half-cells at speed 4 are 4 * 8 / 4 = 8 frames. The
    // direction is not checked against the box again during the walk.
    if (m.work[4] >= m.walkSteps * 8 / s) {
      // Without a rest time the next walk follows at once; otherwise 0 begins the rest.
      m.work[3] = m.waitFrames == 0 ? I16(PickFreeDirection(freeDir, count)) : 0;
      m.work[4] = 0;
    }
    m.work[4] = I16(m.work[4] + 1);
    c.action = I16(s < 9 ? 4 : 5);
  }
  static const int kWorkDirection[5] = {-1, 4, 0, 2, 6};
  // A rest maps to -1, which StepUnit answers without moving. The script state is passed as 0, so
  // collision is tested even while a script runs.
  StepUnit(character, kWorkDirection[m.work[3] >= 0 && m.work[3] <= 4 ? m.work[3] : 0], 0);
}

// Mode 8: along an arc whose base height moves linearly to the target's.
void RunUnitJump(int character, MovementRecord& m) {
  CharacterRecord& c = CharacterTable[character];
  const int s = m.speed == 0 ? 1 : m.speed;
  const int i = m.work[0];
  int x = 0, y = 0, z = 0, dir = 0;
  GetUnitPixelPos(character, &x, &y, &z, &dir);
  if (i == 0) {
    // The peak is the rise of the first frame, not the height of the arc. With param 2 and 10
    // frames it is 10.
    m.work[2] = I16(m.param * 50 / s);
    m.work[3] = I16(z);
  }
  // The landing is a frame of its own after s moving ones and sets the exact target, which removes
  // what rounding and the arc have left in z.
  if (i == s) {
    SetUnitPixelPos(character, m.targetX, m.targetY, m.targetZ, dir);
    StopUnit(c, m);
    return;
  }
  // Dividing the remaining way by the remaining frames makes up for truncation: 10 pixels in 3
  // frames go 3, 3, 4. r is at least 1 because i == s has returned above.
  const int r = s - i, peak = m.work[2], base = m.work[3];
  const int next = base + (m.targetZ - base) / r;
  // The arc's share falls steadily from rise to drop. With peak 10 and s = 10 it is 10, 8, 6, 4,
  // 2, 0, -2, -4, -6, -8, so the unit is at most 30 above the moving base.
  z += (next - base) + peak - (s / 2 + 2 * peak * i) / s;
  x += (m.targetX - x) / r;
  y += (m.targetY - y) / r;
  m.work[4] = I16(base);
  m.work[3] = I16(next);
  m.work[0] = I16(i + 1);
  SetUnitPixelPos(character, x, y, z, dir);
}

// Mode 9: one direction a frame, the shorter way round, toward lower numbers on a tie.
void RunUnitTurn(CharacterRecord& c, MovementRecord& m) {
  // The target must be 0-7: the steps below stay in that range, so the mode would not end on
  // another value.
  const int target = m.turnTarget, dir = c.direction;
  if (dir == target) {
    StopUnit(c, m);
    return;
  }
  // Adding 7 steps back by one without going negative. From 1 to 6 the unit turns 0, 7, 6; from 6
  // to 1 it turns 7, 0, 1; the tie from 2 to 6 goes down through 1, 0 and 7.
  const int next = ((target < dir || target >= dir + 4) && target >= dir - 4) ? (dir + 7) % 8 : (dir + 1) % 8;
  c.direction = I16(next);
  if (next == target) StopUnit(c, m);
}

// Mode 10: the brightness follows the counter in the sprite placement.
void RunUnitFade(int character, MovementRecord& m) {
  if (m.work[0] < m.speed) {
    m.work[0] = I16(m.work[0] + 1);
    return;
  }
  if (character >= kPlayableCount) SetMonsterShadow(character - kPlayableCount, 1);
  m.mode = kMoveNone;
  // The appear flag given at the start decides whether the unit remains on the map. With 0,
  // UpdateUnitMovement skips it from now on.
  CharacterTable[character].present = static_cast<uint16_t>(m.work[2]);
}

namespace {

// Walking (speeds below 9): one part of an 8-pixel step a frame.
int WalkStep(int character, MovementRecord& m, int d) {
  // Moving 0 pixels just turns the unit, and the step counts as finished at once.
  if (m.speed == 0) {
    MoveUnitPixels(character, d, 0);
    return 1;
  }
  // Here work[2] counts the pixels done of the current step. The slope calls must enclose the
  // whole 8 pixels, so the first runs at 0 and the second once 8 is reached: at speed 4, in the
  // first and second frame.
  if (m.work[2] == 0) SlopeBeforeStep(character, d, 0);
  m.work[2] = I16(m.work[2] + m.speed);
  MoveUnitPixels(character, d, m.speed < 8 ? m.speed : 8);
  if (m.work[2] >= 8) {
    SlopeAfterStep(character, d, 0);
    m.work[2] = I16(m.work[2] - 8);
    return 1;
  }
  return 0;
}

// The collision test of a step: 1 free (or no test while a script runs), else what the
// blocked step answers: -1 blocked, -2 a unit in the way.
int TestStep(int character, int d, int scriptState) {
  if (scriptState != 0) return 1;
  const CharacterRecord& c = CharacterTable[character];
  int tx = 0, ty = 0;
  StepTargetCell(d, c.x, c.y, c.offsetX, c.offsetY, &tx, &ty);
  const int r = CanStep(character, d, tx, ty, c.footWidth, c.footHeight, c.z);
  return r < 0 ? r : 1;
}

// A blocked test's answer.
int BlockedStep(CharacterRecord& c, MovementRecord& m, int test) {
  // The progress is dropped so that the next step begins with its slope check again.
  m.work[2] = 0;
  // A blocked cell counts as a finished step, so callers do not hang on it. For a unit in the way
  // the offsets snap back to the half-cell, and 0 makes a path script try again next frame.
  if (test == -1) return 1;
  c.offsetX = 0;
  c.offsetY = 0;
  return 0;
}

}  // namespace

MovementRecord* GetMovementRecord(int character) {
  if (character >= 0 && character < kMovementCount) return &Movement[character];
  ErrorPrint("movement record of character %d out of range (0-71)\n", character);
  return nullptr;
}

void UpdateUnitMovement(int character, int scriptState) {
  if (character < 0 || character >= kMovementCount) return;
  CharacterRecord& c = CharacterTable[character];
  MovementRecord& m = Movement[character];
  // The record of an absent unit stays as it is, so its movement continues if the unit becomes
  // present again.
  if (!c.present) return;
  switch (m.mode) {
    case kMoveNone:
      break;
    case kMoveRandom:
      RandomWalk(character, m);
      break;
    case kMoveWalk:
      MoveUnitStraight(character, m, true);
      break;
    case kMoveSlide:
      MoveUnitStraight(character, m, false);
      break;
    case kMovePathOnceIdle:
    case kMovePathLoopIdle:
      if (scriptState == 0) RunPathScript(character, m, scriptState);
      break;
    case kMovePathOnce:
    case kMovePathLoop:
      // These modes go on during a script, and StepUnit then skips the collision test.
      RunPathScript(character, m, scriptState);
      break;
    case kMoveJump:
      RunUnitJump(character, m);
      break;
    case kMoveTurn:
      RunUnitTurn(c, m);
      break;
    case kMoveFade:
      RunUnitFade(character, m);
      break;
    default:
      m.mode = kMoveNone;
      break;
  }
}

void StartUnitMove(MovementRecord* record, int x, int y, int z, int mode, int param, int speed, const char* path) {
  if (!record) return;
  MovementRecord& m = *record;
  // Remembers what the unit did before a one-time path, for ResumeUnitMovement. Starting from
  // other modes leaves an earlier save untouched.
  if (mode == kMovePathOnceIdle && (m.mode == kMoveNone || m.mode == kMoveRandom)) {
    m.savedMode = m.mode;
    m.savedSpeed = m.speed;
  }
  m.targetX = x;
  m.targetY = y;
  m.targetZ = z;
  m.mode = I16(mode);
  m.param = I16(param);
  // Speeds 1, 2 and 4 divide the 8-pixel step evenly, so WalkStep's progress comes back to exactly
  // 0; a speed like 3 becomes 8. A jump keeps any value, as its speed is a number of frames.
  const bool kept = speed == 0 || speed == 1 || speed == 2 || speed == 4 || speed % 8 == 0;
  m.speed = I16(kept || mode == kMoveJump ? speed : 8);
  // Without a path the record keeps its former text. strncpy writes no terminator when the source
  // fills the buffer, so one is added.
  if (path) {
    std::strncpy(m.path, path, kPathSize - 1);
    m.path[kPathSize - 1] = 0;
  }
  std::memset(m.work, 0, sizeof m.work);
}

void StartUnitRandomWalk(MovementRecord* record, int walkSteps, int waitFrames, int left, int top, int right,
                         int bottom, int speed) {
  if (!record) return;
  MovementRecord& m = *record;
  m.mode = kMoveRandom;
  m.walkSteps = I16(walkSteps);
  m.waitFrames = I16(waitFrames);
  // An edge of -1 opens that side to the map's border. Map cells are two half-cells wide, so a
  // width of 50 gives a right edge of 100.
  m.boxLeft = left == -1 ? 0 : left;
  m.boxTop = top == -1 ? 0 : top;
  m.boxRight = right == -1 ? 2 * MapSize.width : right;
  m.boxBottom = bottom == -1 ? 2 * MapSize.height : bottom;
  m.speed = I16(speed == 1 || speed == 2 || speed == 4 || speed == 16 ? speed : 8);
  std::memset(m.work, 0, sizeof m.work);
}

void StartUnitTurn(MovementRecord* record, int direction) {
  if (!record) return;
  record->mode = kMoveTurn;
  record->turnTarget = I16(direction);
  record->work[0] = 0;
}

void StartUnitFadeOut(MovementRecord* record, int frames, int appear) {
  if (!record) return;
  record->mode = kMoveFade;
  // The speed field holds the frame count from here on, and the fade does not put the old speed
  // back.
  record->speed = I16(frames);
  record->work[2] = I16(appear);
  record->work[0] = 0;
}

void SuspendUnitMovement(int character, MovementRecord* record) {
  CharacterRecord* c = FindCharacter(character);
  if (!c || !record) return;
  c->action = 0;
  // Path cursor and counters stay in work, so a resumed path goes on mid-command. A second suspend
  // before the resume would save kMoveNone and lose the movement.
  record->savedDir = c->direction;
  record->savedMode = record->mode;
  record->savedSpeed = record->speed;
  record->mode = kMoveNone;
}

void ResumeUnitMovement(int character, MovementRecord* record) {
  CharacterRecord* c = FindCharacter(character);
  if (!c || !record) return;
  c->direction = record->savedDir;
  record->speed = record->savedSpeed;
  record->mode = record->savedMode;
}

int IsUnitMoveBusy(const MovementRecord* record) {
  if (!record) return 0;
  // A looping path of mode 7 counts as busy, so a wait for it lasts until something else changes
  // the mode.
  return record->mode == kMoveNone || record->mode == kMoveRandom || record->mode == kMovePathLoopIdle ? 0 : 1;
}

void ClearUnitMovement(int character) {
  // This also wipes the path, the box and the saved values, so a later resume finds mode 0 and
  // direction 0.
  if (MovementRecord* m = GetMovementRecord(character)) *m = {};
}

void GetUnitPixelPos(int character, int* x, int* y, int* z, int* direction) {
  const CharacterRecord* c = FindCharacter(character);
  // The outputs are left untouched for an unknown character, so callers set them beforehand.
  if (!c) return;
  if (x) *x = c->x * 8 + c->offsetX;
  if (y) *y = c->y * 8 + c->offsetY;
  if (z) *z = c->z;
  if (direction) *direction = c->direction;
}

// An arithmetic floor: a unit at x = -3 stands 3 pixels left of the origin.
void SetUnitPixelPos(int character, int x, int y, int z, int direction) {
  CharacterRecord* c = FindCharacter(character);
  if (!c) return;
  // The shift and the mask belong together: -3 becomes half-cell -1 with offset 5, and -1 * 8 + 5
  // is -3 again. Division and remainder would give 0 and -3, an offset outside 0-7.
  c->x = I16(x >> 3);
  c->offsetX = I16(x & 7);
  c->y = I16(y >> 3);
  c->offsetY = I16(y & 7);
  c->z = I16(z);
  c->direction = I16(direction);
}

void MoveUnitPixels(int character, int direction, int n) {
  CharacterRecord* c = FindCharacter(character);
  if (!c || direction < 0 || direction > 7) return;
  c->action = I16(n < 9 ? 4 : 5);
  c->direction = I16(direction);
  // An offset past 0-7 borrows from or carries into the half-cell.
  const int sx = c->offsetX + StepDirection[direction][0] * n, sy = c->offsetY + StepDirection[direction][1] * n;
  // Offset 6 moved 4 to the right gives 10: one half-cell further, offset 2. Offset 2 moved 4 to
  // the left gives -2: one half-cell back, offset 6.
  c->x = I16(c->x + (sx >> 3));
  c->y = I16(c->y + (sy >> 3));
  c->offsetX = I16(sx & 7);
  c->offsetY = I16(sy & 7);
}

void StepTargetCell(int direction, int x, int y, int subX, int subY, int* outX, int* outY) {
  // Leftward and upward steps lower the half-cell with their first pixels, so 1 is added back
  // while an offset remains. Going left from 10, the unit is at 9 with offset 4 halfway, and the
  // answer is still 10. Steps right and down keep their half-cell until the end.
  switch (direction) {
    case 1:
    case 2:
      if (subX != 0) x += 1;
      break;
    case 3:
      if (subX != 0) x += 1;
      if (subY != 0) y += 1;
      break;
    case 4:
    case 5:
      if (subY != 0) y += 1;
      break;
    default:
      break;
  }
  *outX = x;
  *outY = y;
}

int StepUnit(int character, int direction, int scriptState) {
  if (direction < 0) return 1;
  if (direction > 7 || character < 0 || character >= kMovementCount) return 1;
  CharacterRecord& c = CharacterTable[character];
  MovementRecord& m = Movement[character];
  // The test is repeated on each frame of a step, so a unit that gets in the way can stop a step
  // under way.
  int test = TestStep(character, direction, scriptState);
  if (test < 0) return BlockedStep(c, m, test);
  if (m.speed < 9) return WalkStep(character, m, direction);
  // Running: a whole 16-pixel step a frame, the second half tested again.
  if (m.work[2] == 0) m.work[2] = 16;
  // When running, work[2] holds the pixels still to go, the reverse of walking.
  SlopeBeforeStep(character, direction, 0);
  MoveUnitPixels(character, direction, 8);
  SlopeAfterStep(character, direction, 0);
  m.work[2] = I16(m.work[2] - 8);
  test = TestStep(character, direction, scriptState);
  // The first 8 pixels stay made when the second half is blocked.
  if (test < 0) return BlockedStep(c, m, test);
  if (m.work[2] != 0) {
    SlopeBeforeStep(character, direction, 1);
    MoveUnitPixels(character, direction, 8);
    SlopeAfterStep(character, direction, 1);
    m.work[2] = I16(m.work[2] - 8);
  }
  return m.work[2] == 0 ? 1 : 0;
}

void RecordLeaderTrail() {
  const CharacterRecord* leader = FieldMember(0);
  if (!leader) return;
  // A standing leader adds nothing, so the trail measures his movement in half-cells, not time.
  if (leader->x == LastLeaderPos.x && leader->y == LastLeaderPos.y && leader->z == LastLeaderPos.z) return;
  std::memmove(&LeaderTrail[1], &LeaderTrail[0], sizeof LeaderTrail[0] * (kTrailLength - 1));
  // The position he has just left is pushed, not the one he is on, so entry n lies n + 1 recorded
  // moves behind him. Step flags and action are the current ones.
  LeaderTrail[0] = {LastLeaderPos.x, LastLeaderPos.y, LastLeaderPos.z, I16(LastLeaderPos.direction),
                    leader->fieldUnit, leader->action};
  LastLeaderPos = {leader->x, leader->y, leader->z, leader->direction};
}

void ResetLeaderTrail() {
  // The leader must be placed first, since the shade lookup and the trail below use his position.
  PlaceLeaderAtViewCentre();
  CharacterRecord* leader = FieldMember(0);
  if (!leader) return;
  leader->z = I16(FieldScroll.z);
  leader->fieldUnit = I16(IsShadedCell(leader->x, leader->y) ? kStepShade : 0);
  LastLeaderPos = {leader->x, leader->y, leader->z, leader->direction};
  // Filling the whole trail makes the followers stand on the leader until he has moved far enough.
  for (TrailEntry& e : LeaderTrail)
    e = {leader->x, leader->y, leader->z, leader->direction, leader->fieldUnit, leader->action};
}

// The leader stands at the view's centre (288, 240).
void PlaceLeaderAtViewCentre() {
  CharacterRecord* leader = FieldMember(0);
  if (!leader) return;
  // A half-cell is 8 pixels, so 288 and 240 become 36 and 30. The height is added to y: z = 20
  // gives 2 half-cells and 4 pixels.
  leader->x = I16(FieldScroll.x + 36);
  leader->y = I16(FieldScroll.y + 30 + FieldScroll.z / 8);
  leader->offsetX = I16(FieldScroll.subX);
  leader->offsetY = I16(FieldScroll.subY + FieldScroll.z % 8);
}

void GetTrailEntry(int n, int* x, int* y, int* z, int* direction) {
  if (n < 0 || n >= kTrailLength) {
    ErrorPrint("GetTrailEntry: entry %d out of range (0-255)\n", n);
    return;
  }
  const TrailEntry& e = LeaderTrail[n];
  if (x) *x = e.x;
  if (y) *y = e.y;
  if (z) *z = e.z;
  if (direction) *direction = e.direction;
}

void UpdateFollowers() {
  const CharacterRecord* leader = FieldMember(0);
  if (leader && (leader->action == 0 || leader->action == 4 || leader->action == 5)) {
    // The gaps are 6 standing, 9 walking and 12 running, and change by one entry a call, the first
    // before the second. When the leader stops, the trail stops growing, but the shrinking gap
    // lets the followers close up.
    const int target = leader->action == 0 ? 6 : leader->action == 4 ? 9 : 12;
    if (FollowerGap != target)
      FollowerGap += FollowerGap < target ? 1 : -1;
    else if (FollowerGap2 != target)
      FollowerGap2 += FollowerGap2 < target ? 1 : -1;
  }
  for (int slot = 1; slot < kFieldSlots; ++slot) {
    CharacterRecord* follower = FieldMember(slot);
    if (!follower) continue;
    // With both gaps at 6 the second follower reads entry 13.
    int n = slot == 1 ? FollowerGap : FollowerGap + 1 + FollowerGap2;
    n = n < 0 ? 0 : n >= kTrailLength ? kTrailLength - 1 : n;
    const TrailEntry& e = LeaderTrail[n];
    // A follower whose entry has the same half-cell as last time stands, whatever action was
    // recorded.
    follower->action = e.x == FollowerCell[slot].x && e.y == FollowerCell[slot].y ? 0 : e.action;
    follower->x = I16(e.x);
    follower->y = I16(e.y);
    follower->z = I16(e.z);
    follower->direction = e.direction;
    follower->fieldUnit = e.stepFlags;
    FollowerCell[slot] = {e.x, e.y};
  }
  // This comes after the followers are placed, so that it overrides the action copied from the
  // trail. A lock of 2 ends here but still stops everyone this once.
  if (FieldState.WalkLock != 0) {
    if (FieldState.WalkLock == 2) FieldState.WalkLock = 0;
    for (int slot = 0; slot < kFieldSlots; ++slot)
      if (CharacterRecord* member = FieldMember(slot)) member->action = 0;
  }
}

// The view converts the units it finds present; the way back converts exactly those.
void BeginMapBattle() {
  SetEventBattle(1);
  // Noted before the battle view starts, because the presence of a unit may differ by the time the
  // battle ends.
  for (int i = 0; i < kCharacterCount; ++i) BattleConverted[i] = CharacterTable[i].present != 0;
  EnterEventMapBattle();
}

void EndMapBattle() {
  int x = 0, y = 0;
  GetViewScroll(&x, &y);
  // Turns a tactical cell into half-cells, as for the units below: cell 5 becomes 8.
  FieldScroll.x = x * 2 - 2;
  FieldScroll.y = y * 2 - 2;
  uint16_t* chips = nullptr;
  uint16_t* objects = nullptr;
  uint8_t* attributes = nullptr;
  uint16_t* events = nullptr;
  TakeMapLayers(&chips, &objects, &attributes, &events);
  auto take = [](auto*& mine, auto* given) {
    // A missing layer keeps the map's own, and an identical pointer must not be freed. Otherwise
    // the old buffer is released and the map owns the new one, which must therefore suit
    // std::free.
    if (!given || given == mine) return;
    std::free(mine);
    mine = given;
  };
  take(EventMap.chips, chips);
  take(EventMap.objects, objects);
  take(EventMap.attributes, attributes);
  take(EventMap.events, events);
  RestoreFieldGraphics();
  for (int i = 0; i < kCharacterCount; ++i) {
    if (!BattleConverted[i]) continue;
    CharacterTable[i].x = I16(CharacterTable[i].x * 2 - 2);
    CharacterTable[i].y = I16(CharacterTable[i].y * 2 - 2);
    // Clearing the mark keeps the unit from being converted twice.
    BattleConverted[i] = false;
  }
  SetEventBattle(0);
  SetGameMode(4);
}

}  // namespace kt
