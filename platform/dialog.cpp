/*
 * Keeps the one open dialog as a form plus its procedure, and passes messages between the user,
 * the backend and that procedure. User actions enter through the functions in detail, which check
 * them against the form, update it and queue an event. The message loop later hands that event to
 * DialogTakesEvent, which calls the procedure. All of this shares g_dialog, where null means that
 * no dialog is open.
 */
#include "platform/dialog.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend_interface.h"
#include "platform/system.h"

namespace platform {

namespace {

using detail::DialogForm;
using detail::FormControl;

struct OpenDialogState {
  DialogForm form;
  DialogProcedure procedure = nullptr;
};

std::unique_ptr<OpenDialogState> g_dialog;
// The handle the game holds for the dialog; only its address matters.
char g_dialogToken;

bool IsDialogEvent(EventKind kind) {
  return kind == EventKind::DialogInput || kind == EventKind::DialogChange || kind == EventKind::DialogCommand ||
         kind == EventKind::DialogClose;
}

bool IsOpen(void* dialog) { return g_dialog && dialog == &g_dialogToken; }

// Id 0 is refused before the search because groups and texts share it. With duplicate ids the
// first control wins.
int IndexOf(int id) {
  if (!g_dialog || id == 0) return -1;
  const auto& controls = g_dialog->form.controls;
  for (size_t i = 0; i < controls.size(); ++i)
    if (controls[i].id == id) return static_cast<int>(i);
  return -1;
}

// The event carries the value as it is now, so two quick changes of one control each deliver their
// own value.
void QueueChange(const FormControl& c) {
  detail::QueueEvent({EventKind::DialogChange, static_cast<uint32_t>(c.id), c.value});
}

}  // namespace

void* CreateDialogWindow(const char* caption, int width, int height, const DialogControl* controls, int count,
                         DialogProcedure procedure, int x, int y) {
  if (g_dialog || !procedure || count < 0 || (count > 0 && !controls)) return nullptr;
  auto state = std::make_unique<OpenDialogState>();
  state->procedure = procedure;
  DialogForm& f = state->form;
  f.caption = KsToUtf8(caption ? caption : "");
  f.width = width;
  f.height = height;
  f.x = x;
  f.y = y;
  for (int i = 0; i < count; ++i) {
    const DialogControl& c = controls[i];
    f.controls.push_back({c.kind, c.id, c.x, c.y, c.width, c.height, KsToUtf8(c.label ? c.label : ""), c.value,
                          c.enabled});
  }
  // The state must be in place before Init, because the procedure may already call
  // SetDialogControl or DestroyDialogWindow, and both refuse a dialog that is not open.
  g_dialog = std::move(state);
  procedure(&g_dialogToken, DialogMessage::Init, 0, 0);
  if (!g_dialog) return nullptr;  // the procedure closed it
  if (!detail::Active().OpenDialog(g_dialog->form)) {
    // When the window cannot be made the form is dropped without a Destroy message, although the
    // procedure has heard Init.
    g_dialog.reset();
    return nullptr;
  }
  return &g_dialogToken;
}

// Changes the form and tells the backend to redraw from it, but queues no Change event: a
// procedure can set controls while handling a change without hearing its own edits back.
bool SetDialogControl(void* dialog, int id, int32_t value, bool enabled) {
  if (!IsOpen(dialog)) return false;
  int i = IndexOf(id);
  if (i < 0) return false;
  FormControl& c = g_dialog->form.controls[static_cast<size_t>(i)];
  c.value = value;
  c.enabled = enabled;
  detail::Active().DialogControlChanged(i);
  return true;
}

bool DialogTakesEvent(void* dialog, const Event& event) {
  if (!IsDialogEvent(event.kind)) return false;
  if (!IsOpen(dialog)) return true;  // left over from a dialog that is gone
  // The procedure may close the dialog during these calls, so nothing after them may touch
  // g_dialog.
  switch (event.kind) {
    case EventKind::DialogInput:
      detail::Active().DialogInput();
      break;
    case EventKind::DialogChange:
      g_dialog->procedure(dialog, DialogMessage::Change, event.code, event.value);
      break;
    case EventKind::DialogCommand:
      g_dialog->procedure(dialog, DialogMessage::Command, event.code, 0);
      break;
    default:  // its window's close
      DestroyDialogWindow(dialog);
      break;
  }
  return true;
}

void DestroyDialogWindow(void* dialog) {
  if (!IsOpen(dialog)) return;
  detail::Active().CloseDialog();
  // The procedure is copied out because the reset frees the state that holds it. The reset comes
  // before the Destroy message, so a procedure that calls this function again returns at the
  // IsOpen check. Pending events are dropped first, so none reaches a dialog opened later.
  DialogProcedure procedure = g_dialog->procedure;
  g_dialog.reset();
  detail::DropEvents(IsDialogEvent);
  procedure(dialog, DialogMessage::Destroy, 0, 0);
}

void* OpenDialogHandle() { return g_dialog ? &g_dialogToken : nullptr; }

bool DialogControlState(int id, int32_t* value, bool* enabled) {
  int i = IndexOf(id);
  if (i < 0) return false;
  const FormControl& c = g_dialog->form.controls[static_cast<size_t>(i)];
  if (value) *value = c.value;
  if (enabled) *enabled = c.enabled;
  return true;
}

namespace detail {

const DialogForm* OpenForm() { return g_dialog ? &g_dialog->form : nullptr; }

// Applies a user's change as the real control would: a refusal returns false with the reason in
// why, if given, and leaves the form alone. Setting the value a control already has succeeds
// without an event.
bool UserChangedControl(int id, int32_t value, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  if (!g_dialog) return refuse("no dialog is open");
  int i = IndexOf(id);
  if (i < 0) return refuse("the dialog has no control " + std::to_string(id));
  auto& controls = g_dialog->form.controls;
  FormControl& c = controls[static_cast<size_t>(i)];
  if (c.kind != ControlKind::Edit && c.kind != ControlKind::CheckBox && c.kind != ControlKind::Radio)
    return refuse("control " + std::to_string(id) + " takes no value");
  if (!c.enabled) return refuse("control " + std::to_string(id) + " is disabled");
  if (c.kind != ControlKind::Edit && value != 0 && value != 1)
    return refuse("control " + std::to_string(id) + " is a box: 1 or 0");
  // With radios A=1, B=0, C=0, choosing C walks left, skips B, clears A and queues A=0, then C=1
  // is queued below. The walk stops at the first control that is not a radio, which bounds the
  // group.
  if (c.kind == ControlKind::Radio && value == 1) {
    // The other radios of its group (the radios next to it) are cleared.
    for (int dir : {-1, 1}) {
      for (int j = i + dir; j >= 0 && j < static_cast<int>(controls.size()); j += dir) {
        FormControl& o = controls[static_cast<size_t>(j)];
        if (o.kind != ControlKind::Radio) break;
        if (o.value == 0) continue;
        o.value = 0;
        Active().DialogControlChanged(j);
        QueueChange(o);
      }
    }
  }
  if (c.value == value) return true;
  c.value = value;
  Active().DialogControlChanged(i);
  QueueChange(c);
  return true;
}

bool UserPressedButton(int id, std::string* why) {
  int i = g_dialog ? IndexOf(id) : -1;
  if (i < 0 || g_dialog->form.controls[static_cast<size_t>(i)].kind != ControlKind::Button) {
    if (why) *why = g_dialog ? "the dialog has no button " + std::to_string(id) : "no dialog is open";
    return false;
  }
  if (!g_dialog->form.controls[static_cast<size_t>(i)].enabled) {
    if (why) *why = "button " + std::to_string(id) + " is disabled";
    return false;
  }
  QueueEvent({EventKind::DialogCommand, static_cast<uint32_t>(id)});
  return true;
}

void UserClosedDialog() {
  if (g_dialog) QueueEvent({EventKind::DialogClose, 0});
}

// Forgets the dialog without telling the backend or the procedure.
void ResetDialogState() { g_dialog.reset(); }

// Reads the whole text as a decimal integer, allowing trailing blanks; anything else gives 0. So
// "12 " is 12, while "12a", an empty text and "3000000000" are 0. Parsing in 64 bits lets the
// range check see values beyond int32_t, and errno catches those beyond 64 bits.
int32_t EditValue(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end == text || !end || *end || errno || v < INT32_MIN || v > INT32_MAX) return 0;
  return static_cast<int32_t>(v);
}

}  // namespace detail

}  // namespace platform
