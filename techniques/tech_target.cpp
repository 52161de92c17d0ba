/*
 * Lets the player pick a technique's targets and draws what lies over the scene meanwhile.
 * SelectTechArea does one step per call: 0 aims a cursor within the range, 1 and 2 slide the view
 * to the chosen square, 3 asks for confirmation. SelectTechTarget picks a walking member instead.
 * Both fill the target list and then call Run, which pays the cost, or give up through Cancel.
 * Progress is shared through two records: PartyTechState holds the step, offset and targets,
 * TechTarget the cursor, slide and member choice. Positions are map cells; a step of the floor is
 * 4 cells.
 */
#include "techniques/tech_target.h"

#include <algorithm>

#include "battle/combat_fx.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/tactical_input.h"
#include "engine/blit_indexed.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"
#include "magic/cast_streaks.h"
#include "magic/cast_target.h"
#include "maps/dungeon_renderer.h"
#include "maps/map_file.h"
#include "techniques/cut_ins.h"
#include "techniques/party_tech.h"

namespace kt {

TechTargetRecord TechTarget = {0, -1, -1, 288, 208, 0, 0, 0, -1};

namespace {

constexpr int kCentreX = 320, kCentreY = 240;
constexpr int kBossCentreX = 160, kBossCentreY = 272;
// Pixels per step of the floor: 4 cells of 16 pixels, the same scale as the slide in
// SelectTechArea.
constexpr int kStep = 64;

PartyTechStateRecord& S() { return PartyTechState; }
TechTargetRecord& T() { return TechTarget; }

// Rounds down below zero too, where plain division rounds towards zero: FloorDiv(-5, 4) is -((5 +
// 3) / 4) = -2, not -1. A cell just before a grid's base so lands in the step before it. b must be
// positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
bool Free(int x, int y) { return GetMapWallAttr(x, y) == 0; }

struct Choice {
  bool confirm, cancel, left, right;
};

Choice ReadChoice() {
  InputRecord pressed = {};
  ApplyPadLayout(PressedInput, &pressed);
  Choice c;
  c.confirm = pressed.field[InputButton(1)] || pressed.field[InputButton(3)] || GetMouseButton(3);
  c.cancel = pressed.field[InputButton(2)] || GetMouseButton(2);
  c.left = pressed.field[kInputLeft];
  c.right = pressed.field[kInputRight];
  return c;
}

void MouseCell(int* x, int* y) {
  int16_t mx = 0, my = 0;
  GetMousePos(&mx, &my);
  ScreenToTile(mx, my, x, y);
}

// Leaves x and y untouched when the actor is not found, so callers give them a value first.
bool ActorCell(int* x, int* y) {
  const CharacterRecord* a = FindCharacter(S().actor);
  if (!a) return false;
  *x = a->x;
  *y = a->y;
  return true;
}

int Range() { return S().tech ? S().tech->range : 0; }
int Area() { return S().tech ? S().tech->area : 0; }

void Pay() {
  if (S().tech) SpendMP(S().actor, S().tech->spCost);
}

// Pay is called only from here, so a choice that is cancelled costs nothing. The target list must
// be complete before this call.
void Run() {
  S().state = kTechRunning;
  S().step = 0;
  Pay();
  SetSceneState(9);
}

void Cancel() {
  S().state = kTechCancelled;
  S().step = 0;
  T().promptShown = 0;
}

void Centre(int* x, int* y) {
  const bool boss = IsBossBattle() != 0;
  *x = boss ? kBossCentreX : kCentreX;
  *y = boss ? kBossCentreY : kCentreY;
}

void ShowCursor(int x, int y) { SPR_ChangeSpriteAnime(kTechCursorAnime, x, y, 1); }

// Step 0 of the area choice: the aim within the range.
void AimArea(const Choice& in) {
  // The first call of a choice puts mouse and cursor on the centre square, corner (288, 208).
  // Clearing cursorPlaced makes the next choice begin here again.
  if (!T().cursorPlaced) {
    SetCursorPosClient(kCentreX, kCentreY);
    SPR_DeleteSpriteAnime(kTechCursorAnime);
    SPR_SetSpriteAnime(kTechCursorAnime, kCentreX, kCentreY, kCommonMarksSlot, 1);
    SPR_SetSpriteAnimeLayer(kTechCursorAnime, 128);
    T().squareX = kCentreX - 32;
    T().squareY = kCentreY - 32;
    T().cursorPlaced = 1;
  }
  const int range = Range();
  // Without a range there is nothing to aim: offset 0 keeps the actor's own step and the slide
  // follows on the next call.
  if (range == 0) {
    S().areaOffsetX = S().areaOffsetY = 0;
    S().step = 1;
    return;
  }
  const int inRange = IsInTechRange(kStep * range);
  int cx = 0, cy = 0, ax = 0, ay = 0;
  MouseCell(&cx, &cy);
  ActorCell(&ax, &ay);
  // inRange already demands a free step of floor, so a confirm over a wall is ignored, as is one
  // while frameCounter is 0.
  if (in.confirm && S().frameCounter != 0 && inRange) {
    if (Area() == 0) {
      // The answer is the monster's index + 1, or 0 for none, hence n - 1 below. A single target
      // runs at once without a second confirmation; a press on an empty square changes nothing.
      const int n = FindMonsterAt(cx, cy);
      if (n > 0) {
        ClearTechTargets();
        AddTechTarget(kTechTargetMonster, n - 1);
        TechAreaOffset(cx, cy, ax, ay, 0, &S().areaOffsetX, &S().areaOffsetY);
        DeleteTechMarks(range, false);
        Run();
        return;
      }
    } else if (GatherMonstersInSquare(cx, cy, Area()) > 0) {
      // Reached only with a monster in the area. The list gathered here is provisional, since
      // ConfirmArea gathers again; what carries over is the offset. The range marks go but the
      // cursor stays for the slide.
      TechAreaOffset(cx, cy, ax, ay, Area(), &S().areaOffsetX, &S().areaOffsetY);
      S().step = 1;
      DeleteTechMarks(range, true);
      return;
    }
  }
  if (in.cancel) {
    Cancel();
    T().cursorPlaced = 0;
    DeleteTechMarks(range, false);
  }
}

void PlaceSlidingCursor() {
  int x = 0, y = 0;
  Centre(&x, &y);
  ShowCursor(x + T().slideX, y + T().slideY);
}

// Takes 16 pixels off the distance and stops at 0 instead of overshooting: 40 gives 24, then 8,
// then 0.
int TowardZero(int v) { return v > 0 ? (v > 16 ? v - 16 : 0) : (v < -16 ? v + 16 : 0); }

void SlideArea() {
  T().slideX = TowardZero(T().slideX);
  T().slideY = TowardZero(T().slideY);
  PlaceSlidingCursor();
  S().markerX = kCentreX + T().slideX;
  S().markerY = kCentreY + T().slideY;
  // The area marks get fixed screen positions around the centre, so they must wait until the
  // camera rests, even if the cursor has already arrived.
  if (IsCameraScrolling()) return;
  int ax = 0, ay = 0, x = 0, y = 0;
  ActorCell(&ax, &ay);
  Centre(&x, &y);
  PlaceTechMarks(ax + S().areaOffsetX, ay + S().areaOffsetY, Area(), x, y);
  S().step = 3;
}

void ConfirmArea(const Choice& in) {
  if (in.confirm) {
    int ax = 0, ay = 0;
    ActorCell(&ax, &ay);
    DeleteTechMarks(Area(), false);
    // Gathers around the actor's cell plus the offset, the same centre the marks were placed on,
    // and must come before Run.
    GatherMonstersInSquare(ax + S().areaOffsetX, ay + S().areaOffsetY, Area());
    Run();
    T().cursorPlaced = 0;
  } else if (in.cancel) {
    Cancel();
    DeleteTechMarks(Area(), false);
    T().cursorPlaced = 0;
  }
}

// The next walking slot from slot in direction step, wrapping; slot itself when none other walks.
int StepMember(int slot, int step) {
  for (int i = 1; i <= kFieldSlots; ++i) {
    // With no slot chosen, the start is picked so that the first try is slot 0 going right and the
    // last slot going left. Adding 2 * kFieldSlots keeps the sum from going negative before the
    // remainder. The last try is a chosen slot itself.
    const int s = ((slot < 0 ? (step > 0 ? -1 : 0) : slot) + step * i + 2 * kFieldSlots) % kFieldSlots;
    if (FieldParty[s].active) return s;
  }
  return slot;
}

bool Walking(int slot) { return slot >= 0 && slot < kFieldSlots && FieldParty[slot].active; }

// Besides the position, this sets promptShown, without which DrawTechMarkers draws neither prompt
// nor marker.
void MarkMember(int slot) {
  T().promptShown = 1;
  GetCharScreenPos(static_cast<int>(FieldParty[slot].character), &S().markerX, &S().markerY);
}

void ConfirmMember(int slot) {
  ClearTechTargets();
  AddTechTarget(kTechTargetMember, slot);
  Run();
}

// Targets beyond kMaxTechTargets are dropped, so the count Gather returns stops there.
void AppendAt(int kind, int index) {
  if (S().targetCount < kMaxTechTargets) AddTechTarget(kind, index);
}

// Replaces the target list with what find meets on the steps around (x, y), 4 cells apart: rx = ry
// = 1 looks at nine cells, at -4, 0 and +4 each way. find must answer index + 1, or 0 for nothing.
template <typename Find>
int Gather(int x, int y, int rx, int ry, int kind, Find find) {
  ClearTechTargets();
  for (int dy = -ry; dy <= ry; ++dy)
    for (int dx = -rx; dx <= rx; ++dx) {
      const int n = find(x + 4 * dx, y + 4 * dy);
      if (n > 0) AppendAt(kind, n - 1);
    }
  return S().targetCount;
}

int MonsterAt(int x, int y) { return FindMonsterAt(x, y); }

const char* PromptText(int technique) {
  switch (technique) {
    case 9: return "누구를　비호할지　선택해　주십시오．";
    case 15: case 16: case 17: case 18: case 20: return "스테이터스를　회복시킬　캐릭터를　선택해　주십시오．";
    case 62: return "ＨＰ·스테이터스를　회복시킬　캐릭터를　선택해　주십시오．";
    default: return nullptr;
  }
}

}  // namespace

void SelectTechArea() {
  const Choice in = ReadChoice();
  switch (S().step) {
    case 0: AimArea(in); break;
    case 1:
      // The offset is in cells of 16 pixels: 8 cells to the right make a slide of 128, which the
      // cursor covers in eight calls.
      T().slideX = 16 * S().areaOffsetX;
      T().slideY = 16 * S().areaOffsetY;
      RequestCameraScroll(T().slideX, T().slideY);
      PlaceSlidingCursor();
      // Must be set before SlideArea, which may already move on to step 3 when the camera is at
      // rest.
      S().step = 2;
      SlideArea();
      break;
    case 2: SlideArea(); break;
    case 3: ConfirmArea(in); break;
    default: break;
  }
}

// Tells whether the aim is valid in this call and moves the cursor there. limit is in pixels, 64
// per step of range. The mouse proposes a square first, then the direction keys may shift it.
int IsInTechRange(int limit) {
  int16_t mx = 0, my = 0;
  GetMousePos(&mx, &my);
  int tx = 0, ty = 0;
  ScreenToTile(mx, my, &tx, &ty);
  const bool scripted = IsEventBattle() != 0;
  // Snaps the mouse's cell to the first cell of its step: tx 25 on the grid from 18 gives 18 + 4 *
  // 1 = 22. Event battles use a grid from (16, 12).
  const int stepX = 18 + 4 * FloorDiv(tx - (scripted ? 16 : 18), 4);
  const int stepY = 14 + 4 * FloorDiv(ty - (scripted ? 12 : 14), 4);
  int ok = 0;
  // The box is the centre square widened by limit on each side: range 1 accepts mx from 225 to
  // 415. A mouse at 300 then selects the square at 32 + 64 * 4 = 288.
  if (288 - limit < mx && mx < 352 + limit && 208 - limit < my && my < 272 + limit && Free(stepX, stepY)) {
    T().squareX = 32 + kStep * FloorDiv(mx - 32, kStep);
    T().squareY = 16 + kStep * FloorDiv(my - 16, kStep);
    ok = 1;
  }
  // After a call that ended out of range, the remembered square takes precedence over the mouse's,
  // so the keys continue from it. A valid call clears it again below.
  if (T().lastSquareX != -1) {
    T().squareX = T().lastSquareX;
    T().squareY = T().lastSquareY;
  }
  InputRecord pressed = {};
  ApplyPadLayout(PressedInput, &pressed);
  int sx = 18 + 4 * FloorDiv(tx - 18, 4);
  const int sy = 14 + 4 * FloorDiv(ty - 14, 4);
  bool moved = false;
  if (pressed.field[kInputRight]) {
    if (Free(sx + 4, sy)) {
      T().squareX = std::min(T().squareX + kStep, 288 + limit);
      // The vertical test that follows looks from the new column, so a diagonal press checks the
      // step it will really enter.
      sx += 4;
      moved = true;
    }
  } else if (pressed.field[kInputLeft] && Free(sx - 4, sy)) {
    T().squareX = std::max(T().squareX - kStep, 288 - limit);
    sx -= 4;
    moved = true;
  }
  if (pressed.field[kInputDown]) {
    if (Free(sx, sy + 4)) {
      T().squareY = std::min(T().squareY + kStep, 208 + limit);
      moved = true;
    }
  } else if (pressed.field[kInputUp] && Free(sx, sy - 4)) {
    T().squareY = std::max(T().squareY - kStep, 208 - limit);
    moved = true;
  }
  if (moved) {
    // The mouse is moved along with the square; otherwise the next call would read the old
    // position and jump back. A key move also counts as valid when the mouse itself was outside
    // the box.
    SetCursorPosClient(T().squareX + 32, T().squareY + 32);
    ok = 1;
  }
  if (ok) {
    ShowCursor(T().squareX + 32, T().squareY + 32);
    T().lastSquareX = T().lastSquareY = -1;
  } else {
    T().lastSquareX = T().squareX;
    T().lastSquareY = T().squareY;
  }
  return ok;
}

void SelectTechTarget() {
  if (S().step != 0) return;
  const Choice in = ReadChoice();
  if (in.left) T().memberChoice = StepMember(T().memberChoice, -1);
  if (in.right) T().memberChoice = StepMember(T().memberChoice, 1);
  int cx = 0, cy = 0;
  MouseCell(&cx, &cy);
  // Becomes -1 when no member is under the mouse, which Walking rejects. A hovered member takes
  // precedence over the one chosen by keys.
  const int hovered = FindMemberAt(cx, cy) - 1;
  if (Walking(hovered)) {
    T().memberChoice = hovered;
    MarkMember(hovered);
    if (GetMouseButton(3) && Area() == 0) {
      ConfirmMember(hovered);
      return;
    }
  } else if (Walking(T().memberChoice)) {
    MarkMember(T().memberChoice);
  }
  InputRecord pressed = {};
  ApplyPadLayout(PressedInput, &pressed);
  // The buttons are read without the mouse, unlike in.confirm, so that a click beside the members
  // does not confirm the one chosen by keys.
  const bool button = pressed.field[InputButton(1)] || pressed.field[InputButton(3)];
  if (button && Walking(T().memberChoice) && Area() == 0) {
    ConfirmMember(T().memberChoice);
    return;
  }
  if (in.cancel) Cancel();
}

int GatherMonstersInSquare(int x, int y, int r) { return Gather(x, y, r, r, kTechTargetMonster, MonsterAt); }

// Looks at 9 by 7 steps around the cell, 4 to each side and 3 up and down.
int GatherMonstersNearCell(int x, int y) { return Gather(x, y, 4, 3, kTechTargetMonster, MonsterAt); }

int GatherPartyInSquare(int x, int y, int r) { return Gather(x, y, r, r, kTechTargetMember, FindMemberAtCell); }

int IsTechPromptShown() { return T().promptShown; }

void DrawTechOverlay(Surface* surface) {
  if (S().state == kTechIdle) return;
  DrawTechMarkers(surface);
  DrawHitNumbers(surface);
  DrawTechPicture(surface);
  DrawStreakParticles(surface);
}

void DrawTechMarkers(Surface* surface) {
  if (T().promptShown != 1 || S().state != kTechChooseMember) return;
  DrawTechPrompt(surface);
  DrawBlinkMarker(surface, S().markerX, S().markerY);
}

void DrawTechPrompt(Surface* surface) {
  if (const char* text = PromptText(S().techId)) DrawPromptLine(surface, text);
}

void DrawTechPicture(Surface* surface) {
  const TechCutInRecord& c = TechCutIn;
  const ImageRecord& p = c.picture;
  if (c.layout < 1 || c.layout > 3 || IsBossBattle() || !p.pixels || p.width <= 0 || p.height <= 0) return;
  // The whole picture area is 576 by 448; layout 2 takes only the 256 by 192 in its middle.
  int sx = 0, sy = 0, w = 576, h = 448;
  if (c.layout == 2) {
    sx = 160;
    sy = 128;
    w = 256;
    h = 192;
  }
  // Only what the picture holds is drawn.
  w = std::min(w, p.width - sx);
  // A picture smaller than the cut would otherwise be read past its end: with layout 2 and a width
  // of 300, w falls to 140.
  h = std::min(h, p.height - sy);
  if (w <= 0 || h <= 0) return;
  SurfaceDesc d;
  if (!surface || LockSurface2(surface, &d, 0) != 0) return;
  uint16_t* dst = static_cast<uint16_t*>(d.lpSurface);
  const int pitch = d.lPitch / 2, height = static_cast<int>(d.dwHeight);
  const Rect clip = {0, 0, static_cast<int32_t>(d.dwWidth), height};
  if (c.layout == 3)
    BlitIndexedAdd(dst, 32, 16, pitch, height, w, h, p.pixels, sx, sy, p.width, c.tonedPalette, 0, &clip);
  else
    BlitIndexed(dst, 32, 16, pitch, height, w, h, p.pixels, sx, sy, p.width, c.tonedPalette, 0x10000, &clip);
  UnlockSurface(surface);
}

void PlaceTechMarks(int x, int y, int r, int cx, int cy) {
  int id = kTechMarkAnime;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      if (id > kTechLastMarkAnime) return;
      // A blocked step uses up no id, so the marks are numbered without gaps. The ids suffice for
      // r = 2, which has 25 steps.
      if (!Free(4 * FloorDiv(x + 4 * dx, 4), 4 * FloorDiv(y + 4 * dy, 4))) continue;
      SPR_SetSpriteAnime(id, cx + kStep * dx, cy + kStep * dy, kCommonMarksSlot, 0);
      SPR_SetSpriteAnimeLayer(id, 128);
      ++id;
    }
}

