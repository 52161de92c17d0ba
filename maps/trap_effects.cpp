/*
 * Plays out a sprung trap over many ticks, and handles damage floors, the flash for step damage
 * and the brightness of trap and chest sprites. RunTrap waits for the trap's own animation, rolls
 * an effect, shows it on the walking members, then applies and bounces the numbers before it sets
 * any lasting status and frees the floor for the next trap. TrapSequence holds the step and the
 * rolled effect, while TrapNumberState tells which phase the numbers are in. Step damage runs
 * apart from this: ApplyStepDamage starts a flash, and ClearStepDamageTint must follow to end it.
 */
#include "maps/trap_effects.h"

#include <cstdio>
#include <cstdlib>

#include "battle/combat_fx.h"
#include "battle/monster_ai.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "maps/minimap.h"
#include "platform/system.h"

namespace kt {

// Slots 0 to 2 belong to the field slots of the same number; slots 3 to 5 hold a second number for
// field slot - 3. Kind 0 marks a free entry.
TrapNumberRecord TrapNumber[kTrapNumbers] = {{0, 0, 0, 8, 0, 0}, {0, 0, 0, 8, 0, 0}, {0, 0, 0, 8, 0, 0},
                                             {0, 0, 0, 8, 0, 0}, {0, 0, 0, 8, 0, 0}, {0, 0, 0, 8, 0, 0}};
// 0 idle, 1 numbers waiting for the effect animation, 2 numbers bouncing, 3 members dying. RunTrap
// cannot finish until this is back at 0.
int32_t TrapNumberState = 0;
TrapSequenceRecord TrapSequence = {};

// One row per trap type, as pairs of effect and lowest roll. The first pair whose threshold the
// roll reaches wins, so thresholds must not rise along a row, and the closing 0 catches what is
// left. For type 0 a roll of 50 misses 75 and 60, reaches 40 and gives effect 9.
const TrapEffectPair TrapEffectTable[8][6] = {
    {{0, 75}, {4, 60}, {9, 40}, {11, 20}, {22, 10}, {21, 0}},
    {{0, 85}, {4, 60}, {10, 40}, {16, 20}, {22, 10}, {21, 0}},
    {{0, 75}, {7, 60}, {9, 40}, {16, 20}, {22, 10}, {21, 0}},
    {{0, 85}, {7, 60}, {10, 50}, {11, 30}, {22, 10}, {21, 0}},
    {{0, 65}, {8, 60}, {9, 30}, {10, 10}, {22, 10}, {21, 0}},
    {{0, 70}, {8, 60}, {11, 40}, {16, 20}, {22, 10}, {21, 0}},
    {{4, 85}, {7, 60}, {9, 40}, {11, 20}, {22, 10}, {21, 0}},
    {{7, 65}, {8, 60}, {16, 30}, {10, 10}, {22, 10}, {21, 0}},
};
// Threshold and value by grade, for effect 0, effect 4, and effects 11 and 16 in that order. Here
// the roll must exceed the threshold: in the first table a 20 passes 60 and 30 by and takes grade
// 2, value 50.
const TrapGradeEntry TrapGradeTables[3][4] = {
    {{60, 10}, {30, 25}, {10, 50}, {0, 100}},
    {{50, 15}, {15, 40}, {0, 65}, {0, 0}},
    {{80, 0}, {60, 1}, {40, 2}, {20, 3}},
};

namespace {

constexpr int kNumberDamage = 1, kNumberHp = 2, kNumberSp = 4;

// The gas's statuses by grade.
constexpr int kGasStatus[4] = {200, 202, 204, 205};

// The percentage of maximum HP or MP that effects 0 and 4 restore.
int TrapGradeValue = 0;
int HurtByFloor[kFieldSlots] = {-1, -1, -1};
bool FlashActive = false;
// 1 and 2 come from the floor bits 0x400 and 0x800, 3 from poison. It counts only while
// FlashActive is set.
int FlashKind = 0;

void ClearHurtList() {
  for (int& h : HurtByFloor) h = -1;
}

void FreeNumber(TrapNumberRecord& n) { n = {0, 0, 0, 8, 0, 0}; }

// The walking member of field slot s, null when the slot is empty.
CharacterRecord* Walker(int s) {
  if (s < 0 || s >= kFieldSlots || !FieldParty[s].active) return nullptr;
  return FindCharacter(static_cast<int>(FieldParty[s].character));
}

// Ticks a wait may last: far past the animation's length.
constexpr int kWaitLengthFactor = 4;
// Keeps the bound above zero even for a very short animation.
constexpr int kWaitMargin = 60;

// Ticks the current wait has lasted; 0 again with each step of the sequence.
int64_t WaitTicks = 0;

// The animation holds its last frame for good on a final stop of under two ticks, with the end
// action hold (or none): the finished flag then comes in one step only, or (after a longer
// show, or as the only command) never.
bool HoldsLastFrame(const SprAnime& a) {
  const int end = a.flags & kEndMask;
  if (end == kEndDelete || end == kEndLoop) return false;
  int n = 0;
  const MsaCommand* c = AnimeCommands(a.dataSlot, a.animeNo, &n);
  // Any earlier command means there is still something to play, so only the last one can be the
  // resting frame.
  if (!c || n < 1 || a.commandIndex != n - 1) return false;
  const MsaCommand& last = c[n - 1];
  return (last.op == kOpStop || last.op == kOpStop2) && last.arg < 2;
}

// A wait on a sprite animation ends when it has finished or shows its last frame, is gone, or has
// nothing to step (no data slot loaded or no such animation in it), as a missing file leaves it.
// One that is still playing far past its length (held still, hidden, or looping for ever) is
// reported and ends the wait too.
bool AnimeWaitOver(int id) {
  if (IsSpriteAnimeDone(id)) return true;
  const SprAnime& a = SprAnimes[id];
  if (SPR_GetAnimeCommandCount(a.dataSlot, a.animeNo) <= 0 || HoldsLastFrame(a)) return true;
  // A length of 30 ticks gives 4 * 30 + 60 = 180: 180 calls return false and the next one reports
  // and gives up. The count is shared, so it must be back at 0 before another wait starts.
  const int64_t bound = int64_t{kWaitLengthFactor} * SPR_GetAnimeLength(a.dataSlot, a.animeNo) + kWaitMargin;
  if (++WaitTicks <= bound) return false;
  ErrorPrint("RunTrap: sprite animation %d did not end in %lld ticks (command %d, tick %d)\n", id,
             static_cast<long long>(WaitTicks - 1), a.commandIndex, a.tick);
  return true;
}

void DeleteEffectAnimes() {
  for (int s = 0; s < kFieldSlots; ++s) SPR_DeleteSpriteAnime(kTrapEffectSprite + s);
}

// Step 0: the roll, the effect animation on every walking member and its numbers.
void StartTrapEffect(int trap) {
  char name[16];
  TrapSequence.type = FloorTrap[trap].type;
  TrapSequence.effect = RollTrapEffect(name);
  // The effect slot is reused by every trap, so the last data goes before the new file is loaded.
  // A failed load is just reported, because AnimeWaitOver ends a wait that has no commands to
  // play.
  SPR_FreeMsa(kTrapEffectSlot, 0);
  if (!SPR_LoadMsa("grpdata.pac", name, kTrapEffectSlot, kTrapEffectFirstGraphic, kTrapEffectGraphicEnd))
    ErrorPrint("RunTrap: %s not loaded\n", name);
  const int effect = TrapSequence.effect;
  for (int s = 0; s < kFieldSlots; ++s) {
    CharacterRecord* r = Walker(s);
    if (!r) continue;
    const int c = static_cast<int>(FieldParty[s].character);
    int x = 0, y = 0;
    GetCharScreenPos(c, &x, &y);
    SPR_SetSpriteAnime2(kTrapEffectSprite + s, x, y, 0, kTrapEffectSlot, 0);
    SPR_SetSpriteAnimeFlags(kTrapEffectSprite + s, kEndHold);
    switch (effect) {
      case 9:
      case 11:
        // A roll of 0 to 20 is a miss, stored as -1: the number is still shown, but
        // ApplyTrapNumbers takes no HP for it and RunTrap plays no hit. Otherwise the loss is 30
        // percent of maximum HP, 75 of 250.
        if (platform::RandomMod(100) <= 20)
          AddTrapNumber(kNumberDamage, s, -1);
        else
          AddTrapNumber(kNumberDamage, s, r->stats.maxHp * 30 / 100);
        break;
      case 0:
        // With grade 1 of the first table the value is 25, so a maximum of 240 HP gives 60.
        AddTrapNumber(kNumberHp, s, GetMaxHP(c) * TrapGradeValue / 100);
        break;
      case 4:
        AddTrapNumber(kNumberSp, s, GetMaxMP(c) * TrapGradeValue / 100);
        break;
      case 8:
        AddTrapNumber(kNumberHp, s, GetMaxHP(c));
        // The second number needs a slot of its own, as the HP amount already fills slot s.
        AddTrapNumber(kNumberSp, s + 3, GetMaxMP(c));
        break;
      default:
        // Effects without numbers still enter state 1, since that is what makes RunTrap wait for
        // their animation. The old entries are cleared first, or ApplyTrapNumbers would apply them
        // again.
        if (TrapNumberState == 0)
          for (TrapNumberRecord& n : TrapNumber) FreeNumber(n);
        TrapNumberState = 1;
        break;
    }
  }
  TrapSequence.step = 1;
  TrapSequence.hitEffects = 0;
  WaitTicks = 0;
}

// The numbers act on the members once their effect has played: the number state becomes 2
// when any number is to be shown, else 0.
void ApplyTrapNumbers() {
  DeleteEffectAnimes();
  bool any = false;
  for (int s = 0; s < kFieldSlots; ++s) {
    if (!Walker(s)) continue;
    const TrapNumberRecord& n = TrapNumber[s];
    // Damage goes by roster slot, healing by field slot, so both indices are needed here.
    const int roster = static_cast<int>(FieldParty[s].rosterSlot);
    if (n.kind != 0 || TrapNumber[s + 3].kind != 0) any = true;
    if (n.kind == kNumberDamage) {
      if (n.amount != -1) DamageRosterMember(roster, n.amount);
    } else if (n.kind == kNumberHp) {
      HealFieldMemberHP(s, n.amount);
      if (TrapSequence.effect == 8) HealFieldMemberMP(s, TrapNumber[s + 3].amount);
    } else if (n.kind == kNumberSp) {
      HealFieldMemberMP(s, n.amount);
    }
  }
  // With 0 the trap ends within the same RunTrap call, as UpdateTrapNumbers then has nothing to
  // do.
  TrapNumberState = any ? 2 : 0;
}

// The effect's lasting part on every walking member, once the numbers have gone.
void EndTrapEffect() {
  const int effect = TrapSequence.effect;
  // The walking members, noted first: a status that stops one moves it behind the others.
  int walking[kFieldSlots];
  int n = 0;
  for (int s = 0; s < kFieldSlots; ++s)
    if (Walker(s)) walking[n++] = static_cast<int>(FieldParty[s].character);
  for (int k = 0; k < n; ++k) {
    const int c = walking[k];
    switch (effect) {
      case 7:
      case 8:
        for (int id = 200; id <= 207; ++id) SetStatus(kWhoCharacter, c, id, 0, 0);
        break;
      case 10:
        // A roll of 0 to 20 spares the member, rolled separately for each one.
        if (platform::RandomMod(100) > 20) SetStatus(kWhoCharacter, c, 207, 1, 0);
        break;
      case 16:
        // The mask keeps the index within the four entries.
        SetStatus(kWhoCharacter, c, kGasStatus[TrapSequence.grade & 3], 1, 0);
        break;
      case 21:
        // This and the reveal below concern the whole map; with several members walking they are
        // simply repeated.
        SetReductionMapFlags(2, 1);
        break;
      case 22:
        RevealReductionMap();
        break;
      default:
        break;
    }
  }
}

}  // namespace

int RollTrapEffect(char* name) {
  // Reads the sprung trap, so FloorState.sprungTrap must still be set when this is called. A
  // number outside the table counts as type 0.
  const int trap = FloorState.sprungTrap;
  int type = trap >= 0 && trap < kFloorTraps ? FloorTrap[trap].type : 0;
  if (type < 0 || type >= 8) {
    ErrorPrint("RollTrapEffect: trap type %d\n", type);
    type = 0;
  }
  const int r1 = platform::RandomMod(100);
  const int r2 = platform::RandomMod(100);
  int effect = TrapEffectTable[type][5].effect;
  for (const TrapEffectPair& p : TrapEffectTable[type])
    if (p.threshold <= r1) {
      effect = p.effect;
      break;
    }
  const TrapGradeEntry* table = effect == 0 ? TrapGradeTables[0] : effect == 4 ? TrapGradeTables[1]
                                : effect == 11 || effect == 16 ? TrapGradeTables[2] : nullptr;
  if (!table) {
    TrapSequence.grade = 0;
    TrapGradeValue = 0;
  } else {
    // no entry below r2: the last trap's grade stays, with this table's value
    for (int g = 0; g < 4; ++g)
      if (table[g].threshold < r2) {
        TrapSequence.grade = g;
        break;
      }
    TrapGradeValue = table[TrapSequence.grade & 3].value;
  }
  // The grade picks a file within the effect's own run: effect 0 with grade 2 gives trap02.msa,
  // effect 16 with grade 3 gives trap19.msa. Effects without a grade table add 0. The buffer must
  // hold 16 bytes.
  if (name) std::snprintf(name, 16, "trap%02d.msa", effect + TrapSequence.grade);
  return effect;
}

int GetTrapGrade() { return TrapSequence.grade; }
int GetTrapGradeValue() { return TrapGradeValue; }

// Meant to be called again and again while a trap is sprung; each call advances the sequence as
// far as its waits allow, and without a sprung trap it returns at once.
void RunTrap() {
  const int trap = FloorState.sprungTrap;
  if (trap < 0) return;
  // Resetting the step and the wait along with the trap number lets the next trap start from step
  // 0.
  if (trap >= kFloorTraps) {
    ErrorPrint("RunTrap: sprung trap %d\n", trap);
    FloorState.sprungTrap = -1;
    TrapSequence.step = 0;
    WaitTicks = 0;
    SetSceneState(0);
    return;
  }
  if (TrapSequence.step == 0) {
    if (AnimeWaitOver(kTrapSprite + trap)) StartTrapEffect(trap);
    return;
  }
  // The state is tested first so that the wait is not counted once the numbers are moving. Field
  // slot 0's animation stands for the whole party.
  if (TrapNumberState == 1 && AnimeWaitOver(kTrapEffectSprite)) ApplyTrapNumbers();
  const int effect = TrapSequence.effect;
  if (effect == 9 || effect == 11)
    for (int s = 0; s < kFieldSlots; ++s) {
      const int id = kTrapEffectSprite + s;
      // Hits play while the member's effect animation exists and its tag is set. Misses (-1) and
      // empty entries (0) fail the amount test.
      if (!Walker(s) || !SprAnimes[id].used || SPR_GetSpriteAnimeTag(id) == 0 || GetTrapNumberAmount(s) <= 0) continue;
      int x = 0, y = 0;
      GetCharScreenPos(static_cast<int>(FieldParty[s].character), &x, &y);
      // The running count gives successive hits different indices; StartTrapEffect sets it back to
      // 0.
      PlayHitEffect(TrapSequence.hitEffects++, x, y, 0, 1);
    }
  UpdateTrapNumbers();
  if (TrapNumberState != 0) return;
  DeleteEffectAnimes();
  SPR_FreeMsa(kTrapEffectSlot, 0);
  // Scene 30 is left in place, and no status turn is counted then. Otherwise waiting monster
  // attacks lead to scene 6, and without them the turn closes in scene 0.
  if (GetSceneState() != 30) {
    if (CountMonsterAttackPlans() == 0) {
      SetSceneState(0);
      TickStatusTurns();
    } else {
      SetSceneState(6);
    }
  }
  // Comes after TickStatusTurns, so a status given by this trap does not lose a turn on the same
  // tick.
  EndTrapEffect();
  SetBlockAttributes(FloorTrap[trap].x, FloorTrap[trap].y, 0);
  TrapSequence.step = 0;
  // Cleared at the end because a negative number makes RunTrap return before it reads any of the
  // other state.
  FloorState.sprungTrap = -1;
  WaitTicks = 0;
}

void AddTrapNumber(int kind, int slot, int amount) {
  if (slot < 0 || slot >= kTrapNumbers) {
    ErrorPrint("AddTrapNumber: slot %d\n", slot);
    return;
  }
  // The first number of a new batch clears the old ones; further calls find state 1 and add to the
  // batch.
  if (TrapNumberState == 0)
    for (TrapNumberRecord& n : TrapNumber) FreeNumber(n);
  TrapNumber[slot] = {static_cast<uint8_t>(kind), 0, 0, 8, amount, 0};
  TrapNumberState = 1;
}

// A free entry gives 0 and a miss gives -1, so callers looking for real damage test for more than
// 0.
int GetTrapNumberAmount(int slot) {
  if (slot < 0 || slot >= kTrapNumbers || TrapNumber[slot].kind == 0) return 0;
  return TrapNumber[slot].amount;
}

int GetTrapNumberKind(int slot) {
  if (slot < 0 || slot >= kTrapNumbers) return 0;
  return TrapNumber[slot].kind;
}

void UpdateTrapNumbers() {
  if (TrapNumberState == 2) {
    bool inUse = false;
    for (int slot = 0; slot < kTrapNumbers; ++slot) {
      TrapNumberRecord& n = TrapNumber[slot];
      if (n.kind == 0) continue;
      inUse = true;
      const int h = n.bounce, f = n.frame;
      // Falls from h to 0 and climbs back over 2 * h frames, so b * b - h * h below traces an arc.
      // With h = 8 the offset is 0 at frame 0, -48 at frame 4 and -64 at the top, frame 8.
      const int b = h > 0 ? std::abs(h - f % (2 * h)) : 0;
      int sx = 0, sy = 0;
      const FieldPartySlot& member = FieldParty[slot % 3];
      if (member.active) GetCharScreenPos(static_cast<int>(member.character), &sx, &sy);
      // First numbers drift right and second ones left, 2 pixels a frame, so the HP and MP of
      // effect 8 separate.
      n.x = sx - 32 + (slot < 3 ? 2 * f : -2 * f);
      n.y = sy - 24 + b * b - h * h;
      n.frame = f + 1;
      // Testing h first avoids a remainder by zero. A bounce of 8 ends at frame 16 and drops to 6;
      // that one ends at frame 24, the next multiple of 12, and 4 is below 5, so the number is
      // freed after 24 frames.
      if (h <= 0 || n.frame % (2 * h) == 0) {
        n.bounce = h - 2;
        if (n.bounce < 5) FreeNumber(n);
      }
    }
    // True even on the tick that frees the last number, so the clean-up below runs one call later.
    if (inUse) return;
    // Goes through the whole roster: a dying member moves the state to 3, and the others return to
    // action 0.
    for (const RosterSlot& r : Roster) {
      if (!r.used) continue;
      CharacterRecord* c = FindCharacter(static_cast<int>(r.character));
      if (!c) continue;
      if (c->action == kActionDying)
        TrapNumberState = 3;
      else
        c->action = 0;
    }
    if (TrapNumberState == 2) TrapNumberState = 0;
    return;
  }
  if (TrapNumberState == 3) {
    // Bit s stands for field slot s. The mask is read again after the updates, so the state ends
    // on the tick in which the last death is done.
    const int dying = GetDyingMembers();
    for (int s = 0; s < kFieldSlots; ++s)
      if (dying & (1 << s)) UpdateMemberDeath(s);
    if (GetDyingMembers() == 0) TrapNumberState = 0;
  }
}

void EnableDamageFloors(int flag) { FloorState.damageFloorsOn = flag; }

int AreDamageFloorsEnabled() { return FloorState.damageFloorsOn; }

// Notes the character hurt in each field slot and returns 1 if there was one. The list is emptied
// even when damage floors are off, so no old entries survive.
int CheckDamageFloors() {
  ClearHurtList();
  if (!FloorState.damageFloorsOn) return 0;
  int hurt = 0;
  for (int s = 0; s < kFieldSlots; ++s) {
    CharacterRecord* c = Walker(s);
    if (!c) continue;
    const uint16_t event = GetMapEvent(c->x, c->y);
    if (!(event & 0xC00)) continue;
    const int16_t action = c->action;
    const int roster = static_cast<int>(FieldParty[s].rosterSlot);
    int alive = 1;
    HurtByFloor[s] = static_cast<int>(FieldParty[s].character);
    // The two bits add up: a cell with both costs 4 HP and leaves flash kind 2.
    if (event & 0x400) {
      FlashKind = 1;
      alive = DamageRosterMember(roster, 2);
    }
    if (event & 0x800) {
      FlashKind = 2;
      alive = DamageRosterMember(roster, 2);
    }
    // Puts back the action held before the damage, so a survivor carries on with it; a member who
    // died keeps the action set by the damage.
    if (alive != 0) c->action = action;
    hurt = 1;
  }
  return hurt;
}

int GetFloorHurtMember(int s) { return s >= 0 && s < kFieldSlots ? HurtByFloor[s] : -1; }

// Poison is handled first, so a damage floor on the same step overrides its flash kind. Kind 2 has
// a tint of its own; 1 and 3 share the other.
void ApplyStepDamage() {
  if (TickPoisonSteps()) {
    FlashActive = true;
    FlashKind = 3;
  }
  if (CheckDamageFloors()) FlashActive = true;
  if (!FlashActive) return;
  if (FlashKind == 2)
    SetScreenTint(199, 60, 60);
  else
    SetScreenTint(199, 100, 199);
}

void ClearStepDamageTint() {
  // Without a flash of its own this leaves the screen tint alone, so a tint set elsewhere is not
  // overwritten.
  if (!FlashActive) return;
  SetScreenTint(100, 100, 100);
  ClearHurtList();
  FlashActive = false;
  FlashKind = 0;
}

int GetStepDamageFlash() { return FlashActive ? FlashKind : 0; }

void TintMapObjectSprites(int r, int g, int b) {
  const DungeonViewRecord& v = DungeonView;
  auto inside = [&](int x, int y) {
    // Turns a cell into screen pixels less the scroll remainder. At 39 cells right of the scroll
    // and pixelX 0, sx is 39 * 16 + 32 = 656, just outside the strict limit, and that sprite keeps
    // its brightness.
    const int sx = (x - v.scrollX) * 16 + 32 - v.pixelX, sy = (y - v.scrollY) * 16 + 16 - v.pixelY;
    return sx > 0 && sx < 656 && sy > 0 && sy < 544;
  };
  for (int i = 0; i < kFloorTraps; ++i)
    if (FloorTrap[i].state == 1 && inside(FloorTrap[i].x, FloorTrap[i].y))
      SPR_SetSpriteAnimeBright2(kTrapSprite + i, r, g, b);
  for (int i = 0; i < kTreasureChests; ++i)
    if (TreasureChest[i].state != 0 && inside(TreasureChest[i].x, TreasureChest[i].y))
      SPR_SetSpriteAnimeBright2(kChestSprite + i, r, g, b);
}

}  // namespace kt
