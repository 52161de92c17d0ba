/*
 * Keeps the map that the dungeon view shows, takes over a field map for a scripted battle and
 * winds that battle down, and finds paths over a coarse grid of 4 x 4-cell blocks. FloorMap holds
 * the four layers, which EnterEventMapBattle fills from the field and TakeMapLayers passes on.
 * FindPathStep grows a distance field with BuildPathDistanceMap and then climbs it with
 * TracePathSteps; both work in DungeonView.pathGrid, so a trace has meaning only after a build.
 */
#include "maps/dungeon_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "battle/combat_fx.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "magic/cast_results.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"
#include "maps/event_map.h"
#include "maps/field_render.h"
#include "maps/map_file.h"
#include "maps/minimap.h"
#include "menus/menus.h"
#include "techniques/party_tech.h"

namespace kt {

MapRecord FloorMap = {};
MapRecord PieceMap = {};

DungeonViewRecord DungeonView = [] {
  DungeonViewRecord v = {};
  v.ringX = 16;
  v.ringY = 16;
  v.viewRect = {32, 16, 608, 464};
  v.viewW = 576;
  v.viewH = 448;
  v.drawMode = 1;
  v.tintR = v.tintG = v.tintB = 128;
  v.dungeon = -1;
  v.floor = -1;
  return v;
}();

namespace {

// A grid byte is 0 while untouched, 1 when blocked and otherwise 254 less the steps from the
// start. Blocked lies below the distances because the trace moves only to higher values.
constexpr uint8_t kStartValue = 254;
constexpr uint8_t kBlocked = 1;

int GridWidth() { return MapSize.width >> 2; }
int GridHeight() { return MapSize.height >> 2; }

// The grid as far as the buffer holds it.
bool GridUsable() {
  const int gw = GridWidth(), gh = GridHeight();
  return DungeonView.pathGrid && gw > 0 && gh > 0 &&
         static_cast<uint32_t>(gw) * static_cast<uint32_t>(gh) <= DungeonView.pathGridSize;
}

bool InGrid(int x, int y) { return x >= 0 && y >= 0 && x < GridWidth() && y < GridHeight(); }

uint8_t& Grid(int x, int y) { return DungeonView.pathGrid[static_cast<size_t>(y) * GridWidth() + x]; }

// One cell closes its whole block: a monster at cell (9, 6) blocks block (2, 1).
void MarkObstacle(int x, int y) {
  if (InGrid(x / 4, y / 4)) Grid(x / 4, y / 4) = kBlocked;
}

// The four neighbours in the search's order: left, right, up, down, with their trace codes.
constexpr int kNeighbour[4][3] = {{-1, 0, 2}, {1, 0, 6}, {0, -1, 4}, {0, 1, 0}};

}  // namespace

void FreeMapLayers(MapRecord* m) {
  if (!m) return;
  std::free(m->chips);
  std::free(m->objects);
  std::free(m->attributes);
  std::free(m->events);
  m->chips = m->objects = m->events = nullptr;
  m->attributes = nullptr;
}

uint32_t DungeonEntryMode = 0;

void SetDungeonEntryMode(uint32_t v) { DungeonEntryMode = v; }
uint32_t GetDungeonEntryMode() { return DungeonEntryMode; }

void GetViewScroll(int* x, int* y) {
  if (x) *x = DungeonView.scrollX;
  if (y) *y = DungeonView.scrollY;
}

void TakeMapLayers(uint16_t** chips, uint16_t** objects, uint8_t** attributes, uint16_t** events) {
  if (chips) *chips = FloorMap.chips;
  if (objects) *objects = FloorMap.objects;
  if (attributes) *attributes = FloorMap.attributes;
  if (events) *events = FloorMap.events;
  FloorMap.chips = FloorMap.objects = FloorMap.events = nullptr;
  FloorMap.attributes = nullptr;
}

int GetMapPartsNo(int px, int py) {
  if (px < 0 || py < 0 || px >= MapPartsWidth || py >= MapPartsHeight || px >= kMapPartsSide || py >= kMapPartsSide)
    return -1;
  return MapData64[px][py];
}

void GetMapPartsSize(int* w, int* h) {
  if (w) *w = MapPartsWidth;
  if (h) *h = MapPartsHeight;
}

// Breadth-first search from the start block. Round r expands the blocks holding 254 - r, and since
// r steps cannot lead further away than r, it scans only the diamond of that radius. From (5, 5)
// to (7, 5), with open ground between, block (6, 5) gets 253 and (7, 5) gets 252, which ends the
// search in round 1. The limit is the greatest number of steps, cut to its low byte.
int BuildPathDistanceMap(int sx, int sy, int gx, int gy, int limit) {
  if (!GridUsable() || !InGrid(sx, sy) || !InGrid(gx, gy)) {
    ErrorPrint("BuildPathDistanceMap: blocks (%d, %d) -> (%d, %d) outside the grid\n", sx, sy, gx, gy);
    return 0;
  }
  const int gw = GridWidth(), gh = GridHeight();
  const int lim = static_cast<uint8_t>(limit);
  std::memset(DungeonView.pathGrid, 0, static_cast<size_t>(gw) * static_cast<size_t>(gh));
  for (const MonsterRecord& m : Monsters)
    if (m.active) MarkObstacle(m.x, m.y);
  for (const TreasureChestRecord& c : TreasureChest)
    if (c.state != 0) MarkObstacle(c.x, c.y);
  for (const FloorTrapRecord& t : FloorTrap)
    if (t.state == 1) MarkObstacle(t.x, t.y);
  // Must follow the obstacle marking: a monster, chest or trap on the goal or start block would
  // otherwise leave it blocked, and the search could not begin or end there.
  Grid(gx, gy) = 0;
  Grid(sx, sy) = kStartValue;
  int v = kStartValue;
  if (sx == gx && sy == gy) return 1;
  for (int r = 0;; ++r) {
    if (v <= kStartValue - lim) return 0;
    bool grew = false;
    for (int y = sy - r; y <= sy + r; ++y) {
      const int span = r - std::abs(y - sy);
      for (int x = sx - span; x <= sx + span; ++x) {
        if (!InGrid(x, y) || Grid(x, y) != v) continue;
        // This test matters for the start block; the others had their attribute checked before
        // they got a number.
        if (GetMapAttr(4 * x, 4 * y) != 0) {
          Grid(x, y) = kBlocked;
          continue;
        }
        bool reached = false;
        for (const auto& n : kNeighbour) {
          const int nx = x + n[0], ny = y + n[1];
          if (!InGrid(nx, ny) || Grid(nx, ny) != 0) continue;
          if (GetMapAttr(4 * nx, 4 * ny) == 0) {
            Grid(nx, ny) = static_cast<uint8_t>(v - 1);
            grew = true;
          } else {
            Grid(nx, ny) = kBlocked;
          }
          if (nx == gx && ny == gy) reached = true;
        }
        if (reached) return 1;
      }
    }
    v = grew ? v - 1 : 0;
  }
}

// Walks uphill from (x, y), taking the first higher neighbour in the order left, right, up, down.
// With 252 at (7, 5), 253 at (6, 5) and 254 at (5, 5) it writes 2, 2 and a count of 2. The buffer
// needs 19 bytes whatever max is.
int TracePathSteps(uint8_t* buffer, int x, int y, int max) {
  if (!buffer) return 0;
  max = std::clamp(max, 0, 16);
  std::memset(buffer, 255, static_cast<size_t>(max));
  buffer[17] = 0;
  buffer[18] = 0;
  if (!GridUsable() || !InGrid(x, y)) return 0;
  int i = 0;
  bool reached = false;
  for (; i < max; ++i) {
    // The start is looked for at the head of a round, so a path of exactly max steps fills the
    // buffer but answers 0; FindPathStep goes by the count instead.
    const uint8_t c = Grid(x, y);
    if (c == kStartValue) {
      reached = true;
      break;
    }
    for (const auto& n : kNeighbour) {
      const int nx = x + n[0], ny = y + n[1];
      if (!InGrid(nx, ny) || Grid(nx, ny) <= c) continue;
      x = nx;
      y = ny;
      buffer[i] = static_cast<uint8_t>(n[2]);
      break;
    }
  }
  buffer[18] = static_cast<uint8_t>(i);
  return reached ? 1 : 0;
}

// The field grows from (sx, sy) and is traced from (gx, gy), so the mover stands on the goal
// block. Equal blocks give a count of 0 and so -1.
int FindPathStep(Surface*, int sx, int sy, int gx, int gy, int limit) {
  if (!BuildPathDistanceMap(sx, sy, gx, gy, limit)) return -1;
  uint8_t buffer[19] = {};
  TracePathSteps(buffer, gx, gy, 8);
  if (buffer[18] == 0) return -1;
  return buffer[0];
}

void ShowMapInfo(Surface* surface, int panel) {
  SurfaceDesc desc;
  if (!surface || LockSurface(surface, &desc) != 0) return;
  uint16_t* px = static_cast<uint16_t*>(desc.lpSurface);
  const int pitch = desc.lPitch / 2, height = static_cast<int>(desc.dwHeight);
  const uint16_t white = MakeColor(255, 255, 255);
  int leaderX = 0, leaderY = 0;
  if (FieldParty[0].active && FieldParty[0].character < static_cast<uint32_t>(kCharacterCount)) {
    leaderX = CharacterTable[FieldParty[0].character].x;
    leaderY = CharacterTable[FieldParty[0].character].y;
  }
  int y = panel;
  SPR_DrawSmallTextColor(px, 32, y, pitch, height, white, "MAP INFOMATION.");
  SPR_DrawSmallTextColor(px, 32, y += 8, pitch, height, white, "STAGE     NO :%02d", DungeonView.dungeon);
  SPR_DrawSmallTextColor(px, 32, y += 8, pitch, height, white, "LEVEL     NO :%02d", DungeonView.floor);
  // Pieces are 64 cells wide and high, behind a border of 18 columns and 14 rows. The shift rounds
  // down: leaderX 100 gives piece 1, while 0 gives -18 >> 6 = -1, which is outside, where a
  // division by 64 would name piece 0.
  SPR_DrawSmallTextColor(px, 32, y += 8, pitch, height, white, "Variation NO :%02d MapPartsNo :%02d",
                         FloorState.variation, GetMapPartsNo((leaderX - 18) >> 6, (leaderY - 14) >> 6));
  SPR_DrawSmallTextColor(px, 32, y += 8, pitch, height, white, "UP   STAIRS  :%03d %03d", FloorState.upStairsX,
                         FloorState.upStairsY);
  SPR_DrawSmallTextColor(px, 32, y += 8, pitch, height, white, "DOWN STAIRS  :%03d %03d", FloorState.downStairsX,
                         FloorState.downStairsY);
  UnlockSurface(surface);
}

void EnterEventMapBattle() {
  ReleaseFieldRing();
  int fx = 0, fy = 0;
  GetFieldScroll(&fx, &fy);
  MapRecord work = {};
  TakeFieldLayers(&work);
  SetGameMode(7);

  // The view's old layers go first, as the assignments below overwrite the references to them;
  // FloorMap then owns what the field gave up.
  FreeMapLayers(&FloorMap);
  FloorMap.width = MapSize.width;
  FloorMap.height = MapSize.height;
  FloorMap.cells = static_cast<uint32_t>(std::max<int>(0, MapSize.width)) * std::max<int>(0, MapSize.height);
  FloorMap.cellWidth = FloorMap.cellHeight = 16;
  FloorMap.chips = work.chips;
  FloorMap.objects = work.objects;
  FloorMap.attributes = work.attributes;
  FloorMap.events = work.events;

  DungeonViewRecord& v = DungeonView;
  FreeImage(&v.tileSheet);
  FreeImage(&v.background);
  uint16_t mode = 0;
  SaveFieldGraphics(&v.tileSheet, &v.objectPicture, &v.background, &mode, &v.bgScrollFactor, &v.transparentChip);
  v.drawMode = mode ? 3 : 1;

  // The field counts in half-cells of 8 pixels, the view in cells of 16, so positions are halved,
  // as is the scroll below. A field x of 40 or 41 becomes 21.
  for (CharacterRecord& r : CharacterTable) {
    if (!r.present) continue;
    r.x = static_cast<int16_t>((r.x + 2) / 2);
    r.y = static_cast<int16_t>((r.y + 2) / 2);
  }
  if (GetKindMonsterNo(0) == kBossMonsterNumber)
    for (int i = 0; i < kRosterSlots; ++i) SetMemberShadow(i, 0);

  InitMapView();
  SetupMapView((fx + 2) / 2, (fy + 2) / 2);

  RegisterEventMonsters();
  InitMagic();
  ClearDrawList();
  SetupDungeonMode();
  SetDungeonFloor(1, -1);
  ToggleLifeBars();
  LoadBattleGraphics();
  SetEventBattle(1);
}

void ResetMapActors() {
  for (int i = 0; i < kAnimatedMapObjects; ++i) {
    if (!DungeonView.animObjects[i].used) continue;
    SPR_DeleteSpriteAnime(kAnimatedMapObjectSprite + i);
    DungeonView.animObjects[i].used = 0;
  }
  FreeMonsters();
  ClearDrawList();
  CloseAllMenus();
  AbortTech();
  EndPartyPhase();
  BeginPartyTurn(0);
  SetDisplayMode(-1);
  SetEventBattle(0);
  FreeBattleGraphics();
  for (int i = 0; i < kFieldSlots; ++i) {
    if (!FieldParty[i].active) continue;
    int x = 0, y = 0, anime = 0;
    // Reads the position so that the change below leaves the member where it stands, with data set
    // 2 * i and looping animation 0.
    SPR_GetSpriteAnime(i, &x, &y, &anime);
    SPR_SetSpriteAnimeData(i, 2 * i);
    SPR_SetSpriteAnimeNo(i, 0, kEndLoop);
    SPR_ChangeSpriteAnime(i, x, y, 0);
  }
}

void FreeDungeonMap() {
  DungeonViewRecord& v = DungeonView;
  std::free(v.ring);
  v.ring = nullptr;
  FreeMapLayers(&FloorMap);
  FreeMapLayers(&PieceMap);
  // Without a grid GridUsable fails, so a later path search answers -1 instead of reading freed
  // memory.
  std::free(v.pathGrid);
  v.pathGrid = nullptr;
  v.pathGridSize = 0;
  FreeImage(&v.minimap[0]);
  FreeImage(&v.minimap[1]);
  FreeMapAnimObjects();
  SPR_FreeMsa(kMapObjectAnimeSlot, 0);
  FreeImage(&v.tileSheet);
  v.objectPicture = {};  // its pixels went with slot 48
  FreeImage(&v.background);
}

void ResetViewState() {
  DungeonViewRecord& v = DungeonView;
  v.pixelX = v.pixelY = 0;
  v.ringX = v.ringY = 16;
  v.scrollFlags = 0;
  v.cameraActive = 0;
  v.cameraDx = v.cameraDy = v.cameraAccX = v.cameraAccY = 0;
  v.edgeRedraw = 0;
  FreeMapAnimObjects();
  ClearDrawList();
}

}  // namespace kt
