#include "battle/monsters.h"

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

// Not built yet: the monsters' positions and display.
int FindMonsterAtCell(int, int) { return 0; }
int FindMonsterAt(int, int) { return 0; }
int GetMonsterCount() {
  int n = 0;
  for (const MonsterRecord& m : Monsters) n += m.active ? 1 : 0;
  return n;
}
void UpdateMonsterSprites() {}

}  // namespace kt
