/*
 * Builds a dungeon floor and moves the party between floors and the field. EnterDungeonFloor works
 * out the target floor; past either end it hands over to a field map, otherwise it loads a fixed
 * map or grows a random one. A random floor starts as exit masks in LayoutGrid, becomes pasted
 * pieces in FloorMap and then gets stairs, party, chests, a trap and monsters, in that order,
 * since the party is placed by the stairs and the searches read attributes already set. FloorState
 * keeps floor, exits and stairs, and BoxMinX and BoxMinY let later searches find the centre piece.
 */
#include "maps/dungeon_generator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "battle/combat_fx.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/bmp.h"
#include "engine/color_cycle.h"
#include "engine/digit_font.h"
#include "engine/sound.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "game/transitions.h"
#include "magic/screen_tint.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "maps/minimap.h"
#include "maps/trap_effects.h"
#include "maps/weather.h"
#include "platform/clock.h"
#include "platform/system.h"

namespace kt {

FloorStateRecord FloorState = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, {128, 128, 128}, 32};

// Indexed [column][row]. 0 is a filler piece and 1 to 15 an exit mask; on the fixed map every used
// entry is 1.
uint16_t MapData64[kMapPartsSide][kMapPartsSide] = {};
int32_t MapPartsWidth = 0;
int32_t MapPartsHeight = 0;
uint16_t LayoutGrid[kMapPartsSide][kMapPartsSide] = {};

const DungeonRecord* FindDungeonRecord(int dungeon) {
  if (dungeon < 0 || dungeon >= kDungeonRecords || static_cast<uint32_t>(dungeon) >= DungeonCount) return nullptr;
  return &DungeonTable[dungeon];
}

