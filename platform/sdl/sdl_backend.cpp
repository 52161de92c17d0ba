// The real backend's window, events, frames, message boxes and clock.
#include "platform/sdl/sdl_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform::detail {

namespace {

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
int g_frameWidth = 640, g_frameHeight = 480;
// The last frame shown, 16-bit rows packed: a frame like it is not converted or shown again.
std::vector<uint16_t> g_shownFrame;
int g_lockFd = -1;
bool g_videoStarted = false;

// Idle passes: SDL's own pump costs several system calls, so it runs when the display
// connection has something to read, and otherwise every kQuietPumpMs for what SDL does by
// itself (signals, devices coming and going, events read along with other replies). Without a
// connection to watch it runs every kBlindPumpMs.
constexpr uint32_t kQuietPumpMs = 16;
constexpr uint32_t kBlindPumpMs = 4;
int g_connectionFd = -1;
bool g_connectionReadable = true;
uint32_t g_lastPump = 0;

bool StartVideo() {
  if (g_videoStarted) return true;
  // A window manager's close request must arrive as one close, not also as a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "kestrel: no video: %s\n", SDL_GetError());
    return false;
  }
  g_videoStarted = true;
  sdl::WatchDisplayConnection();
  return true;
}

// The largest whole multiple of the picture that fits, or else the largest 4:3 fit, centred.
SDL_Rect FitRect(int outW, int outH, int w, int h) {
  int scale = std::min(outW / w, outH / h);
  SDL_Rect r;
  if (scale >= 1) {
    r.w = w * scale;
    r.h = h * scale;
  } else {
    r.w = outW;
    r.h = outW * h / w;
    if (r.h > outH) {
      r.h = outH;
      r.w = outH * w / h;
    }
  }
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

// Where the frame lies in the window, in window coordinates (which may differ from the
// renderer's output pixels on high-density screens).
SDL_Rect FrameRectInWindow() {
  int outW = 0, outH = 0, winW = 0, winH = 0;
  if (!g_window || !g_renderer || SDL_GetRendererOutputSize(g_renderer, &outW, &outH) != 0 || outW <= 0 ||
      outH <= 0)
    return SDL_Rect{0, 0, g_frameWidth, g_frameHeight};
  SDL_GetWindowSize(g_window, &winW, &winH);
  SDL_Rect r = FitRect(outW, outH, g_frameWidth, g_frameHeight);
  return SDL_Rect{r.x * winW / outW, r.y * winH / outH, r.w * winW / outW, r.h * winH / outH};
}

// Shows the last frame again (or black before the first one).
void Redraw() {
  if (!g_renderer) return;
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  if (g_texture) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(g_renderer, &outW, &outH);
    SDL_Rect dst = FitRect(outW, outH, g_frameWidth, g_frameHeight);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, &dst);
  }
  SDL_RenderPresent(g_renderer);
}

// The character a key types into the window: letters (shift and caps lock give capitals) and
// space; nothing while Ctrl or Alt is held, since such a key is a command, not typing.
char LetterOf(const SDL_Keysym& key) {
  if (key.mod & (KMOD_CTRL | KMOD_ALT)) return 0;
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
    char c = static_cast<char>('a' + (key.sym - SDLK_a));
    if (((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0)) c = static_cast<char>(c - 'a' + 'A');
    return c;
  }
  if (key.sym == SDLK_SPACE) return ' ';
  return 0;
}

// Every 16-bit pixel of a layout as 0x00BBGGRR (bytes red, green, blue in memory, the order of
// the GL renderer's RGBA textures, which then upload without a conversion), each channel widened
// by repeating its top bits.
const std::vector<uint32_t>& PixelTable(PixelLayout layout) {
  static std::vector<uint32_t> tables[2];
  std::vector<uint32_t>& t = tables[layout == PixelLayout::Rgb565 ? 0 : 1];
  if (t.empty()) {
    t.resize(65536);
    for (uint32_t p = 0; p < 65536; ++p) {
      const bool is565 = layout == PixelLayout::Rgb565;
      const uint32_t r = is565 ? p >> 11 : (p >> 10) & 31, b = p & 31;
      const uint32_t g = is565 ? (p >> 5) & 63 : (p >> 5) & 31;
      const uint32_t g8 = is565 ? (g << 2 | g >> 4) : (g << 3 | g >> 2);
      t[p] = ((b << 3 | b >> 2) << 16) | (g8 << 8) | (r << 3 | r >> 2);
    }
  }
  return t;
}

// The single-instance lock: one per user and display, as a window title is found per desktop.
std::string LockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string display;
  for (const char* p = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : std::getenv("DISPLAY");
       p && *p; ++p)
    display += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
  return std::string(runtime && *runtime ? runtime : "/tmp") + "/kestrel-tempest-" + std::to_string(getuid()) +
         "-" + display + ".lock";
}

// KT_MESSAGE_BOXES=log: boxes are only written to standard error (tests, unattended runs).
bool BoxesOnlyLogged() {
  const char* v = std::getenv("KT_MESSAGE_BOXES");
  return v && std::strcmp(v, "log") == 0;
}

}  // namespace

