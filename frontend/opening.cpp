/*
 * Plays a timed picture sequence that can be skipped. Each update first runs the current step's
 * work, which loads and frees pictures and moves on at fixed times, and then handles the skip and
 * its fade. Drawing works out the frame from the step and the elapsed time in SceneState, so
 * positions and tones do not build up from frame to frame. The two halves are tied by the picture
 * slots: a picture must be loaded before the first frame that draws it and freed only after the
 * last, so a change of times in one half needs the other checked.
 */
#include "frontend/opening.h"

#include <algorithm>
#include <cstdio>

#include "engine/blit.h"
#include "engine/digit_font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/music_window.h"
#include "engine/utils.h"
#include "frontend/scene.h"

namespace kt {

uint32_t OpeningNextFrame = 0;

namespace {

constexpr BlitKey kOpaque = kBlitOpaque, kKeyed = 0;

// The elapsed time at which each step begins (steps 3 on count from the clock's restart).
constexpr int32_t kStepStart[27] = {0,     0,     4000,  0,     11500, 16000, 19500, 23700, 27700,
                                    34000, 43000, 53500, 57500, 59000, 60500, 62500, 65500, 68800,
                                    70800, 72500, 74300, 76300, 79300, 83000, 90000, 97000, 102000};

// Variants go to consecutive slots: scene 7 with variants 0 to 3 from slot 19 fills 19 to 22.
void Load(int scene, int first, int last, int slot) {
  for (int v = first; v <= last; ++v) LoadOpeningPicture(scene, v, slot + v - first);
}
void Free(int first, int last) {
  for (int s = first; s <= last; ++s) FreeScenePicture(s);
}
// Gives the size of one frame in a picture that holds several; the slots drawn through
// Renderer::Frame are set up this way first.
void Strip(int slot, int w, int h) { SetScenePictureParams(slot, 0, w, h); }

// The step's one-time work once t is past from (-1: at once).
template <typename Work>
void Once(int64_t t, int64_t from, Work work) {
  // The flag is shared by the whole step, so a step can have only one such piece of work.
  if (SceneState.stepDone || (from >= 0 && t <= from)) return;
  work();
  SceneState.stepDone = 1;
}

void StartSequence() {
  // Clears the slots of the first picture before they are filled again from 0.
  FreeScenePictures();
  Load(1, 0, 3, 0);
  Load(2, 0, 3, 4);
  Strip(5, 160, 120);
  LoadOpeningPicture(3, 0, 8);
  Strip(8, 640, 480);
  LoadOpeningPicture(3, 1, 9);
  Load(4, 0, 3, 10);
  Strip(10, 72, 72);
  Strip(11, 204, 248);
  Strip(12, 128, 312);
  LoadOpeningPicture(5, 0, 14);
  Strip(14, 640, 480);
  Load(6, 0, 3, 15);
  // Drops a skip fade still running from step 1. One begun at 3500 would not be finished when that
  // step ends at 4000, and its start time means nothing after the clock's restart.
  SceneState.fadeStart = 0;
  PlayMusic(2, 0);
  // Restarted after the loads, so the time they take does not count against the first pictures.
  ResetSceneTimer();
  // A completed skip fade leaves the brightness at 0, which would keep the sequence dark.
  SceneState.brightness = 128;
}

// The timeline's work for the current step; answers 1 when the opening has ended.
int RunStep(int64_t t) {
  const int step = SceneState.step;
  // Steps call this after their one-time work, so a late frame that passes both times still does
  // the work before moving on.
  auto next = [&](uint32_t at) { AdvanceSceneStep(at, step + 1); };
  switch (step) {
    case 0:
      Once(t, -1, [] {
        FreeScenePictures();
        LoadScenePicture("vrx1.bmp", 0);
        SceneState.brightness = 128;
        ResetSceneTimer();
      });
      next(0);
      break;
    case 1: next(4000); break;
    case 2:
      Once(t, -1, StartSequence);
      next(0);
      break;
    case 3: next(11500); break;
    // Slots 0 to 3 are last drawn in the fade that ends at 12000, so 12100 is past their last use.
    // The other steps keep the same kind of margin.
    case 4: Once(t, 12100, [] { Free(0, 3); }); next(16000); break;
    case 5: Once(t, 17100, [] { Free(4, 7); }); next(19500); break;
    case 6: next(23700); break;
    case 7: Once(t, -1, [] { Free(8, 9); }); next(27700); break;
    case 8: Once(t, 33200, [] { Free(10, 13); Load(7, 0, 3, 19); }); next(34000); break;
    case 9: Once(t, 35000, [] { Free(14, 14); }); next(43000); break;
    case 10:
      // From 43500 to 44000 the screen is plain white, so these loads fall where no picture moves;
      // slots 23 and 24 are drawn from 44000.
      Once(t, 43600, [] {
        Free(15, 18);
        LoadOpeningPicture(8, 0, 23);
        LoadOpeningPicture(8, 1, 24);
        Strip(24, 160, 112);
        LoadOpeningPicture(9, 0, 25);
        Strip(25, 640, 480);
      });
      next(53500);
      break;
    case 11:
      Once(t, 55000, [] { Free(19, 22); Load(10, 0, 1, 26); Load(11, 0, 1, 28); });
      next(57500);
      break;
    case 12: Once(t, 58500, [] { Free(23, 24); Load(12, 0, 3, 30); }); next(59000); break;
    // Step 13 no longer draws slot 25; its pictures are keyed over what step 12 left on the
    // surface.
    case 13: Once(t, 59500, [] { Free(25, 25); Load(13, 0, 2, 34); }); next(60500); break;
    case 14: Once(t, 61500, [] { Free(26, 27); }); next(62500); break;
    case 15: Once(t, 65100, [] { Free(28, 29); Load(14, 0, 1, 37); }); next(65500); break;
    case 16: Once(t, 68100, [] { Free(30, 33); LoadOpeningPicture(15, 0, 39); }); next(68800); break;
    case 17: Once(t, 69300, [] { Free(34, 36); LoadOpeningPicture(16, 0, 40); }); next(70800); break;
    case 18: Once(t, 71300, [] { Free(37, 38); LoadOpeningPicture(17, 0, 41); }); next(72500); break;
    case 19: Once(t, 73000, [] { Free(39, 39); LoadOpeningPicture(18, 0, 42); }); next(74300); break;
    case 20:
      Once(t, 74800, [] {
        Free(40, 40);
        Load(19, 0, 2, 43);
        LoadOpeningPicture(22, 0, 50);
        Strip(50, 640, 480);
        // The same picture as in slot 9, loaded again because that slot was freed in step 7; steps
        // 24 and 25 draw it.
        LoadOpeningPicture(3, 1, 51);
      });
      next(76300);
      break;
    case 21: Once(t, 78900, [] { Free(41, 41); Load(20, 0, 1, 46); }); next(79300); break;
    case 22:
      Once(t, 81900, [] {
        Free(42, 42);
        Load(21, 0, 1, 48);
        LoadOpeningPicture(23, 0, 52);
        LoadOpeningPicture(1, 0, 53);
      });
      next(83000);
      break;
    case 23: Once(t, -1, [] { Free(43, 45); }); next(90000); break;
    case 24: next(97000); break;
    case 25: Once(t, -1, [] { Free(46, 47); }); next(102000); break;
    default:
      // Back to step 0, so that the next run begins with the first picture.
      SceneState.step = 0;
      FreeScenePictures();
      return 1;
  }
  return 0;
}

// Tests held buttons, not fresh presses, so it stays true over many frames; the caller's test of
// fadeStart keeps one press from restarting the fade.
bool SkipHeld() {
  for (int b = 1; b <= 6; ++b)
    if (HeldInput.field[InputButton(b)]) return true;
  return IsMouseButtonOnScreen(0) || IsMouseButtonOnScreen(1);
}

}  // namespace

void LoadOpeningPicture(int scene, int variant, int slot) {
  char name[32];
  // Scene 7 with variant 2 gives open07c.bmp.
  std::snprintf(name, sizeof name, "open%02d%c.bmp", scene, 'a' + variant);
  LoadScenePicture(name, slot);
}

// Answers 1 when the opening is over, either by its timeline or by a finished skip. The step's
// work must run first, since it may restart the clock the fade is measured on.
int UpdateOpening() {
  if (RunStep(SceneState.elapsed)) return 1;
  // After the step's work: a restarted clock reads 0 here.
  const int64_t t = SceneState.elapsed;
  // A press at elapsed 0 starts no fade (a fade start of 0 is none): nor does the music fade.
  if (SkipHeld() && SceneState.fadeStart == 0 && t > 0) {
    SceneState.fadeStart = static_cast<uint32_t>(t);
    // The music starts in step 2, so before that there is none to fade.
    if (SceneState.step >= 2) FadeMusic(30, 0);
  }
  if (SceneState.fadeStart != 0) {
    // Falls from 128 to 0 in about a second: 250 ms after the press it is 750 * 128 / 1000 = 96.
    // Rounding down makes it 0 from 993 ms on.
    const int64_t b = std::clamp<int64_t>((1000 - (t - SceneState.fadeStart)) * 128 / 1000, 0, 128);
    SceneState.brightness = static_cast<uint8_t>(b);
    if (b == 0) {
      SceneState.fadeStart = 0;
      if (SceneState.step == 1) {
        // Skipping the first picture goes on to the sequence; only a skip later on ends the
        // opening.
        AdvanceSceneStep(0, 2);
      } else {
        SceneState.step = 0;
        FreeScenePictures();
        StopMusic();
        FadeMusic(0, 1);
        return 1;
      }
    }
  }
  return 0;
}

int UpdateOpeningMode() {
  return UpdateFrontEndModeState(UpdateOpening);
}

void DrawOpeningFrame() { DrawSceneSurface(SceneState.modeState == 1, DrawOpening); }

int RunOpeningMode() { return RunFrontEndFrame(&OpeningNextFrame, UpdateOpeningMode, DrawOpeningFrame); }

namespace {

// Draws one frame onto px. Here t is the elapsed time and s the part of it since the step began;
// both are in ms, and the methods mix them, so a step's start time has to agree with the constants
// used with t.
struct Renderer {
  uint16_t* px;
  int64_t t;
  int64_t s;

