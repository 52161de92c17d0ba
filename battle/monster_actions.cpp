/*
 * Carries out the monsters' planned moves and actions one frame at a time: a common step of the
 * walking monsters, one attacker after the party's step, or the whole monster phase, as the scene
 * state asks. The plan that the AI left for the monster at MonsterTurnIndex decides what runs, and
 * its execution kind picks the routine of an attack. These routines share MonsterActionStarted:
 * the first call starts the action and returns 0, later calls poll it, and finishing marks the
 * plan done and clears the flag. Afterwards the scene goes back to the AI for the next monster or
 * on to a counter attack.
 */
#include "battle/monster_actions.h"

#include <cstdio>

#include "battle/combat_fx.h"
#include "battle/damage.h"
#include "battle/hit_sequences.h"
#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/status.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "techniques/monster_tech.h"
#include "techniques/monster_tech_effects.h"

namespace kt {

CounterStateRecord CounterState = {};
// One flag serves the whole monster list, so only one action can run at a time. It has to be 0
// when the next action begins, or that action would be polled without having been started.
uint32_t MonsterActionStarted = 0;
TechPulseRecord TechPulse = {0, -1, 0};
int32_t MonsterStepCounter[32] = {};

namespace {

// A plan's number is copied into the monster's own action as it stands, so both use one numbering
// and a value cannot be changed on one side alone.
constexpr int kPlanMove = 4;
constexpr int kPlanAttack = 8;
constexpr int kPlanSpell = 17;
constexpr int kCounterStatus = 11;
constexpr int kLastMonster = kMonsterCount - 1;

// Set from the monster phase's first frame until its end: when it began.
uint32_t PhaseTimed = 0;
uint32_t PhaseStart = 0;
// The technique of the running kind-9 action shows its own animation.
uint32_t TechAnimeShown = 0;
// Calls of the running kind-9 action since its start: an animation that never ends is taken as
// ended at kMaxMonsterTechTicks.
int NamedTechTicks = 0;

bool Valid(int m) { return m >= 0 && m < kMonsterCount; }
bool Active(int m) { return Valid(m) && Monsters[m].active; }
// Relies on the action numbers from kActionDying upwards belonging to monsters that are out of the
// fight. The index is not checked here, so m must be valid.
bool Fallen(int m) { return Monsters[m].action >= kActionDying; }

int Side(int m) { return Monsters[m].allied ? kSideMonsterOnMonster : kSideMonster; }

bool LeaderRunning() {
  const FieldPartySlot& f = FieldParty[0];
  return f.active && f.character < static_cast<uint32_t>(kCharacterCount) && CharacterTable[f.character].action == 5;
}

// The plan has been carried out.
void FinishPlan(int m) {
  // done keeps the turn controller from picking the monster again in this round; action -1 makes
  // StartNextMonster and the phase loop pass it over.
  MonsterPlan[m].done = 1;
  MonsterPlan[m].action = -1;
}

// The running action is over: the monster stands again (unless a blow has since hurt or felled
// it), its plan is done.
void FinishAction(int m) {
  MonsterRecord& r = Monsters[m];
  switch (r.action) {
    case 4: case 5: case 8: case 10: case 17: case 18: r.action = 0; break;
    default: break;
  }
  FinishPlan(m);
  MonsterActionStarted = 0;
}

// The running action's number, -1 (reported) when it names nothing the tables hold.
int CheckedActionNo(int m) {
  const int n = GetRunningActionNo(m);
  if (n < 0) {
    ErrorPrint("monster %d has no running action\n", m);
    return -1;
  }
  // Only 40 to 129 need a technique record: 57 without one gives -1, while 12 or 135 pass on
  // without a lookup.
  if (n >= 40 && n < 130 && !GetMonsterTechRecord(n)) {
    ErrorPrint("%s: monster %d: technique %d is not in the table\n", kMonsterTechFile, m, n);
    return -1;
  }
  return n;
}

// The monster technique of the running action with the plan's target; false when the action
// names nothing.
bool StartPlannedTech(int m, bool withTarget) {
  const int n = CheckedActionNo(m);
  if (n < 0) return false;
  StartMonsterTech(m, n);
  if (withTarget) AddMonsterTechTarget(MonsterPlan[m].target);
  return true;
}

// A technique without a weapon attack of its own: started, then run until its engine ends.
int RunTechOnly(int m) {
  // The starting call returns 0, so the end is polled from the next frame on. A technique that
  // cannot start returns 1 at once with its plan finished, which lets the turn go on.
  if (!MonsterActionStarted) {
    if (!StartPlannedTech(m, true)) {
      FinishAction(m);
      return 1;
    }
    MonsterActionStarted = 1;
    return 0;
  }
  if (!EndMonsterTech()) return 0;
  FinishAction(m);
  return 1;
}

// 1 once the monster's cast has ended; a cast that does not exist (refused, or ended elsewhere)
// ends the wait at once.
bool CastEnded(int m) {
  // A nonzero result is the normal end. Zero with a cast state still set means the spell is
  // running; zero with no cast at all would keep the turn waiting, so the wait is broken off.
  if (EndMagicCast() != 0) return true;
  if (GetCastState() != kCastNone) return false;
  ErrorPrint("monster %d waits for a spell that is not being cast\n", m);
  return true;
}

// The countering member turns to the monster.
void TurnCounterMember(int m) {
  // The slot is unsigned, so the single upper bound also rejects a stored -1. Adding 4 of the 8
  // directions gives the opposite one: a monster facing 6 makes the member face (6 + 4) & 7 = 2.
  const uint32_t slot = CounterState.fieldSlot;
  if (slot >= static_cast<uint32_t>(kFieldSlots) || !FieldParty[slot].active) return;
  FaceDirection(static_cast<int>(FieldParty[slot].character), (Monsters[m].direction + 4) & 7);
}

// The end of the monster phase: a new party turn.
void EndMonsterPhase() {
  TickStatusTurns();
  for (const FieldPartySlot& f : FieldParty)
    if (f.active) SetStatus(kWhoCharacter, static_cast<int>(f.character), 7, 0, 0);
  FocusFirstAbleMember();
  SetSceneState(0);
  // Index 0 is what RunMonsterTurn takes in states 3 and 12 as the start of a new round, in which
  // done is cleared and idle monsters think again.
  MonsterTurnIndex = 0;
  MonsterActionStarted = 0;
  CounterState.active = 0;
  if (PhaseTimed) DebugPrint("Time:%d\n", static_cast<int>(platform::TimeMs() - PhaseStart));
  PhaseTimed = 0;
}

// The monster's plan begins as the monster phase starts it; false (the plan done) when a cast
// is refused or the plan names no action slot.
bool StartMonsterAction(int m) {
  MonsterRecord& r = Monsters[m];
  MonsterPlanRecord& p = MonsterPlan[m];
  // Moves are left out of this check because a move plan does not write actionSlot, which may hold
  // anything.
  if ((p.action == kPlanAttack || p.action == kPlanSpell) && p.actionSlot > 3) {
    ErrorPrint("monster %d: plan of action slot %u, nothing is done\n", m, p.actionSlot);
    FinishPlan(m);
    return false;
  }
  MonsterReactionCounter[m] = 0;
  r.action = p.action;
  // A cleared plan holds 0xFFFFFFFF here; it fails the test and the monster keeps its facing.
  if (p.direction < 8) r.direction = static_cast<int32_t>(p.direction);
  r.actionSlot = static_cast<int32_t>(p.actionSlot);
  MonsterActionStarted = 0;
  MonsterStepCounter[m] = 0;
  if (p.action != kPlanMove) SPR_RestartSpriteAnime(kMonsterSpriteAnime + m);
  if (p.action == kPlanSpell) {
    LoadMonsterParts(m, 2);
    const int kind = r.allied ? 3 : 1;
    const int spell = static_cast<int>(p.spell);
    // A negative aimDirection means the spell goes to the cell aimX, aimY. Otherwise no cell is
    // passed, and the plan's direction has already become the monster's facing above.
    const int started = p.aimDirection < 0 ? StartMagicCastAt(kind, m, p.aimX, p.aimY, spell)
                                           : StartMagicCast(kind, m, spell);
    if (!started) {
      ErrorPrint("monster %d: spell %d was refused\n", m, spell);
      r.action = 0;
      FinishPlan(m);
      return false;
    }
  } else if (p.action == kPlanAttack) {
    LoadActionParts(m);
    r.provoked = 1;
  }
  return true;
}

// The next monster after m with a plan begins; false when none is left.
bool StartNextMonster(int after) {
  // Each monster thinks again just before it would act, so its plan answers to what earlier
  // monsters have done. A refused start marks that plan done and the search goes on; on success
  // MonsterTurnIndex names the monster that began.
  for (int m = after + 1; m < kMonsterCount; ++m) {
    if (!Monsters[m].active || Fallen(m)) continue;
    ThinkMonster(m);
    if (MonsterPlan[m].action == -1) continue;
    MonsterTurnIndex = m;
    if (StartMonsterAction(m)) return true;
  }
  return false;
}

// Scene state 7: the attacker of the step phase.
void RunStepPhaseAttacker() {
  const int m = MonsterTurnIndex;
  if (!Valid(m)) {
    ErrorPrint("scene state 7 for monster %d\n", m);
    SetSceneState(0);
    MonsterTurnIndex = 0;
    TickStatusTurns();
    return;
  }
  const int state = Monsters[m].action;
  // The plan is tested besides the action because a blow can have changed the action while the
  // spell still runs.
  if (state == 17 || state == 18 || MonsterPlan[m].action == kPlanSpell) {
    if (!CastEnded(m)) return;
    FinishAction(m);
    CounterState.active = 0;
    SetSceneState(6);
    if (++MonsterTurnIndex > kLastMonster) {
      SetSceneState(0);
      MonsterTurnIndex = 0;
      TickStatusTurns();
    }
    return;
  }
  if (!RunMonsterExecution(m)) return;
  // Copied before it is cleared, since the copy still decides below between the counter attack
  // (state 14) and the next attacker (state 6).
  const bool counter = CounterState.active != 0;
  CounterState.active = 0;
  // If the action itself brought the scene to state 30, that state is left standing and only the
  // turn index moves on, wrapping to 0 after the last monster.
  if (GetSceneState() == 30) {
    if (++MonsterTurnIndex > kLastMonster) MonsterTurnIndex = 0;
    return;
  }
  if (counter) {
    TurnCounterMember(m);
    SetSceneState(14);
  } else {
    SetSceneState(6);
  }
  ++MonsterTurnIndex;
  if (MonsterTurnIndex <= kLastMonster) {
    FollowMonsterWithCamera(MonsterTurnIndex);
  } else if (!counter) {
    // After a counter the step phase's turn ends once it resumes, past the last monster.
    SetSceneState(0);
    MonsterTurnIndex = 0;
    FocusFirstAbleMember();
    TickStatusTurns();
  }
}

// Scene state 13: the monster phase, on in the same frame while an action has nothing to show.
void RunMonsterPhase() {
  if (!PhaseTimed) {
    PhaseTimed = 1;
    PhaseStart = platform::TimeMs();
  }
  // Each pass deals with one monster and loops only when it had nothing to show. The bound of
  // kMonsterCount + 2 passes ends the phase if the plans would keep it going round.
  for (int guard = 0; guard <= kMonsterCount + 1; ++guard) {
    if (MonsterTurnIndex < 0) MonsterTurnIndex = 0;
    while (MonsterTurnIndex <= kLastMonster && !Monsters[MonsterTurnIndex].active) ++MonsterTurnIndex;
    if (MonsterTurnIndex > kLastMonster) {
      EndMonsterPhase();
      return;
    }
    const int m = MonsterTurnIndex;
    // Kept in a local because FinishAction sets the plan's action to -1, and the counter test
    // below must still know that this was an attack.
    const int action = MonsterPlan[m].action;
    // 0: still running, wait for the next frame. 1: a shown action has ended, so the scene state
    // changes. 2: nothing to show, so the next monster begins within this frame.
    int result = 0;
    switch (action) {
      case 0: case -1:
        result = 2;
        break;
      case kPlanMove:
        result = StepMonsterMove(m);
        break;
      case kPlanAttack:
        if (RunMonsterExecution(m)) {
          if (CheckPartyWipe()) {
            CounterState.active = 0;
            return;
          }
          result = 1;
        }
        break;
      case kPlanSpell:
        if (CastEnded(m)) {
          FinishAction(m);
          result = 1;
        }
        break;
      default:
        ErrorPrint("monster %d: plan action %d is unknown, nothing is done\n", m, action);
        result = 2;
        break;
    }
    if (result == 0) return;
    if (result == 1) {
      if (action == kPlanAttack && CounterState.active) {
        TurnCounterMember(m);
        SetSceneState(14);
      } else {
        SetSceneState(12);
      }
      CounterState.active = 0;
      FinishPlan(m);
      ++MonsterTurnIndex;
      if (Active(MonsterTurnIndex)) FollowMonsterWithCamera(MonsterTurnIndex);
      return;
    }
    FinishPlan(m);
    // StartNextMonster has moved MonsterTurnIndex to the monster it began, which the next pass
    // then runs.
    if (!StartNextMonster(m)) {
      EndMonsterPhase();
      return;
    }
  }
  ErrorPrint("the monster phase went round without an end\n");
  EndMonsterPhase();
}

}  // namespace

void RunMonsterActions() {
  switch (GetSceneState()) {
    case 5:
      PhaseTimed = 0;
      for (int m = 0; m < kMonsterCount; ++m) {
        if (!Monsters[m].active) continue;
        // Walking monsters advance together, each on its own counter. Clearing the counter of the
        // others makes their next walk begin at 0.
        if (Monsters[m].action == kPlanMove)
          StepMonsterMove(m);
        else
          MonsterStepCounter[m] = 0;
      }
      SetSceneState(4);
      break;
    case 7:
      PhaseTimed = 0;
      RunStepPhaseAttacker();
      break;
    case 13:
      RunMonsterPhase();
      break;
    default:
      ErrorPrint("それはおかしい\n");
      break;
  }
}

int StepMonsterMove(int m) {
  if (!Active(m)) return 2;
  MonsterRecord& r = Monsters[m];
  r.action = kPlanMove;
  const int d = r.direction & 7;
  const int dx = kDirDx[d], dy = kDirDy[d];
  int32_t& counter = MonsterStepCounter[m];
  const DungeonViewRecord& v = DungeonView;
  // Far outside the view the whole step of 4 units is taken at once: with scrollX 100, x 95 or 141
  // jumps and 96 to 140 is animated. Testing only at counter 0 keeps a half-finished step from
  // being added to a full one.
  if (counter == 0 && (r.x < v.scrollX - 4 || r.x > v.scrollX + 40 || r.y < v.scrollY - 4 || r.y > v.scrollY + 32)) {
    r.x += 4 * dx;
    r.y += 4 * dy;
    r.offsetX = r.offsetY = 0;
    r.action = 0;
    FinishPlan(m);
    return 2;
  }
  r.offsetX = 8 * dx;
  r.offsetY = 8 * dy;
  // At a steady 8 a frame, the first frame shows an offset of 8 pixels and the second moves one
  // unit and clears it; 8 frames make 64, or 4 units. While the leader runs, 16 a frame does it in
  // 4.
  counter += LeaderRunning() ? 16 : 8;
  if (counter % 16 == 0) {
    if (dx) {
      r.x += dx;
      r.offsetX = 0;
    }
    if (dy) {
      r.y += dy;
      r.offsetY = 0;
    }
  }
  if (counter <= 63) return 0;
  counter = 0;
  r.action = 0;
  FinishPlan(m);
  return 2;
}

int RunMonsterTechKind0(int m) { return RunTechOnly(m); }
int RunMonsterTechKind7(int m) { return RunTechOnly(m); }
int RunMonsterTechKind8(int m) { return RunTechOnly(m); }

int RunMonsterAttack(int m) {
  // Target -1 comes from a confused monster's blow into the air: the attack then runs without a
  // technique and UpdateAttack tells its end. With a target, the technique's engine does. The
  // plan's target must therefore stay the same while the action runs.
  const bool withTarget = MonsterPlan[m].target != -1;
  if (!MonsterActionStarted) {
    if (!withTarget) {
      BeginAttack(Side(m), m, 1, 1, 0);
      MonsterActionStarted = 1;
      return 0;
    }
    if (!StartPlannedTech(m, true)) {
      FinishAction(m);
      return 1;
    }
    const MonsterTech* t = GetMonsterTechRecord(GetRunningActionNo(m));
    BeginAttack(Side(m), m, 1, 1, t ? t->element : 0);
    MonsterActionStarted = 1;
    return 0;
  }
  if (withTarget ? !EndMonsterTech() : !UpdateAttack()) return 0;
  FinishAction(m);
  return 1;
}

int RunMonsterRangedTech(int m) {
  if (MonsterActionStarted) {
    if (!EndMonsterTech()) return 0;
    FinishAction(m);
    return 1;
  }
  if (!StartPlannedTech(m, false)) {
    FinishAction(m);
    return 1;
  }
  const int n = GetRunningActionNo(m);
  int kind = 3, reach = 4, element = 0;
  if (const MonsterTech* t = n < 130 ? GetMonsterTechRecord(n) : nullptr) {
    int flags = t->projectileFlags;
    if (flags > 3) {
      ErrorPrint("%s: technique %d: projectile flags %d, taken as 3\n", kMonsterTechFile, n, flags);
      flags = 3;
    }
    // Flags 0, 1, 2 and 3 give the attack kinds 3, 7, 11 and 15. Without a technique record the
    // defaults 3, 4 and 0 above stand.
    kind = flags * 4 + 3;
    const int record = n - 40;
    // Records 57 to 61 and 63, which are actions 97 to 101 and 103, reach 2 further than their
    // table range.
    reach = t->range + ((record >= 57 && record <= 61) || record == 63 ? 2 : 0);
    element = t->element;
  } else if (n >= 130) {
    ErrorPrint("monster %d: spell action %d as a ranged technique\n", m, n);
  }
  if (MonsterPlan[m].executionKind != 10) BeginAttack(Side(m), m, kind, reach, element);
  MonsterActionStarted = 1;
  return 0;
}

int ShowMonsterTechName(int m) {
  if (!MonsterActionStarted) {
    const int n = CheckedActionNo(m);
    if (n < 0) {
      FinishAction(m);
      return 1;
    }
    const MonsterTech* t = GetMonsterTechRecord(n);
    if (t) DebugPrint("%.18s\n", t->name);
    StartMonsterTech(m, n);
    AddMonsterTechTarget(MonsterPlan[m].target);
    TechAnimeShown = t && t->animation ? 1 : 0;
    if (TechAnimeShown) {
      int x = 0, y = 0;
      GetMonsterScreenPos(m, &x, &y);
      SPR_DeleteSpriteAnime(kMonsterTechSprite);
      SPR_SetSpriteAnime(kMonsterTechSprite, x, y, kMonsterTechAnimeSlot, 0);
      SPR_SetSpriteAnimeFlags(kMonsterTechSprite, kEndDelete);
      SPR_SetSpriteAnimeLayer(kMonsterTechSprite, 255);
    }
    TechPulse = {0, 0, 0};
    NamedTechTicks = 0;
    MonsterActionStarted = 1;
    return 0;
  }
  TechPulseRecord& p = TechPulse;
  // Green rises from 100 in steps of 4 to 164 and falls back, 32 frames in all; the last one
  // restores 100 and sets bit 1. The animation is watched separately, and the action waits for
  // both bits.
  if (!(p.done & 2)) {
    SetScreenTint(100, 100 + 4 * p.step, 100);
    if (p.direction == 0) {
      if (++p.step >= 16) p.direction = 1;
    } else if (--p.step <= 0) {
      p.step = 0;
      p.direction = -1;
      p.done |= 2;
      SetScreenTint(100, 100, 100);
    }
  }
  if (!(p.done & 1)) {
    if (IsSpriteAnimeDone(TechAnimeShown ? kMonsterTechSprite : kMonsterSpriteAnime + m)) {
      p.done |= 1;
    } else if (++NamedTechTicks >= kMaxMonsterTechTicks) {
      ErrorPrint("monster %d: the animation of technique %d has not ended after %d ticks: it is taken as ended\n", m,
                 GetRunningActionNo(m), kMaxMonsterTechTicks);
      p.done |= 1;
    }
  }
  if (p.done != 3) return 0;
  // The technique's engine is ended too, or no later monster technique could start.
  if (!EndMonsterTech()) return 0;
  // Reached once per action, after animation, pulse and engine have ended; FinishAction then
  // clears MonsterActionStarted.
  ApplyMonsterTechEffect();
  TechPulse = {0, -1, 0};
  SPR_DeleteSpriteAnime(kMonsterTechSprite);
  SPR_FreeMsa(kMonsterTechAnimeSlot, 0);
  TechAnimeShown = 0;
  FinishAction(m);
  return 1;
}

int RunMonsterExecution(int m) {
  if (!Valid(m)) return 1;
  const uint32_t kind = MonsterPlan[m].executionKind;
  switch (kind) {
    case 0: return RunMonsterTechKind0(m);
    case 1: case 4: case 5: case 11: return RunMonsterAttack(m);
    case 2: case 3: case 10: return RunMonsterRangedTech(m);
    case 7: return RunMonsterTechKind7(m);
    case 8: return RunMonsterTechKind8(m);
    case 9: return ShowMonsterTechName(m);
    // A cleared plan's kind 0xFFFFFFFF lands here too. Reporting the action as finished keeps the
    // turn from waiting on it for good.
    default:
      ErrorPrint("monster %d: execution kind %u has no routine, the action ends\n", m, kind);
      FinishAction(m);
      return 1;
  }
}

int GetRunningActionNo(int m) {
  if (!Active(m)) return -1;
  const int slot = Monsters[m].actionSlot;
  if (slot < 0 || slot > 3) {
    ErrorPrint("monster %d: running action slot %d outside 0-3\n", m, slot);
    return -1;
  }
  const MonsterData* d = GetMonsterKindData(m);
  return d ? d->actions[slot] : -1;
}

int CheckCounterStance(int x, int y, int resumeState) {
  CounterState.active = 0;
  // FindMemberAtCell gives the field slot plus 1, and 0 for an empty cell. CounterState was
  // cleared first, so a failed test leaves no old counter behind.
  const int found = FindMemberAtCell(x, y);
  if (found <= 0 || found > kFieldSlots) return 0;
  const int slot = found - 1;
  if (!GetStatus(kWhoCharacter, static_cast<int>(FieldParty[slot].character), kCounterStatus)) return 0;
  // Rolls of 51 to 99 counter, 49 in 100.
  if (platform::RandomMod(100) <= 50) return 0;
  CounterState = {1, kCounterStatus, static_cast<uint32_t>(slot), static_cast<uint32_t>(resumeState)};
  return 1;
}

void LoadActionParts(int m) {
  if (!Active(m)) return;
  const int n = GetRunningActionNo(m);
  switch (GetMonsterActionCategory(n)) {
    case 1:
      LoadMonsterParts(m, 1);
      break;
    case 2:
      LoadMonsterParts(m, 2);
      break;
    case 3:
      LoadMonsterParts(m, 2);
      LoadMonsterTechAnimation(n);
      break;
    default:
      ErrorPrint("monster %d: action %d is not in the action table\n", m, n);
      break;
  }
}

void LoadMonsterTechAnimation(int number) {
  const MonsterTech* t = GetMonsterTechRecord(number);
  if (!t) {
    ErrorPrint("%s: technique %d is not in the table (its animation)\n", kMonsterTechFile, number);
    return;
  }
  if (!t->animation) return;
  char name[24];
  // Animation numbers in the table start at 1, with 0 for none, while file names start at 0:
  // animation 5 loads tec00490.msa.
  std::snprintf(name, sizeof name, "tec%03d%1d%1d.msa", t->animation - 1, 9, 0);
  SPR_FreeMsa(kMonsterTechAnimeSlot, 0);
  if (!SPR_LoadMsa("grpdata.pac", name, kMonsterTechAnimeSlot, kMonsterTechFirstGraphic, kMonsterTechGraphicEnd))
    ErrorPrint("%s: technique %d: animation %s could not be loaded\n", kMonsterTechFile, number, name);
}

void FollowMonsterWithCamera(int m) {
  if (!IsMonsterRace() || !Active(m)) return;
  int x = 0, y = 0;
  GetMonsterScreenPos(m, &x, &y);
  // The view jumps only when the monster is near or past the screen's edge. A monster at cell
  // position (100, 60) then gets the view position (84, 47).
  if (x < 96 || x > 544 || y < 80 || y > 400) SetViewPos(Monsters[m].x - 16, Monsters[m].y - 13);
}

}  // namespace kt
