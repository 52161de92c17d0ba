/*
 * Drives three large spells: a falling piece that strikes the cells around the caster, a strike
 * that may kill one target, and a beam that may kill the units in a line. Each frame an entry
 * point goes through Run, which refreshes the caster's screen position in State and then calls the
 * spell's phase machine. All three begin with Charge, which resets State, so nothing may be stored
 * there before it in frame 0. The killing spells turn defeat recording off before their attempts
 * and must finish through EndKilling, which turns it back on.
 */
#include "magic/spells_large.h"

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/display.h"
#include "engine/sound.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "magic/cast_streaks.h"
#include "magic/cast_target.h"
#include "magic/effect_helpers.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "magic/spells_around.h"
#include "magic/spells_place.h"
#include "maps/dungeon_renderer.h"
#include "maps/map_file.h"
#include "platform/system.h"

namespace kt {

int32_t LineTargetList[kLineTargetCount] = {};

namespace {

constexpr int kDeathRace = 8;
constexpr int kDrawLimit = 64;
constexpr int kLineCells = 6;
constexpr int kBeamSegments = 16;
constexpr int kBeamHead = 16;

// Shared by the three spells, which relies on only one of them running at a time; Charge clears it
// at the start.
struct LargeState {
  int power;
  int flash;
  int x, y;
  int nextEntry;  // spell 17
  int latch;      // bit 0 popups done, bit 1 the strike over
};

LargeState State = {};

using effect_helpers::Draw;
using effect_helpers::Once;
using effect_helpers::OnceOrRarely;

// Phase 0 of the three: the grey streaks, the tint base and the sounds from slot 5.
void Charge(const char* const* sounds, int count) {
  LargeState& s = State;
  if (MagicCast.frame == 0) {
    // This also wipes the position Run has just stored. That does no harm, because the position is
    // first used at the release, and Run writes it again every frame.
    s = {};
    s.power = GetMagicPowerLevel();
    SetBackBufferMode(2);
    SetCastStreakColours(MakeColor(128, 128, 128), MakeColor(248, 255, 248));
    SaveTintBase();
    SetTint(100, 100, 100);
    for (int i = 0; i < count; ++i)
      if (sounds[i]) LoadSoundSlot(5 + i, sounds[i]);
    PlaySoundSlot(5, 1);
  }
  RampEffectColor(1, 16, 100, 100, 100, -2, -2, -2);
  SpawnCastParticles();
}

// The charge's end: the main piece over the caster in the given mode, the charge sound stopped.
void ReleaseCharge(int mode) {
  SetEffectPiece(0, State.x, State.y, 16, 0, 0, mode);
  SetEffectPhase(1);
  StopSoundSlot(5);
  Once(6);
}

// The end of the instant-death spells: later kills record their defeats again.
void EndKilling() {
  // Recording was switched off when the attempts were prepared, so a way out of the spell that
  // missed this function would leave it off for later battles' kills.
  State.latch = 0;
  SetDefeatRecording(1);
  EndEffectRoutine();
}

// A kill attempt on a monster of the party's side's targets; a monster caster's units are
// walking-party slots, on which nothing is attempted.
void TryKill(int unit, int failAbove) {
  if (MagicCast.casterKind != kCasterMember && MagicCast.casterKind != kCasterAlly) return;
  if (unit < 0 || unit >= kMonsterCount || !Monsters[unit].active) {
    ErrorPrint("no monster %d to strike\n", unit);
    return;
  }
  const int kind = Monsters[unit].kindSlot;
  // A kind slot outside 0-4 has no entry in the table and counts as race 0, so it gets no immunity
  // by race.
  const int race = kind >= 0 && kind < 5 ? KindMonsterData[kind].race : 0;
  // The draw comes last and is made only when nothing else already prevents the kill. With draws
  // of 0-99, a failAbove of 90 lets 91-99 fail, 9 in 100, and 70 lets 29 in 100 fail.
  const bool fails = race == kDeathRace || IsBossBattle() || IsEventBattle() || Draw(100) > failAbove;
  DamageMonster(unit, -1, -1, 4, -1, fails ? 0 : 1);
}

void Spell15() {
  LargeState& s = State;
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0: {
      static const char* const kSounds[] = {"WAV\\105.wav", nullptr,          "WAV\\122.wav", "WAV\\001.wav",
                                            "WAV\\065b.wav", "WAV\\065b.wav", "WAV\\065b.wav", "WAV\\046.wav",
                                            "WAV\\046.wav",  "WAV\\046.wav"};
      if (frame == 0) {
        // Must run before the loads below: it sets s.power, which chooses the mag014 file.
        Charge(kSounds, 10);
        ScanTargetsAroundCaster();
        LoadEffect(0, "mag0160.msa");
        LoadEffect(1, "mag0161.msa");
        LoadEffect(2, "mag014%d.msa", s.power);
      } else {
        Charge(kSounds, 10);
      }
      if (frame >= 31) {
        // Starts 384 above the caster and sinks by 16 a frame in phase 1, a drop of 24 steps,
        // before the landed piece replaces it.
        SetEffectPiece(0, s.x, s.y - 384, 0, 0, 0, 0);
        SetEffectPhase(1);
        StopSoundSlot(5);
        Once(7);
      }
      break;
    }
    case 1:
      MoveEffectSprite(0, 0, 16);
      if (frame == 25) {
        FreeEffectSprites(0);
        SetEffectPiece(0, s.x, s.y + 16, 0, 0, 1, 0);
        SetEffectPhase(2);
        PlaySoundSlot(8, 1);
      }
      break;
    case 2:
      if (frame <= 47) {
        // Bit 3 of the frame flips the direction every eight frames, so the piece sways by one
        // step a frame and ends where it began after sixteen.
        MoveEffectSprite(0, 0, (frame & 8) ? 1 : -1);
        if (frame % 2 == 1) {
          const int slot = TakeDeadEffectSlot(1, 16);
          int x = 0, y = 0;
          bool found = false;
          // Positions in the column from 288 to 352 are drawn again, which keeps the middle of the
          // screen free. The limit bounds the loop, and if no position was found the piece is
          // skipped for this frame.
          for (int n = 0; n < kDrawLimit && !found; ++n) {
            x = Draw(640);
            y = 160 + Draw(320);
            found = x < 288 || x > 352;
          }
          const int bank = Draw(5) == 0 ? 2 : 1;
          if (slot >= 0 && found) {
            SetEffectPiece(slot, x, y, 0, bank, 0, 1);
            OnceOrRarely(9 + Draw(3), 4);
          }
        }
        OnceOrRarely(12 + Draw(3), 4);
        // The sweep frame equals the last frame of this branch, so the remaining cells are hit
        // before the main piece flies off from frame 48.
        HitCasterGridAtRandom(frame, 47, &s.flash, 10);
      } else if (frame <= 55) {
        OnceOrRarely(12 + Draw(3), 4);
        MoveEffectSprite(0, 0, -32);
      } else if (frame == 56) {
        FreeEffectSprites(0);
      }
      RampEffectColor(48, 64, 68, 68, 68, 2, 2, 2);
      // Waits for the tint ramp, which ends at frame 64, as well as for the sprites.
      if (!AnyEffectSpriteAlive(0, 15) && frame > 64) EndEffectRoutine();
      break;
    default: break;
  }
}

void Spell16() {
  LargeState& s = State;
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0: {
      static const char* const kSounds[] = {"WAV\\105.wav", "WAV\\104.wav", "WAV\\064.wav", "WAV\\010b.wav",
                                            "WAV\\030b.wav"};
      Charge(kSounds, 5);
      if (frame == 0) LoadEffect(0, "mag0170.msa");
      if (frame >= 31) ReleaseCharge(1);
      break;
    }
    case 1:
      if (frame == 12) Once(7);
      if (frame == 51) {
        SetEffectPiece(1, MagicCast.cursorX, MagicCast.cursorY, 16, 0, s.power + 1, 0);
        ResetDefeats();
        SetDefeatRecording(0);
        TryKill(FirstCastTarget(), 90);
        EnableDefeats(1);
        SetEffectPhase(2);
        PlaySoundSlot(8, 1);
        Once(9);
      }
      break;
    case 2:
      // Beside the display update's own: the popups run twice as fast here.
      UpdateDefeats();
      if (ArePopupsFinished()) s.latch |= 1;
      // The popups and the strike can end in either order; each latches its bit, and the phase
      // moves on at 1 + 2 = 3.
      if (WaitEffectAnimeEnd(1, 1, 0)) s.latch |= 2;
      if (s.latch == 3) SetEffectPhase(3);
      break;
    case 3:
      RampEffectColor(0, 16, 68, 68, 68, 2, 2, 2);
      if (frame > 16) EndKilling();
      break;
    default: break;
  }
}

