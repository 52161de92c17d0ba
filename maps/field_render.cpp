#include "maps/field_render.h"

namespace kt {

// Nothing is drawn from the ring yet.
void RedrawMapBuffer(int) {}

}  // namespace kt
