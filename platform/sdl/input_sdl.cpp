// The real backend's input devices: SDL's keyboard state by our scan codes, the pointer mapped
// through the window's scaling, and the first joystick.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/input.h"
#include "platform/sdl/sdl_backend.h"

namespace platform::detail {

namespace {

// SDL scancodes onto the scan codes of the keyboard state; 0 = a key the state does not hold.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> MakeScanTable() {
  std::array<uint8_t, SDL_NUM_SCANCODES> t{};
  const uint8_t letters[26] = {scan::A, scan::B, scan::C, scan::D, scan::E, scan::F, scan::G,
                               scan::H, scan::I, scan::J, scan::K, scan::L, scan::M, scan::N,
                               scan::O, scan::P, scan::Q, scan::R, scan::S, scan::T, scan::U,
                               scan::V, scan::W, scan::X, scan::Y, scan::Z};
  for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = letters[i];
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>(scan::Digit1 + i);
  t[SDL_SCANCODE_0] = scan::Digit0;
  for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(scan::F1 + i);
  t[SDL_SCANCODE_F11] = scan::F11;
  t[SDL_SCANCODE_F12] = scan::F12;
  const std::pair<SDL_Scancode, uint8_t> others[] = {
      {SDL_SCANCODE_ESCAPE, scan::Escape},      {SDL_SCANCODE_MINUS, scan::Minus},
      {SDL_SCANCODE_EQUALS, scan::Equals},      {SDL_SCANCODE_BACKSPACE, scan::Back},
      {SDL_SCANCODE_TAB, scan::Tab},            {SDL_SCANCODE_LEFTBRACKET, scan::LBracket},
      {SDL_SCANCODE_RIGHTBRACKET, scan::RBracket}, {SDL_SCANCODE_RETURN, scan::Return},
      {SDL_SCANCODE_LCTRL, scan::LControl},     {SDL_SCANCODE_SEMICOLON, scan::Semicolon},
      {SDL_SCANCODE_APOSTROPHE, scan::Apostrophe}, {SDL_SCANCODE_GRAVE, scan::Grave},
      {SDL_SCANCODE_LSHIFT, scan::LShift},      {SDL_SCANCODE_BACKSLASH, scan::Backslash},
      {SDL_SCANCODE_COMMA, scan::Comma},        {SDL_SCANCODE_PERIOD, scan::Period},
      {SDL_SCANCODE_SLASH, scan::Slash},        {SDL_SCANCODE_RSHIFT, scan::RShift},
      {SDL_SCANCODE_KP_MULTIPLY, scan::Multiply}, {SDL_SCANCODE_LALT, scan::LAlt},
      {SDL_SCANCODE_SPACE, scan::Space},        {SDL_SCANCODE_CAPSLOCK, scan::CapsLock},
      {SDL_SCANCODE_NUMLOCKCLEAR, scan::NumLock}, {SDL_SCANCODE_SCROLLLOCK, scan::ScrollLock},
      {SDL_SCANCODE_KP_7, scan::Numpad7},       {SDL_SCANCODE_KP_8, scan::Numpad8},
      {SDL_SCANCODE_KP_9, scan::Numpad9},       {SDL_SCANCODE_KP_MINUS, scan::Subtract},
      {SDL_SCANCODE_KP_4, scan::Numpad4},       {SDL_SCANCODE_KP_5, scan::Numpad5},
      {SDL_SCANCODE_KP_6, scan::Numpad6},       {SDL_SCANCODE_KP_PLUS, scan::Add},
      {SDL_SCANCODE_KP_1, scan::Numpad1},       {SDL_SCANCODE_KP_2, scan::Numpad2},
      {SDL_SCANCODE_KP_3, scan::Numpad3},       {SDL_SCANCODE_KP_0, scan::Numpad0},
      {SDL_SCANCODE_KP_PERIOD, scan::Decimal},  {SDL_SCANCODE_NONUSBACKSLASH, scan::Oem102},
      {SDL_SCANCODE_INTERNATIONAL4, scan::Convert}, {SDL_SCANCODE_INTERNATIONAL5, scan::NoConvert},
      {SDL_SCANCODE_KP_ENTER, scan::NumpadEnter}, {SDL_SCANCODE_RCTRL, scan::RControl},
      {SDL_SCANCODE_KP_DIVIDE, scan::Divide},   {SDL_SCANCODE_PRINTSCREEN, scan::PrintScreen},
      {SDL_SCANCODE_RALT, scan::RAlt},          {SDL_SCANCODE_PAUSE, scan::Pause},
      {SDL_SCANCODE_HOME, scan::Home},          {SDL_SCANCODE_UP, scan::Up},
      {SDL_SCANCODE_PAGEUP, scan::PageUp},      {SDL_SCANCODE_LEFT, scan::Left},
      {SDL_SCANCODE_RIGHT, scan::Right},        {SDL_SCANCODE_END, scan::End},
      {SDL_SCANCODE_DOWN, scan::Down},          {SDL_SCANCODE_PAGEDOWN, scan::PageDown},
      {SDL_SCANCODE_INSERT, scan::Insert},      {SDL_SCANCODE_DELETE, scan::Delete},
      {SDL_SCANCODE_LGUI, scan::LWin},          {SDL_SCANCODE_RGUI, scan::RWin},
      {SDL_SCANCODE_APPLICATION, scan::Apps},
  };
  for (const auto& [from, to] : others) t[from] = to;
  return t;
}

constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kScanTable = MakeScanTable();

bool g_eventsStarted = false;
bool g_joystickStarted = false;
SDL_Joystick* g_joystick = nullptr;
int g_lastX = 0, g_lastY = 0;
// A warp answers its point until the window pointer leaves both where it was and where the
// warp sent it, so the next poll reads exactly the warped point even where the system moves
// the pointer late or not at all.
struct PendingWarp {
  bool on = false;
  int x = 0, y = 0;              // frame pixels
  int fromX = 0, fromY = 0;      // the window pointer before the warp
  int toX = 0, toY = 0;          // the window point the warp asked for
} g_warp;

bool VideoReady() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool HasFocus(SDL_Window* w) { return w && SDL_GetKeyboardFocus() == w; }

// The pointer in window pixels; outside the window, the desktop pointer less the window's place.
void WindowPointer(SDL_Window* w, int* x, int* y) {
  if (SDL_GetMouseFocus() == w) {
    SDL_GetMouseState(x, y);
    return;
  }
  int gx = 0, gy = 0, px = 0, py = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(w, &px, &py);
  *x = gx - px;
  *y = gy - py;
}

}  // namespace

