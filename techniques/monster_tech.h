// The monster technique engine: the single running monster technique, its step machine and the
// choice of sequence by technique number.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kMaxMonsterTechTargets = 32;
constexpr int kMonsterTechSnapshot = 3;

struct MonsterTechStateRecord {
  int32_t step;  // 0 idle, 1 and up running, -1 finished
  int32_t frame;  // ticks since the step began
  int32_t number;
  int32_t user;  // monster index, -1 idle
  int32_t userX, userY;  // the user's cell at the start
  int32_t stepRequested;
  int32_t requestedStep;
  int32_t targetCount;
  int32_t targets[kMaxMonsterTechTargets];  // walking-party slots or monster indices, -1 free
  int32_t partySnapshot[kMonsterTechSnapshot];  // the character in each walking-party slot
};
extern MonsterTechStateRecord MonsterTechState;

// The sequences a technique number can run.
enum class MonsterTechSequence : uint8_t {
  Plain, Plain2, Seq11, Seq40, Seq44, Seq45, Seq54, Seq58, Seq59, Breath, Seq66, Seq74, Seq83,
  Steal, Seq97, Seq104, Seq106, Seq107, Seq113, Seq114, Seq115, Seq121, Seq125, Seq126, Seq127,
  Boss,
};

void StartMonsterTech(int monster, int number);
void AddMonsterTechTarget(int unit);
// Once a tactical tick: the requested step taken, the sequence run, the frame counted. A
// technique still running after kMaxMonsterTechTicks ticks is ended with a report, without its
// effect.
void UpdateMonsterTech();
constexpr int kMaxMonsterTechTicks = 1800;
void TakeMonsterTechStep();
// Takes effect at the next update; the later of two requests wins.
void SetMonsterTechStep(int step);
void RunMonsterTechEffect();
// 1 once the technique has finished and no number moves; the state is then reset.
int EndMonsterTech();
void ResetMonsterTech();
// Non-zero while a monster technique occupies its engine (running, or finished and not yet
// polled); spell casts are refused then.
int IsMonsterTechRunning();
// Asked by the monster AI for self-aimed techniques: 0 when worth using.
int IsMonsterTechPointless(int monster, int record);
// The sequence technique number n of monster user runs.
MonsterTechSequence GetMonsterTechSequence(int number, int user);
// The default: the monster's attack to its end, then the effect.
void MonsterTechSeqPlain();
// The plain sequence under the second name that the dispatch table gives it.
void MonsterTechSeqPlain2();

}  // namespace kt
