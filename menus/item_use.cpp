/*
 * Carries the use of an item from the choice of a member to the result line, as steps of a state
 * machine kept in the menu's window record. In the choice state UpdateItemUse either discards the
 * item or sets up portraits and eligibility; ItemUseInput then moves the slot and, on a decision,
 * takes the item from the bag and starts the running state. There each UpdateItemUse call advances
 * the effect a little until ToResult ends it, and EndItemResult goes back to the list. PRM2 and
 * PRM3 change meaning with state and item type, so steps that share them must be changed together.
 */
#include "menus/item_use.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/anime.h"
#include "engine/blit16.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/experience.h"
#include "game/items.h"
#include "game/message.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "game/stats.h"
#include "game/status.h"
#include "menus/item_menu.h"
#include "menus/life_bars.h"
#include "menus/menu_window.h"
#include "menus/panel_draw.h"
#include "platform/system.h"

namespace kt {

namespace {

constexpr int kBookFrames = 10;
constexpr int kRecoveryEndFrames = 9;
constexpr int kResultFrames = 32;
// The eight curable statuses are 200 to 207. Items 7 to 14 and the effect bits 4 to 11 run in the
// same order, so the three ranges must stay aligned.
constexpr int kFirstCure = 200;
constexpr int kPanelY = 432;
// Action states from which a member counts as out.
constexpr int kOutAbove = 28;

MenuWindowRecord& Record() { return MenuWindow[kItemMenu]; }
ItemMenuStateRecord& State() { return ItemMenuState; }

// The character of a used roster slot, -1 otherwise.
int SlotCharacter(int slot) {
  if (slot < 0 || slot >= kRosterSlots || !Roster[slot].used) return -1;
  const uint32_t c = Roster[slot].character;
  // The comparison is unsigned, so a stored negative number turns into a huge one and is refused
  // as well.
  return c < static_cast<uint32_t>(kCharacterCount) ? static_cast<int>(c) : -1;
}
int PlayableCharacter(int slot) {
  const int c = SlotCharacter(slot);
  return c >= 0 && c < kPlayableCount ? c : -1;
}
const ItemRecord& Item(int id) { return *GetItemRecord(id); }
// The range test comes first because callers pass the -1 of an unused slot, and a shift by a
// negative count or by 32 and more is undefined.
bool MaskBit(const ItemRecord& r, int c) { return c >= 0 && c < 32 && (r.equipMask >> c & 1u) != 0; }

bool AnyCurableStatus(int c) {
  for (int id = kFirstCure; id <= kFirstCure + 7; ++id)
    if (GetStatus(kWhoCharacter, c, id)) return true;
  return false;
}

// Entry of a learning table, or null for a number that names no entry.
const LearnEntry* BookEntry(int c, const ItemRecord& r, bool spell) {
  if (c < 0 || c >= kPlayableCount) return nullptr;
  if (spell) {
    // Spell numbers count from 1 and technique numbers from 0, so only the spell is shifted to
    // reach its table row. RunBook makes the same shift when it teaches the spell.
    const int n = ItemSpellNumber(r);
    return n >= 1 && n <= kSpellLearnCount ? &MagicLearnTable[c][n - 1] : nullptr;
  }
  const int n = ItemTechNumber(r);
  return n >= 0 && n < kTechLearnCount ? &TechLearnTable[c][n] : nullptr;
}

int CanLearnBook(int slot, int item, bool spell) {
  const int c = PlayableCharacter(slot);
  if (c < 0) return 0;
  const ItemRecord& r = Item(item);
  if (!MaskBit(r, c)) return 0;
  const LearnEntry* e = BookEntry(c, r, spell);
  if (!e) {
    ErrorPrint("book %d names no %s\n", item, spell ? "spell" : "technique");
    return 0;
  }
  // An entry with no flags at all cannot be learned by this character, and one with kLearned set
  // is known already; both refuse the book.
  return e->flags != 0 && !(e->flags & kLearned) ? 1 : 0;
}

// Bit 0x4 heals the HP of the whole party and bit 0x8 its SP; 0x1 and 0x2 do the same for the
// chosen member alone.
bool IsPartyEffect(const ItemRecord& r) { return (r.use & 0xC) != 0; }

void PanelNumbers(int slot) {
  uint16_t* text = ItemTextLayer();
  const int c = SlotCharacter(slot);
  if (!text || c < 0 || !CharacterTable[c].present) return;
  const StatBlock& st = CharacterTable[c].stats;
  // Each slot has a column 64 pixels wide: slot 2 starts at 88 + 128 = 216. ApplyRecoveryItem
  // clears the same columns before it redraws them.
  const int x = 88 + 64 * slot;
  SPR_DrawSmallText(text, x, kPanelY, kCaptureWidth, kCaptureHeight, "%03d/%03d", st.hp, GetMaxHP(c));
  SPR_DrawSmallText(text, x, kPanelY + 8, kCaptureWidth, kCaptureHeight, "%03d/%03d", st.sp, GetMaxMP(c));
}

int StatValue(int c, int stat) {
  switch (stat) {
    case kLimitMaxHp: return GetMaxHP(c);
    case kLimitMaxSp: return GetMaxMP(c);
    case kLimitStrength: return GetStrength(c);
    case kLimitDurability: return GetDurability(c);
    default: return GetMagicPower(c);
  }
}

// Gives the stored base for writing, while StatValue reads the same statistic through its getter
// for display. Both take the same index and treat one they do not list as magic, so their cases
// must change together.
int16_t* StatBase(int c, int stat) {
  StatBlock& st = CharacterTable[c].stats;
  switch (stat) {
    case kLimitMaxHp: return &st.maxHp;
    case kLimitMaxSp: return &st.maxSp;
    case kLimitStrength: return &st.strength;
    case kLimitDurability: return &st.durability;
    default: return &st.magic;
  }
}

// The value panel of a member choice.
void DrawValuePanel(const ItemRecord& r) {
  uint16_t* text = ItemTextLayer();
  if (!text) return;
  ItemMenuStateRecord& s = State();
  if (r.type == 1 && (r.use & 0xF)) {
    SPR_DrawSmallText(text, 48, kPanelY, kCaptureWidth, kCaptureHeight, "HP/MHP");
    SPR_DrawSmallText(text, 48, kPanelY + 8, kCaptureWidth, kCaptureHeight, "SP/MSP");
    for (int k = 0; k < kRosterSlots; ++k) PanelNumbers(k);
  } else if (r.type == 2) {
    static const char* const kLabels[5] = {"MHP", "MSP", "STR", "DUR", "MGC"};
    for (int i = 0; i < 5; ++i) {
      const int maximum = ItemStatMaximum(r, i);
      s.statMaxima[i] = static_cast<uint32_t>(maximum);
      if (maximum == 0) continue;
      // The amount is rolled here, when the choice opens, and not when the member is decided.
      // ApplyStatItem later applies this stored roll, and its count-up shows the copy in PRM2.
      const int amount = platform::RandomMod(maximum) + 1;
      // The roll may pass the 16-bit field; the count-up runs no further than the cap can take.
      Record().PRM2 = static_cast<int16_t>(std::min(amount, kStatCap));
      s.rolledAmount = amount;
      s.gainedAmount = 0;
      SPR_DrawSmallText(text, 48, kPanelY, kCaptureWidth, kCaptureHeight, "%s", kLabels[i]);
      for (int k = 0; k < kRosterSlots; ++k) {
        const int c = SlotCharacter(k);
        if (c < 0 || !CharacterTable[c].present) continue;
        SPR_DrawSmallText(text, 100 + 64 * k, kPanelY, kCaptureWidth, kCaptureHeight, "%03d", StatValue(c, i));
      }
    }
  }
}

void EnterMemberChoice() {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = State();
  const int id = ItemListIds[std::clamp(s.chosenCell, 0, kItemPageCells - 1)];
  DrawItemInfo(1);
  if (id != kMerchantBell && id != kReturnItem) {
    for (int k = 0; k < kRosterSlots; ++k) {
      // Cleared before the character is looked up, so an empty or unplayable slot does not keep
      // the eligibility of an earlier use.
      s.eligible[k] = 0;
      const int c = PlayableCharacter(k);
      if (c < 0) continue;
      LoadCharacterPoseAnime(c, 9);
      SPR_DeleteSpriteAnime(kItemPortraitAnime + c);
      SPR_SetSpriteAnime(kItemPortraitAnime + c, 108 + 64 * k, 432, kItemPortraitSlot + c, 0);
      s.eligible[k] = static_cast<uint32_t>(CanUseItemOn(k, id));
      // A member who cannot use the item keeps a portrait at half the brightness of the others.
      SPR_SetSpriteAnimeBright(kItemPortraitAnime + c, s.eligible[k] ? 128 : 64);
    }
    s.portraits = 1;
  }
  DrawValuePanel(Item(id));
  // Set last: UpdateItemUse runs this setup only while shown is 0, and ItemUseInput takes no input
  // until it is set. Clearing it on the way out makes the next choice set up, and roll, anew.
  r.shown = 1;
}

void Discard() {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = State();
  const int id = ItemListIds[std::clamp(s.chosenCell, 0, kItemPageCells - 1)];
  const uint32_t type = GetItemType(id);
  if (type == 8 || type == 22) return;
  r.shown = 0;
  r.STATE = kItemList;
  r.PRM1 = static_cast<uint8_t>(s.chosenCell);
  r.PRM2 = 0;
  r.PRM4 = static_cast<int16_t>(s.chosenScroll);
  r.PRM5 = 1;
  if (id != 0) RemoveItem(0, id, 1, 0);
  // An emptied last row takes the page up with it.
  while (r.PRM4 > 0 && 2 * r.PRM4 >= GetBagSize(0)) {
    // A row holds two items, so row PRM4 starts at item 2 * PRM4. With scroll 4 and 8 items left,
    // 8 >= 8 holds and the scroll drops to 3; the cell goes from 0 to 2, which is the same place
    // in the bag one row further down the page.
    --r.PRM4;
    --s.savedScroll;
    r.PRM1 = static_cast<uint8_t>(std::min(r.PRM1 + 2, kItemPageCells - 1));
  }
}

void ToResult(int prm3) {
  MenuWindowRecord& r = Record();
  const ItemMenuStateRecord& s = State();
  r.shown = 0;
  r.STATE = kItemResult;
  r.PRM1 = static_cast<uint8_t>(s.chosenCell);
  // From here PRM2 counts the frames of the result for EndItemResult, and PRM3 tells
  // FormatItemResult which statistic was raised. Both lose the meaning they had during the use.
  r.PRM2 = 0;
  r.PRM3 = static_cast<int16_t>(prm3);
  r.PRM4 = static_cast<int16_t>(s.chosenScroll);
  r.PRM5 = 0;
}

void RunBook(int32_t& counter, bool spell) {
  ItemMenuStateRecord& s = State();
  if (++counter < kBookFrames) return;
  // Reset for the next book, which would otherwise finish on its first call.
  counter = 0;
  ToResult(0);
  const int c = PlayableCharacter(s.chosenMember);
  const ItemRecord& r = Item(s.itemInUse);
  if (spell)
    LearnSpell(c, ItemSpellNumber(r) - 1);
  else
    LearnTech(c, ItemTechNumber(r));
  s.tensionDue = 1;
}

// One member's HP or SP toward the amount at step a frame: 1 when it has the whole amount.
bool StepToward(int16_t& value, int maximum, int32_t& added, int amount, int step) {
  // The last step is cut to what is left: an amount of 50 at 20 a step goes 20, 20, 10. Once all
  // is given the step is 0 and the value is left alone.
  step = std::min(step, amount - added);
  if (step <= 0) return true;
  value = static_cast<int16_t>(std::min(value + step, maximum));
  // The whole step is counted even where the maximum cut the gain. At 95 of 100 a step of 20 gives
  // 5 but counts 20, so a member who is already full still reaches the amount and does not hold up
  // the party.
  added += step;
  return added >= amount;
}

void PartyStep(bool hp, int amount, int step) {
  ItemMenuStateRecord& s = State();
  bool all = true;
  for (int k = 0; k < kRosterSlots; ++k) {
    const int c = SlotCharacter(k);
    if (c < 0) continue;
    CharacterRecord& m = CharacterTable[c];
    // Fallen members are passed over, as every heal does.
    if (!m.present || m.action >= kActionDying) continue;
    int32_t& added = hp ? s.addedHp[k] : s.addedSp[k];
    int16_t& value = hp ? m.stats.hp : m.stats.sp;
    if (!StepToward(value, hp ? GetMaxHP(c) : GetMaxMP(c), added, amount, step)) all = false;
  }
  // The bit goes only when no member has anything left to receive. If every slot was passed over,
  // it goes at once and the use can still end.
  if (all) s.effect.use &= hp ? ~0x4u : ~0x8u;
}

void MemberStep(bool hp, int c, int amount, int step) {
  ItemMenuStateRecord& s = State();
  const uint32_t bit = hp ? 0x1u : 0x2u;
  CharacterRecord& m = CharacterTable[c];
  int32_t& added = hp ? s.addedHp[s.chosenMember] : s.addedSp[s.chosenMember];
  int16_t& value = hp ? m.stats.hp : m.stats.sp;
  const int maximum = hp ? GetMaxHP(c) : GetMaxMP(c);
  // A single member is finished as soon as the maximum is reached, without counting out the rest
  // of the amount. A value above the maximum is brought down to it.
  if (amount <= 0 || value >= maximum) {
    if (value > maximum) value = static_cast<int16_t>(maximum);
    s.effect.use &= ~bit;
    return;
  }
  if (StepToward(value, maximum, added, amount, step) || value >= maximum) s.effect.use &= ~bit;
}

bool Decided(const InputRecord& pressed) {
  return pressed.field[InputButton(1)] || pressed.field[InputButton(3)] || GetMenuMouseButton(3);
}

// Overwrites out, despite its name, and leaves an empty string for a character who is not
// playable.
void AppendName(char* out, size_t size, int c) {
  char name[sizeof CharInitTable[0].name + 1] = {};
  if (c >= 0 && c < kPlayableCount) CopyFieldText(CharInitTable[c].name, sizeof CharInitTable[0].name, name);
  std::snprintf(out, size, "%s", name);
}

}  // namespace

int CanUseRecoveryItem(int slot, int item) {
  const int c = SlotCharacter(slot);
  if (c < 0) return 0;
  const ItemRecord& r = Item(item);
  if (!MaskBit(r, c)) return 0;
  const CharacterRecord& m = CharacterTable[c];
  // The comparison is strict: action 28 still counts as in, 29 is the first that counts as out.
  const bool out = m.action > kOutAbove;
  if (item >= 1 && item <= 4) return m.stats.hp < GetMaxHP(c) && !out ? 1 : 0;
  if (item >= 5 && item <= 6) return m.stats.sp < GetMaxMP(c) && !out ? 1 : 0;
  // Each of these items cures one status: item 7 asks for status 200, item 14 for status 207.
  if (item >= 7 && item <= 14) return !out && GetStatus(kWhoCharacter, c, 193 + item) ? 1 : 0;
  // The one item here that asks for a knocked-out member, so it does not test out as its
  // neighbours do.
  if (item == 15) return GetStatus(kWhoCharacter, c, kStatusKnockedOut) ? 1 : 0;
  if (item == 16) return AnyCurableStatus(c) && !out ? 1 : 0;
  if (item == 17)
    return (m.stats.hp < GetMaxHP(c) || m.stats.sp < GetMaxMP(c) || AnyCurableStatus(c)) && !out ? 1 : 0;
  return 1;
}

int CanLearnSpellBook(int slot, int item) { return CanLearnBook(slot, item, true); }
int CanLearnTechBook(int slot, int item) { return CanLearnBook(slot, item, false); }

int CanUseItemOn(int slot, int item) {
  const int c = SlotCharacter(slot);
  if (c < 0) return 0;
  const ItemRecord& r = Item(item);
  switch (r.type) {
    case 1: return CanUseRecoveryItem(slot, item);
    case 3: return CanLearnSpellBook(slot, item);
    case 4: return CanLearnTechBook(slot, item);
    case 2: {
      bool any = false;
      for (int i = 0; i < 5; ++i) any = any || ItemStatMaximum(r, i) != 0;
      if (!any) ErrorPrint("stat item %d raises no stat\n", item);
      return any && MaskBit(r, c) && c < kPlayableCount ? 1 : 0;
    }
    default: return MaskBit(r, c) ? 1 : 0;
  }
}

void SelectRosterSlot(uint8_t* slot, const InputRecord& held, const InputRecord& pressed) {
  // Moves the slot by key with wrap-around, then by mouse. The mouse is read last, so a pointer
  // resting on a member overrides the keys. Empty slots can be reached too; whether the item fits
  // is tested only at the decision.
  if (held.field[kInputLeft] && pressed.field[kInputLeft]) {
    *slot = static_cast<uint8_t>(*slot == 0 ? kRosterSlots - 1 : *slot - 1);
    PlaySe("147");
  } else if (held.field[kInputRight] && pressed.field[kInputRight]) {
    *slot = static_cast<uint8_t>(*slot >= kRosterSlots - 1 ? 0 : *slot + 1);
    PlaySe("147");
  }
  const int h = GetMenuHotZone(-1);
  // Hot zones 5 to 12 stand for slots 0 to 7. The sound plays only when the slot changes, not on
  // each call while the pointer rests there.
  if (h >= 5 && h <= 12) {
    if (h - 5 != *slot) PlaySe("147");
    *slot = static_cast<uint8_t>(h - 5);
  }
}

void FreeItemPortraits() {
  // Goes through all playable characters, not the roster, so it needs no record of whose portraits
  // were loaded. The animation is deleted before the images it draws from are freed.
  for (int c = 0; c < kPlayableCount; ++c) {
    SPR_DeleteSpriteAnime(kItemPortraitAnime + c);
    SPR_FreeMsa(kItemPortraitSlot + c, 0);
  }
  ItemMenuState.portraits = 0;
}

void UpdateItemUse() {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = State();
  if (r.STATE == kItemChooseMember) {
    if (s.command == kDiscardCommand) {
      Discard();
    } else if (!r.shown) {
      EnterMemberChoice();
    }
    return;
  }
  if (r.STATE != kItemUseRunning) return;
  const ItemRecord& item = Item(s.itemInUse);
  const int member = std::clamp(s.chosenMember, 0, kRosterSlots - 1);
  // Reads the eligibility stored when the choice opened. Asking CanUseItemOn again would break off
  // a use midway, since a member healed to the maximum no longer qualifies.
  if (!MaskBit(item, SlotCharacter(member)) || !s.eligible[member]) {
    r.STATE = kItemChooseMember;
    return;
  }
  switch (item.type) {
    case 1: ApplyRecoveryItem(); break;
    case 2:
      // ToResult changes STATE and puts the statistic's index in PRM3, so the loop has to stop
      // there; a further statistic would take that index for its frame count.
      for (int i = 0; i < 5 && r.STATE == kItemUseRunning; ++i)
        if (s.statMaxima[i] != 0) ApplyStatItem(i);
      break;
    case 3: RunBook(s.spellBookFrames, true); break;
    case 4: RunBook(s.techBookFrames, false); break;
    default: break;
  }
}

void ApplyRecoveryItem() {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = State();
  const int c = SlotCharacter(s.chosenMember);
  if (c < 0) return;
  // PRM3 counts the calls of this use, so the record is copied on the first one only. The copy's
  // use bits are the list of work left: each part clears its bit when done, and the item table
  // stays untouched.
  if (r.PRM3 == 0) {
    s.effect = Item(s.itemInUse);
    s.recoveryEndFrames = 0;
  }
  ItemRecord& e = s.effect;
  // PRM2 becomes 1 when the player presses during the use. An amount of 50 then takes 3 steps of
  // 20 instead of 10 steps of 5.
  const int step = r.PRM2 != 0 ? 20 : 5;
  const int hpAmount = ItemHpAmount(e), spAmount = ItemSpAmount(e);
  if (e.use & 0x1) MemberStep(true, c, hpAmount, step);
  if (e.use & 0x2) MemberStep(false, c, spAmount, step);
  // An amount of 0 or less changes nothing.
  if (e.use & 0x4) {
    if (hpAmount > 0) PartyStep(true, hpAmount, step);
    else e.use &= ~0x4u;
  }
  if (e.use & 0x8) {
    if (spAmount > 0) PartyStep(false, spAmount, step);
    else e.use &= ~0x8u;
  }
  for (int bit = 4; bit <= 11; ++bit)
    if (e.use & (1u << bit)) {
      // Bit 4 clears status 200 and bit 11 status 207, each within a single call.
      SetStatus(kWhoCharacter, c, kFirstCure + bit - 4, 0, 0);
      e.use &= ~(1u << bit);
    }
  if (e.use & 0x1000) {
    CharacterRecord& m = CharacterTable[c];
    // The HP steps above have already run in this call. Item 17 keeps what they gave; any other
    // item with this bit leaves the member at 1 HP.
    if (s.itemInUse != 17) m.stats.hp = 1;
    m.action = 0;
    SetStatus(kWhoCharacter, c, kStatusKnockedOut, 0, 0);
    e.use &= ~0x1000u;
  }
  uint16_t* text = ItemTextLayer();
  // Asks the table's record, because the party bits of the working copy may be cleared by now
  // while the numbers still need their redraw.
  const bool party = IsPartyEffect(Item(s.itemInUse));
  for (int k = 0; k < kRosterSlots; ++k) {
    if (!party && k != s.chosenMember) continue;
    if (text) FillRectMem(text, 88 + 64 * k, kPanelY, kCaptureWidth, kCaptureHeight, 64, 16, MenuKeyColour());
    PanelNumbers(k);
  }
  r.PRM3 = static_cast<int16_t>(r.PRM3 + 1);
  // Covers bits 0 to 12, the ones handled above. A higher bit is never cleared here, so it must
  // stay outside this mask or the use would not end.
  if ((e.use & 0x1FFF) != 0) return;
  if (++s.recoveryEndFrames < kRecoveryEndFrames) return;
  s.recoveryEndFrames = 0;
  ToResult(0);
  RedrawLifeBars();
  // StepToward measures progress by these sums. Left over, they would make the next use count its
  // amount as given already.
  for (int k = 0; k < kRosterSlots; ++k) s.addedHp[k] = s.addedSp[k] = 0;
}

void ApplyStatItem(int stat) {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = State();
  const int c = PlayableCharacter(s.chosenMember);
  if (c < 0 || stat < 0 || stat > 4) return;
  uint16_t* text = ItemTextLayer();
  // Counts the shown value up by one point every four calls. With PRM2 at 5 the full raise shows
  // once PRM3 is 20, and the use ends when PRM3 reaches 32, as 5 + 2 < 8. The base changes only
  // then, so the number on screen is always the old value plus the count.
  const int x = 102 + 64 * s.chosenMember;
  if (text) {
    FillRectMem(text, x, kPanelY, kCaptureWidth, kCaptureHeight, 20, 8, MenuKeyColour());
    SPR_DrawSmallTextColor(text, x, kPanelY, kCaptureWidth, kCaptureHeight, MakeColor(255, 0, 0), "%03d",
                           StatValue(c, stat) + std::min<int>(r.PRM2, r.PRM3 / 4));
  }
  r.PRM3 = static_cast<int16_t>(r.PRM3 + 1);
  if (!(r.PRM2 + 2 < r.PRM3 / 4)) return;
  int16_t* base = StatBase(c, stat);
  // The raise stops at the statistics' cap.
  const int before = *base;
  *base = static_cast<int16_t>(std::clamp(before + s.rolledAmount, 0, kStatCap));
  // Taken from the base before and after the clamp, so the result line reports the real gain: a
  // roll of 10 with 4 points left below the cap gives 4.
  s.gainedAmount = *base - before;
  ToResult(stat);
}

void ItemUseInput(const InputRecord& held, const InputRecord& pressed) {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = State();
  const bool cancel = pressed.field[InputButton(2)] || GetMenuMouseButton(2);
  switch (r.STATE) {
    case kItemChooseMember: {
      if (s.command != kUseCommand || !r.shown) return;
      SelectRosterSlot(&r.PRM1, held, pressed);
      if (Decided(pressed)) {
        const int id = ItemListIds[std::clamp(s.chosenCell, 0, kItemPageCells - 1)];
        if (CanUseItemOn(r.PRM1, id) == 0) {
          PlaySe("149");
          return;
        }
        s.itemInUse = id;
        s.chosenMember = r.PRM1;
        r.STATE = kItemUseRunning;
        // The running state needs PRM3 to start at 0, because both effect routines use it as their
        // call counter, and a stat item still needs the amount that DrawValuePanel left in PRM2.
        SetMenuWindow(kItemMenu, 0, -1, 0, 0, 0);
        // The item leaves the bag at the decision, before its effect runs. The later steps
        // therefore work from itemInUse and not from the list.
        RemoveItem(0, id, 1, 0);
        PlaySe("148");
      } else if (cancel) {
        r.shown = 0;
        r.STATE = kItemList;
        SetMenuWindow(kItemMenu, s.chosenCell, 0, 0, s.chosenScroll, 0);
        FreeItemPortraits();
        PlaySe("149");
      }
      break;
    }
    case kItemUseRunning:
      // A stat item is left out because its PRM2 holds the rolled amount; writing 1 there would
      // cut the count-up short.
      if (Decided(pressed) && Item(s.itemInUse).type != 2) r.PRM2 = 1;
      break;
    case kItemResult:
      if (Decided(pressed)) EndItemResult(1);
      break;
    default:
      break;
  }
}

// Called with 0 it advances the result's frame count and closes the result on the 33rd call;
// called with 1 it closes at once, but only after three such counts, so an earlier press does
// nothing.
void EndItemResult(int decided) {
  MenuWindowRecord& r = Record();
  const ItemMenuStateRecord& s = State();
  if (r.STATE != kItemResult) return;
  if (decided) {
    if (r.PRM2 <= 2) return;
    PlaySe("148");
  } else {
    r.PRM2 = static_cast<int16_t>(r.PRM2 + 1);
    if (r.PRM2 <= kResultFrames) return;
  }
  r.shown = 0;
  r.STATE = kItemList;
  SetMenuWindow(kItemMenu, s.chosenCell, 0, 0, s.chosenScroll, 0);
  FreeItemPortraits();
}

void FormatItemResult(char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  ItemMenuStateRecord& s = State();
  const ItemRecord& item = Item(s.itemInUse);
  const int c = PlayableCharacter(s.chosenMember);
  char name[64];
  AppendName(name, sizeof name, c);
  // Korean particles depend on the last sound of the word before them: 는, 를 and 가 follow a vowel,
  // 은, 을 and 이 a consonant. Each line that needs it has a form for both.
  const bool open = EndsWithVowel(name) != 0;
  switch (item.type) {
    case 1: {
      struct Line {
        uint32_t effect;
        const char* open;
        const char* closed;
      };
      static const Line kLines[] = {
          {0x1, "%s의　ＨＰ가　회복되었습니다．", nullptr},
          {0x2, "%s의　ＳＰ가　회복되었습니다．", nullptr},
          {0x3, "%s의　ＨＰ와　ＳＰ가　회복되었습니다．", nullptr},
          {0x4, "파티의　ＨＰ가　회복되었습니다．", nullptr},
          {0x8, "파티의　ＳＰ가　회복되었습니다．", nullptr},
          {0xC, "파티의　ＨＰ와　ＳＰ가　회복되었습니다．", nullptr},
          {0x10, "%s의　독이　치료되었습니다．", nullptr},
          {0x20, "%s의　마비가　치료되었습니다．", nullptr},
          {0x40, "%s는　눈을　떴습니다．", "%s은　눈을　떴습니다．"},
          {0x80, "%s는　정신이　들었습니다．", "%s은　정신이　들었습니다．"},
          {0x100, "%s는　말할　수　있게　되었다！！", "%s은　말할　수　있게　되었다！！"},
          {0x200, "%s는　기억을　되찾았다！！", "%s은　기억을　되찾았다！！"},
          {0x400, "%s의　몸이　녹았다．", nullptr},
          {0x800, "%s에게서　악령이　빠져나갔다", nullptr},
          {0xFF0, "%s의　모든　상태가　고쳐졌다！！", nullptr},
          {0x1000, "%s의　의식이　돌아왔다．", nullptr},
          {0x1FF3, "%s의　모든　상태가　회복되었다．", nullptr},
      };
      // The whole use value must match, so a combination that is not in the table leaves out
      // empty. The party lines hold no %s, and snprintf ignores the surplus name.
      for (const Line& l : kLines)
        if (l.effect == item.use) std::snprintf(out, size, open || !l.closed ? l.open : l.closed, name);
      break;
    }
    case 2: {
      static const char* const kStats[5] = {"최대ＨＰ", "최대ＳＰ", "힘", "부적", "현명도"};
      // The index ToResult stored in PRM3; the order of the names must match that of statMaxima.
      const char* stat = kStats[std::clamp<int>(Record().PRM3, 0, 4)];
      int digits = 1;
      // The line tells what the statistic gained, which the cap may have cut short of the roll.
      for (int v = std::abs(s.gainedAmount); v >= 10; v /= 10) ++digits;
      char amount[32] = {};
      FormatWideNumber(s.gainedAmount, digits, amount);
      std::snprintf(out, size, EndsWithVowel(stat) ? "%s의　%s가　%s상승했습니다．" : "%s의　%s이　%s상승했습니다．",
                    name, stat, amount);
      break;
    }
    case 3: case 4: {
      char book[sizeof item.name + 1];
      CopyFieldText(item.name, sizeof item.name, book);
      const bool bookOpen = EndsWithVowel(book) != 0;
      const char* format = open ? (bookOpen ? "%s는　『%s』를　익혔습니다．" : "%s는　『%s』을　익혔습니다．")
                                : (bookOpen ? "%s은　『%s』를　익혔습니다．" : "%s은　『%s』을　익혔습니다．");
      std::snprintf(out, size, format, name, book);
      // The book's learner is roused once per use, not at every redraw.
      if (s.tensionDue && c >= 0) RaiseTension(c, 2);
      s.tensionDue = 0;
      break;
    }
    default:
      break;
  }
}

}  // namespace kt
