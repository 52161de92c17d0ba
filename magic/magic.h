// The magic subsystem's headers in one, with the monster AI's spell aims.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"
#include "magic/cast_results.h"
#include "magic/cast_target.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "magic/monster_spell_aim.h"
