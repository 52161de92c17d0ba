#include "menus/item_use.h"

#include "menus/menu_window.h"

namespace kt {

void UpdateItemUse() {}

}  // namespace kt
