/*
 * Plays five spell effects that spread around the caster, each as a routine that does one frame's
 * work per call, steered by the cast's phase and frame. Phase 0 is common to them: Charge loads
 * banks and sounds, saves the tint and collects the targets in a grid of screen cells. A casting
 * flash follows, and the last phase throws pieces about, hits the grid cells, brings the tint back
 * and ends the routine. State carries values from call to call and is shared by all five, so only
 * one effect can run at a time.
 */
#include "magic/spells_around.h"

#include "battle/tactical_frame.h"
#include "engine/blit.h"
#include "engine/display.h"
#include "engine/sound.h"
#include "magic/cast_streaks.h"
#include "magic/cast_target.h"
#include "magic/effect_helpers.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "magic/spells_place.h"
#include "maps/dungeon_renderer.h"
#include "platform/system.h"

namespace kt {

namespace {

constexpr int kCells = kCasterGridColumns * kCasterGridRows;
// Bounds the redrawing of a position in Spell14, so an unlucky run cannot hold up the frame.
constexpr int kDrawLimit = 64;

struct Rgb8 {
  int r, g, b;
};

struct AroundMember {
  const char* file;
  // The name is also a format string: a %d in it is filled with the power level.
  const char* secondFile;  // bank 1: the group's second tier
  Rgb8 colourA, colourB;
  // Steps of the opening colour ramp. Sixteen steps of 1, -2, -2 from 100 lead to 116, 68, 68,
  // where the first effect's closing ramp starts, so a change here needs the matching change
  // there.
  int dr, dg, db;
  // Entry i goes to sound slot 7 + i, and the first null ends the list. Several entries repeat one
  // file, so a random slot often plays the same sound.
  const char* sounds[9];  // slots 7 and up
  int hitEffect;
  int lastStreakFrame;  // -1 every frame of phase 0
};

constexpr AroundMember kMembers[5] = {
    {"mag0030.msa", "mag0020.msa", {248, 64, 0}, {248, 255, 0}, 1, -2, -2,
     {"WAV\\109b.wav", "WAV\\108.wav", "WAV\\108.wav", "WAV\\108.wav", "WAV\\108.wav", "WAV\\108b.wav"}, 5, 19},
    {"mag0060.msa", "mag0050.msa", {0, 64, 248}, {0, 255, 248}, -2, -2, 1,
     {"WAV\\112.wav", "WAV\\114b.wav", "WAV\\112.wav", "WAV\\111.wav", "WAV\\111.wav", "WAV\\111.wav", "WAV\\111.wav",
      "WAV\\111.wav", "WAV\\111.wav"},
     6, -1},
    {"mag0090.msa", "mag0080.msa", {0, 255, 64}, {0, 255, 248}, -2, 1, -2,
     {"WAV\\112.wav", "WAV\\117.wav", "WAV\\116.wav", "WAV\\116.wav", "WAV\\116.wav"}, 7, 29},
    {"mag0120.msa", "mag0110.msa", {64, 64, 0}, {248, 255, 0}, 1, 1, -2,
     {"WAV\\118-b.wav", "WAV\\010b.wav", "WAV\\046.wav", "WAV\\046.wav", "WAV\\046.wav", "WAV\\093.wav"}, 8, -1},
    {"mag0150.msa", "mag014%d.msa", {248, 0, 248}, {248, 128, 248}, 1, -2, 1,
     {"WAV\\121.wav", "WAV\\120.wav", "WAV\\120.wav", "WAV\\120.wav", "WAV\\120.wav"}, 9, -1},
};

struct Rider {
  int radius, angle, speed;
};

struct AroundState {
  int power;
  int flash;
  int x, y;  // the caster's screen position, refreshed every call
  // Indexed by the sprite slot itself, as is holding.
  int speed[48];      // spell 5's streaks
  bool holding[48];   // spell 5's bursts
  // Rider i belongs to sprite slot i + 1, since slot 0 holds the effect's main piece.
  Rider riders[16];   // spell 8
  // Indexed by slots 1 to 16, hence 17 entries.
  int countdown[17];  // spell 11's drops
};

AroundState State = {};

using effect_helpers::Cos;
using effect_helpers::Sin;
using effect_helpers::Draw;
using effect_helpers::Once;
using effect_helpers::OnceUnlessPlaying;
using effect_helpers::OnceOrRarely;

void HitCell(int cell, int effect) {
  // The cell is cleared once a hit is reported, so later hits on it do not strike the same unit
  // again.
  if (HitGridUnit(CasterTargetGrid[cell], &State.flash, effect)) CasterTargetGrid[cell] = 0;
}
// The slot's piece replaced at its point by another.
void Replace(int slot, int bank, int animation, int mode) {
  // Sprite positions carry 8 fraction bits. They are read before the slot is freed.
  const int x = EffectSprite[slot].x >> 8, y = EffectSprite[slot].y >> 8;
  FreeEffectSprites(slot);
  SetEffectPiece(slot, x, y, 0, bank, animation, mode);
}
// Slot 0 replaced at a point.
void ReplaceBody(int x, int y, int animation) {
  FreeEffectSprites(0);
  SetEffectPiece(0, x, y, 0, 0, animation, 1);
}

// The charge ends either in exactly the given frame or in the first one after it: 31 with
// releaseAt leaves in frame 31, 44 without it in frame 45.
void Charge(int member, int releaseAfter, bool releaseAt) {
  const AroundMember& m = kMembers[member];
  AroundState& s = State;
  const int frame = MagicCast.frame;
  if (frame == 0) {
    // Clears what the previous effect left, so it must stay ahead of the position and the power
    // level.
    s = {};
    GetCasterPos(&s.x, &s.y);
    s.power = GetMagicPowerLevel();
    ScanTargetsAroundCaster();
    LoadEffect(0, "%s", m.file);
    LoadEffect(1, m.secondFile, s.power);
    SetBackBufferMode(2);
    SetCastStreakColours(MakeColor(m.colourA.r, m.colourA.g, m.colourA.b),
                         MakeColor(m.colourB.r, m.colourB.g, m.colourB.b));
    // The base is saved before the first ramp step; saved later, it would take in the effect's own
    // tint.
    SaveTintBase();
    SetTint(100, 100, 100);
    LoadSoundSlot(5, "WAV\\105.wav");
    LoadSoundSlot(6, "WAV\\104.wav");
    for (int i = 0; i < 9 && m.sounds[i]; ++i) LoadSoundSlot(7 + i, m.sounds[i]);
    PlaySoundSlot(5, 1);
  }
  RampEffectColor(1, 16, 100, 100, 100, m.dr, m.dg, m.db);
  if (m.lastStreakFrame < 0 || frame <= m.lastStreakFrame) SpawnCastParticles();
  // The streaks may stop earlier than this, at lastStreakFrame, while the charge sound goes on
  // until the release.
  if (releaseAt ? frame == releaseAfter : frame > releaseAfter) {
    StopSoundSlot(5);
    Once(6);
    SetEffectPhase(1);
  }
}

// The casting flash; true in the frame it ends.
bool Flash(bool onCaster, bool top) {
  AroundState& s = State;
  SetEffectSprite2OnFrame(0, 0, s.x, onCaster ? s.y : s.y - 64, 0, 0, 0);
  if (top) {
    SetEffectSpritePri(0, 255);
    SetEffectSpriteLayer(0, 255);
  }
  // No caller asks for phase 2 itself; leaving phase 1 rests on this wait, which is given the 2.
  return WaitEffectAnimeEnd(0, 3, 2) != 0;
}

void Spell2() {
  AroundState& s = State;
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0: Charge(0, 44, false); break;
    case 1:
      if (Flash(true, false)) {
        SetEffectPiece(0, s.x, s.y - 48, 0, 0, 1, 0);
        Once(7);
        Once(8);
        PlaySoundSlot(12, 1);
        RequestCameraScroll(0, -128);
      }
      break;
    case 2:
      SetEffectPos2(0, s.x, s.y - 48, 0);
      if (WaitEffectAnimeEnd(0, 1, 0)) {
        SetEffectPhase(3);
        SetEffectPiece(0, s.x, s.y - 48, 0, 0, 2, 0);
      }
      break;
    case 3:
      if (frame == 16) RequestCameraScroll(0, 128);
      SetEffectMove(16, 41, 0, 0, -24);
      DeleteEffectSprite(41, 0);
      // The next phase works from screen positions, so it waits for the camera to come to rest as
      // well as for the frame.
      if (frame >= 41 && !IsCameraScrolling()) {
        // Slot 0 draws from bank 0, so it is freed before the bank is replaced.
        FreeEffectSprites(0);
        FreeEffectBanks(0);
        LoadEffect(0, "mag0031.msa");
        // The start offset of 640 and -480 has the same 4:3 slope as the step of -28 and 21 below,
        // so the path leads through the caster's position.
        SetEffectPiece(0, s.x + 640, s.y - 480, 0, 0, 0, 0);
        SetEffectPhase(4);
        Once(7);
      }
      break;
    case 4: {
      MoveEffectSprite(0, -28, 21);
      if (frame >= 17 && frame <= 47) {
        const int px = EffectSprite[0].x >> 8, py = EffectSprite[0].y >> 8;
        // One piece goes to each side of the point, 32 to 95 pixels off in both x and y; each is
        // left out one time in three.
        for (int k = 0; k < 2; ++k) {
          if (Draw(3) == 0) continue;
          const int slot = TakeDeadEffectSlot(1, 31);
          const int o = (32 + Draw(64)) * (k == 0 ? -1 : 1);
          if (slot >= 0) SetEffectPiece(slot, px + 64 + o, py - 64 + o, 0, 0, 1, 1);
        }
        // Power 0, 1 and 2 give a chance of one in three, one in two and certainty. A power of 3
        // would leave Draw nothing to draw from.
        if (Draw(3 - s.power) == 0) {
          const int slot = TakeDeadEffectSlot(1, 31);
          // a spreads the piece along one diagonal and b along the other, up and to the right.
          const int a = Draw(384) - 192, b = Draw(192);
          if (slot >= 0) SetEffectPiece(slot, px + a + b, py + a - b, 0, 1, s.power, 1);
        }
        Once(8 + Draw(4));
      }
      // The diagonal: column c, row r in frame 16 + (10 - c) + r.
      for (int r = 0; r < kCasterGridRows; ++r) {
        // In frame 20 row 0 hits column 6, row 1 column 7 and row 2 column 8. The line moves one
        // column left each frame and meets each cell once, so the cells need no clearing here.
        const int c = 10 - (frame - 16 - r);
        if (c >= 0 && c < kCasterGridColumns) HitGridUnit(CasterTargetGrid[c + kCasterGridColumns * r], &s.flash, 5);
      }
      // Takes the tint from where the charge left it back to 100 in each colour.
      RampEffectColor(48, 64, 116, 68, 68, -1, 2, 2);
      if (frame > 64) EndEffectRoutine();
      break;
    }
    default: break;
  }
}

void Spell5() {
  AroundState& s = State;
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0: Charge(1, 30, false); break;
    case 1:
      if (Flash(false, true)) {
        SetEffectPiece(0, s.x, s.y, 0, 0, 1, 2);
        Once(8);
      }
      break;
    case 2:
      if (frame > 16) {
        PlaySoundSlot(9, 1);
        SetEffectPhase(3);
      }
      break;
    case 3: {
      // The position is set anew from the caster's each frame, so the shaking does not build up
      // into a drift.
      SetEffectPos(0, s.x - 2 + Draw(4), s.y - 2 + Draw(4));
      if (frame <= 47) {
        const int slot = TakeDeadEffectSlot(1, 31);
        if (slot >= 0) {
          int x = 0, y = 0, bank = 0, animation = 0;
          // Above power 0, half of the falling pieces come from the second bank.
          if (s.power > 0 && Draw(2) == 0) {
            x = 120 + Draw(400);
            y = -32;
            bank = 1;
            animation = 4;
          } else {
            if (Draw(3) != 0) {
              x = 120 + Draw(400);
              y = -32;
            } else {
              // The pieces drift left, so one in three of these enters at the right edge instead
              // of the top.
              x = 640;
              y = Draw(300);
            }
            // Animation 5 comes up two times in three, 3 and 4 one time in six each.
            animation = Draw(2) == 0 ? 5 : 3 + Draw(3);
          }
          SetEffectPiece(slot, x, y, 0, bank, animation, 0);
          s.speed[slot] = 64 + Draw(48);
        }
      }
      if (frame % 2 == 1 && frame < 48) {
        // The bursts have slots 32 to 47 to themselves, so the falling pieces cannot crowd them
        // out.
        const int slot = TakeDeadEffectSlot(32, 47);
        if (slot >= 0) {
          const int x = Draw(640), y = Draw(480);
          if (s.power < 2) {
            SetEffectPiece(slot, x, y, 0, 1, 2, 1);
          } else {
            SetEffectPiece(slot, x, y, 0, 1, 6, 2);
            // At power 2 a burst has two parts. The mark means that the first is playing and the
            // second still has to follow.
            s.holding[slot] = true;
          }
          OnceOrRarely(10 + Draw(6), 8);
        }
      }
      HitCasterGridAtRandom(frame, 47, &s.flash, 6);
      for (int slot = 1; slot <= 31; ++slot) {
        if (!IsEffectSpriteAlive(slot)) continue;
        MoveEffectSprite(slot, -16, s.speed[slot]);
        // A piece is freed past the left or the bottom edge, which makes its slot available again.
        if (EffectSprite[slot].x < 0 || (EffectSprite[slot].y >> 8) > 480) FreeEffectSprites(slot);
      }
      if (s.power == 2)
        for (int slot = 32; slot <= 47; ++slot) {
          if (!s.holding[slot] || !IsEffectSpriteAlive(slot) || !WaitEffectAnimeEnd(slot, 0, 0)) continue;
          Replace(slot, 1, 8, 1);
          // Without this the second part would itself be replaced when it ended.
          s.holding[slot] = false;
          OnceOrRarely(10 + Draw(6), 8);
        }
      // The closing piece takes over slot 0, and the end test below includes that slot, so the
      // effect waits for it to finish.
      if (frame == 48) ReplaceBody(s.x, s.y, 2);
      RampEffectColor(48, 64, 68, 68, 116, 2, 2, -1);
      if (!AnyEffectSpriteAlive(0, 47) && frame > 64) EndEffectRoutine();
      break;
    }
    default: break;
  }
}

