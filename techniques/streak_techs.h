// The special area techniques whose cut-in gathers light streaks around the actor, whitens the
// screen and then strikes every monster round it.
#pragma once

namespace kt {

void RunSpecialTech2();
// One frame of each technique; the voice cue for the next frame (1 the launch sound, 2 the voice).
int RunSequence111();
int RunSequence112();
int RunSequence113();
// Reseeds the generator from the clock, then four streaks converging on (x, y - 64).
void SpawnTechStreaks(int x, int y);

}  // namespace kt