uint8_t sdl::ScanCode(SDL_Scancode scancode) {
  int s = static_cast<int>(scancode);
  return s >= 0 && s < SDL_NUM_SCANCODES ? kScanTable[s] : 0;
}

bool SdlBackend::OpenInput() {
  if (!g_eventsStarted) g_eventsStarted = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  return g_eventsStarted;
}

void SdlBackend::CloseInput() {
  if (g_joystick) SDL_JoystickClose(g_joystick);
  g_joystick = nullptr;
  if (g_joystickStarted) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  g_joystickStarted = false;
  if (g_eventsStarted) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  g_eventsStarted = false;
}

// The keyboard and the pointer come with the window's video subsystem.
bool SdlBackend::OpenKeyboard() { return VideoReady(); }

bool SdlBackend::ReadKeyboard(uint8_t state[256]) {
  if (!VideoReady()) return false;
  int n = 0;
  const Uint8* keys = SDL_GetKeyboardState(&n);
  if (!keys) return false;
  std::memset(state, 0, 256);
  for (int s = 0; s < std::min(n, static_cast<int>(SDL_NUM_SCANCODES)); ++s)
    if (keys[s] && kScanTable[s]) state[kScanTable[s]] = 0x80;
  return true;
}

bool SdlBackend::KeyDownNow(int vkCode) {
  if (!VideoReady()) return false;
  if (vkCode == vk::LButton || vkCode == vk::RButton) {
    Uint32 b = SDL_GetGlobalMouseState(nullptr, nullptr);
    return (b & SDL_BUTTON(vkCode == vk::LButton ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT)) != 0;
  }
  SDL_Scancode s = SDL_SCANCODE_UNKNOWN;
  if (vkCode == vk::Home) s = SDL_SCANCODE_HOME;
  if (vkCode == vk::End) s = SDL_SCANCODE_END;
  if (vkCode == vk::Digit0) s = SDL_SCANCODE_0;
  if (vkCode > vk::Digit0 && vkCode <= vk::Digit0 + 9) s = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + vkCode - vk::Digit0 - 1);
  if (vkCode >= vk::F1 && vkCode <= vk::F12) s = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + vkCode - vk::F1);
  if (s == SDL_SCANCODE_UNKNOWN) return false;
  int n = 0;
  const Uint8* keys = SDL_GetKeyboardState(&n);
  return keys && s < n && keys[s];
}

