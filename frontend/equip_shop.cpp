/*
 * Supplies the stock, the speech, the buyer page and the drawing for shops that sell wearable
 * pieces; listing, quantity and confirmation go to shared shop pages. Facility.variant picks one
 * of three sets, and that set selects the stock table, the lines and the screen. UpdateEquipShop
 * runs the page in Facility.page and hands back the next step, while DrawEquipShopScreen reads the
 * same page, message and cursor to paint it. The item given to EquipShopBought is kept here for
 * page 4, so that call has to come before the buyer page is shown.
 */
#include "frontend/equip_shop.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/facility_input.h"
#include "frontend/item_shop.h"
#include "game/characters.h"
#include "game/items.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "game/stats.h"
#include "maps/field_mode.h"

namespace kt {

// The row index is the chapter, so an empty row must stay in place: removing it would bring every
// later row forward by a chapter. Places not filled in are 0.
const int16_t EquipStockTable[3][20][8] = {
    {{170, 260, 240, 280, 320},
     {171, 261, 220, 281, 340, 300, 321},
     {172, 270, 221, 241, 210, 301},
     {173, 262, 222, 282, 341, 302, 322},
     {174, 271, 223, 243, 283},
     {175, 263, 224, 211, 342, 304},
     {244, 284, 305, 324},
     {272, 225, 285, 343, 325},
     {178, 264, 212, 306},
     {179, 226, 286, 344, 307, 326},
     {180, 273, 246, 287, 327},
     {181, 213, 345, 308, 328},
     {182, 265, 247, 288, 309},
     {183, 228, 289, 346},
     {184, 274, 248, 214, 310},
     {186, 290, 347, 311, 330},
     {188, 230, 291, 331},
     {189, 275, 231, 250, 215, 349, 312},
     {313}},
    {{400, 401, 370}, {402, 371}, {403}, {372}, {404, 373}, {405, 374}, {}, {406, 375}, {376},
     {408, 377}, {409}, {378}, {410, 379}, {411, 380}, {}, {412, 381}, {413, 383}, {415, 384}},
    {{430}, {}, {431}, {}, {432, 433, 434, 435, 436, 437}, {}, {438}, {}, {}, {439}, {}, {440}, {}, {}, {},
     {443}, {}, {444}},
};

// The first set spreads each room level over three rows, with rows 0-2 for level 1 and rows 3-5
// for level 2. The other two sets use one row per level and leave the rest 0.
const int16_t HouseEquipStock[3][9][12] = {
    {{360, 172, 173, 174, 175, 176, 262, 263, 271, 222, 223, 224},
     {243, 244, 281, 282, 283, 284, 211, 341, 342, 322, 324},
     {301, 302, 304, 305},
     {361, 178, 179, 180, 181, 182, 272, 273, 264, 265, 225, 226},
     {245, 246, 247, 212, 213, 285, 286, 287, 288, 343, 344, 345},
     {306, 307, 308, 309, 325, 326, 327, 328},
     {362, 183, 184, 186, 188, 274, 228, 229, 230, 248, 289, 290},
     {214, 346, 347, 349, 311, 312, 313, 329, 330, 331},
     {}},
    {{403, 404, 405, 372, 373, 374}, {406, 408, 409, 410, 375, 376, 377, 378, 379},
     {411, 412, 415, 380, 381, 382, 384}},
    {{432, 433, 434, 435, 436, 437}, {439, 440}, {441, 444}},
};

// The position of a line is its meaning, and DrawEquipShopScreen picks lines by fixed number, so
// all three sets must keep the same order.
const char* const EquipShopLines[3][kEquipShopLines] = {
    {"헤이，어서옵쇼！", "자자，맘대로　골라골라！", "돈이　모자란다구！　장사꾼이라고　놀리는　거야？",
     "더이상　사서　어쩌겠다는　거야？", "얼마나　살　건데？", "땡큐－！", "진짜　그걸로　괜찮은　거지？",
     "누가　장비할　건데？　빨리빨리　결정하라구！", "살만한　게　전혀　없잖아！",
     "지금은　폭탄　세일　매입중이라구．", "얼마나　팔　건데？", "그건　살　수　없어．"},
    {"어머，어서오세요．", "좋은　물건　많아요．", "돈이　없으면　물건을　팔　수　없어요．",
     "그만큼　가졌으면　충분하잖아요？", "얼마나　살　건데요？", "Ｔｈａｎｋ！　또　오세요．", "그거면　됐나요？",
     "누가　장비할건가요？", "살만한　게　없네요．", "뭘　팔　건가요？", "얼마나　팔　건가요？",
     "그건　좀　사기가　그래요．"},
    {"어서　오십시오！", "뭐가　필요하십니까？", "돈이　모자라는데요．", "더이상　팔　수　없겠군요．",
     "얼마나　구입하시겠습니까？", "감사합니다．", "이거면　됐습니까？", "누가　장비하시겠습니까？",
     "살만한　걸　하나도　가지고　있지　않군요．", "어떤　걸　파시겠습니까？", "얼마나　파시겠습니까？",
     "죄송합니다．그건　살　수　없습니다．"},
};

namespace {

constexpr int kComparePanel = 6;
constexpr int kMarkEquipped = 23;
constexpr int kHouseShopKind[3] = {3, 4, 5};

// The piece bought on the confirmation, worn on the buyer page.
int BoughtItem = 0;

// Variants outside the tables take set 0.
int Assortment() { return Facility.variant <= 5 ? Facility.variant % 3 : 0; }

// Counts the table rows on offer, lower levels included. At room level 2 the first set gets 3 * 2
// = 6 rows and the others get 2.
int HouseRows(int assortment) {
  int level = GetHouseRoomLevel(kHouseShopKind[assortment]);
  if (level < 1 || level > 3) level = 1;  // no room, or a level the table has no rows for
  return assortment == 0 ? 3 * level : level;
}

// An index outside the table gives a null pointer rather than a read past its end.
const char* Line(int n) { return n >= 0 && n < kEquipShopLines ? EquipShopLines[Assortment()][n] : nullptr; }

}  // namespace

// Stock is cumulative: a shop offers its row for the current chapter and the rows before it. n is
// the caller's running place in the stock list and is passed on to AddStock for each id.
void BuildEquipStock(int* n, int chapters) {
  const int v = Facility.variant;
  if (v > 5) {
    ErrorPrint("Equipment shop: variant %d has no stock\n", v);
    return;
  }
  // Variants 0-2 and 3-5 share the set numbers, so variant 4 reads set 1 of the house table.
  const int a = v % 3;
  if (v < 3) {
    // With chapters at 3 this adds rows 0, 1 and 2. The second bound keeps a chapter count above
    // 20 inside the table.
    for (int r = 0; r < chapters && r < 20; ++r)
      for (int16_t id : EquipStockTable[a][r]) AddStock(n, id, 0);
    return;
  }
  for (int r = 0; r < HouseRows(a) && r < 9; ++r)
    for (int16_t id : HouseEquipStock[a][r]) AddStock(n, id, 0);
}

void EquipShopBought(int item) { BoughtItem = item; }

// Lets the player choose a member for BoughtItem. It returns the given step while the choice is
// open and 4 once it is made or cancelled, so the panels animate before the list page runs again.
int UpdateEquipBuyer(int step) {
  FacilityRecord& f = Facility;
  // Set on each pass so that the comparison is painted again while this page is open.
  f.panel[kComparePanel].state = 4;
  UpdateGridCursor(5, &f.cursor[4], 2, 4);
  const bool byKey = IsAnyButtonPressed() != 0;
  // Both ways out reopen panel 5 and return to page 1. The pointer is moved back to the list row
  // only if a button was down on this pass.
  auto back = [&](const char* sound) {
    SetFacilityPanelStates(0, 0, 3, 0, 0, 1);
    if (byKey) MoveCursorToRegion(2, f.list[0].row);
    PlaySe(sound);
    return 4;
  };
  if (IsCancelPressed()) return back("149");
  if (!IsDecidePressed()) return step;
  const int cell = f.cursor[4];
  if (cell < 0 || cell >= kRosterSlots || !Roster[cell].used) return step;  // an unused cell
  // A refused piece leaves the page open, so another member can be picked.
  if (!EquipItem(static_cast<int>(Roster[cell].character), BoughtItem)) return step;
  ClampFacilityList(1, 0);  // the old piece is back in bag 0
  return back("148");
}

// Pages 1-3 and 5-7 run the same three functions, with a last or second argument of 0 for buying
// and 1 for selling. An unknown page leaves the step as it is.
int UpdateEquipShop() {
  FacilityRecord& f = Facility;
  const int step = f.step;
  switch (f.page) {
    case 0: return UpdateFacilityMainMenu(step);
    case 1: return UpdateShopList(step, 0);
    case 2: return UpdateShopQuantity(step, 0, f.limit, f.limit);
    case 3: return UpdateShopConfirm(step, 0);
    case 4: return UpdateEquipBuyer(step);
    case 5: return UpdateShopList(step, 1);
    case 6: return UpdateShopQuantity(step, 1, f.limit, f.limit);
    case 7: return UpdateShopConfirm(step, 1);
    default: return step;
  }
}

// The result is also the index into EquipStat's trial array, so it must stay within 0-2 or be -1.
int EquipSlotOfKind(int kind) {
  if (kind >= 6 && kind <= 18) return kWeaponSlot;
  if (kind == 19 || kind == 20) return kArmourSlot;
  if (kind == 21) return kAccessorySlot;
  return -1;
}

// Puts the item in its own slot of a trial set and leaves the other slots at -1, which stands for
// what the member wears now. Item 0, or a kind with no slot, leaves all three at -1 and so gives
// the present value.
int EquipStat(int character, int stat, int item) {
  int trial[3] = {-1, -1, -1};
  const int slot = item > 0 ? EquipSlotOfKind(static_cast<int>(GetItemType(item))) : -1;
  if (slot >= 0) trial[slot] = item;
  switch (stat) {
    case 0: return GetAttackWith(character, trial[0], trial[1], trial[2]);
    case 1: return GetDefenceWith(character, trial[0], trial[1], trial[2]);
    default: return GetMagicWith(character, trial[0], trial[1], trial[2]);
  }
}

int EquipCompareColour(int now, int with) { return with > now ? 9 : with == now ? 0 : 2; }

// Paints a cell per used roster slot, in two columns of four. The cell follows the slot number,
// not the count of members, so an unused slot leaves a gap and the cells match the buyer page's
// cursor.
void DrawEquipComparison() {
  if (!IsPanelPainted(kComparePanel)) return;
  const FacilityRecord& f = Facility;
  // Page 4 shows the piece bought, earlier pages the selected stock row, and the selling pages
  // nothing.
  const int shown = f.page == 4 ? BoughtItem : f.page < 4 ? ShopRowItem(SelectedIndex(0), 0) : 0;
  // With no item, or while button 4 is held, only the present values are drawn.
  const bool plain = shown == 0 || HeldInput.field[InputButton(4)] != 0;
  const ItemRecord* rec = GetItemRecord(shown);
  const int bonus[3][2] = {{rec->attack, rec->attack2}, {rec->defence, rec->defence2}, {rec->magic, rec->magic2}};
  for (int i = 0; i < kRosterSlots; ++i) {
    if (!Roster[i].used) continue;
    const int c = static_cast<int>(Roster[i].character);
    // Slot 5 is column 1, row 1, which gives x = 102 - 8 = 94 and y = 44 - 2 = 42.
    const int x = (i / 4) * 102 - 8, y = (i % 4) * 44 - 2;
    // A member who can't wear the piece gets the portrait at 64 instead of 128, and no numbers.
    if (!plain && !CanEquipItem(c, shown)) {
      DrawMemberPortrait(kComparePanel, x, y, c, i, 64);
      continue;
    }
    DrawMemberPortrait(kComparePanel, x, y, c, i, 128);
    const CharacterRecord* r = FindCharacter(c);
    if (!plain && r) {
      for (int k = kWeaponSlot; k <= kAccessorySlot; ++k)
        if (r->equipment[k] == shown) DrawPanelItemMark(kComparePanel, x + 10, y - 4, kMarkEquipped, 128);
    }
    for (int s = 0; s < 3; ++s) {
      const int now = EquipStat(c, s, 0);
      const int with = plain ? now : EquipStat(c, s, shown);
      // A stat is left out only if the piece has no bonus for it and the value stays the same. One
      // that changes just because the old piece comes off is still shown.
      if (!plain && bonus[s][0] == 0 && bonus[s][1] == 0 && with == now) continue;
      const SheetPlace& icon = ShopSheetPlaces[kSheetAttackIcon + s];
      const int ry = y + 13 * s;
      // Right of the portrait's 30 columns: the icon, the current value (two advances of 8 and a
      // small digit of 10), the arrow and the value with the item, within the cell's 102 columns.
      DrawPanelSheet(kComparePanel, x + 30, ry, icon.x, icon.y, icon.w, icon.h, 128);
      DrawShopNumber(kComparePanel, x + 41, ry, now, 3, 2, 0);
      if (plain) continue;
      const SheetPlace& arrow = ShopSheetPlaces[kSheetArrow];
      DrawPanelSheet(kComparePanel, x + 67, ry, arrow.x, arrow.y, arrow.w, arrow.h, 128);
      DrawShopNumber(kComparePanel, x + 75, ry, with, 3, 2, EquipCompareColour(now, with));
    }
  }
}

// Draws the current page, with f.message choosing between its lines. row is filled in by the page
// that has a selection, and selection stays null otherwise, so EndFacilityPage can tell whether
// there is a frame to draw.
void DrawEquipShopScreen() {
  if (!BeginFacilityPage(3 + Assortment(), 1)) return;
  const FacilityRecord& f = Facility;
  FacilityFrame row = {};
  const FacilityFrame* selection = nullptr;
  const bool thanks = f.message != 0;
  switch (f.page) {
    case 0:
      if (DrawShopMainPage(Line(0), &row)) selection = &row;
      break;
    case 1:
      // Message 2 is the refusal for too little money and 3 the one for owning enough already.
      // Other values show the usual invitation.
      DrawShopMessage(3, Line(f.message == 2 ? 2 : f.message == 3 ? 3 : 1));
      DrawStockList();
      DrawShopItemDescription(0);
      DrawEquipComparison();
      DrawOwnedCount(0);
      if (GetListRowFrame(5, 0, {0, 4, -16, 0}, &row)) selection = &row;
      break;
    case 2:
    case 6: DrawShopPadPage(Line(f.page == 2 ? 4 : 10), f.page == 6); break;
    case 3:
    case 7: DrawShopDonePage(Line(thanks ? 5 : 6), f.page == 7); break;
    case 4: {
      DrawShopMessage(f.message == 0 ? 6 : 5, Line(f.message == 0 ? 7 : 5));
      DrawEquipComparison();
      DrawOwnedCount(0);
      const FacilityPanel& p = f.panel[6];
      const int cell = f.cursor[4];
      if (cell >= 0 && cell < 8) {
        // The steps of 102 and 44 match DrawEquipComparison's cells. Panel 6 at 344, 60 puts cell
        // 5 at x = 344 + 10 + 102 = 456 and y = 60 + 44 + 6 = 110.
        row = {p.x + 10 + (cell / 4) * 102, p.y + (cell % 4) * 44 + 6, (p.picture.width - 20) / 2,
               (p.picture.height - 16) / 4};
        selection = &row;
      }
      break;
    }
    case 5:
      if (DrawShopSellPage(Line(f.message == 1 ? 8 : f.message == 4 ? 11 : 9), &row)) selection = &row;
      break;
    default: break;
  }
  EndFacilityPage(selection);
}

}  // namespace kt
