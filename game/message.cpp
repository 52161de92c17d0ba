#include "game/message.h"

namespace kt {

void InitMessageSystem() {}
void FreeMessageSystem() {}

}  // namespace kt
