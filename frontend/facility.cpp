/*
 * Runs a visit to a facility as a step machine on the one Facility record: step 0 loads the
 * pictures and stock, 1 sets the hot zones, 2 fades in, 4 animates the panels, 5 runs the type's
 * own logic, 3 fades out and 6 closes. RunFacility performs one step per call and stores the step
 * it answers. The logic changes panel states and answers 4 to have them animated, after which
 * control falls back to 5. Closing panel 0 is what ends a visit, since the animation then goes on
 * to the fade out. The list functions keep count, scroll position and row in agreement for the
 * stock (list 0) and the bag (list 1).
 */
#include "frontend/facility.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/utils.h"
#include "frontend/coins_race.h"
#include "frontend/facility_draw.h"
#include "frontend/facility_input.h"
#include "frontend/bidding_shop.h"
#include "frontend/blacksmith.h"
#include "frontend/class_change.h"
#include "frontend/equip_shop.h"
#include "frontend/bank.h"
#include "frontend/coin_exchange.h"
#include "frontend/race_betting.h"
#include "frontend/house.h"
#include "frontend/inn.h"
#include "frontend/item_shop.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/party.h"
#include "game/settings.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"

namespace kt {

FacilityRecord Facility = {};
ImageRecord ItemMarks = {};

void LoadItemMarks() { LoadPackImage("grpdata.pac", "itmmrk.bmp", &ItemMarks); }

void FreeItemMarks() { FreeImage(&ItemMarks); }

namespace {

constexpr const char* kPack = "grpdata.pac";

// The types that use a ready-made shop picture; the others take their background from the screen
// behind them.
bool IsShopType(int type) { return type <= 2; }
bool Skip() { return SettingsBlock.EffectSkip != 0; }

// Frees every picture of the record. The background is optional because CloseFacility keeps it,
// and it then lasts until the next OpenFacility or ResetFacility.
void FreeFacilityPictures(bool withBackground) {
  FacilityRecord& f = Facility;
  FreeImage(&f.shopPicture);
  FreeImage(&f.sheet);
  for (ImageRecord& p : f.extra) FreeImage(&p);
  for (ImageRecord& p : f.portraits) FreeImage(&p);
  FreeImage(&f.face);
  FreeImage(&f.memberFace);
  FreeImage(&f.work);
  for (FacilityPanel& p : f.panel) FreeImage(&p.picture);
  if (withBackground) FreeImage(&f.background);
}

void LoadSheet() { LoadPackImage(kPack, "shop00c.bmp", &Facility.sheet); }

void LoadPortraits() {
  for (int i = 0; i < 8; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "load%02d.bmp", i);
    LoadPackImage(kPack, name, &Facility.portraits[i]);
  }
}

// A variant beyond the table is reported and leaves the face unloaded, so the table is not read
// past its end.
void LoadFace(const char* const* table, int count) {
  const int v = Facility.variant;
  if (v >= count) {
    ErrorPrint("Facility type %d: variant %d has no face\n", Facility.type, v);
    return;
  }
  LoadPackImage(kPack, table[v], &Facility.face);
}

// The name of the shop picture last loaded, for its report.
std::string ShopPictureName;

// The shop's picture, 16-bit as the work picture and 8-bit as the shop picture.
void LoadShopPicture(const char* name) {
  ShopPictureName = name;
  LoadPackImage16Any(kPack, name, &Facility.work);
  LoadPackImage(kPack, name, &Facility.shopPicture);
}

// For types without a shop picture, which need both view-sized screens made for them.
void AllocScreens() {
  AllocImage16(kFacilityViewW, kFacilityViewH, &Facility.background);
  AllocImage16(kFacilityViewW, kFacilityViewH, &Facility.work);
}

// The type's logic for step 5, given 5 as the default answer.
int RunFacilityLogic() {
  switch (Facility.type) {
    case 0: return UpdateItemShop();
    case 1: return UpdateEquipShop();
    case 2: return UpdateBiddingShop();
    case 3: return UpdateInn();
    case 6: return UpdateClassChange();
    case 7: return UpdateHouse();
    case 8: return UpdateBank();
    case 9: return UpdateCoinExchange();
    case 10: return UpdateRaceBetting();
    case 11: return UpdateBlacksmith();
    default: return 5;
  }
}

// A type without logic ends in its first frame and gives the field back.
int EndUnbuiltFacility() {
  ErrorPrint("Facility type %d variant %d has no logic; the visit ends\n", Facility.type,
             Facility.variant);
  Facility.active = 0;
  Facility.step = 0;
  SetFieldSubState(0);
  return 1;
}

}  // namespace

