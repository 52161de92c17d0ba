/*
 * Keeps fixed tables of chests and floor traps whose slot index also picks the sprite, so one
 * number leads to both record and picture. Adding an entry takes the first free slot, starts its
 * animation and marks its 4x4 block in the floor's attributes. Opening a chest starts its
 * animation and sound, and RunChestOpening then works through popup, wait and close over several
 * ticks, with OpeningChest, OpeningStep and ItemTaken kept between them. A sprung trap leaves its
 * index in FloorState.
 */
#include "maps/chests_traps.h"

#include "engine/anime.h"
#include "engine/sound.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/choice.h"
#include "game/ev_map_commands.h"
#include "battle/tactical_frame.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"

namespace kt {

void SetBlockAttributes(int x, int y, uint8_t mark) {
  if (!FloorMap.attributes) return;
  // The standing cell is column 2, row 3 of its block: (20, 17) covers columns 18 to 21 and rows
  // 14 to 17.
  for (int r = y - 3; r <= y; ++r)
    for (int c = x - 2; c <= x + 1; ++c) {
      if (c < 0 || r < 0 || c >= FloorMap.width || r >= FloorMap.height) continue;
      const size_t i = static_cast<size_t>(r) * FloorMap.width + c;
      if (i < FloorMap.cells) FloorMap.attributes[i] = mark;
    }
}

TreasureChestRecord TreasureChest[kTreasureChests] = {};
FloorTrapRecord FloorTrap[kFloorTraps] = {};

namespace {
constexpr int kChestSoundSlot = 2;
uint32_t ChestCount = 0;
uint32_t TrapCount = 0;
int OpeningChest = 0;
int OpeningStep = 0;
// Carries the answer of ShowItemFound from step 0 to the closing step, which runs in a later call.
bool ItemTaken = true;

// The screen position of a cell's sprite, before the trap's lift.
int ScreenX(int x) { return (x - DungeonView.scrollX) * 16 + 32 - DungeonView.pixelX; }
int ScreenY(int y) { return (y - DungeonView.scrollY) * 16 - DungeonView.pixelY; }
}  // namespace

void LoadChestGraphics() {
  ClearChests();
  // ClearChests leaves the count alone, so it starts again here.
  ChestCount = 0;
  if (!SPR_LoadMsa("grpdata.pac", "grp006.msa", kChestAnimeSlot, kChestFirstGraphic, kChestGraphicEnd))
    ErrorPrint("LoadChestGraphics: grp006.msa not loaded\n");
}

int AddChest(int x, int y, int item, int gold) {
  for (int i = 0; i < kTreasureChests; ++i) {
    TreasureChestRecord& c = TreasureChest[i];
    if (c.state != 0) continue;
    c = {1, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, static_cast<int16_t>(item),
         static_cast<int16_t>(gold)};
    SPR_SetSpriteAnime2(kChestSprite + i, ScreenX(x), ScreenY(y), 0, kChestAnimeSlot, 0);
    // 0x40 replaces the attributes of all 16 cells and makes the block solid for BlocksReaching,
    // which masks only 0x80 away.
    SetBlockAttributes(x, y, 0x40);
    ++ChestCount;
    return i;
  }
  return -1;
}

void AddTrap(int x, int y, int type) {
  if (type < 0 || type > 7) {
    ErrorPrint("AddTrap: type %d\n", type);
    return;
  }
  for (int i = 0; i < kFloorTraps; ++i) {
    FloorTrapRecord& t = FloorTrap[i];
    if (t.state != 0) continue;
    t = {1, 1, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>(type)};
    const int id = kTrapSprite + i;
    // The lift of 48 pixels is three cells, up to the top row of the trap's block;
    // PlaceChestAndTrapSprites repeats it when it places the sprite again.
    SPR_SetSpriteAnime2(id, ScreenX(x), ScreenY(y) - 48, 0, kTrapAnimeSlot, 0);
    SPR_SetSpriteAnimeLayer(id, 0);
    SPR_SetSpriteAnimePri(id, 0);
    SetBlockAttributes(x, y, 0x80);
    ++TrapCount;
    return;
  }
}

uint32_t GetChestCount() { return ChestCount; }
uint32_t GetTrapCount() { return TrapCount; }

void ClearChests() {
  for (int i = 0; i < kTreasureChests; ++i) {
    TreasureChest[i].state = 0;
    TreasureChest[i].item = 0;
    TreasureChest[i].gold = 0;
    SPR_DeleteSpriteAnime(kChestSprite + i);
  }
  OpeningChest = 0;
  // The slot is freed after the sprites that draw from it are deleted.
  SPR_FreeMsa(kChestAnimeSlot, 0);
}

void LoadTrapGraphics() {
  ClearTraps();
  if (!SPR_LoadMsa("grpdata.pac", "switch.msa", kTrapAnimeSlot, kTrapFirstGraphic, kTrapGraphicEnd))
    ErrorPrint("LoadTrapGraphics: switch.msa not loaded\n");
}

void ClearTraps() {
  for (int i = 0; i < kFloorTraps; ++i) {
    if (FloorTrap[i].state == 0) continue;
    FloorTrap[i] = {};
    SPR_DeleteSpriteAnime(kTrapSprite + i);
  }
  TrapCount = 0;
  SPR_FreeMsa(kTrapAnimeSlot, 0);
}


int GetChestPos(int i, int* x, int* y) {
  if (i < 0 || i >= kTreasureChests || TreasureChest[i].state == 0) return 0;
  if (x) *x = TreasureChest[i].x;
  if (y) *y = TreasureChest[i].y;
  return 1;
}

int FindChestAt(int x, int y) { return FindMapObjectAt(0, x, y); }

int OpenChestAt(int x, int y) {
  const int found = FindChestAt(x, y);
  if (found == 0) return 0;
  const int i = found - 1;
  TreasureChestRecord& c = TreasureChest[i];
  // A chest that is open already is reported as 2 without restarting its sound or sequence.
  if (c.state != 1) return 2;
  c.state = 2;
  OpeningChest = i;
  SPR_SetSpriteAnimeNo(kChestSprite + i, 1, kEndHold);
  if (LoadSoundSlot(kChestSoundSlot, "WAV\\090.wav")) PlaySoundSlot(kChestSoundSlot, 0);
  return 1;
}

int GetOpeningChest() { return OpeningChest; }

void RunChestOpening() {
  if (OpeningChest < 0 || OpeningChest >= kTreasureChests) {
    ErrorPrint("RunChestOpening: no chest is being opened\n");
    SetSceneState(0);
    OpeningStep = 0;
    return;
  }
  TreasureChestRecord& c = TreasureChest[OpeningChest];
  switch (OpeningStep) {
    case 0:
      LoadWindowSkin();
      ItemTaken = true;
      // An item wins over gold; -1 and 0 both count as none. A chest with item -1 and gold 120
      // reaches ShowGoldFound, and ItemTaken stays true, so it is removed at the end.
      if (c.item > 0) ItemTaken = ShowItemFound(c.item, 1) != 0;
      else if (c.gold > 0) ShowGoldFound(c.gold, 1);
      else ShowItemFound(0, 1);  // the empty chest's popup
      OpeningStep = 1;
      break;
    case 1:
      if (IsTextPending() == 0 && IsPopupReady()) OpeningStep = 2;
      break;
    default:
      CloseFoundPopup();
      if (ItemTaken) {
        c.state = 0;
        c.item = 0;
        c.gold = 0;
        SPR_DeleteSpriteAnime(kChestSprite + OpeningChest);
        // Only state, item and gold were reset, so c.x and c.y still name the block, which becomes
        // free floor again.
        SetBlockAttributes(c.x, c.y, 0);
      } else {
        // a full bag: the chest closes again with its item
        c.state = 1;
        SPR_SetSpriteAnimeNo(kChestSprite + OpeningChest, 0, kEndHold);
      }
      FreeSoundSlot(kChestSoundSlot);
      SetSceneState(0);
      // With -1 a further call ends at the range check instead of handling the last chest again.
      OpeningChest = -1;
      OpeningStep = 0;
      break;
  }
}

int FindTrapAt(int x, int y) {
  for (int i = 0; i < kFloorTraps; ++i) {
    const FloorTrapRecord& t = FloorTrap[i];
    // A trap at (20, 21) has the key (20, 20), so it answers for x 20 to 23 and y 20 to 23.
    if ((t.state == 1 || t.state == 2) && (t.x & ~3) == (x & ~3) && ((t.y - 1) & ~3) == (y & ~3)) return i + 1;
  }
  return 0;
}

int StepOnTrap(int x, int y) {
  const int found = FindTrapAt(x, y);
  if (found == 0) return 0;
  const int i = found - 1;
  if (FloorTrap[i].state != 1) return 2;
  FloorTrap[i].state = 2;
  FloorState.sprungTrap = i;
  SPR_SetSpriteAnimeNo(kTrapSprite + i, 1, kEndDelete);
  return 1;
}

int GetSprungTrap() { return FloorState.sprungTrap; }

void SetChestSpritesVisible(int i, int show) {
  for (int k = 0; k < kTreasureChests; ++k)
    if ((i == -1 || i == k) && TreasureChest[k].state != 0) SPR_SetSpriteAnimeDisp(kChestSprite + k, show ? 1 : 0);
}

void SetTrapSpritesVisible(int i, int show) {
  for (int k = 0; k < kFloorTraps; ++k)
    if ((i == -1 || i == k) && FloorTrap[k].state != 0) SPR_SetSpriteAnimeDisp(kTrapSprite + k, show ? 1 : 0);
}

}  // namespace kt
