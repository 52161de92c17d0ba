#include "game/items.h"

namespace kt {

void ResetItems() {}

}  // namespace kt
