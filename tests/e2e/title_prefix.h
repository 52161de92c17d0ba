// The shared start of the scenarios: the opening skipped and the title's menu waited for, and a
// new game from the menu (down onto its item, decide, down onto yes, decide).
//
// The scenarios were written for a title at the start of the program whose Enter started a new
// game at once; the helpers put the prefix in front of a scenario and move its times on.
#pragma once
#include <sstream>
#include <string>

namespace kt::test {

// Enter held from 100 ms fades the logo out and then the picture sequence (the title begins at
// about 2170 ms); released before the title takes input.
inline const char* const kSkipOpening =
    "at 100 key 1c down\n"
    "at 2300 key 1c up\n";

// The menu is up 62 title frames after the title begins: from about 3230 ms.
constexpr int kTitleShiftMs = 2400;
constexpr int kFirstMenuMs = 3400;
// From the last decide to the field's first frame: 9 closing frames, 33 leaving ones and the
// title's last pass.
constexpr int kNewGameToFieldMs = 761;
// The menu's new game, from at on.
inline std::string NewGameLines(int at) {
  std::ostringstream out;
  out << "at " << at << " key d0 down\nat " << at + 50 << " key d0 up\n"  // the new-game item
      << "at " << at + 200 << " key 1c down\nat " << at + 250 << " key 1c up\n"  // its window
      << "at " << at + 500 << " key d0 down\nat " << at + 550 << " key d0 up\n"  // yes
      << "at " << at + 700 << " key 1c down\nat " << at + 750 << " key 1c up\n"
      << "at " << at + 800 << " mouse 319 240\n";  // the pointer back where a start leaves it
  return out.str();
}
constexpr int kNewGameLinesMs = 700;  // from the first line to the last decide

// kSkipOpening then the script with its times moved on by kTitleShiftMs.
std::string AtTitle(const std::string& script);

// The old scripts' new game: Enter at 400 ms, the field from 401 ms.
constexpr int kOldFieldStartMs = 401;
constexpr int kNewGameShiftMs = kFirstMenuMs + kNewGameLinesMs + kNewGameToFieldMs - kOldFieldStartMs;

// kSkipOpening, the menu's new game, then the script with its times moved on to the new field
// start. A line "at N new game" (an old Enter at a later title) becomes the menu's new game once
// that title's menu is up; the lines after it move on to its field start.
std::string AfterNewGame(const std::string& script);
// The same for the game's entry run in the test's own process, whose field frames fall 1 ms
// later than the built program's after the prefix: its times move on 1 ms less.
std::string AfterNewGameHere(const std::string& script);

namespace detail {
inline std::string Shifted(const std::string& script, int shift, int* newGameShift) {
  std::istringstream in(script);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("at ", 0) == 0) {
      const size_t end = line.find(' ', 3);
      const int ms = std::stoi(line.substr(3, end - 3));
      if (newGameShift && line.substr(end) == " new game") {
        // The title is up by the old Enter's time; its intro takes 62 frames more.
        const int menu = ms + shift + 1200;
        out << NewGameLines(menu);
        shift = menu + kNewGameLinesMs + kNewGameToFieldMs - (ms + 1);
        continue;
      }
      line = "at " + std::to_string(ms + shift) + line.substr(end);
    }
    out << line << "\n";
  }
  return out.str();
}
}  // namespace detail

inline std::string AtTitle(const std::string& script) {
  return kSkipOpening + detail::Shifted(script, kTitleShiftMs, nullptr);
}

inline std::string AfterNewGame(const std::string& script) {
  int unused = 0;
  return kSkipOpening + NewGameLines(kFirstMenuMs) + detail::Shifted(script, kNewGameShiftMs, &unused);
}

inline std::string AfterNewGameHere(const std::string& script) {
  int unused = 0;
  return kSkipOpening + NewGameLines(kFirstMenuMs) + detail::Shifted(script, kNewGameShiftMs - 1, &unused);
}

}  // namespace kt::test