void Spell8() {
  AroundState& s = State;
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0: Charge(2, 46, false); break;
    case 1:
      if (Flash(false, true)) RequestCameraScroll(0, -128);
      break;
    case 2:
      if (frame == 8) {
        SetEffectPiece(0, s.x, s.y - 160, 0, 0, 1, 2);
        Once(8);
      }
      if (frame > 30) {
        RequestCameraScroll(0, 128);
        SetEffectPhase(3);
      }
      break;
    case 3:
      MoveEffectSprite(0, 0, 1);
      // The riders are matched to grid cells by screen position, so they start only when the
      // camera is at rest.
      if (!IsCameraScrolling()) SetEffectPhase(4);
      break;
    case 4: {
      // Higher power uses a shorter window: every frame below 56 at power 0, the 12 odd frames
      // below 25 at power 1, the frames below 10 at power 2.
      const int limit = s.power == 0 ? 56 : s.power == 1 ? 25 : 10;
      if (frame < limit && (s.power != 1 || frame % 2 == 1))
        for (int i = 0; i < 16; ++i) {
          if (IsEffectSpriteAlive(i + 1)) continue;
          Rider& r = s.riders[i];
          r.radius = 80 + Draw(240);
          r.angle = Draw(256);
          r.speed = 8 + Draw(8);
          FreeEffectSprites(i + 1);
          SetEffectPiece(i + 1, 0, 0, 0, 1, s.power, 1);
          PlaySoundSlot(9 + Draw(3), 1);
          // One new rider a frame is enough; the remaining free slots wait for later frames.
          break;
        }
      for (int i = 0; i < 16; ++i) {
        if (!IsEffectSpriteAlive(i + 1)) continue;
        Rider& r = s.riders[i];
        r.angle = (r.angle + r.speed) % 256;
        // A full turn is 256 and the sine and cosine are scaled by 4096. With radius 100 and a
        // cosine of 4096, x is 220.
        const int x = 320 - ((r.radius * Cos(r.angle)) >> 12), y = 240 - ((r.radius * Sin(r.angle)) >> 12);
        SetEffectPos(i + 1, x, y);
        // A rider off the left or top edge is still moved but hits nothing; its cell number would
        // be wrong.
        if (x < 0 || y < 0) continue;
        // Cells are 64 pixels square: the point 220, 240 falls in column 3, row 3.
        const int cell = (x >> 6) + kCasterGridColumns * (y >> 6);
        if (cell < kCells) HitCell(cell, 7);
      }
      // Reaches the units that no rider has passed over.
      if (frame == 48)
        for (int c = 0; c < kCells; ++c) HitCell(c, 7);
      if (frame == 64) ReplaceBody(s.x, s.y - 24, 3);
      RampEffectColor(64, 80, 68, 116, 68, 2, -1, 2);
      if (!AnyEffectSpriteAlive(1, 16) && frame > 80) EndEffectRoutine();
      break;
    }
    default: break;
  }
}