// Each call replaces the panels and leaves them closed, so it belongs before the opening
// animation. Panels 0-2 form the top row and panel 4 the bottom strip. Panel 5 overlaps panels 3
// and 1's column, so the list takes the menu's place.
void LayOutShopPanels() {
  const bool savePoint = Facility.type == 3 && Facility.variant >= 2;
  SetFacilityPanel(0, 8, 8, 128, 44);
  SetFacilityPanel(1, 208, 8, 128, 44);
  SetFacilityPanel(2, 424, 8, 144, 44);
  SetFacilityPanel(3, 8, 60, 128, savePoint ? 68 : 92);
  SetFacilityPanel(4, 8, 308, 560, 132);
  SetFacilityPanel(5, 8, 60, 328, 240);
  SetFacilityPanel(6, 344, 60, 224, 188);
  SetFacilityPanel(7, 344, 256, 224, 44);
}

int IsFacilityTypeBuilt(int type) { return (type >= 0 && type <= 3) || (type >= 6 && type <= 11) ? 1 : 0; }

// The pictures must be freed first: clearing the record would lose the pointers to them.
void ResetFacility() {
  FreeFacilityPictures(true);
  Facility = {};
}

// Only marks the visit as active. Loading waits for step 0 in the next RunFacility call.
void StartFacility(int type, int variant) {
  Facility.active = 1;
  Facility.type = static_cast<uint8_t>(type);
  Facility.variant = static_cast<uint8_t>(variant);
  Facility.fade = 0;
  Facility.step = 0;
  SetFieldSubState(1);
}

// The old step stays in f.step while the step's function runs, because FadeFacility reads it to
// know its direction. The new one is stored afterwards.
int RunFacility() {
  FacilityRecord& f = Facility;
  if (!f.active) return 0;
  if (f.step == 0 && !IsFacilityTypeBuilt(f.type)) return EndUnbuiltFacility();
  const int16_t step = f.step;
  const int16_t page = f.page;
  int next = step;
  int answer = 0;
  switch (step) {
    case 0: next = OpenFacility(); break;
    case 1: SetFacilityHotZones(); next = 2; break;
    case 2:
    case 3: next = FadeFacility(); break;
    case 4: next = AnimateFacilityPanels(); break;
    case 5: next = RunFacilityLogic(); break;
    case 6:
      // Step 6 gives the field back and answers 1. CloseFacility returns 0, so the machine is
      // ready for another StartFacility.
      SetFieldSubState(0);
      next = CloseFacility();
      ClearFacilityHotZones();
      answer = 1;
      break;
    default:
      ErrorPrint("RunFacility: step %d closes the facility\n", step);
      next = 6;
      break;
  }
  f.step = static_cast<int16_t>(next);
  // Both counters are 0 on the first frame of a new page or step and rise by one for each further
  // frame there.
  f.pageFrames = f.page != page ? 0 : f.pageFrames + 1;
  f.stepFrames = f.step != step ? 0 : f.stepFrames + 1;
  return answer;
}

int GetFacilityDrawMode() {
  switch (Facility.step) {
    case 1:
    case 2:
    case 3:
    case 6: return 1;
    case 4:
    case 5: return 2;
    default: return 0;
  }
}

// Sets a panel up from scratch: closed, with its counters at 0 and a picture built for the new
// size. An index outside the panels is ignored.
void SetFacilityPanel(int index, int x, int y, int w, int h) {
  if (index < 0 || index >= kFacilityPanels) return;
  FacilityPanel& p = Facility.panel[index];
  // The old picture has to go before the record is cleared, or its pointer would be lost.
  FreeImage(&p.picture);
  p = {};
  p.x = static_cast<int16_t>(x);
  p.y = static_cast<int16_t>(y);
  p.w = static_cast<int16_t>(w);
  p.h = static_cast<int16_t>(h);
  BuildFacilityPanelPicture(index);
}

