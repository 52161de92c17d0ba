// The headless backend's input devices: the scripted states of headless::Input(), and faults.
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/headless/headless_backend.h"

namespace platform::headless {

namespace {

// Must equal the number of InputDevice enumerators, since their values index both arrays.
constexpr int kDevices = 4;
// One flag per device, not a count: two FailNextOpen calls before an open still fail only that one
// open.
bool g_failOpen[kDevices] = {};
int g_failReads[kDevices] = {};

// True when an injected fault takes this open or read.
bool TakeOpenFault(InputDevice device) {
  bool& f = g_failOpen[static_cast<int>(device)];
  bool fail = f;
  f = false;
  return fail;
}

// Counts down one per failed read. After FailReads(Mouse, 2) two button reads fail and the third
// succeeds; a zero or negative count means no fault.
bool TakeReadFault(InputDevice device) {
  int& n = g_failReads[static_cast<int>(device)];
  if (n <= 0) return false;
  --n;
  return true;
}

}  // namespace

void FailNextOpen(InputDevice device) { g_failOpen[static_cast<int>(device)] = true; }
// Replaces the remaining count instead of adding to it, so a count of 0 cancels the pending read
// faults of one device.
void FailReads(InputDevice device, int count) { g_failReads[static_cast<int>(device)] = count; }
void ResetInputFaults() {
  for (int i = 0; i < kDevices; ++i) g_failOpen[i] = false, g_failReads[i] = 0;
}

}  // namespace platform::headless

namespace platform::detail {

using platform::headless::Input;
using platform::headless::InputDevice;
using platform::headless::TakeOpenFault;
using platform::headless::TakeReadFault;

bool HeadlessBackend::OpenInput() { return !TakeOpenFault(InputDevice::Service); }
// There is nothing to release, and the scripted states and pending faults outlast a close.
void HeadlessBackend::CloseInput() {}
bool HeadlessBackend::OpenKeyboard() { return !TakeOpenFault(InputDevice::Keyboard); }

bool HeadlessBackend::ReadKeyboard(uint8_t state[256]) {
  // On a fault the caller's buffer is left as it was, so its contents count only after true.
  if (TakeReadFault(InputDevice::Keyboard)) return false;
  std::memcpy(state, Input().keys, 256);
  return true;
}

// The code indexes a 256-entry table unchecked; platform::KeyDownNow rejects codes outside 0 to
// 255 before calling.
bool HeadlessBackend::KeyDownNow(int vkCode) { return (Input().vk[vkCode] & 0x80) != 0; }

bool HeadlessBackend::OpenMouse() { return !TakeOpenFault(InputDevice::Mouse); }

bool HeadlessBackend::ReadMouseButtons(bool* left, bool* right) {
  if (TakeReadFault(InputDevice::Mouse)) return false;
  *left = Input().mouseLeft;
  *right = Input().mouseRight;
  return true;
}

void HeadlessBackend::PointerPosition(int* x, int* y) {
  *x = Input().mouseX;
  *y = Input().mouseY;
}

void HeadlessBackend::WarpPointer(int x, int y) {
  // Writes the same fields that scripts set, so the next PointerPosition returns the warped place.
  Input().mouseX = x;
  Input().mouseY = y;
}

int HeadlessBackend::JoystickCount() { return Input().joystickPresent ? 1 : 0; }

bool HeadlessBackend::OpenJoystick(JoystickCaps* caps) {
  // The fault is tested first, so an open with no joystick attached still uses it up.
  if (TakeOpenFault(InputDevice::Joystick) || !Input().joystickPresent) return false;
  caps->axes = 2;
  caps->buttons = 10;
  return true;
}

bool HeadlessBackend::ReadJoystick(int* x, int* y, uint32_t* buttons) {
  const platform::headless::InputState& in = Input();
  if (TakeReadFault(InputDevice::Joystick) || !in.joystickPresent) return false;
  *x = in.joyX;
  *y = in.joyY;
  *buttons = in.joyButtons;
  return true;
}

}  // namespace platform::detail
