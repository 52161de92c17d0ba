/*
 * Runs five area spells as state machines, one call a frame, switching on MagicCast.phase and
 * timing steps by MagicCast.frame. Gather opens them: it clears the shared State, scans for
 * targets, loads art and sounds and tints the screen. The view then scrolls to the place, pieces
 * play round the screen centre over a block of 5 by 5 cells of 64 pixels, and units in
 * PlaceTargetGrid are hit. The view goes back by the same offset before EndEffectRoutine. State
 * holds one cast at a time.
 */
#include "magic/spells_place.h"

#include "battle/combat_fx.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/utils.h"
#include "engine/display.h"
#include "engine/sound.h"
#include "game/party.h"
#include "magic/cast_streaks.h"
#include "magic/cast_target.h"
#include "magic/effect_helpers.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "maps/map_file.h"
#include "platform/system.h"

namespace kt {

namespace {

constexpr int kTop = 255;
constexpr int kFlashCount = 16;
constexpr int kDrawLimit = 64;
constexpr int kCells = kPlaceGridSide * kPlaceGridSide;

struct Rgb8 {
  int r, g, b;
};

struct PlaceMember {
  const char* file;
  Rgb8 colourA, colourB;
  // Tint change per frame. Sixteen steps of -2, -2, 1 from 100 make 68, 68, 116, the values at
  // which Spell4's closing ramp starts, so the two places must change together.
  int dr, dg, db;
  bool saveTint;
  const char* sounds[5];
  int hitEffect;
};

// Gather's argument picks the row, 0-4 for spells 1, 4, 7, 10, 13. The file is a format that
// receives the power level: the last row at power 2 loads mag0142.msa.
constexpr PlaceMember kMembers[5] = {
    {"mag0020.msa", {248, 64, 0}, {248, 255, 0}, 1, -2, -2, false,
     {"WAV\\104.wav", "WAV\\108.wav", "WAV\\108.wav", "WAV\\108b.wav", "WAV\\108b.wav"}, 5},
    {"mag0050.msa", {0, 64, 248}, {0, 255, 248}, -2, -2, 1, false,
     {"WAV\\104.wav", "WAV\\112.wav", "WAV\\111.wav", "WAV\\111.wav", "WAV\\111.wav"}, 6},
    {"mag0080.msa", {0, 255, 64}, {0, 255, 248}, -2, 1, -2, true,
     {"WAV\\104.wav", "WAV\\112.wav", "WAV\\116.wav", "WAV\\116.wav", "WAV\\116.wav"}, 7},
    {"mag0110.msa", {64, 64, 0}, {248, 255, 0}, 1, 1, -2, true,
     {"WAV\\104.wav", "WAV\\010b.wav", "WAV\\046.wav", "WAV\\046.wav", "WAV\\093.wav"}, 8},
    {"mag014%d.msa", {248, 0, 248}, {248, 128, 248}, 1, -2, 1, false,
     {"WAV\\104.wav", "WAV\\120.wav", "WAV\\120.wav", "WAV\\120.wav", "WAV\\120.wav"}, 9},
};

// Wave cells of spell 1, 99 padding.
constexpr int kWaves[4][8] = {
    {7, 11, 12, 13, 17, 99, 99, 99},
    {6, 8, 16, 18, 99, 99, 99, 99},
    {2, 3, 5, 10, 14, 19, 21, 22},
    {0, 1, 4, 9, 15, 20, 23, 24},
};

// A piece circling the place in Spell7. Angles count 256 to a turn, speed is added once a frame,
// and speed 0 marks a rider not yet started.
struct Rider {
  int radius, angle, speed;
};

struct PlaceState {
  int power;
  int flash;
  int scrollX, scrollY;  // the view's offset to the place, in multiples of 16
  // Spell 1.
  int spin, angle, radius;
  // Spell 4.
  int count;
  bool holding[32];
  // Spell 7.
  Rider riders[8];
  // Spell 10: per slot 1-16.
  int countdown[17];
  int pointX[17], pointY[17];
};

PlaceState State = {};

using effect_helpers::Cos;
using effect_helpers::Sin;
using effect_helpers::Once;
using effect_helpers::OnceUnlessPlaying;

void Piece(int slot, int x, int y, int z, int animation, int mode) { SetEffectPiece(slot, x, y, z, 0, animation, mode); }

// Works on screen positions, so its callers wait until the scroll has ended; during it the same
// pixel would fall on another map cell.
bool FreePoint(int x, int y) {
  int tx = 0, ty = 0;
  ScreenToTile(x, y, &tx, &ty);
  return GetMapWallAttr(tx, ty) == 0;
}

// A random cell of the block whose map cell is free; false when none comes in the draws allowed.
bool RandomFreeCell(int* x, int* y) {
  // x is one of 192, 256, 320, 384, 448 and y runs from 112 to 368 in the same steps: the centres
  // of the 25 cells.
  for (int n = 0; n < kDrawLimit; ++n) {
    *x = 320 + 64 * (platform::RandomMod(5) - 2);
    *y = 240 + 64 * (platform::RandomMod(5) - 2);
    if (FreePoint(*x, *y)) return true;
  }
  return false;
}

// Emptying the cell after a hit lets the random draws repeat and a final sweep follow without
// striking it twice.
void HitCell(int cell, int effect) {
  if (HitGridUnit(PlaceTargetGrid[cell], &State.flash, effect)) PlaceTargetGrid[cell] = 0;
}

// Frames 17-47 a random cell, the last frame every cell left.
void RandomHits(int frame, int sweepFrame, int effect) {
  // The 31 draws may repeat or miss cells, so the caller must still be calling at sweepFrame for
  // the rest to be hit.
  if (frame >= 17 && frame <= 47) HitCell(platform::RandomMod(kCells), effect);
  if (frame == sweepFrame)
    for (int c = 0; c < kCells; ++c) HitCell(c, effect);
}

void ScrollToPlace() { RequestCameraScroll(State.scrollX, State.scrollY); }
void ScrollBack() { RequestCameraScroll(-State.scrollX, -State.scrollY); }

void Gather(int member) {
  const PlaceMember& m = kMembers[member];
  PlaceState& s = State;
  const int frame = MagicCast.frame;
  if (frame == 0) {
    s = {};
    s.power = GetMagicPowerLevel();
    // Clearing the low four bits rounds down to a multiple of 16, also below zero: a cursor at x
    // 250 gives -70 and scrolls -80, one at 400 scrolls 80.
    s.scrollX = (MagicCast.cursorX - 320) & ~15;
    s.scrollY = (MagicCast.cursorY - 240) & ~15;
    s.spin = 8;
    ScanTargetsAroundPoint();
    LoadEffect(0, m.file, s.power);
    SetBackBufferMode(2);
    SetCastStreakColours(MakeColor(m.colourA.r, m.colourA.g, m.colourA.b),
                         MakeColor(m.colourB.r, m.colourB.g, m.colourB.b));
    if (m.saveTint) SaveTintBase();
    SetTint(100, 100, 100);
    for (int i = 0; i < 5; ++i) LoadSoundSlot(5 + i, m.sounds[i]);
    Once(5);
  }
  RampEffectColor(1, 16, 100, 100, 100, m.dr, m.dg, m.db);
  if (frame <= 11) SpawnCastParticles();
}

void WaitScroll(int next) {
  if (!IsCameraScrolling()) SetEffectPhase(next);
}

// Spell 1's rings: the inner one in slots 0-3, the outer one in slots 4-7.
void InnerRing(bool create) {
  PlaceState& s = State;
  // A turn is 256, so four pieces stand 64 apart and two stand 128 apart. Cos and Sin come scaled
  // by 4096, hence the shift by 12 below.
  const int n = s.power == 2 ? 4 : 2, step = 256 / n;
  for (int i = 0; i < n; ++i) {
    const int a = s.angle + i * step;
    const int x = 320 + ((s.radius * Cos(a)) >> 12), y = 288 + ((s.radius * Sin(a)) >> 12);
    if (create) {
      Piece(i, x, y, 0, s.power, 1);
      Once(6);
      PlaySoundSlot(8, 1);
    } else {
      SetEffectPos(i, x, y);
    }
  }
}

void OuterRing(bool create) {
  PlaceState& s = State;
  // The radius trails the other ring's by 64 pixels. Subtracting in x mirrors the circle, so these
  // pieces turn against the others.
  const int n = s.power == 0 ? 2 : 4, step = 256 / n, r = s.radius - 64;
  for (int i = 0; i < n; ++i) {
    const int a = s.angle + 64 + i * step;
    const int x = 320 - ((r * Cos(a)) >> 12), y = 288 + ((r * Sin(a)) >> 12);
    if (create) {
      Piece(4 + i, x, y, 0, s.power, 1);
      Once(7);
      PlaySoundSlot(9, 1);
    } else {
      SetEffectPos(4 + i, x, y);
    }
  }
}

void Spell1() {
  PlaceState& s = State;
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0:
      Gather(0);
      if (frame > 36) {
        ScrollToPlace();
        SetEffectPhase(1);
      }
      break;
    case 1: WaitScroll(2); break;
    case 2:
      InnerRing(true);
      SetEffectPhase(3);
      break;
    case 3: {
      InnerRing(false);
      // The radius grows by 4 from 0, so it is exactly 64 once, at frame 16, and the outer pieces
      // are made then; from 68 on they are moved. A step that does not divide 64 would skip their
      // creation.
      if (s.radius == 64) OuterRing(true);
      if (s.radius > 64) OuterRing(false);
      // Frames 8, 13, 18 and 23 strike waves 0 to 3. The four waves name each of the 25 cells
      // once, so the grid needs no clearing, and the cell test drops the 99 padding.
      if (frame >= 8 && frame <= 23 && (frame - 8) % 5 == 0)
        for (int cell : kWaves[(frame - 8) / 5])
          if (cell < kCells) HitGridUnit(PlaceTargetGrid[cell], &s.flash, 5);
      s.radius = s.radius + 4 < 160 ? s.radius + 4 : 160;
      if (frame % 8 == 7) s.spin += 2;
      s.angle = (s.angle + s.spin) % 256;
      // The last wave strikes before the rings may end the phase.
      bool alive = false;
      for (int i = 0; i < 8; ++i) alive = alive || IsEffectSpriteAlive(i);
      if (!alive && frame >= 23) {
        for (int i = 0; i < 4; ++i) FreeEffectSprites(i);
        StopSoundSlot(8);
        StopSoundSlot(9);
        SetEffectPhase(5);
      }
      break;
    }
    case 5:
      if (frame == 0) FreeEffectSprites(-1);
      if (frame == 4) {
        ScrollBack();
        SetEffectPhase(6);
      }
      break;
    case 6:
      RampEffectColor(1, 16, 112, 68, 68, -1, 2, 2);
      if (frame > 16 && !IsCameraScrolling()) EndEffectRoutine();
      break;
    default: break;
  }
}

void Spell4() {
  PlaceState& s = State;
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0:
      Gather(1);
      if (frame == 36) {
        ScrollToPlace();
        SetEffectPhase(99);
      }
      break;
    case 99:
      if (!IsCameraScrolling()) {
        SetEffectPhase(1);
        PlaySoundSlot(6, 1);
      }
      break;
    case 1: {
      if (frame % 4 == 0 && s.count < 32 && frame < 64) {
        int x = 0, y = 0;
        if (RandomFreeCell(&x, &y)) Piece(s.count, x, y, 480, s.power == 0 ? 1 : 4, 2);
        // Counted even when no free cell was found, since the slot number stands for the start
        // frame: slot 3 must belong to frame 12.
        ++s.count;
      }
      for (int i = 0; i < s.count; ++i) {
        if (!EffectSprite[i].used) continue;
        // Eleven moves of 48 take 528 from the starting 480, so the piece has passed z 0 at its
        // last move, when the code below replaces it.
        SetEffectMoveZ(4 * i + 8, 4 * i + 18, i, 0, 0, -48);
        if (frame != 4 * i + 18) continue;
        // Positions are stored in 1/256 pixel and must be read before the slot is freed.
        const int x = EffectSprite[i].x >> 8, y = EffectSprite[i].y >> 8;
        FreeEffectSprites(i);
        if (s.power < 2) {
          Piece(i, x, y, 0, s.power == 0 ? 2 : 5, 1);
        } else {
          Piece(i, x, y, 0, 6, 2);
          s.holding[i] = true;
        }
        Once(7 + platform::RandomMod(3));
      }
      if (s.power == 2)
        for (int i = 0; i < s.count; ++i) {
          if (!s.holding[i] || !IsEffectSpriteAlive(i) || !WaitEffectAnimeEnd(i, 0, 0)) continue;
          const int x = EffectSprite[i].x >> 8, y = EffectSprite[i].y >> 8;
          FreeEffectSprites(i);
          Piece(i, x, y, 0, 8, 1);
          s.holding[i] = false;
          OnceUnlessPlaying(7 + platform::RandomMod(3));
        }
      RandomHits(frame, 48, 6);
      if (frame > 48) {
        bool alive = false;
        for (int i = 0; i < s.count; ++i) alive = alive || IsEffectSpriteAlive(i);
        if (!alive) SetEffectPhase(2);
      }
      break;
    }
    case 2:
      if (frame == 0) ScrollBack();
      RampEffectColor(0, 7, 68, 68, 116, 2, 2, -1);
      if (frame > 7 && !IsCameraScrolling()) EndEffectRoutine();
      break;
    default: break;
  }
}