void Spell11() {
  AroundState& s = State;
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0: Charge(3, 30, false); break;
    // The end of the flash starts nothing here; the next phase brings its piece in at frame 8.
    case 1: Flash(false, true); break;
    case 2:
      if (frame == 8) {
        SetEffectPiece(0, s.x, s.y - 96, 0, 0, 1, 2);
        PlaySoundSlot(8, 1);
      }
      if (frame > 64) {
        FreeEffectSprites(0);
        SetEffectPiece(0, s.x, s.y - 96, 0, 0, 2, 0);
        SetEffectPhase(3);
      }
      break;
    case 3:
      MoveEffectSprite(0, 0, 80);
      if (frame == 1) {
        Once(7);
        SetEffectPhase(4);
      }
      break;
    case 4:
      if (frame <= 3) SetEffectPos(0, s.x - 4 + Draw(8), s.y + 60 + Draw(8));
      if (frame > 12) SetEffectPhase(5);
      break;
    case 5: {
      // The piece now shakes over 32 pixels sideways, against 8 in the phase before.
      SetEffectPos(0, s.x - 16 + Draw(32), s.y + 60 + Draw(8));
      if (frame <= 47) {
        const int slot = TakeDeadEffectSlot(1, 16);
        if (slot >= 0) {
          // The drop falls for 4 to 15 frames before it lands.
          s.countdown[slot] = 4 + Draw(12);
          const int x = Draw(640), y = Draw(128) - 64;
          SetEffectPiece(slot, x, y, 0, 1, 3 * s.power, 2);
        }
        HitCasterGridAtRandom(frame, 47, &s.flash, 8);
      }
      for (int slot = 1; slot <= 16; ++slot) {
        if (!IsEffectSpriteAlive(slot)) continue;
        const int n = --s.countdown[slot];
        // While the count is above 0 the drop falls by 32. From 0 on the step is -8, -6, -4, -2,
        // 0, 2 and so on, a bounce that turns into a new fall.
        MoveEffectSprite(slot, 0, n >= 1 ? 32 : -2 * n - 8);
        // Tested before the landing, so a drop already below the screen gets no landing piece or
        // sound.
        if ((EffectSprite[slot].y >> 8) > 480) {
          FreeEffectSprites(slot);
        } else if (n == 0) {
          // Each power level has its own set of three animations: at power 2 a drop falls with 6
          // and lands with 8.
          Replace(slot, 1, 3 * s.power + 2, 5);
          OnceUnlessPlaying(9 + Draw(4));
        }
      }
      if (frame == 48) ReplaceBody(s.x, s.y + 64, 4);
      RampEffectColor(48, 64, 116, 116, 68, -1, -1, 2);
      if (!AnyEffectSpriteAlive(0, 15) && frame > 64) EndEffectRoutine();
      break;
    }
    default: break;
  }
}

