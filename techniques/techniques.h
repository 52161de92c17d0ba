// The techniques subsystem as the rest of the game sees it: the single party technique with its
// target choice, effects and visuals, and the single monster technique.
#pragma once

#include "techniques/effect_primitives.h"
#include "techniques/monster_tech.h"
#include "techniques/monster_tech_effects.h"
#include "techniques/party_tech.h"
#include "techniques/tech_target.h"
#include "techniques/tech_visuals.h"
