#include "engine/input.h"

namespace kt {

int InitInput(uint32_t) { return 0; }
int ShutdownInput() { return 1; }

}  // namespace kt
