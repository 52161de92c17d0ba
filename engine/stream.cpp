#include "engine/stream.h"

namespace kt {

int StopStream() { return 0; }
void CloseStream() {}

}  // namespace kt
