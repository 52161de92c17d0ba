// The item menu (menu 4): the bag list, the choice of an item and the dungeon prompt.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

void ToggleItemMenu();
void UpdateItemMenu();
void UpdateItemMenuInput(const InputRecord& held, const InputRecord& pressed);
void DrawItemMenu(Surface* surface);
void UpdateItemList();
void UpdateItemSelect();
void DrawDungeonPrompt();

}  // namespace kt
