/*
 * Walks the party leader over the field map and covers the characters with the scenery in front of
 * them. UpdatePlayerWalk turns keys or mouse into a direction, WalkLeader tests it with CanStep
 * and looks for a way round obstacles, and ClampScroll then moves the view, with the slope
 * functions adjusting height before and after. Scroll, ring offset and leader position are shared
 * state, so their order within a step matters. Separately, UpdateFieldOcclusion rebuilds sprites
 * cut from static map objects wherever these overlap a unit or event object.
 */
#include "maps/field_walk.h"

#include <algorithm>

#include "engine/anime.h"
#include "engine/draw_image.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/triggers.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"
#include "maps/field_render.h"
#include "maps/map_file.h"
#include "maps/unit_movement.h"

namespace kt {

StepVectorRecord LastStepVector = {1, 1};
uint32_t RunMode = 0;
uint32_t OcclusionCount = 0;

namespace {

// Kept squared because the mouse distance it is compared with is squared as well: 120 x 120.
constexpr int kRunDistanceSq = 14400;  // 120 pixels from the screen's centre
constexpr uint32_t kShiftLeft = 0x2A, kShiftRight = 0x36;
constexpr int kUnitHeightReach = 72;

// The scroll and map of the previous walking frame.
struct {
  // The map of -1 makes the first walking frame count as a new map.
  int32_t x, y, map;
} LastWalkFrame = {0, 0, -1};

bool CellInMap(int c, int r) { return c >= 0 && r >= 0 && c < MapSize.width && r < MapSize.height; }

size_t Cell(int c, int r) { return static_cast<size_t>(r) * MapSize.width + c; }

// A cell outside the map (or of a map without layers) blocks every band.
uint8_t AttributeAt(int c, int r) {
  // 0xFF contains all five height-band bits, so the edge of the map stops a walker at any height.
  if (!EventMap.attributes || !CellInMap(c, r)) return 0xFF;
  return EventMap.attributes[Cell(c, r)];
}

// Each bit stands for 128 units of height, with everything below 128 in the first and everything
// from 512 up in the last. A z of 200 gives 0x02, so only attributes with that bit block it.
int HeightBand(int z) {
  if (z < 128) return 0x01;
  if (z < 256) return 0x02;
  if (z < 384) return 0x04;
  if (z < 512) return 0x08;
  return 0x10;
}

bool Overlaps(const CharacterRecord& u, int x, int y, int w, int h, int z) {
  // Positions are the centres of the boxes, so half of each size is added. The tests are strict:
  // with both widths 4, units 4 half-cells apart touch without overlapping. Units 72 or more apart
  // in height pass over each other.
  const int hw = u.footWidth / 2 + w / 2, hh = u.footHeight / 2 + h / 2;
  return u.x - hw < x && x < u.x + hw && u.y - hh < y && y < u.y + hh && u.z - kUnitHeightReach < z &&
         z < u.z + kUnitHeightReach;
}

bool IsDown(int dir) { return dir == 0 || dir == 1 || dir == 7; }
bool IsUp(int dir) { return dir == 3 || dir == 4 || dir == 5; }
bool IsLeft(int dir) { return dir == 1 || dir == 2 || dir == 3; }
bool IsRight(int dir) { return dir == 5 || dir == 6 || dir == 7; }

int LeaderIndex() { return FieldParty[0].active ? static_cast<int>(FieldParty[0].character) : -1; }

// A slope's change of height, unless it leaves the bands a map can block.
bool ChangeHeight(CharacterRecord& c, int dz) {
  // The sum is made in int and checked before it is narrowed to 16 bits; a refused step leaves the
  // height as it was.
  const int z = c.z + dz;
  if (z > kMaxFieldHeight || z < -kMaxFieldHeight) {
    ErrorPrint("slope step at height %d refused: heights stay within -%d to %d\n", c.z, kMaxFieldHeight,
               kMaxFieldHeight);
    return false;
  }
  c.z = static_cast<int16_t>(z);
  return true;
}

// The step flags word of a character as bits.
uint16_t& Flags(CharacterRecord& c) { return reinterpret_cast<uint16_t&>(c.fieldUnit); }

// The occlusion pieces of one box: parts of static objects clipped to it.
void OccludeBox(const Rect& box, int firstRow) {
  const ImageRecord& pic = EventMap.objectPicture;
  if (!pic.pixels || pic.width <= 0 || pic.height <= 0 || !EventMap.objects) return;
  // The box is in map pixels, and an object's picture may reach in from many cells away, so the
  // search goes beyond the box on each side.
  const int c0 = std::max(0, (box.left >> 4) - 12), c1 = std::min<int>(MapSize.width, (box.right >> 4) + 12);
  const int r0 = std::max(0, firstRow), r1 = std::min<int>(MapSize.height, (box.bottom >> 4) + 23);
  const int px = 8 * FieldScroll.x + FieldScroll.subX, py = 8 * FieldScroll.y + FieldScroll.subY;
  const int qx = QuakeState.offsetX, qy = QuakeState.offsetY;
  const int animes = SPR_GetAnimeCount(kMapObjectSlot);
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      const int o = EventMap.objects[Cell(c, r)];
      if (o == 0 || o - 1 >= animes || SPR_GetAnimeCommandCount(kMapObjectSlot, o - 1) != 1) continue;
      const int ax = 16 * c - 16, ay = 16 * r - 16;
      const int parts = SPR_GetAnimeCommandPartCount(kMapObjectSlot, o - 1, 0);
      for (int p = 0; p < parts; ++p) {
        // Once the pieces run out the remaining overlaps are left uncovered for this frame.
        if (OcclusionCount >= kOcclusionPieces) return;
        Graphic g = {};
        SPR_GetGraphic(&g, SPR_GetAnimeCommandGraphic(kMapObjectSlot, o - 1, 0, p));
        if (g.width <= 0 || g.height <= 0 || g.srcX < 0 || g.srcY < 0 || g.srcX + g.width > pic.width ||
            g.srcY + g.height > pic.height)
          continue;
        const int left = ax - g.hotX, top = ay - g.hotY;
        const int x0 = std::max(left, box.left), x1 = std::min(left + g.width, box.right);
        const int y0 = std::max(top, box.top), y1 = std::min(top + g.height, box.bottom);
        if (x0 >= x1 || y0 >= y1) continue;
        Graphic piece = {};
        // The hot spot is set so that a piece placed at its object's anchor starts at x0. With ax
        // 160, left 152 and x0 170, hotX is -10 and the source begins 18 pixels into the part.
        piece.hotX = ax - x0;
        piece.hotY = ay - y0;
        piece.width = x1 - x0;
        piece.height = y1 - y0;
        piece.srcX = g.srcX + x0 - left;
        piece.srcY = g.srcY + y0 - top;
        piece.pixels = pic.pixels;
        // DrawFieldScreen refills this palette each time it draws, so pieces take on the same
        // greying as the map.
        piece.palette = MapPalette;
        piece.imageWidth = pic.width;
        piece.imageHeight = pic.height;
        piece.r = piece.g = piece.b = kNeutral;
        const int n = static_cast<int>(OcclusionCount++);
        SPR_SetUserGraphic(kOcclusionGraphic + n, piece);
        SPR_SetSprite2(kOcclusionSprite + n, ax - px + 32 + qx, ay - py + 16 + qy, 0, kOcclusionGraphic + n, 1);
      }
    }
}

// The graphic of each shown part of sprite animation id, passed to make(graphic).
template <class F>
void ForEachPart(int id, F make) {
  const int parts = std::min(SPR_GetSpriteAnimePartCount(id), kSprAnimeParts);
  // Boxes come from the graphics the sprites hold now, so sprite animations should be up to date
  // before this runs.
  for (int part = 0; part < parts; ++part) {
    const int sprite = SPR_GetSpriteAnimeSpriteId(id, part);
    if (sprite < 0) continue;
    Sprite s = {};
    SPR_GetSprite(sprite, &s);
    if (!s.used || s.graphic < 0 || s.graphic >= kGraphicCount) continue;
    Graphic g = {};
    SPR_GetGraphic(&g, s.graphic);
    make(g);
  }
}

void OccludeUnit(int id, const CharacterRecord& u) {
  ForEachPart(id, [&](const Graphic& g) {
    // Height lifts the picture, so z is taken off the top. The box is made a little wider than the
    // graphic: a width of 32 gives 32 + 8 + 4 = 44. Only objects from the unit's own row downwards
    // can cover it.
    const int left = u.offsetX + 8 * u.x - g.hotX, top = u.offsetY + 8 * u.y - g.hotY - u.z;
    OccludeBox({left, top, left + g.width + (g.width >> 2) + 4, top + g.height + 2}, u.y >> 1);
  });
}

}  // namespace

