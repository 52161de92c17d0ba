#include "menus/command_ring.h"

#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/settings.h"
#include "menus/menu_window.h"

namespace kt {

int32_t RingCursor = -1;
int32_t RingSettledSlot = 0;
int32_t RingHighlightX = 48, RingHighlightY = 48;

// The ring has no icons yet: it opens and closes without animation and closes at its first
// input, which lets the party walk again in the field.
void ToggleCommandRing() {
  MenuWindowRecord& r = MenuWindow[kCommandRingMenu];
  if (r.open) {
    r.open = 0;
    r.shown = 0;
  } else {
    r.open = 1;
    r.shown = 1;
  }
}

void UpdateCommandRing() {}

void UpdateCommandRingInput(const InputRecord&, const InputRecord&) {
  CloseMenu();
  if (GetGameMode() == 4 && MenuStack.depth < 0) WalkLock = 0;
}

void DrawCommandRing(Surface*) {}

// The action ring has no icons yet: it refuses to open; an open one closes as the ring does,
// its wipe narrowing 3 pixels a frame, and hands the input back to the command ring.
int ToggleSubCommandRing() {
  MenuWindowRecord& r = MenuWindow[kActionRingMenu];
  if (!r.open) {
    RefuseMenuOpening(kActionRingMenu);
    return 1;
  }
  r.open = 0;
  r.PRM1 = 32;
  MenuStack.closing = kActionRingMenu;
  return 0;
}

void UpdateSubCommandRing() {
  MenuWindowRecord& r = MenuWindow[kActionRingMenu];
  if (MenuStack.closing != -1 && MenuStack.closing != kActionRingMenu) return;
  if (r.open || !r.shown) return;
  if (r.PRM1 >= 3 && SettingsBlock.EffectSkip == 0) {
    r.PRM1 = static_cast<uint8_t>(r.PRM1 - 3);
    return;
  }
  r.shown = 0;
  r.PRM1 = 0;
  MenuStack.closing = -1;
  RingCursor = RingSettledSlot = 4;
  MenuStack.current = kCommandRingMenu;
}

void UpdateSubCommandRingInput(const InputRecord&, const InputRecord&) {}

void DrawSubCommandRing(Surface*) {}

void UpdateLeaderArrow() {}

void DrawLeaderArrow(Surface*) {}

}  // namespace kt
