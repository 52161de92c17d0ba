#include "platform/input.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/headless/headless.h"

// The real backend's devices, in sdl/input_sdl.cpp.
namespace platform::detail::sdl {
bool StartInput();
void StopInput();
bool VideoReady();  // the keyboard and the pointer come with the window
bool ReadKeyboard(uint8_t state[256]);
bool KeyDownNow(int vkCode);
bool ReadMouseButtons(bool* left, bool* right);
void PointerPosition(int* x, int* y);
void WarpPointer(int x, int y);
int JoystickCount();
bool OpenJoystick(JoystickCaps* caps);
bool ReadJoystick(int* x, int* y, uint32_t* buttons);
}  // namespace platform::detail::sdl

namespace platform {

namespace {

constexpr int kDevices = 4;
bool g_failOpen[kDevices] = {};
int g_failReads[kDevices] = {};

// Headless: true when an injected fault takes this open or read.
bool TakeOpenFault(headless::InputDevice device) {
  bool& f = g_failOpen[static_cast<int>(device)];
  bool fail = f;
  f = false;
  return fail;
}

bool TakeReadFault(headless::InputDevice device) {
  int& n = g_failReads[static_cast<int>(device)];
  if (n <= 0) return false;
  --n;
  return true;
}

// Axis values near the centre become exactly the centre, so that callers may compare by equality.
int SnapAxis(int v) {
  if (v < 0) v = 0;
  if (v > 65535) v = 65535;
  int d = v - kJoystickCentre;
  return (d >= -kJoystickDeadZone && d <= kJoystickDeadZone) ? kJoystickCentre : v;
}

}  // namespace

bool OpenInput() {
  if (IsHeadless()) return !TakeOpenFault(headless::InputDevice::Service);
  return detail::sdl::StartInput();
}

void CloseInput() {
  if (!IsHeadless()) detail::sdl::StopInput();
}

bool OpenKeyboard() {
  if (IsHeadless()) return !TakeOpenFault(headless::InputDevice::Keyboard);
  return detail::sdl::VideoReady();
}

bool ReadKeyboard(uint8_t state[256]) {
  if (!IsHeadless()) return detail::sdl::ReadKeyboard(state);
  if (TakeReadFault(headless::InputDevice::Keyboard)) return false;
  std::memcpy(state, headless::Input().keys, 256);
  return true;
}

bool KeyDownNow(int vkCode) {
  if (vkCode < 0 || vkCode > 255) return false;
  if (IsHeadless()) return (headless::Input().vk[vkCode] & 0x80) != 0;
  return detail::sdl::KeyDownNow(vkCode);
}

bool OpenMouse() {
  if (IsHeadless()) return !TakeOpenFault(headless::InputDevice::Mouse);
  return detail::sdl::VideoReady();
}

bool ReadMouseButtons(bool* left, bool* right) {
  if (!IsHeadless()) return detail::sdl::ReadMouseButtons(left, right);
  if (TakeReadFault(headless::InputDevice::Mouse)) return false;
  *left = headless::Input().mouseLeft;
  *right = headless::Input().mouseRight;
  return true;
}

void PointerPosition(int* x, int* y) {
  if (!IsHeadless()) return detail::sdl::PointerPosition(x, y);
  *x = headless::Input().mouseX;
  *y = headless::Input().mouseY;
}

void WarpPointer(int x, int y) {
  if (!IsHeadless()) return detail::sdl::WarpPointer(x, y);
  headless::Input().mouseX = x;
  headless::Input().mouseY = y;
}

int JoystickCount() {
  if (IsHeadless()) return headless::Input().joystickPresent ? 1 : 0;
  return detail::sdl::JoystickCount();
}

bool OpenJoystick(JoystickCaps* caps) {
  if (!IsHeadless()) return detail::sdl::OpenJoystick(caps);
  if (TakeOpenFault(headless::InputDevice::Joystick) || !headless::Input().joystickPresent) return false;
  caps->axes = 2;
  caps->buttons = 10;
  return true;
}

bool ReadJoystick(int* x, int* y, uint32_t* buttons) {
  int rx = 0, ry = 0;
  uint32_t b = 0;
  if (IsHeadless()) {
    const headless::InputState& in = headless::Input();
    if (TakeReadFault(headless::InputDevice::Joystick) || !in.joystickPresent) return false;
    rx = in.joyX;
    ry = in.joyY;
    b = in.joyButtons;
  } else if (!detail::sdl::ReadJoystick(&rx, &ry, &b)) {
    return false;
  }
  *x = SnapAxis(rx);
  *y = SnapAxis(ry);
  *buttons = b & 0x3FF;
  return true;
}

}  // namespace platform

namespace platform::headless {

void FailNextOpen(InputDevice device) { g_failOpen[static_cast<int>(device)] = true; }
void FailReads(InputDevice device, int count) { g_failReads[static_cast<int>(device)] = count; }
void ResetInputFaults() {
  for (int i = 0; i < kDevices; ++i) g_failOpen[i] = false, g_failReads[i] = 0;
}

}  // namespace platform::headless
