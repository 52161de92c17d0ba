/*
 * Lets the player choose what a spell strikes and finds the units around a point.
 * RunCastTargetState runs one frame of the choice that matches the cast state; a choice uses phase
 * 0 for its set-up, then reads pointer and buttons until Confirm starts the effect or CancelOn
 * ends the cast. Results go into MagicCast as targets, targetCount and cursorX/cursorY, which the
 * marker drawing and ScanTargetsAroundPoint read. Cells are 64 pixels or four tiles wide, and the
 * scan functions fill their grids in those steps. Units in grids are stored from 1 up, so that 0
 * can mean an empty cell.
 */
#include "magic/cast_target.h"

#include <algorithm>
#include <cstring>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/tactical_input.h"
#include "engine/blit_indexed.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/sprite_anime.h"
#include "engine/text.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/stats.h"
#include "magic/cast_results.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "techniques/party_tech.h"

namespace kt {

int32_t TargetGrid[kTargetGridColumns * kTargetGridRows] = {};
int32_t PlaceTargetGrid[kPlaceGridSide * kPlaceGridSide] = {};
int32_t CasterTargetGrid[kCasterGridColumns * kCasterGridRows] = {};
int32_t MarkerCounter = 0, BlinkCounter = 0;

namespace {

constexpr int kMarkerSize = 24;
constexpr int kMarkerRow = 64;
constexpr int kKeyboardAndMouse = 3;
constexpr int kRangeMarkLayer = 1;

// 0 shows no prompt; Confirm and CancelOn both return it to 0.
int32_t PromptId = 0;
int32_t MemberChoice = 1;  // walking-party slot + 1
// Top-left corner of the cursor cell, kept by MoveMagicCursor from a frame that placed no mark; -1
// means none is kept.
int32_t SavedCornerX = -1, SavedCornerY = -1;

// Rounds down for negative a too, where plain division would round towards 0: FloorDiv(-1, 4) is
// -1, so Key4(-1) gives -4 and Key4(7) gives 4. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int Key4(int v) { return 4 * FloorDiv(v, 4); }

bool Pressed(const InputRecord& r, int field) { return r.field[field] != 0; }
bool PressedButton(const InputRecord& r, int n) { return Pressed(r, InputButton(n)); }
bool LeftClick() { return IsMouseButtonOnScreen(3) != 0; }
bool RightClick() { return IsMouseButtonOnScreen(2) != 0; }
bool Free(int x, int y) { return GetMapWallAttr(x, y) == 0; }

void PointerPos(int* x, int* y) {
  int16_t mx = 0, my = 0;
  GetMousePos(&mx, &my);
  *x = mx;
  *y = my;
}

// The tile under the pointer, the divisions truncating.
void PointerTile(int* x, int* y) {
  // The map view starts at screen point (32, 16) with 16-pixel tiles, so the pointer at (320, 240)
  // gives the tile 18 right of and 14 below the scroll position.
  int mx = 0, my = 0;
  PointerPos(&mx, &my);
  *x = (mx - 32) / 16 + DungeonView.scrollX;
  *y = (my - 16) / 16 + DungeonView.scrollY;
}

// The range covers the cursor mark and all 25 possible range marks, whether or not walls kept some
// from being created.
void DeleteMagicMarks() {
  for (int id = kCursorMarkAnime; id <= kLastMarkAnime; ++id) SPR_DeleteSpriteAnime(id);
}

// Called from Confirm alone, so backing out of a choice that was not confirmed costs nothing.
void PaySpellCost() { SpendMP(CastCharacter(), GetMagicMpCost(MagicCast.spell)); }

// The confirmation's common end: the effect starts in this frame.
void Confirm() {
  SetCastState(kCastEffect);
  SetSceneState(9);
  PaySpellCost();
  PromptId = 0;
}

// Besides ending the choice, it removes the marks and puts phase back to 0.
void CancelOn(const InputRecord& pressed) {
  if (!RightClick() && !PressedButton(pressed, 2)) return;
  DeleteMagicMarks();
  MagicCast.state = kCastCancelled;
  MagicCast.phase = 0;
  PromptId = 0;
}

// The caster character's tile, false without one.
bool CasterCharacterTile(int* x, int* y) {
  const CharacterRecord* c = FindCharacter(CastCharacter());
  if (!c) return false;
  *x = c->x;
  *y = c->y;
  return true;
}

// Units beyond kMaxCastTargets are dropped, which keeps the write inside targets.
void AppendTarget(int unit) {
  if (MagicCast.targetCount < kMaxCastTargets) MagicCast.targets[MagicCast.targetCount++] = static_cast<int16_t>(unit);
}

// The place and monster choices begin alike: the pointer and the cursor on the centre cell.
bool BeginCursorChoice() {
  // Returning true ends the caller's first frame here, so a press in that frame cannot also
  // confirm the choice.
  if (MagicCast.phase != 0) return false;
  MagicCast.phase = 1;
  // (288, 208) is the top-left corner of the centre cell and (320, 240) its middle.
  SetCursorPosClient(288, 208);
  SPR_ChangeSpriteAnime(kCursorMarkAnime, 320, 240, 1);
  MagicCast.cursorX = 320;
  MagicCast.cursorY = 240;
  return true;
}

bool PlaceOrMonsterConfirmed(const InputRecord& pressed) {
  return LeftClick() || PressedButton(pressed, 1) || PressedButton(pressed, 3);
}

}  // namespace

// Unlike the monster choice, a place may be confirmed with nobody on it; targetCount is then 0.
void SelectMagicPlace(const InputRecord& pressed) {
  if (BeginCursorChoice()) return;
  MoveMagicCursor(kCursorRange);
  if (PlaceOrMonsterConfirmed(pressed)) {
    int px = 0, py = 0;
    PointerTile(&px, &py);
    MagicCast.targetCount = 0;
    // Looks at 5 x 5 cells in steps of four tiles, from 8 tiles before to 8 tiles after the
    // pointer's tile. Targets are stored row by row from the top left.
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int m = FindMonsterAtCell(-1, px + 4 * dx, py + 4 * dy);
        if (m >= 0) AppendTarget(m);
      }
    DeleteMagicMarks();
    Confirm();
  }
  CancelOn(pressed);
}

