// The town slot's scenarios: input lines on a running clock and the load of save slot 2 from
// the title onto the street.
#pragma once
#include <algorithm>
#include <sstream>
#include <string>

namespace kt {

// Input lines on a running clock: each call adds its lines at the current time and moves the
// time on. Scan codes: 1c Enter, 01 Escape, c8 up, d0 down, cb left (the pad's +1), cd right.
class Timeline {
 public:
  void At(int ms) { now_ = ms; }
  // A key held for hold ms, then a pause before the next input.
  void Key(const char* code, int hold = 50, int after = 200) {
    Line("key " + std::string(code) + " down");
    Line("key " + std::string(code) + " up", hold);
    now_ += std::max(after, hold + 50);
  }
  // A key that turns a shop's page: the next input waits for the page to settle.
  void Page(const char* code) { Key(code, 50, 650); }
  void Pointer(int x, int y, int after = 150) {
    Line("mouse " + std::to_string(x) + " " + std::to_string(y));
    now_ += after;
  }
  void Click(int x, int y, int after = 650) {
    Line("mouse " + std::to_string(x) + " " + std::to_string(y));
    Line("mouse " + std::to_string(x) + " " + std::to_string(y) + " left down", 100);
    Line("mouse " + std::to_string(x) + " " + std::to_string(y) + " left up", 150);
    now_ += 150 + after;
  }
  void Capture(const char* name) {
    Line("capture " + std::string(name) + ".png");
    now_ += 100;
  }
  std::string Close() {
    Line("close", 100);
    return out_.str();
  }

 private:
  void Line(const std::string& text, int later = 0) { out_ << "at " << now_ + later << " " << text << "\n"; }
  int now_ = 0;
  std::ostringstream out_;
};

constexpr const char *kEnter = "1c", *kEscape = "01", *kUp = "c8", *kDown = "d0", *kLeft = "cb", *kRight = "cd";

// The opening skipped; the title's load item, its window, slot 2 (three rows down), decide; the
// street by 6,300 ms, captured.
inline void LoadTheTownSlot(Timeline& t) {
  t.At(100);
  t.Key(kEnter, 2200);
  t.At(3400);
  t.Key(kDown);
  t.Key(kDown);
  t.Key(kEnter, 50, 400);
  for (int i = 0; i < 3; ++i) t.Key(kDown);
  t.Capture("load");
  t.Key(kEnter, 50, 50);
  t.Pointer(319, 240);
  t.At(6300);
  t.Capture("street");
}

inline constexpr int kNowhere[2] = {600, 20};

// Up into the counter the leader stands below (walking for up ms, or turning to face it), the
// pointer over no row; the first key picks the menu's first row.
inline void IntoTheCounter(Timeline& t, int up = 50) {
  t.Key(kUp, up);
  t.Pointer(kNowhere[0], kNowhere[1]);
  t.Key(kEnter, 50, 900);
  t.Key(kDown);
}

// After the load, the money counters: at the bank 10,000 deposited and 3,000 withdrawn; at the
// coin exchange 100 coins bought and the first prize taken; at the betting counter 10 coins on
// the first runner (or the one runnerRowsDown rows below it).
inline void MoneyCounters(Timeline& t, int runnerRowsDown = 0) {
  // Fourteen half-cells east: the bank. 1,000 lowered to 0, the ten-thousands raised: 10,000
  // deposited; then the withdrawal's pad (the digit cursor kept), the thousands raised twice:
  // 3,000 out.
  t.At(6500);
  t.Key(kRight, 470);
  IntoTheCounter(t, 600);
  t.Page(kEnter);
  t.Key(kDown);
  t.Key(kLeft);
  t.Key(kUp);
  t.Capture("bank_pad");
  t.Page(kEnter);
  t.Key(kEnter, 50, 1100);
  t.Key(kDown);
  t.Page(kEnter);
  t.Key(kRight);
  t.Key(kUp);
  t.Key(kUp);
  t.Page(kEnter);
  t.Key(kEnter, 50, 1100);
  t.Capture("bank_done");
  t.Key(kEscape, 50, 1000);
  // Four half-cells east: the coin exchange. 1 lowered to 0, the hundreds raised: 100 coins;
  // then the first prize.
  t.Key(kRight, 120);
  IntoTheCounter(t);
  t.Page(kEnter);
  t.Key(kDown);
  t.Key(kLeft);
  t.Key(kLeft);
  t.Key(kUp);
  t.Capture("coin_pad");
  t.Page(kEnter);
  t.Key(kEnter, 50, 1500);
  t.Key(kDown);  // the pointer lay on the yes: the first key picks the first row
  t.Key(kDown);
  t.Page(kEnter);
  t.Capture("prize_list");
  t.Page(kEnter);
  t.Key(kEnter, 50, 1100);
  t.Page(kEscape);
  t.Key(kEscape, 50, 1000);
  // Four half-cells east: the betting counter. The first runner, 10 coins.
  t.Key(kRight, 135);
  IntoTheCounter(t);
  t.Page(kEnter);
  t.Capture("runners");
  for (int i = 0; i < runnerRowsDown; ++i) t.Key(kDown);
  t.Page(kEnter);
  for (int i = 0; i < 9; ++i) t.Key(kLeft);
  t.Page(kEnter);
  t.Key(kEnter, 50, 1500);
  t.Capture("race_course");
}


}  // namespace kt
