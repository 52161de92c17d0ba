/*
 * Runs the spell list and the technique list of the acting party member through one set of
 * functions that take the menu number. Toggle opens or closes a menu, UpdateFade carries it
 * through the fades, the input functions move the cursor and start the cast, and DrawMenu copies
 * the finished panels to the surface. The panels live in two buffers shared by both menus and are
 * redrawn when the cursor or scroll changes. In the menu's record PRM3 is the entry count, PRM4
 * the cursor line and PRM5 the scroll; PRM1 counts the fade, but holds a roster slot during the
 * revive choice.
 */
#include "menus/cast_menus.h"

#include <algorithm>
#include <cstring>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/sprite_anime.h"
#include "engine/text.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "magic/screen_tint.h"
#include "menus/command_ring.h"
#include "menus/item_menu.h"
#include "menus/item_use.h"
#include "menus/menu_window.h"
#include "menus/panel_draw.h"
#include "menus/tab_set.h"
#include "techniques/party_tech.h"

namespace kt {

namespace {

constexpr int kOpenFrames = 8;
constexpr int kActionRingShown = 32;
constexpr int kDescriptionChars = 24;
constexpr int kFallenAbove = 27;

// With effects skipped, both fades in UpdateFade finish at their first call.
bool EffectSkip() { return SettingsBlock.EffectSkip == 1; }

// The acting member: walking-party slot, its character and roster slot (-1 when missing).
struct Actor {
  int character = -1;
  int rosterSlot = -1;
};
// A slot out of range falls back to slot 0. An inactive slot or a non-playable character gives -1
// for both fields, which the entry and count helpers below accept as an empty list; a bad roster
// slot alone clears just rosterSlot.
Actor Acting() {
  int slot = GetActingMember();
  if (slot < 0 || slot >= kFieldSlots) slot = 0;
  Actor a;
  const FieldPartySlot& f = FieldParty[slot];
  if (!f.active || f.character >= static_cast<uint32_t>(kPlayableCount)) return a;
  a.character = static_cast<int>(f.character);
  a.rosterSlot = f.rosterSlot < static_cast<uint32_t>(kRosterSlots) ? static_cast<int>(f.rosterSlot) : -1;
  return a;
}

// Any other number is handled as the technique menu.
bool IsSpellMenu(int menu) { return menu == kSpellCastMenu; }
uint16_t* ListBuffer() { return CastListBuffer; }
uint16_t* DescriptionBuffer() { return CastDescriptionBuffer; }

// The n-th eligible entry in ascending order, -1 when there is none.
int NthSpell(int character, int n) {
  if (character < 0 || character >= kPlayableCount || n < 0) return -1;
  const bool fieldOnly = GetGameMode() == 4;  // the field map
  const int count = std::min(GetMagicCount(), kSpellLearnCount);
  for (int s = 0; s < count; ++s) {
    if (!(MagicLearnTable[character][s].flags & kLearned)) continue;
    if (fieldOnly && MagicTable[s].spellClass != 2) continue;
    // The counter drops for eligible spells only, as the tests above skip the others: with spells
    // 0, 3 and 7 eligible, n 1 gives 3. On the field map a learned spell of another class takes no
    // line.
    if (n-- == 0) return s;
  }
  return -1;
}
// The counts are compared unsigned before the cast, so a huge TechCount is cut to kMaxTechRecords
// instead of turning negative.
int TechLimit() { return std::min<int>(kLearnableTechs, static_cast<int>(std::min<uint32_t>(TechCount, kMaxTechRecords))); }
int NthTech(int character, int n) {
  if (character < 0 || character >= kPlayableCount || n < 0) return -1;
  for (int t = 0, limit = TechLimit(); t < limit; ++t)
    if ((TechLearnTable[character][t].flags & kLearned) && n-- == 0) return t;
  return -1;
}
// Uses the same limit and learned test as NthTech, so each n below this count finds an entry.
int CountTechs(int character) {
  if (character < 0 || character >= kPlayableCount) return 0;
  int n = 0;
  for (int t = 0, limit = TechLimit(); t < limit; ++t) n += (TechLearnTable[character][t].flags & kLearned) ? 1 : 0;
  return n;
}

// A rectangle of the list or the description buffer back to the key colour.
void KeyList(int x, int y, int w, int h) {
  if (CastListBuffer) FillRectMem(CastListBuffer, x, y, kCastListWidth, kCastListHeight, w, h, MenuKeyColour());
}
void KeyDescription(int x, int y, int w, int h) {
  if (CastDescriptionBuffer)
    FillRectMem(CastDescriptionBuffer, x, y, kCastDescWidth, kCastDescHeight, w, h, MenuKeyColour());
}

// Draws nothing when the source rectangle reaches past the picture. The destination size is the
// list buffer's, so pixels must point to that buffer.
void Caption(uint16_t* pixels, int dx, int dy, int sx, int sy, int w, int h) {
  const ImageRecord& m = MenuMarkPicture;
  if (!pixels || !m.pixels || !m.palette || sx + w > m.width || sy + h > m.height) return;
  BlitIndexed(pixels, dx, dy, kCastListWidth, kCastListHeight, w, h, m.pixels, sx, sy, m.width, m.palette, 0, nullptr);
}

// A text of two-byte characters in lines of 24 at (24, 12 + 20 k), cut between characters.
void DescriptionLines(const char* text, size_t size) {
  uint16_t* pixels = DescriptionBuffer();
  if (!pixels) return;
  // Room for 24 characters of two bytes and the terminator.
  char line[2 * kDescriptionChars + 1];
  size_t at = 0;
  for (int k = 0; at < size && text[at] != '\0'; ++k) {
    size_t n = 0;
    int chars = 0;
    while (at + n < size && text[at + n] != '\0' && chars < kDescriptionChars) {
      const size_t ch = static_cast<uint8_t>(text[at + n]) >= 0x80 ? 2 : 1;
      // A two-byte character cut off by the field's end or by a zero byte is dropped, so the copy
      // never reads beyond size. The field itself needs no terminator.
      if (at + n + ch > size || (ch == 2 && text[at + n + 1] == '\0')) break;
      n += ch;
      ++chars;
    }
    // A broken character at the start of a line leaves n at 0; without this exit the loop would
    // not advance.
    if (n == 0) break;
    std::memcpy(line, text + at, n);
    line[n] = '\0';
    // 60 two-byte characters come out as lines of 24, 24 and 12 at y 12, 32 and 52. Passing the
    // text through %s keeps a percent sign in it from being read as a format.
    DrawFontText(pixels, 24, 12 + 20 * k, kCastDescWidth, kCastDescHeight, 0, "%s", line);
    at += n;
  }
}

void White() { SetFontColor(0, MakeColor(255, 255, 255)); }
void Grey() { SetFontColor(0, MakeColor(80, 80, 80)); }

void DefineRegions(int menu) {
  SetMenuPageHotspots(IsSpellMenu(menu) ? kSpellCastMenu : kTechCastMenu);
  SetMouseRegionPage(IsSpellMenu(menu) ? kSpellMenuPage : kTechMenuPage);
}

void ShowRings(uint32_t on) {
  for (int m : {kCommandRingMenu, kActionRingMenu}) {
    MenuWindow[m].open = on;
    MenuWindow[m].shown = on;
  }
}

int Toggle(int menu) {
  MenuWindowRecord& r = MenuWindow[menu];
  // Closed but still shown means the closing fade is running. The buffers, count and cursor still
  // exist then, so setting open again is enough.
  if (!r.open && r.shown) {
    r.open = 1;
    return 1;
  }
  // Closing only begins here: UpdateFade counts down, frees the buffers and clears shown in later
  // calls.
  if (r.open) {
    r.open = 0;
    ShowRings(1);
    MenuStack.closing = menu;
    UndimMenuBackground(9);
    return 0;
  }
  r.open = 1;
  ShowRings(0);
  r.shown = 0;
  r.STATE = 0;
  r.PRM1 = 0;
  r.PRM2 = r.PRM3 = r.PRM4 = r.PRM5 = 0;
  const Actor a = Acting();
  const int count = IsSpellMenu(menu) ? CountLearnedSpells(GetActingMember(), 1) : CountTechs(a.character);
  // The count is taken once per opening and bounds the scroll and the entry lookup. It has to
  // agree with what NthSpell or NthTech finds, because DrawList stops at the first -1.
  r.PRM3 = static_cast<int16_t>(count);
  // An empty list is turned away before the buffers are allocated, and the rings hidden above come
  // back.
  if (count == 0) {
    RefuseMenuOpening(menu);
    ShowRings(1);
    return 1;
  }
  SetDisplayMode(0);
  FontContext colours = {};
  colours.colour = MakeColor(255, 255, 255);
  colours.shadowColour = MakeColor(0, 0, 0);
  SetFontColors(0, &colours);
  MenuStack.opening = menu;
  AllocBuffer16(&CastListBuffer, kCastListWidth, kCastListHeight, MenuKeyColour());
  AllocBuffer16(&CastDescriptionBuffer, kCastDescWidth, kCastDescHeight, MenuKeyColour());
  DefineRegions(menu);
  DimMenuBackground(kOpenFrames);
  return 1;
}

// Redraws the whole list from the entry at the scroll position, so it must run again after PRM5
// changes.
void DrawList(int menu) {
  uint16_t* pixels = ListBuffer();
  if (!pixels) return;
  const Actor a = Acting();
  KeyList(0, 0, kCastListWidth, kCastListHeight);
  DrawMenuWindowFrame(pixels, 0, 0, kCastListWidth, kCastListHeight, kCastListWidth, kCastListHeight, 128);
  if (IsSpellMenu(menu))
    Caption(pixels, 48, 9, 64, 31, 48, 17);
  else
    Caption(pixels, 48, 9, 112, 32, 48, 16);
  Caption(pixels, 172, 8, 160, 31, 48, 17);
  for (int k = 0; k < kCastMenuLines; ++k) {
    const int e = GetCastMenuEntry(menu, k);
    // Entries are contiguous, so the first line without one ends the list.
    if (e < 0) break;
    char name[32] = {};
    int cost = 0;
    bool usable = false;
    if (IsSpellMenu(menu)) {
      char buffer[sizeof MagicTable[0].name + 1] = {};
      GetMagicName(e, buffer);
      CopyFieldText(buffer, sizeof MagicTable[0].name, name);
      cost = GetMagicMpCost(e);
      // An entry that cannot be used now stays in the list in grey; the input functions refuse it
      // when it is chosen.
      usable = CanCastMagic(kCasterMember, a.character, e) != 0;
    } else {
      CopyFieldText(TechTable[e].name, sizeof TechTable[e].name, name);
      cost = TechTable[e].spCost;
      usable = CanUseTech(a.character, e) != 0;
    }
    usable ? White() : Grey();
    char digits[8] = {};
    // The clamp keeps the cost within its two digits: 120 shows as 99.
    FormatWideNumber(std::clamp(cost, 0, 99), 2, digits);
    DrawFontText(pixels, 16, 30 + 22 * k, kCastListWidth, kCastListHeight, 0, "%s", name);
    DrawFontText(pixels, 192, 30 + 22 * k, kCastListWidth, kCastListHeight, 0, "%s", digits);
  }
  // The font colour is shared state, and the last line may have left it grey.
  White();
}

void PlaceRevivePortraits() {
  for (int r = 0; r < kRosterSlots; ++r) {
    if (!Roster[r].used || Roster[r].character >= static_cast<uint32_t>(kPlayableCount)) continue;
    const int c = static_cast<int>(Roster[r].character);
    LoadCharacterPoseAnime(c, 9);
    SPR_DeleteSpriteAnime(kItemPortraitAnime + c);
    // One column of 64 pixels per roster slot: slot 3 stands at x 224. Empty slots leave a gap, so
    // the column still tells the slot.
    SPR_SetSpriteAnime(kItemPortraitAnime + c, 32 + 64 * r, 256, kItemPortraitSlot + c, 0);
    // Members below the dying action are dimmed to half, which makes the fallen stand out.
    SPR_SetSpriteAnimeBright(kItemPortraitAnime + c, CharacterTable[c].action < kActionDying ? 64 : 128);
  }
}

void DrawDescription(int menu, int mode) {
  uint16_t* pixels = DescriptionBuffer();
  if (!pixels) return;
  const MenuWindowRecord& r = MenuWindow[menu];
  if (mode == 0) {
    KeyDescription(0, 0, kCastDescWidth, kCastDescHeight);
    DrawMenuWindowFrame(pixels, 0, 0, kCastDescWidth, kCastDescHeight, kCastDescWidth, kCastDescHeight, 128);
  } else {
    // For a cursor move only the inside is cleared, so the frame drawn in mode 0 stays.
    KeyDescription(8, 8, 528, 116);
  }
  // The text area stays blank during the revive choice, and the tint goes back to 100 from the 40
  // set at opening.
  if (IsSpellMenu(menu) && r.STATE == kCastMenuReviveChoice) {
    SetScreenTint(100, 100, 100);
    PlaceRevivePortraits();
    return;
  }
  const int e = GetCastMenuEntry(menu, r.PRM4);
  if (e < 0) return;
  if (IsSpellMenu(menu)) {
    const MagicRecord* m = GetMagicRecord(e);
    if (m) DescriptionLines(m->description, sizeof m->description);
  } else {
    if (!CanUseTech(Acting().character, e)) Grey();
    DescriptionLines(TechTable[e].description, sizeof TechTable[e].description);
  }
  White();
}

void DrawLists(int menu, int mode) {
  DrawList(menu);
  DrawDescription(menu, mode);
}

// Called once per frame, it picks its phase from open and shown: opening while only open is set,
// the first draw while both are, and closing while only shown is left.
void UpdateFade(int menu) {
  MenuWindowRecord& r = MenuWindow[menu];
  if (r.open && !r.shown) {
    // PRM1 climbs from 0 to 8 in eight calls, and the ninth completes the opening. It stays at 8,
    // which the closing below relies on.
    if (r.PRM1 < kOpenFrames && !EffectSkip()) {
      r.PRM1 = static_cast<uint8_t>(r.PRM1 + 1);
      return;
    }
    MenuStack.opening = -1;
    r.shown = 1;
    r.STATE = kCastMenuFirstDraw;
    r.PRM1 = kOpenFrames;
    SetDisplayMode(1);
    SetMenuCapture(1);
    SetScreenTint(40, 40, 40);
    return;
  }
  if (r.open && r.shown) {
    // The panels go into the frozen picture once the capture holds it.
    if (r.STATE != kCastMenuFirstDraw || GetMenuCaptureState() != 2) return;
    DrawLists(menu, 0);
    FillGradientHalf(FrozenBackground, kCastListX, kCastListY, kCaptureWidth, kCaptureHeight, kCastListWidth,
                     kCastListHeight, 0, 0, 255, 255, 255, 255);
    FillGradientHalf(FrozenBackground, kCastDescX, kCastDescY, kCaptureWidth, kCaptureHeight, kCastDescWidth,
                     kCastDescHeight, 0, 0, 255, 255, 255, 255);
    r.STATE = kCastMenuChoosing;
    return;
  }
  if (r.open || !r.shown || MenuStack.closing != menu) return;
  // True on the first closing call only, so the capture ends and the party and monsters reappear
  // before the countdown starts.
  if (r.PRM1 == kOpenFrames) {
    SetMenuCapture(0);
    SetPartySpritesVisible(-1, 1);
    SetMonsterVisible(-1, 1);
    SetDisplayMode(0);
  }
  if (r.PRM1 > 0 && !EffectSkip()) {
    r.PRM1 = static_cast<uint8_t>(r.PRM1 - 1);
    return;
  }
  SetScreenTint(100, 100, 100);
  MenuStack.opening = MenuStack.closing = -1;
  r.shown = 0;
  r.PRM1 = 0;
  // The buffers go at the very end, since DrawMenu and a reopening during the fade may still need
  // them.
  FreeBuffer16(&CastListBuffer);
  FreeBuffer16(&CastDescriptionBuffer);
  MenuWindow[kActionRingMenu].shown = 1;
  // Control returns to the action ring with its counter set to 32 rather than started from 0.
  MenuWindow[kActionRingMenu].PRM1 = kActionRingShown;
  MenuStack.current = kActionRingMenu;
  SetMouseRegionPage(kActionRingPage);
}

// The list's moves, scroll and decide; answers the line decided, -1 none.
int ChoosingInput(int menu, const InputRecord& held, const InputRecord& pressed) {
  MenuWindowRecord& r = MenuWindow[menu];
  // A list shorter than the window limits the cursor to its filled rows.
  const int lines = std::min<int>(r.PRM3, kCastMenuLines);
  bool click = false;
  if (SettingsBlock.KeyMode != 1) {
    int col = -1, row = -1;
    // Rows below the last entry are ignored, so a click there decides nothing.
    if (GetHoverGridCell(&col, &row, 88, 102, 208, 22, 0, 0, 1, kCastMenuLines) && row < lines) {
      // The description is redrawn only when the pointer reaches another row, not in every frame
      // it rests there.
      if (row != r.PRM4) {
        PlaySe("147");
        r.PRM4 = static_cast<int16_t>(row);
        DrawDescription(menu, 1);
      }
      click = GetMenuMouseButton(3) != 0;
    }
  }
  const int arrow = GetMenuHotZone(1);
  bool moved = false;
  if (held.field[kInputUp] || arrow == 0) {
    --r.PRM4;
    PlaySe("147");
    moved = true;
  } else if (held.field[kInputDown] || arrow == 1) {
    ++r.PRM4;
    PlaySe("147");
    moved = true;
  }
  // The cursor may step one past the window; it is then put back on the edge line and the list
  // scrolls by one instead. At either end of the list it just stays.
  if (r.PRM4 < 0) {
    r.PRM4 = 0;
    if (r.PRM5 > 0) {
      --r.PRM5;
      DrawList(menu);
    }
  } else if (r.PRM4 > lines - 1) {
    r.PRM4 = static_cast<int16_t>(std::max(lines - 1, 0));
    // True while entries remain below the window: with two entries more than kCastMenuLines, PRM5
    // can reach 2.
    if (r.PRM5 + kCastMenuLines < r.PRM3) {
      ++r.PRM5;
      DrawList(menu);
    }
  }
  // Comes after the scrolling, because the entry described depends on both PRM4 and PRM5.
  if (moved) DrawDescription(menu, 1);
  // Deciding needs a fresh press, unlike the moves, which follow the held input.
  return pressed.field[InputButton(1)] || click ? r.PRM4 : -1;
}

}  // namespace

int GetCastMenuEntry(int menu, int line) {
  if (line < 0 || line >= kCastMenuLines) return -1;
  const MenuWindowRecord& r = MenuWindow[menu];
  const int n = line + r.PRM5;
  if (n >= r.PRM3) return -1;
  const Actor a = Acting();
  return IsSpellMenu(menu) ? NthSpell(a.character, n) : NthTech(a.character, n);
}

int ToggleMagicMenu() { return Toggle(kSpellCastMenu); }
int ToggleTechMenu() { return Toggle(kTechCastMenu); }
void UpdateMagicMenuFade() { UpdateFade(kSpellCastMenu); }
void UpdateTechMenuFade() { UpdateFade(kTechCastMenu); }
void DrawMagicList() { DrawList(kSpellCastMenu); }
void DrawTechList() { DrawList(kTechCastMenu); }
void DrawMagicDescription(int mode) { DrawDescription(kSpellCastMenu, mode); }
void DrawTechDescription(int mode) { DrawDescription(kTechCastMenu, mode); }

// Works in two states: choosing a spell from the list, and choosing the fallen member for the
// revive spell. The second keeps its roster slot in PRM1.
void UpdateMagicMenuInput(const InputRecord& held, const InputRecord& pressed) {
  MenuWindowRecord& r = MenuWindow[kSpellCastMenu];
  if (!r.open || !r.shown || MenuStack.opening == kSpellCastMenu) return;
  const Actor a = Acting();
  if (r.STATE == kCastMenuReviveChoice) {
    SelectRosterSlot(&r.PRM1, held, pressed);
    if (pressed.field[InputButton(1)] || GetMenuMouseButton(3)) {
      const int slot = std::min<int>(r.PRM1, kRosterSlots - 1);
      if (!Roster[slot].used || Roster[slot].character >= static_cast<uint32_t>(kCharacterCount)) return;
      const int target = static_cast<int>(Roster[slot].character);
      // A member whose action is 27 or lower is not a valid target; the press is ignored and the
      // choice stays open.
      if (CharacterTable[target].action <= kFallenAbove) return;
      PlaySe("148");
      // A refused start leaves the choice open rather than a weapon attack in its place.
      if (StartMagicCast(kCasterMember, a.rosterSlot, kReviveSpell) == 0) {
        PlaySe("149");
        return;
      }
      // Portraits, target and scene change only after the cast has been accepted.
      FreeItemPortraits();
      SetReviveTarget(target);
      CloseAllMenus();
      SetSceneState(9);
      return;
    }
    if (pressed.field[InputButton(2)] || GetMenuMouseButton(2)) {
      r.STATE = kCastMenuChoosing;
      // PRM1 held a roster slot until now. The closing phase of UpdateFade expects 8 here; with
      // another value it would skip ending the capture and showing the sprites again.
      r.PRM1 = kOpenFrames;
      FreeItemPortraits();
      DrawLists(kSpellCastMenu, 0);
      PlaySe("149");
    }
    return;
  }
  const int line = ChoosingInput(kSpellCastMenu, held, pressed);
  if (line >= 0) {
    const int e = GetCastMenuEntry(kSpellCastMenu, line);
    if (e < 0) return;
    if (!CanCastMagic(kCasterMember, a.character, e)) {
      PlaySe("149");
      return;
    }
    PlaySe("148");
    // This spell needs a target first, so no cast starts yet: PRM1 becomes the roster slot,
    // beginning at 0, and the redraw brings up the portraits.
    if (e == kReviveSpell) {
      r.STATE = kCastMenuReviveChoice;
      r.PRM1 = 0;
      DrawLists(kSpellCastMenu, 0);
      return;
    }
    // The menus close only after an accepted start, so a refusal leaves the list as it was.
    if (StartMagicCast(kCasterMember, a.rosterSlot, e) == 0) {
      PlaySe("149");
      return;
    }
    PlaySe("148");
    CloseAllMenus();
    SetSceneState(9);
    return;
  }
  // The cancel is a press, so a button still held from the ring does not close the menu.
  if (pressed.field[InputButton(2)] || GetMenuMouseButton(2)) {
    PlaySe("149");
    CloseMenu();
  }
}

void UpdateTechMenuInput(const InputRecord& held, const InputRecord& pressed) {
  const MenuWindowRecord& r = MenuWindow[kTechCastMenu];
  if (!r.open || !r.shown || MenuStack.opening == kTechCastMenu) return;
  // The character is read here, before CloseAllMenus, and stays fixed for the StartTech call after
  // it.
  const Actor a = Acting();
  const int line = ChoosingInput(kTechCastMenu, held, pressed);
  if (line >= 0) {
    const int e = GetCastMenuEntry(kTechCastMenu, line);
    if (e < 0) return;
    if (!CanUseTech(a.character, e)) {
      PlaySe("149");
      return;
    }
    PlaySe("148");
    CloseAllMenus();
    // The technique's member choice runs later in this tick: the press that chose the line must
    // not confirm it as well.
    if (StartTech(a.character, e)) {
      ClearInputRecord(&PressedInput);
      MouseState.leftPressed = 0;
    }
    return;
  }
  // The right button cancels here also in the joystick mode.
  if (pressed.field[InputButton(2)] || IsMouseButtonOnScreen(2)) {
    PlaySe("149");
    CloseMenu();
  }
}

namespace {

// Copies the prepared panels each frame and adds what can change without a panel redraw: the two
// scroll arrows and the cursor bar.
void DrawMenu(int menu, Surface* surface) {
  const MenuWindowRecord& r = MenuWindow[menu];
  if (!r.open || !r.shown || !surface) return;
  SurfaceDesc desc = {};
  if (LockSurface(surface, &desc) != 0) return;
  uint16_t* pixels = static_cast<uint16_t*>(desc.lpSurface);
  const int pitch = desc.lPitch / 2, height = static_cast<int>(desc.dwHeight);
  const BlitKey key = MenuKeyColour();
  if (ListBuffer())
    Blit16Keyed(pixels, kCastListX, kCastListY, pitch, height, kCastListWidth, kCastListHeight, ListBuffer(), 0, 0,
                kCastListWidth, key);
  if (DescriptionBuffer())
    Blit16Keyed(pixels, kCastDescX, kCastDescY, pitch, height, kCastDescWidth, kCastDescHeight, DescriptionBuffer(),
                0, 0, kCastDescWidth, key);
  const ImageRecord& m = MenuMarkPicture;
  auto arrow = [&](int x, int sx, int sy) {
    if (m.pixels && m.palette && sx + 32 <= m.width && sy + 16 <= m.height)
      BlitIndexed(pixels, x, 304, pitch, height, 32, 16, m.pixels, sx, sy, m.width, m.palette, 0, nullptr);
  };
  // Source row 32 is used while the list continues in that direction and row 48 when it ends
  // there.
  arrow(152, 384, r.PRM5 > 0 ? 32 : 48);
  arrow(184, 416, r.PRM5 + kCastMenuLines < r.PRM3 ? 32 : 48);
  DrawMenuCursorBar(pixels, 72, 101 + 22 * r.PRM4, pitch, height, 224, 22);
  UnlockSurface(surface);
}

}  // namespace

void DrawMagicMenu(Surface* surface) { DrawMenu(kSpellCastMenu, surface); }
void DrawTechMenu(Surface* surface) { DrawMenu(kTechCastMenu, surface); }

}  // namespace kt