void DeleteTechMarks(int r, bool keepCursor) {
  const int side = 2 * (r < 0 ? 0 : r) + 1;
  // Counts as if every step had a mark: r = 1 ends at 578 + 9 = 587, r = 3 would reach 627 and is
  // held at 603.
  const int last = std::min(kTechCursorAnime + side * side, kTechLastMarkAnime);
  for (int id = keepCursor ? kTechMarkAnime : kTechCursorAnime; id <= last; ++id) SPR_DeleteSpriteAnime(id);
}

void TechAreaOffset(int cx, int cy, int ax, int ay, int area, int* ox, int* oy) {
  if (IsBossBattle()) {
    // In a boss battle an area ignores the chosen cell: actor's step plus offset is the step at
    // (38, 22) wherever the actor stands. From step 18 the offset in x is 20.
    if (area > 0) {
      *ox = 20 - 4 * FloorDiv(ax - 18, 4);
      *oy = 8 - 4 * FloorDiv(ay - 14, 4);
    } else {
      *ox = 4 * FloorDiv(cx - 18, 4) - 4 * FloorDiv(ax - 18, 4);
      *oy = 4 * FloorDiv(cy - 14, 4) - 4 * FloorDiv(ay - 14, 4);
    }
    return;
  }
  const bool scripted = IsEventBattle() != 0;
  // Both cells are reduced to their steps before subtracting, so the offset is a multiple of 4:
  // with grid 18, cx 27 and ax 19 give 8 - 0 = 8.
  const int gx = scripted ? 16 : 18, gy = scripted ? 12 : 14;
  *ox = 4 * ((cx - gx) / 4) - 4 * ((ax - gx) / 4);
  *oy = 4 * ((cy - gy) / 4) - 4 * ((ay - gy) / 4);
}

void ResetTechTarget() { TechTarget = {0, -1, -1, 288, 208, 0, 0, 0, -1}; }

}  // namespace kt
