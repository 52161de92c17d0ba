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

}  // namespace kt
