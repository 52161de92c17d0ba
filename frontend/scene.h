// The full-screen scenes of the opening, the title and the ending: one scene record with its
// frame pacing, step machine and 64 picture slots, the input poll and frame present of these
// modes, and the picture draws onto the locked 640x480 work surface under a common brightness.
#pragma once
#include <cstdint>

#include "engine/blit.h"
#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

constexpr int kScenePictureCount = 64;

// How DrawScenePictureFrame cuts a slot: direction 0 frames side by side, else stacked.
struct ScenePictureLayout {
  int16_t direction;
  int16_t frameWidth;
  int16_t frameHeight;
};

struct SceneStateRecord {
  int16_t framePeriod;     // ms between two updates
  uint32_t surfaceChoice;  // 1 VideoWorkSurface, 2 SystemWorkSurface
  Surface* workSurface;
  uint32_t meterFrames;
  uint32_t meterTime;  // 0 = not started
  uint32_t meterRate;
  uint32_t startTime;
  uint32_t elapsed;
  uint32_t fadeStart;   // elapsed ms at which a fade-out began, 0 none
  uint8_t brightness;   // 0..128
  uint8_t stepDone;     // the step's one-time work is done
  int32_t stepFrames;   // updates since the step began
  uint8_t modeState;    // 0 set-up, 1 running, 2 freeing
  uint8_t step;
  uint16_t savedPalette[256];
  ImageRecord pictures[kScenePictureCount];
  ScenePictureLayout layout[kScenePictureCount];
};

extern SceneStateRecord SceneState;

void SetFrameRate(int fps);
void ResetSceneTimer();
void AdvanceSceneStep(uint32_t threshold, int next);
void LoadScenePicture(const char* name, int slot);
void FreeScenePicture(int slot);
void FreeScenePictures();
void SetScenePictureParams(int slot, int direction, int frameWidth, int frameHeight);
void SelectSceneSurface();
void CountSceneFps();
void ReadFrontEndInput();
void PresentFrontEndFrame(int cursor);
void SetupFrontEndScene();
// The cursor clip, picture and shape 17 of the scenes.
void SetupSceneCursor();
// The key table of the settings' KeyConfig (keyboard) or PadConfig.
void SetupSceneKeys();

// The pacing of a mode's frame: 1 when now is past *nextFrame (which then moves on by the frame
// period, and the elapsed time is refreshed), else 0.
int PaceSceneFrame(uint32_t* nextFrame);
// The frame of the opening and the ending: paced by *nextFrame, the meter and the input poll,
// the update, the draw and the present (no cursor); the update's answer, 0 when not due.
int RunFrontEndFrame(uint32_t* nextFrame, int (*update)(), void (*draw)());
// The mode states of the opening and the ending: 0 sets up (61 frames a second, the scene, the
// digit font), 1 runs the timeline until it answers 1, 2 frees the pictures and the font and
// answers 1.
int UpdateFrontEndModeState(int (*timeline)());
// Selects the surface, locks it and, when draw is set, calls draw with 640x480 screen memory
// (pitch 640 pixels); unlocks. A surface that cannot be locked is not drawn.
void DrawSceneSurface(bool draw, void (*render)(uint16_t* pixels));

// The tone a draw uses for tone t under the scene brightness.
inline int SceneTone(int t) { return (SceneState.brightness * t) >> 7; }

void ClearScreenRect(uint16_t* pixels, int x, int y, int w, int h);
void FillSceneRect(uint16_t* pixels, int x, int y, int w, int h, int mode, int r, int g, int b);
void DrawScenePicture(uint16_t* pixels, int x, int y, int slot, BlitKey key, int blend, int tone);
void DrawScenePictureRect(uint16_t* pixels, int x, int y, int sx, int sy, int w, int h, int slot, BlitKey key,
                          int blend, int tone, int grey, int invert);
void DrawScenePictureScaled(uint16_t* pixels, int x, int y, int cx, int cy, int slot, BlitKey key, int blend,
                            int tone, int percent);
void DrawScenePictureRectScaled(uint16_t* pixels, int x, int y, int sx, int sy, int w, int h, int cx, int cy,
                                int slot, BlitKey key, int blend, int tone, int percent);
void DrawScenePictureFrame(uint16_t* pixels, int x, int y, int slot, BlitKey key, int blend, int tone, int frame);

}  // namespace kt
