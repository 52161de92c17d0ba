/*
 * Runs a single monster technique at a time as a step machine held in MonsterTechState.
 * StartMonsterTech clears and fills the state, so targets must be added after it.
 * UpdateMonsterTech then takes a requested step, runs the sequence chosen by the technique number
 * and counts the frame, once a tick. A sequence finishes by requesting step -1, and EndMonsterTech
 * has to see that step before the state is cleared and another technique can start.
 */
#include "techniques/monster_tech.h"

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/popups.h"
#include "battle/weapon_attack.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "techniques/monster_tech_drawn.h"
#include "techniques/monster_tech_effects.h"
#include "techniques/monster_tech_sequences.h"

namespace kt {

// The targets begin as 0 here, not as the free mark -1, so AddMonsterTechTarget finds no room
// until ClearState has run once.
MonsterTechStateRecord MonsterTechState = {0, 0, 0, -1, 0, 0, 0, 0, 0, {}, {}};

namespace {

using Seq = MonsterTechSequence;

struct SequenceRow {
  uint8_t number;
  Seq sequence;
};

// The numbers with a sequence of their own; any other runs the plain sequence, or the boss's.
constexpr SequenceRow kSequences[] = {
    {11, Seq::Seq11}, {102, Seq::Seq11},
    {40, Seq::Seq40}, {41, Seq::Seq40}, {42, Seq::Seq40}, {53, Seq::Seq40},
    {43, Seq::Plain2}, {47, Seq::Plain2}, {48, Seq::Plain2}, {49, Seq::Plain2}, {50, Seq::Plain2},
    {51, Seq::Plain2}, {62, Seq::Plain2}, {68, Seq::Plain2}, {69, Seq::Plain2}, {70, Seq::Plain2},
    {79, Seq::Plain2}, {92, Seq::Plain2}, {93, Seq::Plain2}, {108, Seq::Plain2}, {109, Seq::Plain2},
    {110, Seq::Plain2}, {111, Seq::Plain2}, {120, Seq::Plain2}, {122, Seq::Plain2}, {128, Seq::Plain2},
    {44, Seq::Seq44}, {57, Seq::Seq44},
    {45, Seq::Seq45}, {46, Seq::Seq45}, {52, Seq::Seq45}, {73, Seq::Seq45}, {76, Seq::Seq45},
    {77, Seq::Seq45}, {78, Seq::Seq45}, {117, Seq::Seq45},
    {54, Seq::Seq54},
    {55, Seq::Plain}, {56, Seq::Plain}, {60, Seq::Plain}, {61, Seq::Plain}, {71, Seq::Plain},
    {72, Seq::Plain}, {80, Seq::Plain}, {81, Seq::Plain}, {82, Seq::Plain}, {86, Seq::Plain},
    {87, Seq::Plain}, {88, Seq::Plain}, {89, Seq::Plain}, {90, Seq::Plain}, {91, Seq::Plain},
    {112, Seq::Plain}, {119, Seq::Plain},
    {58, Seq::Seq58},
    {59, Seq::Seq59}, {63, Seq::Seq59},
    {64, Seq::Breath}, {65, Seq::Breath}, {67, Seq::Breath}, {116, Seq::Breath},
    {66, Seq::Seq66},
    {74, Seq::Seq74}, {75, Seq::Seq74}, {94, Seq::Seq74}, {95, Seq::Seq74}, {96, Seq::Seq74},
    {83, Seq::Seq83},
    {84, Seq::Steal}, {85, Seq::Steal},
    {97, Seq::Seq97}, {98, Seq::Seq97}, {99, Seq::Seq97}, {100, Seq::Seq97}, {101, Seq::Seq97},
    {103, Seq::Seq97}, {118, Seq::Seq97},
    {104, Seq::Seq104}, {105, Seq::Seq104},
    {106, Seq::Seq106}, {107, Seq::Seq107}, {113, Seq::Seq113}, {114, Seq::Seq114},
    {115, Seq::Seq115}, {121, Seq::Seq121}, {125, Seq::Seq125}, {126, Seq::Seq126},
    {127, Seq::Seq127},
};

// Ticks the running technique has run: a sequence that waits for something its data never brings
// (a pose that loops for ever) is given up at kMaxMonsterTechTicks.
int RunningTicks = 0;

void ClearState() {
  RunningTicks = 0;
  ClearMonsterTechAttack();
  MonsterTechState = {};
  // Zero is a valid monster index and a valid party slot, so the user and the targets need -1
  // after the blanket reset.
  MonsterTechState.user = -1;
  for (int32_t& t : MonsterTechState.targets) t = -1;
  SummonedMonster = -1;  // a summon off the screen never reaches the fade that forgets it
}

// A new sequence needs a case here. Without one it would fall to the plain sequence, which polls
// the attack itself, although RunMonsterTechEffect has already advanced it.
void RunSequence(Seq sequence) {
  switch (sequence) {
    case Seq::Seq11: MonsterTechSeq11(); break;
    case Seq::Seq40: MonsterTechSeq40(); break;
    case Seq::Seq45: MonsterTechSeq45(); break;
    case Seq::Seq59: MonsterTechSeq59(); break;
    case Seq::Seq66: MonsterTechSeq66(); break;
    case Seq::Seq74: MonsterTechSeq74(); break;
    case Seq::Seq83: MonsterTechSeq83(); break;
    case Seq::Steal: StealFromParty(); break;
    case Seq::Seq104: MonsterTechSeq104(); break;
    case Seq::Seq106: MonsterTechSeq106(); break;
    case Seq::Seq107: MonsterTechSeq107(); break;
    case Seq::Seq44: MonsterTechSeq44(); break;
    case Seq::Seq58: MonsterTechSeq58(); break;
    case Seq::Seq121: MonsterTechSeq121(); break;
    case Seq::Seq97: MonsterTechSeq97(); break;
    case Seq::Breath: PlayBreathFx(); break;
    case Seq::Seq113: MonsterTechSeq113(); break;
    case Seq::Seq126: MonsterTechSeq126(); break;
    case Seq::Seq127: MonsterTechSeq127(); break;
    case Seq::Boss: MonsterTechSeqBoss(); break;
    case Seq::Seq54: MonsterTechSeq54(); break;
    case Seq::Seq114: MonsterTechSeq114(); break;
    case Seq::Seq115: MonsterTechSeq115(); break;
    case Seq::Seq125: MonsterTechSeq125(); break;
    case Seq::Plain2: MonsterTechSeqPlain2(); break;
    // The sequences not listed play as the plain one.
    default: MonsterTechSeqPlain(); break;
  }
}

// The user of a self-destruction leaves the live count as a blow that fells it would.
void RemoveSelfDestructed(int m) {
  if (m < 0 || m >= kMonsterCount) return;
  const MonsterRecord& r = Monsters[m];
  // A user already at kActionDying or beyond is removed without lowering the count. Otherwise a
  // live count of 3 becomes 2, and a count of 0 stays 0.
  if (r.active && r.action < kActionDying) {
    const int live = GetMonsterCount();
    if (live > 0) SetMonsterCount(live - 1);
  }
  RemoveMonster(m);
}

}  // namespace

MonsterTechSequence GetMonsterTechSequence(int number, int user) {
  // The table is searched before the boss is considered, so a listed number runs its own sequence
  // even when the boss uses it.
  for (const SequenceRow& row : kSequences)
    if (row.number == number) return row.sequence;
  return GetMonsterNo(user) == kBossMonsterNumber ? Seq::Boss : Seq::Plain;
}

void StartMonsterTech(int monster, int number) {
  // A finished technique still stands at step -1 and blocks a new one too. The call is then
  // dropped without a report.
  if (MonsterTechState.step != 0) return;
  if (monster < 0 || monster >= kMonsterCount) {
    ErrorPrint("monster technique %d: user %d is no monster\n", number, monster);
    return;
  }
  ClearState();
  MonsterTechStateRecord& t = MonsterTechState;
  t.step = 1;
  t.number = number;
  t.user = monster;
  t.userX = Monsters[monster].x;
  t.userY = Monsters[monster].y;
  // Records who stood in each slot at the start, since the party may change while the technique
  // runs.
  for (int s = 0; s < kMonsterTechSnapshot; ++s)
    t.partySnapshot[s] = static_cast<int32_t>(FieldParty[s].character);
}

void AddMonsterTechTarget(int unit) {
  MonsterTechStateRecord& t = MonsterTechState;
  // Takes the first free entry. A unit added twice fills two entries, and a unit that finds all 32
  // taken is dropped.
  for (int32_t& entry : t.targets)
    if (entry == -1) {
      entry = unit;
      ++t.targetCount;
      return;
    }
}

void TakeMonsterTechStep() {
  MonsterTechStateRecord& t = MonsterTechState;
  if (!t.stepRequested) return;
  t.step = t.requestedStep;
  // The count rises only after the sequence has run, so the first run of a requested step sees
  // frame 0.
  t.frame = 0;
  t.stepRequested = 0;
  t.requestedStep = 0;
}

void SetMonsterTechStep(int step) {
  MonsterTechState.stepRequested = 1;
  MonsterTechState.requestedStep = step;
}

void RunMonsterTechEffect() {
  const MonsterTechStateRecord& t = MonsterTechState;
  if (t.step <= 0) return;
  const Seq sequence = GetMonsterTechSequence(t.number, t.user);
  // The plain sequences poll the attack themselves.
  if (sequence != Seq::Plain && sequence != Seq::Plain2) AdvanceMonsterTechAttack();
  RunSequence(sequence);
}

void UpdateMonsterTech() {
  MonsterTechStateRecord& t = MonsterTechState;
  if (t.step <= 0) return;
  // Updates 1 to 1800 run the sequence, and the next one ends it here.
  if (RunningTicks >= kMaxMonsterTechTicks) {
    ErrorPrint("monster %d: technique %d has not ended after %d ticks: it is ended without its effect\n", t.user,
               t.number, kMaxMonsterTechTicks);
    AbandonMonsterTechSequence();
    // Set directly, because a request would wait for TakeMonsterTechStep, which this path never
    // reaches. Step -1 still lets EndMonsterTech close the technique in the usual way.
    t.step = -1;
    t.frame = 0;
    t.stepRequested = 0;
    t.requestedStep = 0;
    return;
  }
  ++RunningTicks;
  TakeMonsterTechStep();
  RunMonsterTechEffect();
  ++MonsterTechState.frame;
}

int EndMonsterTech() {
  const MonsterTechStateRecord& t = MonsterTechState;
  if (t.step != -1 || IsPopupActive()) return 0;
  // Must come before the reset, which sets the user to -1. A technique given up for its ticks
  // passes through here as well.
  if (t.number == 104 || t.number == 105) RemoveSelfDestructed(t.user);
  ResetMonsterTech();
  return 1;
}

void ResetMonsterTech() { ClearState(); }

int IsMonsterTechRunning() { return MonsterTechState.step; }

int IsMonsterTechPointless(int monster, int record) {
  // The summoning records are pointless once the monster limit is reached, the status records
  // while the monster already has that status. Any record without a case answers 1, so a new
  // self-aimed technique needs one to be used.
  switch (record) {
    case 5: case 12: return GetMonsterCount() >= GetMaxMonsters() ? 1 : 0;
    case 6: return GetStatus(kWhoMonster, monster, 0);
    case 33: return GetStatus(kWhoMonster, monster, 7);
    case 36: return GetStatus(kWhoMonster, monster, 3);
    case 37: return GetStatus(kWhoMonster, monster, 2);
    case 38: return GetStatus(kWhoMonster, monster, 4);
    default: return 1;
  }
}

void MonsterTechSeqPlain() {
  // Returns on every tick until the attack reports its end. The request for step -1 below then
  // keeps the next update from applying the effect a second time.
  if (!UpdateAttack()) return;
  ApplyMonsterTechEffect();
  SetScreenTint(100, 100, 100);
  SetMonsterTechStep(-1);
}

void MonsterTechSeqPlain2() { MonsterTechSeqPlain(); }

}  // namespace kt
