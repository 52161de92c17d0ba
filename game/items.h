// Items, bags and money.
#pragma once
#include <cstdint>

namespace kt {

void ResetItems();

}  // namespace kt
