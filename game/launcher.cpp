#include "game/launcher.h"

namespace kt {

void OpenDebugDialog() {}

}  // namespace kt