namespace sdl {

SDL_Window* GameWindow() { return g_window; }

void WindowToFrame(int* x, int* y) {
  SDL_Rect r = FrameRectInWindow();
  if (r.w <= 0 || r.h <= 0) return;
  // Floor division, so points left of or above the picture stay negative.
  auto map = [](int v, int origin, int size, int frame) {
    long long d = static_cast<long long>(v - origin) * frame;
    return static_cast<int>(d >= 0 ? d / size : -((-d + size - 1) / size));
  };
  *x = map(*x, r.x, r.w, g_frameWidth);
  *y = map(*y, r.y, r.h, g_frameHeight);
}

void FrameToWindow(int* x, int* y) {
  SDL_Rect r = FrameRectInWindow();
  // The centre of the frame pixel.
  *x = r.x + static_cast<int>((static_cast<long long>(*x) * 2 + 1) * r.w / (2 * g_frameWidth));
  *y = r.y + static_cast<int>((static_cast<long long>(*y) * 2 + 1) * r.h / (2 * g_frameHeight));
}

Uint32 MessageBoxFlags(MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::Information: return SDL_MESSAGEBOX_INFORMATION;
    case MessageBoxKind::Exclamation:
    case MessageBoxKind::Warning: return SDL_MESSAGEBOX_WARNING;
    case MessageBoxKind::Error: return SDL_MESSAGEBOX_ERROR;
    case MessageBoxKind::Plain: break;
  }
  return 0;
}

}  // namespace sdl

bool SdlBackend::AnotherInstance() {
  // The lock is taken here and held while the window exists.
  if (g_lockFd < 0) {
    g_lockFd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (g_lockFd < 0) return false;
    if (flock(g_lockFd, LOCK_EX | LOCK_NB) != 0) {
      close(g_lockFd);
      g_lockFd = -1;
      return true;
    }
  }
  return false;
}

// Not from an exit handler: one that ran after the display had gone would wait on it for ever.
void SdlBackend::Shutdown() {
  if (!g_videoStarted) return;
  SDL_Quit();
  g_videoStarted = false;
}

bool SdlBackend::DeveloperStart() {
  const char* v = std::getenv("KT_DEVELOPER_START");
  return v && v[0] == '1';
}

// The backend converts the 16-bit frames itself, so any desktop serves.
int SdlBackend::DesktopDepth() { return 16; }

bool SdlBackend::CreateWindow(const std::string& titleUtf8, int width, int height) {
  if (!StartVideo()) return false;
  g_frameWidth = width;
  g_frameHeight = height;
  g_window = SDL_CreateWindow(titleUtf8.c_str(), 0, 0, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (!g_window) {
    std::fprintf(stderr, "kestrel: window: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  g_renderer = SDL_CreateRenderer(g_window, -1, 0);
  if (!g_renderer) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
  if (!g_renderer) {
    std::fprintf(stderr, "kestrel: renderer: %s\n", SDL_GetError());
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
    return false;
  }
  g_connectionFd = sdl::EventConnectionFd(g_window);
  g_connectionReadable = true;
  return true;
}

void SdlBackend::ShowWindow() {
  if (!g_window) return;
  SDL_ShowWindow(g_window);
  SDL_RaiseWindow(g_window);
  Redraw();
}

void SdlBackend::SetWindowMode(bool fullScreen) {
  if (!g_window) return;
  if (fullScreen) {
    // The desktop's size first, so that the window covers the screen even where no window
    // manager acts on the full-screen request.
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(g_window), &desktop) == 0) {
      SDL_SetWindowPosition(g_window, 0, 0);
      SDL_SetWindowSize(g_window, desktop.w, desktop.h);
    }
    SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(g_window, 0);
    SDL_SetWindowBordered(g_window, SDL_TRUE);
    SDL_SetWindowSize(g_window, g_frameWidth, g_frameHeight);
    SDL_SetWindowPosition(g_window, 0, 0);
  }
  SDL_ShowWindow(g_window);
  SDL_RaiseWindow(g_window);
  Redraw();
}

void SdlBackend::DestroyWindow() {
  if (g_texture) SDL_DestroyTexture(g_texture);
  g_shownFrame.clear();
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  if (g_window) SDL_DestroyWindow(g_window);
  g_texture = nullptr;
  g_renderer = nullptr;
  g_window = nullptr;
  g_connectionFd = -1;
  if (g_lockFd >= 0) {
    close(g_lockFd);
    g_lockFd = -1;
  }
}

void SdlBackend::EnableTextInput(bool enable) {
  if (!g_videoStarted) return;
  if (enable)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

void SdlBackend::ShowCursor(bool visible) {
  if (g_videoStarted) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::PumpEvents() {
  if (!g_videoStarted) return;
  uint32_t now = TimeMs();
  if (g_connectionReadable || now - g_lastPump >= (g_connectionFd < 0 ? kBlindPumpMs : kQuietPumpMs)) {
    SDL_PumpEvents();
    g_lastPump = now;
    g_connectionReadable = false;
  }
  // Taken from SDL's queue without pumping again.
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    // The dialog's events are its own and never the game window's.
    if (sdl::TakeDialogEvent(e)) continue;
    switch (e.type) {
      case SDL_QUIT:  // a signal to end the process
        QueueEvent({EventKind::Close, 0});
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) QueueEvent({EventKind::Close, 0});
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Redraw();
          QueueEvent({EventKind::Paint, 0});
        }
        break;
      case SDL_KEYDOWN: {
        // The scan codes of the keyboard state, as the headless backend's key lines give them.
        if (uint8_t code = sdl::ScanCode(e.key.keysym.scancode)) QueueEvent({EventKind::KeyDown, code});
        if (char c = LetterOf(e.key.keysym)) QueueEvent({EventKind::Char, static_cast<uint8_t>(c)});
        break;
      }
      default:
        break;
    }
  }
  sdl::PumpDialog(now);
}

