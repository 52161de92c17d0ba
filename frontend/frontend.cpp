#include "frontend/frontend.h"

#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "maps/field_mode.h"

namespace kt {

}  // namespace kt
