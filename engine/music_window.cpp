#include "engine/music_window.h"

namespace kt {

int CreateMusicWindow(void*, int) { return 0; }
void DestroyMusicWindow() {}
void PlayMusic(int, int) {}
void StopMusic() {}
void FadeMusic(int, int) {}
int GetMusicNo() { return 0; }

}  // namespace kt