// The device reads only while the window is in the foreground. SDL learns the focus from the
// window's events, so the ones that arrived since the window was shown are pumped first
// (they stay queued for the message loop), for up to a moment while the focus arrives.
bool SdlBackend::OpenMouse() {
  if (!VideoReady()) return false;
  SDL_Window* w = sdl::GameWindow();
  for (int i = 0; w && i < 300 && !HasFocus(w); ++i) {
    SDL_PumpEvents();
    if (!HasFocus(w)) SDL_Delay(1);
  }
  return true;
}

bool SdlBackend::ReadMouseButtons(bool* left, bool* right) {
  if (!HasFocus(sdl::GameWindow())) return false;
  Uint32 b = SDL_GetMouseState(nullptr, nullptr);
  *left = (b & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
  *right = (b & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
  return true;
}

void SdlBackend::PointerPosition(int* x, int* y) {
  if (SDL_Window* w = sdl::GameWindow()) {
    int wx = 0, wy = 0;
    WindowPointer(w, &wx, &wy);
    const bool stays = (wx == g_warp.fromX && wy == g_warp.fromY) || (wx == g_warp.toX && wy == g_warp.toY);
    if (g_warp.on && stays) {
      wx = g_warp.x;
      wy = g_warp.y;
    } else {
      g_warp.on = false;
      sdl::WindowToFrame(&wx, &wy);
    }
    g_lastX = wx;
    g_lastY = wy;
  }
  *x = g_lastX;
  *y = g_lastY;
}

void SdlBackend::WarpPointer(int x, int y) {
  SDL_Window* w = sdl::GameWindow();
  if (!w) return;
  g_warp = {true, x, y, 0, 0, x, y};
  g_lastX = x;
  g_lastY = y;
  WindowPointer(w, &g_warp.fromX, &g_warp.fromY);
  sdl::FrameToWindow(&g_warp.toX, &g_warp.toY);
  SDL_WarpMouseInWindow(w, g_warp.toX, g_warp.toY);
}

int SdlBackend::JoystickCount() {
  if (!g_joystickStarted) g_joystickStarted = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  return g_joystickStarted ? std::max(0, SDL_NumJoysticks()) : 0;
}

bool SdlBackend::OpenJoystick(JoystickCaps* caps) {
  if (JoystickCount() <= 0) return false;
  if (!g_joystick) g_joystick = SDL_JoystickOpen(0);
  if (!g_joystick) return false;
  caps->axes = std::max(0, SDL_JoystickNumAxes(g_joystick));
  caps->buttons = std::max(0, SDL_JoystickNumButtons(g_joystick));
  return true;
}

// Axes 0 and 1 (or the first hat while it is pushed) as 0..65535; buttons 0-9.
bool SdlBackend::ReadJoystick(int* x, int* y, uint32_t* buttons) {
  if (!g_joystick) return false;
  SDL_JoystickUpdate();
  if (!SDL_JoystickGetAttached(g_joystick)) return false;
  int axes = SDL_JoystickNumAxes(g_joystick);
  *x = (axes > 0 ? SDL_JoystickGetAxis(g_joystick, 0) : 0) + 32768;
  *y = (axes > 1 ? SDL_JoystickGetAxis(g_joystick, 1) : 0) + 32768;
  if (SDL_JoystickNumHats(g_joystick) > 0) {
    Uint8 hat = SDL_JoystickGetHat(g_joystick, 0);
    if (hat & SDL_HAT_LEFT) *x = 0;
    if (hat & SDL_HAT_RIGHT) *x = 65535;
    if (hat & SDL_HAT_UP) *y = 0;
    if (hat & SDL_HAT_DOWN) *y = 65535;
  }
  *buttons = 0;
  int count = std::min(10, SDL_JoystickNumButtons(g_joystick));
  for (int i = 0; i < count; ++i)
    if (SDL_JoystickGetButton(g_joystick, i)) *buttons |= 1u << i;
  return true;
}

}  // namespace platform::detail
