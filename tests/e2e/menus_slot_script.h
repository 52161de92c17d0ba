// Pieces for the built program on the sample's menus slot: the title's load window on slot 1 and
// its game on field map 63, the pointer moved away by 6000 ms; a writer for the lines that
// follow; and the members' bars in the life bars of a capture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/picture.h"

namespace kt::test {

// As the front end's load run, one more step down in the window: slot 1.
inline const char* const kLoadMenusSlot =
    "at 100 key 1c down\n"
    "at 2300 key 1c up\n"
    "at 3400 key d0 down\n"
    "at 3450 key d0 up\n"
    "at 3600 key d0 down\n"
    "at 3650 key d0 up\n"
    "at 3800 key 1c down\n"
    "at 3850 key 1c up\n"
    "at 4200 key d0 down\n"
    "at 4250 key d0 up\n"
    "at 4350 key d0 down\n"
    "at 4400 key d0 up\n"
    "at 4600 capture window.png\n"
    "at 4700 key 1c down\n"
    "at 4750 key 1c up\n"
    "at 6000 mouse 630 470\n";

// Script lines in the order of their times.
struct ScriptLines {
  std::string text;
  void At(int ms, const std::string& line) { text += "at " + std::to_string(ms) + " " + line + "\n"; }
  // A key (scan code in hex) pressed at ms for hold ms.
  void Key(int ms, const std::string& code, int hold = 50) {
    At(ms, "key " + code + " down");
    At(ms + hold, "key " + code + " up");
  }
  void Capture(int ms, const std::string& name) { At(ms, "capture " + name + ".png"); }
};

// The filled length of a member's bar in the life bars' strip: HP (red to yellow) on row 30,
// SP (blue) on row 46, panels 180 pixels apart.
inline int LifeBar(const test::RgbPicture& p, int member, bool hp) {
  const int y = hp ? 30 : 46;
  int n = 0;
  for (int x = 48 + 180 * member; x < 188 + 180 * member; ++x) {
    const uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
    n += hp ? px[0] == 0xFF && px[2] == 0 : px[0] == 0 && px[2] == 0xFF;
  }
  return n;
}

}  // namespace kt::test
