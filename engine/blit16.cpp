#include "engine/blit16.h"

namespace kt {

void InitStub() {}

}  // namespace kt
