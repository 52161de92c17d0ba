#include "maps/field_camera.h"

namespace kt {

// The camera does not move yet.
void ResetCamera() {}

void UpdateCamera() {}

}  // namespace kt