// Until the next millisecond of the clock, or sooner when the display connection has
// something to read; without a connection to watch, a plain sleep to that millisecond.
void SdlBackend::Idle() { IdleUntil(TimeMs() + 1); }

// Until the millisecond at which the clock reads timeMs (at most kLongestIdleMs on), likewise.
void SdlBackend::IdleUntil(uint32_t timeMs) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int32_t ahead = std::clamp(static_cast<int32_t>(timeMs - TimeMs()), 1, static_cast<int32_t>(kLongestIdleMs));
  const long ns = 1000000 - now.tv_nsec % 1000000 + 1000000L * (ahead - 1);
  timespec wait{ns / 1000000000, ns % 1000000000};
  if (g_connectionFd < 0) {
    nanosleep(&wait, nullptr);
    return;
  }
  pollfd fd{g_connectionFd, POLLIN, 0};
  if (ppoll(&fd, 1, &wait, nullptr) == 0) return;
  g_connectionReadable = true;  // something to read, or a signal
  if (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) g_connectionFd = -1;  // SDL's pump will see why
}

// The window service has written the box to standard error already.
void SdlBackend::ShowMessageBox(MessageBoxKind kind, const std::string& textUtf8, const std::string& captionUtf8) {
  if (BoxesOnlyLogged()) return;  // answered as confirmed
  // SDL's box runs its own loop on its own connection: no event reaches the game meanwhile.
  if (!StartVideo()) return;
  SDL_ShowSimpleMessageBox(sdl::MessageBoxFlags(kind), captionUtf8.c_str(), textUtf8.c_str(), nullptr);
}

PixelLayout SdlBackend::Layout() { return PixelLayout::Rgb565; }

int SdlBackend::PitchPadding() { return 0; }

// The frame is converted to 32-bit pixels here, straight into the texture: a texture of the
// 16-bit formats is one the renderers hold in 32 bits and convert through a slower general path.
// Only the rows from the first to the last that differ from the frame shown before are converted
// and uploaded; a frame like it is not shown again.
void SdlBackend::ShowFrame(const uint16_t* pixels, int pitchBytes, int width, int height) {
  if (!g_renderer || !pixels || width <= 0 || height <= 0 || pitchBytes < 2 * width) return;
  const size_t rowPixels = static_cast<size_t>(width);
  auto row = [&](int y) { return pixels + static_cast<ptrdiff_t>(y) * (pitchBytes / 2); };
  auto shown = [&](int y) { return &g_shownFrame[rowPixels * static_cast<size_t>(y)]; };
  int first = 0, last = height - 1;
  if (g_texture && width == g_frameWidth && height == g_frameHeight &&
      g_shownFrame.size() == rowPixels * static_cast<size_t>(height)) {
    while (first < height && std::memcmp(row(first), shown(first), 2 * rowPixels) == 0) ++first;
    if (first == height) return;
    while (last > first && std::memcmp(row(last), shown(last), 2 * rowPixels) == 0) --last;
  } else {
    if (g_texture) SDL_DestroyTexture(g_texture);
    g_frameWidth = width;
    g_frameHeight = height;
    g_shownFrame.assign(rowPixels * static_cast<size_t>(height), 0);
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_BGR888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!g_texture) return;
  }
  const SDL_Rect band = {0, first, width, last - first + 1};
  void* target = nullptr;
  int targetPitch = 0;
  if (SDL_LockTexture(g_texture, &band, &target, &targetPitch) != 0) return;
  const uint32_t* table = PixelTable(Layout()).data();
  for (int y = first; y <= last; ++y) {
    const uint16_t* in = row(y);
    std::memcpy(shown(y), in, 2 * rowPixels);
    auto* out =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + static_cast<ptrdiff_t>(y - first) * targetPitch);
    for (int x = 0; x < width; ++x) out[x] = table[in[x]];
  }
  SDL_UnlockTexture(g_texture);
  Redraw();
}

uint32_t SdlBackend::TimeMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000u) + 1u;
}

void SdlBackend::Sleep(uint32_t ms) { SDL_Delay(ms); }

bool SdlBackend::InlineEventThreads() { return false; }

}  // namespace platform::detail
