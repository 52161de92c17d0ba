/*
 * Runs the bank counter, where gold is deposited or withdrawn in thousands. UpdateBank picks a
 * handler by Facility.page: the menu leads to an amount page, that to its confirm page, and from
 * there back to the menu or the amount. The handlers share the Facility record and return the next
 * step, which is the given step when the page stays and 4 when it changes or the menu closes.
 * Limits are checked on the amount page, before the confirm page can open and move the money.
 * DrawBankScreen only reads this state.
 */
#include "frontend/bank.h"

#include <algorithm>

#include "engine/mouse.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/facility_input.h"
#include "frontend/item_shop.h"
#include "game/items.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"

namespace kt {

namespace {

// Each confirm page must directly follow its amount page, because the handlers move between them
// with page + 1 and page - 1.
constexpr int kMenuPage = 0, kDepositPage = 1, kDepositConfirmPage = 2, kWithdrawPage = 3, kWithdrawConfirmPage = 4;
constexpr int kMenuPanel = 3, kLinePanel = 4, kPadPanel = 5, kBalancePanel = 6;
constexpr uint32_t kUnit = 1000;
// Counted from the unit's own digit as 0: 1000 times 10 to the 4th is 10,000,000.
constexpr int kTopDigit = 4;  // the ten-millions
// kShort and kDone share the value 1 without a clash, as one is set on the amount pages and the
// other on the confirm pages. Drawing tests only for nonzero.
constexpr uint8_t kShort = 1, kPastGoldLimit = 2, kDone = 1;

// Carries over to a later call whether a button was down when the page was confirmed, so that
// BackToMenu knows whether to move the cursor.
bool ByKey = false;

const char* const kBankRows[3] = {"돈을　맡긴다", "돈을　꺼낸다", "그만둔다"};

// Gold (deposit) or the balance (withdrawal), cut down to whole units.
uint32_t Available(bool deposit) { return (deposit ? GetMoney() : GetBankBalance()) / kUnit * kUnit; }


// The cursor is only moved for button input, and then to the menu row chosen last.
void BackToMenu(bool byKey) {
  SetFacilityPanelStates(0, 1, 2, 2, 0, kMenuPage);
  if (byKey) MoveCursorToRegion(1, Facility.cursor[0]);
}

// Pages 1 and 3.
int UpdateAmountPad(int step, bool deposit) {
  FacilityRecord& f = Facility;
  f.panel[kPadPanel].state = 4;
  const bool byKey = IsAnyButtonPressed() != 0;
  if (IsCancelPressed()) {
    BackToMenu(byKey);
    PlaySe("149");
    return 4;
  }
  if (!ReadKeypad(2, &f.panel[kPadPanel].pressed)) return step;
  const int action = f.panel[kPadPanel].pressed;
  if (action < 1 || action > 7) return step;
  // Any valid pad action clears an earlier refusal, so the notice goes away as soon as the player
  // changes something.
  f.message = 0;
  f.panel[kLinePanel].state = 4;
  // Actions 1 to 4 are finished in there, sound included; the switch below only gets 5 to 7.
  if (DigitPadAction(action, kTopDigit, kUnit)) return step;
  const uint32_t a = Available(deposit);
  switch (action) {
    // The maximum is at least one unit even if nothing is available. With 500 gold a is 0 and the
    // pad still shows 1000, which action 7 then refuses as kShort.
    case 5: f.amount = PadMaximum(a, kBankDepositBound, deposit ? GetBankBalance() : GetMoney(), kUnit); break;
    case 6: f.amount = kUnit; break;
    case 7:
      // Lowering the thousands digit of 1000 gives 0. Confirming that puts one unit back and stays
      // on the page instead of starting an empty transfer.
      if (f.amount == 0) {
        f.amount = kUnit;
        PlaySe("028");
        return step;
      }
      if (f.amount > a) {
        f.message = kShort;
        PlaySe("028");
        return step;
      }
      if (deposit) {
        // Added in 64 bits, since two 32-bit amounts could wrap round and slip under the limit.
        if (static_cast<uint64_t>(GetBankBalance()) + f.amount > kBankDepositBound) return step;  // silent
      } else if (static_cast<uint64_t>(GetMoney()) + f.amount > kMoneyMax) {
        f.message = kPastGoldLimit;
        PlaySe("028");
        return step;
      }
      SetFacilityPanelStates(0, 0, 6, 6, 0, f.page + 1);
      ByKey = byKey;
      if (byKey) MoveCursorToRegion(4, f.cursor[3]);
      PlaySe("148");
      return 4;
    default: return step;
  }
  PlaySe("148");
  return step;
}

// Pages 2 and 4.
int UpdateAmountConfirm(int step, bool deposit) {
  FacilityRecord& f = Facility;
  // A message here means an earlier call has already moved the money. Returning to the menu before
  // the answer is read again keeps the transfer from happening twice.
  if (f.message != 0) {
    f.yesNoCursor = 3;
    BackToMenu(ByKey);
    return 4;
  }
  switch (UpdateConfirmAnswer()) {
    case -1:
      SetFacilityPanelStates(0, 0, 3, 3, 0, f.page - 1);
      return 4;
    case 1: break;
    default: return step;
  }
  // Both sides change by the same f.amount in a single call, so gold and balance together stay
  // equal. The amount was checked before this page opened.
  if (deposit) {
    SubMoney(f.amount, 0);
    AddBankBalance(static_cast<int64_t>(f.amount));
  } else {
    AddMoney(f.amount, 0);
    // Widened to signed before the minus; negating the unsigned amount would give a huge positive
    // number.
    AddBankBalance(-static_cast<int64_t>(f.amount));
  }
  ByKey = IsAnyButtonPressed() != 0;
  return step;
}

}  // namespace

// Returns 1 when the action was one of the four digit actions and 0 to leave it to the caller. The
// bank passes its own top digit and unit, so other pads can use different ones.
int DigitPadAction(int action, int topDigit, uint32_t unit) {
  FacilityRecord& f = Facility;
  const int digit = std::clamp<int>(f.cursor[1], 0, topDigit);
  // Digit 2 with unit 1000 gives a step of 100,000.
  uint32_t step = unit;
  for (int i = 0; i < digit; ++i) step *= 10;
  switch (action) {
    case 1:
    case 2: {
      // Action 1 moves towards the higher digits and 2 towards the lower. At either end the cursor
      // stays put and another sound plays.
      const int next = digit + (action == 1 ? 1 : -1);
      const bool inside = next >= 0 && next <= topDigit;
      f.cursor[1] = static_cast<int16_t>(inside ? next : digit);
      PlaySe(inside ? "148" : "028");
      return 1;
    }
    case 3: f.amount = RaiseDigit(f.amount, step); break;
    case 4: f.amount = LowerDigit(f.amount, step); break;
    default: return 0;
  }
  PlaySe("148");
  return 1;
}

// Answers the row decided on, kMenuClosed after cancel or the last row, or -1 while nothing is
// chosen. The last row therefore has to be the one that leaves.
int UpdateCounterMenu(int rows) {
  FacilityRecord& f = Facility;
  f.panel[kMenuPanel].state = UpdateListCursor(1, &f.cursor[0], 0, rows - 1) ? 4 : 3;
  const bool decide = IsDecidePressed() != 0;
  const int row = f.cursor[0];
  if (IsCancelPressed() || (decide && row == rows - 1)) {
    CloseFacilityPanels();
    PlaySe("149");
    return kMenuClosed;
  }
  return decide && row >= 0 ? row : -1;
}

// Answers 1 for yes (column 0), -1 for no or cancel and 0 while undecided. Yes also sets the
// message that UpdateAmountConfirm looks for at its next call.
int UpdateConfirmAnswer() {
  FacilityRecord& f = Facility;
  f.yesNoCursor = 3;
  f.panel[kLinePanel].state = UpdateGridCursor(4, &f.cursor[3], 2, 1) ? 4 : 3;
  const bool decide = IsDecidePressed() != 0;
  if (IsCancelPressed() || (decide && f.cursor[3] == 1)) {
    PlaySe("149");
    return -1;
  }
  if (!decide || f.cursor[3] != 0) return 0;
  f.message = kDone;
  f.repaint = 1;
  PlaySe("148");
  return 1;
}

// The digit turns over without carrying: 19000 with step 1000 becomes 10000, not 20000.
uint32_t RaiseDigit(uint32_t amount, uint32_t step) {
  if (step == 0) return amount;
  return (amount / step) % 10 == 9 ? amount - 9 * step : amount + step;
}

// The reverse turn, without borrowing: 10000 with step 1000 becomes 19000.
uint32_t LowerDigit(uint32_t amount, uint32_t step) {
  if (step == 0) return amount;
  return (amount / step) % 10 == 0 ? amount + 9 * step : amount - step;
}

uint32_t PadMaximum(uint32_t available, uint32_t bound, uint32_t other, uint32_t unit) {
  int64_t v = std::max<int64_t>(1, available);
  // Signed 64-bit arithmetic lets the remaining room go negative when other is already past the
  // bound. For 50000 available, bound 30000 and other 2500 the room is 27500, cut to 27000.
  v = std::min<int64_t>(v, static_cast<int64_t>(bound) - other);
  // The pad enters whole units only; an amount cut below one unit stays at one.
  if (unit > 1) v = v / unit * unit;
  return static_cast<uint32_t>(std::max<int64_t>(v, unit));
}

int UpdateBankMenu(int step) {
  FacilityRecord& f = Facility;
  const int row = UpdateCounterMenu(3);
  if (row == kMenuClosed) return 4;
  if (row < 0) return step;
  // The third row has been dealt with as a close, so row is 0 or 1 here.
  SetFacilityPanelStates(0, 2, 1, 1, 0, row == 0 ? kDepositPage : kWithdrawPage);
  f.amount = kUnit;
  if (IsAnyButtonPressed()) MoveCursorToRegion(2, f.cursor[1]);
  PlaySe("148");
  return 4;
}

int UpdateDepositAmount(int step) { return UpdateAmountPad(step, true); }
int UpdateWithdrawAmount(int step) { return UpdateAmountPad(step, false); }
int UpdateDepositConfirm(int step) { return UpdateAmountConfirm(step, true); }
int UpdateWithdrawConfirm(int step) { return UpdateAmountConfirm(step, false); }

int UpdateBank() {
  const int step = Facility.step;
  switch (Facility.page) {
    case kMenuPage: return UpdateBankMenu(step);
    case kDepositPage: return UpdateDepositAmount(step);
    case kDepositConfirmPage: return UpdateDepositConfirm(step);
    case kWithdrawPage: return UpdateWithdrawAmount(step);
    case kWithdrawConfirmPage: return UpdateWithdrawConfirm(step);
    default: return step;
  }
}

void DrawDigitPad() {
  if (!IsPanelPainted(kPadPanel)) return;
  const FacilityRecord& f = Facility;
  const SheetPlace& label = ShopSheetPlaces[kSheetOwnedPlate];
  DrawPanelSheet(kPadPanel, 0, 0, label.x, label.y, label.w, label.h, 128);
  DrawPanelBar(kPadPanel, 0, 22, 200, 2);
  // The cap keeps the number within its eight digits.
  DrawShopNumber(kPadPanel, 70, 2, static_cast<int>(std::min<uint32_t>(f.amount, 99999999)), 8, 4, 11);
  DrawPadButtons(kPadPanel, 28, 128);
}

void DrawBankBalancePanel() {
  if (!IsPanelPainted(kBalancePanel)) return;
  const SheetPlace& label = ShopSheetPlaces[kSheetOwnedPlate];
  DrawPanelSheet(kBalancePanel, 0, 0, label.x, label.y, label.w, label.h, 128);
  DrawPanelBar(kBalancePanel, 0, 22, 200, 2);
  DrawShopNumber(kBalancePanel, 74, 2, static_cast<int>(std::min<uint32_t>(GetBankBalance(), 99999999)), 8, 4, 11);
}

void DrawBankScreen() {
  const FacilityRecord& f = Facility;
  if (f.stepFrames == 0) return;
  if (!BeginFacilityPage(-1, 1)) return;
  // On the amount pages a message is a refusal, on the confirm pages it marks the finished
  // transfer; the line is chosen accordingly.
  const bool refused = f.message != 0;
  const char* line = "";
  FacilityFrame row = {};
  const FacilityFrame* selection = nullptr;
  switch (f.page) {
    case kMenuPage:
      line = "<c3<d1000>Ｇ>단위로　보관하겠습니다．";
      DrawMenuRowTexts(kBankRows, 3);
      // selection stays null unless a frame was obtained for the row, so the page can end without
      // one.
      if (GetMenuRowFrame(kMenuPanel, f.cursor[0], {0, 0, 0, 0}, &row)) selection = &row;
      break;
    case kDepositPage:
    case kWithdrawPage:
      line = f.page == kDepositPage ? (refused ? "돈이　부족합니다···．" : "얼마나　보관하시겠습니까？")
                                    : (refused ? "그렇게　맡기시지　않았습니다···．" : "얼마　찾으시겠습니까？");
      DrawDigitPad();
      DrawBankBalancePanel();
      // Digits are 12 pixels apart with the highest on the left: digit 4 sits at offset 79, digit
      // 0 at 127. The clamp matches the one in DigitPadAction, so the frame marks the digit that
      // would change.
      DrawDigitFrame(f.panel[kPadPanel].x + 79 + (kTopDigit - std::clamp<int>(f.cursor[1], 0, kTopDigit)) * 12,
                     f.panel[kPadPanel].y + 10);
      // The digits stand over the frame: it runs round the digit under it, behind its neighbours.
      DrawShopNumberOverFrame(kPadPanel, 70, 2, static_cast<int>(std::min<uint32_t>(f.amount, 99999999)), 8, 4, 11);
      break;
    case kDepositConfirmPage:
      line = refused ? "확실히　보관하겠습니다" : "정말로　보관하시겠습니까？";
      DrawDigitPad();
      DrawBankBalancePanel();
      break;
    case kWithdrawConfirmPage:
      line = refused ? "확실히　돌려　드렸습니다" : "정말로　돌려　드려도　괜찮겠습니까？";
      DrawDigitPad();
      DrawBankBalancePanel();
      break;
    default: break;
  }
  DrawShopMessage(0, line);
  EndFacilityPage(selection);
}

}  // namespace kt