  static int Clamp(int64_t v, int64_t lo, int64_t hi) { return static_cast<int>(std::clamp(v, lo, hi)); }
  // Rises from 0 to 128 over d ms from time a, and holds its end values outside: Up(3600, 2000) is
  // 64 at 4600.
  int Up(int64_t a, int64_t d) const { return Clamp((t - a) * 128 / d, 0, 128); }
  void Pic(int slot, int64_t x, int64_t y, BlitKey key, int blend, int tone) const {
    DrawScenePicture(px, static_cast<int>(x), static_cast<int>(y), slot, key, blend, tone);
  }
  void Frame(int slot, int64_t x, int64_t y, BlitKey key, int blend, int tone, int64_t n) const {
    DrawScenePictureFrame(px, static_cast<int>(x), static_cast<int>(y), slot, key, blend, tone, static_cast<int>(n));
  }
  // Always draws at the screen's corner; moving sx scrolls the picture sideways.
  void Rect(int slot, int64_t sx, int w, int h, BlitKey key, int tone) const {
    DrawScenePictureRect(px, 0, 0, static_cast<int>(sx), 0, w, h, slot, key, 0, tone, 32, 0);
  }
  void Black(int64_t x, int64_t y, int64_t w, int64_t h) const {
    FillSceneRect(px, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h), 0, 0, 0, 0);
  }
  void Clear() const { ClearScreenRect(px, 0, 0, 640, 480); }

