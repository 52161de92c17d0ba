// The roster and the walking party.
#pragma once
#include <cstdint>

namespace kt {

void RefreshFieldPartySprites();

}  // namespace kt