// Matches the frame in which Spell7 switches its riders to play mode 1. Starts come before the
// switch in the pass, so one made at 48 is still included.
constexpr int kLastRiderStart = 48;

void Spell7() {
  PlaceState& s = State;
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0:
      Gather(2);
      if (frame == 37) {
        ScrollToPlace();
        SetEffectPhase(1);
      }
      break;
    case 1:
      if (!IsCameraScrolling()) {
        PlaySoundSlot(6, 1);
        SetEffectPhase(2);
      }
      break;
    case 2: {
      // A rider starting later would hold its last frame for ever.
      for (int i = 0; i < 8 && frame <= kLastRiderStart; ++i) {
        Rider& r = s.riders[i];
        // Speed is not put back to 0 during a cast, so a rider that has ended stays ended and each
        // slot rides once.
        if (IsEffectSpriteAlive(i + 1) || r.speed != 0) continue;
        if (platform::RandomMod(4) != 0) continue;
        const bool outer = i < 4;
        r.radius = s.power == 0 ? (outer ? 112 : 48) : (outer ? 136 : 64);
        r.angle = 64 * (i % 4);
        // An outer rider takes 16 frames for a turn; an inner one goes the other way in 8.
        r.speed = outer ? 16 : -32;
        FreeEffectSprites(i + 1);
        Piece(i + 1, 0, 0, 0, s.power, 2);
        PlaySoundSlot(7 + platform::RandomMod(3), 1);
        break;
      }
      for (int i = 0; i < 8; ++i) {
        Rider& r = s.riders[i];
        if (!IsEffectSpriteAlive(i + 1)) continue;
        r.angle = (r.angle + r.speed) % 256;
        // The remainder keeps the sign: an inner rider at 0 moves to -32, which becomes 224.
        if (r.angle < 0) r.angle += 256;
        const int x = 320 - ((r.radius * Cos(r.angle)) >> 12), y = 240 - ((r.radius * Sin(r.angle)) >> 12);
        SetEffectPos(i + 1, x, y);
        if (x < 160 || y < 96) continue;
        // The centre, 320 and 240, gives 2 + 5 * 2 = 12. At radius 136 x stays in 184-456 and y in
        // 104-376; with a larger radius the test above stops a negative column from landing in the
        // previous row.
        const int cell = ((x - 160) >> 6) + 5 * ((y - 96) >> 6);
        if (cell < kCells) HitCell(cell, 7);
      }
      if (frame == 48) {
        // Mode 1 lets the riders end. Left in mode 2 they would stay alive and phase 3 would never
        // come.
        for (int i = 1; i <= 8; ++i) SetEffectAnimeMode(i, 1);
        for (int c = 0; c < kCells; ++c) HitCell(c, 7);
      }
      RampEffectColor(48, 64, 68, 116, 68, 2, -1, 2);
      bool alive = false;
      for (int i = 1; i <= 8; ++i) alive = alive || IsEffectSpriteAlive(i);
      if (!alive && frame > 64) SetEffectPhase(3);
      break;
    }
    case 3:
      if (frame == 0) ScrollBack();
      if (!IsCameraScrolling()) EndEffectRoutine();
      break;
    default: break;
  }
}

