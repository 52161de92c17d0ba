// Hit sequences: the hits an attack or a technique deals, frame by frame.
#pragma once
#include <cstdint>

namespace kt {

// Starts the context of a technique's hits.
void BeginHitSequence(int side, int attacker);
int NextEffectFrame();
int GetEffectFrame();
// Spawns one sequence of a HitCode against a target for the context's side.
void SpawnHits(int code, int target);
// Every tactical frame: 1 on the frame at which the sequences have finished, else 0.
int UpdateHitSequences();

}  // namespace kt
