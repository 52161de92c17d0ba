/*
 * Runs a pool of 256 particles held in WeatherState and draws them over a locked 16-bit surface.
 * UpdateWeather walks the pool once per call, filling a few free slots through Spawn and passing
 * active ones to Move, then advances the wind. DrawWeather reads the same pool without changing
 * it. StartWeather loads the picture before it switches the weather on, because loading zeroes the
 * whole state.
 */
#include "maps/weather.h"

#include <algorithm>
#include <cstring>

#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/utils.h"
#include "platform/system.h"

namespace kt {

WeatherRecord WeatherState = {};

namespace {

constexpr int kSurfaceWidth = 640;
constexpr int kStreakLength = 120;
constexpr int kFallFrames = 10;
constexpr int kLastAge = 18;

// Sets maximum as well as emptying the pool: after ResetWeather it is 0, and the live < maximum
// test in UpdateWeather would refuse every spawn. The wind, the picture and the on flag are left
// as they are.
void ClearParticles() {
  WeatherRecord& w = WeatherState;
  w.live = 0;
  w.maximum = kWeatherParticles;
  w.windCounter = 0;
  w.spare = 0;
  std::memset(w.particles, 0, sizeof w.particles);
}

// The whole state zeroed, the picture freed.
void ResetWeather() {
  // The free comes before the memset, which would otherwise wipe the pixel pointer and leak the
  // picture.
  FreeImage(&WeatherState.picture);
  std::memset(&WeatherState, 0, sizeof WeatherState);
}

void Spawn(WeatherParticle& p, uint32_t kind) {
  WeatherRecord& w = WeatherState;
  p = {};
  p.active = 1;
  p.kind = kind;
  ++w.live;
  switch (kind) {
    case 1: {
      const int x = platform::Random() % 640 - 8;
      // A streak starts above the surface and falls 10 steps of 48, so one from y -184 stops at
      // 296 and its splash is drawn at 396.
      const int y = -184 - platform::Random() % 512;
      p.x = static_cast<int16_t>(x);
      p.y = static_cast<int16_t>(y);
      p.a = 0;
      p.vy = 48;
      break;
    }
    case 2:
    case 3: {
      // The start is shifted against the wind that Sway adds to x: at wind 5 the range moves 80
      // pixels left.
      const int x = platform::Random() % 608 - 64 - 16 * w.wind;
      const int a = platform::Random() % 4 + 2;
      const int vy = platform::Random() % 3 + 3;
      p.x = static_cast<int16_t>(x);
      p.y = static_cast<int16_t>(kind == 2 ? 16 : 464);
      p.a = static_cast<int16_t>(a);
      p.vy = static_cast<int16_t>(kind == 2 ? vy : -vy);
      break;
    }
    default:
      break;
  }
}

void Free(WeatherParticle& p) {
  p.active = 0;
  --WeatherState.live;
}

// Flakes and motes: the sway and the wind, then the exit at the far edge.
void Drift(WeatherParticle& p, bool gone) {
  if (gone) {
    Free(p);
    return;
  }
  // At a negative x the age stands still, and with it the sway entry; past 639 the particle
  // reappears at column 0. The age wraps from 255 to 0, so the index into SineTable stays below
  // 256.
  if (p.x >= 0) {
    if (p.x > kSurfaceWidth - 1) p.x = 0;
    ++p.age;
  }
}

void Sway(WeatherParticle& p) {
  const int sway = (SineTable[p.age] * p.a) >> 12;
  p.x = static_cast<int16_t>(p.x + sway + WeatherState.wind);
  p.y = static_cast<int16_t>(p.y + p.vy);
}

void Move(WeatherParticle& p) {
  switch (p.kind) {
    case 1:
      // Ages 0 to 9 move the streak, ages 10 to 18 hold it in place for the splash, and the call
      // that finds age 18 frees the slot.
      if (p.age < kFallFrames) {
        p.x = static_cast<int16_t>(p.x + p.a);
        p.y = static_cast<int16_t>(p.y + p.vy);
      }
      if (p.age < kLastAge)
        ++p.age;
      else
        Free(p);
      break;
    case 2:
      Sway(p);
      Drift(p, p.y >= 465);
      break;
    case 3:
      Sway(p);
      Drift(p, p.y < 16);
      break;
    default:
      ErrorPrint("Weather: particle of kind %u\n", p.kind);
      break;
  }
}

void StepWind() {
  WeatherRecord& w = WeatherState;
  // From a zeroed state the wind climbs from 0 to 5 at counts 257 to 261 and falls back at 513 to
  // 517; count 518 restarts the cycle at 0.
  if (++w.windCounter == kWindPeriod) w.windCounter = 0;
  if (w.windCounter > 256 && w.windCounter < 262) ++w.wind;
  if (w.windCounter > 512 && w.windCounter < 518) --w.wind;
}

// The locked surface: pixels, pitch in pixels and the visible width and height.
struct Target {
  uint16_t* pixels;
  int pitch, width, height;
};

// A rectangle of the particle picture at (x, y), black transparent; the source is cut to the
// picture, whose own width is its pitch, and the copy to the surface's width.
void DrawPart(const Target& t, int x, int y, int sx, int sy, int w, int h) {
  const ImageRecord& pic = WeatherState.picture;
  if (!pic.pixels) return;
  w = std::min({w, pic.width - sx, t.width - x});
  h = std::min(h, pic.height - sy);
  if (w <= 0 || h <= 0) return;
  Blit16Keyed(t.pixels, x, y, t.pitch, t.height, w, h, Pixels16(pic), sx, sy, pic.width, 0);
}

uint16_t StreakColour() {
  const PixelFormatRecord& f = PixelFormat;
  // Red and blue take 20 as a five-bit level. Green is cut from 160, so a loss of 2 gives 40 in
  // six bits and a loss of 3 gives 20 in five.
  return static_cast<uint16_t>(20 << f.redShift | (160 >> f.greenLoss) << f.greenShift | 20 << f.blueShift);
}

void DrawParticle(const WeatherParticle& p, const Target& t, uint16_t streak) {
  switch (p.kind) {
    case 1: {
      int length = kStreakLength, top = p.y;
      if (p.age > kFallFrames) {
        // The streak drains from its top while its lower end stays at p.y + 120: age 11 leaves 72
        // pixels, age 12 leaves 24 and age 13 none.
        const int fallen = 48 * (p.age - kFallFrames);
        length = std::max(0, kStreakLength - fallen);
        top = p.y + std::min(fallen, kStreakLength);
      }
      if (p.x < t.width) DrawLineMem(t.pixels, p.x, top, p.x, top + length, t.pitch, t.height, streak);
      if (p.age >= kFallFrames) {
        // Two ages share a splash frame: 10 and 11 show frame 0, 16 and 17 frame 3, and 18 frame
        // 4.
        const int frame = (p.age - kFallFrames) / 2;
        DrawPart(t, p.x - 16, p.y + 100, 32 * frame, 32, 32, 32);
      }
      break;
    }
    case 2:
      DrawPart(t, p.x, p.y, 0, 0, 4, 4);
      break;
    case 3:
      DrawPart(t, p.x, p.y, 2 * (p.age % 4), 8, 2, 2);
      break;
    default:
      break;
  }
}

}  // namespace

void StartWeather(int kind) {
  if (kind < 0 || kind > 3) {
    ErrorPrint("StartWeather: no weather of kind %d\n", kind);
    return;
  }
  WeatherRecord& w = WeatherState;
  if (kind == 0) {
    w.on = 0;
    w.kind = 0;
    ClearParticles();
    return;
  }
  LoadWeatherGraphic();
  if (w.on == 0) {
    w.on = 1;
    w.kind = static_cast<uint32_t>(kind);
    ClearParticles();
  }
}

void LoadWeatherGraphic() {
  ResetWeather();
  ImageRecord indexed = {};
  if (!LoadPackBmp("grpdata.pac", "grp005.bmp", &indexed)) {
    ErrorPrint("LoadWeatherGraphic: grp005.bmp\n");
    FreeImage(&indexed);
    return;
  }
  ImageRecord& pic = WeatherState.picture;
  AllocImage16(indexed.width, indexed.height, &pic);
  if (pic.pixels)
    BlitIndexed(Pixels16(pic), 0, 0, pic.width, pic.height, pic.width, pic.height, indexed.pixels, 0, 0,
                indexed.width, indexed.palette, 0, nullptr);
  FreeImage(&indexed);
}

void UpdateWeather() {
  WeatherRecord& w = WeatherState;
  if (w.on) {
    int allowed = w.kind == 1 ? 2 : 1;
    for (WeatherParticle& p : w.particles) {
      // A slot that Move frees in this pass is refilled in a later one at the earliest, and a new
      // particle first moves in the next pass.
      if (!p.active) {
        if (allowed > 0 && w.live < w.maximum) {
          Spawn(p, w.kind);
          --allowed;
        }
      } else {
        Move(p);
      }
    }
  }
  StepWind();
}

void DrawWeather(Surface* surface) {
  const WeatherRecord& w = WeatherState;
  if (!w.on || w.live == 0 || !surface) return;
  SurfaceDesc desc;
  if (LockSurface(surface, &desc) != 0) return;
  const int pitch = desc.lPitch / 2;
  const Target t = {static_cast<uint16_t*>(desc.lpSurface), pitch, std::min(pitch, static_cast<int>(desc.dwWidth)),
                    static_cast<int>(desc.dwHeight)};
  const uint16_t streak = StreakColour();
  for (const WeatherParticle& p : w.particles)
    if (p.active) DrawParticle(p, t, streak);
  UnlockSurface(surface);
}

void ClearWeather() {
  WeatherRecord& w = WeatherState;
  w.on = 0;
  w.kind = 0;
  ClearParticles();
  FreeImage(&w.picture);
}

}  // namespace kt