namespace {

constexpr const char* kMapPack = "mapdata.pac";
constexpr int kObjectFirstGraphic = 4192;
constexpr int kPieceSide = 64;
// The pieces start 18 columns and 14 rows into the floor, which explains the 36 and 28 added to
// its size in BuildRandomFloor.
constexpr int kBorderX = 18;
constexpr int kBorderY = 14;
constexpr int kSearchLimit = 4096;
constexpr int kSoundSlots = 16;
constexpr int kCentre = 16;

// Box corner of the layout, kept for the centre piece.
int BoxMinX = kCentre;
int BoxMinY = kCentre;

bool InFloor(int x, int y) {
  return FloorMap.chips && x >= 0 && y >= 0 && x < FloorMap.width && y < FloorMap.height &&
         static_cast<size_t>(y) * FloorMap.width + x < FloorMap.cells;
}

// Does no range check: callers go through InFloor or a clipped rectangle first.
size_t FloorIndex(int x, int y) { return static_cast<size_t>(y) * FloorMap.width + x; }

// Copies the rectangle (sx, sy, w, h) of src into the floor at (dx, dy), all four layers, clipped
// to both maps.
void CopyRect(const MapRecord* src, int sx, int sy, int w, int h, int dx, int dy, bool animate) {
  if (!src || !src->chips || !src->objects || !src->attributes || !src->events || !FloorMap.chips) return;
  // Each cut shifts the other side by the same amount so the cells still match: dx = -2 with w =
  // 10 copies 8 columns from sx + 2 to column 0.
  if (sx < 0) { w += sx; dx -= sx; sx = 0; }
  if (sy < 0) { h += sy; dy -= sy; sy = 0; }
  if (dx < 0) { w += dx; sx -= dx; dx = 0; }
  if (dy < 0) { h += dy; sy -= dy; dy = 0; }
  w = std::min({w, src->width - sx, FloorMap.width - dx});
  h = std::min({h, src->height - sy, FloorMap.height - dy});
  if (w <= 0 || h <= 0) return;
  // Row offsets below trust the width, so a source whose size exceeds its cells is refused.
  if (static_cast<size_t>(src->width) * src->height > src->cells) return;
  DungeonViewRecord& v = DungeonView;
  for (int r = 0; r < h; ++r) {
    const size_t s = static_cast<size_t>(sy + r) * src->width + sx;
    const size_t d = FloorIndex(dx, dy + r);
    std::memcpy(FloorMap.chips + d, src->chips + s, w * sizeof(uint16_t));
    std::memcpy(FloorMap.objects + d, src->objects + s, w * sizeof(uint16_t));
    std::memcpy(FloorMap.attributes + d, src->attributes + s, w);
    std::memcpy(FloorMap.events + d, src->events + s, w * sizeof(uint16_t));
    if (!animate) continue;
    for (int c = 0; c < w; ++c) {
      const uint16_t o = src->objects[s + c];
      // Object values are the animation number plus 1, 0 meaning none. Only animations of more
      // than one command need an entry in the animated list.
      if (o == 0 || SPR_GetAnimeCommandCount(kMapObjectAnimeSlot, o - 1) <= 1) continue;
      // Takes the first unused entry; with none left the object stays in the layer but is not
      // listed.
      for (AnimatedMapObject& a : v.animObjects) {
        if (a.used) continue;
        a = {1, static_cast<uint32_t>(dx + c), static_cast<uint32_t>(dy + r), static_cast<uint8_t>(o - 1)};
        break;
      }
    }
  }
}

void SetFloorAttr(int x, int y, uint8_t a) {
  if (InFloor(x, y)) FloorMap.attributes[FloorIndex(x, y)] = a;
}
void SetFloorObject(int x, int y, uint16_t o) {
  if (InFloor(x, y)) FloorMap.objects[FloorIndex(x, y)] = o;
}

// Active walking members from the last slot down to the leader.
int ActiveSlots(int* slots) {
  int n = 0;
  for (int s = kFieldSlots - 1; s >= 0; --s)
    if (FieldParty[s].active) slots[n++] = s;
  return n;
}

CharacterRecord* Member(int slot) {
  if (!FieldParty[slot].active) return nullptr;
  return FindCharacter(static_cast<int>(FieldParty[slot].character));
}

// Rings of blocks between block (i, j) of the floor's pieces and the centre piece, 0 on it.
int BlocksFromCentre(int i, int j) {
  // With the centre piece starting at block 16, it spans 16 to 31: block 10 gives 6 and block 35
  // gives 4. The larger of the two axes is the ring.
  auto outside = [](int k, int c) { return k < c ? c - k : k > c + 15 ? k - c - 15 : 0; };
  return std::max(outside(i, 16 * std::abs(kCentre - BoxMinX)), outside(j, 16 * std::abs(kCentre - BoxMinY)));
}

// Blocks of the floor's pieces, by rows.
int BlockCount() { return 16 * MapPartsWidth * 16 * MapPartsHeight; }
int BlockIndex(int i, int j) { return j * 16 * MapPartsWidth + i; }

// The blocks from which the stairs whose block starts at (sx, sy) can be walked to, north,
// south, east and west over blocks whose key cell is floor or a trap; a stairs is reached, not
// walked through. Every block when the stairs was not placed.
std::vector<uint8_t> BlocksReaching(int sx, int sy) {
  const int wide = 16 * MapPartsWidth, high = 16 * MapPartsHeight;
  const int si = (sx - kBorderX) / 4, sj = (sy - kBorderY) / 4;
  // Stairs that were not placed have -1 here, and a full answer drops out when PlacePartyInCentre
  // combines both results.
  if (sx < kBorderX || sy < kBorderY || si >= wide || sj >= high) return std::vector<uint8_t>(BlockCount(), 1);
  std::vector<uint8_t> seen(BlockCount(), 0);
  std::vector<int> queue{BlockIndex(si, sj)};
  seen[queue[0]] = 1;
  for (size_t q = 0; q < queue.size(); ++q) {
    // Both are copied out first, since push_back below can move the queue's storage.
    const int i = queue[q] % wide, j = queue[q] / wide;
    static const int kSide[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
    for (const auto& d : kSide) {
      const int ni = i + d[0], nj = j + d[1];
      if (ni < 0 || nj < 0 || ni >= wide || nj >= high || seen[BlockIndex(ni, nj)]) continue;
      // The key cell is column 2, row 2. Masking off 0x80 lets the way cross a trap, while stairs
      // at 0x10 or 0x20 stay closed.
      const int kx = kBorderX + 4 * ni + 2, ky = kBorderY + 4 * nj + 2;
      if (!InFloor(kx, ky) || (GetMapAttr(kx, ky) & 0x7F) != 0) continue;
      seen[BlockIndex(ni, nj)] = 1;
      queue.push_back(BlockIndex(ni, nj));
    }
  }
  return seen;
}

// The free standing cell of the floor's pieces nearest the centre piece, by rings of blocks round
// it and each ring by rows, among the blocks allowed (every block without them), passing over the
// cells already taken; false when there is none.
bool NearestFreeCell(const std::vector<uint8_t>* allowed, const int (*taken)[2], int placed, int* x, int* y) {
  int best = -1;
  for (int j = 0; j < 16 * MapPartsHeight; ++j)
    for (int i = 0; i < 16 * MapPartsWidth; ++i) {
      const int d = BlocksFromCentre(i, j);
      if (best >= 0 && d >= best) continue;
      if (allowed && !(*allowed)[BlockIndex(i, j)]) continue;
      // Block (0, 0) gives the cell (20, 17), the standing cell one row below the key cell.
      const int px = kBorderX + 4 * i + 2, py = kBorderY + 4 * j + 3;
      // Free means no attribute bit at all, so a trap's 0x80 rules a cell out here though
      // BlocksReaching passes over it.
      if (!InFloor(px, py) || GetMapAttr(px, py) != 0) continue;
      bool used = false;
      for (int t = 0; t < placed; ++t) used |= taken[t][0] == px && taken[t][1] == py;
      if (used) continue;
      best = d;
      *x = px;
      *y = py;
    }
  return best >= 0;
}

// Free standing cells among the blocks allowed, up to most.
int FreeCellsAmong(const std::vector<uint8_t>& allowed, int most) {
  int n = 0;
  for (int j = 0; j < 16 * MapPartsHeight && n < most; ++j)
    for (int i = 0; i < 16 * MapPartsWidth && n < most; ++i) {
      const int px = kBorderX + 4 * i + 2, py = kBorderY + 4 * j + 3;
      if (allowed[BlockIndex(i, j)] && InFloor(px, py) && GetMapAttr(px, py) == 0) ++n;
    }
  return n;
}

// Every active member on its own free standing cell, the leader last, nearest the centre piece
// among the cells from which both stairs can be walked to; else among those that reach the down
// stairs, else on any free cell; with no free cell anywhere on the down stairs' spot. The
// leader's cell through x, y; false when the leader stands off the centre piece.
bool PlacePartyInCentre(int* x, int* y) {
  int slots[kFieldSlots];
  const int n = ActiveSlots(slots);
  const std::vector<uint8_t> down = BlocksReaching(FloorState.downStairsX, FloorState.downStairsY);
  std::vector<uint8_t> both = BlocksReaching(FloorState.upStairsX, FloorState.upStairsY);
  for (size_t b = 0; b < both.size(); ++b) both[b] &= down[b];
  const std::vector<uint8_t>* allowed = nullptr;
  // A set with fewer cells than members is passed over, or the last ones placed, the leader among
  // them, would be left without a cell.
  if (FreeCellsAmong(both, n) >= n) allowed = &both;
  else if (FreeCellsAmong(down, n) >= n) allowed = &down;
  if (allowed != &both && n > 0)
    ErrorPrint("no %d free cells from which both stairs can be walked to: the party stands %s\n", n,
               allowed ? "where the down stairs can" : "on any free cell");
  int taken[kFieldSlots][2];
  int placed = 0;
  bool centre = true;
  for (int k = 0; k < n; ++k) {
    int px = 0, py = 0;
    if (!NearestFreeCell(allowed, taken, placed, &px, &py)) {
      px = FloorState.downStairsX + 2;
      py = FloorState.downStairsY + 3;
      if (FloorState.downStairsX < 0 || !InFloor(px, py)) {
        ErrorPrint("no free cell and no down stairs for member %d: it stays\n", slots[k]);
        continue;
      }
      ErrorPrint("no free cell for member %d: it stands on the down stairs\n", slots[k]);
    }
    PlaceFieldMember(slots[k], px, py, 0);
    taken[placed][0] = px;
    taken[placed][1] = py;
    ++placed;
    // Slot 0 is the leader, whose cell is the one reported. If it could not be placed, x and y
    // keep the caller's values and the answer stays true.
    if (slots[k] != 0) continue;
    *x = px;
    *y = py;
    centre = BlocksFromCentre((px - kBorderX) / 4, (py - kBorderY) / 4) == 0;
  }
  return centre;
}

int GoldFor(int d, int f) {
  int a, b, c, base;
  if (f < 6) { a = 25 * d + 5 * f; base = 5; c = 10; b = 5; }
  else if (f <= 10) { a = 35 * d + 10 * f; base = 30; c = 15; b = 5; }
  else if (f <= 15) { a = 40 * d + 15 * f; base = 50; c = 20; b = 5; }
  else { a = 60 * d + 20 * f; base = 100; c = 25; b = 5; }
  // For d = 2 and f = 3, a is 65, so the sum runs from 0 + 5 + 2 * 5 = 15 to 64 + 5 + 2 * 14 = 97.
  const int first = platform::RandomMod(a);
  const int second = platform::RandomMod(c);
  return first + base + d * (second + b);
}

// A free spot for a chest (rows from 17) or a trap (from 21) of a non-filler piece; false after
// kSearchLimit tries.
bool FindFreeSpot(int rowOffset, bool avoidDamage, int* x, int* y) {
  const int wide = MapPartsWidth, high = MapPartsHeight;
  for (int tries = 0; tries < kSearchLimit; ++tries) {
    const int px = platform::RandomMod(wide);
    const int py = platform::RandomMod(high);
    if (px >= kMapPartsSide || py >= kMapPartsSide || MapData64[px][py] == 0) continue;
    // Dropping the low two bits steps by whole blocks: a draw of 37 becomes 36, giving column 56
    // in piece 0, two cells into the block that starts at 54.
    const int sx = 64 * px + 20 + (platform::RandomMod(64) & ~3);
    const int sy = 64 * py + rowOffset + (platform::RandomMod(64) & ~3);
    if (GetOccupantAt(sx, sy) != 0) continue;
    if (avoidDamage && TestMapEventAny(0x0C00, sx, sy)) continue;
    *x = sx;
    *y = sy;
    return true;
  }
  return false;
}

// The exit sequence shared by the upper exit and the refused entry: mode 3 from scene state 0.
void LeaveToField(int dungeon, int floor, int map, int x, int y, int dir) {
  EnterFieldMap(0, dungeon, floor, map, x, y, dir);
  // The counterpart is in EnterDungeonFloor, where leaving 19 or 30 by the lower exit sets this to
  // 0.
  if (dungeon == 20 || dungeon == 31) ScenarioVars[12] = 1;
  ClearWeather();
  FreeDungeonMap();
  ClearDrawList();
  FreeMonsters();
  ClearTraps();
  ClearChests();
  FreeBattleGraphics();
  SetGameMode(3);
  FreeDigitFont();
  SetSceneState(0);
}

void LeaveByUpperExit(const DungeonRecord& r) {
  // upperExit holds map, x, y and direction from entry 1 on. The copy in FloorState serves a later
  // return to the field when the record cannot be found.
  FloorState.exitMap = r.upperExit[1];
  FloorState.exitX = r.upperExit[2];
  FloorState.exitY = r.upperExit[3];
  LeaveToField(FloorState.dungeon, FloorState.floor, FloorState.exitMap, FloorState.exitX, FloorState.exitY,
               r.upperExit[4]);
}

void LoadFloorGraphics(const char* chips, const char* objects) {
  DungeonViewRecord& v = DungeonView;
  FreeImage(&v.tileSheet);
  if (LoadPackImage(kMapPack, chips, &v.tileSheet) != 1) ErrorPrint("맵칩　불러오기　오류\n");
  // Animated objects go before the slot they draw from, and the new objects must be loaded before
  // pieces are pasted, because CopyRect asks this slot for command counts.
  FreeMapAnimObjects();
  SPR_FreeMsa(kMapObjectAnimeSlot, 0);
  if (SPR_LoadMsa(kMapPack, objects, kMapObjectAnimeSlot, kObjectFirstGraphic) <= 0)
    ErrorPrint("%s could not be read\n", objects);
}

void SetMapPartsSize(int w, int h) {
  // Wipes the whole grid, so entries are filled in after this call, not before.
  std::memset(MapData64, 0, sizeof MapData64);
  MapPartsWidth = std::clamp(w, 1, kMapPartsSide);
  MapPartsHeight = std::clamp(h, 1, kMapPartsSide);
}

// The fixed map; false when it cannot be read.
bool BuildFixedMap(int* x, int* y) {
  LoadFloorGraphics("FLD025.BMP", "OBJ025.MSA");
  FreeMapLayers(&PieceMap);
  if (LoadMapFromPack(kMapPack, "EVT_085.MAP", &PieceMap) != 1) {
    ErrorPrint("EVT_085.MAP could not be read\n");
    return false;
  }
  MapSize = {static_cast<int16_t>(PieceMap.width + 2), static_cast<int16_t>(PieceMap.height + 2)};
  AllocDungeonMap(MapSize.width, MapSize.height);
  PasteMapPiece(2, 2, &PieceMap);
  FreeMapLayers(&PieceMap);
  FloorState.variation = 0;
  // One row per field slot, the leader in the first, standing 4 cells apart. Adding field slots
  // needs more rows here.
  static const int kLeft[3][2] = {{24, 257}, {20, 257}, {16, 257}};
  static const int kRight[3][2] = {{264, 25}, {264, 21}, {264, 17}};
  const bool left = TransitionRequest.aux2 == 1;
  const int(*cells)[2] = left ? kLeft : kRight;
  for (int s = 0; s < kFieldSlots; ++s) PlaceFieldMember(s, cells[s][0], cells[s][1], 0);
  if (left) SetViewPos(6, 241);
  else SetViewPos(246, 9);
  *x = cells[0][0];
  *y = cells[0][1];
  SetMapPartsSize(MapSize.width / 64, MapSize.height / 64);
  for (int i = 0; i < MapPartsWidth; ++i)
    for (int j = 0; j < MapPartsHeight; ++j) MapData64[i][j] = 1;
  InitReductionMap();
  SetReductionMapFlags(1, 1);
  return true;
}

// A random floor: the box's piece count; placed false when the stairs failed.
int BuildRandomFloor(const DungeonRecord& r, int travel, int* x, int* y, bool* placed) {
  int minX, minY, maxX, maxY;
  // Depth 1 gives the centre piece and at most its four neighbours, so the box is at most 3 x 3
  // pieces and the floor 228 x 220 cells.
  GenerateDungeonLayout(1, &minX, &minY, &maxX, &maxY);
  const int wide = maxX - minX + 1, high = maxY - minY + 1;
  MapSize = {static_cast<int16_t>(64 * wide + 36), static_cast<int16_t>(64 * high + 28)};
  AllocDungeonMap(MapSize.width, MapSize.height);
  char name[32];
  // This is the same name BuildMapFromPieces forms for mask 0: digit f, variation 0.
  std::snprintf(name, sizeof name, "DUN_%02df0.map", r.pieceSet);
  FreeMapLayers(&PieceMap);
  if (LoadMapFromPack(kMapPack, name, &PieceMap) == 1) {
    for (int i = 0; i < wide; ++i) {
      PasteBorderStrip(kBorderX + 64 * i, 2, &PieceMap, 0);
      PasteBorderStrip(kBorderX + 64 * i, MapSize.height - kBorderY, &PieceMap, 1);
    }
    for (int j = 0; j < high; ++j) {
      // The side strips are 18 columns wide and lie over the outer two columns of the pieces,
      // which are pasted later and cover them.
      PasteBorderStrip(2, kBorderY + 64 * j, &PieceMap, 2);
      PasteBorderStrip(MapSize.width - 20, kBorderY + 64 * j, &PieceMap, 3);
    }
  } else {
    ErrorPrint("맵칩　불러오기　오류\n");
    ErrorPrint("%s could not be read\n", name);
  }
  FreeMapLayers(&PieceMap);
  char chips[32], objects[32];
  std::snprintf(chips, sizeof chips, "DUN_%02df.bmp", r.chipSet);
  std::snprintf(objects, sizeof objects, "DUN_%02d.msa", r.objectSet);
  LoadFloorGraphics(chips, objects);
  // At least 1, so RandomMod is not given 0 and a record without variations uses variation 0.
  FloorState.variation = platform::RandomMod(std::max<int>(1, r.variations));
  // -1 marks stairs as not placed; BlocksReaching and PlacePartyInCentre rely on it when SetStairs
  // fails.
  FloorState.upStairsX = FloorState.upStairsY = FloorState.downStairsX = FloorState.downStairsY = -1;
  const int n = BuildMapFromPieces(minX, minY, maxX, maxY, FloorState.dungeon, FloorState.variation);
  *placed = SetStairs() != 0;
  if (*placed) PlacePartyAtStairs(r.floorDirection, static_cast<int>(TransitionRequest.aux2), travel, x, y);
  return n;
}

}  // namespace

void GrowLayoutCell(int mask, int cameFrom, int cx, int cy, int depth) {
  if (cx < 0 || cy < 0 || cx >= kMapPartsSide || cy >= kMapPartsSide) return;
  // Written before going on, so neighbours grown below see this cell's exits and do not grow back
  // into it.
  LayoutGrid[cx][cy] = static_cast<uint16_t>(mask);
  if (depth <= 0) return;
  // Exit bit, column step, row step and the bit of the facing exit: 1 is right, 2 up, 4 left and 8
  // down.
  static const int kSide[4][4] = {{1, 1, 0, 4}, {2, 0, -1, 8}, {4, -1, 0, 1}, {8, 0, 1, 2}};
  for (const auto& side : kSide) {
    const int bit = side[0], nx = cx + side[1], ny = cy + side[2], back = side[3];
    if (!(mask & bit) || (cameFrom != -1 && (cameFrom & bit))) continue;
    if (nx < 0 || ny < 0 || nx >= kMapPartsSide || ny >= kMapPartsSide || LayoutGrid[nx][ny]) continue;
    // At depth 1 a new cell starts with no exits and gets just those its neighbours ask for. Mask
    // 5 at (16, 16) therefore yields 4 at (17, 16) and 1 at (15, 16).
    int m = depth == 1 ? 0 : platform::RandomMod(15) + 1;
    auto at = [](int x, int y) -> int {
      return x < 0 || y < 0 || x >= kMapPartsSide || y >= kMapPartsSide ? 0 : LayoutGrid[x][y];
    };
    // A filled neighbour decides the shared exit, open or closed, whatever was drawn; an empty one
    // leaves the drawn bit.
    auto agree = [&m](int neighbour, int bitBack, int bitHere) {
      if (!neighbour) return;
      if (neighbour & bitBack) m |= bitHere;
      else m &= ~bitHere;
    };
    agree(at(nx - 1, ny), 1, 4);
    agree(at(nx, ny + 1), 2, 8);
    agree(at(nx + 1, ny), 4, 1);
    agree(at(nx, ny - 1), 8, 2);
    GrowLayoutCell(m, back, nx, ny, depth - 1);
  }
}

void GenerateDungeonLayout(int depth, int* minX, int* minY, int* maxX, int* maxY) {
  std::memset(LayoutGrid, 0, sizeof LayoutGrid);
  platform::SeedRandom(platform::TimeMs());
  // 1 to 15, so the centre piece has at least one exit.
  const int mask = platform::RandomMod(15) + 1;
  FloorState.layoutDepth = depth;
  GrowLayoutCell(mask, -1, kCentre, kCentre, depth);
  int x0 = kMapPartsSide, x1 = -1, y0 = -1, y1 = -1;
  for (int y = 0; y < kMapPartsSide; ++y)
    for (int x = 0; x < kMapPartsSide; ++x) {
      if (!LayoutGrid[x][y]) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      if (y0 < 0) y0 = y;
      y1 = y;
    }
  *minX = x0;
  *maxX = x1;
  *minY = y0;
  *maxY = y1;
  BoxMinX = x0;
  BoxMinY = y0;
}

int BuildMapFromPieces(int minX, int minY, int maxX, int maxY, int dungeon, int variation) {
  const DungeonRecord* r = FindDungeonRecord(dungeon);
  SetMapPartsSize(maxX - minX + 1, maxY - minY + 1);
  int n = 0;
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) {
      // Fillers and pieces that fail to load count too; EnterDungeonFloor scales chests and
      // monsters by this number.
      ++n;
      if (x < 0 || y < 0 || x >= kMapPartsSide || y >= kMapPartsSide) continue;
      const int m = LayoutGrid[x][y];
      MapData64[x - minX][y - minY] = static_cast<uint16_t>(m);
      if (!r) continue;
      char name[32];
      // Masks 1 to 15 become the digits 0 to e, leaving f for the filler: piece set 3, mask 6,
      // variation 2 give DUN_0352.map.
      if (m == 0) std::snprintf(name, sizeof name, "DUN_%02d%01x%01d.map", r->pieceSet, 15, 0);
      else std::snprintf(name, sizeof name, "DUN_%02d%01x%01d.map", r->pieceSet, (m - 1) & 15, variation);
      FreeMapLayers(&PieceMap);
      if (LoadMapFromPack(kMapPack, name, &PieceMap) != 1) {
        ErrorPrint("맵칩　불러오기　오류\n");
        ErrorPrint("%s could not be read\n", name);
        continue;
      }
      if (PieceMap.width != kPieceSide || PieceMap.height != kPieceSide)
        ErrorPrint("%s is %dx%d cells, pasted as 64x64\n", name, PieceMap.width, PieceMap.height);
      CopyRect(&PieceMap, 0, 0, kPieceSide, kPieceSide, kBorderX + 64 * (x - minX), kBorderY + 64 * (y - minY), true);
    }
  FreeMapLayers(&PieceMap);
  return n;
}

