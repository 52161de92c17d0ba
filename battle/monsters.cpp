#include "battle/monsters.h"

#include "engine/sprite_anime.h"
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

}  // namespace kt