// The beam along the facing up to the first wall.
void Beam(int facing) {
  const LargeState& s = State;
  const int dx = kDirDx[facing], dy = kDirDy[facing];
  SetEffectSprite2(kBeamHead, s.x + 32 * dx, s.y + 32 * dy + 1, 17, 0, facing + 9);
  if (facing <= 2 || facing >= 6) {
    SetEffectSpritePri(kBeamHead, 254);
    SetEffectSpriteLayer(kBeamHead, 254);
  }
  for (int i = 0; i < kBeamSegments; ++i) {
    const int px = s.x + dx * (16 * i + 48), py = s.y + dy * (16 * i + 48);
    int tx = 0, ty = 0;
    ScreenToTile(px - 15 * dx, py + 12, &tx, &ty);
    const bool wall = GetMapWallAttr(tx, ty) != 0;
    SetEffectSprite2(i, wall ? px - 4 * dx : px, wall ? py - 4 * dy : py, 16, 0, wall ? 20 : facing + 1);
    SetEffectSpritePri(i, 254);
    SetEffectSpriteLayer(i, 254);
    if (wall) break;
  }
  PlaySoundSlot(8, 1);
}

void Spell17() {
  LargeState& s = State;
  const int frame = MagicCast.frame;
  // The remainder of a negative number is negative in C++, so 8 is added before the second one: -1
  // becomes 7, a valid index for the direction tables.
  const int facing = ((MagicCast.casterFacing % 8) + 8) % 8;
  switch (MagicCast.phase) {
    case 0: {
      static const char* const kSounds[] = {"WAV\\105.wav",  "WAV\\104.wav",  "WAV\\064.wav",  "WAV\\058.wav",
                                            "WAV\\030b.wav", "WAV\\030b.wav", "WAV\\030b.wav", "WAV\\030b.wav",
                                            "WAV\\030b.wav", "WAV\\030b.wav"};
      Charge(kSounds, 10);
      if (frame == 0) {
        ScanTargetsInLine(facing, kLineCells);
        LoadEffect(0, "mag0180.msa");
        ResetDefeats();
        SetDefeatRecording(0);
      }
      if (frame >= 31) ReleaseCharge(0);
      break;
    }
    case 1:
      if (frame == 12) Once(7);
      // The beam takes over slot 0 for its first segment, so it may be drawn only once the release
      // piece there has ended.
      if (WaitEffectAnimeEnd(0, 3, 2)) Beam(facing);
      break;
    case 2:
      if (frame > 12) {
        s.nextEntry = kLineCells - 1;
        // Slots 0-5 are needed next for the strikes on the line's cells, so the whole beam is
        // cleared first.
        for (int slot = 0; slot <= kBeamHead; ++slot) FreeEffectSprites(slot);
        StopSoundSlot(8);
        SetEffectPhase(3);
      }
      break;
    case 3:
      if (frame % 4 != 0) break;
      // Works from the farthest cell inwards, one strike every fourth frame. Empty entries are
      // skipped without waiting: with only entries 4 and 1 filled, 4 is struck first and 1 four
      // frames later. The phase ends at the next turn that finds nothing left.
      for (; s.nextEntry >= 0; --s.nextEntry) {
        const int e = s.nextEntry;
        if (LineTargetList[e] <= 0) continue;
        const int unit = LineTargetList[e] - 1;
        SetEffectSpriteOnUnit(e, unit, 16, 0, s.power + 17);
        SetEffectAnimeMode(e, 1);
        SetEffectSpritePri(e, 255);
        SetEffectSpriteLayer(e, 255);
        TryKill(unit, 70);
        EnableDefeats(1);
        // Entries 0-5 map to sound slots 9-14, where the last six sounds of the list were loaded,
        // so strikes close together do not share a slot.
        Once(e + 9);
        --s.nextEntry;
        return;
      }
      SetEffectPhase(4);
      break;
    case 4:
      if (ArePopupsFinished()) {
        s.latch |= 1;
        SetEffectPhase(5);
      }
      break;
    case 5:
      RampEffectColor(0, 16, 68, 68, 68, 2, 2, 2);
      // Six slots, one for each cell of the line.
      if (!AnyEffectSpriteAlive(0, 5) && frame > 16) EndKilling();
      break;
    default: break;
  }
}

