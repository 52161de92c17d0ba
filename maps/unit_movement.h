// Unit movement on event maps: the units' scripted moves, the leader's trail and the followers,
// and the hand-over of the event map to a scripted battle.
#pragma once
#include <cstdint>

namespace kt {

struct CharacterRecord;

constexpr int kMovementCount = 72;  // one per CharacterTable entry
constexpr int kTrailLength = 256;
constexpr int kPathSize = 256;

// Movement modes.
constexpr int kMoveNone = 0;
constexpr int kMoveRandom = 1;
constexpr int kMoveWalk = 2;
constexpr int kMoveSlide = 3;
constexpr int kMovePathOnceIdle = 4;  // modes 4 and 5 run only while no script runs
constexpr int kMovePathLoopIdle = 5;
constexpr int kMovePathOnce = 6;
constexpr int kMovePathLoop = 7;
constexpr int kMoveJump = 8;
constexpr int kMoveTurn = 9;
constexpr int kMoveFade = 10;

// Bits of a unit's step-flags word (CharacterRecord::fieldUnit on field maps).
constexpr int kStepSlope = 1;      // the unit made a slope step
constexpr int kStepSlopeLast = 2;  // bit 0 of the previous step
constexpr int kStepMark40 = 4;     // stands on an event-0x40 cell
constexpr int kStepShade = 8;      // stands on an event-0x20 cell

struct MovementRecord {
  int32_t targetX, targetY, targetZ;  // pixels (modes 2, 3, 8)
  int16_t mode;
  int16_t param;  // jump height factor
  int16_t speed;  // pixels per frame, or frames (modes 8, 10)
  int16_t turnTarget;
  char path[kPathSize];
  // 0 path cursor, jump or fade frame, turn counter; 1 steps of the path command, random-walk
  // counter; 2 step progress, jump peak, appear flag; 3 random-walk direction, jump base z;
  // 4 random-walk frame counter, previous jump base z; 5 spare.
  int16_t work[6];
  int16_t savedDir, savedMode, savedSpeed;  // while the unit is spoken to
  int16_t walkSteps;   // random walk: half-cells walked in one go
  int16_t waitFrames;  // random walk: rest between walks
  int32_t boxLeft, boxTop, boxRight, boxBottom;  // random walk, half-cells
};
extern MovementRecord Movement[kMovementCount];

// The last 256 positions of the walking leader, newest first.
struct TrailEntry {
  int32_t x, y, z;
  int16_t direction, stepFlags, action;
};
extern TrailEntry LeaderTrail[kTrailLength];
// The leader's position when the trail was last pushed.
struct LeaderPosRecord {
  int32_t x, y, z, direction;
};
extern LeaderPosRecord LastLeaderPos;
// Trail index of the first follower, and the entries between the first and the second.
extern int32_t FollowerGap;
extern int32_t FollowerGap2;

// (dx, dy) of directions 0-7 (down, down-left, left, up-left, up, up-right, right, down-right).
extern const int8_t StepDirection[8][2];

// The record of a character, or null (with a report) outside 0-71.
MovementRecord* GetMovementRecord(int character);

// One frame of the character's scripted movement; scriptState is the event script's state.
void UpdateUnitMovement(int character, int scriptState);
// The movement modes' frames, by mode: 1; 2 (turn true) and 3 (turn false: the unit slides
// without turning); 4-7; 8; 9; 10.
void RandomWalk(int character, MovementRecord& m);
void MoveUnitStraight(int character, MovementRecord& m, bool turn);
void RunPathScript(int character, MovementRecord& m, int scriptState);
void RunUnitJump(int character, MovementRecord& m);
void RunUnitTurn(CharacterRecord& c, MovementRecord& m);
void RunUnitFade(int character, MovementRecord& m);
void StartUnitMove(MovementRecord* record, int x, int y, int z, int mode, int param, int speed, const char* path);
void StartUnitRandomWalk(MovementRecord* record, int walkSteps, int waitFrames, int left, int top, int right,
                         int bottom, int speed);
void StartUnitTurn(MovementRecord* record, int direction);
void StartUnitFadeOut(MovementRecord* record, int frames, int appear);
// A unit that is spoken to stops; resuming puts back its direction, speed and mode.
void SuspendUnitMovement(int character, MovementRecord* record);
void ResumeUnitMovement(int character, MovementRecord* record);
// 0 for modes 0, 1 and 5, else 1.
int IsUnitMoveBusy(const MovementRecord* record);
// Clears the character's movement record (the unit stops for good).
void ClearUnitMovement(int character);

// Pixel positions: half-cell * 8 + sub-pixel offset.
void GetUnitPixelPos(int character, int* x, int* y, int* z, int* direction);
void SetUnitPixelPos(int character, int x, int y, int z, int direction);
// Moves the sub-pixel offsets n (at most 8) pixels along the direction.
void MoveUnitPixels(int character, int direction, int n);
// The half-cell whose collision a step from (x, y) with those offsets tests.
void StepTargetCell(int direction, int x, int y, int subX, int subY, int* outX, int* outY);
// 1 when the step is complete, 0 while it is under way.
int StepUnit(int character, int direction, int scriptState);

// The trail.
void RecordLeaderTrail();
void ResetLeaderTrail();
void PlaceLeaderAtViewCentre();
void GetTrailEntry(int n, int* x, int* y, int* z, int* direction);
// Moves the followers along the trail; ends the lock of an event started by stepping or talking.
void UpdateFollowers();

// The event map and its units to the tactical view and back.
void BeginMapBattle();
void EndMapBattle();

}  // namespace kt
