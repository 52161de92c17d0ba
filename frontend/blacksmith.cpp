/*
 * Runs the blacksmith's visit as six pages: a menu, then a weapon list and a confirmation for
 * raising the power, or a weapon list, an element list and a confirmation for giving an element.
 * The updates read the input, move the shared Facility record from page to page and leave a code
 * in message; the painters turn page and message into the spoken line and the lists. Cursor 0 is
 * the menu row, 1 the weapon, 2 the element and 3 the yes/no, and the weapon is looked up anew
 * from cursor 1 whenever it is needed. Gold and limits are tested on the list pages before a
 * confirmation opens, so the work itself only charges and applies.
 */
#include "frontend/blacksmith.h"

#include <cstdio>

#include "engine/digit_font.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/facility_input.h"
#include "frontend/house.h"
#include "game/items.h"
#include "game/message.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"

namespace kt {

const char* const ElementNames[kElementCount] = {"무속성", "염속성", "빙속성", "풍속성",
                                                  "지속성", "뇌속성", "성속성"};

namespace {

constexpr int kMenuPage = 0, kPowerPage = 1, kPowerConfirmPage = 2, kElementWeaponPage = 3, kElementPage = 4,
              kElementConfirmPage = 5;
constexpr int kMenuPanel = 3, kLinePanel = 4, kListPanel = 5, kElementPanel = 6;
constexpr int kTitlePlate = 11;
// The working counter of the confirmations: 1 after the yes, the work at 7, waiting from 9.
constexpr int kWorkFrame = 7, kResultLine = 8, kWaiting = 9;

bool ByKey() { return IsAnyButtonPressed() != 0; }

// The shared way back. The first three arguments are the states for the menu, list and element
// panels, followed by the page to show. The 4 is answered after a change of page, while the
// updates answer 5 to stay where they are.
int Back(int s3, int s5, int s6, int page, const char* sound) {
  SetFacilityPanelStates(0, s3, s5, s6, 0, page);
  PlaySe(sound);
  return 4;
}

// The pointer is put back on the menu row only for someone using the buttons, so a mouse user's
// pointer stays where it is.
int BackToMenu() {
  const int next = Back(1, 2, 2, kMenuPage, "149");
  if (ByKey()) MoveCursorToRegion(1, Facility.cursor[0]);
  return next;
}

// What m means depends on the page. On the power list 1 is the limit and 2 the gold, on the
// element's weapon list 1 is the gold, and on the element page 1 is an element the weapon already
// has. BlacksmithLine must use the same codes.
void Refuse(int m) {
  Facility.message = static_cast<uint8_t>(m);
  Facility.repaint = 1;
  PlaySe("028");
}

// Called in every frame while the list is empty. The early return keeps it to a single repaint,
// and unlike Refuse it plays no sound.
void NoWeapon(int m) {
  if (Facility.message == m) return;
  Facility.message = static_cast<uint8_t>(m);
  Facility.repaint = 1;
}

// A price must not be negative: the cast would turn it into a huge amount and refuse any party.
bool Afford(int price) { return GetMoney() >= static_cast<uint32_t>(price); }

// A confirmation with its working counter; `work` runs at frame 7. Answers the next step, or
// -1 for a no (the caller goes back) and -2 for the decide after the work.
int ConfirmAndWork(void (*work)()) {
  FacilityRecord& f = Facility;
  if (f.message == 0) {
    f.yesNoCursor = 3;
    UpdateGridCursor(4, &f.cursor[3], 2, 1);
    const bool decide = IsDecidePressed() != 0;
    if (IsCancelPressed() || (decide && f.cursor[3] == 1)) return -1;
    if (!decide || f.cursor[3] != 0) return 5;
    f.message = 1;
    f.repaint = 1;
    PlaySe("148");
    return 5;
  }
  if (f.message >= kWaiting) return IsDecidePressed() ? -2 : 5;
  // The counter moves on to 8 right after the work, so the repaint asked for here finds the number
  // at which BlacksmithLine writes the result.
  if (f.message == kWorkFrame) {
    work();
    f.repaint = 1;
    PlaySe("132");
  }
  ++f.message;
  return 5;
}

// The gold has to be taken before the level rises, because the price is read from the present
// level. Raising +3 costs 400; after the raise the same call would answer 500.
void RaisePower() {
  const int weapon = BlacksmithWeapon();
  if (weapon < 0) return;
  SubMoney(GetForgePowerPrice(GetForgeLevel(weapon)), 0);
  AddForgeLevel(weapon, 1);
}

// The element list leaves out "none", so its row 0 is element 1 and row 5 is element 6. The range
// is tested again before any gold is taken.
void GiveElement() {
  const int weapon = BlacksmithWeapon();
  const int element = Facility.cursor[2] + 1;
  if (weapon < 0 || element < 1 || element >= kElementCount) return;
  SubMoney(kElementGold, 0);
  SetForgeAttribute(weapon, element);
}

void PointerToList() {
  if (ByKey()) MoveCursorToRegion(2, Facility.cursor[1]);
}

}  // namespace

const char* GetElementName(int element) {
  if (element >= 0 && element < kElementCount) return ElementNames[element];
  // Holds the last bad value so that a painter asking in every frame doesn't fill the log.
  // Starting at 0 is fine, since 0 is a valid element and never gets this far.
  static int reported = 0;
  if (element != reported) ErrorPrint("Blacksmith: element %d read as none\n", element);
  reported = element;
  return ElementNames[0];
}

// An unknown room level also gives 0, and with a limit of 0 each weapon counts as finished, so no
// raise is possible.
int GetForgeLimit() {
  switch (GetHouseRoomLevel(kSmithyRoomKind)) {
    case 1: return 30;
    case 2: return 60;
    case 3: return 99;
    default: return 0;
  }
}

// From +0 to +1 costs 100, from +29 to +30 costs 3,000 and from +98 to +99 costs 9,900.
int GetForgePowerPrice(int level) { return level * 100 + 100; }

// Here a stock row's value is no price but the index of the forged item. It is compared unsigned
// before the cast, so a value beyond the table answers -1 and can't become a wrong index. Callers
// must test for -1, which also stands for an empty list.
int BlacksmithWeapon() {
  const FacilityRecord& f = Facility;
  const int row = f.cursor[1];
  if (row < 0 || row >= f.limit || row >= kStockEntries || f.stock[row].item == 0) return -1;
  const uint32_t index = f.stock[row].value;
  return index < static_cast<uint32_t>(kForgedItemCount) ? static_cast<int>(index) : -1;
}

int UpdateBlacksmith() {
  switch (Facility.page) {
    case kMenuPage: return UpdateBlacksmithMenu();
    case kPowerPage: return UpdatePowerWeapon();
    case kPowerConfirmPage: return UpdatePowerConfirm();
    case kElementWeaponPage: return UpdateElementWeapon();
    case kElementPage: return UpdateElementChoice();
    case kElementConfirmPage: return UpdateElementConfirm();
    default:
      ErrorPrint("Blacksmith: page %d closes the visit\n", Facility.page);
      CloseFacilityPanels();
      return 4;
  }
}

int UpdateBlacksmithMenu() {
  FacilityRecord& f = Facility;
  f.panel[kMenuPanel].state = UpdateListCursor(1, &f.cursor[0], 0, 2) ? 4 : 3;
  const bool decide = IsDecidePressed() != 0;
  // Row 2 is the way out and counts as a cancel, so only rows 0 and 1 reach the choice of page
  // below.
  if (IsCancelPressed() || (decide && f.cursor[0] == 2)) {
    CloseFacilityPanels();
    PlaySe("149");
    return 4;
  }
  if (!decide || f.cursor[0] < 0) return 5;
  // Both services use the same list panel. The page number alone tells which rules and prices
  // apply to its rows.
  SetFacilityPanelStates(0, 2, 1, 0, 0, f.cursor[0] == 0 ? kPowerPage : kElementWeaponPage);
  PointerToList();
  PlaySe("148");
  return 4;
}

int UpdatePowerWeapon() {
  FacilityRecord& f = Facility;
  f.panel[kListPanel].state = UpdateListCursor(2, &f.cursor[1], 0, f.limit - 1) ? 4 : 3;
  const bool decide = IsDecidePressed() != 0;
  // Message 3 says that there is no weapon, and with it up a decide leaves as a cancel does. It is
  // tested before the empty list, since that branch returns 5 and would keep decide from working.
  if (IsCancelPressed() || (decide && f.message == 3)) return BackToMenu();
  if (f.limit <= 0) {
    NoWeapon(3);
    return 5;
  }
  const int weapon = BlacksmithWeapon();
  if (!decide || weapon < 0) return 5;
  const int level = GetForgeLevel(weapon);
  // Gold is tested before the limit, so a weapon that fails both gets the line about the gold.
  // With a limit of 30, a +30 weapon and 3,000 gold, the price of 3,100 is refused first with
  // message 2.
  if (!Afford(GetForgePowerPrice(level))) {
    Refuse(2);
    return 5;
  }
  if (level >= GetForgeLimit()) {
    Refuse(1);
    return 5;
  }
  SetFacilityPanelStates(0, 0, 6, 0, 0, kPowerConfirmPage);
  if (ByKey()) MoveCursorToRegion(4, f.cursor[3]);
  PlaySe("148");
  return 4;
}

// Both ways out lead to the weapon list with cursor 1 unchanged, so the same weapon can be raised
// again at once. A no plays the cancel sound, while the decide after the work is silent.
int UpdatePowerConfirm() {
  const int answer = ConfirmAndWork(RaisePower);
  if (answer == -1) {
    const int next = Back(0, 3, 0, kPowerPage, "149");
    PointerToList();
    return next;
  }
  if (answer == -2) {
    SetFacilityPanelStates(0, 0, 3, 0, 0, kPowerPage);
    PointerToList();
    return 4;
  }
  return answer;
}

// Follows UpdatePowerWeapon, but the price is fixed and no smithy limit applies. The codes differ
// too: 1 is too little gold and 2 is no weapon.
int UpdateElementWeapon() {
  FacilityRecord& f = Facility;
  f.panel[kListPanel].state = UpdateListCursor(2, &f.cursor[1], 0, f.limit - 1) ? 4 : 3;
  const bool decide = IsDecidePressed() != 0;
  if (IsCancelPressed() || (decide && f.message == 2)) return BackToMenu();
  if (f.limit <= 0) {
    NoWeapon(2);
    return 5;
  }
  if (!decide || BlacksmithWeapon() < 0) return 5;
  if (!Afford(kElementGold)) {
    Refuse(1);
    return 5;
  }
  SetFacilityPanelStates(0, 0, 6, 1, 0, kElementPage);
  if (ByKey()) MoveCursorToRegion(3, f.cursor[2]);
  PlaySe("148");
  return 4;
}

int UpdateElementChoice() {
  FacilityRecord& f = Facility;
  // The last row is 5, because seven elements less "none" leave six rows counted from 0.
  f.panel[kElementPanel].state = UpdateListCursor(3, &f.cursor[2], 0, kElementCount - 2) ? 4 : 3;
  if (IsCancelPressed()) {
    const int next = Back(0, 3, 2, kElementWeaponPage, "149");
    PointerToList();
    return next;
  }
  const int element = f.cursor[2] + 1;
  if (!IsDecidePressed() || f.cursor[2] < 0 || element >= kElementCount) return 5;
  // Stops a payment that would change nothing; DrawElementList paints the same element in the
  // other colour.
  if (GetForgeAttribute(BlacksmithWeapon()) == element) {
    Refuse(1);
    return 5;
  }
  SetFacilityPanelStates(0, 0, 0, 6, 0, kElementConfirmPage);
  if (ByKey()) MoveCursorToRegion(4, f.cursor[3]);
  PlaySe("148");
  return 4;
}

// A no returns to the element list to choose another one, but after the work the way leads back to
// the weapon list.
int UpdateElementConfirm() {
  const int answer = ConfirmAndWork(GiveElement);
  if (answer == -1) {
    const int next = Back(0, 0, 3, kElementPage, "149");
    if (ByKey()) MoveCursorToRegion(3, Facility.cursor[2]);
    return next;
  }
  if (answer == -2) {
    SetFacilityPanelStates(0, 0, 3, 2, 0, kElementWeaponPage);
    PointerToList();
    return 4;
  }
  return answer;
}

void FormatForgeResult(char* buffer, size_t size, const char* weapon, const char* element) {
  if (!buffer || size == 0 || !weapon) return;
  const bool openName = EndsWithVowel(weapon) != 0;
  if (!element) {
    std::snprintf(buffer, size, openName ? "<c3%s>가　되었다！" : "<c3%s>이　되었다！", weapon);
    return;
  }
  const bool openElement = EndsWithVowel(element) != 0;
  // Name and element each end in a vowel or not, which gives four forms. The weapon takes 는 or 은
  // and the element 가 or 이; without an element the weapon itself takes 가 or 이.
  const char* form = openName ? (openElement ? "<c3%s>는　<c2%s>가　되었다！" : "<c3%s>는　<c2%s>이　되었다！")
                              : (openElement ? "<c3%s>은　<c2%s>가　되었다！" : "<c3%s>은　<c2%s>이　되었다！");
  std::snprintf(buffer, size, form, weapon, element);
}

void BlacksmithLine(char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  // Emptied first, so each case that puts nothing leaves an empty line. That is so while the work
  // counter runs from 2 to 7 and again from 9 on, and DrawBlacksmithScreen then draws no text.
  buffer[0] = '\0';
  const FacilityRecord& f = Facility;
  const int m = f.message;
  auto put = [&](const char* text) { std::snprintf(buffer, size, "%s", text); };
  switch (f.page) {
    case kMenuPage:
      put("좋은　무기는　단련하면　할수록　품질이　올라가지．\n그런　<c3궁극의　무기>가　있다면　내가　단련시켜　주마．");
      return;
    case kPowerPage: {
      static const char* const kLines[4] = {"어떤　무기를　단련시켜줄까？", "더이상　단련시켜줄　수　없어．",
                                            "돈이　부족한　것　같군．",
                                            "유감스럽게도　넌　<c3궁극의　무기>가　없군．"};
      put(kLines[m < 4 ? m : 0]);
      return;
    }
    case kElementWeaponPage: {
      static const char* const kLines[3] = {"어느　무기에　속성을　부가할　거지？", "돈이　부족한　것　같군．",
                                            "유감스럽게도　넌　<c3궁극의　무기>를　가지고　있지　않군．"};
      put(kLines[m < 3 ? m : 0]);
      return;
    }
    case kElementPage: put(m == 1 ? "이미　그　속성이라구．" : "어느　속성을　부가할　건가？"); return;
    case kPowerConfirmPage:
    case kElementConfirmPage: {
      if (m == 0) put("진짜　괜찮겠어？");
      if (m == 1) put("그럼　잠깐　기다려．");
      if (m != kResultLine) return;
      // Read after the work is done, so the name and the element are those the weapon has now.
      const int weapon = BlacksmithWeapon();
      if (weapon < 0) return;
      char name[kItemNameBufferSize] = "";
      FormatForgedItemName(name, weapon);
      FormatForgeResult(buffer, size, name,
                        f.page == kPowerConfirmPage ? nullptr : GetElementName(GetForgeAttribute(weapon)));
      return;
    }
    default: return;
  }
}

// Dims the rows that the update pages would refuse, by the same tests on gold and limit. The two
// places must change together, or a bright row could be turned down.
void DrawForgeWeaponList(int mode) {
  if (!IsPanelPainted(kListPanel)) return;
  const FacilityRecord& f = Facility;
  const int limit = GetForgeLimit();
  const uint32_t gold = GetMoney();
  for (int i = 0; i < f.limit && i < kStockEntries; ++i) {
    const StockEntry& e = f.stock[i];
    // A skipped entry leaves its place blank, because y comes from the row number i. That keeps
    // the painted rows level with the cursor: row 2 is always at 4 + 48 = 52.
    if (e.item == 0 || e.value >= static_cast<uint32_t>(kForgedItemCount)) continue;
    const int weapon = static_cast<int>(e.value);
    const int level = GetForgeLevel(weapon);
    const int price = mode == 0 ? GetForgePowerPrice(level) : kElementGold;
    const bool atLimit = mode == 0 && level >= limit;
    const bool dim = gold < static_cast<uint32_t>(price) || atLimit;
    const int y = 4 + 24 * i;
    char name[kItemNameBufferSize] = "";
    FormatForgedItemName(name, weapon);
    DrawPanelItemMark(kListPanel, 0, y, static_cast<int>(GetItemType(e.item)), dim ? 64 : 128);
    DrawFacilityText(kListPanel, 20, y, name, 0, dim ? 1 : 0);
    DrawFacilityText(kListPanel, 200, y, GetElementName(GetForgeAttribute(weapon)), 0, dim ? 1 : 0);
    // At the limit there is no next price, so a dash takes its place. It happens only in mode 0,
    // as an element can be given at any level.
    if (atLimit) {
      const SheetPlace& d = ShopSheetPlaces[kSheetDash];
      DrawPanelSheet(kListPanel, 280, y + 1, d.x, d.y, d.w, d.h, 128);
    } else {
      SetNumberStyle(12, 6, 0, dim ? 1 : 0);
      SetNumberLayout(12, 6, 0);
      DrawPanelNumber(kListPanel, 240, y, price, 1);
    }
  }
}

void DrawElementList() {
  if (!IsPanelPainted(kElementPanel)) return;
  const int current = GetForgeAttribute(BlacksmithWeapon());
  for (int e = 1; e < kElementCount; ++e)
    DrawFacilityText(kElementPanel, 0, 4 + 24 * (e - 1), ElementNames[e], 0, e == current ? 1 : 0);
}

void DrawBlacksmithScreen() {
  if (!BeginFacilityPage(kTitlePlate, 1)) return;
  const FacilityRecord& f = Facility;
  char line[256];
  BlacksmithLine(line, sizeof line);
  if (line[0]) DrawFacilityText(kLinePanel, 0, 0, line, f.page == kMenuPage ? 27 : 25, 0);
  FacilityFrame row = {};
  const FacilityFrame* selection = nullptr;
  switch (f.page) {
    case kMenuPage: {
      static const char* const kRows[3] = {"위력　상승", "속성　부가", "나간다"};
      for (int i = 0; i < 3; ++i) DrawFacilityText(kMenuPanel, 0, 24 * i, kRows[i], 0, 0);
      if (GetMenuRowFrame(kMenuPanel, f.cursor[0], {0, 0, 0, 0}, &row)) selection = &row;
      break;
    }
    case kPowerPage:
    case kElementWeaponPage:
      DrawForgeWeaponList(f.page == kPowerPage ? 0 : 1);
      // An empty list or an invalid row gets no selection frame.
      if (BlacksmithWeapon() >= 0 && GetMenuRowFrame(kListPanel, f.cursor[1], {0, 4, 0, 0}, &row)) selection = &row;
      break;
    case kElementPage:
      DrawElementList();
      if (GetMenuRowFrame(kElementPanel, f.cursor[2], {0, 4, 0, 0}, &row)) selection = &row;
      break;
    default: break;
  }
  EndFacilityPage(selection);
}

}  // namespace kt