void AllocDungeonMap(int w, int h) {
  FreeMapLayers(&FloorMap);
  w = std::max(0, w);
  h = std::max(0, h);
  const size_t cells = static_cast<size_t>(w) * h;
  FloorMap.cells = static_cast<uint32_t>(cells);
  FloorMap.width = static_cast<int16_t>(w);
  FloorMap.height = static_cast<int16_t>(h);
  FloorMap.cellWidth = FloorMap.cellHeight = 16;
  // One spare element keeps a map of 0 cells from asking for 0 bytes. calloc's zeros mean free
  // floor without objects or events, so only what is pasted needs writing.
  FloorMap.chips = static_cast<uint16_t*>(std::calloc(cells + 1, sizeof(uint16_t)));
  FloorMap.objects = static_cast<uint16_t*>(std::calloc(cells + 1, sizeof(uint16_t)));
  FloorMap.attributes = static_cast<uint8_t*>(std::calloc(cells + 1, 1));
  FloorMap.events = static_cast<uint16_t*>(std::calloc(cells + 1, sizeof(uint16_t)));
  DungeonViewRecord& v = DungeonView;
  std::free(v.pathGrid);
  v.pathGridSize = static_cast<uint32_t>(cells / 16);
  v.pathGrid = static_cast<uint8_t*>(std::calloc(v.pathGridSize + 1, 1));
}

