// The class change (facility type 6): a member changes to another class of their six-slot
// class history and is restored in full.
#pragma once

namespace kt {

struct ImageRecord;

// The class change's logic in the facility's running step, by page: 0 the member, 1 the class,
// 2 the confirmation. Answers the next step.
int UpdateClassChange();
int UpdateClassMember();
int UpdateClassChoice();
int UpdateClassConfirm();

// The history slot holding the current class (the last of several), -1 (reported) for none.
int FindClassRank(int character);
// The class (id + 1) a history slot offers, 0 when it is closed or empty.
int GetClassSlotChoice(int character, int slot);
// The rows of the class list: 2 and each open slot of 3-5.
int CountClassChoices(int character);
// The history slot of list row `row`: the offered slots in order without the current class's;
// -1 when there is no such row.
int GetClassChoiceSlot(int character, int row);
void SetClassChoiceHotZones(int character);

// The member the page works on: the character of the member row, -1 for none.
int ClassChangeMember();
// The colour of a statistic with the class under the cursor: 9 higher, 0 equal, 2 lower.
int ClassStatColour(int now, int next);
// The statistics panel's five values of a member in a class (class id): max HP, max SP,
// strength, durability, magic power.
void GetClassPreview(int character, int classId, int values[5]);
// The change itself: the member takes the class of history slot `slot` (a class never used gets
// level 1) and is restored in full. Answers 0, changing nothing, for no member or no such slot.
int ChangeMemberClass(int character, int slot);

// The type's screen, then its pictures straight onto the locked screen picture.
void DrawClassChangeScreen();
void DrawClassChoices();
void DrawClassChangePortraits(ImageRecord* screen);
void DrawClassChangeBackdrop(ImageRecord* screen);
// Palette entries 16-31 of the backdrop one step on; entry 32 keeps its colour.
void RotateBackdropPalette();

}  // namespace kt
