/*
 * Lets a party member change class in three pages: choose the member, choose the class, confirm.
 * Cursor 0 of the shared Facility record is the member, 1 the row in the class list and 2 the
 * yes/no. Rows are not slots: the list leaves out the current class and the classes still closed,
 * so GetClassChoiceSlot translates a row each time one is used, painted or previewed. The
 * character record is written only after the yes, through ChangeMemberClass. The painters read the
 * same cursors and compare the five statistics of the present class with those of the row under
 * the cursor.
 */
#include "frontend/class_change.h"

#include <algorithm>
#include <cstdio>

#include "engine/bmp.h"
#include "engine/digit_font.h"
#include "engine/draw_image.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/facility_input.h"
#include "game/characters.h"
#include "game/ev_game_commands.h"
#include "game/stats.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"

namespace kt {

namespace {

constexpr int kMemberPage = 0, kChoicePage = 1, kConfirmPage = 2;
constexpr int kMenuPanel = 3, kLinePanel = 4, kStatsPanel = 5, kChoicePanel = 6;
// A slot is thus mastered from level 9 on, which is also when all eight stars are filled and the
// plate is drawn beside them.
constexpr int kMasteredLevel = 8;  // a class level above this is mastered
constexpr int kViewX = 32, kViewY = 16;
constexpr int kStars = 8;

// The pictures: "cons.bmp", the backdrop "shop60c0.bmp" and "shop60c2.bmp".
ImageRecord& Cons() { return Facility.extra[0]; }
// Its palette is changed in place by RotateBackdropPalette, so the picture must not be treated as
// constant.
ImageRecord& Backdrop() { return Facility.extra[1]; }
ImageRecord& Strip() { return Facility.extra[2]; }

// Places on "cons.bmp".
struct ConsPlace {
  int x, y, w, h;
};
constexpr ConsPlace kFilledStar = {0, 96, 16, 16};
constexpr ConsPlace kEmptyStar = {32, 96, 16, 16};
constexpr ConsPlace kMasteredPlate = {0, 240, 64, 16};
constexpr ConsPlace kTitleStrip = {224, 112, 160, 24};
constexpr ConsPlace kBackdropStrip = {224, 144, 160, 16};
// The class plates stand in one column on the picture, each 16 pixels below the last, in the order
// of the class ids.
constexpr int kPlateX = 64, kPlateW = 80, kPlateH = 16;
constexpr int kIconX = 224, kIconY = 176, kIconSize = 16;  // the five statistics' icons

CharacterRecord* Member(int character) { return FindCharacter(character); }

// The slot is not tested here; callers must pass one within classSlots.
bool Mastered(const CharacterRecord& r, int slot) { return r.classSlots[slot].classLevel > kMasteredLevel; }

bool ByKey() { return IsAnyButtonPressed() != 0; }

// Back to the member menu: the class panels close.
int ToMemberMenu(const char* sound) {
  SetFacilityPanelStates(0, 1, 2, 2, 0, kMemberPage);
  if (ByKey()) MoveCursorToRegion(1, Facility.cursor[0]);
  PlaySe(sound);
  return 4;
}

// The class id of the list row under the cursor, the current class when none.
int PreviewClass(int character) {
  const CharacterRecord* r = Member(character);
  if (!r) return 0;
  const int slot = GetClassChoiceSlot(character, Facility.cursor[1]);
  return slot >= 0 ? r->classSlots[slot].classNumber - 1 : r->classId;
}

}  // namespace

// Finds the slot that holds the current class by comparing classNumber with the class id plus one.
// When two slots hold it, the later one wins. A -1 matches no slot, so GetClassChoiceSlot then
// leaves none out.
int FindClassRank(int character) {
  const CharacterRecord* r = Member(character);
  if (!r) return -1;
  int rank = -1;
  for (int s = 0; s < kClassSlotCount; ++s)
    if (r->classSlots[s].classNumber == r->classId + 1) rank = s;
  // Reported once for each character and class, not in every frame that asks.
  static int reported = -1;
  // The class id fits in a byte, so multiplying the character by 256 gives each pair of character
  // and class a key of its own.
  const int key = character * 256 + r->classId;
  if (rank < 0 && key != reported)
    ErrorPrint("Class change: class %d of character %d is in no slot\n", r->classId, character);
  if (rank < 0) reported = key;
  return rank;
}

// Slots 0 to 2 are open from the start. Slot 3 needs 0 and 1 mastered, slot 4 needs 0 and 2, and
// slot 5 needs 3 and 4. A 0 means closed or empty alike, so callers need only one test.
int GetClassSlotChoice(int character, int slot) {
  const CharacterRecord* r = Member(character);
  if (!r || slot < 0 || slot >= kClassSlotCount) return 0;
  bool open = true;
  switch (slot) {
    case 3: open = Mastered(*r, 0) && Mastered(*r, 1); break;
    case 4: open = Mastered(*r, 0) && Mastered(*r, 2); break;
    case 5: open = Mastered(*r, 3) && Mastered(*r, 4); break;
    default: break;
  }
  return open ? r->classSlots[slot].classNumber : 0;
}

// Starts from 2 because three basic slots less the current class leave two. The sum also holds
// when the current class is an advanced one: that slot is counted below, and all three basic ones
// are then on offer. It relies on the basic slots being filled and the current class standing in
// an open slot.
int CountClassChoices(int character) {
  int n = 2;
  for (int s = 3; s < kClassSlotCount; ++s)
    if (GetClassSlotChoice(character, s) != 0) ++n;
  return n;
}

// Walks the slots in order and counts the row down over those that can be chosen. With the current
// class in slot 1 and nothing mastered, row 0 is slot 0, row 1 is slot 2 and row 2 gives -1. The
// result changes as soon as the class does.
int GetClassChoiceSlot(int character, int row) {
  if (row < 0) return -1;
  const int rank = FindClassRank(character);
  for (int s = 0; s < kClassSlotCount; ++s) {
    if (s == rank || GetClassSlotChoice(character, s) == 0) continue;
    if (row-- == 0) return s;
  }
  return -1;
}

void SetClassChoiceHotZones(int character) {
  // Cleared first, so a member with fewer choices doesn't keep the last rows of the member before.
  ClearMouseRegionPage(2);
  const int n = CountClassChoices(character);
  // The rows start at 120 and are 32 apart, as DrawClassChoices paints them; both places must
  // change together.
  for (int i = 0; i < n; ++i) SetMouseRegion(2, i, 352, 120 + 32 * i, 232, 32, 1);
}

int ClassChangeMember() { return GetRosterCharacter(Facility.cursor[0]); }

// Colour 9 marks a gain, 2 a loss and 0 no change.
int ClassStatColour(int now, int next) { return next > now ? 9 : next < now ? 2 : 0; }

// The order of the five values is fixed: DrawStatistics pairs them by index with its places and
// with the icons on the picture.
void GetClassPreview(int character, int classId, int values[5]) {
  values[0] = GetMaxHPForClass(character, classId);
  values[1] = GetMaxMPForClass(character, classId);
  values[2] = GetStrengthForClass(character, classId);
  values[3] = GetDurabilityForClass(character, classId);
  values[4] = GetMagicPowerForClass(character, classId);
}

// The slot must hold a class, since an empty one would store 0 - 1 as class id 255. Slots from
// GetClassChoiceSlot meet this, and its -1 is turned away here with nothing changed.
int ChangeMemberClass(int character, int slot) {
  CharacterRecord* r = Member(character);
  if (!r || slot < 0 || slot >= kClassSlotCount) return 0;
  ClassSlot& s = r->classSlots[slot];
  r->classId = static_cast<uint8_t>(s.classNumber - 1);
  // A class taken for the first time starts at level 1; one held before goes on from the level it
  // had reached.
  if (s.classLevel == 0) s.classLevel = 1;
  ChangePartyStatus(character, 999, 999, 3);
  return 1;
}

int UpdateClassChange() {
  switch (Facility.page) {
    case kMemberPage: return UpdateClassMember();
    case kChoicePage: return UpdateClassChoice();
    case kConfirmPage: return UpdateClassConfirm();
    default:
      ErrorPrint("Class change: page %d closes the visit\n", Facility.page);
      CloseFacilityPanels();
      return 4;
  }
}

int UpdateClassMember() {
  FacilityRecord& f = Facility;
  f.panel[kMenuPanel].state = UpdateListCursor(1, &f.cursor[0], 0, CountRosterMembers() - 1) ? 4 : 3;
  if (IsCancelPressed()) {
    // The portrait belongs to the visit and is released on the way out.
    FreeImage(&f.memberFace);
    CloseFacilityPanels();
    PlaySe("149");
    return 4;
  }
  const int character = ClassChangeMember();
  if (!IsDecidePressed() || character < 0) return 5;
  SetFacilityPanelStates(0, 2, 1, 1, 0, kChoicePage);
  // Frees the portrait of the member chosen before, so that loading the next one doesn't lose its
  // pixels. A character outside the playable range is left without a portrait.
  FreeImage(&f.memberFace);
  if (character < kPlayableCount) {
    char name[24];
    // Character 3 gives "face030.bmp": two digits for the number, then a fixed 0.
    std::snprintf(name, sizeof name, "face%02d0.bmp", character);
    LoadPackImage("grpdata.pac", name, &f.memberFace);
  }
  SetClassChoiceHotZones(character);
  if (ByKey()) {
    // Cursor 1 may still stand on a row from a member with more choices, so it is brought back to
    // 0 before the pointer is sent to its region.
    if (f.cursor[1] >= CountClassChoices(character)) f.cursor[1] = 0;
    MoveCursorToRegion(2, f.cursor[1]);
  }
  PlaySe("148");
  return 4;
}

int UpdateClassChoice() {
  FacilityRecord& f = Facility;
  const int character = ClassChangeMember();
  // Moving the row changes both the highlighted class and the preview of the statistics, so both
  // panels get the same state.
  const bool changed = UpdateListCursor(2, &f.cursor[1], 0, CountClassChoices(character) - 1) != 0;
  f.panel[kStatsPanel].state = changed ? 4 : 3;
  f.panel[kChoicePanel].state = changed ? 4 : 3;
  if (IsCancelPressed()) return ToMemberMenu("149");
  if (!IsDecidePressed() || f.cursor[1] < 0) return 5;
  SetFacilityPanelStates(0, 0, 6, 6, 0, kConfirmPage);
  if (ByKey()) MoveCursorToRegion(4, f.cursor[2]);
  PlaySe("148");
  return 4;
}

int UpdateClassConfirm() {
  FacilityRecord& f = Facility;
  // Names cursor 2 as the yes/no here, since cursor 3 has no part in this facility.
  f.yesNoCursor = 2;
  UpdateGridCursor(4, &f.cursor[2], 2, 1);
  const bool decide = IsDecidePressed() != 0;
  if (IsCancelPressed() || (decide && f.cursor[2] == 1)) {
    SetFacilityPanelStates(0, 0, 3, 3, 0, kChoicePage);
    if (ByKey()) MoveCursorToRegion(2, f.cursor[1]);
    PlaySe("149");
    return 4;
  }
  if (!decide || f.cursor[2] != 0) return 5;
  const int character = ClassChangeMember();
  // The row has to be translated before the class changes. From slot 0, row 0 means slot 1; once
  // the member stands in slot 1, the same row would mean slot 0.
  const int slot = GetClassChoiceSlot(character, f.cursor[1]);
  const int next = ToMemberMenu("148");
  // Damaged data may offer fewer rows than were counted: no slot, no change.
  if (!ChangeMemberClass(character, slot))
    ErrorPrint("Class change: row %d of character %d offers no class\n", f.cursor[1], character);
  return next;
}

namespace {

const Rect kScreenClip = {0, 0, 640, 480};

// A place of "cons.bmp" at (x, y), scaled to w x h when they differ from its size; only when
// the picture holds it.
void DrawCons(ImageRecord* dst, const Rect* clip, int x, int y, const ConsPlace& p, int w, int h, int tone) {
  const ImageRecord& cons = Cons();
  // Tests the whole source rectangle against the picture, so a missing or smaller "cons.bmp"
  // leaves the part undrawn and nothing is read beyond its pixels.
  if (!cons.pixels || p.x < 0 || p.y < 0 || p.x + p.w > cons.width || p.y + p.h > cons.height) return;
  if (w == p.w && h == p.h)
    DrawImage(dst, x, y, &cons, p.x, p.y, p.w, p.h, 0, 0, tone, clip);
  else
    DrawImageScaled(dst, x, y, w, h, &cons, p.x, p.y, p.w, p.h, 0, 0, tone, clip);
}

// The plate of a class id; none past the picture's plates.
ConsPlace ClassPlate(int classId) {
  // Computes the place without a test, so callers ask HasPlate first. Class 3 has its plate at y =
  // 48.
  return {kPlateX, kPlateH * classId, kPlateW, kPlateH};
}

bool HasPlate(int classId) {
  // The plate's lower edge must lie within the picture: class 3 needs a height of at least 64.
  const bool has = classId >= 0 && kPlateH * (classId + 1) <= Cons().height;
  static int reported = -1;
  if (!has && classId != reported) ErrorPrint("Class change: cons.bmp has no plate for class %d\n", classId);
  if (!has) reported = classId;
  return has;
}

// Eight stars: level - 1 filled; `grow` pixels larger on every side.
void DrawStars(ImageRecord* dst, const Rect* clip, int x, int y, int level, int grow, int tone) {
  for (int j = 0; j < kStars; ++j) {
    // Level 1 shows no filled star, level 5 shows four and level 9 all eight; higher levels look
    // the same as 9. A level of 0 also leaves them all empty.
    const ConsPlace& star = j < level - 1 ? kFilledStar : kEmptyStar;
    // Growing moves the corner up and left by grow and adds twice that to the size, so each star
    // stays centred on its place.
    DrawCons(dst, clip, x + 16 * j - grow, y - grow, star, star.w + 2 * grow, star.h + 2 * grow, tone);
  }
}

void DrawStatistics(int character) {
  if (!IsPanelPainted(kStatsPanel)) return;
  struct Row {
    int x, y;
  };
  // Max HP, max SP, strength, durability, magic power.
  static const Row kRows[5] = {{0, 11}, {0, 33}, {114, 0}, {114, 22}, {114, 44}};
  const CharacterRecord* r = Member(character);
  if (!r) return;
  int nowValues[5], nextValues[5];
  GetClassPreview(character, r->classId, nowValues);
  GetClassPreview(character, PreviewClass(character), nextValues);
  const FacilityPanel& p = Facility.panel[kStatsPanel];
  const Rect clip = {p.x, p.y, p.x + p.w, p.y + p.h};
  for (int i = 0; i < 5; ++i) {
    const Row& row = kRows[i];
    const int now = nowValues[i], next = nextValues[i];
    // DrawCons takes places on the whole work picture, so the panel's corner and its margin of 10
    // are added by hand. The bar and the numbers below are placed relative to the panel and need
    // neither.
    DrawCons(&Facility.work, &clip, p.x + 10 + row.x, p.y + 10 + row.y, {kIconX + kIconSize * i, kIconY, kIconSize, kIconSize},
             kIconSize, kIconSize, 128);
    DrawPanelBar(kStatsPanel, row.x + 18, row.y + 13, 72, 2);
    SetNumberStyle(10, 3, 0, 0);
    DrawPanelNumber(kStatsPanel, row.x + 20, row.y, now, 2);
    SetNumberStyle(10, 3, 0, ClassStatColour(now, next));
    DrawPanelNumber(kStatsPanel, row.x + 60, row.y, next, 2);
  }
}

}  // namespace

void DrawClassChoices() {
  if (!IsPanelPainted(kStatsPanel)) return;
  const int character = ClassChangeMember();
  const CharacterRecord* r = Member(character);
  if (!r) return;
  ImageRecord& work = Facility.work;
  const Rect clip = {0, 0, work.width, work.height};
  const FacilityPanel& panel = Facility.panel[kChoicePanel];
  // Has no count of its own and ends at the first row without a slot, so it paints just the rows
  // that can really be chosen, even when CountClassChoices answers more.
  for (int n = 0;; ++n) {
    const int slot = GetClassChoiceSlot(character, n);
    if (slot < 0) break;
    const bool selected = n == Facility.cursor[1];
    const int y = 120 + 32 * n;
    const int grow = selected ? 1 : 0;
    // The bar is painted with the list panel's rule: its place relative to the panel's content.
    DrawPanelBar(kChoicePanel, 324 - panel.x - 10 - 6 * grow, y - panel.y - 10 - 3 * grow, 220 + 12 * grow,
                 8 + 6 * grow);
    const ClassSlot& s = r->classSlots[slot];
    const int classId = s.classNumber - 1;
    if (HasPlate(classId)) {
      // The chosen row's plate grows by 8 on every side, from 80 x 16 to 96 x 32, around the same
      // centre.
      const int g = selected ? 8 : 0;
      DrawCons(&work, &clip, 332 - g, 108 + 32 * n - g, ClassPlate(classId), kPlateW + 2 * g, kPlateH + 2 * g, 128);
    }
    DrawStars(&work, &clip, 420, 108 + 32 * n, s.classLevel, selected ? 3 : 0, 128);
    // The same bound as Mastered: level 9 or higher.
    if (s.classLevel - 1 > 7) DrawCons(&work, &clip, 452, 106 + 32 * n, kMasteredPlate, 64, 16, 128);
  }
  DrawStatistics(character);
}

void DrawClassChangeScreen() {
  FacilityRecord& f = Facility;
  // Nothing is painted in the first frame of the running step.
  if (f.step == 5 && f.stepFrames == 0) return;
  if (!BeginFacilityPage(-1, 0)) return;
  FacilityFrame row = {};
  const FacilityFrame* selection = nullptr;
  switch (f.page) {
    case kMemberPage: {
      const int n = CountRosterMembers();
      for (int k = 0; k < n; ++k) {
        const CharacterRecord* r = Member(GetRosterCharacter(k));
        if (!r) continue;
        // The name may fill its field without a closing zero. The extra byte makes room for one,
        // and the precision in the format stops the read at the field's end.
        char name[sizeof r->name + 1];
        std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof r->name), r->name);
        DrawFacilityText(kMenuPanel, 0, 24 * k, name, 0, 0);
      }
      DrawFacilityText(kLinePanel, 0, 0, "누가　전직하겠습니까？", 20, 0);
      if (GetMenuRowFrame(kMenuPanel, f.cursor[0], {0, 0, 0, 0}, &row)) selection = &row;
      break;
    }
    case kChoicePage:
      DrawClassChoices();
      DrawFacilityText(kLinePanel, 0, 0, "무엇으로　전직하겠습니까？", 20, 0);
      break;
    case kConfirmPage: DrawFacilityText(kLinePanel, 0, 0, "정말　좋습니까？", 20, 0); break;
    default: break;
  }
  EndFacilityPage(selection);
}

