// Field actor graphics: animation banks, event graphics, units, event sprites, emotion marks.
#pragma once
#include <cstdint>

namespace kt {

// The last emotion-mark requests, kept until the field sprites take them over.
struct FeelMarkRequestState {
  int32_t loadFeelMarks;  // requests made
  int32_t freeFeelMarks;  // requests made
  struct { int32_t slot, id, dx, dz, animation, flags; } setFeel;
  struct { int32_t slot; } endFeel;
};
extern FeelMarkRequestState FeelMarkRequests;

// Emotion marks.
void LoadFeelMarks();
void FreeFeelMarks();
void SetFeel(int slot, int id, int dx, int dz, int animation, int flags);
void EndFeel(int slot);

}  // namespace kt