void PasteMapPiece(int x, int y, const MapRecord* piece) {
  if (!piece) return;
  CopyRect(piece, 0, 0, piece->width, piece->height, x, y, true);
}

void PasteBorderStrip(int x, int y, const MapRecord* filler, int side) {
  if (!filler) return;
  if (filler->width < kPieceSide || filler->height < kPieceSide)
    ErrorPrint("the filler is %dx%d cells, its strips are cut\n", filler->width, filler->height);
  // 0 is the top, 1 the bottom, 2 the left and 3 the right edge. The last argument is false, so
  // objects in a strip are not entered as animated.
  switch (side) {
    case 0: CopyRect(filler, 0, 52, filler->width, 12, x, y, false); break;
    case 1: CopyRect(filler, 0, 12, filler->width, 12, x, y, false); break;
    case 2: CopyRect(filler, 46, 0, 18, kPieceSide, x, y, false); break;
    case 3: CopyRect(filler, 0, 0, 18, kPieceSide, x, y, false); break;
    default: break;
  }
}

// Walks all n values once from a random start. The caller leaves state at -1 for a fresh start and
// sets it to 2 after refusing a value; the call resets it. With n = 4 and start 2 the values are
// 2, 3, 0, 1, then the answer is 0. The buffer behind tried must hold 256 bytes whatever n is.
int NextProbe(int* state, int n, uint8_t* cur, uint8_t* start, uint8_t* tried) {
  int answer = 1;
  if (*state == -1) {
    *cur = static_cast<uint8_t>(platform::RandomMod(n));
    *start = *cur;
  } else if (*state == 2) {
    *cur = static_cast<uint8_t>((*cur + 1) % std::max(1, n));
    if (*cur == *start) {
      std::memset(tried, 0, 256);
      answer = 0;
    }
  }
  *state = -1;
  return answer;
}

