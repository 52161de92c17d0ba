/*
 * Decides what the monsters do and starts the chosen actions. A think routine, picked by the
 * monster's side and its kind's AI type, tries action slots, has a finder collect targets and
 * writes the outcome into MonsterPlan, falling back to a move. The turn controller, run in scene
 * states 3, 6 and 12, copies plans into the monster records and sets the scene state under which
 * they are executed. MonsterTurnIndex carries the place in the monster list between planning and
 * execution. The finders share one candidate list, so a drawn index holds only until the next
 * finder runs.
 */
#include "battle/monster_ai.h"

#include <cstdlib>

#include "battle/combat_fx.h"
#include "battle/hit_sequences.h"
#include "battle/monster_actions.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/status.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "magic/monster_spell_aim.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/system.h"
#include "techniques/monster_tech.h"

namespace kt {

MonsterPlanRecord MonsterPlan[32] = {};
int32_t MonsterTurnIndex = 0;
TargetCandidateRecord TargetCandidate[kTargetCandidates] = {};
// A cell holds a monster index, or -1 for none; ScanWoundedMonsters refills the whole grid around
// the monster that asks.
int16_t WoundedGrid[kWoundedRows][kWoundedColumns] = {};
// Counts casts that really started since the round began; ThinkMonsterCommon reads it to hold back
// further attack spells.
int32_t MonsterSpellCount = 0;
int32_t MonsterMoveCount = 0;

// Eighth turns between two directions by the shorter way round: from 1 to 7 it is 2, and opposite
// directions are 4 apart.
const int32_t DirectionDistance[8][8] = {
    {0, 1, 2, 3, 4, 3, 2, 1}, {1, 0, 1, 2, 3, 4, 3, 2}, {2, 1, 0, 1, 2, 3, 4, 3}, {3, 2, 1, 0, 1, 2, 3, 4},
    {4, 3, 2, 1, 0, 1, 2, 3}, {3, 4, 3, 2, 1, 0, 1, 2}, {2, 3, 4, 3, 2, 1, 0, 1}, {1, 2, 3, 4, 3, 2, 1, 0},
};

// Thinking calls these three queries through the table, so a replaced entry takes effect in every
// planner that uses it.
MonsterAiQueries MonsterAiAsks = {FindSpellTargetAmongParty, FindSpellTargetAmongMonsters, IsMonsterTechPointless};

namespace {

constexpr int kMelee = 1, kSpell = 2, kTechnique = 3;
constexpr int kHealAction = 148;
constexpr int kFirstSpellAction = 130;
constexpr int kPathLimit = 200;
// The screen in cells from the view scroll.
constexpr int kScreenCellsX = 36, kScreenCellsY = 28;

// Rounds down to the corner of a 4-unit cell, for negative values too: 7 gives 4 and -1 gives -4.
// Positions must pass through here before they are compared as cells.
int Key(int v) { return v & ~3; }

bool ValidMonster(int m) { return m >= 0 && m < kMonsterCount; }
bool Active(int m) { return ValidMonster(m) && Monsters[m].active != 0; }
// Active and neither dying nor down: may start an action.
bool Able(int m) { return Active(m) && Monsters[m].action < kActionDying; }

bool Has(int m, int status) { return GetStatus(kWhoMonster, m, status) != 0; }
// The statuses that keep a monster from thinking at all.
bool CannotAct(int m) { return Has(m, 201) || Has(m, 202) || Has(m, 206) || Has(m, 17); }

// HP x scale / max HP; a monster without max HP counts as unhurt.
int HpRatio(int m, int scale) {
  const StatBlock& s = Monsters[m].stats;
  // Also keeps the division below from dividing by zero. With 30 of 120 HP, scale 1000 gives 250
  // and scale 100 gives 25.
  if (s.maxHp <= 0) return scale;
  return s.hp * scale / s.maxHp;
}

// Under status 16, or cautious at 30 percent HP or less, a monster only moves.
bool OnlyMoves(int m, int mode) { return Has(m, 16) || (mode == 2 && HpRatio(m, 1000) <= 300); }

const CharacterRecord* Leader() {
  // Null when the first field slot is empty or names no character, so callers have to test the
  // result.
  const FieldPartySlot& f = FieldParty[0];
  if (!f.active || f.character >= static_cast<uint32_t>(kCharacterCount)) return nullptr;
  return &CharacterTable[f.character];
}

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The direction of a step (dx, dy) of signs; -1 for (0, 0).
int DirectionOf(int dx, int dy) {
  for (int d = 0; d < 8; ++d)
    if (kDirDx[d] == dx && kDirDy[d] == dy) return d;
  return -1;
}

// The AI's piece of a position.
bool SamePiece(int x1, int y1, int x2, int y2) {
  // Pieces are 64 units wide, counted from x 18 and y 11: x 81 is still in piece 0 and x 82 in
  // piece 1. The path search towards a target is tried only within one piece.
  return ((x1 - 18) >> 6) == ((x2 - 18) >> 6) && ((y1 - 11) >> 6) == ((y2 - 11) >> 6);
}

// Inside the screen's cells from the view scroll; strict leaves the edges out.
bool OnScreen(int m, bool strict) {
  const MonsterRecord& r = Monsters[m];
  const int sx = DungeonView.scrollX, sy = DungeonView.scrollY;
  // With scrollX 100, strict takes x 101 to 135 and the other form 100 to 136.
  if (strict) return sx < r.x && r.x < sx + kScreenCellsX && sy < r.y && r.y < sy + kScreenCellsY;
  return sx <= r.x && r.x <= sx + kScreenCellsX && sy <= r.y && r.y <= sy + kScreenCellsY;
}

// The monster's cell with its row raised by its height.
void RaisedCell(int m, int* x, int* y) {
  const MonsterRecord& r = Monsters[m];
  *x = Key(r.x);
  *y = Key(r.y - r.z / 16);
}

int Facing(int m) { return Monsters[m].direction & 7; }

int CountCandidates(int n, int unit, int direction, int distance) {
  // A full list drops further targets and returns n unchanged, so a finder's count never runs past
  // the array.
  if (n >= kTargetCandidates) return n;
  TargetCandidate[n] = {0, unit, direction, distance};
  return n + 1;
}

// The plan of an action 8 (or a spell before its own fields): the fields every planner writes.
void WritePlan(int m, int action, int direction, int kind, int target, int slot) {
  // spell, done and the aim fields are not written. That lets a spell finder fill in the aim first
  // and WriteSpellPlan keep it afterwards.
  MonsterPlanRecord& p = MonsterPlan[m];
  if (action == 8) p.marker = 0;
  p.action = action;
  p.direction = static_cast<uint32_t>(direction);
  p.executionKind = static_cast<uint32_t>(kind);
  p.unused = -1;
  p.target = target;
  p.actionSlot = static_cast<uint32_t>(slot);
  p.healTarget = -1;
}

void WriteMove(int m, int direction) {
  // Execution kind and action slot keep their old values, so code that starts a plan must not
  // judge a move by them.
  MonsterPlanRecord& p = MonsterPlan[m];
  p.action = 4;
  p.direction = static_cast<uint32_t>(direction);
  p.unused = -1;
  p.target = -1;
  p.healTarget = -1;
}

// The action number of a monster's slot and its category; 0 (reported) for a number outside the
// action table.
int SlotCategory(int m, int slot, int* number) {
  *number = GetMonsterAttackNo(slot, Monsters[m].kindSlot);
  if (*number <= 0) return 0;  // 0: an empty slot
  const int c = GetMonsterActionCategory(*number);
  if (c < kMelee || c > kTechnique) {
    ErrorPrint("monster %d: action %d of slot %d is not in the action table\n", m, *number, slot);
    return 0;
  }
  return c;
}

// The spell of a spell action, -1 (reported) outside the spell table.
int SpellOf(int m, int number) {
  // Spell actions start at 130, so action 148 is spell 18. The bound check matters because the
  // result indexes MagicTable.
  const int spell = number - kFirstSpellAction;
  if (spell < 0 || spell >= GetMagicCount()) {
    ErrorPrint("monster %d: spell action %d names no spell\n", m, number);
    return -1;
  }
  return spell;
}

// The weighted start slot: the first slot whose window acc < r < acc + weight holds the draw.
int WeightedStart(const int* weights, int n) {
  // With the weights 60, 30 and 10, draws 1 to 59 give slot 0, 61 to 89 slot 1 and 91 to 99 slot
  // 2. The draws 0, 60 and 90 fall in no window and end as slot 0.
  const int r = platform::RandomMod(100);
  int acc = 0;
  for (int i = 0; i < n; ++i) {
    if (weights[i] != 0 && acc < r && r < acc + weights[i]) return i;
    acc += weights[i];
  }
  return 0;
}
// Slot 3 has weight 0 and is never the start, but the callers go round all four slots from the
// start and can still reach it.
constexpr int kSlotWeights[4] = {60, 30, 10, 0};

// The first melee slot with members beside the monster attacks on a roll above 70; under
// confusion the last of eight rounds of a random direction stands.
int TryMeleeFirst(int m) {
  for (int slot = 0; slot < 4; ++slot) {
    int number = 0;
    if (SlotCategory(m, slot, &number) != kMelee) continue;
    const int count = FindPartyTargets(0, m);
    if (count == 0) continue;
    if (Has(m, 203)) {
      // Each round overwrites the plan of the one before. In the eighth, direction 0 strikes
      // candidate 0 where it stands, and 1 to 7 strike that way with target -1, which
      // RunMonsterAttack runs as an attack without a technique.
      for (int round = 0; round < 8; ++round) {
        const int i = platform::RandomMod(round == 0 ? count : 1);
        const int d = platform::RandomMod(8);
        if (d == 0)
          WritePlan(m, 8, TargetCandidate[i].direction, 1, TargetCandidate[i].unit, slot);
        else
          WritePlan(m, 8, d, 1, -1, slot);
      }
      return 1;
    }
    // Rolls of 71 to 99 attack, 29 in 100. After a miss the next melee slot rolls again, and the
    // weighted search that follows may still choose melee.
    if (platform::RandomMod(100) > 70) {
      PlanMeleeAttack(m, platform::RandomMod(count), slot);
      return count;
    }
  }
  return 0;
}

// A technique slot by the technique's AI kind; the think result.
int PlanTechnique(int m, int slot, int number, const MonsterTech& t) {
  const MonsterRecord& r = Monsters[m];
  switch (t.aiKind) {
    // A technique on the monster itself: the leader must be within 7 units on both axes, the roll
    // must be 31 to 99, and the query, which takes the table index (number - 40), must not call it
    // pointless.
    case 1: {
      const CharacterRecord* l = Leader();
      if (!l || std::abs(l->x - r.x) >= 8 || std::abs(l->y - r.y) >= 8) return 0;
      if (platform::RandomMod(100) <= 30) return 0;
      if (MonsterAiAsks.isMonsterTechPointless(m, number - 40) != 0) return 0;
      WritePlan(m, 8, Facing(m), 0, m, slot);
      return 1;
    }
    // Needs a member in one of the eight neighbouring cells. Kind 9 runs as a technique alone
    // (execution kind 8), the other two together with an attack.
    case 2: case 6: case 9: {
      const int count = FindPartyTargets(0, m);
      if (count == 0) return 0;
      const TargetCandidateRecord& c = TargetCandidate[platform::RandomMod(count)];
      WritePlan(m, 8, c.direction, t.aiKind == 9 ? 8 : 1, c.unit, slot);
      return count;
    }
    case 3: case 4: case 11: {
      if (t.range == 0) {
        ErrorPrint("%s: monster %d: technique %d has range 0\n", kMonsterTechFile, m, number);
        return 0;
      }
      const int count = FindLineTargets(m, t.range);
      if (count == 0) return 0;
      // On a roll of 0 to 50 no plan is written, yet the count is still returned, so the caller's
      // search ends there and no move is planned either.
      if (platform::RandomMod(100) > 50) {
        int pick = platform::RandomMod(count);
        // The nearest member in the drawn direction takes the place of the one drawn: with members
        // 1 and 3 steps away in direction 2, drawing the far one still gives the near one.
        for (int j = 0; j < count; ++j)
          if (TargetCandidate[j].direction == TargetCandidate[pick].direction &&
              TargetCandidate[j].distance < TargetCandidate[pick].distance)
            pick = j;
        const TargetCandidateRecord& c = TargetCandidate[pick];
        // AI kinds 3 and 4 become execution kinds 2 and 3, and 11 becomes 10, for which
        // RunMonsterRangedTech begins no weapon attack.
        WritePlan(m, 8, c.direction, t.aiKind == 11 ? 10 : t.aiKind - 1, c.unit, slot);
      }
      return count;
    }
    case 5: {
      const int d = ChooseBreathDirection(m);
      if (d < 0) return -1;
      // The target is 0 and not -1, because RunMonsterAttack starts the technique only for a plan
      // that has a target.
      WritePlan(m, 8, d, 4, 0, slot);
      return 1;
    }
    case 7:
      return 0;
    case 8: {
      // Aims at a monster in a neighbouring cell, not at the party.
      const int count = FindMonstersAround(m);
      if (count == 0) return 0;
      const TargetCandidateRecord& c = TargetCandidate[platform::RandomMod(count)];
      WritePlan(m, 8, c.direction, 7, c.unit, slot);
      return count;
    }
    case 10:
      // Used on itself only when it is inside the screen's edges and below 30 percent HP: 29 of
      // 100 qualifies, 30 does not.
      if (!OnScreen(m, true) || HpRatio(m, 100) >= 30) return 0;
      WritePlan(m, 8, Facing(m), 7, m, slot);
      return 1;
    default:
      ErrorPrint("%s: monster %d: technique %d has AI kind %d\n", kMonsterTechFile, m, number, t.aiKind);
      return 0;
  }
}

// A spell plan with the aim the finder wrote into the plan.
void WriteSpellPlan(int m, int slot, int spell) {
  MonsterPlanRecord& p = MonsterPlan[m];
  // An aim direction becomes the monster's facing. With -1 the spell goes to the aimed cell and
  // the monster keeps the way it faces.
  WritePlan(m, 17, p.aimDirection >= 0 ? p.aimDirection : Facing(m), 0, -1, slot);
  p.spell = static_cast<uint32_t>(spell);
  p.done = 0;
}

bool IsAttackSpell(int spell) { return MagicTable[spell].spellClass == 1; }

// The move after a search without a plan: along the path to the leader in the leader's piece,
// else as ChooseMoveDir picks.
int MoveTowardsLeader(int m, int mode) {
  ++MonsterMoveCount;
  const CharacterRecord* l = Leader();
  const MonsterRecord& r = Monsters[m];
  // Without a leader in the same piece no path is searched, and ChooseMoveDir decides by itself.
  if (!l || !SamePiece(l->x, l->y, r.x, r.y)) {
    PlanMonsterMove(m, mode);
    return 0;
  }
  int step = FindPathStep(nullptr, l->x / 4, (l->y - 2) / 4, r.x / 4, r.y / 4, kPathLimit);
  if (step < 0 || step > 7) {
    PlanMonsterMove(m, mode);
    return 0;
  }
  // A member already stands on the next cell of the path, so the monster waits with action -1
  // instead of walking into it or around it.
  if (FindMemberAtCell(Key(r.x) + 4 * kDirDx[step], Key(r.y) + 4 * kDirDy[step])) {
    MonsterPlan[m].action = -1;
    return -1;
  }
  // A confused monster takes the first passable direction of up to eight random draws; if none
  // passes, the path's step is kept.
  if (Has(m, 203)) {
    for (int i = 0; i < 8; ++i) {
      const int d = platform::RandomMod(8);
      if (CheckMoveDir(m, d) >= 0) {
        step = d;
        break;
      }
    }
  }
  if (CheckMoveDir(m, step) < 0) return -1;
  WriteMove(m, step);
  // If another monster already plans to enter that cell, PlanMonsterMove overwrites the move just
  // written with its own choice, or with -1 when it finds none.
  if (FindMonsterAtPlannedCell(m, Key(r.x) + 4 * kDirDx[step], Key(r.y) + 4 * kDirDy[step]) >= 0)
    PlanMonsterMove(m, mode);
  return 0;
}

// The allied monster's move towards the nearest other monster.
void MoveTowardsMonster(int m) {
  ++MonsterMoveCount;
  const int t = FindNearestMonster(m);
  const MonsterRecord& r = Monsters[m];
  if (t < 0 || !SamePiece(Monsters[t].x, Monsters[t].y, r.x, r.y)) {
    PlanAlliedMove(m);
    return;
  }
  const int step = FindPathStep(nullptr, Monsters[t].x / 4, Monsters[t].y / 4, r.x / 4, r.y / 4, kPathLimit);
  // Draws of 0 to 10, 11 in 100, leave the path even when it is open, as do a missing path and a
  // blocked step.
  if (step < 0 || step > 7 || platform::RandomMod(100) < 11 || CheckMoveDir(m, step) < 0) {
    PlanAlliedMove(m);
    return;
  }
  WriteMove(m, step);
  if (FindMonsterAtPlannedCell(m, Key(r.x) + 4 * kDirDx[step], Key(r.y) + 4 * kDirDy[step]) >= 0) PlanAlliedMove(m);
}

}  // namespace

void ClearMonsterPlan(int monster) {
  if (monster < 0 || monster >= 32) return;
  MonsterPlanRecord& p = MonsterPlan[monster];
  // The all-ones values lie outside the ranges tested later: direction 8 or more keeps the facing,
  // a slot above 3 is refused, and the execution kind matches no routine.
  p.marker = 0xFF;
  p.done = p.executionKind = p.direction = p.actionSlot = p.spell = 0xFFFFFFFFu;
  p.action = p.unused = p.target = p.healTarget = p.aimX = p.aimY = p.aimDirection = -1;
}

// ---------------------------------------------------------------------------------------------
// The turn controller.

namespace {

// A cast of the monster's planned spell: 0 when refused.
int StartPlannedCast(int m) {
  const MonsterPlanRecord& p = MonsterPlan[m];
  const int kind = Monsters[m].allied ? 3 : 1;
  const int spell = static_cast<int>(p.spell);
  // A negative aimDirection casts at the planned cell. Otherwise the direction counts, which
  // TakePlan must already have made the monster's facing.
  if (p.aimDirection < 0) return StartMagicCastAt(kind, m, p.aimX, p.aimY, spell);
  return StartMagicCast(kind, m, spell);
}

// A refused cast: the monster stands again and its plan is done.
void DropRefusedCast(int m) {
  ErrorPrint("monster %d: the cast of spell %d was refused\n", m, static_cast<int>(MonsterPlan[m].spell));
  // TakePlan and PlayOnce have already run, so the casting action and the hold flag are taken back
  // here. With done set, the caller's loop does not return to this monster.
  Monsters[m].action = 0;
  SPR_SetSpriteAnimeFlags(kMonsterSpriteAnime + m, kEndLoop);
  MonsterPlan[m].done = 1;
  MonsterPlan[m].action = -1;
}

// An action of a bad slot is never started.
bool StartableSlot(int m) {
  const MonsterPlanRecord& p = MonsterPlan[m];
  // Moves pass whatever their slot holds, since WriteMove leaves it alone. This has to come before
  // TakePlan, which would copy a bad slot into the monster.
  if ((p.action != 8 && p.action != 17) || p.actionSlot <= 3) return true;
  ErrorPrint("monster %d: plan with action slot %u\n", m, p.actionSlot);
  ClearMonsterPlan(m);
  return false;
}

// The plan's action, facing and slot become the monster's.
void TakePlan(int m) {
  MonsterRecord& r = Monsters[m];
  const MonsterPlanRecord& p = MonsterPlan[m];
  MonsterReactionCounter[m] = 0;
  r.action = p.action;
  r.direction = static_cast<int>(p.direction & 7);
  r.actionSlot = static_cast<int>(p.actionSlot);
}

void PlayOnce(int m) {
  SPR_SetSpriteAnimeFlags(kMonsterSpriteAnime + m, kEndHold);
  SPR_RestartSpriteAnime(kMonsterSpriteAnime + m);
}

// Uses the monster's present facing, so TakePlan has to run before the cell ahead is asked for.
int AheadX(int m) { return Monsters[m].x + 4 * kDirDx[Facing(m)]; }
int AheadY(int m) { return Monsters[m].y + 4 * kDirDy[Facing(m)]; }

// State 6: the next monster with an attack, technique or spell after the party's step.
void StartStepAttacker() {
  // Goes on from the monster after the last attacker and lets each one think again, because the
  // step has changed positions since the round's first plans.
  for (int m = MonsterTurnIndex < 0 ? 0 : MonsterTurnIndex; m < kMonsterCount; ++m) {
    if (!Able(m) || MonsterPlan[m].done) continue;
    ThinkMonster(m);
    const MonsterPlanRecord& p = MonsterPlan[m];
    if ((p.action != 17 && p.action != 8) || !StartableSlot(m)) continue;
    TakePlan(m);
    PlayOnce(m);
    // Set before the cast is known to start. After a refusal the loop goes on, and either the next
    // starter sets 7 again or the end of the list sets 0.
    SetSceneState(7);
    CheckCounterStance(AheadX(m), AheadY(m), 6);
    if (p.action == 17) {
      LoadMonsterParts(m, 2);
      if (!StartPlannedCast(m)) {
        // The stance check above also ran for this cast, and its counter must not pass to the next
        // attacker in the list.
        CounterState.active = 0;
        DropRefusedCast(m);
        continue;
      }
      ++MonsterSpellCount;
    } else {
      Monsters[m].provoked = 1;
      ResetCombat();
      LoadActionParts(m);
    }
    MonsterTurnIndex = m;
    return;
  }
  MonsterTurnIndex = 0;
  SetSceneState(0);
  FocusFirstAbleMember();
  TickStatusTurns();
}

// State 12: the next monster with a plan in the monster phase.
void StartPhaseActor() {
  for (int m = MonsterTurnIndex < 0 ? 0 : MonsterTurnIndex; m < kMonsterCount; ++m) {
    const MonsterPlanRecord& p = MonsterPlan[m];
    // Plans are taken as they were made at the start of the round; nobody thinks again here.
    // StartableSlot comes last because it clears the plan it rejects.
    if (!Active(m) || p.done || p.action == -1 || !Able(m) || !StartableSlot(m)) continue;
    TakePlan(m);
    ResetCombat();
    if (p.action != 4) SPR_RestartSpriteAnime(kMonsterSpriteAnime + m);
    SetSceneState(13);
    if (p.action == 17) {
      PlayOnce(m);
      LoadMonsterParts(m, 2);
      if (!StartPlannedCast(m)) {
        DropRefusedCast(m);
        continue;
      }
      ++MonsterSpellCount;
    } else if (p.action == 8) {
      PlayOnce(m);
      // Only attacks can be countered in this phase. A successful check records 12 as the state to
      // resume, so the phase goes on with the next monster.
      CheckCounterStance(AheadX(m), AheadY(m), 12);
      Monsters[m].provoked = 1;
      LoadActionParts(m);
    }
    MonsterTurnIndex = m;
    return;
  }
  MonsterTurnIndex = 0;
  SetSceneState(0);
  TickStatusTurns();
}

}  // namespace

void RunMonsterTurn() {
  const int state = GetSceneState();
  if (state != 3 && state != 6 && state != 12) {
    ErrorPrint("RunMonsterTurn in scene state %d\n", state);
    return;
  }
  // Index 0 in state 3 or 12 marks a new round: done is cleared and monsters standing idle get a
  // plan. State 6 is left out because its monsters think one by one in StartStepAttacker.
  if (MonsterTurnIndex == 0 && state != 6) {
    MonsterSpellCount = 0;
    for (int m = 0; m < kMonsterCount; ++m) {
      if (!Active(m)) continue;
      MonsterPlan[m].done = 0;
      if (Monsters[m].action == 0) ThinkMonster(m);
    }
  }
  switch (state) {
    case 3:
      // Only the moves are started here, together. Attack and spell plans stay in MonsterPlan and
      // are not begun in this state.
      for (int m = 0; m < kMonsterCount; ++m) {
        if (!Able(m) || MonsterPlan[m].action != 4) continue;
        Monsters[m].action = 4;
        MonsterReactionCounter[m] = 0;
        Monsters[m].direction = static_cast<int>(MonsterPlan[m].direction & 7);
      }
      SetSceneState(4);
      break;
    case 6:
      StartStepAttacker();
      break;
    default:
      StartPhaseActor();
      break;
  }
}

int CountMonsterAttackPlans() {
  int n = 0;
  for (const MonsterPlanRecord& p : MonsterPlan)
    if (p.action == 8 || p.action == 10 || p.action == 17) ++n;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Thinking.

int ThinkMonster(int monster) {
  if (!Active(monster)) return 0;
  // Comes before the kind's AI type, so an allied monster thinks the same way whatever its kind.
  // Callers in the turn code go by MonsterPlan's action and not by the returned value.
  if (Monsters[monster].allied) return ThinkAlliedMonster(monster, 0);
  const MonsterData* kind = GetMonsterKindData(monster);
  const int type = kind ? kind->aiType : -1;
  switch (type) {
    case 1: case 4: case 7: return ThinkMonsterCommon(monster, 0);
    case 2: return ThinkMonsterType2(monster);
    // Mode 2 is the cautious one: at 30 percent HP or less such a monster stops attacking and only
    // moves.
    case 3: case 6: return ThinkMonsterCommon(monster, 2);
    case 5: return ThinkFleeing(monster);
    default:
      ErrorPrint("monster %d: AI type %d\n", monster, type);
      ClearMonsterPlan(monster);
      return 0;
  }
}

int ThinkMonsterCommon(int monster, int mode) {
  if (!Active(monster)) return 0;
  const int m = monster;
  // Returns with the plan untouched; after a finished plan that means action -1, so the monster
  // does nothing.
  if (CannotAct(m)) return 0;
  int result = 0;
  if (!OnlyMoves(m, mode)) {
    result = TryMeleeFirst(m);
    if (result != 0) return result;
    const int start = WeightedStart(kSlotWeights, 4);
    // The slots are tried in a ring from the weighted start, for example 1, 2, 3, 0, until one
    // gives a nonzero result.
    for (int k = 0; k < 4 && result == 0; ++k) {
      const int slot = (start + k) % 4;
      int number = 0;
      switch (SlotCategory(m, slot, &number)) {
        case kMelee: {
          const int count = FindPartyTargets(0, m);
          if (count == 0) break;
          PlanMeleeAttack(m, platform::RandomMod(count), slot);
          result = count;
          break;
        }
        case kSpell: {
          if (Has(m, 204) || !OnScreen(m, false)) break;
          const int spell = SpellOf(m, number);
          if (spell < 0) break;
          MonsterPlanRecord& p = MonsterPlan[m];
          // The finder writes the aim straight into the plan even if a roll below turns the spell
          // down. That starts nothing, because the action is written only by WriteSpellPlan.
          if (!MonsterAiAsks.findSpellTargetAmongParty(m, spell, &p.aimX, &p.aimY, &p.aimDirection)) break;
          if (platform::RandomMod(100) < 71) break;
          // Applies to attack spells aimed at a cell: after two casts in the round they are
          // dropped without a roll, otherwise rolls of 51 to 99 drop them. Together with the roll
          // above, about 15 in 100 go through.
          if (IsAttackSpell(spell) && p.aimDirection == -1 &&
              (MonsterSpellCount == 2 || platform::RandomMod(100) > 50))
            break;
          WriteSpellPlan(m, slot, spell);
          result = 1;
          break;
        }
        case kTechnique: {
          if (Has(m, 205)) break;
          const MonsterTech* t = GetMonsterTechRecord(number);
          if (!t) {
            ErrorPrint("%s: monster %d: technique %d is not in the table\n", kMonsterTechFile, m, number);
            break;
          }
          if (IsBossBattle()) {
            // The result stays 0 here, so the search goes on and a later slot may overwrite this
            // plan.
            WritePlan(m, 8, 0, 11, m, slot);
            break;
          }
          result = PlanTechnique(m, slot, number, *t);
          break;
        }
        default:
          break;
      }
    }
  }
  // The boss returns before the move, so it stays in place and a plan written above is not
  // replaced by a walk.
  if (result != 0 || GetMonsterNo(m) == kBossMonsterNumber) return result;
  return MoveTowardsLeader(m, mode);
}

int ThinkMonsterType2(int monster) {
  if (!Active(monster)) return 0;
  const int m = monster;
  if (CannotAct(m)) return 0;
  const MonsterData* kind = GetMonsterKindData(m);
  int slot = -1;
  // The first slot holding the heal action is used; a monster without one, or silenced by status
  // 204, thinks like the common type.
  for (int s = 0; kind && s < 4 && slot < 0; ++s)
    if (kind->actions[s] == kHealAction) slot = s;
  if (slot >= 0 && GetMonsterActionCategory(kHealAction) != kSpell) {
    ErrorPrint("monster %d: action %d is not a spell in the action table\n", m, kHealAction);
    slot = -1;
  }
  const int count = slot >= 0 && !Has(m, 204) ? ScanWoundedMonsters(m) : 0;
  if (count == 0) return ThinkMonsterCommon(m, 0);

  int chosen = -1;
  if (count == 1) {
    for (const auto& row : WoundedGrid)
      for (int16_t v : row)
        if (v >= 0) chosen = v;
  } else {
    constexpr int kCells = kWoundedColumns * kWoundedRows;
    bool drawn[kCells] = {};
    // Draws grid cells without repeating until one holds a monster. A cell drawn before moves the
    // choice on to the next undrawn one, and running off the end clears the marks and starts at
    // cell 0. The guard bounds the draws at twice the grid.
    for (int guard = 0; guard < 2 * kCells && chosen < 0; ++guard) {
      int c = platform::RandomMod(kCells);
      while (drawn[c]) {
        if (++c >= kCells) {
          for (bool& d : drawn) d = false;
          c = 0;
        }
      }
      drawn[c] = true;
      chosen = WoundedGrid[c / kWoundedColumns][c % kWoundedColumns];
    }
  }
  if (chosen < 0) return ThinkMonsterCommon(m, 0);

  WritePlan(m, 17, 0, 0, -1, slot);
  MonsterPlanRecord& p = MonsterPlan[m];
  p.spell = static_cast<uint32_t>(kHealAction - kFirstSpellAction);
  // Has to follow WritePlan, which resets healTarget to -1. The aim is the target's cell with
  // direction -1, so the spell is cast at a place.
  p.healTarget = chosen;
  GetMonsterCell(chosen, &p.aimX, &p.aimY);
  p.aimDirection = -1;
  p.done = 0;
  return 1;
}

int ThinkFleeing(int monster) {
  if (!Active(monster)) return 0;
  const int m = monster;
  if (CannotAct(m)) return 0;
  // Mode 4 flees whatever the HP. Only when no way out is open does the monster strike at a
  // neighbour, and with none there it stays where it is.
  const int d = ChooseMoveDir(m, 4);
  if (d >= 0)
    WriteMove(m, d);
  else if (AttackAdjacentMember(m) < 0)
    MonsterPlan[m].action = -1;
  ++MonsterMoveCount;
  return 0;
}

int AttackAdjacentMember(int monster) {
  if (!Active(monster)) return -1;
  constexpr int kWeights[2] = {75, 25};
  // Draws 1 to 74 start at slot 0 and 76 to 99 at slot 1; 0 and 75 fall back to 0. The loop then
  // takes the first filled slot of any category, provided a member stands beside the monster.
  const int start = WeightedStart(kWeights, 2);
  for (int k = 0; k < 4; ++k) {
    const int slot = (start + k) % 4;
    int number = 0;
    if (SlotCategory(monster, slot, &number) == 0) continue;
    const int count = FindPartyTargets(0, monster);
    if (count == 0) continue;
    const TargetCandidateRecord& c = TargetCandidate[platform::RandomMod(count)];
    WritePlan(monster, 8, c.direction, start, c.unit, slot);
    return count;
  }
  return -1;
}

int ThinkAlliedMonster(int monster, int mode) {
  if (!Active(monster)) return 0;
  const int m = monster;
  if (CannotAct(m)) return 0;
  int result = 0;
  if (!OnlyMoves(m, mode)) {
    for (int slot = 0; slot < 4; ++slot) {
      int number = 0;
      if (SlotCategory(m, slot, &number) != kMelee) continue;
      const int count = FindAdjacentMonsters(0, m);
      // Rolls of 51 to 99 attack. A miss tries the next melee slot, and the weighted search below
      // may still choose melee without a roll.
      if (count == 0 || platform::RandomMod(100) <= 50) continue;
      PlanMeleeAttack(m, platform::RandomMod(count), slot);
      return count;
    }
    const int start = WeightedStart(kSlotWeights, 4);
    bool ended = false;
    for (int k = 0; k < 4 && result == 0 && !ended; ++k) {
      const int slot = (start + k) % 4;
      int number = 0;
      switch (SlotCategory(m, slot, &number)) {
        case kMelee: {
          const int count = FindAdjacentMonsters(0, m);
          if (count == 0) break;
          PlanMeleeAttack(m, platform::RandomMod(count), slot);
          result = count;
          break;
        }
        case kSpell: {
          if (!OnScreen(m, false)) break;
          const int spell = SpellOf(m, number);
          if (spell < 0) break;
          MonsterPlanRecord& p = MonsterPlan[m];
          if (!MonsterAiAsks.findSpellTargetAmongMonsters(m, spell, &p.aimX, &p.aimY, &p.aimDirection)) {
            // With no target for the spell the old action is dropped, and a roll of 81 to 99 also
            // ends the slot search, which leaves the monster to move.
            p.action = -1;
            if (platform::RandomMod(100) > 80) ended = true;
            break;
          }
          if (IsAttackSpell(spell) && p.aimDirection == -1 && platform::RandomMod(100) > 50) break;
          WriteSpellPlan(m, slot, spell);
          result = 1;
          break;
        }
        // Techniques fall through here, so an allied monster fights with melee and spells only.
        default:
          break;
      }
    }
  }
  if (result != 0) return result;
  MoveTowardsMonster(m);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Planners.

void PlanMeleeAttack(int monster, int candidate, int slot) {
  if (!ValidMonster(monster) || candidate < 0 || candidate >= kTargetCandidates) return;
  // The index refers to the list left by the last finder; the caller must draw it below that
  // finder's count, as only the array's size is checked here.
  const TargetCandidateRecord& c = TargetCandidate[candidate];
  WritePlan(monster, 8, c.direction, 1, c.unit, slot);
}

void PlanMonsterMove(int monster, int mode) {
  if (!ValidMonster(monster)) return;
  const int d = ChooseMoveDir(monster, mode);
  if (d >= 0)
    WriteMove(monster, d);
  else
    MonsterPlan[monster].action = -1;
}

void PlanAlliedMove(int monster) { PlanMonsterMove(monster, 0); }

// ---------------------------------------------------------------------------------------------
// Target finders.

int FindPartyTargets(int kind, int monster) {
  if (!Active(monster)) return 0;
  const int mx = Key(Monsters[monster].x), my = Key(Monsters[monster].y);
  int n = 0;
  for (int d = 0; d < 8; ++d) {
    const int reach = kind == 0 ? 1 : kind == 1 ? 2 : 0x7FFF;
    for (int step = 1; step <= reach; ++step) {
      const int x = mx + 4 * step * kDirDx[d], y = my + 4 * step * kDirDy[d];
      // For kind 2 the reach has no practical limit, so the map's edge or a cell with an attribute
      // is what ends the line.
      if (kind == 2 && (!InMapSize(x, y) || GetMapAttr(x, y) != 0)) break;
      const int s = FindMemberAtCell(x, y);
      // FindMemberAtCell counts field slots from 1, while the candidate's unit counts from 0. The
      // line goes on past a member, so those behind are listed too.
      if (s) n = CountCandidates(n, s - 1, d, step);
    }
  }
  return n;
}

int FindLineTargets(int monster, int range) {
  if (!Active(monster)) return 0;
  int mx = 0, my = 0;
  RaisedCell(monster, &mx, &my);
  int n = 0;
  for (int d = 0; d < 8; ++d) {
    for (int step = 1; step <= range; ++step) {
      const int x = mx + 4 * step * kDirDx[d], y = my + 4 * step * kDirDy[d];
      if (GetMapWallAttr(x, y) != 0 || !InMapSize(x, y)) break;
      // Another monster standing in the line, or planning to enter it, blocks everything behind.
      // Members do not block, which is why PlanTechnique looks for the nearest one.
      if (FindMonsterAtCell(monster, x, y) >= 0 || FindMonsterAtPlannedCell(monster, x, y) >= 0) break;
      const int s = FindMemberAtCell(x, y);
      if (s) n = CountCandidates(n, s - 1, d, step);
    }
  }
  return n;
}

int FindAdjacentMonsters(int kind, int monster) {
  if (!Active(monster) || kind != 0) return 0;
  int mx = 0, my = 0;
  RaisedCell(monster, &mx, &my);
  int n = 0;
  for (int d = 0; d < 8; ++d) {
    // Either side's monsters count here, and the start cell is raised by the monster's height as
    // for the line search.
    const int o = FindMonsterAtCell(monster, mx + 4 * kDirDx[d], my + 4 * kDirDy[d]);
    if (o >= 0) n = CountCandidates(n, o, d, 1);
  }
  return n;
}

int FindMonstersAround(int monster) {
  if (!Active(monster) || !OnScreen(monster, false)) return 0;
  return FindAdjacentMonsters(0, monster);
}

int FindNearestMonster(int monster) {
  if (!Active(monster)) return -1;
  const MonsterRecord& r = Monsters[monster];
  int best = -1;
  long long bestDist = 0;
  for (int o = 0; o < kMonsterCount; ++o) {
    if (o == monster || !Active(o)) continue;
    const long long dx = Monsters[o].x - r.x, dy = Monsters[o].y - r.y;
    const long long dist = dx * dx + dy * dy;
    // Squared distances are enough for comparing. The strict test keeps the lowest index among
    // equally near monsters, and -1 is returned when there is no other.
    if (best < 0 || dist < bestDist) {
      best = o;
      bestDist = dist;
    }
  }
  return best;
}

int ScanWoundedMonsters(int monster) {
  for (auto& row : WoundedGrid)
    for (int16_t& v : row) v = -1;
  if (!Active(monster)) return 0;
  const int mx = Key(Monsters[monster].x), my = Key(Monsters[monster].y);
  for (int o = 0; o < kMonsterCount; ++o) {
    // 95 percent HP or less counts as wounded. The scanning monster is not left out and can choose
    // itself.
    if (!Active(o) || HpRatio(o, 100) >= 96) continue;
    // The scanner sits at column 4, row 3: a monster 8 units to the right and 4 up lands at column
    // 6, row 2.
    const int col = (Key(Monsters[o].x) - mx) / 4 + 4, row = (Key(Monsters[o].y) - my) / 4 + 3;
    if (col < 0 || col >= kWoundedColumns || row < 0 || row >= kWoundedRows) continue;
    // Of two monsters in one cell the higher index stays, so the returned number counts occupied
    // cells.
    WoundedGrid[row][col] = static_cast<int16_t>(o);
  }
  int n = 0;
  for (const auto& row : WoundedGrid)
    for (int16_t v : row)
      if (v >= 0) ++n;
  return n;
}

int ChooseBreathDirection(int monster) {
  if (!Active(monster)) return -1;
  const int mx = Key(Monsters[monster].x), my = Key(Monsters[monster].y);
  int best = -1, bestCount = 0;
  for (int d : {0, 2, 4}) {
    const int dx = kDirDx[d], dy = kDirDy[d];
    // The row beside the direction: across it.
    const int sx = dy != 0 ? 1 : 0, sy = dx != 0 ? 1 : 0;
    // A direction scores at most 2: one for a member in the cell ahead, and one if any of the
    // three cells across the next row holds a member.
    int count = FindMemberAtCell(mx + 4 * dx, my + 4 * dy) ? 1 : 0;
    for (int side = -1; side <= 1; ++side) {
      if (FindMemberAtCell(mx + 8 * dx + 4 * side * sx, my + 8 * dy + 4 * side * sy)) {
        ++count;
        break;
      }
    }
    // The strict test keeps the earlier direction on a tie and leaves -1 when nobody is in reach.
    if (count > bestCount) {
      best = d;
      bestCount = count;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------------------------
// Moves.

int CheckMoveDir(int monster, int direction) {
  if (!Active(monster) || direction < 0 || direction > 7) return -1;
  const int dx = kDirDx[direction], dy = kDirDy[direction];
  const int x = Key(Monsters[monster].x) + 4 * dx, y = Key(Monsters[monster].y) + 4 * dy;
  if (GetMapAttr(x, y) != 0) return -1;
  if (FindMonsterAtCell(monster, x, y) >= 0 || FindMonsterAtCellBefore(monster, x, y) >= 0) return -1;
  if (FindMemberAtCell(x, y)) return -1;
  // Only an edge the step moves towards is tested. On a map 100 wide, a step right to x 80 is
  // allowed and one to 84 is not; a step left must end at 1 or more.
  if ((dx < 0 && x < 1) || (dx > 0 && x > MapSize.width - 19)) return -1;
  if ((dy < 0 && y < 1) || (dy > 0 && y > MapSize.height - 15)) return -1;
  return direction;
}

int ChooseMoveDir(int monster, int mode) {
  if (!Active(monster)) return -1;
  const MonsterRecord& r = Monsters[monster];
  const CharacterRecord* l = Leader();
  const int dx = l ? Sign(l->x - r.x) : 0, dy = l ? Sign(l->y - r.y) : 0;
  int d = -1;
  // A cautious monster flees only below 30 percent HP; above that it moves like the others.
  if (mode == 4 || (mode == 2 && HpRatio(monster, 1000) < 300)) {
    d = FleeFromLeader(monster);
  } else if (!r.provoked) {
    int accepted[8], n = 0;
    for (int i = 0; i < 8; ++i)
      if (CheckMoveDir(monster, i) >= 0) accepted[n++] = i;
    // A monster not yet provoked wanders, drawing evenly among the passable directions.
    if (n > 0) d = accepted[platform::RandomMod(n)];
  } else {
    d = DirectionOf(dx, dy);
    // Without a leader, or standing at the leader's very position, there is no direction to
    // follow, so one is drawn.
    if (d < 0) d = platform::RandomMod(8);
  }
  // The drawn or followed direction may be blocked, and no other is tried; -1 also passes through
  // here unchanged.
  return CheckMoveDir(monster, d);
}

int FleeFromLeader(int monster) {
  if (!Active(monster)) return -1;
  const MonsterRecord& r = Monsters[monster];
  const CharacterRecord* l = Leader();
  if (!l) return -1;
  const int away = DirectionOf(-Sign(l->x - r.x), -Sign(l->y - r.y));
  if (away < 0) return -1;
  // Straight away is tried first, then the two directions beside it. Fleeing towards 2, the order
  // is 2, 1, 3.
  for (int d : {away, (away + 7) % 8, (away + 1) % 8})
    if (CheckMoveDir(monster, d) >= 0) return d;
  const int towards = (away + 4) % 8;
  int best = -1;
  for (int d = 0; d < 8; ++d) {
    // The direction straight at the leader is never taken. Of the rest, the one turned furthest
    // from it wins: with the leader towards 6, 0 and 4 are 2 apart from it and beat 5 and 7.
    if (d == towards || CheckMoveDir(monster, d) < 0) continue;
    if (best < 0 || DirectionDistance[d][towards] > DirectionDistance[best][towards])
      best = d;
    else if (DirectionDistance[d][towards] == DirectionDistance[best][towards] && platform::RandomMod(100) > 60)
      best = d;
  }
  return best;
}

// ---------------------------------------------------------------------------------------------

int GetMonsterAttackNo(int slot, int kind) {
  if (slot < 0 || slot > 3) {
    // Both bad slots and bad kind slots give -1, which SlotCategory treats like an empty slot.
    ErrorPrint("Err: GetMonsterAttackNo\n");
    return -1;
  }
  if (kind < 0 || kind >= kKindSlotCount) {
    ErrorPrint("GetMonsterAttackNo: kind slot %d\n", kind);
    return -1;
  }
  return KindMonsterData[kind].actions[slot];
}

int HealMonster(int monster, int amount) {
  if (!Active(monster) || amount <= 0) return 0;
  StatBlock& s = Monsters[monster].stats;
  if (s.hp >= s.maxHp) return 0;
  // Capped at the missing HP: 90 of 100 healed by 25 adds 10 and returns 10. Comparing with the
  // gap avoids adding a large amount to hp first, and the sum cannot pass maxHp.
  const int added = amount < s.maxHp - s.hp ? amount : s.maxHp - s.hp;
  s.hp = static_cast<int16_t>(s.hp + added);
  return added;
}

}  // namespace kt
