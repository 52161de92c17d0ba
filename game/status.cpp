/*
 * Packs the status conditions of characters and monsters into small bit fields of each unit's
 * StatusBlock and keeps the icons over the units in step with them. The kFields table decides
 * where an id lies, how a value is encoded and how it counts down; SetStatus, GetStatus and the
 * tick functions find a row there and go through Raw and SetRaw. Writing ids 200-207 leads on to
 * ShowStatusIcon or ExpireStatus, which read the fields again, so a field has to be stored before
 * its icon is touched. TickStatusTurns counts fields down directly, without SetStatus, and calls
 * ExpireStatus when an icon status runs out.
 */
#include "game/status.h"

#include <cstdint>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"

namespace kt {

namespace {

// How SetStatus stores a value.
enum class Store : uint8_t {
  Bit,     // value & 1
  Signed,  // sign and duration: (value & 1) x 16 + (extra & 15)
  Nine,    // (value x 4 + extra) & 15; bits 0-1 the duration
  Twelve,  // (value x 32 + extra) & 63
  Fifty,   // (value x 16 + extra) & 31: unlike a sign and duration, extra may carry into bit 4
  Value,   // value, masked to the field
  Byte,    // value x 32 + extra, the whole status byte
  Extra,   // extra, masked to the field
  Clear,   // nothing but 0
  Times,   // (value x factor) & 63
  Stance,  // the stance mask
};

// How a field counts down in a turn.
enum class Count : uint8_t {
  None,
  // With duration 3, a clear sign runs 3, 2, 1, 0 and ends after three turns; a set sign runs 19,
  // 18, 17, 16, 0 and ends after four.
  Signed,     // sign clear: the duration runs out; sign set: cleared when it passes to 15
  LowFour,    // bits 0-3 run out, then the field is cleared
  // Value 1 with duration 3 is stored as 7, falls to 5 in the first turn and is cleared in the
  // second, when 4 has no duration bits left.
  Nine,       // twice a turn, bits 0-1
  Decrement,  // loses 1 until 0
  Byte,       // bits 0-4 of the status byte run out, then the byte is cleared
  SixBit,     // bits 0-4 run out, then the field is cleared and its icon ended
  Party,      // on character 0 for the whole party
  Special,    // status 900
};

constexpr int8_t kByte = -1;  // the field is a status byte; shift is the byte's index

// Rows that share a word must not overlap: ids 2 and 3, for example, take bits 2-6 and 7-11 of
// word 0.
struct StatusField {
  int16_t id;
  int8_t word;  // 0-5, or kByte
  uint8_t shift;
  uint8_t width;
  Store store;
  Count count;
  // The product holds bit 5 and a duration: 52 is 32 + 20, so value 1 lasts twenty turns, while 42
  // gives ten and 47 gives fifteen.
  uint8_t factor;  // Store::Times
};

constexpr StatusField kFields[] = {
    {0, 0, 0, 1, Store::Bit, Count::None, 0},
    {1, 0, 1, 1, Store::Bit, Count::None, 0},
    {2, 0, 2, 5, Store::Signed, Count::Signed, 0},
    {3, 0, 7, 5, Store::Signed, Count::Signed, 0},
    {4, 0, 12, 5, Store::Signed, Count::Signed, 0},
    {5, 0, 17, 5, Store::Signed, Count::Signed, 0},
    {6, 0, 22, 5, Store::Signed, Count::Signed, 0},
    {7, 0, 27, 1, Store::Bit, Count::None, 0},
    {8, 0, 28, 1, Store::Bit, Count::None, 0},
    {9, 1, 0, 4, Store::Nine, Count::Nine, 0},
    {11, 1, 4, 5, Store::Signed, Count::LowFour, 0},
    {12, 1, 9, 6, Store::Twelve, Count::None, 0},
    {13, 1, 15, 4, Store::Value, Count::Decrement, 0},
    {14, 1, 19, 4, Store::Value, Count::Decrement, 0},
    {15, 1, 23, 4, Store::Value, Count::Decrement, 0},
    {16, kByte, 4, 8, Store::Byte, Count::Byte, 0},
    {17, kByte, 12, 8, Store::Byte, Count::None, 0},
    {18, 2, 4, 1, Store::Bit, Count::None, 0},
    {19, 2, 5, 1, Store::Bit, Count::None, 0},
    {20, 2, 6, 4, Store::Extra, Count::None, 0},
    {21, 2, 10, 2, Store::Extra, Count::None, 0},
    {30, 2, 12, 5, Store::Signed, Count::Party, 0},
    {31, 2, 17, 5, Store::Signed, Count::Party, 0},
    {32, 2, 22, 5, Store::Signed, Count::Party, 0},
    {50, 2, 27, 5, Store::Fifty, Count::LowFour, 0},
    {51, 3, 0, 5, Store::Signed, Count::LowFour, 0},
    {100, 3, 5, 4, Store::Value, Count::None, 0},
    {101, 3, 9, 4, Store::Value, Count::None, 0},
    {150, 3, 13, 5, Store::Clear, Count::None, 0},
    {151, 3, 18, 5, Store::Clear, Count::None, 0},
    {200, 3, 23, 1, Store::Bit, Count::None, 0},
    {201, 3, 24, 6, Store::Times, Count::SixBit, 52},
    {202, 4, 0, 6, Store::Times, Count::SixBit, 42},
    {203, 4, 6, 6, Store::Times, Count::SixBit, 47},
    {204, 4, 12, 1, Store::Bit, Count::None, 0},
    {205, 4, 13, 1, Store::Bit, Count::None, 0},
    {206, 4, 14, 1, Store::Bit, Count::None, 0},
    {207, 4, 15, 1, Store::Bit, Count::None, 0},
    {208, 4, 16, 1, Store::Bit, Count::None, 0},
    {1000, 4, 17, 8, Store::Value, Count::None, 0},
    {1001, 5, 0, 8, Store::Value, Count::None, 0},
    {1005, 5, 8, 4, Store::Value, Count::None, 0},
    {900, 5, 12, 5, Store::Signed, Count::Special, 0},
    {9998, 5, 22, 1, Store::Bit, Count::None, 0},
    {9999, 5, 23, 8, Store::Stance, Count::None, 0},
};

// Null for an unknown id. Callers that pass a fixed id dereference the result without a test, so
// the rows they name must stay in the table.
const StatusField* FindField(int id) {
  for (const StatusField& f : kFields)
    if (f.id == id) return &f;
  return nullptr;
}

uint32_t Mask(const StatusField& f) { return (1u << f.width) - 1; }

uint32_t Raw(const StatusBlock& b, const StatusField& f) {
  if (f.word == kByte) return b.bytes[f.shift];
  return (b.words[f.word] >> f.shift) & Mask(f);
}

// A word field masks the value before merging it, so an oversized value loses its high bits and
// the neighbouring fields keep theirs.
void SetRaw(StatusBlock& b, const StatusField& f, uint32_t v) {
  if (f.word == kByte) {
    b.bytes[f.shift] = static_cast<uint8_t>(v);
    return;
  }
  uint32_t& w = b.words[f.word];
  w = (w & ~(Mask(f) << f.shift)) | ((v & Mask(f)) << f.shift);
}

// Null for an unknown character, a monster index out of range or any other who; the callers then
// do nothing. An inactive monster still has its block.
StatusBlock* StatusOf(int who, int index) {
  if (who == kWhoCharacter) {
    CharacterRecord* r = FindCharacter(index);
    return r ? &r->status : nullptr;
  }
  if (who == kWhoMonster && index >= 0 && index < kMonsterCount) return &Monsters[index].status;
  return nullptr;
}

// In these battles SetStatus and ClearAllStatus leave monsters alone. The countdown and
// ClearStatusWords do not ask, so fields already set still run out.
bool MonsterStatusFrozen() { return IsEventBattle() || IsBossBattle(); }

// Patterns are the status id less 200, so these are 201, 202 and 206, the same three that keep a
// character from acting.
bool StoppingIcon(int k) { return k == 1 || k == 2 || k == 6; }

// The walking slot of a character, -1 when it does not walk.
int WalkingSlot(int character) {
  const CharacterRecord* r = FindCharacter(character);
  if (!r || r->fieldSlot < 0 || r->fieldSlot >= kFieldSlots) return -1;
  return r->fieldSlot;
}

// Icon sprite animation icon over the unit's sprite animation unit with pattern k; a stopping
// icon stops the unit's animation.
void PlaceIcon(int icon, int unit, int k) {
  // A walking member's sprite animation number is its field slot, so the position read here is
  // that of whoever holds the slot now.
  int x = 0, y = 0;
  SPR_GetSpriteAnime(unit, &x, &y, nullptr);
  SPR_DeleteSpriteAnime(icon);
  SPR_SetSpriteAnime(icon, x, y, kStatusIconSlot, k);
  if (StoppingIcon(k)) SPR_SetSpriteAnimeFlags(unit, 0);
}

// One turn of a field by its rule; answers true when a six-bit field ran out.
bool CountDown(StatusBlock& b, const StatusField& f, Count rule) {
  uint32_t v = Raw(b, f);
  bool ended = false;
  switch (rule) {
    case Count::Signed:
      if (v & 16) {
        --v;
        // Passing from 16 to 15 means the sign has been borrowed from; without this the field
        // would go on as a clear sign with fifteen turns.
        if (v == 15) v = 0;
      } else if (v & 15) {
        --v;
      }
      break;
    case Count::LowFour:
    case Count::Party:
      // A field stored with duration 0 is skipped and stays until something else clears it.
      if (v & 15) {
        --v;
        if ((v & 15) == 0) v = 0;
      }
      break;
    case Count::Nine:
      for (int pass = 0; pass < 2; ++pass)
        if (v & 3) {
          --v;
          if ((v & 3) == 0) v = 0;
        }
      break;
    case Count::Decrement:
      if (v) --v;
      break;
    case Count::Byte:
    case Count::SixBit:
      if (v & 31) {
        --v;
        if ((v & 31) == 0) {
          v = 0;
          ended = rule == Count::SixBit;
        }
      }
      break;
    case Count::None:
    case Count::Special:
      break;
  }
  SetRaw(b, f, v);
  return ended;
}

}  // namespace

// Encodes value and extra by the field's store rule, writes the result and then applies the side
// effects tied to the id. An unknown unit or id changes nothing.
void SetStatus(int who, int index, int id, int value, int extra) {
  StatusBlock* b = StatusOf(who, index);
  const StatusField* f = FindField(id);
  if (!b || !f) return;
  if (who == kWhoMonster && MonsterStatusFrozen()) return;

  // The arithmetic is done in 64 bits so that the multiplications below cannot overflow for any
  // int.
  const int64_t v = value, e = extra;
  uint32_t stored = 0;
  switch (f->store) {
    case Store::Bit: stored = static_cast<uint32_t>(v & 1); break;
    case Store::Signed: stored = static_cast<uint32_t>((v & 1) * 16 + (e & 15)); break;
    case Store::Nine: stored = static_cast<uint32_t>((v * 4 + e) & 15); break;
    case Store::Twelve: stored = static_cast<uint32_t>((v * 32 + e) & 63); break;
    case Store::Fifty: stored = static_cast<uint32_t>((v * 16 + e) & 31); break;
    case Store::Value: stored = static_cast<uint32_t>(v) & Mask(*f); break;
    case Store::Byte: stored = static_cast<uint32_t>((v * 32 + e) & 255); break;
    case Store::Extra: stored = static_cast<uint32_t>(e) & Mask(*f); break;
    case Store::Clear: stored = 0; break;
    case Store::Times: stored = static_cast<uint32_t>((v * f->factor) & 63); break;
    case Store::Stance:
      // Value -1 replaces the whole mask with extra, which is how ClearStanceBits removes bits.
      if (value == -1) {
        stored = static_cast<uint32_t>(e & 255);
      } else if (value >= 0 && value <= 7) {
        // Values 0-7 only add: value 3 with extra 1 sets bit 3 and keeps the others.
        stored = (Raw(*b, *f) | (static_cast<uint32_t>(e) << value)) & 255;
      } else {
        return;
      }
      break;
  }

  // 14 and 15 exclude each other: writing either one, even with 0, clears the other.
  if (id == 14) SetRaw(*b, *FindField(15), 0);
  if (id == 15) SetRaw(*b, *FindField(14), 0);
  // The step counter restarts only when poison goes from clear to set; poisoning an already
  // poisoned unit keeps the steps counted so far.
  if (id == kStatusPoison && Raw(*b, *f) == 0 && stored != 0) SetRaw(*b, *FindField(kStatusPoisonSteps), 0);
  if (id == kStatusKnockedOut) {
    // The action state follows the value given, not the one bit stored.
    const int16_t action = value ? kActionDown : 0;
    if (who == kWhoCharacter)
      CharacterTable[index].action = action;
    else
      Monsters[index].action = action;
  }
  SetRaw(*b, *f, stored);

  // The choice follows the value given. It comes after the store because ExpireStatus reads the
  // fields to find which icons remain.
  if (id >= 200 && id <= 207) {
    if (value == 0)
      ExpireStatus(who, index, id - 200);
    else
      ShowStatusIcon(who, index, id - 200);
  }
  // Setting 9998 also starts 203 at its full 47, the same number that value 1 times the factor
  // gives.
  if (id == kStatusRenew203 && stored) {
    SetRaw(*b, *FindField(203), 47);
    ShowStatusIcon(who, index, 3);
  }
}

// Answers the packed number, not the value once given: sign 1 with duration 3 reads as 19. An
// unknown unit or id reads as 0, like a clear status.
int GetStatus(int who, int index, int id) {
  const StatusBlock* b = StatusOf(who, index);
  const StatusField* f = FindField(id);
  if (!b || !f) return 0;
  return static_cast<int>(Raw(*b, *f));
}

// Mask 7 with bits 2 becomes 5; nothing is written when none of the bits is set.
void ClearStanceBits(int character, int bits) {
  const int mask = GetStatus(kWhoCharacter, character, kStatusStance);
  if (mask & bits) SetStatus(kWhoCharacter, character, kStatusStance, -1, mask & (255 - bits));
}

int CanCharacterAct(int character) {
  const CharacterRecord* r = FindCharacter(character);
  if (!r || !r->present) return 0;
  for (int id : {201, 202, 206})
    if (GetStatus(kWhoCharacter, character, id)) return 0;
  return 1;
}

// Places the icon of status 200 + k. A stopping icon on a walking member first moves that member
// back, which can change who holds which slot, so the other members' icons have to follow their
// owners.
void ShowStatusIcon(int who, int index, int k) {
  if (k < 0 || k > 7) return;
  if (who == kWhoCharacter) {
    int s = WalkingSlot(index);
    if (s < 0) return;
    if (StoppingIcon(k)) {
      struct Noted {
        int character, pattern;
      } noted[kFieldSlots];
      int count = 0;
      // Icons are numbered by slot, so character and pattern are noted before the move; afterwards
      // the slot number alone would no longer tell whose icon it was.
      for (int o = 0; o < kFieldSlots; ++o) {
        if (o == s || !FieldParty[o].active) continue;
        if (!SprAnimes[kMemberIconAnime + o].used) continue;
        noted[count++] = {static_cast<int>(FieldParty[o].character), SPR_GetSpriteAnimeNo(kMemberIconAnime + o)};
      }
      MoveFallenMemberBack(s);
      for (int i = 0; i < count; ++i) {
        const int moved = WalkingSlot(noted[i].character);
        if (moved >= 0) PlaceIcon(kMemberIconAnime + moved, moved, noted[i].pattern);
      }
      // The member's own slot is looked up again, as the move may have changed it.
      s = WalkingSlot(index);
      if (s < 0) return;
    }
    PlaceIcon(kMemberIconAnime + s, s, k);
    return;
  }
  if (who == kWhoMonster && index >= 0 && index < kMonsterCount && Monsters[index].active)
    PlaceIcon(kMonsterIconAnime + index, kMonsterAnime + index, k);
}

// Called once the field is already 0. Takes the icon away, lets the unit's animation loop again
// and then shows the icons of the statuses that are still set; k plays no part.
void ExpireStatus(int who, int index, int k) {
  (void)k;
  int icon = -1, unit = -1;
  if (who == kWhoCharacter) {
    const int s = WalkingSlot(index);
    if (s < 0) return;
    icon = kMemberIconAnime + s;
    unit = s;
  } else if (who == kWhoMonster && index >= 0 && index < kMonsterCount && Monsters[index].active) {
    icon = kMonsterIconAnime + index;
    unit = kMonsterAnime + index;
  } else {
    return;
  }
  SPR_DeleteSpriteAnime(icon);
  SPR_SetSpriteAnimeFlags(unit, kEndLoop);
  // Each icon replaces the one before, so the highest remaining id stays visible, and a remaining
  // stopping status stops the unit again.
  for (int id = 200; id <= 207; ++id)
    if (GetStatus(who, index, id)) ShowStatusIcon(who, index, id - 200);
}

// Rebuilds the members' icons from the stored fields. It shows the lowest set id and places it
// directly, so unlike ShowStatusIcon it never moves a member.
void RefreshStatusIcons() {
  for (int s = 0; s < kFieldSlots; ++s) {
    SPR_DeleteSpriteAnime(kMemberIconAnime + s);
    SPR_SetSpriteAnimeFlags(s, kEndLoop);
  }
  for (const RosterSlot& slot : Roster) {
    if (!slot.used) continue;
    const int c = static_cast<int>(slot.character);
    const int s = WalkingSlot(c);
    if (s < 0) continue;
    for (int id = 200; id <= 207; ++id)
      if (GetStatus(kWhoCharacter, c, id)) {
        PlaceIcon(kMemberIconAnime + s, s, id - 200);
        break;
      }
  }
}

// Zeroes the six words, stance and 9998 included, but leaves the status bytes of ids 16 and 17,
// and works in event and boss battles too.
void ClearStatusWords(int who, int index) {
  StatusBlock* b = StatusOf(who, index);
  if (!b) return;
  for (uint32_t& w : b->words) w = 0;
  if (who == kWhoCharacter) {
    const int s = WalkingSlot(index);
    if (s >= 0) SPR_DeleteSpriteAnime(kMemberIconAnime + s);
  } else {
    SPR_DeleteSpriteAnime(kMonsterIconAnime + index);
  }
}

// Keeps 200-208, 9998 and the stance mask and clears the other fields, status bytes included. No
// icon changes, since the statuses that have icons are kept.
void ClearAllStatus(int who, int index) {
  StatusBlock* b = StatusOf(who, index);
  if (!b) return;
  if (who == kWhoMonster && MonsterStatusFrozen()) return;
  for (const StatusField& f : kFields) {
    if ((f.id >= 200 && f.id <= 208) || f.id == kStatusRenew203 || f.id == kStatusStance) continue;
    SetRaw(*b, f, 0);
  }
}

// Mode 2 clears 200-206, mode 1 also revives, and mode 3 does both and clears 207 as well; another
// mode does nothing. 9998 is kept, so a roster member that has it gets 203 back at the next
// TickStatusTurns.
void CureCharacterStatus(int character, int mode) {
  CharacterRecord* r = FindCharacter(character);
  if (!r || mode < 1 || mode > 3) return;
  if (mode == 3) SetStatus(kWhoCharacter, character, 207, 0, 0);
  // Clearing the knocked-out status also sets the action to 0 through SetStatus; the revived
  // character then starts from 1 HP.
  if ((mode == 1 || mode == 3) && r->action >= kActionDying) {
    SetStatus(kWhoCharacter, character, kStatusKnockedOut, 0, 0);
    r->stats.hp = 1;
  }
  for (int id = 206; id >= 200; --id) SetStatus(kWhoCharacter, character, id, 0, 0);
}

// Each call counts one step for every poisoned roster member, walking or not. Answers 1 when at
// least one of them really lost HP.
int TickPoisonSteps() {
  int lost = 0;
  for (int slot = 0; slot < kRosterSlots; ++slot) {
    if (!Roster[slot].used) continue;
    const int c = static_cast<int>(Roster[slot].character);
    CharacterRecord* r = FindCharacter(c);
    if (!r || !GetStatus(kWhoCharacter, c, kStatusPoison)) continue;
    // The counter goes 1, 2, 3, 4 on the first four calls; the fifth resets it to 0 and takes 1
    // HP.
    const int counter = GetStatus(kWhoCharacter, c, kStatusPoisonSteps) + 1;
    if (counter < 5) {
      SetStatus(kWhoCharacter, c, kStatusPoisonSteps, counter, 0);
      continue;
    }
    SetStatus(kWhoCharacter, c, kStatusPoisonSteps, 0, 0);
    const int16_t action = r->action, hp = r->stats.hp;
    // The action from before the loss is put back, so a poison step does not leave the member in
    // an action set by the damage.
    if (DamageRosterMember(slot, 1)) r->action = action;
    if (r->stats.hp < hp) lost = 1;
  }
  return lost;
}

// Order matters here: members count down first, then the party-wide fields, the renewal of 203 and
// the 900 countdown, and the party wipe is checked before the monsters' turn.
void TickStatusTurns() {
  // The walking members, noted first: an ended icon may move them between the slots.
  std::vector<int> walking;
  for (const FieldPartySlot& f : FieldParty) {
    const CharacterRecord* r = f.active ? FindCharacter(static_cast<int>(f.character)) : nullptr;
    if (r && r->present) walking.push_back(static_cast<int>(f.character));
  }
  for (int c : walking) {
    StatusBlock& b = CharacterTable[c].status;
    for (const StatusField& f : kFields) {
      if (f.count == Count::None || f.count == Count::Party || f.count == Count::Special) continue;
      // CountDown has already stored the 0, so ExpireStatus does not bring the ended icon back.
      if (CountDown(b, f, f.count)) ExpireStatus(kWhoCharacter, c, f.id - 200);
    }
  }

  // These three live on character 0 alone and count once a turn for everyone, whether or not that
  // character walks.
  for (int id : {30, 31, 32}) CountDown(CharacterTable[0].status, *FindField(id), Count::Party);

  // Coming after the countdown, this lifts 203 from 46 back to 47 each turn, so it does not run
  // out while 9998 is set.
  for (const RosterSlot& slot : Roster)
    if (slot.used && GetStatus(kWhoCharacter, static_cast<int>(slot.character), kStatusRenew203))
      SetStatus(kWhoCharacter, static_cast<int>(slot.character), 203, 1, 0);

  const StatusField& event = *FindField(kStatusCountdownEvent);
  for (const FieldPartySlot& f : FieldParty) {
    CharacterRecord* r = f.active ? FindCharacter(static_cast<int>(f.character)) : nullptr;
    if (!r) continue;
    const uint32_t v = Raw(r->status, event);
    // Only a set sign counts. Stored as 18 it goes 17, 16, 15, and the third turn, when the sign
    // bit falls, sets scene state 33; the 15 left behind is then ignored.
    if (!(v & 16)) continue;
    SetRaw(r->status, event, v - 1);
    if (!((v - 1) & 16)) SetSceneState(33);
  }

  CheckPartyWipe();

  for (int m = 0; m < kMonsterCount; ++m) {
    if (!Monsters[m].active) continue;
    StatusBlock& b = Monsters[m].status;
    // Monsters count ids 2-6 by the low four bits, not by the rule in the table: 19 ends after
    // three turns here and after four on a member.
    for (int id : {2, 3, 4, 5, 6, 11}) CountDown(b, *FindField(id), Count::LowFour);
    for (int id : {13, 14, 15}) CountDown(b, *FindField(id), Count::Decrement);
    CountDown(b, *FindField(16), Count::Byte);
    for (int id : {201, 202, 203})
      if (CountDown(b, *FindField(id), Count::SixBit)) ExpireStatus(kWhoMonster, m, id - 200);
  }
}

}  // namespace kt
