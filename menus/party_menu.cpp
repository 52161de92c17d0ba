/*
 * Runs the party menu: eight cards in two columns that slide in, show each roster member's values,
 * and can be swapped or switched between walking and resting. TogglePartyMenu starts an opening or
 * closing, UpdatePartyStatus advances it, and input is accepted once no menu animation is running.
 * Cards are rendered into buffers; after the opening they are painted into FrozenBackground, and
 * the per-frame drawing adds the cursor, the carried card, the walking marks and the sprites.
 * Swaps and walking toggles change Roster, FieldParty and CharacterTable, which must stay in
 * agreement. The member sprites also serve the item menu and the revive choice.
 */
#include "menus/party_menu.h"

#include <algorithm>
#include <cstring>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/digit_font.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "engine/utils.h"
#include "game/actors.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/cast_target.h"
#include "magic/screen_tint.h"
#include "maps/actor_graphics.h"
#include "menus/command_ring.h"
#include "menus/hot_key_frame.h"
#include "menus/item_menu.h"
#include "menus/item_use.h"
#include "menus/life_bars.h"
#include "menus/menu_window.h"
#include "menus/panel_draw.h"
#include "menus/tab_set.h"

namespace kt {

// The -1 stands for no drop target. TogglePartyMenu sets the same values at each opening, so no
// carry outlives the menu.
PartyMenuStateRecord PartyMenuState = {0, -1, 0};

namespace {

// Slide positions and speed, in pixels. The life bars' bound is tested with <, so it is first met
// at 1296 - 12 * 72 = 432.
constexpr int kOpenStep = 72, kOpenEnd = 864, kCloseStart = 1296, kLifeBarsBack = 433;
// Each row starts its slide this many pixels after the row above it.
constexpr int kRowStart = 192;
constexpr int kCardX[2] = {40, 324};
constexpr int kPoseVariant = 9;

// Fields as used here: PRM2 is the slide position, PRM3 and PRM4 the cursor's column and row, and
// PRM5 the carried card. STATE is 1 during a carry. PRM1 marks the last frame of the opening.
MenuWindowRecord& Record() { return MenuWindow[kPartyMenu]; }
bool EffectSkip() { return SettingsBlock.EffectSkip == 1; }
bool Pressed(const InputRecord& r, int field) { return r.field[field] != 0; }
int MenuUnder() { return MenuStack.depth >= 0 ? MenuStack.stack[MenuStack.depth] : -1; }
// Card r stands in column r % 2 and row r / 2; card 5 is in the right column at y 24 + 110 * 2 =
// 244.
int CardY(int row) { return 24 + 110 * row; }

// The playable character of a used roster slot, -1 otherwise.
int SlotCharacter(int r) {
  // The bounds test lets callers pass a computed index. The character number is compared unsigned,
  // so the empty marker 0xFFFFFFFF also yields -1.
  if (r < 0 || r >= kRosterSlots || !Roster[r].used) return -1;
  return Roster[r].character < static_cast<uint32_t>(kPlayableCount) ? static_cast<int>(Roster[r].character) : -1;
}
bool Used(int r) { return r >= 0 && r < kRosterSlots && Roster[r].used != 0; }

// The spell menu's choice of a fallen member to revive.
bool InReviveChoice() {
  return MenuStack.current == kSpellCastMenu && MenuWindow[kSpellCastMenu].open && MenuWindow[kSpellCastMenu].STATE == 2;
}

bool ItemPortraitsShown() {
  return MenuStack.current == kItemMenu && MenuWindow[kItemMenu].STATE > 1 && ItemMenuState.portraits;
}

bool PartyShown() { return Record().open && Record().shown; }

// The members' sprites 538 + character drawn onto the surface at once.
void DrawMemberSpritesNow(Surface* surface) {
  if (!surface) return;
  // SpriteSurface is shared state: it is redirected for these immediate draws and put back, or
  // later sprites would land on this surface.
  Surface* const saved = SpriteSurface;
  SPR_SetSpriteSurface(surface);
  for (const RosterSlot& slot : Roster)
    if (slot.used && slot.character < static_cast<uint32_t>(kPlayableCount))
      SPR_DrawSpriteAnimeNow(kItemPortraitAnime + static_cast<int>(slot.character));
  SPR_SetSpriteSurface(saved);
}

void FreeMemberPoses() {
  for (const RosterSlot& slot : Roster) {
    if (!slot.used || slot.character >= static_cast<uint32_t>(kPlayableCount)) continue;
    // The animation goes before the picture data it was set up with. Both numbers come from the
    // character, not the card, so a swap of cards does not disturb them.
    SPR_DeleteSpriteAnime(kItemPortraitAnime + static_cast<int>(slot.character));
    SPR_FreeMsa(kItemPortraitSlot + static_cast<int>(slot.character), 0);
  }
}

void FreeCards() {
  for (uint16_t*& b : PartyCardBuffers) FreeBuffer16(&b);
  FreeBuffer16(&PartyCardBuffer);
}

// Columns [sx, sx + w) of card r onto pixels at (x, y): the background at 50%, the card keyed.
void PutCard(uint16_t* pixels, int pitch, int height, int r, int x, int y, int sx, int w) {
  // A roster slot without a member has no card buffer and is skipped here, which lets the callers
  // loop over all slots.
  if (!PartyCardBuffers[r] || w <= 0) return;
  const BlitKey key = MenuKeyColour();
  if (PartyCardBuffer) Blit16Half(pixels, x, y, pitch, height, w, kCardH, PartyCardBuffer, sx, 0, kCardW, key);
  Blit16Keyed(pixels, x, y, pitch, height, w, kCardH, PartyCardBuffers[r], sx, 0, kCardW, key);
}

// Blends into FrozenBackground, so painting twice over the same pixels would thicken the 50%
// panel; a repaint has to restore the captured picture first.
void PaintSettledCards() {
  for (int r = 0; r < kRosterSlots; ++r)
    PutCard(FrozenBackground, kCaptureWidth, kCaptureHeight, r, kCardX[r % 2], CardY(r / 2), 0, kCardW);
}

// One background serves all cards. Its shadows lie at y 18, two rows below the bars that Card
// draws at y 16, and show beneath them once both layers are composed.
void CardBackground() {
  AllocBuffer16(&PartyCardBuffer, kCardW, kCardH, MenuKeyColour());
  FillGradient(PartyCardBuffer, 0, 0, kCardW, kCardH, kCardW, kCardH, 0, 0, 255, 255, 255, 255);
  ImageRecord picture = {kCardW, kCardH, reinterpret_cast<uint8_t*>(PartyCardBuffer), nullptr};
  DrawSlantBarShadow(&picture, 24, 18, 48, 6);
  DrawSlantBarShadow(&picture, 76, 18, 96, 6);
  DrawSlantBarShadow(&picture, 172, 18, 96, 6);
}

// Renders the card of roster slot r for character c. The buffer belongs to the slot, while the
// sprite animation set at the end belongs to the character.
void Card(int r, int c) {
  AllocBuffer16(&PartyCardBuffers[r], kCardW, kCardH, MenuKeyColour());
  uint16_t* card = PartyCardBuffers[r];
  if (!card) return;
  // After a swap the slot shows another member, so nothing of the earlier card may remain.
  FillRectMem(card, 0, 0, kCardW, kCardH, kCardW, kCardH, MenuKeyColour());
  ImageRecord picture = {kCardW, kCardH, reinterpret_cast<uint8_t*>(card), nullptr};
  DrawMenuWindowFrame(card, 0, 0, kCardW, kCardH, kCardW, kCardH, 128);
  DrawSlantBarFill(&picture, 24, 16, 48, 6);
  DrawSlantBarFill(&picture, 76, 16, 96, 6);
  DrawSlantBarFill(&picture, 172, 16, 96, 6);
  const ImageRecord& marks = MenuMarkPicture;
  const CharacterRecord& rec = CharacterTable[c];
  PutSheetCell(card, kCardW, kCardH, marks, 4, 4, 512, 0, 16, 16);
  PutSheetCell(card, kCardW, kCardH, marks, 30, 9, 0, 0, 16, 16);
  SetNumberStyle(10, 2, 0, 0);
  DrawNumber(&picture, 40, 12, rec.stats.level, 2);
  SetNumberStyle(10, 3, 0, 0);
  PutSheetCell(card, kCardW, kCardH, marks, 84, 9, 16, 0, 32, 16);
  // The characters' cells stand side by side, 48 wide: character 2 is taken from columns 96 to
  // 143.
  PutSheetCell(card, kCardW, kCardH, marks, 120, 7, 48 * c, 48, 48, 16);
  PutSheetCell(card, kCardW, kCardH, marks, 174, 6, 48, 0, 16, 16);
  DrawClassPlate(card, 184, 8, kCardW, kCardH, rec.classId, 6);
  const ImageRecord& bars = MenuWindow[kLifeBarMenu].sheet;
  const int maxHp = GetMaxHP(c), maxSp = GetMaxMP(c);
  // An empty maximum draws an empty bar; a value above it fills the bar only.
  const int hpW = maxHp > 0 ? std::clamp<int>(rec.stats.hp, 0, maxHp) * 74 / maxHp : 0;
  // Division rounds down: 30 of 40 gives 30 * 75 / 40 = 56 columns, while 1 of 100 gives 0, and
  // the fill is then skipped.
  const int spW = maxSp > 0 ? std::clamp<int>(rec.stats.sp, 0, maxSp) * 75 / maxSp : 0;
  PutSheetCell(card, kCardW, kCardH, bars, 72, 32, 0, 0, 140, 32);
  if (hpW > 0) PutSheetCell(card, kCardW, kCardH, bars, 110, 34, 4, 32, hpW, 17);
  if (spW > 0) PutSheetCell(card, kCardW, kCardH, bars, 130, 51, 4, 72, spW, 10);
  // Clamping to 0 .. 999 holds the text at seven characters whatever the stored values are.
  SPR_DrawSmallText(card, 209, 46, kCardW, kCardH, "%03d/%03d", std::clamp<int>(rec.stats.hp, 0, 999),
                    std::clamp(maxHp, 0, 999));
  SPR_DrawSmallText(card, 209, 56, kCardW, kCardH, "%03d/%03d", std::clamp<int>(rec.stats.sp, 0, 999),
                    std::clamp(maxSp, 0, 999));
  // All nine marks are drawn dimmed, then those whose status is set are drawn again at full colour
  // in the same place. Mark 3 is status 203, from sheet column 112 to card column 128.
  if (marks.palette) {
    uint16_t dim[256];
    MakeTonedPalette(dim, marks.palette, 72, 72, 72);
    for (int k = 0; k < 9; ++k) PutSheetCell(card, kCardW, kCardH, marks, 80 + 16 * k, 72, 64 + 16 * k, 0, 16, 16, dim);
    for (int k = 0; k < 9; ++k)
      if (GetStatus(kWhoCharacter, c, 200 + k))
        PutSheetCell(card, kCardW, kCardH, marks, 80 + 16 * k, 72, 64 + 16 * k, 0, 16, 16);
  }
  LoadCharacterPoseAnime(c, kPoseVariant);
  // On a repaint the animation of the earlier render still exists, so it is removed before being
  // set anew.
  SPR_DeleteSpriteAnime(kItemPortraitAnime + c);
  SPR_SetSpriteAnime(kItemPortraitAnime + c, 0, 0, kItemPortraitSlot + c, 0);
  // Shown once placed on its card.
  SPR_SetSpriteAnimeDisp(kItemPortraitAnime + c, 0);
}

int WalkerCount() {
  int n = 0;
  for (const FieldPartySlot& s : FieldParty)
    if (s.active) ++n;
  return n;
}

// The cursor moved by a direction, wrapping, onto a used card only.
void MoveCursor(const InputRecord& held, const InputRecord& pressed) {
  MenuWindowRecord& m = Record();
  int col = m.PRM3, row = m.PRM4;
  // Both records must report the direction, so holding a key down does not run the cursor on. From
  // the bottom row, down wraps to row 0.
  if (held.field[kInputDown] && pressed.field[kInputDown])
    row = (row + 1) % 4;
  else if (held.field[kInputUp] && pressed.field[kInputUp])
    row = row == 0 ? 3 : row - 1;
  else if (held.field[kInputLeft] && pressed.field[kInputLeft])
    col = col == 0 ? 1 : col - 1;
  else if (held.field[kInputRight] && pressed.field[kInputRight])
    col = (col + 1) % 2;
  else
    return;
  // A move toward an unused card is dropped whole; the cursor does not skip on to the next used
  // one.
  if (!Used(col + 2 * row)) return;
  m.PRM3 = static_cast<int16_t>(col);
  m.PRM4 = static_cast<int16_t>(row);
  // The pointer follows the cursor. Left on another card's region, it would pull the cursor back
  // at the next input update, since zones 16 to 23 also set PRM3 and PRM4.
  MoveCursorToRegion(kPartyMenuPage, 16 + col + 2 * row);
}

// The character of roster slot from would move into the walking place of roster slot to while fallen.
bool WouldWalkFallen(int from, int to) {
  const uint32_t c = Roster[from].character;
  // Trouble arises just when a resting member would enter a walking place; between two walking or
  // two resting places a fallen member may move.
  if (Roster[to].fieldSlot < 0 || Roster[from].fieldSlot >= 0 || c >= static_cast<uint32_t>(kCharacterCount))
    return false;
  return CharacterTable[c].action > 27;
}

// Ends either kind of carry. mouseCarry may stay set, as it is consulted only while STATE is 1.
void EndCarry() {
  MenuWindowRecord& m = Record();
  m.STATE = 0;
  m.PRM5 = -1;
  PartyMenuState.dropTarget = -1;
}

void KeyboardCarry(const InputRecord& pressed) {
  MenuWindowRecord& m = Record();
  const int card = m.PRM5;
  if (card < 0 || card >= kRosterSlots) {
    EndCarry();
    return;
  }
  // Unlike the cursor, a carried card does not wrap. Card 5 can go up to 3, down to 7 or left to
  // 4, and right does nothing.
  int target = -1;
  if (Pressed(pressed, kInputUp) && card / 2 > 0)
    target = card - 2;
  else if (Pressed(pressed, kInputDown) && card / 2 < 3)
    target = card + 2;
  else if (Pressed(pressed, kInputLeft) && card % 2 == 1)
    target = card - 1;
  else if (Pressed(pressed, kInputRight) && card % 2 == 0)
    target = card + 1;
  // The carry follows the member to the new place, so the next key press moves the same one on. A
  // refused swap has already ended the carry inside SwapPartyCards.
  if (target >= 0 && SwapPartyCards(card, target)) m.PRM5 = static_cast<int16_t>(target);
}

}  // namespace

// Starts the opening or the closing; UpdatePartyStatus finishes it. While MenuStack.opening or
// closing is set, UpdatePartyMenuInput ignores input.
void TogglePartyMenu() {
  MenuWindowRecord& r = Record();
  if (!r.open) {
    r.open = 1;
    if (MenuUnder() == kCommandRingMenu) ToggleCommandRing();
    SetBackBufferMode(2);
    // With effects skipped the life bars vanish at once; otherwise clearing their open flag leaves
    // shown as it is, which is the closing state of a window.
    if (EffectSkip())
      HideLifeBarsAtOnce();
    else
      MenuWindow[kLifeBarMenu].open = 0;
    r.shown = 0;
    r.STATE = 0;
    r.PRM1 = 0;
    r.PRM2 = r.PRM3 = r.PRM4 = r.PRM5 = 0;
    PartyMenuState = {0, -1, 0};
    MenuStack.opening = kPartyMenu;
    SetMouseRegionPage(kPartyMenuPage);
    return;
  }
  r.open = 0;
  r.PRM1 = 0;
  r.PRM2 = kCloseStart;
  // Takes the settled cards out of the frozen picture; otherwise they would stay visible behind
  // the cards sliding out.
  if (MenuCapture.copy) std::memcpy(FrozenBackground, MenuCapture.copy, sizeof FrozenBackground);
  // True when a function key opened this menu inside the hot-key frame and it still has the input.
  const bool frameClose = MenuStack.hotKeyTarget == kPartyMenu && MenuStack.current == kPartyMenu;
  // The capture is released, and the party and monsters reappear, when the command ring lies
  // beneath or the hot-key case applies. Under another menu the frozen picture stays in use.
  if (MenuUnder() == kCommandRingMenu || frameClose) {
    SetMenuCapture(0);
    SetPartySpritesVisible(-1, 1);
    SetMonsterVisible(-1, 1);
    SetDisplayMode(0);
  }
  MenuStack.closing = kPartyMenu;
  FreeMemberPoses();
  if (frameClose)
    SetScreenTint(100, 100, 100);
  else
    UndimMenuBackground(16);
}

// Advances the slide by one step per call. An opening takes 14 calls, or 2 with effects skipped; a
// closing takes 20, or 1.
void UpdatePartyStatus() {
  MenuWindowRecord& r = Record();
  if (r.open && !r.shown) {
    // Waits for another menu's closing animation, so that two slides do not overlap.
    if (MenuStack.closing != -1) return;
    // PRM2 is 0 on the first step alone, so the cards are rendered once, before DrawPartyMenu
    // needs them.
    if (r.PRM2 == 0) RenderPartyCards(0);
    r.PRM2 = static_cast<int16_t>(r.PRM2 + kOpenStep);
    if (!EffectSkip() && r.PRM2 <= kOpenEnd) return;
    r.PRM2 = kOpenEnd;
    // Holds the end position for one more frame. PRM1 records that this frame has passed, and the
    // next call settles the menu.
    if (r.PRM1 != 1) {
      r.PRM1 = 1;
      return;
    }
    SetDisplayMode(1);
    SetScreenTint(100, 100, 100);
    r.shown = 1;
    r.PRM1 = 0;
    MenuStack.opening = -1;
    // From here the cards are part of FrozenBackground, and DrawPartyMenu no longer draws them.
    PaintSettledCards();
    return;
  }
  if (r.open || !r.shown) return;
  // lifeBarsReturn makes this happen once per closing; without it each later step would toggle the
  // bars again. They stay away while the status menu is open.
  if ((EffectSkip() || r.PRM2 < kLifeBarsBack) && PartyMenuState.lifeBarsReturn == 0 && !MenuWindow[kStatusMenu].open) {
    PartyMenuState.lifeBarsReturn = 1;
    ToggleLifeBars();
  }
  // PRM2 reaches 0 after 18 steps and -72 after 19, so the 20th call cleans up. The buffers must
  // last until then because the closing slide still draws from them.
  if (EffectSkip() || r.PRM2 < 0) {
    r.PRM1 = 0;
    r.PRM2 = 0;
    r.shown = 0;
    FreeCards();
    FreeMemberPoses();
    MenuStack.closing = -1;
    PartyMenuState.lifeBarsReturn = 0;
    SetScreenTint(100, 100, 100);
    if (MenuStack.current == kHotKeyFrameMenu && MenuStack.hotKeyTarget == kPartyMenu) OpenHotKeyMenu(-1);
    RestoreScreenTintBase();
    return;
  }
  r.PRM2 = static_cast<int16_t>(r.PRM2 - kOpenStep);
}

// Renders all card buffers. With repaint 1 it also replaces the cards already painted into
// FrozenBackground, as a swap needs; with 0 the picture is left alone for the opening slide.
void RenderPartyCards(int repaint) {
  SetFontColor(1, MakeColor(255, 255, 255));
  SetNumberStyle(10, 3, 0, 0);
  CardBackground();
  for (int r = 0; r < kRosterSlots; ++r) {
    const int c = SlotCharacter(r);
    if (c < 0) {
      if (Used(r)) ErrorPrint("roster slot %d holds character %u\n", r, Roster[r].character);
      // Releasing the buffer makes PutCard skip this place, so no former member's card is shown
      // there.
      FreeBuffer16(&PartyCardBuffers[r]);
      continue;
    }
    Card(r, c);
  }
  if (repaint != 1) return;
  if (MenuCapture.copy)
    Blit16Keyed(FrozenBackground, 32, 16, kCaptureWidth, kCaptureHeight, 576, 448, MenuCapture.copy, 32, 16,
                kCaptureWidth, kBlitOpaque);
  PaintSettledCards();
}

void UpdatePartyMenuInput(const InputRecord& held, const InputRecord& pressed) {
  MenuWindowRecord& m = Record();
  if (!m.open || !m.shown || MenuStack.opening != -1 || MenuStack.closing != -1) return;
  SetMouseRegionPage(kPartyMenuPage);
  PartyMenuStateRecord& s = PartyMenuState;
  // Zones 0 to 7 pick up a card by mouse, 8 to 15 toggle its walking state and 16 to 23 move the
  // cursor; the remainder by 8 is the card.
  int h = GetMenuHotZone(-1);
  const int cursor = m.PRM3 + 2 * m.PRM4;
  // Cards can be carried and walking changed only while GetActingMember gives less than 1; the
  // cursor and the status menu work regardless.
  const bool picking = GetActingMember() < 1;
  const bool button6 = Pressed(pressed, InputButton(6));
  if (m.STATE == 0 && button6) {
    // The key acts on the cursor's card, whatever the pointer is over, by taking the same path as
    // zones 0 to 7.
    h = cursor;
    s.mouseCarry = 0;
  }
  if (m.STATE == 1 && s.mouseCarry == 0) {
    // A keyboard carry lasts as long as the button is held. Each move has already been swapped in,
    // so letting go has nothing left to apply.
    if (!held.field[InputButton(6)]) {
      m.STATE = 0;
      return;
    }
    KeyboardCarry(pressed);
  }
  if (h >= 0 && h < 8) {
    if (m.STATE == 0 && Used(h)) {
      m.PRM3 = static_cast<int16_t>(h % 2);
      m.PRM4 = static_cast<int16_t>(h / 2);
    }
    if (picking && m.STATE == 0 && Used(h)) {
      if (button6) {
        m.STATE = 1;
        m.PRM5 = static_cast<int16_t>(h);
        s.mouseCarry = 0;
      } else if (GetMenuMouseButton(2)) {
        m.STATE = 1;
        m.PRM5 = static_cast<int16_t>(h);
        s.mouseCarry = 1;
      }
    }
  }
  // With the cursor in column 1, row 2 this gives 8 + 1 + 4 = 13, which toggles card 5 just as a
  // click in zone 13 would.
  if (Pressed(pressed, InputButton(3))) h = 8 + m.PRM3 + 2 * m.PRM4;
  if (h >= 8 && h < 16 && picking && (Pressed(pressed, InputButton(3)) || GetMenuMouseButton(3))) {
    ToggleWalkingMember(h - 8);
    return;
  }
  if (m.STATE == 1 && s.mouseCarry == 1) {
    if (!GetMenuMouseButton(4)) return;
    const int over = GetMenuHotZone(-1);
    // Any zone of a card accepts the drop: 5, 13 and 21 all mean card 5. Outside them the target
    // is -1 and the carry ends without a swap.
    s.dropTarget = over >= 0 && over < 24 ? over % 8 : -1;
    if (s.dropTarget >= 0 && s.dropTarget != m.PRM5) SwapPartyCards(m.PRM5, s.dropTarget);
    EndCarry();
    // Returning here keeps the same mouse event from also closing the menu further down.
    return;
  }
  if (m.STATE != 0) return;
  if (h >= 16 && h < 24 && Used(h - 16)) {
    m.PRM3 = static_cast<int16_t>((h - 16) % 2);
    m.PRM4 = static_cast<int16_t>((h - 16) / 2);
  }
  MoveCursor(held, pressed);
  const int card = m.PRM3 + 2 * m.PRM4;
  if ((Pressed(pressed, InputButton(1)) || GetMenuMouseButton(3)) && Used(card)) {
    OpenMenu(kStatusMenu);
    return;
  }
  if (Pressed(pressed, InputButton(2)) || GetMenuMouseButton(4)) CloseMenu();
}

// Keeps between one and three members walking: joining needs one or two walkers, leaving two or
// three. A fallen member is refused either way.
void ToggleWalkingMember(int s) {
  const int c = SlotCharacter(s);
  if (c < 0 || CharacterTable[c].action > 27) return;
  const int n = WalkerCount();
  const int walkSlot = Roster[s].fieldSlot;
  if (walkSlot < 0) {
    if (n != 1 && n != 2) return;
    int x = 0, y = 0;
    const int d = FindJoinPlace(s, &x, &y);
    if (d <= 0) return;
    // FindJoinPlace returns the direction index plus one, so (d + 3) % 8 is four directions on:
    // index 6 gives d 7 and direction 2.
    JoinFieldPartyAt(s, x, y, (d + 3) % 8);
  } else {
    if (n != 2 && n != 3) return;
    // The walking slot that falls empty gives up its field actor while it still resolves.
    if (GetGameMode() == 4) UnregisterActor(kPartyActorId + n - 1);
    LeaveFieldParty(walkSlot);
  }
  RefreshStatusIcons();
  SetupPartyFieldUnits();
  LineUpParty();
}

// Looks for a free spot 4 units from the member in the walking slot before the first free one.
// Returns the direction index plus 1, or 0 when none is found, and then x and y are untouched.
// With slots 0 and 1 active, the spot is sought around the member in slot 1.
int FindJoinPlace(int s, int* x, int* y) {
  if (!Used(s)) return 0;
  int k = -1;
  for (int slot = 1; slot < kFieldSlots && k < 0; ++slot)
    if (!FieldParty[slot].active) k = slot;
  if (k < 0 || !FieldParty[k - 1].active) return 0;
  const uint32_t before = FieldParty[k - 1].character;
  if (before >= static_cast<uint32_t>(kPlayableCount)) return 0;
  const CharacterRecord& rec = CharacterTable[before];
  // Monsters stand only on the tactical floors.
  const bool floor = GetGameMode() == 7;
  for (int j = 0; j < 8; ++j) {
    const int px = rec.x + 4 * kDirDx[j], py = rec.y + 4 * kDirDy[j];
    if (FindMemberAt(px, py) != 0 || (floor && FindMonsterAt(px, py) != 0)) continue;
    if (x) *x = px;
    if (y) *y = py;
    return j + 1;
  }
  return 0;
}

// Exchanges two members and rebuilds the walking order. Returns 1 when done; a refusal returns 0,
// ends the carry and leaves the party as it was.
int SwapPartyCards(int a, int b) {
  if (!Used(a) || !Used(b)) {
    EndCarry();
    return 0;
  }
  // Each place keeps whether it walks, so a fallen member may not move into a walking place.
  if (WouldWalkFallen(a, b) || WouldWalkFallen(b, a)) {
    PlaySe("149");
    EndCarry();
    return 0;
  }
  struct Place {
    int16_t x, y, direction;
  } kept[kFieldSlots] = {};
  // All positions are saved before any is written, because two walkers changing places would
  // otherwise read coordinates already overwritten.
  for (int k = 0; k < kFieldSlots; ++k) {
    const uint32_t c = FieldParty[k].character;
    if (!FieldParty[k].active || c >= static_cast<uint32_t>(kCharacterCount)) continue;
    kept[k] = {CharacterTable[c].x, CharacterTable[c].y, CharacterTable[c].direction};
  }
  // The characters change places; each place keeps whether it walks.
  std::swap(Roster[a].used, Roster[b].used);
  // fieldSlot is deliberately not exchanged. If card 0 walks and card 3 rests, the member from
  // card 3 now walks and the other rests.
  std::swap(Roster[a].character, Roster[b].character);
  for (FieldPartySlot& f : FieldParty) f = {0, 0xFFFFFFFFu, 0xFFFFFFFFu};
  int k = 0;
  for (int r = 0; r < kRosterSlots; ++r) {
    RosterSlot& slot = Roster[r];
    if (!slot.used) continue;
    const bool valid = slot.character < static_cast<uint32_t>(kCharacterCount);
    // Walkers are renumbered 0, 1, 2 in card order, and fieldSlot is set in both the roster and
    // the character record. A resting, surplus or invalid entry gets -1.
    if (slot.fieldSlot < 0 || k >= kFieldSlots || !valid) {
      slot.fieldSlot = -1;
      if (valid) CharacterTable[slot.character].fieldSlot = -1;
      continue;
    }
    CharacterRecord& rec = CharacterTable[slot.character];
    slot.fieldSlot = k;
    FieldParty[k] = {1, slot.character, static_cast<uint32_t>(r)};
    rec.fieldSlot = static_cast<int16_t>(k);
    // Positions belong to the walking slot: whoever is now in slot k stands where the former
    // holder of slot k stood.
    rec.x = kept[k].x;
    rec.y = kept[k].y;
    rec.direction = kept[k].direction;
    ++k;
  }
  RefreshFieldParty();
  RedrawLifeBars();
  RefreshStatusIcons();
  RenderPartyCards(1);
  return 1;
}

void DrawPartyMenu(Surface* surface) {
  const MenuWindowRecord& m = Record();
  // MenuStack.closing is tested too, so the slide out is drawn just for this menu's own closing.
  const bool opening = m.open && !m.shown, closing = !m.open && m.shown && MenuStack.closing == kPartyMenu;
  if (!opening && !closing && !PartyShown()) return;
  const LockedSurface s(surface);
  if (!s.pixels) return;
  const int p = m.PRM2;
  if (PartyShown()) {
    PutSheetCell(s.pixels, s.pitch, s.height, MenuMarkPicture, 28 + 284 * m.PRM3, 28 + 110 * m.PRM4, 528, 0, 24, 16);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    // Opening, the top row leads; closing, p falls and the bottom row leaves first, as its start
    // of 720 is passed first.
    const int from = opening ? kRowStart * i : 144 + kRowStart * i;
    const int q = p - from;
    if (q < 0) continue;
    if (q > kCardW) {
      PutCard(s.pixels, s.pitch, s.height, 2 * i, kCardX[0], CardY(i), 0, kCardW);
      PutCard(s.pixels, s.pitch, s.height, 2 * i + 1, kCardX[1], CardY(i), 0, kCardW);
      continue;
    }
    // The left card enters with its right part first, the right card with its left part. Opening
    // at p 216, row 1 has q 24: the last 24 columns at x 32 and the first 24 at x 584.
    PutCard(s.pixels, s.pitch, s.height, 2 * i, 32, CardY(i), kCardW - q, q);
    PutCard(s.pixels, s.pitch, s.height, 2 * i + 1, 608 - q, CardY(i), 0, q);
  }
}

void DrawMenuPartySprites(Surface* surface) {
  if ((MenuStack.current == kPartyMenu && PartyShown()) || InReviveChoice()) DrawMemberSpritesNow(surface);
}

void DrawPartyDetail(Surface* surface) {
  if (MenuStack.current == kPartyMenu && PartyShown()) {
    const MenuWindowRecord& m = Record();
    const LockedSurface s(surface);
    if (!s.pixels) return;
    if (m.STATE == 1 && m.PRM5 >= 0 && m.PRM5 < kRosterSlots) {
      // A card carried by keyboard is drawn 8 pixels right and down from its settled place, so it
      // looks lifted; a mouse carry follows the pointer.
      int x = 48 + 284 * (m.PRM5 % 2), y = 32 + 110 * (m.PRM5 / 2);
      if (PartyMenuState.mouseCarry) {
        int16_t mx = 0, my = 0;
        GetLastMousePos(&mx, &my);
        x = mx;
        y = my;
      }
      PutCard(s.pixels, s.pitch, s.height, m.PRM5, x, y, 0, kCardW);
    }
    // The marks are drawn each frame rather than into the card buffers, because
    // ToggleWalkingMember renders no cards. Down takes precedence over resting.
    for (int r = 0; r < kRosterSlots; ++r) {
      const int c = SlotCharacter(r);
      if (c < 0) continue;
      int sx = 464, sy = 0;
      if (CharacterTable[c].action == kActionDown)
        sx = 552;
      else if (Roster[r].fieldSlot < 0)
        sy = 16;
      PutSheetCell(s.pixels, s.pitch, s.height, MenuMarkPicture, 52 + 282 * (r % 2), 94 + 110 * (r / 2), sx, sy, 48, 16);
    }
    return;
  }
  // Uses the same 108 + 64 * slot spacing as the sprites placed below, so the marker lines up with
  // the chosen member.
  if (InReviveChoice()) DrawBlinkMarker(surface, 108 + 64 * MenuWindow[kSpellCastMenu].PRM1, 440);
}

void PlaceMenuPartySprites() {
  if (PartyShown()) {
    SetPartySpritesVisible(-3, 1);
    const int cursor = Record().PRM3 + 2 * Record().PRM4;
    for (int r = 0; r < kRosterSlots; ++r) {
      const int c = SlotCharacter(r);
      if (c < 0) continue;
      // The cursor's member gets 1 as the last argument and the others 0, refreshed on each call
      // as the cursor moves.
      SPR_ChangeSpriteAnime(kItemPortraitAnime + c, 76 + 280 * (r % 2), 104 + 110 * (r / 2), r == cursor ? 1 : 0);
    }
    return;
  }
  if (!ItemPortraitsShown() && !InReviveChoice()) return;
  for (int r = 0; r < kRosterSlots; ++r) {
    if (!Roster[r].used || Roster[r].character >= static_cast<uint32_t>(kPlayableCount)) continue;
    const int anime = kItemPortraitAnime + static_cast<int>(Roster[r].character);
    // One row for the item menu and the revive choice. The place follows the roster slot, so an
    // empty slot leaves a gap: slot 3 stands at 300 whether or not slot 2 is used.
    SPR_ChangeSpriteAnime(anime, 108 + 64 * r, 432, 0);
  }
}

void DrawItemPortraits(Surface* surface) {
  if (ItemPortraitsShown()) DrawMemberSpritesNow(surface);
}

}  // namespace kt