int CanStep(int who, int dir, int x, int y, int w, int h, int z) {
  // The answer is the direction when free, -1 when the map blocks and -2 when a character does.
  // The map is tested first, so -1 wins when both block. A negative direction is handed back
  // unchanged.
  if (dir < 0) return dir;
  if (dir > 7) {
    ErrorPrint("CanStep: direction %d out of range (0-7)\n", dir);
    return -1;
  }
  x += StepDirection[dir][0];
  y += StepDirection[dir][1];
  const int band = HeightBand(z);
  // Coordinates are half-cells, and the box is tested where it would stand after the step: for w 4
  // and a new x of 10, columns 10 to 13 are read, which are cells 5 and 6.
  const int x0 = x - w / 2 + 2, y0 = y - h / 2 + 2;
  for (int yy = y0; yy < y0 + h; ++yy)
    for (int xx = x0; xx < x0 + w; ++xx)
      if (AttributeAt(xx >> 1, yy >> 1) & band) return -1;
  // Playable characters are not stopped by the active party, so followers and leader can share a
  // place; other units are.
  if (who >= kPlayableCount)
    for (const FieldPartySlot& slot : FieldParty)
      if (slot.active) {
        const CharacterRecord* member = FindCharacter(static_cast<int>(slot.character));
        if (member && Overlaps(*member, x, y, w, h, z)) return -2;
      }
  for (const EventUnitRecord& unit : EventUnit) {
    // A unit must not be blocked by its own position.
    if (!unit.active || static_cast<int>(unit.character) == who) continue;
    const CharacterRecord* other = FindCharacter(static_cast<int>(unit.character));
    if (other && Overlaps(*other, x, y, w, h, z)) return -2;
  }
  return dir;
}

