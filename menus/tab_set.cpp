#include "menus/tab_set.h"

#include "menus/menu_window.h"

namespace kt {

int32_t TabSetState = 0;

void DrawMenuTabs(Surface*) {}

}  // namespace kt
