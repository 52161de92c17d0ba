#include "battle/monsters.h"

#include "battle/monster_data.h"
#include "game/status.h"

#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/party.h"
#include "maps/map_file.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "techniques/techniques.h"

namespace kt {

MonsterRecord Monsters[kMonsterCount] = {};

void FreeMonsterSystem() { ResetMonsterTech(); }

namespace {
constexpr int kMonsterSprite = 107;  // + monster
}  // namespace

// Registration, statistics, HP loss and removal are not built yet: nothing registers.
int RegisterMonster(int, int, int, int) { return -1; }
int RegisterMonsterAt(int, int, int, int, int) { return -1; }
void RollMonsterStats(int, int) {}
void SetMonsterStats(int, int) {}
int SummonMonsterNear(int, int) { return 0; }

void RemoveMonster(int monster) {
  if (monster < 0 || monster >= kMonsterCount || !Monsters[monster].active) return;
  Monsters[monster].active = 0;
  SPR_DeleteSpriteAnime(kMonsterSprite + monster);
}

int HurtMonster(int monster, int damage) {
  if (monster < 0 || monster >= kMonsterCount || !Monsters[monster].active) return 0;
  MonsterRecord& r = Monsters[monster];
  if (damage < r.stats.hp) {
    r.stats.hp = static_cast<int16_t>(r.stats.hp - damage);
    r.action = 26;
    return 0;
  }
  r.stats.hp = 0;
  r.action = 28;
  return 1;
}

int HurtMonsterFrom(int monster, int damage, int from) {
  if (monster < 0 || monster >= kMonsterCount || !Monsters[monster].active) return 0;
  Monsters[monster].direction = (from + 4) & 7;
  return HurtMonster(monster, damage);
}

void SetMonsterAllied(int, int) {}
void SetMonsterVisible(int, int) {}
void SetMonsterBright(int, int) {}
void RaiseMonsterTension(int, int) {}
void RaiseMonsterTensionBelow(int, int, int) {}

int GetMonsterCell(int monster, int* x, int* y) {
  if (!GetMonsterPos(monster, x, y)) return 0;
  if (x) *x &= ~3;
  if (y) *y &= ~3;
  return 1;
}

void GetMonsterScreenPos(int monster, int* x, int* y) {
  int sx = 0, sy = 0;
  if (monster >= 0 && monster < kMonsterCount) {
    const MonsterRecord& r = Monsters[monster];
    const DungeonViewRecord& v = DungeonView;
    sx = (r.x - v.scrollX) * 16 + r.offsetX - v.pixelX + 32;
    sy = (r.y - v.scrollY) * 16 + r.offsetY - v.pixelY + 16;
  }
  if (x) *x = sx;
  if (y) *y = sy;
}

int FindMonsterAtPlannedCell(int excluded, int x, int y) { return FindMonsterAtCell(excluded, x, y); }
int FindMonsterAtCellBefore(int monster, int x, int y) { return FindMonsterAtCell(monster, x, y); }

int GetMonsterPos(int monster, int* x, int* y) {
  if (monster < 0 || monster >= kMonsterCount || !Monsters[monster].active) return 0;
  if (x) *x = Monsters[monster].x;
  if (y) *y = Monsters[monster].y;
  return 1;
}

// No event unit carries a monster kind until the event units have kinds.
void RegisterEventMonsters() {}

void FreeMonsters() {
  for (int m = 0; m < kMonsterCount; ++m) {
    if (!Monsters[m].active) continue;
    Monsters[m].active = 0;
    SPR_DeleteSpriteAnime(kMonsterSprite + m);
  }
}

namespace {
int32_t MaxMonsters = 0;
int32_t FloorMonsterRequest = 0;
}  // namespace

void SetMaxMonsters(int n) { MaxMonsters = n; }
int GetMaxMonsters() { return MaxMonsters; }

// No placement records are read yet: the count is kept and no monster is placed.
int PlaceFloorMonsters(int n) {
  FloorMonsterRequest = n;
  return 0;
}

int GetFloorMonsterRequest() { return FloorMonsterRequest; }

int GetOccupantAt(int x, int y) {
  int bits = 0;
  for (const FieldPartySlot& s : FieldParty) {
    if (!s.active) continue;
    const CharacterRecord* c = FindCharacter(static_cast<int>(s.character));
    if (c && c->present && c->x == x && c->y == y) bits |= 2;
  }
  const uint8_t a = GetMapAttr(x, y);
  if (a & 0x3F) bits |= 4;
  if (a & 0x40) bits |= 8;
  if (a & 0x80) bits |= 16;
  return bits;
}

void AddMonstersToDrawList(int* count) {
  if (!count) return;
  const DungeonViewRecord& v = DungeonView;
  for (int m = 0; m < kMonsterCount; ++m) {
    const MonsterRecord& r = Monsters[m];
    if (!r.active || r.x < v.scrollX - 18 || r.x > v.scrollX + 54 || r.y < v.scrollY - 14 || r.y > v.scrollY + 42)
      continue;
    const int id = kMonsterSprite + m;
    for (int k = 0, n = SPR_GetSpriteAnimePartCount(id); k < n; ++k)
      *count = DrawUnitSpriteOccluded(SPR_GetSpriteAnimeSpriteId(id, k), *count, r.x, r.y, r.offsetX, r.offsetY);
  }
}

int FindMonsterAtCell(int excluded, int x, int y) {
  if (IsBossBattle()) return (GetMapAttr(x & ~3, y & ~3) & 0x80) ? 0 : -1;
  for (int m = 0; m < kMonsterCount; ++m) {
    const MonsterRecord& r = Monsters[m];
    if (m != excluded && r.active && (r.x & ~3) == (x & ~3) && (r.y & ~3) == (y & ~3)) return m;
  }
  return -1;
}

int FindMonsterAt(int x, int y) {
  if (IsBossBattle()) return (GetMapAttr(x, y) & 0x80) ? 1 : 0;
  for (int m = 0; m < kMonsterCount; ++m) {
    const MonsterRecord& r = Monsters[m];
    if (r.active && r.x - 2 <= x && x <= r.x + 1 && r.y - 3 <= y && y <= r.y + 1) return m + 1;
  }
  return 0;
}

int GetMonsterCount() {
  int n = 0;
  for (const MonsterRecord& m : Monsters) n += m.active ? 1 : 0;
  return n;
}

// The poses by action state; the attack animations start at animation 0 of the action data until
// the kinds' data give their bases.
void UpdateMonsterSprites() {
  const DungeonViewRecord& v = DungeonView;
  for (int m = 0; m < kMonsterCount; ++m) {
    MonsterRecord& r = Monsters[m];
    if (!r.active) continue;
    const int id = kMonsterSprite + m, d = r.direction & 7;
    const int x = (r.x - v.scrollX) * 16 + r.offsetX - v.pixelX + 32;
    const int y = (r.y - v.scrollY) * 16 + r.offsetY - v.pixelY + 16;
    if (SPR_GetSpriteAnimeNo(kMonsterIconAnime + m) >= 0) SPR_SetSpriteAnimePos(kMonsterIconAnime + m, x, y, 0);
    bool action = false;
    int anime = d;
    switch (r.action) {
      case 4: case 5: anime = d + 8; break;
      case 8: case 17: case 10: action = true; break;
      case 18: action = true; anime = 0; break;
      case 26:
        anime = d + 16;
        ++r.hurtCounter;
        if (SPR_IsSpriteAnimeFinished(id)) {
          r.hurtCounter = 0;
          r.action = 0;
        }
        break;
      case 28: case 29: anime = d + 16; break;
      default: break;
    }
    if (r.action >= 8 && r.action <= 10 && (d == 2 || d == 6)) {
      SPR_SetSpriteAnimePartPri(id, 0, 255);
      SPR_SetSpriteAnimePartPri(id, 1, 255);
    }
    SPR_SetSpriteAnimeData(id, r.animeSlot + (action ? 7 : 6));
    SPR_ChangeSpriteAnime2(id, x, y + r.z, r.z, anime);
  }
}

}  // namespace kt
