// The menus as the rest of the game sees them: the menu window system, the life bars, the
// command ring, the party menu's sprites and the hot-key frame.
#pragma once

#include "menus/command_ring.h"
#include "menus/hot_key_frame.h"
#include "menus/life_bars.h"
#include "menus/menu_window.h"
#include "menus/party_menu.h"