void SelectMagicTargetMonster(const InputRecord& pressed) {
  if (BeginCursorChoice()) return;
  MoveMagicCursor(kCursorRange);
  if (PlaceOrMonsterConfirmed(pressed)) {
    int tx = 0, ty = 0;
    PointerTile(&tx, &ty);
    const int n = FindMonsterAt(tx, ty);
    // FindMonsterAt counts from 1, so n - 1 is the monster's index. With no monster under the
    // pointer the press is ignored and the choice goes on.
    if (n >= 1 && n <= kMonsterCount) {
      MagicCast.targetCount = 1;
      MagicCast.targets[0] = static_cast<int16_t>(n - 1);
      // Moves the stored point from the cell to the monster itself, so a later
      // ScanTargetsAroundPoint centres on it.
      GetMonsterScreenPos(n - 1, &MagicCast.cursorX, &MagicCast.cursorY);
      DeleteMagicMarks();
      Confirm();
    }
  }
  CancelOn(pressed);
}

namespace {

// The next present walking slot + 1 from choice in direction step, wrapping; choice itself
// when no other is present.
int StepMemberChoice(int choice, int step) {
  // Adding 2 * kFieldSlots keeps the dividend from going negative on steps to the left: if there
  // were 4 slots, choice 1 with step -1 would give (0 - 1 + 8) % 4 + 1 = 4. The last round comes
  // back to choice itself.
  for (int i = 1; i <= kFieldSlots; ++i) {
    const int c = (choice - 1 + step * i + 2 * kFieldSlots) % kFieldSlots + 1;
    if (FieldParty[c - 1].active) return c;
  }
  return choice;
}

bool MemberPresent(int choice) { return choice >= 1 && choice <= kFieldSlots && FieldParty[choice - 1].active; }

}  // namespace

