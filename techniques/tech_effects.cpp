/*
 * Turns the number of the running technique into its effect, such as a status, a cure, a heal or
 * an allied monster, and rolls whether a technique takes hold. ApplyTechEffect takes the group
 * from the technique's kind and the target from the target list, while ApplyTechEffectOnTarget is
 * handed its target by the caller. Both try ApplyActorEffect first, and a number handled there
 * goes no further. The tables give some techniques different values, such as 10 against 15 for 35
 * to 37, so they cannot simply be merged.
 */
#include "techniques/tech_effects.h"

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/tactical_frame.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "maps/minimap.h"
#include "platform/system.h"
#include "techniques/party_tech.h"

namespace kt {

namespace {

// These are compared with the kind field of the technique record and must keep its numbers.
// Without a record Kind() gives 0, which matches none of them, so the group helpers do nothing.
constexpr int kGroupActor = 1, kGroupChosen = 3, kGroupParty = 4, kGroupPartyOn = 5;

const PartyTechStateRecord& S() { return PartyTechState; }

int Kind() { return S().tech ? S().tech->kind : 0; }
bool HasFirst() { return S().targetCount > 0; }
int First() { return S().targetIndex[0]; }

int SlotCharacter(int slot) {
  if (slot < 0 || slot >= kFieldSlots || !FieldParty[slot].active) return -1;
  return static_cast<int>(FieldParty[slot].character);
}

template <typename Visit>
void ForWalking(Visit visit) {
  for (int s = 0; s < kFieldSlots; ++s)
    if (FieldParty[s].active) visit(static_cast<int>(FieldParty[s].character));
}

// Spreads p over p - 1 to p + 2: 20 percent of 500 with a roll of 3 becomes 22 percent, 110. The
// division rounds down, so a very small maximum can give 0.
int PercentOf(int character, int p) { return GetMaxHP(character) * (p - 1 + platform::RandomMod(4)) / 100; }

void OnActor(int id, int value, int extra) { SetStatus(kWhoCharacter, S().actor, id, value, extra); }

void OnFirstMonster(int id, int value, int extra) {
  if (HasFirst()) SetStatus(kWhoMonster, First(), id, value, extra);
}

// Effects the two tables share; false when the number has none of them.
bool ApplyActorEffect(int t) {
  switch (t) {
    case 0: case 1: case 7: case 8: OnActor(t, 1, 0); return true;
    case 2: case 3: case 4: case 5: OnActor(t, 0, 10); return true;
    case 6: OnActor(6, 0, 15); return true;
    case 10: OnActor(9, 3, 2); return true;
    case 11: OnActor(11, 1, 15); return true;
    // 21 and 22 set statuses 50 and 51; in the next case 25 and 26 set 14 and 15.
    case 21: case 22: OnActor(t + 29, 1, 10); return true;
    case 25: case 26: OnActor(t - 11, 8, 0); return true;
    // Stored under character 0, whoever acts, and so are 88 and 89.
    case 28: SetStatus(kWhoCharacter, 0, 30, 1, 10); return true;
    case 30: SetReductionMapFlags(4, 1); return true;
    case 31: SetReductionMapFlags(2, 1); return true;
    case 32: SetReductionMapFlags(1, 1); return true;
    case 88: SetStatus(kWhoCharacter, 0, 31, 1, 3); return true;
    case 89: SetStatus(kWhoCharacter, 0, 32, 1, 10); return true;
    default: return false;
  }
}

void AllyFirstMonster() {
  if (HasFirst() && First() >= 0) SetMonsterAllied(First(), 1);
}

}  // namespace

void ApplyTechEffect() {
  const int t = S().techId, kind = Kind();
  if (ApplyActorEffect(t)) return;
  switch (t) {
    case 9: OnActor(9, First(), 2); break;
    case 12: HealByPercent(kind, 20); break;
    case 13: HealByPercent(kind, 40); break;
    case 14: HealByPercent(kind, 50); break;
    // 15 to 18 cure one status each, 202 to 205, while 19 and 20 pass -1 to clear the whole range.
    case 15: case 16: case 17: case 18: CureTechStatus(kind, First(), 187 + t); break;
    case 19: case 20: CureTechStatus(kind, First(), -1); break;
    case 24: OnActor(13, 5, 0); break;
    case 33: OnFirstMonster(16, 1, 10); break;
    case 34: OnFirstMonster(201, 1, 0); break;
    case 35: case 36: case 37: OnFirstMonster(t - 33, 1, 10); break;
    case 40: AllyFirstMonster(); break;
    case 61: HealByPercent(kind, 50); break;
    case 62:
      HealByPercent(kGroupChosen, 100);
      CureTechStatus(kGroupChosen, First(), -1);
      break;
    case 64: case 65: case 66: SetTechStatus(kind, t - 62, 10); break;
    case 67: SetTechStatus(kind, 201, 0); break;
    case 68: SetTechStatus(kind, 202, 0); break;
    default: break;
  }
}

// The meaning of t depends on the technique. It is a group for the heals and for 64 to 66, a
// monster index for 33 to 39 and 72 to 79, and a monster index plus 3 for 67 and 68, where 5 means
// monster 2. Technique 9 stores it as the status value, and 40 ignores it and uses the target
// list.
void ApplyTechEffectOnTarget(int t) {
  const int n = S().techId;
  if (ApplyActorEffect(n)) return;
  // Indexed by n - 72, so technique 75 sets status 207; the order matters here.
  static constexpr int kNapStatuses[6] = {202, 203, 201, 207, 204, 205};
  static constexpr int kRandomStatuses[6] = {201, 202, 203, 204, 205, 207};
  switch (n) {
    case 9: OnActor(9, t, 2); break;
    case 12: HealByPercent(t, 20); break;
    case 13: HealByPercent(t, 40); break;
    case 14: case 61: HealByPercent(t, 50); break;
    case 33: SetStatus(kWhoMonster, t, 16, 1, 10); break;
    case 34: SetStatus(kWhoMonster, t, 201, 1, 5); break;
    case 35: case 36: case 37: SetStatus(kWhoMonster, t, n - 33, 1, 15); break;
    case 39: SetStatus(kWhoMonster, t, 203, 1, 0); break;
    case 40: AllyFirstMonster(); break;
    case 64: case 65: case 66: SetTechStatus(t, n - 62, 10); break;
    case 67: if (t >= 3) SetStatus(kWhoMonster, t - 3, 203, 1, 0); break;
    case 68: if (t >= 3) SetStatus(kWhoMonster, t - 3, 202, 1, 0); break;
    case 72: case 73: case 74: case 75: case 76: case 77: SetStatus(kWhoMonster, t, kNapStatuses[n - 72], 1, 0); break;
    case 79: SetStatus(kWhoMonster, t, kRandomStatuses[platform::RandomMod(6)], 1, 0); break;
    default: break;
  }
}

void HealByPercent(int group, int percent) {
  switch (group) {
    case kGroupActor: {
      const CharacterRecord* a = FindCharacter(S().actor);
      if (a && a->fieldSlot >= 0) HealFieldMemberHP(a->fieldSlot, PercentOf(S().actor, percent));
      break;
    }
    case kGroupChosen: {
      if (!HasFirst()) break;
      const int c = SlotCharacter(First());
      if (c >= 0) HealFieldMemberHP(First(), PercentOf(c, percent));
      break;
    }
    case kGroupParty:
      // Group 4 heals the whole roster, members who are not walking included; SetTechStatus and
      // CureTechStatus take the same group as the walking members.
      for (const RosterSlot& r : Roster) {
        if (!r.used) continue;
        const int c = static_cast<int>(r.character);
        HealCharacterHP(c, PercentOf(c, percent));
      }
      break;
    default: break;
  }
}

void SetTechStatus(int group, int id, int extra) {
  switch (group) {
    case kGroupActor: OnActor(id, 0, extra); break;
    case kGroupParty: ForWalking([&](int c) { SetStatus(kWhoCharacter, c, id, 0, extra); }); break;
    case kGroupPartyOn: ForWalking([&](int c) { SetStatus(kWhoCharacter, c, id, 1, extra); }); break;
    default: break;
  }
}

void CureTechStatus(int group, int slot, int id) {
  const auto cure = [id](int c) {
    if (id != -1) {
      SetStatus(kWhoCharacter, c, id, 0, 0);
      return;
    }
    for (int s = 200; s <= 207; ++s) SetStatus(kWhoCharacter, c, s, 0, 0);
  };
  switch (group) {
    case kGroupActor: cure(S().actor); break;
    case kGroupChosen: {
      const int c = SlotCharacter(slot);
      if (c >= 0) cure(c);
      break;
    }
    case kGroupParty: ForWalking(cure); break;
    default: break;
  }
}

int RollTechHit(int threshold, int monster) {
  int result = IsEventBattle() ? 0 : 1;
  if (IsBossBattle()) result = 0;
  int race = -1;
  if (monster >= 0 && monster < kMonsterCount) {
    // An index or kind slot out of range leaves race at -1, which fails 38 and 39 but does not
    // stop 33 and 34.
    const int k = Monsters[monster].kindSlot;
    if (k >= 0 && k < 5) race = KindMonsterData[k].race;
  }
  const int t = S().techId;
  if ((t == 33 || t == 34) && (race == 1 || race == 8)) result = 0;
  if (t == 38 && race != 3) result = 0;
  if (t == 39 && race != 2) result = 0;
  // Success needs a roll above the threshold: 30 fails on 0 to 30 and leaves 69 chances in 100,
  // and 99 leaves none. The roll is drawn even when the result is already 0, so each call uses one
  // random number.
  if (platform::RandomMod(100) <= threshold) result = 0;
  return result;
}

}  // namespace kt