namespace {

// The party may stand on the block whose step-test cell is (x, y): inside the floor, no wall
// and no stairs, and not the block at (ax, ay) that is about to become stairs.
bool StandCell(int x, int y, int ax, int ay) {
  if (!InFloor(x, y) || (GetMapAttr(x, y) & 0x3F) != 0) return false;
  return x < ax || x >= ax + 4 || y < ay || y >= ay + 4;
}

// Stairs on the block at (bx, by) can be taken: a step up from the block below, or up-left or
// up-right from either of that block's neighbours without cutting a wall's corner, from a
// block the party may stand on (the block at (ax, ay) not).
bool StairsReachable(int bx, int by, int ax, int ay) {
  // The step test reads the cell (2, 2) of a block: a member stands on its (2, 3).
  const int y = by + 6;
  for (int side : {0, -1, 1}) {
    const int x = bx + 2 + 4 * side;
    if (!StandCell(x, y, ax, ay)) continue;
    // For a diagonal step, the block below the stairs and the block beside them must both be free
    // of 0x05: stairs at (22, 18) with side -1 test (24, 24) and (20, 20).
    if (side != 0 && ((GetMapAttr(x - 4 * side, y) & 0x05) || (GetMapAttr(x, y - 4) & 0x05))) continue;
    return true;
  }
  return false;
}

// One of the stairs: down (true) on a 0x04/0x08 spot of a non-filler piece, up on such a spot,
// not a down-stairs cell, of a piece other than a four-exit one; a spot from which no step could
// take the stairs, or one that would leave the down stairs no such step, is passed over. False
// once every eligible piece has had its spots probed in vain.
bool PlaceOneStairs(bool down, const DungeonRecord& r) {
  const int wide = MapPartsWidth;
  // The probe keeps its position in a byte and tried has 256 entries, so later pieces are left
  // out.
  const int n = std::min(256, MapPartsWidth * MapPartsHeight);
  if (n <= 0) return false;
  auto eligible = [&](int p) {
    // Pieces are counted row by row: with wide 3, p = 5 is column 2, row 1.
    const uint16_t m = MapData64[p % wide][p / wide];
    return down ? m != 0 : m != 15;
  };
  bool exhausted[256] = {};
  int eligibleCount = 0;
  for (int p = 0; p < n; ++p) eligibleCount += eligible(p);
  int exhaustedCount = 0;
  uint8_t tried[256] = {};
  while (exhaustedCount < eligibleCount) {
    std::memset(tried, 0, sizeof tried);
    int state = -1;
    uint8_t cur = 0, start = 0;
    int piece = -1;
    while (NextProbe(&state, n, &cur, &start, tried)) {
      if (tried[cur] || !eligible(cur)) {
        tried[cur] = 1;
        state = 2;
        continue;
      }
      tried[cur] = 1;
      piece = cur;
      break;
    }
    if (piece < 0) return false;
    const int cx = piece % wide, cy = piece / wide;
    std::memset(tried, 0, sizeof tried);
    state = -1;
    while (NextProbe(&state, 256, &cur, &start, tried)) {
      // The 16 x 16 blocks of the piece are counted by rows: cur 35 is column 3, row 2, so 12
      // cells right and 8 down.
      const int bx = kBorderX + 64 * cx + 4 * (cur % 16), by = kBorderY + 64 * cy + 4 * (cur / 16);
      bool ok = TestMapAttrAny(0x0C, bx, by) != 0;
      if (ok && !down) ok = TestMapAttrAll(0x20, bx, by) == 0;
      // (-8, -8) lies off the floor, so no block is excluded.
      if (ok) ok = StairsReachable(bx, by, -8, -8);
      // Putting the up stairs on the one block from which the down stairs can be taken would cut
      // them off. This reads the down stairs' position, so they have to be placed first.
      if (ok && !down) ok = StairsReachable(FloorState.downStairsX, FloorState.downStairsY, bx, by);
      if (!ok) {
        state = 2;
        continue;
      }
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          // Overwrites the whole block, which also removes the 0x04 or 0x08 that made it a
          // candidate, so the up stairs cannot land on the down stairs.
          SetFloorAttr(bx + i, by + j, down ? 0x20 : 0x10);
          if (!down) SetFloorObject(bx + i, by + j, 0);
        }
      SetFloorObject(bx + 2, by + 3, static_cast<uint16_t>((down ? r.downStairsObject : r.upStairsObject) + 1));
      if (down) {
        FloorState.downStairsX = bx;
        FloorState.downStairsY = by;
      } else {
        FloorState.upStairsX = bx;
        FloorState.upStairsY = by;
      }
      return true;
    }
    // The draw can return to a piece already searched, so a piece is counted once, or the loop
    // would end early.
    if (!exhausted[piece]) {
      exhausted[piece] = true;
      ++exhaustedCount;
    }
  }
  return false;
}

}  // namespace