void Spell10() {
  PlaceState& s = State;
  const int frame = MagicCast.frame;
  const int n = s.power == 0 ? 12 : 16;
  switch (MagicCast.phase) {
    case 0:
      Gather(3);
      if (frame == 25) {
        ScrollToPlace();
        SetEffectPhase(1);
        PlaySoundSlot(6, 1);
      }
      break;
    case 1: WaitScroll(2); break;
    case 2: {
      if (frame <= 47) {
        for (int slot = 1; slot <= 16; ++slot) {
          // At most one piece a frame is dropped, into the first slot whose piece has ended.
          if (IsEffectSpriteAlive(slot)) continue;
          int x = 0, y = 0, draws = 0;
          bool found = false;
          for (; draws < kDrawLimit && !found; ++draws) {
            x = 192 + platform::RandomMod(256);
            y = 112 + platform::RandomMod(256);
            found = FreePoint(x, y);
          }
          if (found) {
            // Counted down in this same frame already, so the piece makes ten moves of 32, from
            // 352 to 32, and bursts at z 0 on the eleventh count.
            s.countdown[slot] = 11;
            s.pointX[slot] = x;
            s.pointY[slot] = y;
            FreeEffectSprites(slot);
            Piece(slot, x, y, 352, 3 * s.power, 2);
          }
          break;
        }
        // The sweep is at 47, not 48, because this block does not run after frame 47.
        RandomHits(frame, 47, 8);
      }
      for (int slot = 1; slot <= n; ++slot) {
        if (!IsEffectSpriteAlive(slot)) continue;
        --s.countdown[slot];
        if (s.countdown[slot] > 0) {
          SetEffectMoveZ(0, 9999, slot, 0, 0, -32);
        } else if (s.countdown[slot] == 0) {
          FreeEffectSprites(slot);
          // The count goes on below 0, so the burst is neither moved nor replaced. Animations go
          // by threes with the power: falls are 0, 3, 6 and bursts 2, 5, 8.
          Piece(slot, s.pointX[slot], s.pointY[slot], 0, 3 * s.power + 2, 5);
          OnceUnlessPlaying(7 + platform::RandomMod(3));
        }
      }
      RampEffectColor(48, 64, 116, 116, 68, -1, -1, 2);
      bool alive = false;
      for (int slot = 0; slot < n; ++slot) alive = alive || IsEffectSpriteAlive(slot);
      if (!alive && frame > 64) SetEffectPhase(3);
      break;
    }
    case 3:
      if (frame == 0) ScrollBack();
      if (!IsCameraScrolling()) EndEffectRoutine();
      break;
    default: break;
  }
}