int WalkLeader(int dir) {
  const int who = LeaderIndex();
  CharacterRecord* leader = FindCharacter(who);
  if (!leader || dir == -1) return -1;
  const int x = leader->x, y = leader->y, z = leader->z, w = leader->footWidth, h = leader->footHeight;
  const int blocked = IsBlockedByEventObject(dir, x, y, z);
  int r = CanStep(who, dir, x, y, w, h, z);
  if (r == -1 && blocked == 0) {
    // The last entry stays -1 and ends the search loop.
    int tries[3] = {-1, -1, -1};
    switch (dir) {
      // A blocked diagonal falls back on its two straight parts, the sideways one first: down-left
      // tries left, then down.
      case 1: tries[0] = 2, tries[1] = 0; break;
      case 3: tries[0] = 2, tries[1] = 4; break;
      case 5: tries[0] = 6, tries[1] = 4; break;
      case 7: tries[0] = 6, tries[1] = 0; break;
      case 0:
      case 2:
      case 4:
      case 6: {
        // Beside the blocked step, then across it: first the way the last step went.
        const bool across = dir == 2 || dir == 6;
        r = across ? SlideAlongY(who, dir, x, y, w, h, z) : SlideAlongX(who, dir, x, y, w, h, z);
        tries[0] = across ? (LastStepVector.dy < 0 ? 4 : 0) : (LastStepVector.dx < 0 ? 2 : 6);
        tries[1] = (tries[0] + 4) % 8;
        break;
      }
      default: break;
    }
    for (int i = 0; r == -1 && tries[i] >= 0; ++i) r = CanStep(who, tries[i], x, y, w, h, z);
  }
  // Pushing against an event object turns the leader to it even without a step, and the recorded
  // direction is the one UpdatePlayerWalk passes to the trigger and talk checks.
  if (blocked) {
    leader->direction = static_cast<int16_t>(dir);
    LastLeaderPos.direction = dir;
  }
  // A character in the way also makes the leader face it, but callers are told simply that there
  // is no step.
  if (r == -2) {
    leader->direction = static_cast<int16_t>(dir);
    return -1;
  }
  return r;
}