int SetStairs() {
  const DungeonRecord* r = FindDungeonRecord(FloorState.dungeon);
  if (!r || MapPartsWidth <= 0 || MapPartsHeight <= 0) return 0;
  if (!PlaceOneStairs(true, *r) || !PlaceOneStairs(false, *r)) {
    ErrorPrint("계단　설치　실패！！");
    return 0;
  }
  return 1;
}

void PlacePartyAtStairs(int direction, int aux, int travel, int* x, int* y) {
  // [entry mode set][direction 1][aux not 0][travel]: true the up stairs.
  static const bool kUp[2][2][2][3] = {
      {{{true, true, false}, {false, true, false}}, {{false, true, false}, {true, true, false}}},
      {{{false, false, true}, {true, true, false}}, {{true, false, true}, {false, false, false}}}};
  int lx = 0, ly = 0;
  const bool known = (direction == 0 || direction == 1 || direction == 2) && travel >= 0 && travel <= 2;
  if (!known) {
    ErrorPrint("floor direction %d: the party stands on the centre piece\n", direction);
    PlacePartyInCentre(&lx, &ly);
  } else {
    const bool up = kUp[DungeonEntryMode ? 1 : 0][direction == 1 ? 1 : 0][aux ? 1 : 0][travel];
    const int sx = up ? FloorState.upStairsX : FloorState.downStairsX;
    // + 4 moves to the block below the stairs, as the stairs' own cells carry attributes and do
    // not count as free.
    const int sy = (up ? FloorState.upStairsY : FloorState.downStairsY) + 4;
    static const int kCandidate[5][2] = {{-4, 0}, {4, 0}, {0, 0}, {0, 4}, {0, 8}};
    int slots[kFieldSlots];
    const int n = ActiveSlots(slots);
    // A lone member begins at candidate 2, straight below the stairs; a group begins with the
    // sides.
    int next = n == 1 ? 2 : 0;
    bool missing = false;
    for (int k = 0; k < n; ++k) {
      int found = -1;
      for (int c = next; c < 5 && found < 0; ++c) {
        const int px = sx + 2 + kCandidate[c][0], py = sy + 3 + kCandidate[c][1];
        if (InFloor(px, py) && GetMapAttr(px, py) == 0) found = c;
      }
      if (found < 0) {
        missing = true;
        continue;
      }
      const int px = sx + 2 + kCandidate[found][0], py = sy + 3 + kCandidate[found][1];
      PlaceFieldMember(slots[k], px, py, 0);
      next = found + 1;
      // Keeps the leader centred: with slots 1 and 0 active, slot 1 takes the left cell and the
      // leader tries candidate 2, not the right one.
      if (slots[k] == 1 && found <= 1) next = 2;
      if (slots[k] == 0) {
        lx = px;
        ly = py;
      }
    }
    // One member without a cell is enough to move the whole party, so it is not split between two
    // places.
    if (missing) {
      ErrorPrint("no free cell below the stairs: the party stands on the centre piece\n");
      PlacePartyInCentre(&lx, &ly);
    }
  }
  // Trails start from the new places. The result is the leader's block corner, two columns and
  // three rows before the standing cell.
  ResetFollowerTrails();
  *x = lx - 2;
  *y = ly - 3;
}

