// The developer launcher: a dialog beside the game window that starts the game anywhere, and
// keeps its last choices in "kt00.dbg".
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/dialog.h"

namespace kt {

// "kt00.dbg": 28 little-endian u32.
struct DebugLaunchSettings {
  uint32_t start;  // 0 dungeon, 1 event map, 2 world map, 3 opening
  int32_t chapter;
  int32_t progress;
  int32_t map;  // dungeon, event map or world-map place
  int32_t depth;
  int32_t x, y;
  struct {
    uint32_t inParty;
    int32_t level;
  } party[8];
  int32_t walkers[3];  // character, -1 none
  uint32_t battleCut;
  uint32_t dungeonShortcut;
};
static_assert(sizeof(DebugLaunchSettings) == 112);
static_assert(offsetof(DebugLaunchSettings, depth) == 16 && offsetof(DebugLaunchSettings, party) == 28);
static_assert(offsetof(DebugLaunchSettings, walkers) == 92 && offsetof(DebugLaunchSettings, battleCut) == 104);
static_assert(offsetof(DebugLaunchSettings, dungeonShortcut) == 108);

// The controls of dialog 102 by id.
constexpr int kDebugGo = 1;
constexpr int kDebugChapterEdit = 1003, kDebugProgressEdit = 1004, kDebugMapEdit = 1005;
constexpr int kDebugXEdit = 1006, kDebugYEdit = 1007, kDebugDepthEdit = 1012;
constexpr int kDebugStartRadio = 1008;  // 1008-1011: dungeon, event map, world map, opening
constexpr int kDebugBattleCutBox = 1039, kDebugShortcutBox = 1041;
// Character c's party box, level edit and walker box.
int DebugPartyBox(int c);
int DebugLevelEdit(int c);
int DebugWalkerBox(int c);

// A control of the dialog as the launcher holds it.
struct DebugControl {
  int id;
  int32_t value;  // an edit's integer; 1 or 0 for a box or a radio
  bool enabled;
};
constexpr int kDebugControlCount = 37;
extern DebugControl DebugControls[kDebugControlCount];
// The control with the id, or nullptr.
DebugControl* FindDebugControl(int id);

// The dialog's handle, 0 while none exists.
extern void* DebugDialog;
// 0 makes every scripted map battle finish at once; 1 at start.
extern uint32_t ScriptedBattlesOn;

void OpenDebugDialog();
intptr_t DebugDialogProc(void* dialog, platform::DialogMessage message, uint32_t wParam, intptr_t lParam);

}  // namespace kt
