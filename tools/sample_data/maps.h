// The maps' data: "mapdata.pac", the loose map 63, the dungeons' table, the map pictures in
// "grpdata.pac", and the field maps' scripts.
#pragma once
#include "tools/sample_data/common.h"

namespace kt::sample {

// Map 68's town, east of the arrival at half-cell (40, 40): the inn counter, the still object at
// cell (25, 21), which a leader walking east from the arrival runs into, and the save point, the
// animated object at cell (24, 17), which the leader then runs into walking north; both cells
// blocked. The script's examine triggers stand on them.
constexpr int kInnCounterCell[2] = {25, 21};
constexpr int kSavePointCell[2] = {24, 17};

// Map 63's save point: a torch (object 2) on a blocked cell east of the wall's gap, which a leader
// coming in from map 1 reaches by walking right, then up until it stops below the torch.
constexpr int kTownSavePointCell[2] = {25, 22};

// Where dungeon 0's lower exit comes out on map 63: the new game's arrival (half-cells).
constexpr int kDungeonWayOut[2] = {64, 48};

// The street, field map 70, reached from map 63's walled yard: the slot machines 0 and 2 on
// blocked cells, each of which a leader walking up from half-cell (2 (x - 1), 50) runs into,
// where x is the machine's cell column; the arrival from the yard is (48, 50), below machine 0.
constexpr int kStreetMap = 70;
constexpr int kSlotMachineCells[2][2] = {{25, 17}, {29, 17}};
// On the machines' row, the counters: west of them the item shop, the weapon shop and the
// bidding shop, the first at the west end of the leader's reach; east of them the bank, the coin
// exchange and the race's betting counter. A leader walking up from half-cell (2x, 50) runs
// into the counter of column x and faces it.
constexpr int kStreetShops = 6;
constexpr int kStreetShopCells[kStreetShops][2] = {{18, 17}, {20, 17}, {22, 17}, {31, 17}, {33, 17}, {35, 17}};

// South of the arrival's row: the class change's and the carpenter's counters (the crate) and the
// door to the home village (the door), each on a blocked cell that a leader walking down from
// half-cell (2x, 50) runs into and faces.
constexpr int kHouseCounterCells[3][2] = {{30, 27}, {32, 27}, {34, 27}};

// The home village, field map 73 on sheet 3, built from the house's rooms: 264 x 208 cells, each
// room piece 48 x 40 cells at its place. The arrival from the street stands below the counter
// of room 1 (cell (107, 131)), facing it; the bed of room 0 (cell (43, 131)) lies on the same row
// to the west. Its edges lead back to the street.
constexpr int kHomeVillageMap = 73;
constexpr int kHomeArrival[2] = {214, 264};  // half-cells

// The race course, field map 74 on sheet 3, 124 x 64 cells, wide enough for the race's places
// (pixels x 1424-1808, y 544-864); the party watches from half-cell (202, 88), among them.
constexpr int kRaceCourseMap = 74;
constexpr int kRaceWatchPlace[2] = {202, 88};

// "mapdata.pac", "data_ud\Evt_063.map" and "DAT\Dungeon.dat".
bool WriteMapFiles();
// "SCR\scr_001.scr", "SCR\scr_063.scr", "SCR\scr_068.scr", "SCR\scr_070.scr", "SCR\scr_073.scr", "SCR\scr_074.scr".
bool WriteMapScripts();

// "move00.bmp" and "move01.bmp", the world map and its mask.
void AddWorldMapPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// "event001.msa", the flag, and its sheet.
void AddEventAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// The dungeon's chests, trap switches and trap effects.
void AddDungeonFurniture(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);

}  // namespace kt::sample