void SetTreasures(int count) {
  // Has to precede LotteryItem, which draws from the lottery built for this floor.
  BuildItemLottery(FloorState.floor);
  const int d = FloorState.dungeon, f = FloorState.floor;
  for (int i = 0; i < count; ++i) {
    int item = -1, gold = -1;
    // 21 draws in 100 give gold, the rest an item; the other value stays -1.
    if (platform::RandomMod(100) < 21) gold = GoldFor(d, f);
    else item = LotteryItem();
    int x, y;
    if (!FindFreeSpot(17, false, &x, &y)) {
      ErrorPrint("no free spot for chest %d after %d draws\n", i, kSearchLimit);
      continue;
    }
    AddChest(x, y, item, gold);
  }
}

void SetTraps(int count) {
  for (int i = 0; i < count; ++i) {
    const int type = platform::RandomMod(8);
    int x, y;
    if (!FindFreeSpot(21, true, &x, &y)) {
      ErrorPrint("no free spot for trap %d after %d draws\n", i, kSearchLimit);
      continue;
    }
    AddTrap(x, y, type);
  }
}

// Answers 1 for a floor that was built, 0 when the lower exit led to a field map and 2 when the
// party was sent back. travel 0 is entry from the field, 1 a step in the dungeon's direction and
// other values a step against it.
int EnterDungeonFloor(int travel) {
  EnableDamageFloors(1);
  FloorState.tint[0] = FloorState.tint[1] = FloorState.tint[2] = 128;
  if (travel == 0) {
    const int dungeon = static_cast<int>(TransitionRequest.number);
    if (!FindDungeonRecord(dungeon)) {
      ErrorPrint("dungeon %d is not in the table (%u records): back to map %u\n", dungeon, DungeonCount,
                 TransitionRequest.originMap);
      LeaveToField(dungeon, 0, static_cast<int>(TransitionRequest.originMap), 0, 0, 0);
      return 2;
    }
  } else if (!FindDungeonRecord(FloorState.dungeon)) {
    ErrorPrint("dungeon %d is not in the table: back to map %d\n", FloorState.dungeon, FloorState.exitMap);
    LeaveToField(FloorState.dungeon, FloorState.floor, FloorState.exitMap, FloorState.exitX, FloorState.exitY, 0);
    return 2;
  }
  if (travel == 0) {
    FloorState.dungeon = static_cast<int>(TransitionRequest.number);
    const DungeonRecord& r = DungeonTable[FloorState.dungeon];
    const int choice = static_cast<int>(TransitionRequest.aux1);
    // With lowerExit[0] = 6, choice 1 in the other entry mode starts on floor 5, the last before
    // that exit; other choices start on floor 1.
    if (DungeonEntryMode == 0) FloorState.floor = choice;
    else FloorState.floor = choice == 1 ? r.lowerExit[0] - 1 : 1;
    FloorState.exitMap = r.upperExit[1];
    FloorState.exitX = r.upperExit[2];
    FloorState.exitY = r.upperExit[3];
    SetDungeonTint(128, 128, 128);
    SetScreenTint(100, 100, 100);
    SaveScreenTintBase();
    SetScreenTint(100, 100, 100);
    ApplyScreenTint();
    SaveScreenTintBase();
    SetScreenTint(0, 0, 0);
    ApplyScreenTint();
    for (int s = 0; s < kSoundSlots; ++s) FreeSoundSlot(s);
    StopBgm();
    PlayBgm(r.music, 1, 255, 1);
  } else {
    const int dir = DungeonTable[FloorState.dungeon].floorDirection;
    // Floors count down for direction 1: from floor 3, travel 1 leads to 2 and travel 2 to 4.
    const int step = (dir == 1) ? -1 : 1;
    FloorState.floor += travel == 1 ? step : -step;
  }
  const DungeonRecord& r = DungeonTable[FloorState.dungeon];
  if (FloorState.floor < 1) {
    LeaveByUpperExit(r);
    return 2;
  }
  FreeDungeonMap();
  // The number in lowerExit[0] is one past the last real floor, so reaching it leaves the dungeon.
  if (FloorState.floor == r.lowerExit[0]) {
    EnterFieldMap(0, FloorState.dungeon, FloorState.floor, r.lowerExit[1], r.lowerExit[2], r.lowerExit[3],
                  r.lowerExit[4]);
    if (FloorState.dungeon == 19 || FloorState.dungeon == 30) ScenarioVars[12] = 0;
    ClearDrawList();
    FreeBattleGraphics();
    FreeMonsters();
    ClearChests();
    ClearTraps();
    ClearWeather();
    SetGameMode(4);
    SetSceneState(0);
    return 0;
  }
  DungeonViewRecord& v = DungeonView;
  std::free(v.ring);
  v.ring = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(kViewRingWidth) * kViewRingHeight, 1));
  ResetViewState();
  int x = 0, y = 0, n = 1;
  const bool fixed = r.fixedMap != 0;
  if (fixed) {
    BoxMinX = BoxMinY = kCentre;
    if (!BuildFixedMap(&x, &y)) {
      LeaveByUpperExit(r);
      return 2;
    }
  } else {
    bool placed = false;
    n = BuildRandomFloor(r, travel, &x, &y, &placed);
    if (!placed) {
      // With no stairs the view goes to the centre piece, unless the leader ended up elsewhere;
      // then it follows the leader's block.
      x = std::abs(kCentre - BoxMinX) * 64 + 28;
      y = std::abs(kCentre - BoxMinY) * 64 + 20;
      int lx = 0, ly = 0;
      if (!PlacePartyInCentre(&lx, &ly)) {
        x = lx - 2;
        y = ly - 3;
      }
    }
  }
  for (int s = 0; s < kFieldSlots; ++s)
    if (CharacterRecord* c = Member(s)) c->direction = 0;
  // Runs after the floor was built, because that is where the tile sheet and its palette are
  // loaded.
  if (r.cycle0Count) {
    SetColorCycleRange(0, r.cycleFirst, r.cycle0Count);
    SetColorCycle(0, 4, 1, v.tileSheet.palette);
  }
  if (r.cycle1Count) {
    SetColorCycleRange(1, r.cycleFirst, r.cycle1Count);
    SetColorCycle(1, 4, 1, v.tileSheet.palette);
  }
  if (!fixed) {
    ClearChests();
    LoadChestGraphics();
    // n counts the box's pieces: 9 pieces give 675 / 100 = 6 chests and up to 36 monsters, limited
    // by monsterMax.
    SetTreasures(n * 75 / 100);
    ClearTraps();
    LoadTrapGraphics();
    SetTraps(1);
    FreeMonsters();
    LoadFloorMonsterSet(FloorState.dungeon, FloorState.floor);
    SetMaxMonsters(FloorState.monsterMax);
    PlaceFloorMonsters(std::min(FloorState.monsterMax, n * 400 / 100));
    // Centres a 4 x 4 block in the 36 x 28 cell window: (36 - 4) / 2 = 16 and (28 - 4) / 2 = 12.
    SetViewPos(x - 16, y - 12);
    InitReductionMap();
  } else {
    FreeMonsters();
    LoadFloorMonsterSet(FloorState.dungeon, FloorState.floor);
    SetMaxMonsters(FloorState.monsterMax);
    PlaceFloorMonsters(32);
  }
  SetDungeonFloor(FloorState.dungeon, FloorState.floor);
  return 1;
}

void LeaveDungeon() {
  const DungeonRecord* r = FindDungeonRecord(FloorState.dungeon);
  // Without a record the exit stored earlier in FloorState is used, with direction 0.
  if (r) {
    FloorState.exitMap = r->upperExit[1];
    FloorState.exitX = r->upperExit[2];
    FloorState.exitY = r->upperExit[3];
  }
  EnterFieldMap(0, FloorState.dungeon, FloorState.floor, FloorState.exitMap, FloorState.exitX, FloorState.exitY,
                r ? r->upperExit[4] : 0);
  ClearDrawList();
  // Reset after EnterFieldMap, which is given both numbers.
  FloorState.dungeon = 0;
  FloorState.floor = 0;
  FreeMonsterSystem();
  ClearWeather();
  FreeDungeonMap();
  ClearTraps();
  ClearChests();
  FreeBattleGraphics();
  FreeDigitFont();
  SetDisplayMode(-1);
  SetSceneState(0);
  SetGameMode(3);
}

}  // namespace kt