void SelectMagicTargetMember(const InputRecord& pressed) {
  if (MagicCast.phase == 0) {
    MagicCast.phase = 1;
    MemberChoice = 1;
    return;
  }
  if (Pressed(pressed, kInputLeft)) MemberChoice = StepMemberChoice(MemberChoice, -1);
  if (Pressed(pressed, kInputRight)) MemberChoice = StepMemberChoice(MemberChoice, 1);
  // The pointer is read after the keys, so while it rests on a member it overrides a left or right
  // press.
  if (SettingsBlock.KeyMode == kKeyboardAndMouse) {
    int tx = 0, ty = 0;
    PointerTile(&tx, &ty);
    if (const int n = FindMemberAt(tx, ty)) MemberChoice = n;
  }
  if (MemberPresent(MemberChoice)) {
    // In this state cursorX holds the slot + 1 instead of a screen coordinate; DrawTargetMarkers
    // relies on that. The target stored on confirmation is the slot counted from 0.
    MagicCast.cursorX = MemberChoice;
    if (LeftClick() || PressedButton(pressed, 1)) {
      MagicCast.targets[0] = static_cast<int16_t>(MemberChoice - 1);
      MagicCast.targetCount = 1;
      SetCursorVisible(0);
      Confirm();
    }
  }
  CancelOn(pressed);
}

void SelectMagicTargetAllParty(const InputRecord& pressed) {
  // The list is rebuilt on each call, even in phase 0, so the markers have their targets from the
  // first frame and follow changes in the party.
  MagicCast.targetCount = 0;
  for (int s = 0; s < kFieldSlots; ++s)
    if (FieldParty[s].active) AppendTarget(s);
  if (MagicCast.phase == 0) {
    MagicCast.phase = 1;
    return;
  }
  if (LeftClick() || PressedButton(pressed, 1)) {
    SetCursorVisible(0);
    Confirm();
  }
  CancelOn(pressed);
}

namespace {

// One marker frame with its top-left at (x, y), from the marker picture.
void DrawMarker(Surface* surface, int x, int y, int32_t* counter) {
  const ImageRecord& p = MagicMarkerPicture;
  // Each of the four pictures is held for four draws: a counter of 9 gives f = 2, the cell at
  // column 48. The counter advances per draw, so several members marked in one frame push it on
  // several times.
  const int f = (*counter / 4) % 4;
  ++*counter;
  // The whole 24-pixel cell must lie inside the picture, or nothing is drawn.
  if (!p.pixels || !p.palette || p.width < kMarkerSize * (f + 1) || p.height < kMarkerRow + kMarkerSize) return;
  SurfaceDesc d;
  if (LockSurface(surface, &d) != 0) return;
  const Rect clip = {0, 0, static_cast<int32_t>(d.dwWidth), static_cast<int32_t>(d.dwHeight)};
  BlitIndexed(static_cast<uint16_t*>(d.lpSurface), x, y, d.lPitch / 2, static_cast<int>(d.dwHeight), kMarkerSize,
              kMarkerSize, p.pixels, kMarkerSize * f, kMarkerRow, p.width, p.palette, 0, &clip);
  UnlockSurface(surface);
}

// Targets are walking slots, while the screen position is looked up by the character number in
// that slot.
void DrawMemberMarker(Surface* surface, int slot) {
  if (slot < 0 || slot >= kFieldSlots || !FieldParty[slot].active) return;
  int x = 0, y = 0;
  GetCharScreenPos(static_cast<int>(FieldParty[slot].character), &x, &y);
  DrawMarker(surface, x - 16, y - 80, &MarkerCounter);
}

// The 25 cells of the range around the caster, in order: its mark's screen point and its tile.
template <typename Visit>
void ForRangeCells(Visit visit) {
  // k grows just for cells that are not walls, so the ids run without gaps from kRangeMarkAnime.
  // CreateMagicRangeMarks and AddMagicRangeMarks match ids to cells by this order, which holds as
  // long as the caster and the walls stay the same between them. The screen points take the caster
  // to be at (320, 240).
  int x = 0, y = 0;
  if (!CasterCharacterTile(&x, &y)) return;
  int k = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (Free(Key4(x + 4 * dx), Key4(y + 4 * dy))) visit(kRangeMarkAnime + k++, 320 + 64 * dx, 240 + 64 * dy);
}

// The unit in the cell of (x, y) for a grid of the caster's kind: monster + 1 for kinds 0 and 3
// (never the allied caster itself), walking slot + 1 for kinds 1 and 2.
int GridUnit(int x, int y) {
  const int kind = MagicCast.casterKind;
  if (kind == 0 || kind == 3) {
    const int m = FindMonsterAtCell(kind == 3 ? MagicCast.caster : -1, x, y);
    return m >= 0 ? m + 1 : 0;
  }
  return FindMemberAtCell(x, y);
}

// Fills a grid of columns x rows around (x, y) from its top-left offset; in the boss battle a
// row keeps only its first monster.
void ScanCastGrid(int32_t* grid, int columns, int rows, int x0, int y0) {
  // The clearing matters in the boss battle, where the break below leaves the rest of a row
  // unwritten.
  std::memset(grid, 0, sizeof(int32_t) * columns * rows);
  const bool boss = IsBossBattle() && (MagicCast.casterKind == 0 || MagicCast.casterKind == 3);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      grid[c + columns * r] = GridUnit(x0 + 4 * c, y0 + 4 * r);
      if (boss && grid[c + columns * r]) break;
    }
}

}  // namespace

