// Weather: falling, drifting and rising particles over the field and the dungeon view.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

// Starts weather of a kind (1-3); 0 stops it.
void StartWeather(int kind);
// Clears the weather state and loads the particle picture.
void LoadWeatherGraphic();
// One frame of the particles.
void UpdateWeather();
// Draws the particles over a frame.
void DrawWeather(Surface* surface);
// Stops the weather and frees its picture.
void ClearWeather();

}  // namespace kt
