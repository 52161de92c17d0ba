// The player's keys for the rings and the cast lists on the game's ticks, as steps: each step
// is asked once a tick until it answers true, then the next one runs. The menu button (Space)
// turns the command ring in; a direction held until the highlight stands on a slot and Z with
// it choose; a cast list moves a line for every tick its key is held.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "menus/cast_menus.h"
#include "menus/command_ring.h"
#include "menus/menu_window.h"
#include "platform/headless/headless.h"
#include "platform/input.h"

namespace kt::test {

using MenuSteps = std::vector<std::function<bool()>>;

inline void HoldKeys(std::initializer_list<uint8_t> keys) {
  auto& in = platform::headless::Input();
  for (uint8_t k : keys) in.keys[k] = 0x80;
}
inline void ReleaseMenuKeys() {
  namespace sc = platform::scan;
  auto& in = platform::headless::Input();
  for (uint8_t k : {sc::Space, sc::Up, sc::Down, sc::Left, sc::Right, sc::Z, sc::X}) in.keys[k] = 0;
}
inline bool KeyHeld(uint8_t key) { return platform::headless::Input().keys[key] != 0; }

inline void AddReleaseKeys(MenuSteps& steps) {
  steps.push_back([] {
    ReleaseMenuKeys();
    return true;
  });
}

// The ring's slot chosen by its direction; the menu it opens has finished its opening.
inline void AddRingChoice(MenuSteps& steps, int menu, int slot, uint8_t direction) {
  namespace sc = platform::scan;
  steps.push_back([menu] {
    if (menu == kCommandRingMenu) HoldKeys({sc::Space});
    return true;
  });
  steps.push_back([menu] {
    ReleaseMenuKeys();
    return GetCurrentMenu() == menu && MenuWindow[menu].shown && MenuStack.opening == -1;
  });
  steps.push_back([slot, direction] {
    HoldKeys({direction});
    if (RingSettledSlot != slot || RingCursor != slot) return false;
    HoldKeys({sc::Z});
    return true;
  });
}

// Down a tick at a time until the condition holds.
inline void AddDownUntil(MenuSteps& steps, std::function<bool()> there) {
  namespace sc = platform::scan;
  steps.push_back([there] {
    if (there()) {
      ReleaseMenuKeys();
      return true;
    }
    if (KeyHeld(sc::Down))
      ReleaseMenuKeys();
    else
      HoldKeys({sc::Down});
    return false;
  });
}

// Z held for one tick once the condition holds.
inline void AddPressZWhen(MenuSteps& steps, std::function<bool()> ready) {
  steps.push_back([ready] {
    if (!ready()) return false;
    HoldKeys({platform::scan::Z});
    return true;
  });
  AddReleaseKeys(steps);
}

// From the waiting command: the action ring's slot of a cast list, the list down onto the entry,
// Z on it.
inline void AddCastFromList(MenuSteps& steps, int list, int slot, uint8_t direction, int entry) {
  namespace sc = platform::scan;
  AddRingChoice(steps, kCommandRingMenu, 1, sc::Up);
  AddRingChoice(steps, kActionRingMenu, slot, direction);
  AddReleaseKeys(steps);
  steps.push_back([list] { return GetCurrentMenu() == list && MenuWindow[list].STATE == kCastMenuChoosing; });
  AddDownUntil(steps, [list, entry] { return GetCastMenuEntry(list, MenuWindow[list].PRM4) == entry; });
  AddPressZWhen(steps, [] { return true; });
}
inline void AddSpellFromList(MenuSteps& steps, int spell) {
  AddCastFromList(steps, kSpellCastMenu, 0, platform::scan::Left, spell);
}
inline void AddTechniqueFromList(MenuSteps& steps, int technique) {
  AddCastFromList(steps, kTechCastMenu, 2, platform::scan::Right, technique);
}

}  // namespace kt::test