int SlideAlongX(int who, int dir, int x, int y, int w, int h, int z) {
  // With h 4 and a downward step, the lengthened box covers rows y to y + 4, the place before the
  // step as well as after it.
  const int ty = y - (dir == 0 ? 1 : 0);
  int left = 0, right = 0, lastLeft = 0, lastRight = 0;
  // Both scans move towards x and keep the last free position, so a larger number means a nearer
  // gap. With w 4, a gap one half-cell to either side scores 3, and a tie goes left.
  for (int xx = x - w + 1; xx <= x - 1; ++xx) {
    lastLeft = CanStep(who, dir, xx, ty, w, h + 1, z);
    if (lastLeft != -1 && lastLeft != -2) left = xx - x + w;
  }
  for (int xx = x + w - 1, c = 1; xx >= x; --xx, ++c) {
    lastRight = CanStep(who, dir, xx, ty, w, h + 1, z);
    if (lastRight != -1 && lastRight != -2) right = c;
  }
  // These hold the results nearest to x; a character standing there stops the slide instead of
  // being walked around.
  if (lastLeft == -2 || lastRight == -2) return -2;
  if (left == 0 && right == 0) return -1;
  return left >= right ? 2 : 6;
}

int SlideAlongY(int who, int dir, int x, int y, int w, int h, int z) {
  const int tx = x - (dir == 6 ? 1 : 0);
  // Works as SlideAlongX does with the axes exchanged; equal gaps go up.
  int up = 0, down = 0, lastUp = 0, lastDown = 0;
  for (int yy = y - h + 1; yy <= y - 1; ++yy) {
    lastUp = CanStep(who, dir, tx, yy, w + 1, h, z);
    if (lastUp != -1 && lastUp != -2) up = yy - y + h;
  }
  for (int yy = y + h - 1, c = 1; yy >= y; --yy, ++c) {
    lastDown = CanStep(who, dir, tx, yy, w + 1, h, z);
    if (lastDown != -1 && lastDown != -2) down = c;
  }
  if (lastUp == -2 || lastDown == -2) return -2;
  if (up == 0 && down == 0) return -1;
  return up >= down ? 4 : 0;
}

void UpdatePlayerWalk() {
  CharacterRecord* leader = FindCharacter(LeaderIndex());
  if (!leader) return;
  const InputRecord& held = HeldInput;
  int dir = -1;
  // Up wins over down and left over right when opposite keys are held together.
  if (held.field[kInputUp])
    dir = held.field[kInputLeft] ? 3 : held.field[kInputRight] ? 5 : 4;
  else if (held.field[kInputDown])
    dir = held.field[kInputLeft] ? 1 : held.field[kInputRight] ? 7 : 0;
  else if (held.field[kInputLeft])
    dir = 2;
  else if (held.field[kInputRight])
    dir = 6;
  RunMode = 0;
  leader->action = dir == -1 ? 0 : 4;

  UpdateMouseState();
  if (SettingsBlock.KeyMode == 3) {
    const int32_t distance = GetMouseDistanceSq();
    const int d = GetMouseDirection(1);
    // The mouse replaces the key direction only while its button is held, no hover region is under
    // it and it points some way.
    if (GetHoverRegion(3) == -1 && GetMouseButton(1) && d != -1) {
      dir = d;
      RunMode = distance < kRunDistanceSq ? 0 : 1;
      leader->action = distance < kRunDistanceSq ? 4 : 5;
    }
    SelectCursorShape(GetMouseDirection(-1) + (distance >= kRunDistanceSq ? 8 : 0));
  }
  // The run key works with both the keyboard and the mouse, and overrides the walk chosen by a
  // near cursor.
  if (held.field[InputButton(2)] || IsKeyDown(kShiftLeft) || IsKeyDown(kShiftRight)) {
    RunMode = 1;
    leader->action = 5;
  }

  // Running makes two complete half-cell steps, with slopes, trail and triggers handled after
  // each, so a run does not skip over a trigger cell.
  for (int k = 0; k <= static_cast<int>(RunMode) && k < 2; ++k) {
    const int r = WalkLeader(dir);
    if (r != -1) {
      const int a = LeaderSlopeBeforeStep(r, k);
      // Eight pixels are one half-cell, the unit CanStep tested.
      ClampScroll(r, 8);
      leader->direction = static_cast<int16_t>(r);
      PlaceLeaderAtViewCentre();
      const int b = LeaderSlopeAfterStep(r, k);
      // A change of height moves the view as well: climbing by 8 scrolls 8 pixels further up,
      // descending 8 further down. If the changes before and after the step cancel out, nothing
      // extra is scrolled.
      if (a + b != 0) {
        FieldScroll.z = leader->z;
        ScrollMapBuffer();
        if (a + b < 0)
          ClampScroll(0, -(a + b));
        else
          ClampScroll(4, a + b);
      }
      LastStepVector = {StepDirection[r][0], StepDirection[r][1]};
    }
    RecordLeaderTrail();
    // The map's edges start blocks 1-4 (north, south, east, west) while the view moves there.
    const int H = MapSize.height, W = MapSize.width;
    const bool newMap = CurrentEventMap != LastWalkFrame.map;
    const bool movedY = FieldScroll.y != LastWalkFrame.y || newMap, movedX = FieldScroll.x != LastWalkFrame.x || newMap;
    const LeaderPosRecord& p = LastLeaderPos;
    // Standing still at an edge does not start its block again, since the view must have moved
    // along that axis or the map be new. On a map 100 wide and 60 high, east begins at x 160 and
    // south at y 90.
    const int edge[4] = {p.y < 31 && movedY, p.y >= 2 * H - 30 && movedY, p.x >= 2 * W - 40 && movedX,
                         p.x < 37 && movedX};
    for (int block = 1; block <= 4; ++block)
      if (edge[block - 1]) {
        FieldState.WalkLock = 2;
        StartEvent(block);
      }
    CheckEventTriggers(p.direction, p.x, p.y, p.z);
    CheckTalk(p.direction, p.x, p.y, p.z);
  }
  // An unchanged scroll means the leader was blocked or no direction was held, so the walking or
  // running pose chosen above is taken back.
  if (FieldScroll.x == LastWalkFrame.x && FieldScroll.y == LastWalkFrame.y) {
    RunMode = 0;
    leader->action = 0;
  }
  LastWalkFrame = {FieldScroll.x, FieldScroll.y, CurrentEventMap};
}

