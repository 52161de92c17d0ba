// The state a new program starts with, for a game played in a process where other games ran
// before: what the game's own start does not set again (the generator, rotating counters, the
// company and the story, a battle or a fade left mid-way, pictures left loaded).
#pragma once

namespace kt {

// Puts the process back to the program's start state; each sample game's set-up calls it.
void StartAsANewProgram();

}  // namespace kt
