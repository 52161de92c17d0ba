// The tactical mode's input: the mouse and pad control of the party and the pad layout.
#pragma once

#include "engine/input.h"

namespace kt {

// The first 14 fields of the record (directions and buttons 1-10) into out, by the pad layout.
void RemapPadButtons(InputRecord record, InputRecord* out);

}  // namespace kt
