/*
 * Keeps the table of effect sprites that a spell's routine places, moves and frees, and turns what
 * those sprites touch into hits. A routine loads its banks, puts sprites into free slots and then
 * moves them in the table alone; FlushEffectSprites hands the positions to the sprite animations
 * afterwards. Timing comes from MagicCast.frame, which restarts with a new phase, so the calls
 * that take a frame or a frame range suit a routine that repeats them every frame. Phase and state
 * changes are only left as requests in MagicCast, for magic_cast.cpp to apply.
 */
#include "magic/effect_sprites.h"

#include <cstdarg>
#include <cstdio>

#include "battle/combat_fx.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "engine/anime.h"
#include "engine/sound.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/cast_results.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "maps/map_file.h"

namespace kt {

EffectSpriteRecord EffectSprite[kEffectSpriteCount] = {};
int32_t EffectGraphicCount = 0;
int32_t MagicHitCounter = 0;

namespace {

constexpr int kEffectLayer = 128;
// The slots whose overlong animation wait has been reported.
bool EffectWaitReported[kEffectSpriteCount] = {};

constexpr int kEffectPri = 255;

bool ValidSlot(int slot) {
  if (slot >= 0 && slot < kEffectSpriteCount) return true;
  ErrorPrint("no effect slot %d\n", slot);
  return false;
}

// A slot in use, or a report.
EffectSpriteRecord* UsedSlot(int slot) {
  if (!ValidSlot(slot)) return nullptr;
  if (!EffectSprite[slot].used) {
    DebugPrint("effect slot %d is not in use\n", slot);
    return nullptr;
  }
  return &EffectSprite[slot];
}

// The caster is a party member (kinds 0 and 2), not a monster.
bool PartyCaster() { return (MagicCast.casterKind & 1) == 0; }
// Caster kinds 1 and 2 strike the party, 0 and 3 the monsters.
bool TargetsParty() { return MagicCast.casterKind == kCasterMonster || MagicCast.casterKind == kCasterMemberOnParty; }

// The walking member's character of a walking-party slot, -1 none.
int WalkerCharacter(int slot) {
  if (slot < 0 || slot >= kFieldSlots || !FieldParty[slot].active) return -1;
  return static_cast<int>(FieldParty[slot].character);
}

// The tile under a slot's sprite.
void SlotTile(const EffectSpriteRecord& e, int* tx, int* ty) { ScreenToTile(e.x >> 8, e.y >> 8, tx, ty); }

// The animation stands on a final stop that follows a show of two ticks or more: its last frame
// shows (held, or for one step before a loop starts again), but the interpreter never raises
// the finished flag for it.
bool HoldsFinalStop(int id) {
  const SprAnime& a = SprAnimes[id];
  if (!a.used) return false;
  int n = 0;
  const MsaCommand* c = AnimeCommands(a.dataSlot, a.animeNo, &n);
  if (!c || n < 1 || a.commandIndex != n - 1) return false;
  const MsaCommand& last = c[n - 1];
  // Example: with two commands, a last stop of argument 1 after a command of argument 5 counts
  // once commandIndex is 1. With a last stop of argument 2 or more the answer is false, and the
  // wait relies on the finished flag alone.
  if ((last.op != kOpStop && last.op != kOpStop2) || last.arg >= 2) return false;
  return n == 1 || c[n - 2].arg >= 2;
}

}  // namespace

int LoadEffect(int bank, const char* format, ...) {
  if (bank < 0 || bank >= kEffectBankCount || !format) {
    ErrorPrint("no effect bank %d\n", bank);
    return 0;
  }
  char name[kEffectNameMax + 1];
  va_list args;
  va_start(args, format);
  // vsnprintf answers the length the whole name would need, so a cut name shows up as a length
  // above kEffectNameMax and is refused rather than looked up truncated.
  const int length = std::vsnprintf(name, sizeof name, format, args);
  va_end(args);
  if (length < 0 || length > kEffectNameMax) {
    ErrorPrint("effect file name longer than %d characters\n", kEffectNameMax);
    return 0;
  }
  // Banks are packed one behind the other: after a bank of 100 entries the next starts at 3712 +
  // 100 = 3812. A failed load leaves the count alone, so the next one tries the same place.
  const int first = kEffectFirstGraphic + EffectGraphicCount;
  const int n = SPR_LoadMsa("grpdata.pac", name, kEffectBankSlot + bank, first, kEffectGraphicEnd);
  if (n <= 0) {
    ErrorPrint("effect bank %d: %s not loaded (entries %d-%d free)\n", bank, name, first, kEffectGraphicEnd - 1);
    return 0;
  }
  EffectGraphicCount += n;
  return n;
}

void SetEffectSprite2(int slot, int x, int y, int z, int bank, int animation) {
  if (!ValidSlot(slot)) return;
  if (bank < 0 || bank >= kEffectBankCount) {
    ErrorPrint("no effect bank %d\n", bank);
    return;
  }
  EffectSpriteRecord& e = EffectSprite[slot];
  // A used slot is refused, not replaced, so a routine must free it before placing another sprite
  // there.
  if (e.used) {
    ErrorPrint("effect slot %d is already in use\n", slot);
    return;
  }
  // Only x and y are scaled by 256; z stays in pixels. An x of 160 is stored as 40960.
  e = {1, x * 256, y * 256, z, animation};
  const int id = kEffectSpriteAnime + slot;
  SPR_SetSpriteAnime2(id, x, y, z, kEffectBankSlot + bank, animation);
  SPR_SetSpriteAnimePri(id, kEffectPri);
}

void SetEffectSprite2OnFrame(int frame, int slot, int x, int y, int z, int bank, int animation) {
  if (frame == MagicCast.frame) SetEffectSprite2(slot, x, y, z, bank, animation);
}

void SetEffectSpriteOnUnit(int slot, int unit, int z, int bank, int animation) {
  const MagicRecord* r = GetMagicRecord(MagicCast.spell);
  // Without a record the spell counts as type 2, one that aims at the opposing side.
  const int type = r ? r->targetType : 2;
  const bool ownSide = type == 1 || type == 5 || type == 6 || type == 8;
  // The opposing side is the party for kinds 1 and 2 and the monsters for kinds 0 and 3. The own
  // side is the party only for a member's cast: an allied monster's own-side targets are
  // monsters, as its heals, cures and raisings take them.
  const bool onParty = ownSide ? MagicCast.casterKind == kCasterMember : TargetsParty();
  int x = 0, y = 0;
  // The meaning of unit follows the side: a walking-party slot for the party, a monster index
  // otherwise.
  if (onParty) {
    const int c = WalkerCharacter(unit);
    if (c < 0) {
      ErrorPrint("effect on walking slot %d, which is empty\n", unit);
      return;
    }
    GetCharScreenPos(c, &x, &y);
  } else {
    if (unit < 0 || unit >= kMonsterCount) {
      ErrorPrint("effect on monster %d\n", unit);
      return;
    }
    GetMonsterScreenPos(unit, &x, &y);
  }
  SetEffectSprite2(slot, x, y, z, bank, animation);
}

void DeleteEffectSprite(int frame, int slot) {
  // On any other frame this returns before the slot is looked at, so repeated calls report
  // nothing.
  if (frame != MagicCast.frame) return;
  EffectSpriteRecord* e = UsedSlot(slot);
  if (!e) return;
  e->used = 0;
  SPR_DeleteSpriteAnime(kEffectSpriteAnime + slot);
}

void SetEffectAnimeMode(int slot, int flags) {
  if (UsedSlot(slot)) SPR_SetSpriteAnimeFlags(kEffectSpriteAnime + slot, flags);
}

void ForgetEffectWaitReports() {
  for (bool& r : EffectWaitReported) r = false;
}

int WaitEffectAnimeEnd(int slot, int options, int phase) {
  // A slot that cannot hold a sprite has nothing to wait for.
  if (!ValidSlot(slot)) return 1;
  const int id = kEffectSpriteAnime + slot;
  if (!IsSpriteAnimeDone(id) && !HoldsFinalStop(id)) {
    // The frame count restarts with each phase, so the bound is per phase: at frame 899 the answer
    // is still 0, at 900 the wait counts as over.
    if (MagicCast.frame < kEffectWaitFrames) return 0;
    // The routines poll every frame: one report a slot until the cast's sprites are freed.
    if (!EffectWaitReported[slot])
      ErrorPrint("spell %d: the animation of effect slot %d has not ended after %d frames: the wait ends\n",
                 MagicCast.spell, slot, kEffectWaitFrames);
    EffectWaitReported[slot] = true;
  }
  // The test for use keeps FreeEffectSprites from reporting a slot that was already freed.
  if ((options & 1) && EffectSprite[slot].used) FreeEffectSprites(slot);
  if (options & 2) SetEffectPhase(phase);
  return 1;
}

int EffectSpriteExists(int slot) {
  if (slot < 0 || slot >= kEffectSpriteCount) return 0;
  // This asks the sprite engine, not the table: once an animation has deleted itself the answer is
  // 0 although the slot can still be marked used, and it then still has to be freed before
  // SetEffectSprite2 accepts it.
  return SPR_GetSpriteAnimeSpriteId(kEffectSpriteAnime + slot, 0) >= 0 ? 1 : 0;
}

int IsEffectSpriteAlive(int slot) { return EffectSpriteExists(slot); }

bool AnyEffectSpriteAlive(int first, int last) {
  for (int s = first; s <= last; ++s)
    if (IsEffectSpriteAlive(s)) return true;
  return false;
}

void SetEffectPos(int slot, int x, int y) {
  if (EffectSpriteRecord* e = UsedSlot(slot)) {
    e->x = x * 256;
    e->y = y * 256;
  }
}

void SetEffectPos2(int slot, int x, int y, int z) {
  if (EffectSpriteRecord* e = UsedSlot(slot)) {
    e->x = x * 256;
    e->y = y * 256;
    e->z = z;
  }
}

// The answer is in 1/256 pixels while SetEffectPos takes whole pixels, so shift it right by 8
// before passing it back. Nothing is written when the slot is not in use.
void GetEffectPos(int slot, int* x, int* y) {
  if (const EffectSpriteRecord* e = UsedSlot(slot)) {
    if (x) *x = e->x;
    if (y) *y = e->y;
  }
}

void MoveEffectSprite(int slot, int dx, int dy) {
  if (EffectSpriteRecord* e = UsedSlot(slot)) {
    e->x += dx * 256;
    e->y += dy * 256;
  }
}

void SetEffectMove(int from, int to, int slot, int dx, int dy) {
  // Both ends count: from 3 to 5 with dx 2, called each frame, moves the sprite 6 pixels.
  if (from <= MagicCast.frame && MagicCast.frame <= to) MoveEffectSprite(slot, dx, dy);
}

void SetEffectSpritePri(int slot, int pri) {
  if (UsedSlot(slot)) SPR_SetSpriteAnimePri(kEffectSpriteAnime + slot, pri);
}

void SetEffectSpriteLayer(int slot, int layer) {
  if (UsedSlot(slot)) SPR_SetSpriteAnimeLayer(kEffectSpriteAnime + slot, layer);
}

void FlushEffectSprites() {
  for (int n = 0; n < kEffectSpriteCount; ++n) {
    const EffectSpriteRecord& e = EffectSprite[n];
    // Shifting by 8 drops the fraction towards minus infinity, so a position just left of the
    // screen edge, such as -1, shows at pixel -1 and not at 0.
    if (e.used) SPR_ChangeSpriteAnime2(kEffectSpriteAnime + n, e.x >> 8, e.y >> 8, e.z, e.animation);
  }
}

void SetEffectPhase(int phase) {
  // The running phase does not change here; ApplyMagicStateRequest takes the request over and sets
  // the frame to 0. A second request before that replaces the first.
  MagicCast.phaseRequested = 1;
  MagicCast.requestedPhase = static_cast<uint8_t>(phase);
}

void GetCasterPos(int* x, int* y) {
  if (PartyCaster())
    GetCharScreenPos(CastCharacter(), x, y);
  else
    GetMonsterScreenPos(MagicCast.caster, x, y);
}

int GetEffectHitUnit(int slot) {
  const EffectSpriteRecord* e = UsedSlot(slot);
  if (!e) return -1;
  int tx = 0, ty = 0;
  SlotTile(*e, &tx, &ty);
  // The finders answer an index plus one with 0 for nobody, hence the - 1 here and below.
  if (TargetsParty()) return FindMemberAtCell(tx, ty) - 1;
  const int m = FindMonsterAt(tx, ty) - 1;
  // An allied monster strikes other monsters, so its own effect must not count as hitting itself
  // as it passes over it.
  if (MagicCast.casterKind == kCasterAlly && m == MagicCast.caster) return -1;
  return m;
}

int GetEffectHitWall(int slot) {
  const EffectSpriteRecord* e = UsedSlot(slot);
  if (!e) return 0;
  int tx = 0, ty = 0;
  SlotTile(*e, &tx, &ty);
  return GetMapWallAttr(tx, ty);
}

// Registers one hit and applies its damage at once. Party hits need three different indexes: the
// walking slot for DamageFieldMember, the roster slot for CalcMagicDamage and the character for
// the number shown.
void AddMagicHit(int unit) {
  const int kind = MagicCast.casterKind;
  const bool onParty = TargetsParty();
  int character = -1, rosterSlot = -1;
  if (onParty) {
    character = WalkerCharacter(unit);
    if (character < 0) {
      ErrorPrint("a spell hit on walking slot %d, which is empty\n", unit);
      return;
    }
    rosterSlot = static_cast<int>(FieldParty[unit].rosterSlot);
  } else if (unit < 0 || unit >= kMonsterCount) {
    ErrorPrint("a spell hit on monster %d\n", unit);
    return;
  }
  MagicNumberRecord* number = nullptr;
  for (MagicNumberRecord& n : MagicNumber)
    if (!n.used) {
      number = &n;
      break;
    }
  // Damage is calculated and dealt only together with a free number record; the hit counter goes
  // up either way.
  if (number) {
    const int d = CalcMagicDamage(kind, MagicCast.caster, MagicCast.spell, onParty ? rosterSlot : unit);
    *number = {};
    number->used = 1;
    number->style = 0;
    number->unit = onParty ? character : unit;
    number->side = static_cast<uint8_t>(MagicHitCounter & 1);
    number->height = 8;
    number->value = d;
    if (onParty)
      DamageFieldMember(unit, d);
    else
      HurtMonsterFrom(unit, d, MagicCast.casterFacing);
  }
  ++MagicHitCounter;
}

int GetMagicPowerLevel() {
  const int spell = MagicCast.spell;
  if (spell >= kElementGroupSpells) return 0;
  const bool party = PartyCaster();
  const int a = GetRawElementAffinity(party ? kWhoCharacter : kWhoMonster, MagicCast.caster, spell);
  // Affinity gives the base level: 4999 is 0, 5000 is 1 and 8000 is 2.
  int level = a < 5000 ? 0 : a < 8000 ? 1 : 2;
  int v = 0;
  if (party) {
    if (const CharacterRecord* c = FindCharacter(CastCharacter())) v = c->stats.magicBonus;
  } else if (MagicCast.caster >= 0 && MagicCast.caster < kMonsterCount) {
    v = Monsters[MagicCast.caster].stats.magic;
  }
  // The caster's magic lifts the level: up to 256 changes nothing, 257 to 400 adds one with a cap
  // of 2, and 401 or more gives 2 whatever the affinity. Affinity 6000 with magic 300 goes from 1
  // to 2.
  if (v >= 401)
    level = 2;
  else if (v > 256)
    level = level + 1 > 2 ? 2 : level + 1;
  return level;
}

void RampEffectColor(int from, int to, int r0, int g0, int b0, int dr, int dg, int db) {
  const int frame = MagicCast.frame;
  // Unlike SetEffectMove, the end frame is excluded: from 10 to 20 with r0 100 and dr -5, red is
  // 100 at frame 10 and 55 at frame 19, and 50 is never set.
  if (frame < from || frame >= to) return;
  const int t = frame - from;
  SetTint(r0 + dr * t, g0 + dg * t, b0 + db * t);
  ApplyScreenTint();
}

void EndEffectRoutine() {
  FreeEffectSprites(-1);
  SetTint(100, 100, 100);
  // This is only a request, so the cast stays in its effect state until the next
  // ApplyMagicStateRequest.
  SetCastState(kCastResults);
  for (int s = kEffectSoundFirst; s <= kEffectSoundLast; ++s) FreeSoundSlot(s);
}

}  // namespace kt
