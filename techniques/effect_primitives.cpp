/*
 * Keeps a fixed table of coloured lines and draws the used ones onto a surface, and works out
 * where beams start and how bright their lines are. Setting a line raises a layer flag; drawing
 * returns at once while the flag is down, and otherwise walks the table in index order, so later
 * lines go over earlier ones.
 */
#include "techniques/effect_primitives.h"

#include <algorithm>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/utils.h"
#include "techniques/monster_tech.h"

namespace kt {

EffectPrimitiveRecord EffectPrimitive[kEffectPrimitiveCount] = {};
uint32_t EffectPrimitiveLayer = 0;

namespace {

constexpr int kKindEffectData = 7;

}  // namespace

void SetEffectPrimitive(int index, int x1, int y1, int x2, int y2, uint16_t colour, int kind) {
  if (index < 0 || index >= kEffectPrimitiveCount) {
    ErrorPrint("effect primitive %d is outside the table\n", index);
    return;
  }
  // The kind is cut to 8 bits and stored unchecked; a value such as 3 occupies its record but
  // draws nothing.
  EffectPrimitive[index] = {1, x1, y1, x2, y2, static_cast<uint8_t>(kind), colour};
  EffectPrimitiveLayer = 1;
}

void ClearEffectPrimitive(int index) {
  if (index == -1) {
    for (EffectPrimitiveRecord& p : EffectPrimitive) p.used = 0;
    EffectPrimitiveLayer = 0;
    return;
  }
  // The layer flag stays up here, even when this was the last used line. Other indexes outside the
  // table are ignored without a message.
  if (index >= 0 && index < kEffectPrimitiveCount) EffectPrimitive[index].used = 0;
}

void DrawEffectPrimitiveLayer(Surface* surface) { DrawEffectPrimitives(surface); }

void DrawEffectPrimitives(Surface* surface) {
  if (!EffectPrimitiveLayer) return;
  DrawOnSurface(surface, true, [](uint16_t* pixels, int pitch, int height) {
    for (const EffectPrimitiveRecord& p : EffectPrimitive) {
      if (!p.used) continue;
      switch (p.kind) {
        case kPrimitiveSolid: DrawLineMem(pixels, p.x1, p.y1, p.x2, p.y2, pitch, height, p.colour); break;
        case kPrimitiveAdd: DrawLineAdd(pixels, p.x1, p.y1, p.x2, p.y2, pitch, height, p.colour); break;
        case kPrimitiveSub: DrawLineSub(pixels, p.x1, p.y1, p.x2, p.y2, pitch, height, p.colour); break;
        default: break;
      }
    }
  });
}

void GetMonsterPartCentre(int monster, int* x, int* y) {
  int sx = 0, sy = 0;
  GetMonsterScreenPos(monster, &sx, &sy);
  *x = sx;
  *y = sy;
  // The plain screen position is already stored, so a bad index or a missing graphic below still
  // leaves the caller a usable point.
  if (monster < 0 || monster >= kMonsterCount) return;
  const MonsterRecord& r = Monsters[monster];
  const int user = MonsterTechState.user;
  // The picture is chosen by the facing of the technique's user, which may be a different monster;
  // the monster's own facing serves when there is no valid user.
  const int facing = user >= 0 && user < kMonsterCount ? Monsters[user].direction : r.direction;
  const int slot = r.animeSlot + kKindEffectData;
  const int base = r.kindSlot >= 0 && r.kindSlot < kKindSlotCount && r.actionSlot >= 0 && r.actionSlot < 4
                       ? KindMonsterData[r.kindSlot].attackAnimeBase[r.actionSlot]
                       : 0;
  const int graphic = SPR_GetAnimeCommandGraphic(slot, facing + base, 0, 0);
  if (graphic < 0) return;
  Graphic g = {};
  SPR_GetGraphic(&g, graphic);
  *x = sx - g.hotX + g.width / 2;
  *y = sy - g.hotY + g.height / 2;
}

int ArcIntensity(int shape, int i, int n) {
  const int m = std::max(n, 1);
  const int h = std::max((n + 1) / 2, 1);
  const int q = std::max((n + 1) / 4, 1);
  const bool first = i <= m / 2;
  int v = 0;
  switch (shape) {
    case 0: v = first ? (i - m / 4) * 240 / q : (3 * m / 4 - i) * 240 / q; break;
    case 1: v = first ? (i + 1) * 240 / h : (m - i) * 240 / h; break;
    case 2: v = first ? (i + 1) * 240 / q : (m - i) * 240 / q; break;
    default: return 0;
  }
  return std::clamp(v, 0, 240);
}

}  // namespace kt