void Spell14() {
  AroundState& s = State;
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0: Charge(4, 31, true); break;
    case 1:
      if (Flash(false, true)) {
        SetEffectPiece(0, s.x, s.y + 176, 0, 0, 1, 2);
        Once(7);
      }
      break;
    case 2:
      if (frame <= 13) MoveEffectSprite(0, 0, -8);
      if (frame == 14) {
        // The streaks change colour for their second appearance, in frames 14 to 23 of this phase.
        SetCastStreakColours(MakeColor(248, 255, 248), MakeColor(64, 64, 248));
        Once(7);
      }
      if (frame >= 14 && frame <= 23) SpawnCastParticlesAt(s.x - 71, s.y - 105);
      if (frame > 48) SetEffectPhase(3);
      break;
    case 3: {
      if (frame % 2 == 1 && frame < 48) {
        const int slot = TakeDeadEffectSlot(1, 16);
        int x = 0, y = 0;
        bool found = false;
        for (int n = 0; n < kDrawLimit && !found; ++n) {
          x = Draw(640);
          y = Draw(480);
          // Keeps the pieces out of the middle strip, x 288 to 352, where the main piece stands.
          found = x < 288 || x > 352;
        }
        // A piece is placed only with both a free slot and an accepted position; otherwise this
        // turn is skipped.
        if (slot >= 0 && found) {
          SetEffectPiece(slot, x, y, 0, 1, 0, 1);
          OnceOrRarely(8 + Draw(4), 4);
        }
      }
      for (int slot = 1; slot <= 16; ++slot)
        if (IsEffectSpriteAlive(slot) && WaitEffectAnimeEnd(slot, 0, 0)) OnceUnlessPlaying(8 + Draw(4));
      HitCasterGridAtRandom(frame, 48, &s.flash, 9);
      if (frame == 48) ReplaceBody(s.x, s.y + 96, 2);
      RampEffectColor(48, 64, 116, 68, 116, -1, 2, -1);
      if (!AnyEffectSpriteAlive(0, 15) && frame > 64) EndEffectRoutine();
      break;
    }
    default: break;
  }
}

