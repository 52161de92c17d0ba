// The field camera: scripted moves of the view.
#pragma once
#include <cstdint>

namespace kt {

// Ends any camera move.
void ResetCamera();
// One frame of the camera move.
void UpdateCamera();

}  // namespace kt
