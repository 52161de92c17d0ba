#include "game/choice.h"

namespace kt {

void MeasureText(const char* text, int* widest, int* lines) {
  int width = 0, best = 0, count = 1;
  for (int i = 0; i < 256 && text[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' && i + 1 < 256 && text[i + 1] == 'n') {
      if (width > best) best = width;
      width = 0;
      count += 1;
      i += 1;
    } else if (c >= 0x80) {
      width += 1;  // one two-byte character
      i += 1;  // its second byte
      if (i >= 256 || !text[i]) break;
    }
  }
  if (width > best) best = width;
  *widest = best;
  *lines = count;
}

}  // namespace kt
