// The party menu (menu 2): the member cards, their order and the members' sprites inside the menus.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

void TogglePartyMenu();
void UpdatePartyStatus();
void UpdatePartyMenuInput(const InputRecord& held, const InputRecord& pressed);
void DrawPartyMenu(Surface* surface);
void DrawMenuPartySprites(Surface* surface);
void DrawPartyDetail(Surface* surface);
void PlaceMenuPartySprites();
// The item menu's portraits of the members, drawn at once.
void DrawItemPortraits(Surface* surface);

}  // namespace kt
