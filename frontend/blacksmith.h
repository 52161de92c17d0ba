// The blacksmith (facility type 11): raises a forged weapon's +N one step at a time up to the
// limit of the house's smithy, or gives it one of six elements.
#pragma once
#include <cstddef>

namespace kt {

constexpr int kElementCount = 7;  // 0 none, 1-6 the elements
constexpr int kElementGold = 1000;

extern const char* const ElementNames[kElementCount];

// The name of an element; a value outside 0-6 reads as 0 (reported).
const char* GetElementName(int element);
// The highest +N the smithy allows: 30, 60 or 99 by its level, 0 without a smithy.
int GetForgeLimit();
// The price of raising a weapon from +N level.
int GetForgePowerPrice(int level);

// The logic in the facility's running step, by page: 0 the menu, 1 the weapon to raise, 2 its
// confirmation and work, 3 the weapon to give an element, 4 the element, 5 its confirmation and
// work. Answers the next step.
int UpdateBlacksmith();
int UpdateBlacksmithMenu();
int UpdatePowerWeapon();
int UpdatePowerConfirm();
int UpdateElementWeapon();
int UpdateElementChoice();
int UpdateElementConfirm();

// The forged-item index of the weapon row under cursor 1, -1 for none.
int BlacksmithWeapon();
// The result line of a confirmation: the weapon's name and, for an element, the element's,
// each with the particle its last syllable takes.
void FormatForgeResult(char* buffer, size_t size, const char* weapon, const char* element);
// The line of panel 4 for the page and message; empty when the page paints no new line.
void BlacksmithLine(char* buffer, size_t size);

void DrawBlacksmithScreen();
// Mode 0 the power list, 1 the element list.
void DrawForgeWeaponList(int mode);
void DrawElementList();

}  // namespace kt
