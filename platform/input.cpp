/*
 * Passes each input call to the active backend and keeps no state of its own. KeyDownNow and
 * ReadJoystick do more: the first answers false for codes outside 0 to 255, the second evens out
 * axis and button values so that callers see the same ranges on any backend.
 */
#include "platform/input.h"

#include "platform/backend_interface.h"

namespace platform {

namespace {

// Axis values near the centre become exactly the centre, so that callers may compare by equality.
int SnapAxis(int v) {
  if (v < 0) v = 0;
  if (v > 65535) v = 65535;
  // The zone includes its edges: 40767 is 8000 from the centre and becomes 32767, while 40768 is
  // returned unchanged.
  int d = v - kJoystickCentre;
  return (d >= -kJoystickDeadZone && d <= kJoystickDeadZone) ? kJoystickCentre : v;
}

}  // namespace

bool OpenInput() { return detail::Active().OpenInput(); }
void CloseInput() { detail::Active().CloseInput(); }
bool OpenKeyboard() { return detail::Active().OpenKeyboard(); }
bool ReadKeyboard(uint8_t state[256]) { return detail::Active().ReadKeyboard(state); }

bool KeyDownNow(int vkCode) { return vkCode >= 0 && vkCode <= 255 && detail::Active().KeyDownNow(vkCode); }

bool OpenMouse() { return detail::Active().OpenMouse(); }
bool ReadMouseButtons(bool* left, bool* right) { return detail::Active().ReadMouseButtons(left, right); }
void PointerPosition(int* x, int* y) { detail::Active().PointerPosition(x, y); }
void WarpPointer(int x, int y) { detail::Active().WarpPointer(x, y); }
int JoystickCount() { return detail::Active().JoystickCount(); }
bool OpenJoystick(JoystickCaps* caps) { return detail::Active().OpenJoystick(caps); }

bool ReadJoystick(int* x, int* y, uint32_t* buttons) {
  // Read into locals first, so a failed read leaves the caller's values untouched.
  int rx = 0, ry = 0;
  uint32_t b = 0;
  if (!detail::Active().ReadJoystick(&rx, &ry, &b)) return false;
  *x = SnapAxis(rx);
  *y = SnapAxis(ry);
  *buttons = b & 0x3FF;
  return true;
}

}  // namespace platform