// Buttons are passed through the pad layout first, so the choices test logical buttons rather than
// raw ones.
void RunCastTargetState() {
  if (!MagicCast.active) return;
  InputRecord held = {}, pressed = {};
  ApplyPadLayout(HeldInput, &held);
  ApplyPadLayout(PressedInput, &pressed);
  switch (MagicCast.state) {
    case kCastChooseMember: SelectMagicTargetMember(pressed); break;
    case kCastConfirmParty: SelectMagicTargetAllParty(pressed); break;
    case kCastChoosePlace: SelectMagicPlace(pressed); break;
    case kCastChooseMonster: SelectMagicTargetMonster(pressed); break;
    default: break;
  }
}

// Puts the cursor mark on the pointer's cell or one key step away. It returns 1 whenever a mark
// was placed, which includes a pointer resting on a free cell, and 0 when the pointer is out of
// range or on a wall and no key step was possible.
int MoveMagicCursor(int range) {
  MagicCastRecord& m = MagicCast;
  int mx = 0, my = 0, tx = 0, ty = 0;
  PointerPos(&mx, &my);
  ScreenToTile(mx, my, &tx, &ty);
  // Snaps the tile to the four-tile cells counted from (18, 14): a tx of 25 gives Key4(7) + 18 =
  // 22.
  int cx = Key4(tx - 18) + 18, cy = Key4(ty - 14) + 14;
  int result = 0, px = 0, py = 0;
  // With range 128 the window runs from 160 to 480 across and from 80 to 400 down, both edges
  // excluded, which is 5 x 5 cells. Inside it, mx = 300 gives the corner px = 288 and cursorX =
  // 320.
  if (288 - range < mx && mx < 352 + range && 208 - range < my && my < 272 + range && Free(cx, cy)) {
    px = 32 + 64 * FloorDiv(mx - 32, 64);
    py = 16 + 64 * FloorDiv(my - 16, 64);
    m.cursorX = px + 32;
    m.cursorY = py + 32;
    result = 1;
  } else {
    px = m.cursorX - 32;
    py = m.cursorY - 32;
  }
  // A kept corner takes precedence over the one just worked out, so a key step starts from where
  // the mark was left.
  if (SavedCornerX != -1) {
    px = SavedCornerX;
    py = SavedCornerY;
  }
  InputRecord pressed = {};
  ApplyPadLayout(PressedInput, &pressed);
  const bool right = Pressed(pressed, kInputRight), left = Pressed(pressed, kInputLeft);
  // Right wins when both keys are down, even if a wall blocks it. The corner is held within 288 -
  // range and 288 + range, and cx moves along with an unclamped step because the vertical test
  // below reads it.
  if ((right && Free(cx + 4, cy)) || (!right && left && Free(cx - 4, cy))) {
    if (right) {
      px += 64;
      if (px >= 288 + range)
        px = 288 + range;
      else
        cx += 4;
    } else {
      px -= 64;
      if (px < 288 - range)
        px = 288 - range;
      else
        cx -= 4;
    }
    // A key step moves the pointer itself; cursorX and cursorY are not written here but follow on
    // a later call, when the pointer is read inside the window.
    SetCursorPosClient(px + 32, py + 32);
    result = 1;
  }
  const bool down = Pressed(pressed, kInputDown), up = Pressed(pressed, kInputUp);
  if ((down && Free(cx, cy + 4)) || (!down && up && Free(cx, cy - 4))) {
    // With range 128 the corner stays between 80 and 336.
    py = down ? std::min(py + 64, 208 + range) : std::max(py - 64, 208 - range);
    SetCursorPosClient(px + 32, py + 32);
    result = 1;
  }
  if (result) {
    SPR_ChangeSpriteAnime(kCursorMarkAnime, px + 32, py + 32, 1);
    SavedCornerX = SavedCornerY = -1;
  } else {
    SavedCornerX = px;
    SavedCornerY = py;
  }
  return result;
}