// The sub-pixel offsets fold completely, so a step of any size leaves the half-cells right.
void ClampScroll(int dir, int n) {
  if (dir < 0 || dir > 7) return;
  // n is in pixels. The ring's fine offset and the scroll receive the same movement, but nothing
  // is painted until ScrollMapBuffer folds it.
  const int dx = StepDirection[dir][0] * n, dy = StepDirection[dir][1] * n;
  FieldRing.fineX += dx;
  FieldRing.fineY += dy;
  FieldScrollRecord& s = FieldScroll;
  s.subX += dx;
  s.subY += dy;
  // The shift and mask round down together: a subX of -3 becomes one half-cell back and 5 pixels
  // forward.
  s.x += s.subX >> 3;
  s.subX &= 7;
  s.y += s.subY >> 3;
  s.subY &= 7;
  // The view is 76 x 60 half-cells. On a map narrower than that the limit is negative and, being
  // applied last, leaves a negative scroll: 30 cells wide gives -16.
  const int maxX = 2 * MapSize.width - 76, maxY = 2 * MapSize.height - 60;
  // What the clamp takes from the scroll is also taken from the ring; without this the picture
  // would slide on at the map's edge while the scroll stood still.
  if (s.x < 0) FieldRing.fineX += -8 * s.x, s.x = 0;
  if (s.x > maxX) FieldRing.fineX -= 8 * (s.x - maxX), s.x = maxX;
  if (s.y < 0) FieldRing.fineY += -8 * s.y, s.y = 0;
  if (s.y > maxY) FieldRing.fineY -= 8 * (s.y - maxY), s.y = maxY;
}

int SlopeBeforeStep(int who, int dir, int k) {
  CharacterRecord* c = FindCharacter(who);
  if (!c) return 0;
  uint16_t& flags = Flags(*c);
  // The first step of a frame moves the slope flag into the last-slope flag, which relies on that
  // being the next higher bit. The second step of a run leaves both alone.
  if (k == 0) flags = static_cast<uint16_t>((flags & ~(kStepSlope | kStepSlopeLast)) | ((flags & kStepSlope) << 1));
  const int e = FindEventBitsInBox(c->x, c->y, 1, 1);
  // Descents are judged on the cell being left and climbs, in SlopeAfterStep, on the cell entered.
  // A 0x01 cell thus adds 8 when entered upwards and takes 8 away when left downwards, so going up
  // and back restores the height.
  const bool rules[5] = {(e & 0x10) && IsDown(dir), (e & 0x01) && IsDown(dir), (e & 0x02) && IsUp(dir),
                         (e & 0x08) && IsRight(dir), (e & 0x04) && IsLeft(dir)};
  int answer = 0;
  for (int i = 0; i < 5; ++i) {
    // Rule 0 reports a change, and so scrolls the view, without altering the character's height.
    // The others count only if ChangeHeight accepts them.
    if (!rules[i] || (i > 0 && !ChangeHeight(*c, -8))) continue;
    answer = -8;
    if (k == 0) flags |= kStepSlope;
  }
  return answer;
}