  // Used by step 4 and by the fade at the start of step 5, so the movement runs on across the
  // change. At 14500, u is 2500: the foreground is still 200 pixels to the right and slot 6 stands
  // at -80.
  void Step4Pictures(int tone, int64_t frame) const {
    const int64_t u = std::min<int64_t>(t - 12000, 5000);
    const int64_t v = (5000 - u) * 400 / 5000;
    Pic(6, u * 160 / 5000 - 160, 0, kOpaque, 0, tone);
    Pic(4, 210 + v, 20, kKeyed, 0, tone);
    Frame(5, 240 + v, -7, kKeyed, 0, tone, frame);
    Pic(7, 178 + v, 320, kKeyed, 0, tone);
  }
  void Step5Pictures(int tone) const {
    // Runs from 16500 to 19700, which is 200 ms into step 6, where the pictures have faded out.
    const int64_t j = std::min<int64_t>((t - 16500) * 160 / 3200, 160);
    Rect(9, 160 - j, 640, 480, kOpaque, tone);
    Frame(8, 0, 0, kKeyed, 0, tone, (s / 200) % 6);
  }
  // One turn of the table takes 256 * 16 = 4096 ms. It goes by t, so the sway passes from step 9
  // to step 10 without a jump.
  int Wobble() const { return SineTable[static_cast<size_t>((t / 16) % 256)] / 100; }
  // Clears around the swaying picture, whose edge would otherwise leave rows behind. What the top
  // gains the bottom loses, so the opening stays 390 pixels high; w must stay within -45 to 45.
  void Borders(int w) const {
    ClearScreenRect(px, 84, 0, 472, 45 + w);
    ClearScreenRect(px, 84, 435 + w, 472, 45 - w);
    ClearScreenRect(px, 0, 0, 84, 480);
    ClearScreenRect(px, 556, 0, 84, 480);
  }
  void Step24Pair(int tone, int64_t frame) const {
    const int64_t j = std::min<int64_t>((t - 91000) * 160 / 7000, 160);
    Rect(51, 160 - j, 640, 480, kOpaque, tone);
    Frame(50, 0, 0, kKeyed, 0, tone, frame);
  }
  // Opens the picture from the middle line within 200 ms and cuts it to a wedge. Of row i from the
  // middle, (d - i) * 640 / d pixels stay visible: fully open, row 0 shows all 640 and row 120
  // shows 320. While d is 0 the loop does not run, so nothing is divided by it.
  void Bars(int slot, int64_t from, bool fromRight) const {
    const int64_t d = Clamp((t - from) * 240 / 200, 0, 240);
    Pic(slot, 0, 0, kOpaque, 0, 128);
    Black(0, 0, 640, 240 - d);
    Black(0, 240 + d, 640, 240 - d);
    for (int64_t i = 0; i < d; ++i) {
      const int64_t x = (d - i) * 640 / d;
      Black(fromRight ? x : 0, 239 - i, 640 - x, 1);
      Black(fromRight ? x : 0, 240 + i, 640 - x, 1);
    }
  }

