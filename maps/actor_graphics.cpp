#include "maps/actor_graphics.h"

namespace kt {

FeelMarkRequestState FeelMarkRequests = {};

void LoadFeelMarks() { FeelMarkRequests.loadFeelMarks += 1; }

void FreeFeelMarks() { FeelMarkRequests.freeFeelMarks += 1; }

void SetFeel(int slot, int id, int dx, int dz, int animation, int flags) {
  FeelMarkRequests.setFeel = {slot, id, dx, dz, animation, flags};
}

void EndFeel(int slot) { FeelMarkRequests.endFeel = {slot}; }

}  // namespace kt