// Resets the visit's state and loads what the type needs. Old pictures are freed first, including
// a background kept from the last visit. The stock is built last, after any race or marks it may
// be shown with.
int OpenFacility() {
  FacilityRecord& f = Facility;
  for (int16_t& c : f.cursor) c = 0;
  f.message = 0;
  f.fade = 0;
  f.stepFrames = 0;
  f.pageFrames = 0;
  f.grabBackground = 0;
  f.shopLayout = IsShopType(f.type) ? 1 : 0;
  FreeFacilityPictures(true);
  static const char* const kShopFaces[] = {"face230.bmp", "face23a.bmp", "face200.bmp", "face240.bmp"};
  static const char* const kArmsFaces[] = {"face210.bmp", "face220.bmp", "face240.bmp",
                                           "face21a.bmp", "face22a.bmp", "face24a.bmp"};
  switch (f.type) {
    case 0:
    case 2:
      LoadFace(kShopFaces, 4);
      LoadShopPicture("shop00b.bmp");
      LoadItemMarks();
      LoadSheet();
      break;
    case 1: {
      LoadFace(kArmsFaces, 6);
      char name[16];
      // Six variants share three pictures, so variants 1 and 4 both load shop11b.bmp.
      std::snprintf(name, sizeof name, "shop1%db.bmp", f.variant % 3);
      LoadShopPicture(name);
      LoadItemMarks();
      LoadSheet();
      LoadPortraits();
      break;
    }
    case 3:
      LoadSheet();
      LoadPortraits();
      AllocScreens();
      break;
    case 6:
      LoadSheet();
      LoadPackImage(kPack, "cons.bmp", &f.extra[0]);
      LoadPackImage(kPack, "shop60c0.bmp", &f.extra[1]);
      LoadPackImage(kPack, "shop60c2.bmp", &f.extra[2]);
      AllocScreens();
      break;
    case 7: {
      char name[16];
      std::snprintf(name, sizeof name, "home%d.bmp", GetHouseLevel());
      ResetHouseFloorPlan();
      LoadPackImage(kPack, name, &f.extra[0]);
      LoadPackImage(kPack, "home4.bmp", &f.extra[1]);
      LoadPackImage(kPack, "face140.bmp", &f.face);
      LoadSheet();
      AllocScreens();
      break;
    }
    case 8:
      LoadPackImage(kPack, "face150.bmp", &f.face);
      LoadSheet();
      AllocScreens();
      break;
    case 9:
    case 10:
    case 11:
      LoadSheet();
      AllocScreens();
      if (f.type == 10) {
        // The order matters: the race fills Race.runners, the ids are read from it, and the odds
        // are computed for those runners.
        f.amount = static_cast<uint32_t>(SetupMonsterRace());
        int32_t ids[kRacePlaces];
        // The loader takes numbers one higher than the runner's own, so runner 0 is asked for as
        // 1.
        for (int i = 0; i < kRacePlaces; ++i) ids[i] = Race.runners[i] + 1;
        LoadRaceMonsters(ids);
        ComputeRaceOdds();  // a bet placed before the list is drawn pays by these
      }
      if (f.type == 9 || f.type == 11) LoadItemMarks();  // the prize list and the forge list show marks
      break;
    default: break;
  }
  if (f.shopLayout) {
    // The shop picture serves as the work screen, so it must match the view exactly. One of
    // another size is dropped, and the next line allocates a screen in its place, as it does when
    // loading gave none.
    if (f.work.pixels && (f.work.width != kFacilityViewW || f.work.height != kFacilityViewH)) {
      ErrorPrint("Facility: the shop picture %s is %dx%d, not 576x448\n", ShopPictureName.c_str(), f.work.width,
                 f.work.height);
      FreeImage(&f.work);
    }
    if (!f.work.pixels) AllocImage16(kFacilityViewW, kFacilityViewH, &f.work);
    LayOutShopPanels();
  }
  if (!f.shopLayout) f.grabBackground = 1;
  BuildStockList();
  return 1;
}

