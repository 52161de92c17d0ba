/*
 * Keeps a small picture of the dungeon floor, a square of 3 x 3 pixels for 4 x 4 cells, and draws
 * it with dots for the leader, monsters and chests, beside a caption naming dungeon and floor.
 * MapSize must be set before InitReductionMap, since the picture's size comes from it. From then
 * on the leader's walk uncovers pieces of 64 x 64 cells, or a reveal paints the whole picture at
 * once. The visited table links the two ways: walking does not repaint a piece marked there.
 */
#include "maps/minimap.h"

#include <cstring>

#include "battle/monsters.h"
#include "battle/tactical_frame.h"
#include "engine/blit16.h"
#include "engine/font.h"
#include "engine/text.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "magic/cast_target.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "techniques/tech_target.h"

namespace kt {

namespace {

// Blocks of 4 x 4 cells inside the floor's border.
int BlocksWide() { return MapSize.width > 36 ? (MapSize.width - 36) / 4 : 0; }
// The border takes 14 cells above and 14 below. A floor 92 cells high gives (92 - 28) / 4 = 16
// blocks, the height of one piece; a floor no higher than its border gives 0, not a negative
// count.
int BlocksHigh() { return MapSize.height > 28 ? (MapSize.height - 28) / 4 : 0; }

// The block's upper left cell stands for all sixteen. Values are matched whole, so a cell with
// further bits set, or one outside the map (0x01), gets colour 0.
uint16_t BlockColour(int bx, int by) {
  switch (GetMapAttr(4 * bx + 18, 4 * by + 14)) {
    case 0x00:
    case 0x40:
    case 0x80:
      return MakeColor(0, 0, 255);
    case 0x10:
    case 0x20:
      return MakeColor(255, 0, 0);
    default:
      return 0;
  }
}

// The 3 x 3 square of block (bx, by) in the first picture, clipped to it.
void PaintBlock(int bx, int by, uint16_t colour) {
  const ImageRecord& pic = DungeonView.minimap[0];
  if (!pic.pixels) return;
  // The offset of 1 pushes the last block over the edge: 16 blocks make a picture 48 pixels wide,
  // the last square starts at 46, and its third column is clipped.
  FillRectMem(Pixels16(pic), 3 * bx + 1, 3 * by + 1, pic.width, pic.height, 3, 3, colour);
}

bool Leader(int* x, int* y) {
  const FieldPartySlot& s = FieldParty[0];
  // The character number is checked before it indexes the table; on false the caller's x and y
  // stay as they were.
  if (!s.active || s.character >= static_cast<uint32_t>(kCharacterCount)) return false;
  *x = CharacterTable[s.character].x;
  *y = CharacterTable[s.character].y;
  return true;
}

}  // namespace

void SetReductionMapFlags(int mask, int value) {
  DungeonViewRecord& v = DungeonView;
  if (mask & 0x01) {
    v.revealAll = static_cast<uint8_t>(value);
    // Clearing the flag does not cover the map again, since the painted picture and the visited
    // marks remain.
    if (value) RevealReductionMap();
  }
  if (mask & 0x02) v.allMonsters = static_cast<uint8_t>(value);
  if (mask & 0x04) v.allChests = static_cast<uint8_t>(value);
}

void UpdateReductionMap() {
  int x = 0, y = 0;
  if (IsEventBattle() || !Leader(&x, &y)) return;
  // The shift rounds down, so x = 10 gives -8 >> 6 = -1 and is refused below. A division by 64
  // would give 0 and uncover the first piece.
  const int px = (x - 18) >> 6, py = (y - 11) >> 6;
  if (px < 0 || py < 0 || px >= MapPartsWidth || py >= MapPartsHeight || px >= kMinimapPieces ||
      py >= kMinimapPieces)
    return;
  if (DungeonView.visited[px][py]) return;
  DungeonView.visited[px][py] = 1;
  for (int by = 16 * py; by < 16 * py + 16; ++by)
    for (int bx = 16 * px; bx < 16 * px + 16; ++bx) PaintBlock(bx, by, BlockColour(bx, by));
}

// Repaints from a newly allocated picture, giving colour 0 to pieces without a map part. Marking
// the whole visited table afterwards leaves UpdateReductionMap nothing to paint.
void RevealReductionMap() {
  ImageRecord& pic = DungeonView.minimap[0];
  AllocImage16(3 * BlocksWide(), 3 * BlocksHigh(), &pic);
  for (int by = 0; by < BlocksHigh(); ++by)
    for (int bx = 0; bx < BlocksWide(); ++bx)
      PaintBlock(bx, by, GetMapPartsNo(bx >> 4, by >> 4) > 0 ? BlockColour(bx, by) : 0);
  for (auto& column : DungeonView.visited)
    for (uint16_t& piece : column) piece = 1;
}

void DrawReductionMap(Surface* surface) {
  const DungeonViewRecord& v = DungeonView;
  const ImageRecord& pic = v.minimap[0];
  if (v.minimapMode == 0 || !pic.pixels || pic.width <= 0 || pic.height <= 0 || IsEventBattle()) return;
  const int scene = GetSceneState();
  if (scene == 30 || scene == 32) return;
  const DungeonRecord* record = FindDungeonRecord(v.dungeon);
  if (!record || record->fixedMap) return;
  int lx = 0, ly = 0;
  const bool leader = Leader(&lx, &ly);
  SurfaceDesc desc;
  // The refusals all come before the lock. Once it succeeds, control must reach UnlockSurface, so
  // a return added in between would leave the surface locked.
  if (!surface || LockSurface(surface, &desc) != 0) return;
  uint16_t* px = static_cast<uint16_t*>(desc.lpSurface);
  const int pitch = desc.lPitch / 2, height = static_cast<int>(desc.dwHeight);
  const int mx = 600 - pic.width, my = 456 - pic.height;
  if (v.minimapMode == 1)
    Blit16Keyed(px, mx, my, pitch, height, pic.width, pic.height, Pixels16(pic), 0, 0, pic.width, 0);
  else
    Blit16Half(px, mx, my, pitch, height, pic.width, pic.height, Pixels16(pic), 0, 0, pic.width, 0);
  auto dot = [&](int x, int y, int size, uint16_t colour) {
    // Maps a cell to the square PaintBlock gave its block: for x = 58, y = 34 the block is (10, 5)
    // and the dot starts at mx + 31, my + 16.
    FillRectMem(px, mx + 3 * ((x - 18) / 4) + 1, my + 3 * ((y - 14) / 4) + 1, pitch, height, size, size, colour);
  };
  if (leader) {
    dot(lx, ly, 3, MakeColor(255, 255, 255));
    for (int m = 0; m < kMonsterCount; ++m) {
      int x = 0, y = 0;
      if (!GetMonsterPos(m, &x, &y)) continue;
      // Without the flag, a monster shows while it shares the leader's piece of 64 x 64 cells.
      if (v.allMonsters || (((x - 18) >> 6) == ((lx - 18) >> 6) && ((y - 14) >> 6) == ((ly - 14) >> 6)))
        dot(x, y, 3, MakeColor(255, 0, 0));
    }
    const uint16_t yellow = MakeColor(255, 255, 0);
    for (const TreasureChestRecord& c : TreasureChest) {
      if (c.state == 0) continue;
      if (v.allChests)
        dot(c.x, c.y, 2, yellow);
      else if (((c.x - 18) >> 6) == ((lx - 18) >> 6) && ((c.y - 14) >> 6) == ((ly - 11) >> 6))
        dot(c.x, c.y, 3, yellow);
    }
  }
  UnlockSurface(surface);
}

void DrawFloorName(Surface* surface) {
  const DungeonViewRecord& v = DungeonView;
  if (GetMagicPromptId() != 0 || IsTechPromptShown()) return;
  const int scene = GetSceneState();
  if (scene == 30 || scene == 32 || IsEventBattle() || v.dungeon == -1) return;
  const DungeonRecord* record = FindDungeonRecord(v.dungeon);
  if (!record) {
    ErrorPrint("DrawFloorName: dungeon %d not in the table\n", v.dungeon);
    return;
  }
  // The table's name may fill its array without a closing zero, so the copy has one zeroed byte
  // more.
  char name[sizeof record->name + 1] = {};
  std::memcpy(name, record->name, sizeof record->name);
  SetFontColor(1, MakeColor(255, 255, 255));
  SetFontGradient(1, MakeColor(16 << 3, 128, 16 << 3));
  DrawFontTextSurface(surface, 32, 448, 1, "%s", name);
  if (v.floor == -1 || !record->showFloor) return;
  char digits[16] = {};
  FormatWideNumber(v.floor, 2, digits);
  // The floor text follows the name at 8 pixels a byte: a name of 10 bytes puts it at 32 + 80 =
  // 112.
  const int x = 32 + 8 * static_cast<int>(std::strlen(name));
  if (record->floorDirection == 0)
    DrawFontTextSurface(surface, x, 448, 1, "지하%s층", digits);
  else
    DrawFontTextSurface(surface, x, 448, 1, "%s층", digits);
}

void SetDungeonFloor(int dungeon, int floor) {
  DungeonView.dungeon = dungeon;
  DungeonView.floor = floor;
}

void InitReductionMap() {
  DungeonViewRecord& v = DungeonView;
  v.minimapMode = 1;
  v.revealAll = v.allMonsters = v.allChests = 0;
  for (ImageRecord& pic : v.minimap) AllocImage16(3 * BlocksWide(), 3 * BlocksHigh(), &pic);
  // Marks left from the last floor would keep UpdateReductionMap from painting those pieces in the
  // new picture.
  std::memset(v.visited, 0, sizeof v.visited);
}

}  // namespace kt
