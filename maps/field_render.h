// The field map renderer: the ring buffer of the view and its redraws.
#pragma once
#include <cstdint>

namespace kt {

// Repaints the whole ring for the current scroll; with reregister 1 the animated map objects
// are found again.
void RedrawMapBuffer(int reregister);

}  // namespace kt