void Run(void (*routine)()) {
  GetCasterPos(&State.x, &State.y);
  routine();
}

}  // namespace

// Entry i stands for the cell i + 1 steps away and holds the unit plus 1, with 0 for nobody. The
// list is cleared before the arguments are checked, so a refused call leaves it empty and not with
// the last cast's targets. Caster kinds other than member and monster also leave it empty.
void ScanTargetsInLine(int direction, int count) {
  for (int32_t& e : LineTargetList) e = 0;
  if (direction < 0 || direction > 7 || count < 1 || count > kLineTargetCount) {
    ErrorPrint("no line of %d cells in direction %d\n", count, direction);
    return;
  }
  const int dx = kDirDx[direction], dy = kDirDy[direction];
  int x = 0, y = 0;
  if (MagicCast.casterKind == kCasterMember) {
    const CharacterRecord* c = FindCharacter(CastCharacter());
    if (!c) return;
    x = c->x;
    y = c->y;
    const bool boss = IsBossBattle() != 0;
    for (int i = 0; i < count; ++i) {
      // A cell is four map units wide: entry 2 looks 12 units from the caster along the direction.
      const int m = FindMonsterAtCell(-1, x + 4 * dx * (i + 1), y + 4 * dy * (i + 1));
      if (m < 0) continue;
      LineTargetList[i] = m + 1;
      // In a boss battle the first find ends the scan, so a monster that covers several of the
      // cells is listed only once.
      if (boss) break;
    }
  } else if (MagicCast.casterKind == kCasterMonster) {
    if (!GetMonsterPos(MagicCast.caster, &x, &y)) return;
    // Stored without adding 1, unlike the monster index above; Spell17 reads both alike, taking 1
    // off and treating 0 or less as empty.
    for (int i = 0; i < count; ++i) LineTargetList[i] = FindMemberAtCell(x + 4 * dx * (i + 1), y + 4 * dy * (i + 1));
  }
}

void MagicEffect0160() { Run(Spell15); }
void MagicEffect0170() { Run(Spell16); }
void MagicEffect0180() { Run(Spell17); }

}  // namespace kt