void Run(void (*routine)()) {
  // The camera can scroll during an effect, so the caster's screen position is taken afresh before
  // each call.
  GetCasterPos(&State.x, &State.y);
  routine();
}

}  // namespace

// Gives the lowest slot with no living piece, or -1, which callers must test before using it as an
// index.
int TakeDeadEffectSlot(int first, int last) {
  for (int slot = first; slot <= last; ++slot) {
    if (IsEffectSpriteAlive(slot)) continue;
    // A piece whose play-once animation ended still holds its slot.
    FreeEffectSprites(slot);
    return slot;
  }
  return -1;
}

// From frame 17 to 47 strikes 32 random cells a frame, which may repeat. The sweep in sweepFrame
// then visits every cell, so a unit the draws missed is still hit. Cleared cells keep a unit from
// being hit twice.
void HitCasterGridAtRandom(int frame, int sweepFrame, int* flash, int effect) {
  if (frame >= 17 && frame <= 47)
    for (int n = 0; n < 32; ++n) {
      const int cell = platform::RandomMod(kCells);
      if (HitGridUnit(CasterTargetGrid[cell], flash, effect)) CasterTargetGrid[cell] = 0;
    }
  if (frame == sweepFrame)
    for (int c = 0; c < kCells; ++c)
      if (HitGridUnit(CasterTargetGrid[c], flash, effect)) CasterTargetGrid[c] = 0;
}

// The number in each entry point matches the main bank file of its row in kMembers: 0030 loads
// mag0030.msa.
void MagicEffect0030() { Run(Spell2); }
void MagicEffect0060() { Run(Spell5); }
void MagicEffect0090() { Run(Spell8); }
void MagicEffect0120() { Run(Spell11); }
void MagicEffect0150() { Run(Spell14); }

}  // namespace kt