  void Draw(int step) const {
    switch (step) {
      case 1:
        if (t < 1000) {
          const int b = Up(0, 1000);
          // Two copies come in from both sides at half tone each and meet at 1000, where the
          // single picture at full tone takes over.
          const int64_t o = Clamp((1000 - t) * 640 / 1000, 0, 640);
          Clear();
          Pic(0, -o, 0, kOpaque, 0, b / 2);
          Pic(0, o, 0, kOpaque, 3, b / 2);
        } else if (t <= 3000) {
          Pic(0, 0, 0, kOpaque, 0, 128);
        } else {
          Pic(0, 0, 0, kOpaque, 0, Clamp((4000 - t) * 128 / 1000, 0, 128));
        }
        break;
      case 3: {
        const int a = Up(0, 1000);
        Pic(0, 0, std::min<int64_t>(t * 60 / 4000 - 60, 0), kOpaque, 0, a);
        Pic(1, 0, std::max<int64_t>(380 - t * 100 / 4000, 280), kKeyed, 0, a);
        if (t >= 3600 && t < 5600) {
          const int c = Up(3600, 2000);
          // Shrinks from 228 to 100 while the tone rises to 128, so it ends at the size and place
          // where the plain picture follows at 5600.
          DrawScenePictureScaled(px, 80, 100, 320, 160, 2, kKeyed, 4, c, 228 - c);
        }
        if (t >= 5600) {
          Pic(2, 80, 100, kKeyed, 0, 128);
          Pic(3, 340, 280, kKeyed, 4, Up(5600, 1000));
        }
        break;
      }
      case 4:
        if (s < 500) {
          // Fades the four pictures where step 3 left them; the end positions there and the
          // numbers here must agree.
          const int tone = 128 - Clamp(s * 128 / 500, 0, 128);
          Pic(0, 0, 0, kOpaque, 0, tone);
          Pic(1, 0, 280, kKeyed, 0, tone);
          Pic(2, 80, 100, kKeyed, 0, tone);
          Pic(3, 340, 280, kKeyed, 0, tone);
        } else {
          const int64_t u = std::min<int64_t>(t - 12000, 5000);
          Step4Pictures(static_cast<int>(std::min<int64_t>(u * 128 / 500, 128)), (s / 200) % 3);
          Black(638, 0, 2, 480);
        }
        break;
      case 5:
        if (s < 500) {
          const int64_t u = std::min<int64_t>(t - 12000, 5000);
          Step4Pictures(128 - Clamp(s * 128 / 500, 0, 128), (u / 200) % 3);
        } else {
          Step5Pictures(static_cast<int>(std::min<int64_t>((t - 16500) * 128 / 500, 128)));
        }
        break;
      case 6:
        if (s < 200) {
          Step5Pictures(static_cast<int>(128 - s * 128 / 200));
        } else {
          const int l = static_cast<int>(std::min<int64_t>((t - 19700) * 128 / 200, 128));
          Pic(13, 0, 0, kOpaque, 0, l);
          Frame(12, 114, 0, kOpaque, 0, l, (s / 200) % 4);
          Frame(10, 210, 180, kKeyed, 0, l, (s / 200) % 3);
          Frame(11, 200, 180, kKeyed, 0, l, (s / 200) % 2);
        }
        break;
      case 7:
        if (s < 500) {
          // Over 500 ms the old scene grows about the screen's centre from 100 to 200 and goes
          // dark, while slot 14 comes in on top: at 250 ms the scale is 150 and both tones are 64.
          const int m = static_cast<int>(s * 128 / 500), p = static_cast<int>(100 + s * 100 / 500);
          const int tone = 128 - m;
          DrawScenePictureRectScaled(px, 0, 0, 0, 0, 640, 480, 320, 240, 13, kOpaque, 0, tone, p);
          // The scaled call has no frame number, so the source x is worked out from the frame's
          // width.
          DrawScenePictureRectScaled(px, 114, 0, static_cast<int>((s / 200) % 4) * 128, 0, 128, 312, 320, 240, 12,
                                     kOpaque, 0, tone, p);
          DrawScenePictureRectScaled(px, 210, 180, static_cast<int>((s / 200) % 3) * 72, 0, 72, 72, 320, 240, 10,
                                     kKeyed, 0, tone, p);
          DrawScenePictureRectScaled(px, 200, 180, static_cast<int>((s / 200) % 2) * 204, 0, 204, 248, 320, 240, 11,
                                     kKeyed, 0, tone, p);
          Frame(14, 0, 0, kOpaque, 3, m, (s / 200) % 3);
        } else {
          Frame(14, 0, 0, kOpaque, 0, 128, (s / 200) % 3);
        }
        break;
      case 8:
        if (s < 500) {
          Frame(14, 0, 0, kOpaque, 0, static_cast<int>(128 - s * 128 / 500), (s / 200) % 3);
        } else {
          const int a = Up(28200, 500);
          const int64_t y = Clamp((t - 29200) * 100 / 3000, 0, 100), z = Clamp((t - 29200) * 444 / 3000, 0, 444);
          const int64_t w = Clamp(t - 32200, 0, 1000), q = Clamp((t - 32200) * 300 / 1000, 0, 300);
          // Rises to 128 in the first half second and falls back in the second: 64 at both 32450
          // and 32950. At w 1000 it is 0, so slot 18 stays invisible afterwards.
          const int f = static_cast<int>((w < 500 ? w : 1000 - w) * 128 / 500);
          Pic(16, 0, y - 100, kKeyed, 0, a);
          Pic(17, 0, z - 444, kKeyed, 0, a);
          Pic(15, 0, z + 80, kKeyed, 0, a);
          Pic(18, 500 - q, q / 2, kKeyed, 2, f);
        }
        break;
      case 9:
        if (s < 500) {
          const int tone = static_cast<int>(128 - s * 128 / 500);
          Pic(16, 0, 0, kKeyed, 0, tone);
          Pic(17, 0, 0, kKeyed, 0, tone);
        } else {
          const int w = Wobble();
          Borders(w);
          Pic(19, 84, 45 + w, kOpaque, 0, Up(34500, 500));
          // Three pictures take turns over the swaying one: slot 20 until 5000, 21 until 7000, 22
          // until the end. The first two fade out again; the last stays, because step 10 carries
          // it on from y -60.
          if (s > 2799 && s < 5000)
            Pic(20, 240 - Clamp((t - 36800) * 240 / 2200, 0, 240), 0, kKeyed, 4,
                s > 4499 ? 128 - Up(38500, 500) : Up(36800, 1700));
          if (s > 4999 && s < 7000)
            Pic(21, Clamp((t - 39000) * 240 / 2000, 0, 240) - 240, 0, kKeyed, 4,
                s > 6499 ? 128 - Up(40500, 500) : Up(39000, 1500));
          if (s > 6999 && s < 9000) Pic(22, 0, -Clamp((t - 41000) * 60 / 1500, 0, 60), kKeyed, 4, Up(41000, 1500));
        }
        break;
      case 10:
        if (s < 500) {
          const int w = Wobble();
          // The borders go from black to white and the pictures from normal tone to 255, so
          // everything meets in the white frame that follows.
          const int e = static_cast<int>(std::min<int64_t>(s * 256 / 500, 255));
          const int b = static_cast<int>(std::min<int64_t>(128 + s * 128 / 500, 255));
          FillSceneRect(px, 84, 0, 472, 45 + w, 0, e, e, e);
          FillSceneRect(px, 84, 435 + w, 472, 45 - w, 0, e, e, e);
          FillSceneRect(px, 0, 0, 84, 480, 0, e, e, e);
          FillSceneRect(px, 556, 0, 84, 480, 0, e, e, e);
          Pic(19, 84, 45 + w, kOpaque, 0, b);
          Pic(22, 0, -60, kKeyed, 0, b);
        } else if (s < 1000) {
          FillSceneRect(px, 0, 0, 640, 480, 0, 255, 255, 255);
        } else {
          const int f = Clamp(255 - (t - 44000) * 128 / 500, 128, 255);
          // Plays the strip forwards and back: frame 1 for 150 ms on each side of a long hold on
          // frame 2.
          const int k = s < 3000 ? 0 : s < 3150 ? 1 : s < 7000 ? 2 : s < 7150 ? 1 : 0;
          Pic(23, 0, 0, kOpaque, 0, f);
          Frame(24, 304, 176, kOpaque, 0, f, k);
        }
        break;
      case 11:
        if (s < 500) {
          const int tone = static_cast<int>(128 - s * 128 / 500);
          Pic(23, 0, 0, kOpaque, 0, tone);
          Frame(24, 304, 176, kOpaque, 0, tone, 0);
        } else if (s < 1000) {
          // Frame 0 brightens from 54300 and reaches 255 at 54500, just as frame 1 takes over at
          // normal tone.
          Frame(25, 0, 0, kOpaque, 0, 128 + Clamp((t - 54300) * 127 / 200, 0, 127), 0);
        } else {
          Frame(25, 0, 0, kOpaque, 0, 128, 1);
        }
        break;
      case 12: {
        // In 200 ms the two pictures cross the screen from opposite corners, two pixels down or up
        // for each one sideways: at d 120 slot 26 is at -120, 240. Step 13 brings its pair in the
        // other way round.
        const int64_t d = Clamp((t - 57500) * 240 / 200, 0, 240);
        Frame(25, 0, 0, kOpaque, 0, 128, 1);
        Pic(26, d - 240, 480 - 2 * d, kKeyed, 0, 128);
        Pic(27, 440 - d, 2 * d - 480, kKeyed, 0, 128);
        break;
      }
      case 13: {
        const int64_t d = Clamp((t - 59000) * 240 / 200, 0, 240);
        Pic(26, 0, 0, kKeyed, 0, 128);
        Pic(27, 200, 0, kKeyed, 0, 128);
        Pic(28, d - 240, 2 * d - 480, kKeyed, 0, 128);
        Pic(29, 440 - d, 480 - 2 * d, kKeyed, 0, 128);
        break;
      }
      case 14: {
        // One clear on the step's first frame removes what step 13 left; later frames draw over
        // their own.
        if (SceneState.stepFrames == 0) Clear();
        // The two backgrounds run in opposite directions and start over every 200 ms: at 50 ms r
        // is 160. The foreground pictures slide in once and stop, slot 32 only from 61100.
        const int64_t r = WrapMod(static_cast<int>(s * 640 / 200), 640);
        const int64_t d1 = Clamp(s * 640 / 200, 0, 640), d2 = Clamp((t - 61100) * 640 / 200, 0, 640);
        Pic(30, -r, 0, kOpaque, 0, 128);
        Pic(31, r - 640, 240, kOpaque, 0, 128);
        Pic(32, 640 - d2, 0, kKeyed, 0, 128);
        Pic(33, d1 - 640, 240, kKeyed, 0, 128);
        break;
      }
      case 15:
      case 16:
      case 21:
      case 22: {
        // The movement takes 2500 ms, less than any of these four steps lasts, so the pictures
        // rest before the change.
        const int a = Clamp(s * 128 / 2500, 0, 128);
        const int64_t m = Clamp(s * 500 / 2500, 0, 500), n = Clamp(s * 320 / 2500, 0, 320);
        if (step == 15 || step == 21) {
          Black(636, 0, 4, 480);
          Pic(step == 15 ? 34 : 43, -n, 0, kOpaque, 0, a);
          Pic(step == 15 ? 35 : 44, m - (step == 15 ? 120 : 164), 0, kKeyed, 0, a);
        } else {
          Pic(step == 16 ? 37 : 46, n - 320, 0, kOpaque, 0, a);
          Pic(step == 16 ? 38 : 47, (step == 16 ? 500 : 580) - m, 0, kKeyed, 0, a);
          // The previous scene fades out on top while the new one comes in beneath it.
          Pic(step == 16 ? 36 : 45, 0, 0, kOpaque, 3, 128 - a);
        }
        break;
      }
      case 17: {
        // Opens a band from the middle row up to 160 rows each way, so 320 of the 480 rows show;
        // step 18 does the same sideways, up to 480 columns.
        const int64_t d = Clamp((t - 68800) * 160 / 200, 0, 160);
        Pic(39, 0, 0, kOpaque, 0, 128);
        Black(0, 0, 640, 240 - d);
        Black(0, 240 + d, 640, 240 - d);
        break;
      }
      case 18: {
        const int64_t d = Clamp((t - 70800) * 240 / 200, 0, 240);
        Pic(40, 0, 0, kOpaque, 0, 128);
        Black(0, 0, 320 - d, 480);
        Black(320 + d, 0, 320 - d, 480);
        break;
      }
      case 19: Bars(41, 72500, false); break;
      case 20: Bars(42, 74300, true); break;
      case 23: {
        // Counts from 500 ms before the step begins, so its first frame already has half tone. The
        // front picture moves twice as far as the back one in the same time, and step 24 fades
        // both at the places reached here.
        const int64_t u = t - 82500;
        const int a = Clamp(u * 128 / 1000, 0, 128);
        Pic(48, -Clamp(u * 320 / 7000, 0, 320), 0, kOpaque, 0, a);
        Pic(49, -Clamp(u * 640 / 7000, 0, 640), 0, kKeyed, 0, a);
        break;
      }
      case 24:
        if (s < 1000) {
          const int tone = static_cast<int>(128 - s * 128 / 1000);
          Pic(48, -320, 0, kOpaque, 0, tone);
          Pic(49, -640, 0, kKeyed, 0, tone);
        } else {
          Step24Pair(Up(91000, 1000), (s / 200) % 6);
        }
        break;
      case 25:
        if (s < 500) {
          Step24Pair(128 - Clamp(s * 128 / 500, 0, 128), (s / 200) % 6);
        } else {
          // Comes in by 98000, holds until 100000 and is gone by 101000, which leaves a second of
          // black before the end.
          const int a = s < 1000 ? Up(97500, 500) : s <= 3000 ? 128 : 128 - Up(100000, 1000);
          Pic(53, 0, 0, kOpaque, 0, a);
          Pic(52, 0, 168, kKeyed, 0, a);
        }
        break;
      default: Clear(); break;
    }
  }
};

}  // namespace

void DrawOpening(uint16_t* pixels) {
  const int step = SceneState.step;
  const int64_t t = SceneState.elapsed;
  // The test keeps a step beyond the table from reading past it; such a step is drawn as a cleared
  // screen.
  const int64_t begin = step < 27 ? kStepStart[step] : 0;
  Renderer{pixels, t, t - begin}.Draw(step);
}

}  // namespace kt