void Spell13() {
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0:
      Gather(4);
      if (frame == 37) {
        ScrollToPlace();
        SetEffectPhase(99);
      }
      break;
    case 99: WaitScroll(1); break;
    case 1: {
      if (frame % 4 == 0 && frame < 48) {
        int x = 0, y = 0;
        if (RandomFreeCell(&x, &y)) {
          const int slot = (frame / 4) % 32;
          FreeEffectSprites(slot);
          Piece(slot, x, y, 0, 0, 1);
          const int sound = 6 + platform::RandomMod(4);
          // A sound still playing is restarted in one case out of four, so that starts four frames
          // apart do not cut it off each time.
          if (!IsSoundSlotPlaying(sound) || platform::RandomMod(4) == 0) Once(sound);
        }
      }
      for (int slot = 1; slot < 32; ++slot)
        if (IsEffectSpriteAlive(slot) && WaitEffectAnimeEnd(slot, 0, 0)) OnceUnlessPlaying(6 + platform::RandomMod(4));
      RandomHits(frame, 48, 9);
      RampEffectColor(48, 64, 116, 68, 116, -1, 2, -1);
      if (frame > 72) SetEffectPhase(2);
      break;
    }
    case 2:
      if (frame == 0) ScrollBack();
      if (frame > 7 && !IsCameraScrolling()) EndEffectRoutine();
      break;
    default: break;
  }
}

}  // namespace

