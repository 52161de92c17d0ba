// The party's house and its carpenter (facility type 7): the saved rooms, the tables of room
// kinds and house levels, the carpenter's pages and its screen with the floor plan.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

constexpr int kHouseRoomCount = 7;
constexpr int kRoomKindCount = 7;
constexpr int kHouseLevels = 3;
constexpr int kLodgingRoomKind = 0;
constexpr int kSmithyRoomKind = 6;

// The party's house: 7 rooms, then the house level.
struct HouseRoom {
  int16_t kind;   // 0 the lodging, 1-6 the other kinds, -1 an empty room
  int16_t level;  // 1-3 built, 0 for an empty room
};
struct HouseRoomsRecord {
  HouseRoom rooms[kHouseRoomCount];
  uint16_t houseLevel;  // 1-3
};
static_assert(sizeof(HouseRoomsRecord) == 30);
static_assert(offsetof(HouseRoomsRecord, houseLevel) == 28);
extern HouseRoomsRecord HouseRooms;

struct RoomKind {
  const char* name;
  int32_t price[3];  // to build, to raise to level 2, to raise to level 3
  int16_t item;      // needed in bag 0 to build, 0 none
};
extern const RoomKind RoomKindTable[kRoomKindCount];

struct HouseLevelEntry {
  int16_t rooms;
  int32_t extension;  // price of the next level, 0 at the last
};
extern const HouseLevelEntry HouseLevelTable[kHouseLevels];

// Floor-plan spots in the view, before the plan's offset (38, 64): a label per room, then the
// three fixed labels.
struct PlanSpot {
  int16_t x, y;
};
extern const PlanSpot HouseRoomSpots[kHouseRoomCount + 3];

// The house level, 1 (reported) when the record holds another value.
int GetHouseLevel();
// Rooms of the house level.
int GetHouseRoomCount();
// The kind of a room, -1 when empty, out of range (reported) or no room of the house.
int GetRoomKind(int room);
// The level of a built room (1-3), 0 when there is none.
int GetRoomLevel(int room);

int CountUsedRooms();
int CountFreeRooms();
int CanBuildRoomKind(int kind);
int CountBuildableKinds();
// The price of raising the room one level; 0 for an empty room or one at level 3.
int GetRoomUpgradeCost(int room);

// The carpenter's logic in the facility's running step, by page 0-9; answers the next step.
int UpdateHouse();
int UpdateHouseMenu();
int UpdateHouseExtension();
int UpdateRoomKindChoice();
int UpdateBuildConfirm();
int UpdateBuildRoomChoice();
int UpdateBuildRoomConfirm();
int UpdateUpgradeRoomChoice();
int UpdateUpgradeConfirm();
int UpdateDemolishRoomChoice();
int UpdateDemolishConfirm();

// The line of panel 4 for the page and message.
void HouseLine(char* buffer, size_t size);

// The type's screen, then the floor plan straight onto the locked screen picture.
void DrawHouseScreen();
void DrawRoomList();
void DrawRoomKindList();
struct ImageRecord;
void DrawHouseFloorPlan(ImageRecord* screen);
void DrawFloorPlanRooms(ImageRecord* screen, int tone);
// The plan's fade counter (0-8) back to 0, for a new visit.
void ResetHouseFloorPlan();
int GetHouseFloorPlanFade();

}  // namespace kt