int GetMagicPromptId() { return PromptId; }

void SetMagicPromptId(int id) { PromptId = id; }

// Clears what an earlier cast may have left, so its kept corner does not shift the first key step
// of the next one.
void ResetCastTarget() {
  MemberChoice = 1;
  SavedCornerX = SavedCornerY = -1;
}

void DrawMagicPrompt(Surface* surface) {
  static const char* const kPrompts[3] = {
      "주문　걸　캐릭터를　선택해　주십시오．",
      "주문　걸　장소를　선택해　주십시오．",
      "주문　걸　몬스터를　선택해　주십시오．",
  };
  // Prompt ids start at 1, hence the - 1 below; 0 draws nothing.
  if (PromptId < kPromptCharacter || PromptId > kPromptMonster) return;
  DrawPromptLine(surface, kPrompts[PromptId - 1]);
}

void DrawPromptLine(Surface* surface, const char* text) {
  const int colour = SetFontColor(1, MakeColor(80, 80, 255));
  const int gradient = SetFontGradient(1, MakeColor(255, 255, 255));
  // Passing the text through "%s" prints a percent sign in it as it is.
  DrawFontTextSurface(surface, 32, 448, 1, "%s", text);
  // The style is shared with other text, so the earlier colour and gradient are put back; a
  // negative gradient means that none was set.
  if (colour >= 0) SetFontColor(1, static_cast<uint16_t>(colour));
  if (gradient < 0)
    ClearFontFlags(1, kFontGradient);
  else
    SetFontGradient(1, static_cast<uint16_t>(gradient));
}

void DrawTargetMarkers(Surface* surface) {
  const MagicCastRecord& m = MagicCast;
  if (!m.active) return;
  if (m.state == kCastChooseMember) {
    // The test keeps out values that are no slot + 1, since other states store pixels in cursorX.
    if (m.cursorX >= 1 && m.cursorX <= kFieldSlots) DrawMemberMarker(surface, m.cursorX - 1);
  } else if (m.state == kCastConfirmParty) {
    for (int i = 0; i < m.targetCount && i < kMaxCastTargets; ++i) DrawMemberMarker(surface, m.targets[i]);
  }
}