int SlopeAfterStep(int who, int dir, int k) {
  CharacterRecord* c = FindCharacter(who);
  if (!c) return 0;
  uint16_t& flags = Flags(*c);
  const int e = FindEventBitsInBox(c->x, c->y, 1, 1);
  // The mark and shade flags are rewritten from the cell entered, so they drop as soon as the
  // character leaves such a cell.
  flags = static_cast<uint16_t>((flags & ~(kStepMark40 | kStepShade)) | (e & 0x40 ? kStepMark40 : 0) |
                                (e & 0x20 ? kStepShade : 0));
  const bool rules[5] = {(e & 0x10) && IsUp(dir), (e & 0x01) && IsUp(dir), (e & 0x02) && IsDown(dir),
                         (e & 0x08) && IsLeft(dir), (e & 0x04) && IsRight(dir)};
  int answer = 0;
  for (int i = 0; i < 5; ++i) {
    if (!rules[i] || (i > 0 && !ChangeHeight(*c, 8))) continue;
    answer = 8;
    if (k == 0) flags |= kStepSlope;
  }
  // On a long slope this makes the flag alternate from step to step: set on the first, cleared on
  // the second because the last was set, and set again on the third. It needs SlopeBeforeStep to
  // have run first.
  if (k == 0 && (flags & kStepSlope) && (flags & kStepSlopeLast)) flags &= static_cast<uint16_t>(~kStepSlope);
  return answer;
}

int LeaderSlopeBeforeStep(int dir, int k) { return SlopeBeforeStep(LeaderIndex(), dir, k); }

int LeaderSlopeAfterStep(int dir, int k) { return SlopeAfterStep(LeaderIndex(), dir, k); }

int FindEventBitsInBox(int x, int y, int w, int h) {
  if (!EventMap.events) return 0;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      const int c = xx / 2, r = yy / 2;
      if (!CellInMap(c, r)) continue;
      // The first non-empty cell in row order answers; bits of several cells are not combined.
      if (const int e = EventMap.events[Cell(c, r)]) return e;
    }
  return 0;
}

int IsShadedCell(int x, int y) {
  const int c = x / 2, r = y / 2;
  if (!EventMap.events || !CellInMap(c, r)) return 0;
  // The result is 0x20 rather than 1, so test it against zero.
  return EventMap.events[Cell(c, r)] & 0x20;
}

void UpdateFieldOcclusion(int clearOnly) {
  // The old pieces go first, because a frame with fewer pieces would otherwise leave the surplus
  // sprites on the screen.
  for (uint32_t n = 0; n < OcclusionCount; ++n) SPR_DeleteSprite(kOcclusionSprite + static_cast<int>(n));
  OcclusionCount = 0;
  if (clearOnly || !EventMap.objects) return;
  // Party members come first, then event units and event objects, so when pieces run short the
  // party is covered correctly before the rest.
  for (int slot = 0; slot < kFieldSlots; ++slot) {
    const CharacterRecord* member = FieldMember(slot);
    if (member && member->present) OccludeUnit(slot, *member);
  }
  for (int n = 0; n < kEventUnitCount; ++n) {
    if (!EventUnit[n].active) continue;
    if (const CharacterRecord* unit = FindCharacter(static_cast<int>(EventUnit[n].character)))
      OccludeUnit(kUnitAnime + n, *unit);
  }
  for (int n = 0; n < kEventObjectCount; ++n) {
    const MapObjectRecord& o = EventObjects[n];
    if (!o.used || !o.shown) continue;
    ForEachPart(kEventObjectSprite + n, [&](const Graphic& g) {
      const int left = 16 * o.x - g.hotX - 16, top = 16 * o.y - g.hotY - 16;
      // First row 0 sets no front-to-back limit, so static objects from rows above an event object
      // can cover it too.
      OccludeBox({left, top, left + g.width, top + g.height}, 0);
    });
  }
}

}  // namespace kt
