// Using an item of the item menu on a party member.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

void UpdateItemUse();

}  // namespace kt
