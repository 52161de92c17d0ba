// The walking party's turns in the tactical mode.
#pragma once
#include <cstdint>

namespace kt {

// 1, and scene state 30, when every active walking member has status 206 or every member of
// the roster is dying or down.
int CheckPartyWipe();

}  // namespace kt
