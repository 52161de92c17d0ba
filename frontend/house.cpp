/*
 * Runs the carpenter's visit to the party's house: extending it, and building, upgrading or
 * demolishing facilities in its rooms. UpdateHouse hands over to the handler of Facility.page,
 * which answers 5 to stay in the running step, or 4 after a page change or the end of the visit.
 * Pages pass choices on through Facility.cursor: 0 the menu row, 1 the kind or listed room, 2 the
 * room on the plan, 3 yes or no. HouseRooms and the money change only after a yes. The drawing
 * half reads the same records and fades the floor plan in on pages that use it.
 */
#include "frontend/house.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <initializer_list>

#include "engine/bmp.h"
#include "engine/digit_font.h"
#include "engine/draw_image.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/facility_input.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"

namespace kt {

// The zero-filled start is not a record of empty rooms: each room has kind 0 at level 0. It still
// counts as empty because a facility needs a level of 1-3, and house level 0 is read as level 1.
HouseRoomsRecord HouseRooms = {};

// A row's index is the kind stored in HouseRoom.kind and also picks the name plate on the floor
// plan, so reordering rows would change what existing rooms hold.
const RoomKind RoomKindTable[kRoomKindCount] = {
    {"숙박시설", {1000, 5000, 25000}, 0},     {"카지노", {1000, 5000, 25000}, 456},
    {"도구점", {1500, 7500, 35000}, 457},     {"무기점", {2000, 10000, 50000}, 458},
    {"방어구점", {2000, 10000, 50000}, 459},  {"액세서리점", {1500, 7500, 35000}, 460},
    {"대장간", {500, 2500, 12000}, 461},
};

// Indexed by house level minus one: at level 1 the house has 3 rooms, and 5000 buys level 2 with 5
// rooms.
const HouseLevelEntry HouseLevelTable[kHouseLevels] = {{3, 5000}, {5, 50000}, {7, 0}};

const PlanSpot HouseRoomSpots[kHouseRoomCount + 3] = {
    {16, 96}, {16, 176}, {16, 16}, {368, 16}, {368, 40}, {256, 128}, {256, 152}, {16, 40}, {144, 16}, {224, 16},
};

namespace {

// The values of Facility.page during the visit. A new page needs a case in UpdateHouse, or opening
// it closes the visit, and one in HouseLine, or its line is blank.
enum HousePage {
  kMenuPage,
  kExtensionPage,
  kKindPage,
  kBuildConfirmPage,
  kBuildRoomPage,
  kBuildRoomConfirmPage,
  kUpgradePage,
  kUpgradeConfirmPage,
  kDemolishPage,
  kDemolishConfirmPage,
};

// Indexes into Facility.panel. SetFacilityPanelStates takes the states of panels 1, 3, 5, 6 and 7
// in that order, where 1 opens a panel and 2 closes it; the line panel 4 is not among them.
constexpr int kMenuPanel = 3, kLinePanel = 4, kRoomPanel = 5, kKindPanel = 6, kConfirmPanel = 7;
// HouseLine's demolish confirmation spells this price out in its text, so both have to change
// together.
constexpr int kDemolishGold = 10;
constexpr int kPlanX = 38, kPlanY = 64;  // in the view
constexpr int kViewX = 32, kViewY = 16;
constexpr int kPlanW = 500, kPlanH = 224;
constexpr int kSquare = 24;
// The room squares on the screen, the mouse regions of hot-zone page 3.
constexpr int kRoomSquares[kHouseRoomCount][2] = {{184, 202}, {159, 202}, {190, 137}, {348, 144},
                                                  {408, 144}, {416, 230}, {441, 230}};

// Moves one step per DrawHouseFloorPlan call between 0 (hidden) and 8 (full), or jumps to the end
// when effects are skipped.
int PlanFade = 0;

bool Yes(int16_t c) { return c == 0; }
bool No(int16_t c) { return c == 1; }
bool ByKey() { return IsAnyButtonPressed() != 0; }
bool Skip() { return SettingsBlock.EffectSkip != 0; }

const RoomKind* KindOf(int kind) { return kind >= 0 && kind < kRoomKindCount ? &RoomKindTable[kind] : nullptr; }

// A refusal line: a new value repaints the panels.
void SetMessage(int m) {
  // The early return lets a page set the same message in every frame without repainting every
  // frame, as the pages with nothing to choose do.
  FacilityRecord& f = Facility;
  if (f.message == m) return;
  f.message = static_cast<uint8_t>(m);
  f.repaint = 1;
}

// Unlike SetMessage alone, this repaints and sounds again when the same refusal is given twice in
// a row.
void Refuse(int m) {
  SetMessage(m);
  Facility.repaint = 1;
  PlaySe("028");
}

int ExtensionPrice() { return HouseLevelTable[GetHouseLevel() - 1].extension; }

// Every confirmation page: the box on cursor 3; 1 yes, -1 cancel or no, 0 nothing yet.
int Confirm() {
  // The box is a grid of two columns and one row, so cell 0 is yes and cell 1 is no. Cancel wins
  // over a decide in the same frame, and a decide with the cursor at -1 counts as nothing.
  FacilityRecord& f = Facility;
  f.yesNoCursor = 3;
  UpdateGridCursor(4, &f.cursor[3], 2, 1);
  const bool decide = IsDecidePressed() != 0;
  if (IsCancelPressed() || (decide && No(f.cursor[3]))) return -1;
  return decide && Yes(f.cursor[3]) ? 1 : 0;
}

// Answers 4 so that a caller can return it directly as the next step.
int Back(int s1, int s3, int s5, int s6, int s7, int page, const char* sound) {
  SetFacilityPanelStates(s1, s3, s5, s6, s7, page);
  PlaySe(sound);
  return 4;
}

// The fixed 1 opens the menu panel again. The list cursors follow the pointer and fall to -1 off
// the rows, so after a key press the pointer is put back on the menu row last chosen.
int BackToMenu(int s1, int s5, int s6, int s7, const char* sound) {
  const int next = Back(s1, 1, s5, s6, s7, kMenuPage, sound);
  if (ByKey()) MoveCursorToRegion(1, Facility.cursor[0]);
  return next;
}

// The room of cursor 2 on the plan: -1 when the cursor is on none of the house's rooms.
int PlanRoom() {
  const int room = Facility.cursor[2];
  return room >= 0 && room < GetHouseRoomCount() ? room : -1;
}

// Cursor 1 is shared with the list of kinds, which has seven rows, so it can hold a value beyond
// the house's rooms: 5 in a house of three rooms gives -1.
int ListRoom() {
  const int room = Facility.cursor[1];
  return room >= 0 && room < GetHouseRoomCount() ? room : -1;
}

// Clamped before the cast, since a negative price would turn into a huge unsigned one.
bool CanAfford(int price) { return GetMoney() >= static_cast<uint32_t>(std::max(price, 0)); }

// A room holds a facility when its kind and level are ones the tables have; a damaged room is
// empty to every count and choice, as GetRoomKind reads it.
bool HoldsFacility(const HouseRoom& r) { return r.kind >= 0 && r.kind < kRoomKindCount && r.level >= 1 && r.level <= 3; }

}  // namespace

// Answers 1-3 whatever the record holds, which lets callers index HouseLevelTable with the result
// minus one without a check of their own.
int GetHouseLevel() {
  const int level = HouseRooms.houseLevel;
  if (level >= 1 && level <= kHouseLevels) return level;
  static int reported = 0;
  if (level != reported) ErrorPrint("House: level %d read as level 1\n", level);
  reported = level;
  return 1;
}

int GetHouseRoomCount() { return HouseLevelTable[GetHouseLevel() - 1].rooms; }

int GetRoomKind(int room) {
  if (room < 0 || room >= GetHouseRoomCount()) return -1;
  const HouseRoom& r = HouseRooms.rooms[room];
  // An ordinary empty room leaves here, before the damage test, so it is never reported whatever
  // its level says.
  if (r.kind == -1) return -1;
  if (r.kind < 0 || r.kind >= kRoomKindCount || r.level < 1 || r.level > 3) {
    // Reported once, not in every frame that reads it.
    static HouseRoom reported = {-1, 0};
    if (r.kind != reported.kind || r.level != reported.level)
      ErrorPrint("House: room %d holds kind %d at level %d, read as empty\n", room, r.kind, r.level);
    reported = r;
    return -1;
  }
  return r.kind;
}

// Goes through GetRoomKind, so a damaged room or one beyond the house level gives 0 and the stored
// level is not read.
int GetRoomLevel(int room) { return GetRoomKind(room) >= 0 ? HouseRooms.rooms[room].level : 0; }

// Scans all seven records, also those beyond the current house level. A facility stored there
// counts as used, which is why CountFreeRooms clamps its difference at 0.
int CountUsedRooms() {
  int n = 0;
  for (int r = 0; r < kHouseRoomCount; ++r)
    if (HoldsFacility(HouseRooms.rooms[r])) ++n;
  return n;
}

int CountFreeRooms() { return std::max(GetHouseRoomCount() - CountUsedRooms(), 0); }

// Two conditions: the kind's item is in bag 0, unless the table asks for none, and no room holds
// the kind yet, so each kind can be built once. Money is left to the page, which has its own
// refusal for it.
int CanBuildRoomKind(int kind) {
  const RoomKind* k = KindOf(kind);
  if (!k) return 0;
  if (k->item != 0 && CountItem(0, k->item) < 1) return 0;
  for (const HouseRoom& r : HouseRooms.rooms)
    if (r.kind == kind && HoldsFacility(r)) return 0;
  return 1;
}

int CountBuildableKinds() {
  int n = 0;
  for (int k = 0; k < kRoomKindCount; ++k) n += CanBuildRoomKind(k);
  return n;
}

int GetRoomUpgradeCost(int room) {
  const int kind = GetRoomKind(room);
  const int level = GetRoomLevel(room);
  if (kind < 0 || level >= 3) return 0;
  // The current level is also the index of the next price, as price[0] is the building cost: a
  // casino at level 1 pays price[1], 5000, to reach level 2.
  return RoomKindTable[kind].price[level];
}

int UpdateHouse() {
  switch (Facility.page) {
    case kMenuPage: return UpdateHouseMenu();
    case kExtensionPage: return UpdateHouseExtension();
    case kKindPage: return UpdateRoomKindChoice();
    case kBuildConfirmPage: return UpdateBuildConfirm();
    case kBuildRoomPage: return UpdateBuildRoomChoice();
    case kBuildRoomConfirmPage: return UpdateBuildRoomConfirm();
    case kUpgradePage: return UpdateUpgradeRoomChoice();
    case kUpgradeConfirmPage: return UpdateUpgradeConfirm();
    case kDemolishPage: return UpdateDemolishRoomChoice();
    case kDemolishConfirmPage: return UpdateDemolishConfirm();
    default:
      ErrorPrint("House: page %d closes the visit\n", Facility.page);
      CloseFacilityPanels();
      return 4;
  }
}

// Row order here has to match the texts in DrawMenuRows. Every row closes the menu panel and opens
// what its page needs; the upgrade row, for example, opens the room panel 5.
int UpdateHouseMenu() {
  FacilityRecord& f = Facility;
  f.panel[kMenuPanel].state = UpdateListCursor(1, &f.cursor[0], 0, 3) ? 4 : 3;
  if (IsCancelPressed()) {
    CloseFacilityPanels();
    PlaySe("149");
    return 4;
  }
  if (!IsDecidePressed() || f.cursor[0] < 0) return 5;
  // Read once before the page changes; only a choice by key moves the pointer to the new page's
  // regions.
  const bool byKey = ByKey();
  switch (f.cursor[0]) {
    case 0:
      SetFacilityPanelStates(0, 2, 0, 0, 0, kExtensionPage);
      if (byKey) MoveCursorToRegion(4, f.cursor[3]);
      break;
    case 1:
      SetFacilityPanelStates(0, 2, 0, 1, 0, kKindPage);
      if (byKey) MoveCursorToRegion(2, f.cursor[1]);
      break;
    case 2:
      SetFacilityPanelStates(0, 2, 1, 0, 0, kUpgradePage);
      if (byKey) MoveCursorToRegion(2, f.cursor[1]);
      break;
    default:
      SetFacilityPanelStates(2, 2, 0, 0, 0, kDemolishPage);
      if (byKey) MoveCursorToRegion(3, f.cursor[2]);
      break;
  }
  PlaySe("148");
  return 4;
}

int UpdateHouseExtension() {
  FacilityRecord& f = Facility;
  // Taken before the checks below, so the press that arrives in the frame the refusal appears does
  // not also dismiss it; a later decide or cancel does.
  const bool refused = f.message != 0;
  int answer = 0;
  if (!refused) {
    if (GetHouseLevel() >= kHouseLevels)
      SetMessage(1);
    else if (!CanAfford(ExtensionPrice()))
      SetMessage(2);
    else
      answer = Confirm();
  }
  if (IsCancelPressed() || answer < 0 || (refused && IsDecidePressed())) return BackToMenu(0, 0, 0, 0, "149");
  if (answer == 0) return 5;
  const int next = BackToMenu(0, 0, 0, 0, "148");
  // Paid before the level rises, because the price is looked up by the current level: going from 1
  // to 2 costs 5000, while the other order would take 50000.
  SubMoney(ExtensionPrice(), 0);
  HouseRooms.houseLevel = static_cast<uint16_t>(GetHouseLevel() + 1);
  // From here on GetHouseLevel gives the new level, so the room panel grows to fit the added rows
  // (5 rooms make 24 * 5 + 24 = 144) and the plan picture of the new level replaces the old one.
  SetFacilityPanel(kRoomPanel, 8, 60, 328, 24 * GetHouseRoomCount() + 24);
  FreeImage(&f.extra[0]);
  char name[16];
  std::snprintf(name, sizeof name, "home%d.bmp", GetHouseLevel());
  LoadPackImage("grpdata.pac", name, &f.extra[0]);
  return next;
}

// Messages 1 (no kind can be built) and 2 (no free room) concern the whole page, and a decide then
// leads back to the menu. Messages 3 and 4 concern the chosen row and go away when the cursor
// moves.
int UpdateRoomKindChoice() {
  FacilityRecord& f = Facility;
  const bool changed = UpdateListCursor(2, &f.cursor[1], 0, kRoomKindCount - 1) != 0;
  if (changed) SetMessage(0);
  f.panel[kLinePanel].state = changed ? 4 : 3;
  f.panel[kKindPanel].state = changed ? 4 : 3;
  const bool decide = IsDecidePressed() != 0;
  if (IsCancelPressed() || (decide && (f.message == 1 || f.message == 2))) return BackToMenu(0, 0, 2, 0, "149");
  if (CountBuildableKinds() == 0) {
    SetMessage(1);
    return 5;
  }
  if (CountFreeRooms() == 0) {
    SetMessage(2);
    return 5;
  }
  const int kind = f.cursor[1];
  if (!decide || !KindOf(kind)) return 5;
  if (!CanBuildRoomKind(kind)) {
    Refuse(3);
    return 5;
  }
  if (!CanAfford(RoomKindTable[kind].price[0])) {
    Refuse(4);
    return 5;
  }
  // The kind panel goes to state 6 behind the question and stays open; a no in UpdateBuildConfirm
  // returns it to 3, a yes closes it. Cursor 1 keeps the kind until UpdateBuildRoomConfirm builds
  // it.
  SetFacilityPanelStates(0, 0, 0, 6, 0, kBuildConfirmPage);
  if (ByKey()) MoveCursorToRegion(4, f.cursor[3]);
  PlaySe("148");
  return 4;
}

int UpdateBuildConfirm() {
  const int answer = Confirm();
  if (answer < 0) {
    const int next = Back(0, 0, 0, 3, 0, kKindPage, "149");
    if (ByKey()) MoveCursorToRegion(2, Facility.cursor[1]);
    return next;
  }
  if (answer == 0) return 5;
  SetFacilityPanelStates(0, 0, 0, 2, 0, kBuildRoomPage);
  if (ByKey()) MoveCursorToRegion(3, Facility.cursor[2]);
  PlaySe("148");
  return 4;
}

// The cursor runs over the plan's squares in region page 3, limited to the rooms of the house
// level, 0-2 at level 1. Moving to another square clears the refusal for an occupied room.
int UpdateBuildRoomChoice() {
  FacilityRecord& f = Facility;
  if (UpdateListCursor(3, &f.cursor[2], 0, GetHouseRoomCount() - 1)) SetMessage(0);
  // Nothing is paid before the room's confirmation: cancel leaves the build.
  if (IsCancelPressed()) return BackToMenu(0, 0, 0, 0, "149");
  const int room = PlanRoom();
  if (!IsDecidePressed() || room < 0) return 5;
  if (HoldsFacility(HouseRooms.rooms[room])) {
    Refuse(1);
    return 5;
  }
  SetFacilityPanelStates(0, 0, 0, 0, 1, kBuildRoomConfirmPage);
  if (ByKey()) MoveCursorToRegion(4, f.cursor[3]);
  PlaySe("148");
  return 4;
}

int UpdateBuildRoomConfirm() {
  FacilityRecord& f = Facility;
  const int answer = Confirm();
  if (answer < 0) {
    const int next = Back(0, 0, 0, 0, 2, kBuildRoomPage, "149");
    if (ByKey()) MoveCursorToRegion(3, f.cursor[2]);
    return next;
  }
  if (answer == 0) return 5;
  // Both choices are read before BackToMenu, which may move the pointer and changes the page.
  const int kind = f.cursor[1], room = PlanRoom();
  const int next = BackToMenu(0, 0, 0, 2, "148");
  // The choices were checked on their pages; a room or kind that no longer fits builds nothing.
  if (!KindOf(kind) || room < 0 || HoldsFacility(HouseRooms.rooms[room])) {
    ErrorPrint("House: kind %d cannot be built in room %d\n", kind, room);
    return next;
  }
  SubMoney(RoomKindTable[kind].price[0], 0);
  HouseRooms.rooms[room] = {static_cast<int16_t>(kind), 1};
  return next;
}

// The list shows every room of the house, also empty ones and those at level 3, so the choice is
// refused here in that order, with money last. Message 4, no facility at all, makes a decide
// return to the menu.
int UpdateUpgradeRoomChoice() {
  FacilityRecord& f = Facility;
  const bool changed = UpdateListCursor(2, &f.cursor[1], 0, GetHouseRoomCount() - 1) != 0;
  f.panel[kRoomPanel].state = changed ? 4 : 3;
  const bool decide = IsDecidePressed() != 0;
  if (IsCancelPressed() || (decide && f.message == 4)) return BackToMenu(0, 2, 0, 0, "149");
  if (CountUsedRooms() == 0) {
    SetMessage(4);
    return 5;
  }
  const int room = ListRoom();
  if (!decide || room < 0) return 5;
  if (GetRoomKind(room) < 0) {
    Refuse(1);
    return 5;
  }
  if (GetRoomLevel(room) >= 3) {
    Refuse(2);
    return 5;
  }
  if (!CanAfford(GetRoomUpgradeCost(room))) {
    Refuse(3);
    return 5;
  }
  SetFacilityPanelStates(0, 0, 6, 0, 0, kUpgradeConfirmPage);
  if (ByKey()) MoveCursorToRegion(4, f.cursor[3]);
  PlaySe("148");
  return 4;
}

int UpdateUpgradeConfirm() {
  const int answer = Confirm();
  if (answer < 0) {
    const int next = Back(0, 0, 3, 0, 0, kUpgradePage, "149");
    if (ByKey()) MoveCursorToRegion(2, Facility.cursor[1]);
    return next;
  }
  if (answer == 0) return 5;
  const int room = ListRoom();
  const int next = BackToMenu(0, 2, 0, 0, "148");
  const int level = GetRoomLevel(room);
  if (level >= 1 && level < 3) {
    // The cost depends on the level still stored, so payment comes first: a smithy at level 1 pays
    // 2500 and only then becomes level 2. A room that vanished from the choice has level 0 and
    // costs nothing.
    SubMoney(GetRoomUpgradeCost(room), 0);
    HouseRooms.rooms[room].level = static_cast<int16_t>(level + 1);
  }
  return next;
}

// Works on the floor plan like the choice of a room to build in, but needs an occupied room.
// Message 3 means there is nothing to demolish, and a decide then leads back to the menu.
int UpdateDemolishRoomChoice() {
  FacilityRecord& f = Facility;
  UpdateListCursor(3, &f.cursor[2], 0, GetHouseRoomCount() - 1);
  const bool decide = IsDecidePressed() != 0;
  if (IsCancelPressed() || (decide && f.message == 3)) return BackToMenu(1, 0, 0, 0, "149");
  if (CountUsedRooms() == 0) {
    SetMessage(3);
    return 5;
  }
  const int room = PlanRoom();
  if (!decide || room < 0) return 5;
  if (!HoldsFacility(HouseRooms.rooms[room])) {
    Refuse(1);
    return 5;
  }
  if (!CanAfford(kDemolishGold)) {
    Refuse(2);
    return 5;
  }
  SetFacilityPanelStates(0, 0, 0, 0, 1, kDemolishConfirmPage);
  if (ByKey()) MoveCursorToRegion(4, f.cursor[3]);
  PlaySe("148");
  return 4;
}

int UpdateDemolishConfirm() {
  const int answer = Confirm();
  if (answer < 0) {
    const int next = Back(0, 0, 0, 0, 2, kDemolishPage, "149");
    if (ByKey()) MoveCursorToRegion(3, Facility.cursor[2]);
    return next;
  }
  if (answer == 0) return 5;
  const int room = PlanRoom();
  const int next = BackToMenu(0, 0, 2, 2, "148");
  if (room < 0) return next;
  SubMoney(kDemolishGold, 0);
  // Kind -1 with level 0 is the regular form of an empty room, which GetRoomKind accepts without a
  // report.
  HouseRooms.rooms[room] = {-1, 0};
  return next;
}

void HouseLine(char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  const FacilityRecord& f = Facility;
  const int m = f.message;
  // A message number the page has no line for falls back to its first line, the plain question.
  // The list itself is temporary, but the strings it points to are literals, so the returned
  // pointer stays valid.
  auto pick = [m](std::initializer_list<const char*> lines) {
    return m < static_cast<int>(lines.size()) ? lines.begin()[m] : lines.begin()[0];
  };
  switch (f.page) {
    case kMenuPage: std::snprintf(buffer, size, "뭘　하겠나？"); return;
    case kExtensionPage: {
      const char* line = m == 1   ? "흠，이제　더이상은　증축할　수　없다네．"
                         : m == 2 ? "증축하려면　<c3<d%d>Ｇ>필요하다네．\n돈이　부족하군．"
                                  : "증축하려면　<c3<d%d>Ｇ>필요하다네．\n증축하겠나？";
      // The chosen line is itself the format. The line for message 1 has no %d and leaves the
      // price argument unused, while the other two need exactly this one int.
      std::snprintf(buffer, size, line, ExtensionPrice());
      return;
    }
    case kKindPage:
      std::snprintf(buffer, size, "%s",
                    pick({"어느　시설을　제조하겠나？", "흠，현재　제조할　수　있는　시설은　없는　것　같군．",
                          "흠，현재　비어있는　방은　없는　것　같군．", "그　시설은　현재　제조할　수　없네．",
                          "그　시설은　제조하기엔　자금이　부족한　것　같군．"}));
      return;
    case kBuildConfirmPage: std::snprintf(buffer, size, "진짜로　이　시설을　제조하겠나？"); return;
    case kBuildRoomPage:
      std::snprintf(buffer, size, "%s", pick({"어느　방에　시설을　제조하겠나？", "이　방은　이미　사용중이네．"}));
      return;
    case kBuildRoomConfirmPage: std::snprintf(buffer, size, "진짜로　이　방이면　되나？"); return;
    case kUpgradePage:
      std::snprintf(buffer, size, "%s",
                    pick({"어느　시설을　레벨을　올리겠나？", "그　방은　빈　방이네．",
                          "그　시설은　더　이상　레벨을　올릴　수　없다네．",
                          "그　시설의　레벨을　올리기엔　자금이　부족한　것　같군．",
                          "흠，현재　시설이　하나도　없는　것　같군．"}));
      return;
    case kUpgradeConfirmPage: std::snprintf(buffer, size, "이　시설의　레벨을　올리겠나？"); return;
    case kDemolishPage:
      std::snprintf(buffer, size, "%s",
                    pick({"어느　시설을　철거하겠나？", "그　방은　빈　방이라네．",
                          "그　시설을　철거하기엔　자금이　부족한　것　같군．",
                          "흠，현재　시설이　하나도　없는　것　같군．"}));
      return;
    case kDemolishConfirmPage:
      std::snprintf(buffer, size, "시설을　철거하려면　<c3<d10>Ｇ>든다네．\n이　시설을　철거하겠나？");
      return;
    default: buffer[0] = '\0'; return;
  }
}

namespace {

void DrawDash(int panel, int x, int y, int tone) {
  const SheetPlace& d = ShopSheetPlaces[kSheetDash];
  DrawPanelSheet(panel, x, y + 1, d.x, d.y, d.w, d.h, tone);
}

void DrawPrice(int panel, int x, int y, int value, int colour) {
  SetNumberStyle(12, 8, 0, colour);
  SetNumberLayout(12, 8, 0);
  DrawPanelNumber(panel, x, y, value, 1);
}

void DrawMenuRows() {
  static const char* const kRows[4] = {"집　증축", "시설　제작", "시설레벨　올리기", "시설　철거"};
  for (int i = 0; i < 4; ++i) DrawFacilityText(kMenuPanel, 0, 24 * i, kRows[i], 0, 0);
}

}  // namespace

// Colour 1 marks kinds that CanBuildRoomKind refuses. A kind that is merely too expensive keeps
// colour 0 and is refused on the decide.
void DrawRoomKindList() {
  if (!IsPanelPainted(kKindPanel)) return;
  for (int k = 0; k < kRoomKindCount; ++k) {
    const int colour = CanBuildRoomKind(k) ? 0 : 1;
    const int y = 4 + 24 * k;
    DrawFacilityText(kKindPanel, 0, y, RoomKindTable[k].name, 0, colour);
    DrawPrice(kKindPanel, 190, y, RoomKindTable[k].price[0], colour);
  }
}

void DrawRoomList() {
  if (!IsPanelPainted(kRoomPanel)) return;
  const int rooms = GetHouseRoomCount();
  for (int r = 0; r < rooms; ++r) {
    const int y = 4 + 24 * r;
    const int kind = GetRoomKind(r);
    if (kind < 0) {
      DrawFacilityText(kRoomPanel, 0, y, "빈　방", 0, 1);
      DrawDash(kRoomPanel, 150, y, 64);
      DrawDash(kRoomPanel, 240, y, 64);
      continue;
    }
    const int level = GetRoomLevel(r);
    // The level is tested first: a room at level 3 has no next price.
    const bool top = level >= 3;
    const int cost = top ? 0 : GetRoomUpgradeCost(r);
    // Colour 1 covers both reasons a room cannot be raised now: it is at the top level, or the
    // next level costs more than the party has.
    const int colour = top || !CanAfford(cost) ? 1 : 0;
    DrawFacilityText(kRoomPanel, 0, y, RoomKindTable[kind].name, 0, colour);
    SetNumberStyle(10, 1, 0, colour);
    DrawPanelNumber(kRoomPanel, 135, y + 4, 0, -11);
    SetNumberStyle(12, 1, 0, colour);
    SetNumberLayout(12, 1, 0);
    DrawPanelNumber(kRoomPanel, 150, y, level, 0);
    if (top)
      DrawDash(kRoomPanel, 240, y, 128);
    else
      DrawPrice(kRoomPanel, 190, y, cost, colour);
  }
}

// All lists are offered in every page, and each one skips itself unless its panel is being
// painted. Only the selection frame depends on the page, and it is left out where a message means
// there is nothing to choose.
void DrawHouseScreen() {
  FacilityRecord& f = Facility;
  // The running step paints its pages from its second frame on.
  if (f.step == 5 && f.stepFrames == 0) return;
  if (!BeginFacilityPage(-1, 1)) return;
  char line[256];
  HouseLine(line, sizeof line);
  DrawFacilityText(kLinePanel, 0, 0, line, 20, 0);
  DrawMenuRows();
  DrawRoomList();
  DrawRoomKindList();
  // The selection points into this local, so it has to live until EndFacilityPage has used it. The
  // 4 in the list pages' insets matches the 4 pixels above their first row; the menu rows start at
  // 0.
  FacilityFrame row = {};
  const FacilityFrame* selection = nullptr;
  switch (f.page) {
    case kMenuPage:
      if (GetMenuRowFrame(kMenuPanel, f.cursor[0], {0, 0, 0, 0}, &row)) selection = &row;
      break;
    case kKindPage:
      if (f.message != 1 && f.message != 2 && GetMenuRowFrame(kKindPanel, f.cursor[1], {0, 4, 0, 0}, &row))
        selection = &row;
      break;
    case kUpgradePage:
      if (f.message != 4 && ListRoom() >= 0 && GetMenuRowFrame(kRoomPanel, f.cursor[1], {0, 4, 0, 0}, &row))
        selection = &row;
      break;
    default: break;
  }
  EndFacilityPage(selection);
}

void ResetHouseFloorPlan() { PlanFade = 0; }

int GetHouseFloorPlanFade() { return PlanFade; }

namespace {

bool PlanPage(int page) {
  return page == kBuildRoomPage || page == kBuildRoomConfirmPage || page == kDemolishPage ||
         page == kDemolishConfirmPage;
}

const Rect kScreenClip = {0, 0, 640, 480};

// A plate of "home4.bmp" on the screen, when the picture holds it.
void DrawPlate(ImageRecord* screen, int x, int y, int sx, int sy, int w, int h, int tone) {
  const ImageRecord& plates = Facility.extra[1];
  // A plate reaching past the picture's edge is skipped whole; this also covers a picture of size
  // 0.
  if (sx + w > plates.width || sy + h > plates.height) return;
  DrawImage(screen, x, y, &plates, sx, sy, w, h, 0, 0, tone, &kScreenClip);
}

}  // namespace

void DrawFloorPlanRooms(ImageRecord* screen, int tone) {
  const FacilityRecord& f = Facility;
  const ImageRecord& plan = f.extra[0];
  const int rooms = GetHouseRoomCount();
  // The plan's corner on the screen, (70, 80). The squares are stored in screen coordinates and
  // lose this offset to find their source in the plan: room 0 at (184, 202) is copied from (114,
  // 122). The label spots are plan coordinates and gain it.
  const int ox = kViewX + kPlanX, oy = kViewY + kPlanY;
  // A triangle wave of 9 steps, 0-8-0, one step a frame.
  const int t = static_cast<int>(FieldState.frameCounter % 16);
  // Counts up to 8 and back: frame 12 of 16 gives 4. The chosen room's brightness then runs from
  // 64 to 192, around the steady 128 of the others.
  const int wave = t <= 8 ? t : 16 - t;
  for (int r = 0; r < rooms; ++r) {
    const int kind = GetRoomKind(r), level = GetRoomLevel(r);
    const int sx = kRoomSquares[r][0] - ox, sy = kRoomSquares[r][1] - oy;
    int level8 = r == f.cursor[2] ? 64 + 16 * wave : 128;
    level8 = level8 * tone / 128;
    if (plan.pixels && sx >= 0 && sy >= 0 && sx + kSquare <= plan.width && sy + kSquare <= plan.height) {
      // An occupied room gets half strength in the last two of its three colour levels, which
      // tints it apart from the empty ones.
      const int g = kind >= 0 ? level8 / 2 : level8;
      DrawImageRgb(screen, kRoomSquares[r][0], kRoomSquares[r][1], &plan, sx, sy, kSquare, kSquare, kBlitOpaque, 0,
                   level8, g, g, &kScreenClip);
    }
    const int lx = ox + HouseRoomSpots[r].x, ly = oy + HouseRoomSpots[r].y;
    DrawPlate(screen, lx, ly, 64, 20 * level, 80, 20, tone);
    // Row 0 is the plate for an empty room, whose kind is -1. Kinds 0-6 take the rows at 16 to
    // 112, and the fixed labels below start at 128.
    DrawPlate(screen, lx + 18, ly + 3, 0, 16 * (kind + 1), 64, 16, tone);
  }
  for (int i = 0; i < 3; ++i) {
    const PlanSpot& s = HouseRoomSpots[kHouseRoomCount + i];
    const int sy = i < 2 ? 128 + 16 * i : ScenarioVars[254] != 0 ? 160 : 176;
    DrawPlate(screen, ox + s.x, oy + s.y, 0, sy, 64, 16, tone);
  }
}

void DrawHouseFloorPlan(ImageRecord* screen) {
  const FacilityRecord& f = Facility;
  // The fade moves before the screen is tested, so it keeps its pace even in a frame with no
  // picture to draw on.
  if (PlanPage(f.page))
    PlanFade = Skip() ? 8 : std::min(PlanFade + 1, 8);
  else
    PlanFade = Skip() ? 0 : std::max(PlanFade - 1, 0);
  if (PlanFade == 0 || !screen) return;
  // The confirmation panel darkens the plan as it opens.
  const int confirm = f.panel[kConfirmPanel].openCount;
  // Full fade with the panel closed gives 8 * 16 = 128, the normal brightness; with openCount at 8
  // it is 64, and at 16 the plan is black.
  const int tone = PlanFade * 16 * (16 - confirm) / 16;
  const ImageRecord& plan = f.extra[0];
  // The size is cut to the picture's own, so a smaller plan is not read beyond its edges.
  DrawImage(screen, kViewX + kPlanX, kViewY + kPlanY, &plan, 0, 0, std::min(plan.width, kPlanW),
            std::min(plan.height, kPlanH), kBlitOpaque, 0, tone, &kScreenClip);
  DrawFloorPlanRooms(screen, tone);
}

}  // namespace kt
