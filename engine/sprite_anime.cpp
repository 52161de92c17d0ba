/*
 * Keeps the play state of sprite animations: which animation of which data slot each one plays,
 * where it stands, how far it has got and how its parts should look. SPR_SetSpriteAnime and
 * SPR_SetSpriteAnime2 define a record, and the field setters after them leave an undefined one
 * alone. The commands are not stepped here; these functions only set, copy or reset the position
 * that playback goes on from. Deleting or hiding a record also reaches the entries it owns in the
 * sprite table.
 */
#include "engine/sprite_anime.h"

#include "engine/anime.h"
#include "engine/sprite.h"
#include "engine/utils.h"

namespace kt {

SprAnime SprAnimes[kSprAnimeCount];

namespace {

bool ValidId(int id) { return id >= 0 && id < kSprAnimeCount; }

// The record when the id is in the table and defined, else null.
SprAnime* Defined(int id) { return ValidId(id) && SprAnimes[id].used ? &SprAnimes[id] : nullptr; }

// Goes back to the first command with no repeat open. The flags are not touched, so a caller that
// wants kAnimeFinished cleared has to do that itself.
void Restart(SprAnime& a) {
  a.tick = 0;
  a.commandIndex = 0;
  a.repeatDepth = 0;
}

// The range is tested first, so that a bad slot never indexes Animes.
bool SlotHoldsAnimes(int slot) { return slot >= 0 && slot < kAnimeSlotCount && Animes[slot].animeCount != 0; }

void Define(int id, int x, int y, int z, int slot, int anime) {
  SprAnime& a = SprAnimes[id];
  // Only a new record gets these defaults; defining an id again keeps its mode, brightness, layer
  // and part priorities.
  if (!a.used) {
    a.mode = 0;
    a.r = a.g = a.b = kNeutral;
    a.layer = kNeutral;
    for (uint8_t& p : a.pri) p = kNeutral;
  }
  a.used = 1;
  a.disp = 1;
  a.x = static_cast<int16_t>(x);
  a.y = static_cast<int16_t>(y);
  a.z = static_cast<int16_t>(z);
  a.dataSlot = static_cast<int16_t>(slot);
  a.animeNo = static_cast<int16_t>(anime);
  // Replaces the whole word, so an earlier finished, paused or double speed bit goes too.
  a.flags = kEndLoop;
  Restart(a);
  // Claims all sixteen parts, so a delete that comes before this count changes covers every sprite
  // the record can own.
  a.spriteCount = kSprAnimeParts;
}

// The play state of the source, with its flags, or with full its mode and brightness instead.
// An undefined source leaves the target undefined (its sprites stay).
void Copy(int id, int source, bool full) {
  if (!ValidId(id) || !ValidId(source)) return;
  const SprAnime& from = SprAnimes[source];
  SprAnime& to = SprAnimes[id];
  if (!from.used) {
    to.used = 0;
    return;
  }
  to.used = 1;
  to.disp = from.disp;
  to.x = from.x;
  to.y = from.y;
  to.z = from.z;
  to.dataSlot = from.dataSlot;
  to.animeNo = from.animeNo;
  to.tick = from.tick;
  to.commandIndex = from.commandIndex;
  to.repeatDepth = from.repeatDepth;
  // The open repeats go along with the command position, so that the copy can leave them at the
  // same points as the source.
  for (int i = 0; i < kRepeatDepth; ++i) {
    to.repeatReturn[i] = from.repeatReturn[i];
    to.repeatCount[i] = from.repeatCount[i];
  }
  to.spriteCount = from.spriteCount;
  // A full copy leaves the target its own flags, and so its own end action and speed. Layer and
  // part priorities are copied in neither case.
  if (full) {
    to.mode = from.mode;
    to.r = from.r;
    to.g = from.g;
    to.b = from.b;
  } else {
    to.flags = from.flags;
  }
}

}  // namespace

// Missing data and a double definition are only reported; the record is defined regardless.
void SPR_SetSpriteAnime2(int id, int x, int y, int z, int slot, int anime) {
  if (!ValidId(id)) return;
  if (!SlotHoldsAnimes(slot)) ErrorPrint("アニメ―ションデ―タがロ―ドされていません。(id%d)", id);
  if (SprAnimes[id].used) ErrorPrint("アニメ―ションスプライトの二重定義です。(SPR_SetSpriteAnime2:%d)", id);
  Define(id, x, y, z, slot, anime);
}

void SPR_SetSpriteAnime(int id, int x, int y, int slot, int anime) {
  if (!ValidId(id)) return;
  if (!SlotHoldsAnimes(slot)) ErrorPrint("アニメ―ションデ―タがロ―ドされていません。(id%d)", id);
  // Read before Define sets used: a redefinition keeps its z, while a new record gets 0.
  const bool defined = SprAnimes[id].used != 0;
  if (defined) ErrorPrint("アニメ―ションスプライトの二重定義です。(SPR_SetSpriteAnime:%d)", id);
  Define(id, x, y, defined ? SprAnimes[id].z : 0, slot, anime);
}

void SPR_DeleteSpriteAnime(int id) {
  SprAnime* a = Defined(id);
  if (!a) return;
  a->used = 0;
  // Clearing used leaves spriteCount intact, so it can still be read here. With all 16 parts, id 3
  // covers sprites 48 to 63, and the last id, 1023, ends at 16383, just below kFirstDirectSprite.
  for (int k = 0, n = PartSpriteCount(*a); k < n; ++k) SPR_DeleteSprite(id * kSprAnimeParts + k);
}

void SPR_ChangeSpriteAnime2(int id, int x, int y, int z, int anime) {
  SprAnime* a = Defined(id);
  if (!a) return;
  a->z = static_cast<int16_t>(z);
  SPR_ChangeSpriteAnime(id, x, y, anime);
}

// Repeating the call with the same number only moves the animation and lets it play on; a
// different number starts it from the beginning.
void SPR_ChangeSpriteAnime(int id, int x, int y, int anime) {
  SprAnime* a = Defined(id);
  if (!a) return;
  a->x = static_cast<int16_t>(x);
  a->y = static_cast<int16_t>(y);
  // Has to come before animeNo is assigned, or no change would ever be seen. The cast matches the
  // 16 bits that are stored.
  if (a->animeNo != static_cast<int16_t>(anime)) {
    Restart(*a);
    a->flags &= static_cast<uint16_t>(~kAnimeFinished);
  }
  a->animeNo = static_cast<int16_t>(anime);
}

void SPR_SetSpriteAnimePos(int id, int x, int y, int z) {
  SprAnime* a = Defined(id);
  if (!a) return;
  a->x = static_cast<int16_t>(x);
  a->y = static_cast<int16_t>(y);
  a->z = static_cast<int16_t>(z);
}

void SPR_GetSpriteAnime(int id, int* x, int* y, int* anime) {
  const SprAnime* a = Defined(id);
  if (!a) return;
  if (x) *x = a->x;
  if (y) *y = a->y;
  if (anime) *anime = a->animeNo;
}

void SPR_GetSpriteAnime2(int id, int* x, int* y, int* z, int* anime) {
  const SprAnime* a = Defined(id);
  if (!a) return;
  if (z) *z = a->z;
  SPR_GetSpriteAnime(id, x, y, anime);
}

// Overwrites every bit: passing kEndHold alone also clears double speed, finished and paused.
void SPR_SetSpriteAnimeFlags(int id, int flags) {
  if (SprAnime* a = Defined(id)) a->flags = static_cast<uint16_t>(flags);
}

void SPR_GetSpriteAnimeFlags(int id, int* flags) {
  if (const SprAnime* a = Defined(id); a && flags) *flags = a->flags;
}

void SPR_SetSpriteAnimeDoubleSpeed(int id, int on) {
  SprAnime* a = Defined(id);
  if (!a) return;
  if (on)
    a->flags |= kAnimeDoubleSpeed;
  else
    a->flags &= static_cast<uint16_t>(~kAnimeDoubleSpeed);
}

int SPR_GetSpriteAnimeNo(int id) {
  const SprAnime* a = Defined(id);
  return a ? a->animeNo : -1;
}

void SPR_CopySpriteAnime(int id, int source) { Copy(id, source, false); }

void SPR_CopySpriteAnimeFull(int id, int source) { Copy(id, source, true); }

void SPR_SetSpriteAnimePri(int id, int pri) {
  if (SprAnime* a = Defined(id))
    for (uint8_t& p : a->pri) p = static_cast<uint8_t>(pri);
}

void SPR_SetSpriteAnimePartPri(int id, int part, int pri) {
  SprAnime* a = Defined(id);
  if (a && part >= 0 && part < kSprAnimeParts) a->pri[part] = static_cast<uint8_t>(pri);
}

void SPR_SetSpriteAnimeLayer(int id, int layer) {
  if (SprAnime* a = Defined(id)) a->layer = static_cast<uint8_t>(layer);
}

// Gives -1 for an undefined record, whereas SPR_GetSpriteLayer gives 0 for an id outside its
// table.
int SPR_GetSpriteAnimeLayer(int id) {
  const SprAnime* a = Defined(id);
  return a ? a->layer : -1;
}

// Both brightness setters report an undefined id, while the pri and layer setters ignore it
// silently.
void SPR_SetSpriteAnimeBright(int id, int value) {
  SprAnime* a = Defined(id);
  if (!a) {
    ErrorPrint("スプライトアニメ―ションが未定義です。(SPR_SetSpriteAnimeBright:%d)\n", id);
    return;
  }
  a->r = a->g = a->b = static_cast<uint8_t>(value);
}

void SPR_SetSpriteAnimeBright2(int id, int r, int g, int b) {
  SprAnime* a = Defined(id);
  if (!a) {
    ErrorPrint("スプライトアニメ―ションが未定義です。(SPR_SetSpriteAnimeBright2:%d)\n", id);
    return;
  }
  a->r = static_cast<uint8_t>(r);
  a->g = static_cast<uint8_t>(g);
  a->b = static_cast<uint8_t>(b);
}

void SPR_RestartSpriteAnime(int id) {
  SprAnime* a = Defined(id);
  if (!a) return;
  Restart(*a);
  a->flags &= static_cast<uint16_t>(~kAnimeFinished);
}

// Restarts even when the number stays the same, unlike SPR_ChangeSpriteAnime, and takes all flags
// from the caller.
void SPR_SetSpriteAnimeNo(int id, int anime, int flags) {
  SprAnime* a = Defined(id);
  if (!a) return;
  a->animeNo = static_cast<int16_t>(anime);
  a->flags = static_cast<uint16_t>(flags);
  Restart(*a);
}

// animeNo is kept, so the same number is then looked up in the new slot. Setting the current slot
// again does not disturb playback.
void SPR_SetSpriteAnimeData(int id, int slot) {
  SprAnime* a = Defined(id);
  if (!a) return;
  if (a->dataSlot != static_cast<int16_t>(slot)) Restart(*a);
  a->dataSlot = static_cast<int16_t>(slot);
}

void SPR_SetSpriteAnimeMode(int id, int mode) {
  if (SprAnime* a = Defined(id)) a->mode = static_cast<int16_t>(mode);
}

// Makes kSprScaled the only mode bit, so flips or blending set earlier are dropped. A scale of 384
// stands for 1.5.
void SPR_SetSpriteAnimeScale(int id, int scaleX, int scaleY) {
  SprAnime* a = Defined(id);
  if (!a) return;
  a->mode = kSprScaled;
  a->scaleX = scaleX;
  a->scaleY = scaleY;
}

// A record with disp 0 is not stepped, so its sprites would keep their old disp; it is therefore
// passed to all sixteen at once.
void SPR_SetSpriteAnimeDisp(int id, int disp) {
  SprAnime* a = Defined(id);
  if (!a) return;
  a->disp = static_cast<uint16_t>(disp);
  for (int k = 0; k < kSprAnimeParts; ++k) SPR_SetSpriteDisp(id * kSprAnimeParts + k, disp);
}

int SPR_IsSpriteAnimeFinished(int id) {
  const SprAnime* a = Defined(id);
  return a && (a->flags & kAnimeFinished) ? 1 : 0;
}

// Depends on the command now being shown, so the count can change as the animation plays.
int SPR_GetSpriteAnimePartCount(int id) {
  const SprAnime* a = Defined(id);
  return a ? SPR_GetAnimeCommandPartCount(a->dataSlot, a->animeNo, a->commandIndex) : 0;
}

// Part 2 of animation 5 is sprite 82. The part is checked against the limit of 16, not against the
// parts now shown.
int SPR_GetSpriteAnimeSpriteId(int id, int part) {
  return Defined(id) && part >= 0 && part < kSprAnimeParts ? id * kSprAnimeParts + part : -1;
}

int SPR_GetSpriteAnimeIndex(int id) {
  const SprAnime* a = Defined(id);
  return a ? a->commandIndex : -1;
}

int SPR_GetSpriteAnimeLength(int id) {
  const SprAnime* a = Defined(id);
  return a ? SPR_GetAnimeLength(a->dataSlot, a->animeNo) : 0;
}

// Checks only the range, so after a delete it still gives the last tick.
int SPR_GetSpriteAnimeTick(int id) { return ValidId(id) ? SprAnimes[id].tick : 0; }

int SPR_GetSpriteAnimeTag(int id) {
  if (!ValidId(id)) return 0;
  const SprAnime& a = SprAnimes[id];
  return SPR_GetAnimeCommandTag(a.dataSlot, a.animeNo, a.commandIndex);
}

// Takes only the data slot from the record; the animation asked about may differ from the one
// playing.
int SPR_GetSpriteAnimeCommandCount(int id, int anime) {
  return ValidId(id) ? SPR_GetAnimeCommandCount(SprAnimes[id].dataSlot, anime) : 0;
}

}  // namespace kt
