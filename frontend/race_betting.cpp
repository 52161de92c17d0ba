/*
 * Runs the betting counter as four pages held in Facility.page, and UpdateRaceBetting hands each
 * pass to the handler of the current page. A handler answers the step it was given to stay as it
 * is, or 4 when it changes page or finishes. The pages share Facility.cursor: entry 1 is the
 * chosen runner and entry 2 the stake, so both survive a move between pages. No coins are taken
 * until UpdateBetConfirm places the bet. The drawing half only reads that record and picks its
 * texts and panels by the same page number.
 */
#include "frontend/race_betting.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/monster_data.h"
#include "engine/digit_font.h"
#include "engine/mouse.h"
#include "frontend/bank.h"
#include "frontend/coins_race.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/facility_input.h"
#include "frontend/item_shop.h"
#include "game/event_ops.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"

namespace kt {

namespace {

constexpr int kMenuPage = 0, kRunnerPage = 1, kStakePage = 2, kConfirmPage = 3;
constexpr int kMenuPanel = 3, kLinePanel = 4, kRunnerPanel = 5, kPadPanel = 6;
constexpr uint8_t kTooMuch = 1, kPlaced = 1;

const char* const kMenuRows[2] = {"배팅한다", "그만둔다"};

// The cap keeps every runner index inside the kRacePlaces records that RunnerName accepts, even if
// the amount is larger.
int Runners() { return static_cast<int>(std::min<uint32_t>(Facility.amount, kRacePlaces)); }

}  // namespace

// The minimum is taken unsigned, before the cast, so a huge coin count cannot turn negative. 37
// coins give 37, 250 give 100, none give 0.
int GetBetLimit() { return static_cast<int>(std::min<uint32_t>(GetCoins(), kMaxRaceBet)); }

void RunnerName(int place, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  // A place out of range therefore yields an empty string, not stale buffer contents.
  buffer[0] = 0;
  if (place < 0 || place >= kRacePlaces) return;
  char name[sizeof KindMonsterData[0].name + 1] = {};  // a full name has no terminator of its own
  std::memcpy(name, KindMonsterData[place].name, sizeof KindMonsterData[place].name);
  std::snprintf(buffer, size, "%s", name);
}

// Row 0 opens the runner page. A closed menu also answers 4, and any other result leaves the step
// alone.
int UpdateBettingMenu(int step) {
  FacilityRecord& f = Facility;
  const int row = UpdateCounterMenu(2);
  if (row == kMenuClosed) return 4;
  if (row != 0) return step;
  SetFacilityPanelStates(0, 2, 1, 0, 0, kRunnerPage);
  // The runner cursor can be negative when no row is chosen, so the pointer goes to row 0 then.
  if (IsAnyButtonPressed()) MoveCursorToRegion(2, std::max<int>(f.cursor[1], 0));
  PlaySe("148");
  return 4;
}

// Cancel is handled before decide, so it wins if both arrive in one pass.
int UpdateRunnerChoice(int step) {
  FacilityRecord& f = Facility;
  f.panel[kRunnerPanel].state = UpdateListCursor(2, &f.cursor[1], 0, Runners() - 1) ? 4 : 3;
  if (IsCancelPressed()) {
    SetFacilityPanelStates(0, 1, 2, 0, 0, kMenuPage);
    if (IsAnyButtonPressed()) MoveCursorToRegion(1, f.cursor[0]);
    PlaySe("149");
    return 4;
  }
  // With no runners the last row is -1 and this test refuses every decision, as it does while the
  // cursor is off the list.
  if (!IsDecidePressed() || f.cursor[1] < 0 || f.cursor[1] >= Runners()) return step;
  if (GetCoins() == 0) {
    f.repaint = 1;
    PlaySe("028");
    return step;
  }
  SetFacilityPanelStates(0, 0, 6, 1, 0, kStakePage);
  // The stake restarts at 1 on each entry from the runner page. The coin test above makes the
  // limit at least 1 here, so that stake can be paid.
  f.cursor[2] = 1;
  MoveCursorToRegion(3, 0);
  PlaySe("148");
  return 4;
}

int UpdateBetAmount(int step) {
  FacilityRecord& f = Facility;
  f.panel[kPadPanel].state = 4;
  // Worked out anew on each pass, so the keys and the final check follow the current coins.
  const int limit = GetBetLimit();
  const bool byKey = IsAnyButtonPressed() != 0;
  if (IsCancelPressed()) {
    SetFacilityPanelStates(0, 0, 3, 2, 0, kRunnerPage);
    PlaySe("149");
    return 4;
  }
  if (!ReadKeypad(3, &f.panel[kPadPanel].pressed)) return step;
  const int bet = f.cursor[2];
  int next = bet;
  // Keys 1 to 6 only propose a value, clamped at its own end: with a limit of 100, 95 plus 10
  // gives 100, and 5 minus 10 gives 1. Key 7 accepts the stake and leaves without reaching the
  // common update below.
  switch (f.panel[kPadPanel].pressed) {
    case 1: next = std::min(bet + 1, limit); break;
    case 2: next = std::max(bet - 1, 1); break;
    case 3: next = std::min(bet + 10, limit); break;
    case 4: next = std::max(bet - 10, 1); break;
    case 5: next = limit; break;
    case 6: next = 1; break;
    case 7:
      if (bet > limit) {
        f.message = kTooMuch;
        f.repaint = 1;
        PlaySe("028");
        return step;
      }
      SetFacilityPanelStates(0, 0, 0, 0, 0, kConfirmPage);
      if (byKey) MoveCursorToRegion(4, f.cursor[3]);
      PlaySe("148");
      return 4;
    default: return step;
  }
  // With a limit of 0 the upward keys would propose 0, and this floor keeps the stake at 1.
  // Clearing the message removes an earlier refusal.
  f.cursor[2] = static_cast<int16_t>(std::max(next, 1));
  f.message = 0;
  f.panel[kLinePanel].state = 4;
  PlaySe("148");
  return step;
}

// While the message is 0 this polls the yes/no answer, and -1 returns to the stake page with the
// amount kept. A nonzero message places the bet, marks the story variable and closes the panels,
// all within one pass.
int UpdateBetConfirm(int step) {
  FacilityRecord& f = Facility;
  f.yesNoCursor = 3;
  if (f.message != 0) {
    SetRaceBet(f.cursor[1], f.cursor[2]);
    // A negative stake cast to unsigned would become an enormous sum, hence the floor at 0.
    SubCoins(static_cast<uint32_t>(std::max<int>(f.cursor[2], 0)));
    ScenarioVars[kRaceBetVar] = 1;
    CloseFacilityPanels();
    return 4;
  }
  if (UpdateConfirmAnswer() == -1) {
    f.page = kStakePage;
    f.repaint = 1;
    return 4;
  }
  return step;
}

int UpdateRaceBetting() {
  const int step = Facility.step;
  switch (Facility.page) {
    case kMenuPage: return UpdateBettingMenu(step);
    case kRunnerPage: return UpdateRunnerChoice(step);
    case kStakePage: return UpdateBetAmount(step);
    case kConfirmPage: return UpdateBetConfirm(step);
    default: return step;
  }
}

// The small digits stand on the large ones' foot line: 1 pixel lower than a row's text, plus 8.
constexpr int kOddsDrop = 9;
constexpr int kSmallDigits = 2;
constexpr int kPointGlyph = -6;

// Odds are held in tenths and drawn as two numbers around a point: 127 shows 12, the point, then
// 7. Rows stand 24 pixels apart.
void DrawRunnerList() {
  if (!IsPanelPainted(kRunnerPanel)) return;
  const int n = ComputeRaceOdds();
  for (int i = 0; i < n; ++i) {
    const int y = 4 + 24 * i;
    char name[32];
    RunnerName(i, name, sizeof name);
    DrawFacilityText(kRunnerPanel, 0, y, name, 0, 0);
    // The small digits, 10 pixels apart, keep the point between the whole part and the tenths.
    SetNumberStyle(10, 3, 0, 0);
    SetNumberLayout(10, 3, 0);
    DrawPanelNumber(kRunnerPanel, 230, y + kOddsDrop, Race.odds[i] / 10, kSmallDigits);
    DrawPanelNumber(kRunnerPanel, 262, y + 1, 0, kPointGlyph);
    SetNumberLayout(10, 1, 0);
    DrawPanelNumber(kRunnerPanel, 270, y + kOddsDrop, Race.odds[i] % 10, kSmallDigits);
    DrawFacilityText(kRunnerPanel, 284, y, "배", 0, 0);
  }
}

void DrawBetPad() {
  if (!IsPanelPainted(kPadPanel)) return;
  const SheetPlace& label = ShopSheetPlaces[kSheetOwnedPlate];
  DrawPanelSheet(kPadPanel, 0, 0, label.x, label.y, label.w, label.h, 128);
  DrawPanelBar(kPadPanel, 0, 22, 200, 2);
  // The clamp to 999 matches the three digits given to the number.
  DrawShopNumber(kPadPanel, 130, 2, std::clamp<int>(Facility.cursor[2], 0, 999), 3, 0, 11);
  DrawFacilityText(kPadPanel, 166, 2, "개", 0, 11);
  DrawPadButtons(kPadPanel, 28, 128);
}

void DrawRaceBettingScreen() {
  if (!BeginFacilityPage(10, 0)) return;
  const FacilityRecord& f = Facility;
  DrawShopNumber(2, 5, 2, static_cast<int>(std::min(GetCoins(), kMaxCoins)), 8, 0, 0);
  DrawFacilityText(2, 102, 0, "개", 0, 0);
  const bool other = f.message != 0;
  // Declared outside the switch because selection may point at it until EndFacilityPage. The
  // pointer stays null on the stake and confirm pages, which have no selected row.
  FacilityFrame row = {};
  const FacilityFrame* selection = nullptr;
  switch (f.page) {
    case kMenuPage:
      DrawShopMessage(0, "어떻게　하겠습니까？");
      DrawMenuRowTexts(kMenuRows, 2);
      if (GetMenuRowFrame(kMenuPanel, f.cursor[0], {0, 0, 0, 0}, &row)) selection = &row;
      break;
    case kRunnerPage:
      DrawShopMessage(0, other ? "코인이　부족한　것　같군요．" : "어느　몬스터에게　배팅하겠습니까？");
      DrawRunnerList();
      if (GetMenuRowFrame(kRunnerPanel, f.cursor[1], {0, 4, -2, 0}, &row)) selection = &row;
      break;
    case kStakePage:
      DrawShopMessage(0, other ? "코인이　부족한　것　같군요．" : "최대　<c3１００장>까지　배팅할　수　있습니다．");
      DrawRunnerList();
      DrawBetPad();
      break;
    case kConfirmPage:
      // On this page a nonzero message selects the closing words, while on the stake page it
      // selects the shortage notice.
      DrawShopMessage(0, other ? "그럼　배팅을　마감합니다．\n시합을　즐겨　주십시오．" : "배팅하겠습니다．좋습니까？");
      DrawBetPad();
      break;
    default: break;
  }
  EndFacilityPage(selection);
}

}  // namespace kt
