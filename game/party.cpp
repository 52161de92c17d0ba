#include "game/party.h"

namespace kt {

void RefreshFieldPartySprites() {}

}  // namespace kt