// Moves the 16 colours from entry 16 to 31 up by one, with the last going round to the front, so
// 16 calls bring them back to where they began. Entries 0 to 15 keep their colours.
void RotateBackdropPalette() {
  uint16_t* palette = Backdrop().palette;
  if (!palette) return;
  const uint16_t last = palette[31];
  // Runs from the top down so that each colour is copied before it is overwritten; the other way
  // round, entry 16 would spread over the whole range.
  for (int i = 31; i > 16; --i) palette[i] = palette[i - 1];
  palette[16] = last;
}

void DrawClassChangePortraits(ImageRecord* screen) {
  if (!screen) return;
  const FacilityRecord& f = Facility;
  const int open = f.panel[0].openCount;
  // The title brightens as panel 0 opens: a count of 8 gives a tone of 128, the value used for the
  // plates and stars in the list.
  if (open > 0) DrawCons(screen, &kScreenClip, kViewX + 8, kViewY + 8, kTitleStrip, kTitleStrip.w, kTitleStrip.h, open * 16);
}

void DrawClassChangeBackdrop(ImageRecord* screen) {
  const FacilityRecord& f = Facility;
  // Comes before the test for a screen, so the colours move on with each call even when nothing
  // can be drawn.
  RotateBackdropPalette();
  if (!screen) return;
  const FacilityPanel& p5 = f.panel[kStatsPanel];
  // On the confirmation page the picture darkens with the statistics panel: a dimCount of 4 gives
  // 128 - 32 = 96. On the other pages it fades in and out with the panel's opening, and at 0
  // nothing is drawn.
  const int tone = f.page == kConfirmPage ? 128 - 8 * p5.dimCount : p5.openCount * 16;
  if (tone <= 0) return;
  const ImageRecord& back = Backdrop();
  // The sizes are cut to what the picture has, so a smaller one is never read past its edge; the
  // strip below is treated the same way.
  DrawImage(screen, kViewX + 248, kViewY + 132, &back, 0, 0, std::min(back.width, 54), std::min(back.height, 100), 0, 0,
            tone, &kScreenClip);
  DrawCons(screen, &kScreenClip, kViewX + 380, kViewY + 76, kBackdropStrip, kBackdropStrip.w, kBackdropStrip.h, tone);
  const ImageRecord& face = f.memberFace;
  DrawImage(screen, kViewX + 80, kViewY + 64, &face, 0, 0, face.width, face.height, 0, 0, tone, &kScreenClip);
  const ImageRecord& strip = Strip();
  DrawImage(screen, kViewX + 16, kViewY + 200, &strip, 0, 0, std::min(strip.width, 232), std::min(strip.height, 10), 0,
            0, tone, &kScreenClip);
  const int character = ClassChangeMember();
  const CharacterRecord* r = Member(character);
  if (!r) return;
  if (HasPlate(r->classId))
    DrawCons(screen, &kScreenClip, kViewX + 24, kViewY + 188, ClassPlate(r->classId), kPlateW, kPlateH, tone);
  const int rank = FindClassRank(character);
  // When the current class is in no slot, level 0 is passed and the eight stars are drawn empty.
  DrawStars(screen, &kScreenClip, kViewX + 110, kViewY + 188, rank >= 0 ? r->classSlots[rank].classLevel : 0, 0, tone);
}

}  // namespace kt
