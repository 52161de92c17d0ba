// The music window: CD audio and MIDI.
#pragma once
#include <cstdint>

namespace kt {

int CreateMusicWindow(void* owner, int mode);
void DestroyMusicWindow();
// Mode 0: CD track n, once or looping.
void PlayMusic(int n, int loop);
void StopMusic();
// Fades the music volume out (up 0) or in (up 1) over ms milliseconds; (0, 1) is full at once.
void FadeMusic(int ms, int up);
// The track or name number playing, 0 none.
int GetMusicNo();

}  // namespace kt
