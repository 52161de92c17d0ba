// The bank (facility type 8): gold kept in the bank balance in units of 1,000, entered on a digit
// pad whose cursor stands over the digits from the thousands to the ten-millions.
#pragma once
#include <cstdint>

namespace kt {

// The most a deposit may bring the balance to.
constexpr uint32_t kBankDepositBound = 999999;

// The type's logic by page: 0 the menu, 1 the deposit's amount, 2 its confirmation, 3 the
// withdrawal's amount, 4 its confirmation. Answers the next step.
int UpdateBank();
int UpdateBankMenu(int step);
int UpdateDepositAmount(int step);
int UpdateDepositConfirm(int step);
int UpdateWithdrawAmount(int step);
int UpdateWithdrawConfirm(int step);

// The digit pads' digit steps, the bank's and the coin exchange's: the digit of amount at step
// (a power of ten) raised or lowered by one, from 9 back to 0 and from 0 to 9, nothing carried.
uint32_t RaiseDigit(uint32_t amount, uint32_t step);
uint32_t LowerDigit(uint32_t amount, uint32_t step);
// Actions 1-4 of a digit pad over digits 0..topDigit whose digit 0 counts unit: the digit cursor
// (`cursor` 1) moves, stopping at the ends with "028", or the digit under it is raised or
// lowered. Answers 1 when the action was one of them.
int DigitPadAction(int action, int topDigit, uint32_t unit);
// The money counters' menu of `rows` rows, the last one leaving: the row decided, -1 none, or
// kMenuClosed when the counter closes ("149").
constexpr int kMenuClosed = -2;
int UpdateCounterMenu(int rows);
// The yes/no of a confirmation page (the money counters'): -1 no or cancel ("149"), 1 yes ("148",
// `message` 1 and a repaint), 0 still asking.
int UpdateConfirmAnswer();
// The pad's maximum: max(1, available), then at most bound - other, cut down to whole units and
// at least one unit; in 64 bits, so an other above bound gives one unit.
uint32_t PadMaximum(uint32_t available, uint32_t bound, uint32_t other, uint32_t unit = 1);

// The bank's screen and its painters.
void DrawBankScreen();
void DrawDigitPad();
void DrawBankBalancePanel();

}  // namespace kt
