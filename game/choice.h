// Choice boxes and found popups.
#pragma once

namespace kt {

// Widest line in two-byte characters and the number of lines; a backslash followed by n breaks
// a line, bytes below 0x80 count for nothing; at most 256 bytes are read.
void MeasureText(const char* text, int* widest, int* lines);

}  // namespace kt
