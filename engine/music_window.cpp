#include "engine/music_window.h"

namespace kt {

int CreateMusicWindow(void*, int) { return 0; }
void DestroyMusicWindow() {}

}  // namespace kt