// Moves f.fade from 0 to 8 in step 2 and back to 0 in step 3, one per frame. The colour fade is
// started only on the first frame of each direction, recognised by the count still being at its
// starting end. With effects skipped the count jumps to its end in one frame.
int FadeFacility() {
  FacilityRecord& f = Facility;
  const bool shop = f.shopLayout != 0;
  const bool night = ScenarioVars[10] != 0;
  if (f.step == 2 && f.fade == 0) {
    if (!shop) {
      // The tint is saved before the darkening replaces it, as step 3 fades back to it.
      f.savedTint[0] = FieldFade.r;
      f.savedTint[1] = FieldFade.g;
      f.savedTint[2] = FieldFade.b;
      FadeToColour(48, 48, 48, Skip() ? 1 : 8);
    } else if (!Skip()) {
      FadeToColour(0, 0, 0, 8);
    }
  } else if (f.step == 3 && f.fade == 8) {
    if (!shop) {
      SetFieldSubState(1);
      // With this scenario variable set, the screen goes to black over 60 frames instead of back
      // to the saved tint, and skipping effects does not shorten the count below.
      if (night)
        FadeToColour(0, 0, 0, 60);
      else
        FadeToColour(f.savedTint[0], f.savedTint[1], f.savedTint[2], Skip() ? 1 : 8);
    } else {
      FadeToColour(128, 128, 128, Skip() ? 1 : 8);
    }
  }
  if (f.step == 2)
    f.fade = static_cast<int16_t>(Skip() ? 8 : std::min(f.fade + 1, 8));
  else
    f.fade = static_cast<int16_t>(Skip() && !night ? 0 : std::max(f.fade - 1, 0));
  // Step 2 has just raised the count to at least 1, so 0 can only mean that the fade out is done.
  if (f.fade == 0) return 6;
  if (f.fade == 8 && f.step == 2) {
    SetFieldSubState(2);
    // Panel 2 stays closed for type 6 and for type 3 with any variant but 0. Panels 0, 3 and 4
    // open for every type.
    if (f.type != 6 && !(f.type == 3 && f.variant != 0)) f.panel[2].state = 1;
    if (f.type == 9) f.panel[7].state = 1;
    f.panel[4].state = 1;
    f.panel[3].state = 1;
    f.panel[0].state = 1;
    f.repaint = 1;
    return 4;
  }
  return f.step;
}

// Advances all panels by one frame and answers 4 while something still moves, 5 when all have
// settled, or 3 when panel 0 has closed. Openings wait until no panel is closing, so a new panel
// does not grow over one that is still shrinking.
int AnimateFacilityPanels() {
  FacilityRecord& f = Facility;
  bool moved = false;
  bool closing = false;
  // A panel that has just closed holds nothing back: the openings start in the same frame.
  for (FacilityPanel& p : f.panel) {
    if (p.state != 2) continue;
    // A full panel counts 8 down to 0 in eight frames and is marked closed on the ninth.
    if (p.openCount < 1) {
      p.state = 0;
    } else {
      closing = true;
      p.openCount = static_cast<int16_t>(Skip() ? 0 : p.openCount - 1);
      moved = true;
    }
  }
  if (!closing) {
    for (FacilityPanel& p : f.panel) {
      if (p.state != 1) continue;
      // Reaching state 3 does not count as movement, so the frame that marks the last panel open
      // can already answer 5.
      if (p.openCount >= 8) {
        p.state = 3;
      } else {
        p.openCount = static_cast<int16_t>(Skip() ? 8 : p.openCount + 1);
        moved = true;
      }
    }
  }
  // Dimming is independent of opening and closing. It climbs to 8 and settles in state 7; a panel
  // put into any other state loses its dimming at once, without a fade.
  for (FacilityPanel& p : f.panel) {
    if (p.state == 6) {
      const int16_t before = p.dimCount;
      p.dimCount = static_cast<int16_t>(Skip() ? 8 : std::min(p.dimCount + 1, 8));
      if (p.dimCount != before) moved = true;
      if (p.dimCount > 7) p.state = 7;
    } else if (p.state != 7) {
      p.dimCount = 0;
    }
  }
  // Panel 0 is opened at the end of the fade in, so finding it closed here means the visit is
  // being left.
  if (f.panel[0].state == 0) {
    if (f.shopLayout) SetFieldSubState(1);
    return 3;
  }
  return moved ? 4 : 5;
}

int CloseFacility() {
  Facility.active = 0;
  FreeItemMarks();
  FreeFacilityPictures(false);
  return 0;
}

// A 0 leaves that panel's state alone; pass 2 to close one. Panels 0, 2 and 4 can't be changed
// from here. The message is cleared, so a caller that wants one must set it after this call.
void SetFacilityPanelStates(int s1, int s3, int s5, int s6, int s7, int page) {
  FacilityRecord& f = Facility;
  if (s1) f.panel[1].state = static_cast<uint8_t>(s1);
  if (s3) f.panel[3].state = static_cast<uint8_t>(s3);
  if (s5) f.panel[5].state = static_cast<uint8_t>(s5);
  if (s6) f.panel[6].state = static_cast<uint8_t>(s6);
  if (s7) f.panel[7].state = static_cast<uint8_t>(s7);
  f.message = 0;
  f.repaint = 1;
  f.page = static_cast<int16_t>(page);
}

// Starts the way out: the panels shrink in step 4, and panel 0 reaching state 0 leads to the fade
// out. Panels already closed are left alone.
void CloseFacilityPanels() {
  for (FacilityPanel& p : Facility.panel)
    if (p.state != 0) p.state = 2;
  Facility.page = 0;
}

