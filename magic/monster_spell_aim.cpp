/*
 * Chooses where a monster's spell goes. The spell's class picks an attack or a support search, and
 * for attacks the target type picks between a shot, an area and a spell around the caster. Each
 * search first sets its outputs to -1 and returns 0 when it finds nothing. A positive result is a
 * number of directions, a unit number plus 1 or a plain 1, depending on the search, so callers can
 * share only the test against 0. Hostile and allied casters run the same code, with kind deciding
 * who is a target.
 */
#include "magic/monster_spell_aim.h"

#include <cstdlib>
#include <cstring>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "magic/magic_data.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/system.h"

namespace kt {

// Both grids are working space that FindAreaSpellTarget refills on each search; no result should
// be kept in them.
int8_t SpellAimRing[kSpellAimSide * kSpellAimSide];
int8_t SpellAimUnits[kSpellAimSide * kSpellAimSide];

namespace {

// A shot is followed for 4 steps of 4 map cells, so up to 16 cells along an axis.
constexpr int kShotSteps = 4;
constexpr int kCell = 4;
constexpr int kAreaHalf = 2, kAreaReach = 2;
constexpr int kWoundedPercent = 40;
constexpr int kScreenCellsX = 36, kScreenCellsY = 28;
constexpr int kHostile = 1, kAllied = 3;

// The x offset a is the major index: the caster's own cell (0, 0) is 8 x 17 + 8 = 144.
int Cell(int a, int b) { return (a + 8) * kSpellAimSide + (b + 8); }

bool ValidMonster(int m) { return m >= 0 && m < kMonsterCount && Monsters[m].active; }

// The bounds are strict: a monster exactly at scrollX or at scrollX + 36 counts as off the screen.
bool OnScreen(int m) {
  const MonsterRecord& r = Monsters[m];
  return DungeonView.scrollX < r.x && r.x < DungeonView.scrollX + kScreenCellsX && DungeonView.scrollY < r.y &&
         r.y < DungeonView.scrollY + kScreenCellsY;
}

void NoAim(int* x, int* y, int* direction) {
  *x = -1;
  *y = -1;
  // The area and heal searches have no direction and pass null; x and y must be given.
  if (direction) *direction = -1;
}

// The candidate directions of a shot from the caster; a drawn one of them in direction.
int AimShot(int kind, int m, int* direction) {
  bool candidate[8] = {};
  int count = 0;
  const int x0 = Monsters[m].x, y0 = Monsters[m].y;
  for (int d = 0; d < 8; ++d) {
    for (int k = 1; k <= kShotSteps; ++k) {
      const int tx = x0 + kCell * k * kDirDx[d], ty = y0 + kCell * k * kDirDy[d];
      // The wall is tested before the units, so nothing standing on a blocked cell can be a
      // target.
      if (GetMapWallAttr(tx, ty) != 0) break;
      if (kind == kHostile) {
        // Another monster in the line blocks a hostile caster's shot.
        if (FindMonsterAtCell(-1, tx, ty) >= 0) break;
        if (FindMemberAtCell(tx, ty) > 0) {
          candidate[d] = true;
          break;
        }
      } else {
        // For an allied caster the roles are swapped: a party member blocks and another monster is
        // the target.
        if (FindMemberAtCell(tx, ty) > 0) break;
        const int hit = FindMonsterAt(tx, ty) - 1;
        if (hit >= 0 && hit != m) {
          candidate[d] = true;
          break;
        }
      }
    }
    count += candidate[d];
  }
  if (count == 0) return 0;
  // Drawing again until a candidate comes up gives each candidate the same chance. The loop can
  // end only because count is above zero here.
  int d = platform::RandomMod(8);
  while (!candidate[d]) d = platform::RandomMod(8);
  *direction = d;
  return count;
}

int AttackSearch(int kind, int m, int spell, int* x, int* y, int* direction) {
  // The record is used without a null test; the callers have put the spell through Checked.
  const MagicRecord* r = GetMagicRecord(spell);
  switch (r->targetType) {
    case 2: return AimShot(kind, m, direction);
    case 3: return OnScreen(m) ? FindAreaSpellTarget(kind, m, x, y) : 0;
    // A spell around the caster needs no place, so x and y stay -1 and only the result says that
    // it can be cast.
    case 4: return OnScreen(m) ? 1 : 0;
    default: return 0;
  }
}

// The spell's record for a monster's aim, null (reported) when either is not there.
const MagicRecord* Checked(int m, int spell) {
  if (!ValidMonster(m)) {
    ErrorPrint("a spell aim for monster %d, which is not there\n", m);
    return nullptr;
  }
  const MagicRecord* r = GetMagicRecord(spell);
  if (!r) ErrorPrint("monster %d: spell %d is not in the spell table\n", m, spell);
  return r;
}

}  // namespace

int FindSpellTargetAmongParty(int monster, int spell, int* x, int* y, int* direction) {
  NoAim(x, y, direction);
  const MagicRecord* r = Checked(monster, spell);
  if (!r) return 0;
  switch (r->spellClass) {
    case 1: return FindAttackSpellTarget(monster, spell, x, y, direction);
    case 2: return FindSupportSpellTarget(monster, spell, x, y, direction);
    default: return 0;
  }
}

int FindSpellTargetAmongMonsters(int monster, int spell, int* x, int* y, int* direction) {
  NoAim(x, y, direction);
  const MagicRecord* r = Checked(monster, spell);
  // An allied monster aims attack spells alone; the other classes find no target.
  if (!r || r->spellClass != 1) return 0;
  return FindAttackSpellTargetAmongMonsters(monster, spell, x, y, direction);
}

int FindAttackSpellTarget(int monster, int spell, int* x, int* y, int* direction) {
  NoAim(x, y, direction);
  if (!Checked(monster, spell)) return 0;
  return AttackSearch(kHostile, monster, spell, x, y, direction);
}

int FindAttackSpellTargetAmongMonsters(int monster, int spell, int* x, int* y, int* direction) {
  NoAim(x, y, direction);
  if (!Checked(monster, spell)) return 0;
  return AttackSearch(kAllied, monster, spell, x, y, direction);
}

int FindSupportSpellTarget(int monster, int spell, int* x, int* y, int* direction) {
  NoAim(x, y, direction);
  const MagicRecord* r = Checked(monster, spell);
  if (!r || r->targetType != 5 || !OnScreen(monster)) return 0;
  return FindWoundedAlly(kHostile, monster, x, y);
}

int FindAreaSpellTarget(int kind, int caster, int* x, int* y) {
  NoAim(x, y, nullptr);
  if (!ValidMonster(caster) || (kind != kHostile && kind != kAllied)) return 0;
  constexpr int kReach = kAreaHalf + kAreaReach;
  const int x0 = Monsters[caster].x, y0 = Monsters[caster].y;
  // A byte of 0xFF reads as -1 in these signed cells.
  std::memset(SpellAimRing, 0xFF, sizeof SpellAimRing);
  std::memset(SpellAimUnits, 0xFF, sizeof SpellAimUnits);
  int firstA = 0, firstB = 0, first = -1;
  for (int b = -kReach; b <= kReach; ++b) {
    for (int a = -kReach; a <= kReach; ++a) {
      SpellAimRing[Cell(a, b)] = static_cast<int8_t>(std::abs(b) <= kAreaHalf ? 1 : 2);
      const int tx = x0 + kCell * a, ty = y0 + kCell * b;
      int unit = -1;
      if (kind == kHostile) {
        // The member lookup counts from 1, with 0 for nobody. The grid keeps the character index,
        // not the slot, because CharacterTable is indexed with it below.
        const int slot = FindMemberAtCell(tx, ty) - 1;
        if (slot >= 0 && slot < kFieldSlots) unit = static_cast<int>(FieldParty[slot].character);
      } else {
        unit = FindMonsterAtCell(caster, tx, ty);
      }
      if (unit < 0 || unit >= kCharacterCount) continue;
      SpellAimUnits[Cell(a, b)] = static_cast<int8_t>(unit);
      // The scan runs row by row, so the first unit is the one with the smallest y offset and,
      // within that row, the smallest x offset.
      if (first < 0) {
        first = unit;
        firstA = a;
        firstB = b;
      }
    }
  }
  if (first < 0) return 0;
  // A first unit beyond 2 cells is aimed at by its grid cell: offset (3, 1) gives x0 + 12, y0 + 4.
  if (std::abs(firstA) > kAreaHalf || std::abs(firstB) > kAreaHalf) {
    *x = x0 + kCell * firstA;
    *y = y0 + kCell * firstB;
    return first + 1;
  }
  // Looks at the 5 x 5 cells around the first unit. Each match overwrites the aim, so the last one
  // stands; the first unit matches too, so an aim is certain. The result still names the first
  // unit.
  for (int b = -kAreaReach; b <= kAreaReach; ++b) {
    for (int a = -kAreaReach; a <= kAreaReach; ++a) {
      // The sums stay within -4..4, well inside the grid's -8..8.
      const int c = Cell(firstA + a, firstB + b);
      if (SpellAimRing[c] != 1 || SpellAimUnits[c] < 0) continue;
      const int unit = SpellAimUnits[c];
      if (kind == kHostile) {
        *x = CharacterTable[unit].x;
        *y = CharacterTable[unit].y;
      } else {
        *x = Monsters[unit].x;
        *y = Monsters[unit].y;
      }
    }
  }
  return first + 1;
}

int FindWoundedAlly(int kind, int caster, int* x, int* y) {
  NoAim(x, y, nullptr);
  if (kind != kHostile || !ValidMonster(caster)) return 0;
  const int x0 = Monsters[caster].x, y0 = Monsters[caster].y;
  // The first wounded monster in row order is taken, not the one with the least HP.
  for (int b = -2; b <= 2; ++b) {
    for (int a = -2; a <= 2; ++a) {
      const int m = FindMonsterAtCell(-1, x0 + kCell * a, y0 + kCell * b);
      if (m < 0 || m >= kMonsterCount) continue;
      // HP is read as unsigned 16 bits, so a value above 32767 does not turn negative.
      const uint32_t hp = static_cast<uint16_t>(Monsters[m].stats.hp);
      const uint32_t maxHp = static_cast<uint16_t>(Monsters[m].stats.maxHp);
      // A maximum of 0 is skipped before the division. 39 of 100 HP qualifies, while 2 of 5 is
      // exactly 40 percent and does not.
      if (maxHp == 0 || hp * 100 / maxHp >= kWoundedPercent) continue;
      *x = Monsters[m].x;
      *y = Monsters[m].y;
      return m + 1;
    }
  }
  return 0;
}

}  // namespace kt
