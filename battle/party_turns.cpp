/*
 * Runs the party's side of a tactical turn as a scene-state machine. FieldCommand starts what the
 * current state asks for (a turn on the spot, a step, an action or a counter attack) and
 * FieldExecute advances it call by call until a result moves the scene on. Steps pass from
 * CheckStepCell and StartPartyStep to MovePartyStep, while EndPartyStep keeps its own count to
 * finish them. ActingMember and ActedFlags decide whose turn it is and when the phase ends. The
 * last functions locate members on the map and pose and draw their sprites.
 */
#include "battle/party_turns.h"

#include <cstdlib>
#include <initializer_list>

#include "battle/combat_fx.h"
#include "battle/monster_actions.h"
#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/magic_cast.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/field_render.h"
#include "maps/map_file.h"
#include "maps/trap_effects.h"
#include "techniques/party_tech.h"

namespace kt {

// Field slot of the member whose turn it is. -1 means nobody is chosen yet, which ActingSlot reads
// as the leader's slot 0.
int32_t ActingMember = -1;
// One flag per field slot, set when that member's turn is used up and cleared when the phase ends
// or a new one begins.
uint32_t ActedFlags[3] = {};
// The direction in here is stored plus one: 0 means no step is wanted, 1-8 mean directions 0-7.
// Readers subtract 1 before indexing the direction tables.
RequestedStepRecord RequestedStep = {};
int32_t AttackKind = -1;
int32_t AttackTarget = -1;
// Lowered at the start of each EndPartyStep call and raised only by the call that completes a
// step.
uint32_t StepDamageFlag = 0;

namespace {

// A step crosses one block of 4 cells at 16 sub-units each. Walking adds 8 per tick and takes 8
// ticks, running adds 16 and takes 4.
constexpr int kStepUnits = 64;      // sub-units of one step
constexpr int kHealingAccessory = 442;
constexpr int kSweepWeapon = 187;
constexpr int kStatusIconAnime = 486;  // + field slot

// Set once an action is over. FieldExecute then does nothing else until the camera has stopped,
// and only afterwards picks the next scene.
uint32_t WaitingForCamera = 0;
// One flag for each weapon attack kind, telling RunWeaponAttack whether the attack has already
// been begun.
uint32_t MeleeStarted = 0, PierceStarted = 0, BowStarted = 0;
// EndPartyStep's own count of the step, kept apart from StepTotal, which AdvancePartyStep uses.
int32_t EndStepCounter = 0;
int32_t StepCounterX = 0, StepCounterY = 0;        // leader and member 1
int32_t Member2CounterX = 0, Member2CounterY = 0;  // member 2
int32_t StepTotal = 0;
int32_t HalfStepCounter = 0;
// Multiplier on member 2's speed: 1 normally, 2 when it has to cover two blocks during one step of
// the leader.
int32_t FollowMode = 1;
// Set for a follower that already stands on its goal, so that MoveFollowerAxis leaves it there.
uint32_t StoppedFlags[3] = {};
// Frames of lunge shown so far, by character and not by field slot. It indexes the push tables in
// UpdatePartySprites.
uint8_t LungeCounter[kPlayableCount] = {};

// The character record walking in a field slot, null for an empty slot.
CharacterRecord* Member(int slot) {
  if (slot < 0 || slot >= kFieldSlots || !FieldParty[slot].active) return nullptr;
  return FindCharacter(static_cast<int>(FieldParty[slot].character));
}

int MemberCharacter(int slot) {
  return Member(slot) ? static_cast<int>(FieldParty[slot].character) : -1;
}

int ActingSlot() { return ActingMember < 0 ? 0 : ActingMember; }

// Rounds a cell coordinate down to its block of 4, so 12 to 15 all give 12. Clearing the low bits
// rounds negatives down too: -1 gives -4.
int Key(int v) { return v & ~3; }

bool Walking(const CharacterRecord* r) { return r && (r->action == 4 || r->action == 5); }

// Any one of the three statuses is enough. CheckPartyWipe is narrower and looks at 206 alone.
bool Helpless(int character) {
  for (int id : {201, 202, 206})
    if (GetStatus(kWhoCharacter, character, id)) return true;
  return false;
}

// The direction whose step is (dx, dy) with each of -1, 0, 1; -1 for (0, 0).
int DirectionOf(int dx, int dy) {
  for (int d = 0; d < 8; ++d)
    if (kDirDx[d] == dx && kDirDy[d] == dy) return d;
  return -1;
}

void CameraBetween(const CharacterRecord* from, const CharacterRecord* to) {
  if (!from || !to) return;
  // Cells become pixels at 16 each, so members one block apart scroll the view by 64.
  RequestCameraScroll((to->x - from->x) * 16, (to->y - from->y) * 16);
}

void ClearActed() {
  for (uint32_t& f : ActedFlags) f = 0;
}

// The weapon of a character: its record (the empty record without one, with a report for an id
// the table does not hold) and its id.
int ReadWeapon(const CharacterRecord& c, ItemRecord* item) {
  const int id = c.equipment[kWeaponSlot];
  if (id > 0 && static_cast<uint32_t>(id) >= ItemCount)
    ErrorPrint("weapon %d is not in the item table; no weapon is used\n", id);
  GetItemData(id, item);
  return id;
}

// The attack kind of a weapon type; types outside the classes attack as melee.
int WeaponClass(uint32_t type) {
  switch (type) {
    case 0: case 6: case 7: case 8: case 11: case 12: case 13: case 16:
      return kAttackMelee;
    case 14: case 15: case 17:
      return kAttackPierce;
    case 9: case 10: case 18:
      return kAttackBow;
    default:
      ErrorPrint("weapon type %u has no attack class; it strikes as a melee weapon\n", type);
      return kAttackMelee;
  }
}

// Step 3 of an action: the weapon attack begins; boss battles skip the test for a target.
void BeginWeaponAction(int slot, bool testTarget) {
  CharacterRecord* c = Member(slot);
  if (!c) return;
  ResetCombat();
  c->action = 8;
  ItemRecord weapon;
  ReadWeapon(*c, &weapon);
  AttackKind = WeaponClass(weapon.type);
  if (weapon.type == 9) SPR_SetSpriteAnimeFlags(slot, 2);
  LoadMemberActionAnime(slot, 1);
  // Cleared before the early return, so a counter attack or a boss battle never starts with the
  // previous action's target.
  AttackTarget = -1;
  if (!testTarget || IsBossBattle()) return;
  const int d = c->direction & 7;
  // Melee probes one block ahead and pierce two, nearest first; a bow probes none. A pierce from x
  // 20 with dx 1 looks at x 24, then 28.
  const int cells = AttackKind == kAttackMelee ? 1 : AttackKind == kAttackPierce ? 2 : 0;
  if (cells == 0) return;
  for (int n = 1; n <= cells && AttackTarget < 0; ++n)
    AttackTarget = FindMonsterAtCell(-1, c->x + kDirDx[d] * 4 * n, c->y + kDirDy[d] * 4 * n);
  // With no monster in reach the action becomes 9 instead of 8. UpdatePartySprites lunges for
  // both.
  if (AttackTarget < 0) c->action = 9;
}

// The one-action statuses that become stance bits once the action is done.
void ConvertOneActionStatuses(int character) {
  // All six stance bits go first, so a stance from an earlier action lasts no longer than the end
  // of this one.
  ClearStanceBits(character, 0x3F);
  // The position in this list is the stance bit: status 8 stands at index 3 and so becomes bit 3.
  static constexpr int kOneAction[6] = {0, 1, 7, 8, 9, 10};
  for (int bit = 0; bit < 6; ++bit) {
    if (!GetStatus(kWhoCharacter, character, kOneAction[bit])) continue;
    SetStatus(kWhoCharacter, character, kOneAction[bit], 0, 0);
    SetStatus(kWhoCharacter, character, kStatusStance, bit, 1);
  }
}

// Gives 1 when the action is over and 0 while it runs; FieldExecute also handles 2, which returns
// to scene 0 without using up the turn.
int RunActionKind() {
  switch (AttackKind) {
    case kAttackPierce: return RunPierceAttack();
    case kAttackBow: return RunBowAttack();
    case kAttackSpell: return EndMagicCast();
    case kAttackTech: return EndTech();
    default: return RunMeleeAttack();
  }
}

// One weapon attack of the acting member: begun on the first call, then run until it ends.
int RunWeaponAttack(uint32_t& started, int kind, int reach, int element) {
  // The first call only begins the attack and answers 0; UpdateAttack runs from the second call
  // on. The flag is lowered at the end so that the next attack begins afresh.
  if (!started) {
    BeginAttack(kSideMember, MemberCharacter(ActingSlot()), kind, reach, element);
    started = 1;
    return 0;
  }
  if (!UpdateAttack()) return 0;
  started = 0;
  return 1;
}

bool ActingWeapon(ItemRecord* item, int* id) {
  const CharacterRecord* c = Member(ActingSlot());
  // Without an acting member the record is zeroed and the id is 0, so callers that ignore the
  // result still read defined values.
  if (!c) {
    *item = {};
    *id = 0;
    return false;
  }
  *id = ReadWeapon(*c, item);
  return true;
}

// Follower movement along one axis: a cell for each 16 sub-units.
void MoveFollowerAxis(CharacterRecord* m, bool stopped, bool xAxis) {
  if (!m || stopped) return;
  const int d = m->direction & 7;
  if (xAxis) {
    // The cell moves along the direction MovePartyStep set this tick, and the half-cell pixel
    // offset is dropped because the new cell now accounts for it.
    m->x = static_cast<int16_t>(m->x + kDirDx[d]);
    m->offsetX = 0;
  } else {
    m->y = static_cast<int16_t>(m->y + kDirDy[d]);
    m->offsetY = 0;
  }
}

// Follows the member's own action, so a follower that was not set walking contributes 0 and its
// counters stand still.
int MemberSpeed(const CharacterRecord* r) {
  if (!r) return 0;
  return r->action == 4 ? 8 : r->action == 5 ? 16 : 0;
}

}  // namespace

void EndPartyPhase() {
  SetSceneState(12);
  ClearActed();
  ActingMember = -1;
  RequestedStep = {};
}

// The party is lost in either of two ways: every active field member has status 206, or no used
// roster slot holds a character whose action is below dying. The first looks at the field only,
// the second at the whole roster. With no active field slot the first test holds as well.
int CheckPartyWipe() {
  bool allHelpless = true;
  for (const FieldPartySlot& f : FieldParty)
    if (f.active && !GetStatus(kWhoCharacter, static_cast<int>(f.character), 206)) allHelpless = false;
  bool allFallen = true;
  for (const RosterSlot& slot : Roster) {
    if (!slot.used) continue;
    const CharacterRecord* r = FindCharacter(static_cast<int>(slot.character));
    if (r && r->action < kActionDying) allFallen = false;
  }
  if (!allHelpless && !allFallen) return 0;
  SetSceneState(30);
  return 1;
}

// Unlike EndPartyPhase this leaves the requested step as it is.
void BeginPartyTurn(int state) {
  SetSceneState(state);
  ClearActed();
  ActingMember = -1;
}

void FieldCommand() {
  switch (GetSceneState()) {
    case 1: {
      if (!RequestedStep.turnOnly) return;
      const int slot = ActingSlot();
      CharacterRecord* c = Member(slot);
      if (c) {
        c->action = 3;
        if (RequestedStep.direction > 0) FaceDirection(MemberCharacter(slot), RequestedStep.direction - 1);
        c->action = 0;
      }
      RequestedStep.direction = 0;
      SetSceneState(0);
      return;
    }
    case 2: {
      CharacterRecord* leader = Member(0);
      // The leader must be standing, so a request made during a step cannot start a second one on
      // top of it.
      if (!leader || leader->action != 0 || RequestedStep.direction <= 0) return;
      const int d = (RequestedStep.direction - 1) & 7;
      switch (CheckStepCell()) {
        case 0:
          StartPartyStep(d, static_cast<int>(RequestedStep.run));
          SetSceneState(3);
          break;
        // CheckStepCell has already set scene 17 or 18 for the stairs, so the scene must not be
        // overwritten with 3 here.
        case 3:
          StartPartyStep(d, static_cast<int>(RequestedStep.run));
          break;
        // A blocked step still turns the leader. The request is cleared so that the same step is
        // not tried again.
        default:
          SetSceneState(0);
          FaceDirection(MemberCharacter(0), d);
          for (int s = 0; s < kFieldSlots; ++s)
            if (CharacterRecord* m = Member(s)) m->action = 0;
          RequestedStep.direction = 0;
          break;
      }
      return;
    }
    case 9: {
      if (ActingMember < 0) ActingMember = 0;
      const int slot = ActingMember;
      CharacterRecord* c = Member(slot);
      if (!c) {
        ErrorPrint("an action for the empty field slot %d\n", slot);
        SetSceneState(0);
        return;
      }
      // A running technique comes before a cast, and a cast before the weapon. The AttackKind
      // chosen here is what RunActionKind dispatches on during scene 10.
      if (IsTechRunning()) {
        c->action = 20;
        AttackKind = kAttackTech;
      } else if (GetCastState() != 0) {
        c->action = 17;
        LoadMemberActionAnime(slot, 1);
        AttackKind = kAttackSpell;
        SPR_SetSpriteAnimeFlags(slot, 2);
      } else {
        BeginWeaponAction(slot, true);
      }
      c->hitReaction = 0;
      SPR_RestartSpriteAnime(slot);
      SetSceneState(10);
      return;
    }
    case 14: {
      const int slot = static_cast<int>(CounterState.fieldSlot);
      if (!Member(slot)) {
        ErrorPrint("a counter attack for the empty field slot %d\n", slot);
        SetSceneState(static_cast<int>(CounterState.resumeState));
        return;
      }
      ActingMember = slot;
      // No target test for a counter: the action stays 8 and AttackTarget stays -1.
      BeginWeaponAction(slot, false);
      SetSceneState(15);
      return;
    }
    default:
      return;
  }
}

void FieldExecute() {
  const int scene = GetSceneState();
  if (WaitingForCamera) {
    if (scene != 10 || IsCameraScrolling()) return;
    // Members who cannot act were marked as acted by NextActingMember, so they count as finished
    // here unless the search stopped before reaching them.
    bool someoneLeft = false;
    for (int s = 0; s < kFieldSlots; ++s)
      if (Member(s) && !ActedFlags[s]) someoneLeft = true;
    if (someoneLeft) {
      SetSceneState(0);
    } else {
      SetSceneState(12);
      ClearActed();
      ActingMember = -1;
    }
    WaitingForCamera = 0;
    return;
  }
  switch (scene) {
    case 4:
      MovePartyStep();
      SetSceneState(5);
      return;
    case 10: {
      const int slot = ActingSlot();
      const int r = RunActionKind();
      if (r == 1) {
        const int c = MemberCharacter(slot);
        if (c >= 0) ConvertOneActionStatuses(c);
        // An action that ended the battle left the scene state its reset set, with a fresh turn.
        if (GetSceneState() != 10) return;
        // The flag must be set before NextActingMember, which sends the camera back to the leader
        // only if the current member has acted. The scroll it requests is what WaitingForCamera
        // then waits for.
        ActedFlags[slot] = 1;
        NextActingMember();
        WaitingForCamera = 1;
      } else if (r == 2) {
        SetSceneState(0);
      }
      return;
    }
    case 15: {
      if (AttackKind < kAttackMelee || AttackKind > kAttackBow) return;
      // A counter leaves ActedFlags alone, so it costs the member no turn. If the attack itself
      // changed the scene, that scene is kept.
      if (RunActionKind() == 1 && GetSceneState() == 15) {
        SetSceneState(static_cast<int>(CounterState.resumeState));
        ActingMember = -1;
      }
      return;
    }
    // Stair steps keep their scene while moving; EndPartyStep turns it into 22 once the step is
    // complete.
    case 17:
    case 18:
      MovePartyStep();
      return;
    default:
      return;
  }
}

int RunMeleeAttack() {
  ItemRecord weapon;
  int id = 0;
  ActingWeapon(&weapon, &id);
  return RunWeaponAttack(MeleeStarted, id == kSweepWeapon ? 16 : 1, 1, weapon.attribute);
}

int RunPierceAttack() {
  ItemRecord weapon;
  int id = 0;
  ActingWeapon(&weapon, &id);
  return RunWeaponAttack(PierceStarted, 2, 2, weapon.attribute);
}

int RunBowAttack() {
  ItemRecord weapon;
  int id = 0;
  ActingWeapon(&weapon, &id);
  int flags = weapon.values[3];
  if (flags > 3) {
    ErrorPrint("weapon %d: projectile flags %d, taken as 3\n", id, flags);
    flags = 3;
  }
  // The low two bits are set for a bow, the projectile flags go into bits 2 and 3, and weapon type
  // 9 also sets bit 3. Flags 1 give 3 | 4 = 7, or 15 with type 9. The cap at 3 keeps the flags
  // within those two bits.
  const int kind = 3 | flags * 4 | (weapon.type == 9 ? 8 : 0);
  const int c = MemberCharacter(ActingSlot());
  int reach = weapon.values[2];
  // The two bonuses do not add up: status 15 wins over 14. A reach of 5 becomes 7 with status 15
  // and 6 with status 14 alone.
  if (c >= 0 && GetStatus(kWhoCharacter, c, 15))
    reach += 2;
  else if (c >= 0 && GetStatus(kWhoCharacter, c, 14))
    reach += 1;
  return RunWeaponAttack(BowStarted, kind, reach, weapon.attribute);
}

// Answers 0 for a free block, 1 blocked, 2 a monster, 3 stairs. It is not a pure test: for stairs
// it also sets the scene and the pending floor change.
int CheckStepCell() {
  const CharacterRecord* leader = Member(0);
  if (!leader || RequestedStep.direction <= 0) return 1;
  const int d = (RequestedStep.direction - 1) & 7;
  const int dx = kDirDx[d], dy = kDirDy[d];
  const int kx = Key(leader->x), ky = Key(leader->y);
  const int tx = kx + dx * 4, ty = ky + dy * 4;
  int r = 0;
  // The last matching test wins. Attribute 0x40 replaces the monster result, and 0x80 resets it to
  // 0, leaving the decision to the checks below.
  if (FindMonsterAtCell(-1, tx, ty) >= 0) r = 2;
  if (TestMapAttrAll(0x40, tx, ty)) r = 1;
  if (TestMapAttrAll(0x80, tx, ty)) r = 0;
  if (r == 0) {
    const uint8_t a = GetMapAttr(tx, ty);
    const bool upward = d == 3 || d == 4 || d == 5;
    int stairs = 0;
    if (GetDungeonNo() == 20) {
      if (upward && (a & 0x04)) stairs = 17;
      // Direction 3 belongs to both sets, and this later test makes it 18.
      if ((d == 1 || d == 2 || d == 3) && (a & 0x04)) stairs = 18;
    } else if (upward) {
      if (a & 0x10) stairs = 17;
      else if (a & 0x20) stairs = 18;
    }
    // Stairs must be settled before the 0x0F test, because in dungeon 20 the stair bit 0x04 is
    // part of that mask and would block the step.
    if (stairs) {
      SetSceneState(stairs);
      SetPendingFloorChange(stairs);
      return 3;
    }
    if (a & 0x0F) r = 1;
    // A diagonal step may not cut a corner. Going from block (12, 12) to (16, 16), both (16, 12)
    // and (12, 16) must be free of the 0x05 bits.
    if (r == 0 && dx != 0 && dy != 0 &&
        ((GetMapAttr(kx + dx * 4, ky) & 0x05) || (GetMapAttr(kx, ky + dy * 4) & 0x05)))
      r = 1;
  }
  if (r == 0) {
    const DungeonViewRecord& v = DungeonView;
    // The view scrolls with the leader, so a step is refused when the view is at its limit on that
    // side. On a map 100 wide, steps to the right stop once scrollX exceeds 81.
    if ((dx < 0 && v.scrollX < 1) || (dx > 0 && v.scrollX > MapSize.width - 19) ||
        (dy < 0 && v.scrollY < 1) || (dy > 0 && v.scrollY > MapSize.height - 15))
      r = 1;
  }
  return r;
}

void StartPartyStep(int direction, int run) {
  CharacterRecord* leader = Member(0);
  if (!leader) return;
  const int d = direction & 7;
  leader->action = static_cast<int16_t>(run ? 5 : 4);
  leader->direction = static_cast<int16_t>(d);
  CharacterRecord* m1 = Member(1);
  if (!m1) return;
  // Member 1 heads for the cell the leader is about to leave. This has to be stored before the
  // leader's position changes.
  FollowerTrail[1] = {leader->x, leader->y, leader->x, leader->y};
  m1->action = leader->action;
  // Works for a neighbouring block only. At distance 0 or two blocks and more DirectionOf gives -1
  // and the old direction stays.
  const int f1 = DirectionOf((leader->x - m1->x) / 4, (leader->y - m1->y) / 4);
  if (f1 >= 0) m1->direction = static_cast<int16_t>(f1);
  FollowMode = 1;
  CharacterRecord* m2 = Member(2);
  if (!m2) return;
  const int tx = leader->x + kDirDx[d] * 4, ty = leader->y + kDirDy[d] * 4;
  // The leader is stepping onto member 1's block, so those two change places. Member 2 gets its
  // own position as goal and no walking action, and stays put.
  if (tx == m1->x && ty == m1->y) {
    FollowerTrail[2].toX = m2->x;
    FollowerTrail[2].toY = m2->y;
    return;
  }
  FollowerTrail[2] = {m1->x, m1->y, m1->x, m1->y};
  m2->action = leader->action;
  // Member 2 is more than a block behind, so it moves at double speed. It heads for the leader's
  // old cell first and for member 1's old cell in the second half.
  if (std::abs(m1->x - m2->x) > 4 || std::abs(m1->y - m2->y) > 4) {
    FollowMode = 2;
    FollowerTrail[2].toX = leader->x;
    FollowerTrail[2].toY = leader->y;
  }
}

void MovePartyStep() {
  CharacterRecord* leader = Member(0);
  if (!leader || RequestedStep.direction <= 0) return;
  const int d = (RequestedStep.direction - 1) & 7;
  const int speed = leader->action == 5 ? 16 : 8;
  ScrollView(kDirDx[d] * speed, kDirDy[d] * speed);
  leader->direction = static_cast<int16_t>(d);
  // Half a cell of 16 pixels. On a walk the first tick shows this offset and the second enters the
  // next cell and clears it. On a run every tick enters a cell, so the offset is cleared at once.
  leader->offsetX = static_cast<int16_t>(kDirDx[d] * 8);
  leader->offsetY = static_cast<int16_t>(kDirDy[d] * 8);
  StoppedFlags[0] = 0;
  for (int s = 1; s < kFieldSlots; ++s) {
    CharacterRecord* m = Member(s);
    if (!m) continue;
    int t = GetTrailDirection(s, 1);
    // On a walk the counter stands at 24 on the fourth tick, and 24 + 8 = 32 switches the goal
    // from that tick on. On a run it switches on the second tick.
    if (s == 2 && FollowMode == 2 && HalfStepCounter + speed > 31) t = GetTrailDirection(s, 2);
    if (t < 0) {
      StoppedFlags[s] = 1;
      continue;
    }
    StoppedFlags[s] = 0;
    m->direction = static_cast<int16_t>(t);
    m->offsetX = static_cast<int16_t>(kDirDx[t] * 8);
    m->offsetY = static_cast<int16_t>(kDirDy[t] * 8);
  }
  HalfStepCounter += speed;
  if (HalfStepCounter > 63) HalfStepCounter = 0;
  AdvancePartyStep(speed);
}

void AdvancePartyStep(int speed) {
  CharacterRecord* leader = Member(0);
  if (!leader || RequestedStep.direction <= 0) return;
  const int d = (RequestedStep.direction - 1) & 7;
  CharacterRecord* m1 = Member(1);
  CharacterRecord* m2 = Member(2);
  // Both axes count even on a straight step; the direction table adds 0 on the axis that does not
  // move.
  StepCounterX += speed;
  StepCounterY += speed;
  const int speed2 = FollowMode * MemberSpeed(m2);
  Member2CounterX += speed2;
  Member2CounterY += speed2;
  bool passed = false;
  if (StepCounterX > 15) {
    leader->x = static_cast<int16_t>(leader->x + kDirDx[d]);
    // The view moves by the same cell as the leader, which keeps the leader in place on the
    // screen.
    DungeonView.scrollX += kDirDx[d];
    leader->offsetX = 0;
    StepCounterX -= 16;
    MoveFollowerAxis(m1, StoppedFlags[1] != 0, true);
    passed = passed || kDirDx[d] != 0;
  }
  if (StepCounterY > 15) {
    leader->y = static_cast<int16_t>(leader->y + kDirDy[d]);
    DungeonView.scrollY += kDirDy[d];
    leader->offsetY = 0;
    StepCounterY -= 16;
    MoveFollowerAxis(m1, StoppedFlags[1] != 0, false);
    passed = passed || kDirDy[d] != 0;
  }
  // Running in follow mode 2 adds 2 x 16 = 32 in one tick, which is two cells, hence up to two
  // passes.
  for (int n = 0; n < 2 && Member2CounterX > 15; ++n) {
    MoveFollowerAxis(m2, StoppedFlags[2] != 0, true);
    Member2CounterX -= 16;
  }
  for (int n = 0; n < 2 && Member2CounterY > 15; ++n) {
    MoveFollowerAxis(m2, StoppedFlags[2] != 0, false);
    Member2CounterY -= 16;
  }
  if (passed) RedrawScrolledEdges(d);
  StepTotal += speed;
  // 64 sub-units complete the step. Clearing the request stops MovePartyStep from going further.
  if (StepTotal > kStepUnits - 1) {
    RequestedStep.direction = 0;
    StepTotal = 0;
  }
}

// Which 2 selects the from point, anything else the to point. -1 means the member is on the goal,
// the slot is empty or it is the leader's.
int GetTrailDirection(int slot, int which) {
  const CharacterRecord* m = Member(slot);
  if (!m || slot < 1) return -1;
  const FollowerTrailRecord& t = FollowerTrail[slot];
  const int gx = which == 2 ? t.fromX : t.toX, gy = which == 2 ? t.fromY : t.toY;
  int d = -1;
  // The x test picks a side and the y tests bend it into a diagonal. A member at (20, 20) with
  // goal (16, 24) gets 2 from x, then 1 from y.
  if (m->x > gx) d = 2;
  if (m->x < gx) d = 6;
  if (m->y < gy) d = d == 2 ? 1 : d == 6 ? 7 : 0;
  if (m->y > gy) d = d == 2 ? 3 : d == 6 ? 5 : 4;
  return d;
}

int GetFollowMode() { return FollowMode; }

// Takes the direction plus one, 0 for none.
void SetStepDirection(int direction) { RequestedStep.direction = direction; }
int GetStepDirection() { return RequestedStep.direction; }
void SetTurnOnly(int flag) { RequestedStep.turnOnly = flag ? 1 : 0; }
void SetRunMode(int flag) { RequestedStep.run = flag ? 1 : 0; }
int GetTurnOnly() { return static_cast<int>(RequestedStep.turnOnly); }
int GetRunMode() { return static_cast<int>(RequestedStep.run); }

// Answers the previous slot so that a caller can put it back.
int SetActingMember(int slot) {
  const int previous = ActingMember;
  ActingMember = slot;
  return previous;
}

int GetActingMember() { return ActingMember; }

void NextActingMember() {
  if (IsCameraScrolling()) return;
  const int current = ActingSlot();
  int found = -1;
  // Tries the other two slots in a circle: from slot 1 first 2, then 0. A member who cannot act is
  // marked as acted, so the phase does not wait for it.
  for (int k = 1; k <= 2 && found < 0; ++k) {
    const int s = (current + k) % kFieldSlots;
    if (!Member(s) || ActedFlags[s]) continue;
    if (CanCharacterAct(MemberCharacter(s)))
      found = s;
    else
      ActedFlags[s] = 1;
  }
  if (found >= 0) {
    CameraBetween(Member(current), Member(found));
    ActingMember = found;
  } else if (ActedFlags[current]) {
    ActingMember = -1;
    CameraBetween(Member(current), Member(0));
  }
}

void FocusFirstAbleMember() {
  for (int s = 0; s < kFieldSlots; ++s) {
    if (!Member(s)) continue;
    if (!Helpless(MemberCharacter(s))) {
      if (s != 0) CameraBetween(Member(0), Member(s));
      return;
    }
    // A helpless member's turn is used up here, which also moves ActingMember on; after the last
    // slot it can end the phase.
    EndMemberTurn();
  }
}

void EndMemberTurn() {
  const int s = ActingSlot();
  ActedFlags[s] = 1;
  const int next = s + 1;
  // After slot 0 or 1 the turn passes straight to the next slot. The flags are consulted only
  // after the last slot: all set ends the phase, otherwise the lowest unset slot gets its turn.
  if (next < kFieldSlots) {
    ActingMember = next;
    SetSceneState(0);
    return;
  }
  if (ActedFlags[0] && ActedFlags[1] && ActedFlags[2]) {
    SetSceneState(12);
    ClearActed();
    ActingMember = -1;
    return;
  }
  for (int k = 0; k < kFieldSlots; ++k) {
    if (ActedFlags[k]) continue;
    ActingMember = k;
    break;
  }
  SetSceneState(0);
}

void SkipPartyTurns() {
  const int s = ActingSlot();
  const CharacterRecord* m = Member(s);
  const CharacterRecord* leader = Member(0);
  // The scroll is requested before EndPartyPhase forgets who was acting.
  if (m && leader && (m->x != leader->x || m->y != leader->y)) CameraBetween(m, leader);
  // Drops stance bits 2 and 3, which ConvertOneActionStatuses makes from statuses 7 and 8, for
  // this member and those after it.
  for (int k = s; k < kFieldSlots; ++k)
    if (Member(k)) ClearStanceBits(MemberCharacter(k), 0x0C);
  EndPartyPhase();
}

int CanAnyFieldMemberAct() {
  for (int s = 0; s < kFieldSlots; ++s)
    if (Member(s) && !Helpless(MemberCharacter(s))) return 1;
  return 0;
}

// Meant to run once per movement tick: it adds the leader's speed to its own counter and does the
// end-of-step work when 64 is reached.
void EndPartyStep() {
  StepDamageFlag = 0;
  CharacterRecord* leader = Member(0);
  if (!Walking(leader)) return;
  EndStepCounter += leader->action == 5 ? 16 : 8;
  if (EndStepCounter <= kStepUnits - 1) return;
  EndStepCounter -= kStepUnits;
  RequestedStep.direction = 0;
  for (int s = 0; s < kFieldSlots; ++s)
    if (CharacterRecord* m = Member(s)) m->action = 0;
  // Read once, so the tests below still see the scene the step was made in after SetSceneState has
  // changed it.
  const int scene = GetSceneState();
  if (scene == 17 || scene == 18) SetSceneState(22);
  if (scene == 4) {
    if (TestMapAttrAll(0x80, Key(leader->x), Key(leader->y)) && StepOnTrap(leader->x, leader->y) == 1) {
      SetSceneState(20);
    } else if (GetSprungTrap() == -1) {
      if (CountMonsterAttackPlans() == 0) {
        SetSceneState(0);
        TickStatusTurns();
      } else {
        SetSceneState(6);
      }
    }
    // Goes through the whole roster, so members outside the field slots also gain 1 HP per step
    // from the accessory.
    for (const RosterSlot& r : Roster) {
      if (!r.used) continue;
      const CharacterRecord* c = FindCharacter(static_cast<int>(r.character));
      if (c && c->equipment[kAccessorySlot] == kHealingAccessory) HealCharacterHP(static_cast<int>(r.character), 1);
    }
    for (int s = 0; s < kFieldSlots; ++s)
      if (Member(s)) ClearStanceBits(MemberCharacter(s), 0x0C);
    CheckDamageFloors();
  }
  StepDamageFlag = 1;
}

// Gives the cell a member is heading for, not always where it is drawn. A walking leader is
// counted one block ahead. Followers are reported at their trail's from point even when standing,
// so the trails must match their positions whenever the party is placed anew.
int GetMemberCell(int slot, int* x, int* y) {
  const CharacterRecord* r = Member(slot);
  if (!r) return 0;
  int cx = r->x, cy = r->y;
  if (slot == 0 && Walking(r)) {
    cx += kDirDx[r->direction & 7] * 4;
    cy += kDirDy[r->direction & 7] * 4;
  } else if (slot > 0) {
    cx = FollowerTrail[slot].fromX;
    cy = FollowerTrail[slot].fromY;
  }
  if (x) *x = cx;
  if (y) *y = cy;
  return 1;
}

int FindMemberAtCell(int x, int y) {
  for (int s = 0; s < kFieldSlots; ++s) {
    int cx = 0, cy = 0;
    if (GetMemberCell(s, &cx, &cy) && Key(cx) == Key(x) && Key(cy) == Key(y)) return s + 1;
  }
  return 0;
}

int FindMemberAt(int x, int y) {
  for (int s = 0; s < kFieldSlots; ++s) {
    const CharacterRecord* r = Member(s);
    // A box 4 cells wide and 5 high around the actual position, whereas FindMemberAtCell compares
    // blocks of the planned one.
    if (r && r->x - 2 <= x && x <= r->x + 1 && r->y - 3 <= y && y <= r->y + 1) return s + 1;
  }
  return 0;
}

// Handles game modes 7 and 4. In other modes, or for an unknown character, the outputs are left
// untouched.
void GetCharScreenPos(int character, int* x, int* y) {
  const CharacterRecord* r = FindCharacter(character);
  if (!r) return;
  int sx = 0, sy = 0;
  if (GetGameMode() == 7) {
    const DungeonViewRecord& v = DungeonView;
    // 16 pixels per cell plus the offset within the cell. At x 30 with scrollX 20 and no offsets
    // this is 10 x 16 + 32 = 192.
    sx = (r->x - v.scrollX) * 16 + r->offsetX - v.pixelX + 32;
    sy = (r->y - v.scrollY) * 16 + r->offsetY - v.pixelY + 16;
  } else if (GetGameMode() == 4) {
    int fx = 0, fy = 0;
    GetFieldScroll(&fx, &fy);
    // Here two position units make one 16-pixel tile, and each side is halved before subtracting.
    // Position 10 with scroll 4 gives 6 - 3 = 3 tiles, so 48 + 32 = 80 without fine offsets.
    sx = ((r->x + 2) / 2 - (fx + 2) / 2) * 16 + r->offsetX - FieldRing.fineX + 32;
    sy = ((r->y + 2) / 2 - (fy + 2) / 2) * 16 + r->offsetY - FieldRing.fineY + 16;
  } else {
    return;
  }
  if (x) *x = sx;
  if (y) *y = sy;
}

void FaceDirection(int character, int direction) {
  CharacterRecord* r = FindCharacter(character);
  // An unchanged direction returns early, so unitData is reset only by a real turn.
  if (!r || r->direction == direction) return;
  r->direction = static_cast<int16_t>(direction);
  r->unitData = 0;
}

// Which -1 means the field members and sprites 139-170, -2 the field members alone, -3 the
// roster's portraits, -4 the characters outside the field slots, and 0 or more a single character.
void SetPartySpritesVisible(int which, int show) {
  if (which == -1 || which == -2) {
    for (int r = 0; r < kRosterSlots; ++r) {
      if (!Roster[r].used) continue;
      const CharacterRecord* c = FindCharacter(static_cast<int>(Roster[r].character));
      if (!c || c->fieldSlot < 0 || c->fieldSlot >= kFieldSlots) continue;
      SPR_SetSpriteAnimeDisp(c->fieldSlot, show);
      SPR_SetSpriteAnimeDisp(3 + r, show);
    }
    if (which == -1)
      for (int id = 139; id <= 170; ++id) SPR_SetSpriteAnimeDisp(id, show);
  } else if (which == -3) {
    for (const RosterSlot& r : Roster)
      if (r.used && r.character < static_cast<uint32_t>(kCharacterCount))
        SPR_SetSpriteAnimeDisp(kPortraitAnime + static_cast<int>(r.character), show);
  } else if (which == -4) {
    for (int c = 0; c < kCharacterCount; ++c)
      if (CharacterTable[c].present && CharacterTable[c].fieldSlot < 0) SPR_SetSpriteAnimeDisp(c, show);
  } else if (which >= 0) {
    const CharacterRecord* c = FindCharacter(which);
    if (c && c->present) SPR_SetSpriteAnimeDisp(which, show);
  }
}

void UpdatePartySprites() {
  // Pixels to push per frame: nothing for five frames, 4 on the sixth, then 8 held; diagonals use
  // twice that. After 18 frames the push ends. Directions 2 and 6 get none.
  static constexpr int kLungeStraight[18] = {0, 0, 0, 0, 0, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
  static constexpr int kLungeDiagonal[18] = {0, 0, 0, 0, 0, 8, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
  const DungeonViewRecord& v = DungeonView;
  for (int c = 0; c < kPlayableCount; ++c) {
    CharacterRecord& r = CharacterTable[c];
    if (!r.present || r.fieldSlot < 0 || r.fieldSlot >= kFieldSlots) continue;
    const int slot = r.fieldSlot, d = r.direction & 7;
    int x = (r.x - v.scrollX) * 16 + r.offsetX - v.pixelX + 32;
    int y = (r.y - v.scrollY) * 16 + r.offsetY - v.pixelY + 16;
    const bool lunging = r.action == 8 || r.action == 9;
    if (lunging && LungeCounter[c] < 18 && d != 2 && d != 6) {
      const int push = (d == 0 || d == 4 ? kLungeStraight : kLungeDiagonal)[LungeCounter[c]];
      x += kDirDx[d] * push;
      y += kDirDy[d] * push;
      ++LungeCounter[c];
    } else if (!lunging) {
      LungeCounter[c] = 0;
    }
    if (SPR_GetSpriteAnimeNo(kStatusIconAnime + slot) >= 0) SPR_SetSpriteAnimePos(kStatusIconAnime + slot, x, y, 0);
    bool action = false, doubleSpeed = false;
    // The animation number is the direction plus a bank of 0, 8 or 16, and action picks the second
    // of the slot's two data sets. Slot 1 casting (17) in direction 3 uses data 3 and animation
    // 19.
    int anime = d;
    switch (r.action) {
      case 4: anime = d + 8; break;
      case 5: anime = d + 8; doubleSpeed = true; break;
      case 8: case 9: case 11: action = true; break;
      case 10: action = true; anime = d + 8; break;
      case 17: action = true; anime = d + 16; break;
      case 21: {
        action = true;
        const int t = GetTechActorAnime();
        anime = t >= 0 ? t : d;
        break;
      }
      case 24: {
        action = true;
        const int t = GetTechActorAnime();
        anime = t >= 0 ? t : 0;
        break;
      }
      case 25: anime = d + 8; break;
      case 26:
        anime = d + 16;
        ++r.hitReaction;
        // The hurt pose lasts until its animation has finished. This frame still shows it, since
        // the number was chosen before the action returns to 0.
        if (SPR_IsSpriteAnimeFinished(slot)) r.action = 0;
        break;
      case 27: action = true; anime = 0; break;
      case 28:
        anime = d + 16;
        UpdateMemberDeath(slot);
        break;
      case 29: anime = d + 16; break;
      default: break;  // 0 and the other states stand
    }
    if (r.action >= 8 && r.action <= 10 && (d == 2 || d == 6)) {
      SPR_SetSpriteAnimePartPri(slot, 0, 255);
      SPR_SetSpriteAnimePartPri(slot, 1, 255);
    }
    SPR_SetSpriteAnimeData(slot, slot * 2 + (action ? 1 : 0));
    SPR_ChangeSpriteAnime(slot, x, y, anime);
    SPR_SetSpriteAnimeDoubleSpeed(slot, doubleSpeed ? 1 : 0);
    if (Helpless(c)) SPR_SetSpriteAnimeFlags(slot, 0);
  }
}

void AddPartyToDrawList(int* count) {
  if (!count) return;
  const int scene = GetSceneState();
  const DungeonViewRecord& v = DungeonView;
  for (int s = 0; s < kFieldSlots; ++s) {
    const FieldPartySlot& f = FieldParty[s];
    if (!f.active || f.character >= static_cast<uint32_t>(kCharacterCount)) continue;
    // During the stair scenes the leader is left out of this list.
    if (s == 0 && (scene == 17 || scene == 18 || scene == 22)) continue;
    const CharacterRecord& r = CharacterTable[f.character];
    // Skips members well outside the view. With scrollX 40, x from 22 to 94 is still drawn.
    if (!r.present || r.x < v.scrollX - 18 || r.x > v.scrollX + 54 || r.y < v.scrollY - 14 || r.y > v.scrollY + 42)
      continue;
    for (int k = 0, n = SPR_GetSpriteAnimePartCount(s); k < n; ++k)
      *count = DrawUnitSpriteOccluded(SPR_GetSpriteAnimeSpriteId(s, k), *count, r.x, r.y, r.offsetX, r.offsetY);
  }
}

// Puts both trail points on each follower's own position, so GetTrailDirection finds nothing to
// walk to and GetMemberCell reports where the follower stands.
void ResetFollowerTrails() {
  for (int s = 1; s < kFieldSlots; ++s) {
    const CharacterRecord* r = Member(s);
    if (r) FollowerTrail[s] = {r->x, r->y, r->x, r->y};
  }
}

}  // namespace kt