// Moves the first visible entry and keeps the last page full. With 20 entries and 9 rows the top
// stops at 11; a list of 9 or fewer can't scroll.
void ScrollFacilityList(int list, int step) {
  if (list < 0 || list > 1) return;
  FacilityList& l = Facility.list[list];
  const int most = std::max(l.count - kFacilityListRows, 0);
  l.top = static_cast<int16_t>(std::clamp(l.top + step, 0, most));
  l.canScrollUp = l.top > 0;
  l.canScrollDown = l.top < most;
}

// Brings the selection back onto the list after it has shrunk, rereading the bag's size for list
// 1. With top 3, row 8 and 11 entries left, 3 + 8 is past the end, so top becomes 2 and the last
// entry is selected. An unscrolled list moves its row instead, down to 0 when empty. A scrolled
// list moves by one entry per call.
void ClampFacilityList(int list, int reset) {
  if (list < 0 || list > 1) return;
  FacilityList& l = Facility.list[list];
  if (reset) l.top = l.row = l.canScrollUp = l.canScrollDown = 0;
  if (list == 1) l.count = static_cast<int16_t>(GetBagSize(0));
  // Row -1 means no selection and is checked as if it were the first row.
  const int row = l.row < 0 ? 0 : l.row;
  if (l.top + row >= l.count) {
    if (l.top == 0)
      l.row = static_cast<int16_t>(std::max(l.count - 1, 0));
    else
      --l.top;
  }
}

// Sorts by item id with the empty places at the back, so the entries in use are the first count
// places of the array. Entries with the same id keep their order.
void SortStockList() {
  StockEntry* s = Facility.stock;
  std::stable_sort(s, s + kStockEntries, [](const StockEntry& a, const StockEntry& b) {
    // Two empty places compare as equal, which the sort needs for a consistent order.
    if (a.item == 0 || b.item == 0) return a.item != 0 && b.item == 0;
    return a.item < b.item;
  });
  int n = 0;
  for (int i = 0; i < kStockEntries; ++i)
    if (s[i].item != 0) ++n;
  Facility.list[0].count = static_cast<int16_t>(n);
}

// Clears the stock and fills it by type, then resets the bag list, which every type gets.
void BuildStockList() {
  FacilityRecord& f = Facility;
  f.list[0].top = f.list[0].row = f.list[0].canScrollUp = f.list[0].canScrollDown = 0;
  for (StockEntry& e : f.stock) e = {};
  switch (f.type) {
    case 11: {
      int n = 0;
      // Offers each id that is held and has a forged form, with that form in value. Ids are
      // visited in rising order, so no sort is needed.
      for (int id = 1; id <= 511 && n < kStockEntries; ++id) {
        if (CountItem(0, id) < 1) continue;
        const int forged = FindForgedItem(id);
        if (forged < 0) continue;
        f.stock[n].item = static_cast<int16_t>(id);
        f.stock[n].value = static_cast<uint32_t>(forged);
        ++n;
      }
      f.limit = static_cast<int16_t>(n);
      // Fills the unused places up to 9 with a value of all ones, the same bits as a -1 answer.
      // With 3 entries, places 3 to 9 are filled.
      for (int i = n; i <= 9; ++i) f.stock[i] = {0, 0xFFFFFFFFu};
      break;
    }
    case 0:
    case 1:
    case 2: BuildShopStock(); break;
    case 9: BuildPrizeStock(); break;
    default: break;  // the other prizes' tables come with their screens
  }
  ClampFacilityList(1, 1);
}

// Blanks the entry and lets the sort close the gap and count again, so indices after it move down
// by one.
void RemoveStockEntry(int index) {
  if (index < 0 || index >= kStockEntries) return;
  Facility.stock[index] = {};
  SortStockList();
}

// Gives 0 when no room is of this kind. If several are, the last one in the array decides.
int GetHouseRoomLevel(int kind) {
  int level = 0;
  for (const HouseRoom& r : HouseRooms.rooms)
    if (r.kind == kind) level = r.level;
  return level;
}

int CountRosterMembers() {
  int n = 0;
  for (const RosterSlot& s : Roster)
    if (s.used) ++n;
  return n;
}

// n counts used slots from 0. With slots 0, 2 and 3 in use, n = 1 gives the character in slot 2. A
// negative n, or one past the last member, gives -1.
int GetRosterCharacter(int n) {
  for (const RosterSlot& s : Roster) {
    if (!s.used) continue;
    if (n-- == 0) return static_cast<int>(s.character);
  }
  return -1;
}

}  // namespace kt
