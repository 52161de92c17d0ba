// The special area techniques whose cut-in gathers light streaks around the actor.
#pragma once

namespace kt {

void RunSpecialTech2();

}  // namespace kt
