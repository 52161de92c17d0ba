// A modeless dialog beside the main window: a form of controls in a window of its own on the
// real backend, driven by input-script lines on the headless one. One dialog at a time.
#pragma once
#include <cstdint>

#include "platform/window.h"

namespace platform {

enum class ControlKind { Button, Group, Text, Radio, CheckBox, Edit };

// One control of a form. Place and size are in dialog units (a quarter of the letter width
// across, an eighth of the letter height down); the label is KS X 1001 ('\n' breaks a text).
// Value: an edit's integer, 1 or 0 for a box or a radio. Consecutive radios form one group.
struct DialogControl {
  ControlKind kind;
  int id;  // 0 for groups and texts
  int x, y, width, height;
  const char* label;
  int32_t value;
  bool enabled;
};

// What a dialog procedure hears: Init before the dialog is shown; Change (wParam the control's
// id, lParam its new value) when the user changed a control; Command (wParam the id) when a
// button was pressed; Destroy as the dialog's last message.
enum class DialogMessage { Init, Change, Command, Destroy };
using DialogProcedure = intptr_t (*)(void* dialog, DialogMessage message, uint32_t wParam, intptr_t lParam);

// OpenDebugDialog: makes the dialog with its caption (KS X 1001), a client area of width x
// height dialog units and the controls, its frame's top-left at screen (x, y) beside the main
// window, and shows it after its procedure heard Init. The handle, or nullptr when a dialog
// exists already or its window cannot be made.
void* CreateDialogWindow(const char* caption, int width, int height, const DialogControl* controls, int count,
                         DialogProcedure procedure, int x, int y);
// dialog procedures: what a control shows and whether it takes input; false for no such id.
bool SetDialogControl(void* dialog, int id, int32_t value, bool enabled);
// message loop: an event of the dialog's window goes to the dialog (its procedure hears changes
// and commands; its window's close request closes it); false for the main window's events.
bool DialogTakesEvent(void* dialog, const Event& event);
// dialog procedures: closes the dialog (its procedure hears Destroy; its pending events go).
void DestroyDialogWindow(void* dialog);
// tests: the open dialog's handle, or nullptr; a control as the dialog shows it.
void* OpenDialogHandle();
bool DialogControlState(int id, int32_t* value, bool* enabled);

}  // namespace platform
