// The developer launcher.
#pragma once
#include <cstdint>

namespace kt {

void OpenDebugDialog();

}  // namespace kt