void DrawBlinkMarker(Surface* surface, int x, int y) { DrawMarker(surface, x - 12, y - 80, &BlinkCounter); }

// Range marks use animation 0 and the cursor mark animation 1 of the same slot. The cursor mark is
// created even when no caster character is found.
void CreateMagicRangeMarks() {
  ForRangeCells([](int anime, int x, int y) {
    SPR_SetSpriteAnime(anime, x, y, kCommonMarksSlot, 0);
    SPR_SetSpriteAnimeLayer(anime, kRangeMarkLayer);
  });
  SPR_SetSpriteAnime(kCursorMarkAnime, 320, 240, kCommonMarksSlot, 1);
}

// count is a running total: each DrawSpriteOccluded call takes it and returns the new one, so the
// parts must be added one after another.
void AddMagicRangeMarks(int* count) {
  if (!count || !MagicCast.active) return;
  if (MagicCast.state != kCastChoosePlace && MagicCast.state != kCastChooseMonster) return;
  ForRangeCells([count](int anime, int x, int y) {
    int tx = 0, ty = 0;
    ScreenToTile(x, y, &tx, &ty);
    const int parts = SPR_GetSpriteAnimePartCount(anime);
    for (int k = 0; k < parts; ++k)
      *count = DrawSpriteOccluded(SPR_GetSpriteAnimeSpriteId(anime, k), *count, tx, ty, 0, 0);
  });
}

// side 0 looks for members, 1 for monsters and 2 for both, where a monster takes the cell before a
// member. Monster 0 is stored as 1 for side 1 but as 4 for side 2, which leaves 1 to 3 for walking
// slots. The result counts filled cells, not units.
int ScanTargetGrid(int side, int x, int y) {
  std::memset(TargetGrid, 0, sizeof TargetGrid);
  int filled = 0;
  for (int r = 0; r < kTargetGridRows; ++r)
    for (int c = 0; c < kTargetGridColumns; ++c) {
      const int tx = x - 16 + 4 * c, ty = y - 12 + 4 * r;
      int v = 0;
      if (side == 1 || side == 2) {
        const int m = FindMonsterAtCell(-1, tx, ty);
        if (m >= 0) v = m + (side == 1 ? 1 : 4);
      }
      if (v == 0 && (side == 0 || side == 2)) v = FindMemberAtCell(tx, ty);
      TargetGrid[c + kTargetGridColumns * r] = v;
      if (v) ++filled;
    }
  return filled;
}

// A cell outside the grid reads as empty, so callers can probe neighbours at the edge without
// checking.
int GetTargetGridCell(int c, int r) {
  if (c < 0 || c >= kTargetGridColumns || r < 0 || r >= kTargetGridRows) return 0;
  return TargetGrid[c + kTargetGridColumns * r];
}

void ClearTargetGridCell(int c, int r) {
  if (c >= 0 && c < kTargetGridColumns && r >= 0 && r < kTargetGridRows) TargetGrid[c + kTargetGridColumns * r] = 0;
}

void ScanTargetsAroundPoint() {
  int x = 0, y = 0;
  ScreenToTile(MagicCast.cursorX, MagicCast.cursorY, &x, &y);
  // Starting 8 tiles up and left puts the point's own tile in the middle cell (2, 2).
  ScanCastGrid(PlaceTargetGrid, kPlaceGridSide, kPlaceGridSide, x - 8, y - 8);
}

void ScanTargetsAroundCaster() {
  int x = 0, y = 0;
  if (MagicCast.casterKind & 1) {
    // If the caster's position is not found, the function returns early and CasterTargetGrid keeps
    // the contents of the last scan.
    if (!GetMonsterPos(MagicCast.caster, &x, &y)) return;
  } else if (!CasterCharacterTile(&x, &y)) {
    return;
  }
  // Starting 20 tiles left and 16 up puts the caster in the middle cell (5, 4).
  ScanCastGrid(CasterTargetGrid, kCasterGridColumns, kCasterGridRows, x - 20, y - 16);
}

}  // namespace kt
