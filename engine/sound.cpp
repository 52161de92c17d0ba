#include "engine/sound.h"

namespace kt {

int InitSound(void*) { return 0; }
void ShutdownSound() {}

}  // namespace kt
