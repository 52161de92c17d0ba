// The special techniques' cut-in scenes: the cut-in display, the full-view picture and its
// layout, the afterimage trails, the voices, and the scenes of the special strikes and slashes.
#pragma once
#include <cstdint>

#include "engine/bmp.h"

namespace kt {

// Picture layouts: 0 none, 1 the 576x448 picture, 2 its 256x192 part at (160, 128), 3 the
// picture added with saturation.
struct TechCutInRecord {
  ImageRecord picture;  // 8-bit
  uint16_t tonedPalette[256];
  int32_t layout;
  int32_t bossCameraStep;  // 0 none, 1 scrolling, 2 scrolled, 3 scrolling back
};
extern TechCutInRecord TechCutIn;

// An afterimage trail: up to 16 additive sprite animations that follow a moving head point one
// frame apart each.
constexpr int kTrailCount = 16;
constexpr int kTrailImages = 16;
struct TechTrailRecord {
  int32_t used;
  int32_t x, y;  // the head, set each frame by its owner
  int32_t pastX[kTrailImages], pastY[kTrailImages];  // newest first; -1 none
  int32_t length;
  int32_t firstSprite;  // afterimage k is firstSprite + k
  int32_t slot, anime;
};
extern TechTrailRecord TechTrails[kTrailCount];

// The state of RunSpecialTech's scenes.
struct CutInStateRecord {
  int32_t voiceCue;  // 0 none, 1 the launch sound next frame, 2 the voice next frame
  int32_t actorX, actorY, targetX, targetY;
  int32_t slide;
  uint8_t arcAngle;
  uint8_t holdFrames;
  int32_t lastActorX, lastActorY, lastTargetX, lastTargetY;  // -1 at program start
  int32_t bossOffsetX, bossOffsetY;
  int32_t fixedActorX, fixedActorY, fixedTargetX, fixedTargetY;  // 8.8 fixed point
  int32_t hitTotal, framesSinceHit;
  int32_t lastHitCommand;  // the tagged command that dealt the last hit, -1 none
  int32_t zoomOutStart;    // the slash's first frame of the zoom back out
  int32_t slain;           // 1 once the slash has killed its target
  int32_t strikeFrames;    // frames of the strike so far
};
extern CutInStateRecord CutInState;

// Voice clips by technique 90..113 and character 0..7; 99 none.
constexpr int kVoiceFirstTech = 90;
constexpr int kVoiceTechCount = 24;
constexpr int kNoVoice = 99;
extern const uint8_t TechVoiceTable[kVoiceTechCount][8];

void RunSpecialTech();
void EnterCutInScene(int enter, int hideOthers);
void LoadCutInBackdrop();
void ShowMapObjectSprites(int show);
void ResetTrails();
void StartTrail(int t, int firstSprite, int x, int y, int slot, int anime);
void StopTrail(int t);
void SetTrailParams(int t, int mask, int x, int y, int slot, int anime);
void SetTrailColour(int t, int colour);
void SetTrailLength(int t, int n);
void StepTrails();
void PlayHitCountSound(int* counter);
void RunSlaySequence(int phase, int* actorX, int* actorY, int* targetX, int* targetY);
// The picture freed and its layout none.
void FreeCutInPicture();

// Shared by the cut-in scenes.
// The clip of a technique and character, kNoVoice when it has none; its sound name.
int GetTechVoiceClip(int technique, int character);
void GetTechVoiceName(int technique, int character, char* name, int size);
// The actor's clip for the running technique; nothing for a character without one.
void PlayTechVoice();
// The picture's toned palette: its palette toned by v on all channels.
void SetCutInTone(int v);
// The full-view flash: tone neutral, display mode 5, layout 1, the map objects hidden.
void FlashCutInPicture();
// The monster of target entry i, -1 when the entry names none.
int TechTargetMonster(int i);
// The actor's walking slot and its technique animation's data slot (-1 when it does not walk).
int TechAnimeSlot();
// Places a sprite animation at a point with an animation (only when it is defined).
void PlaceTechSprite(int id, int x, int y, int anime);
// The facing (d + 1) mod 8 of the direction d whose vector is the signs of (dx, dy); -1 for none.
int FacingOf(int dx, int dy);
// One step of the cut-ins' arc: by 3 while at 192 or more or below 24, a step into 24..191
// ending on 24; 24 stays.
uint8_t StepArcAngle(uint8_t a);
// 1 on the first frame the sprite animation shows a command whose tag has a bit of mask; the
// command is remembered in *last (-1 while an untagged command shows).
int TakeTaggedFrame(int id, int mask, int32_t* last);
// The brightness of the scene (SetScreenTint on all channels).
void SetTechBrightness(int percent);

}  // namespace kt