void SetEffectPiece(int slot, int x, int y, int z, int bank, int animation, int mode) {
  // A piece of a bank that did not load would never end.
  if (bank >= 0 && bank < kEffectBankCount && animation >= SPR_GetAnimeCount(kEffectBankSlot + bank)) {
    ErrorPrint("effect bank %d has no animation %d\n", bank, animation);
    return;
  }
  SetEffectSprite2(slot, x, y, z, bank, animation);
  if (mode) SetEffectAnimeMode(slot, mode);
  SetEffectSpritePri(slot, kTop);
  SetEffectSpriteLayer(slot, kTop);
}

void SetEffectMoveZ(int first, int last, int slot, int dx, int dy, int dz) {
  if (MagicCast.frame < first || MagicCast.frame > last) return;
  if (slot < 0 || slot >= kEffectSpriteCount) {
    ErrorPrint("no effect slot %d\n", slot);
    return;
  }
  if (!EffectSprite[slot].used) {
    DebugPrint("effect slot %d is not in use\n", slot);
    return;
  }
  EffectSprite[slot].x += dx * 256;
  EffectSprite[slot].y += dy * 256;
  EffectSprite[slot].z += dz;
}

// When it returns 0, x and y are left as the caller set them.
int GetCastUnitScreenPos(int unit, int* x, int* y) {
  if (MagicCast.casterKind == kCasterMember || MagicCast.casterKind == kCasterAlly) {
    if (unit < 0 || unit >= kMonsterCount) return 0;
    GetMonsterScreenPos(unit, x, y);
    return 1;
  }
  if (unit < 0 || unit >= kFieldSlots || !FieldParty[unit].active) return 0;
  GetCharScreenPos(static_cast<int>(FieldParty[unit].character), x, y);
  return 1;
}

int HitGridUnit(int value, int* flash, int effect) {
  if (value <= 0) return 0;
  // The hit is added before the position is looked up: a unit without one still counts and still
  // uses up a flash number, it just shows no flash.
  AddMagicHit(value - 1);
  int x = 0, y = 0;
  if (GetCastUnitScreenPos(value - 1, &x, &y)) PlayHitEffect(*flash, x, y, 0, effect);
  *flash = (*flash + 1) % kFlashCount;
  return 1;
}

// The digits are the spell number plus one, times ten: spell 4 is 0050.
void MagicEffect0020() { Spell1(); }
void MagicEffect0050() { Spell4(); }
void MagicEffect0080() { Spell7(); }
void MagicEffect0110() { Spell10(); }
void MagicEffect0140() { Spell13(); }

}  // namespace kt
