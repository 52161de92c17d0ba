// Weather: falling, drifting and rising particles over the field and the dungeon view.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

constexpr int kWeatherParticles = 256;
constexpr int kWindPeriod = 518;

// Kinds: 1 falling streaks that splash, 2 drifting flakes, 3 rising motes.
struct WeatherParticle {
  uint32_t active;
  uint32_t kind;
  int16_t x, y;
  int16_t a;  // x speed (kind 1), sway amplitude (kinds 2 and 3)
  int16_t vy;
  uint8_t spare[8];
  uint8_t age;
};

struct WeatherRecord {
  uint32_t on;
  uint32_t kind;
  uint32_t live;
  uint32_t maximum;
  int32_t wind;
  // "grp005.bmp" as 16-bit pixels, black transparent: splash frames f of 32 x 32 at (32f, 32),
  // the 4 x 4 flake at (0, 0), the 2 x 2 motes at (2 (age mod 4), 8).
  ImageRecord picture;
  uint32_t windCounter;
  uint32_t spare;
  WeatherParticle particles[kWeatherParticles];
};
extern WeatherRecord WeatherState;

// Starts weather of a kind (1-3); 0 stops it and clears the particles, keeping the wind.
void StartWeather(int kind);
// Clears the weather state and loads the particle picture.
void LoadWeatherGraphic();
// One frame of the particles and the wind.
void UpdateWeather();
// Draws the particles over the whole surface.
void DrawWeather(Surface* surface);
// Stops the weather, clears the particles and frees the picture; the wind stays.
void ClearWeather();

}  // namespace kt
