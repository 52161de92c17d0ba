/*
 * Applies HP changes to monsters and party members, floats the numbers over them and plays out the
 * deaths that follow. DamageMonster and DamagePartyMember change the HP, add a popup and, on a
 * killing blow, start an entry in DefeatSequence. The per-frame updates then fade a monster,
 * remove it and raise its experience and gold as further popups, while a member's entry runs
 * through UpdateMemberDeath. PopupsMoving and DefeatActive tell callers that something is still
 * playing. ResetDefeats leaves the defeats disabled, so EnableDefeats has to follow it before
 * UpdateDefeats moves an entry.
 */
#include "battle/popups.h"

#include <algorithm>
#include <cstdlib>

#include "battle/combat_fx.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/experience.h"
#include "game/items.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "maps/dungeon_view.h"
#include "platform/system.h"

namespace kt {

NumberPopupRecord NumberPopup[kNumberPopups] = {};
DefeatSequenceRecord DefeatSequence[kDefeatSequences] = {};
// Gates both the update and the drawing. It drops one update after the last popup ends, because
// the update that ends a popup still counts it as moving.
uint32_t PopupsMoving = 0;
uint32_t DefeatActive = 0;
uint32_t DefeatsEnabled = 0;
// When off, a monster killed by DamageMonster gets no defeat entry; DamagePartyMember does not
// look at it.
uint32_t DefeatRecording = 1;
uint32_t TopEffectCounter = 0;
uint8_t PopupBounceCounter = 0;

namespace {

// Gold and experience of the monsters defeated; read by nothing.
uint32_t DefeatGoldSum = 0;
uint32_t DefeatExpSum = 0;

// Both the number of monster entries and the offset of the playable characters' entries: character
// 3 uses entry 35.
constexpr int kPlayableDefeats = 32;

MonsterRecord* ActiveMonster(int m) {
  return m >= 0 && m < kMonsterCount && Monsters[m].active ? &Monsters[m] : nullptr;
}

// Step 0 of a monster's defeat: the fade; 1 on the frame it is removed.
int FadeMonster(DefeatSequenceRecord& d) {
  const int m = d.unit;
  if (m < 0 || m >= kMonsterCount) {
    d.active = 0;
    return 0;
  }
  if (d.timer == 0) {
    SPR_SetSpriteAnimeMode(kMonsterAnime + m, 0x800);
    SetMonsterShadow(m, 0);
  }
  ++d.timer;
  // Brightness falls by 8 a frame: 120 on the first call, 0 on the sixteenth, when the monster is
  // removed.
  SetMonsterBright(m, 128 - 8 * d.timer);
  if (d.timer < 16) return 0;
  SetMonsterShadow(m, 0);
  // Copied into the entry before RemoveMonster, since the caller and the reward steps read them
  // from there.
  d.exp = static_cast<int>(Monsters[m].stats.exp);
  d.gold = static_cast<int>(Monsters[m].stats.gold);
  RemoveMonster(m);
  Monsters[m].action = 0;
  d.step = 1;
  d.timer = 0;
  DefeatExpSum += static_cast<uint32_t>(d.exp);
  DefeatGoldSum += static_cast<uint32_t>(d.gold);
  return 1;
}

// Steps 1 and 2: a rising popup, then the next step once the timer has passed its end.
void RewardStep(DefeatSequenceRecord& d, int end) {
  if (d.timer == 0) AddNumberPopup(d.x, d.y, d.step == 1 ? 6 : 7, d.step == 1 ? d.exp : d.gold);
  ++d.timer;
  if (d.timer >= end) {
    ++d.step;
    d.timer = 0;
  }
}

// A killing blow: the unit's defeat entry starts its fade.
void RecordDefeat(int entry, int kind, int unit, int x, int y) {
  DefeatSequenceRecord& d = DefeatSequence[entry];
  d.active = 1;
  d.kind = kind;
  d.step = 0;
  d.timer = 0;
  d.unit = unit;
  d.x = x;
  d.y = y;
  DefeatActive = 1;
}

}  // namespace

int AddNumberPopup(int x, int y, int style, int value) {
  for (int i = 0; i < kNumberPopups; ++i) {
    NumberPopupRecord& p = NumberPopup[i];
    if (p.active) continue;
    p = {};
    p.active = 1;
    p.style = style;
    p.x = x;
    p.y = y;
    p.value = value;
    p.shownX = x;
    p.shownY = y;
    p.bounceSide = PopupBounceCounter & 1;
    // The wrap from 255 to 0 goes from odd to even, so the sides keep alternating.
    ++PopupBounceCounter;
    p.arcHalf = 8;
    p.arcStep = 0;
    p.delay = 0;
    PopupsMoving = 1;
    return i;
  }
  return -1;
}

void ClearNumberPopups() {
  for (NumberPopupRecord& p : NumberPopup) {
    p.active = 0;
    p.style = 0;
    p.x = p.y = 0;
    p.value = 0;
  }
  PopupsMoving = 0;
}

void SetNumberPopupDelay(int popup, int frames) {
  if (popup >= 0 && popup < kNumberPopups) NumberPopup[popup].delay = frames;
}

void UpdateNumberPopups() {
  if (!PopupsMoving) return;
  bool moved = false;
  for (NumberPopupRecord& p : NumberPopup) {
    if (!p.active || p.style < 0 || p.style > 8) continue;
    moved = true;
    // A waiting popup has already been counted as moving, so the popups do not pass as finished
    // before a delayed one has played.
    if (p.delay > 0) {
      --p.delay;
      continue;
    }
    if (p.style <= 4) {
      const int L = p.arcHalf, s = p.arcStep;
      // With L = 8, h runs 8, 7 ... 0 ... 7, so h * h - L * L lifts the number by up to 64 pixels
      // and brings it back while it drifts 2 pixels a step sideways.
      const int h = std::abs(L - s % (2 * L));
      p.shownX = p.bounceSide ? p.x - 32 + 2 * s : p.x - 32 - 2 * s;
      p.shownY = p.y + h * h - L * L - 24;
      ++p.arcStep;
      // The step count runs on into the second arc. At step 16 the half length drops from 8 to 6
      // and the arc goes on from 16 % 12 = 4; at step 24 it drops to 4, below 5, and the popup
      // ends.
      if (p.arcStep % (2 * L) == 0) {
        p.arcHalf -= 2;
        if (p.arcHalf < 5) p.active = 0;
      }
    } else if (p.style == 5) {
      // Style 5 has no end in this update: it holds its slot and keeps PopupsMoving set until
      // ClearNumberPopups or other code clears it.
      p.shownX = p.x;
      p.shownY = p.y;
    } else {
      p.shownX = p.x;
      p.shownY = p.y - 2 * p.arcStep;
      // The 17th update ends it, so the last position drawn is 30 pixels above the anchor.
      if (++p.arcStep > 16) p.active = 0;
    }
  }
  PopupsMoving = moved ? 1 : 0;
}

void DrawNumberPopups(Surface* surface) {
  if (!PopupsMoving) return;
  for (const NumberPopupRecord& p : NumberPopup)
    if (p.active) DrawBattleNumber(surface, p.shownX, p.shownY, p.style, p.value);
}

int IsPopupActive() { return PopupsMoving ? 1 : 0; }
void SetPopupActive(int flag) { PopupsMoving = flag ? 1 : 0; }

void DamageMonster(int monster, int x, int y, int kind, int effect, int amount) {
  MonsterRecord* m = ActiveMonster(monster);
  if (!m) {
    ErrorPrint("DamageMonster: monster %d is not active\n", monster);
    return;
  }
  int killed = 0;
  int shown = amount;
  if (kind == 0) {
    killed = HurtMonster(monster, amount);
  } else if (kind == 1) {
    // The lower limit of 0 keeps the clamp's bounds in order should hp exceed maxHp. With hp 90 of
    // 100, an amount of 30 heals and shows 10.
    const int room = std::max(0, m->stats.maxHp - m->stats.hp);
    shown = std::clamp(amount, 0, room);
    m->stats.hp = static_cast<int16_t>(m->stats.hp + shown);
  } else if (kind == 4) {
    // Event and boss battles turn an instant kill into a miss: with the amount no longer 1, the
    // popup gets -1, the miss mark.
    if (IsEventBattle() || IsBossBattle()) amount = 0;
    if (amount == 1) {
      HurtMonster(monster, 999);
      shown = 0;
      killed = 1;
    } else {
      shown = -1;
    }
  }
  // A -1 in either coordinate replaces both, and the defeat entry below stands at the position
  // found here.
  if (x == -1 || y == -1) GetMonsterScreenPos(monster, &x, &y);
  AddNumberPopup(x, y, kind, shown);
  if (effect != -1) {
    const int dx = platform::RandomMod(48);
    const int dy = platform::RandomMod(32);
    PlayHitEffectOnTop(static_cast<int>(TopEffectCounter), x + dx - 24, y + dy - 24, 0, effect);
    // Sixteen effect numbers are used in turn, shared with DamagePartyMember; the 17th hit takes
    // the first number again.
    TopEffectCounter = (TopEffectCounter + 1) % 16;
  }
  if (killed && DefeatRecording) RecordDefeat(monster, 1, monster, x, y);
}

void DamagePartyMember(int rosterSlot, int x, int y, int kind, int effect, int amount) {
  if (rosterSlot < 0 || rosterSlot >= kRosterSlots || !Roster[rosterSlot].used) {
    ErrorPrint("DamagePartyMember: roster slot %d is empty\n", rosterSlot);
    return;
  }
  const int c = static_cast<int>(Roster[rosterSlot].character);
  // The defeat entry is 32 + c and the table ends at entry 39, so characters past the playable
  // ones are turned away before any HP changes.
  if (c < 0 || c >= kPlayableCount) return;
  int killed = 0;
  int shown = amount;
  if (kind == 0) {
    killed = DamageRosterMember(rosterSlot, amount) == 0;
  } else if (kind == 1) {
    shown = HealCharacterHP(c, amount);
  } else if (kind == 4) {
    if (amount == 1) {
      killed = DamageRosterMember(rosterSlot, 999) == 0;
      shown = 0;
    } else {
      shown = -1;
    }
  }
  if (x == -1 || y == -1) GetCharScreenPos(c, &x, &y);
  AddNumberPopup(x, y, kind, shown);
  if (effect != -1) {
    PlayHitEffectOnTop(static_cast<int>(TopEffectCounter), x, y, 0, effect);
    TopEffectCounter = (TopEffectCounter + 1) % 16;
  }
  if (killed) RecordDefeat(kPlayableDefeats + c, 0, c, x, y);
}

void ResetDefeats() {
  ClearNumberPopups();
  for (int i = 0; i < kPlayableDefeats; ++i) {
    DefeatSequenceRecord& d = DefeatSequence[i];
    d.active = 0;
    d.kind = -1;
    d.step = -1;
    d.timer = 0;
    d.unit = -1;
    d.unused5 = 0;
    d.exp = 0;
    d.gold = 0;
  }
  DefeatActive = 0;
  DefeatsEnabled = 0;
  TopEffectCounter = 0;
  DefeatRecording = 1;
}

void EnableDefeats(int flag) { DefeatsEnabled = flag ? 1 : 0; }
int IsDefeatActive() { return DefeatActive ? 1 : 0; }
void SetDefeatRecording(int flag) { DefeatRecording = flag ? 1 : 0; }
int GetDefeatRecording() { return DefeatRecording ? 1 : 0; }
int ArePopupsFinished() { return !PopupsMoving && !DefeatActive ? 1 : 0; }

// Walks the monsters' entries alone. Each takes 16 frames of fade, 25 of experience, 25 of gold
// and one more that ends it; the payout falls on the last frame of the fade.
void UpdateDefeats() {
  if (!DefeatActive || !DefeatsEnabled) return;
  bool any = false;
  for (int i = 0; i < kPlayableDefeats; ++i) {
    DefeatSequenceRecord& d = DefeatSequence[i];
    if (!d.active) continue;
    any = true;
    switch (d.step) {
      case 0:
        if (FadeMonster(d)) {
          ShareExp(d.exp);
          AddMoney(d.gold, 0);
          GainClassExp(200);
        }
        break;
      case 1:
      case 2:
        // 25 frames outlast the 17 updates of a rising popup, so the experience is gone before the
        // gold appears.
        RewardStep(d, 25);
        break;
      default:
        d.active = 0;
        break;
    }
  }
  // The first frame without an active entry gets past here; it clears DefeatActive, so the map
  // actors are reset once per run of defeats.
  if (any) return;
  DefeatActive = 0;
  if (IsEventBattle() && GetMonsterCount() == 0) ResetMapActors();
}

// Experience and gold numbers still rise, 16 frames each, but nothing is shared out or added to
// the money.
void UpdateDefeatsNoReward() {
  if (!DefeatActive || !DefeatsEnabled) return;
  for (int e = 0; e < kDefeatSequences; ++e) {
    DefeatSequenceRecord& d = DefeatSequence[e];
    if (!d.active) continue;
    if (d.kind == 0) {
      UpdateMemberDefeat(e);
      continue;
    }
    switch (d.step) {
      case 0: FadeMonster(d); break;
      case 1:
      case 2: RewardStep(d, 16); break;
      default: d.active = 0; break;
    }
  }
}

void UpdateMemberDefeat(int entry) {
  if (entry < 0 || entry >= kDefeatSequences) return;
  DefeatSequenceRecord& d = DefeatSequence[entry];
  if (!d.active || d.kind != 0) return;
  const CharacterRecord* r = FindCharacter(d.unit);
  // The order of the tests matters: the field slot is read only from a character that was found,
  // and the death advances only for one on the field. A member no longer on the field ends its
  // entry at once.
  if (d.step != 0 || !r || r->fieldSlot < 0 || UpdateMemberDeath(r->fieldSlot)) d.active = 0;
}

namespace {
uint8_t DeathCounter[kFieldSlots] = {};  // ticks of a walking member's dying fade
}  // namespace

int UpdateMemberDeath(int fieldSlot) {
  if (fieldSlot < 0 || fieldSlot >= kFieldSlots || !FieldParty[fieldSlot].active) return 0;
  const int c = static_cast<int>(FieldParty[fieldSlot].character);
  CharacterRecord* r = FindCharacter(c);
  if (!r || r->action != kActionDying) return 0;
  const int n = ++DeathCounter[fieldSlot];
  if (n == 8) {
    SPR_SetSpriteAnimeMode(fieldSlot, 0x800);
    SetMemberShadow(static_cast<int>(FieldParty[fieldSlot].rosterSlot), 0);
  }
  // Brightness goes from 128 at count 4 down to 16 at count 32, when the member is marked as down.
  if (n >= 4) SPR_SetSpriteAnimeBright(fieldSlot, 144 - 4 * n);
  if (n < 32) return 0;
  SetStatus(kWhoCharacter, c, kStatusKnockedOut, 1, 0);
  r->action = kActionDown;
  DeathCounter[fieldSlot] = 0;
  CheckPartyWipe();
  ClearStatusWords(kWhoCharacter, c);
  // Set a second time so that the member ends up knocked out whatever ClearStatusWords has
  // removed.
  SetStatus(kWhoCharacter, c, kStatusKnockedOut, 1, 0);
  ReplaceFallenMember(fieldSlot);
  return 1;
}

int GetDyingMembers() {
  int mask = 0;
  for (int s = 0; s < kFieldSlots; ++s) {
    if (!FieldParty[s].active) continue;
    const CharacterRecord* r = FindCharacter(static_cast<int>(FieldParty[s].character));
    // With slots 0 and 2 dying the mask is 1 + 4 = 5.
    if (r && r->present && r->action == kActionDying) mask |= 1 << s;
  }
  return mask;
}

}  // namespace kt
