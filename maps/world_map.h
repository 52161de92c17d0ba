// World map travel: the map picture with a marker on the current place, the neighbouring places
// offered as choice boxes, a 32-frame walk, then the chosen place's field map.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

constexpr int kWorldMapPlaces = 30;  // places 0-29 are used; the table has 32 entries
constexpr int kWorldMapEntries = 32;
constexpr int kWalkFrames = 32;

struct WorldMapPlace {
  const char* name;      // shown in its choice box
  int16_t markerX;       // on the map picture
  int16_t markerY;
  int8_t neighbours[8];  // places, -1 none
  int16_t map;           // the field map entered
  int16_t arrivalX;      // half-cells
  int16_t arrivalY;
  uint8_t arrivalDir;
  uint8_t spare;
  uint32_t flags;
};
extern const WorldMapPlace WorldMapPlaces[kWorldMapEntries];

struct WorldMapRecord {
  int16_t period = 10;  // ms: 10 at start, 33 once set up
  int32_t surfaceKind = 1;  // 1 video-memory work surface, 2 system-memory
  Surface* workSurface;
  uint32_t frames;      // the frame-rate meter
  uint32_t meterStart;
  uint32_t frameRate;
  int32_t step;         // 0 set-up, 1 travel, 2 leave
  int32_t brightness;   // the marker's and the map's, 0-128
  int32_t target;
  int16_t place;
  int16_t destination;
  int16_t progress;     // 0-32
  uint32_t nextFrame;   // ms
  ImageRecord pictures[2];  // "move00.bmp" (drawn), "move01.bmp"
  int32_t markerAnime;  // the marker's last animation number
  uint32_t functionKeys[12];  // F1-F12 down at the previous frame
  uint32_t leftEarly;         // F7 left without the teardown
};
extern WorldMapRecord WorldMapState;

// One pass of mode 5: -1 stays, 4 goes to the field mode.
int RunWorldMapMode();
// The current place (requests to go there, the launcher); places outside 0-29 are refused.
void SetWorldMapPlace(int place);

// The input poll by input mode, then the key repeat: the field's own.
void ReadWorldMapInput();
// One frame of the travel by step: -1, or 4 once the destination's map is requested.
int UpdateWorldMap();
void DrawWorldMap();

}  // namespace kt
