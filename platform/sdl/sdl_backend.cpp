// The real backend: an SDL window showing 640x480 16-bit frames, events from SDL's queue.
#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/internal.h"

namespace platform::detail::sdl {

namespace {

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
PixelLayout g_textureLayout = PixelLayout::Rgb565;
int g_lockFd = -1;
bool g_videoStarted = false;

bool StartVideo() {
  if (g_videoStarted) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "kestrel: no video: %s\n", SDL_GetError());
    return false;
  }
  g_videoStarted = true;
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

char LetterOf(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
    char c = static_cast<char>('a' + (key.sym - SDLK_a));
    if (((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0)) c = static_cast<char>(c - 'a' + 'A');
    return c;
  }
  if (key.sym == SDLK_SPACE) return ' ';
  return 0;
}

}  // namespace

bool AnotherInstance() {
  // A lock held for the life of the process while the window exists.
  std::string path = std::string(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp") +
                     "/kestrel-tempest-" + std::to_string(getuid()) + ".lock";
  if (g_lockFd < 0) g_lockFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (g_lockFd < 0) return false;
  return flock(g_lockFd, LOCK_EX | LOCK_NB) != 0;
}

bool CreateWindow(const std::string& titleUtf8, int width, int height) {
  if (!StartVideo()) return false;
  g_window = SDL_CreateWindow(titleUtf8.c_str(), 0, 0, width, height, SDL_WINDOW_HIDDEN);
  if (!g_window) {
    std::fprintf(stderr, "kestrel: window: %s\n", SDL_GetError());
    return false;
  }
  g_renderer = SDL_CreateRenderer(g_window, -1, 0);
  if (!g_renderer) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
  if (!g_renderer) {
    std::fprintf(stderr, "kestrel: renderer: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_StopTextInput();
  return true;
}

void SetWindowMode(bool fullScreen) {
  if (!g_window) return;
  if (fullScreen) {
    SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(g_window, 0);
    SDL_SetWindowBordered(g_window, SDL_TRUE);
    SDL_SetWindowSize(g_window, 640, 480);
    SDL_SetWindowPosition(g_window, 0, 0);
  }
  SDL_ShowWindow(g_window);
  SDL_RaiseWindow(g_window);
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  SDL_RenderPresent(g_renderer);
}

void DestroyWindow() {
  if (g_texture) SDL_DestroyTexture(g_texture);
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  if (g_window) SDL_DestroyWindow(g_window);
  g_texture = nullptr;
  g_renderer = nullptr;
  g_window = nullptr;
}

void PumpEvents(bool mayWait) {
  if (!g_videoStarted) return;
  SDL_Event e;
  bool any = false;
  // With nothing pending, wait up to 1 ms so the never-sleeping loop does not spin a core.
  while (mayWait && !any ? SDL_WaitEventTimeout(&e, 1) : SDL_PollEvent(&e)) {
    any = true;
    switch (e.type) {
      case SDL_QUIT:
        QueueEvent({EventKind::Close, 0});
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) QueueEvent({EventKind::Close, 0});
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) QueueEvent({EventKind::Paint, 0});
        break;
      case SDL_KEYDOWN: {
        QueueEvent({EventKind::KeyDown, static_cast<uint32_t>(e.key.keysym.scancode)});
        if (char c = LetterOf(e.key.keysym)) QueueEvent({EventKind::Char, static_cast<uint8_t>(c)});
        break;
      }
      default:
        break;
    }
    mayWait = false;
  }
}

void ShowFrame(const uint16_t* pixels, int pitchBytes, int width, int height, PixelLayout layout) {
  if (!g_renderer) return;
  if (!g_texture || layout != g_textureLayout) {
    if (g_texture) SDL_DestroyTexture(g_texture);
    g_textureLayout = layout;
    g_texture = SDL_CreateTexture(g_renderer,
                                  layout == PixelLayout::Rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555,
                                  SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!g_texture) return;
  }
  SDL_UpdateTexture(g_texture, nullptr, pixels, pitchBytes);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(g_renderer, &outW, &outH);
  SDL_Rect dst = FitRect(outW, outH, width, height);
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  SDL_RenderCopy(g_renderer, g_texture, nullptr, &dst);
  SDL_RenderPresent(g_renderer);
}

void ShowMessageBox(const std::string& textUtf8, const std::string& captionUtf8) {
  std::fprintf(stderr, "kestrel: %s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
  if (std::getenv("CI")) return;  // nobody to press OK
  StartVideo();
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, captionUtf8.c_str(), textUtf8.c_str(), nullptr);
}

void ShowCursor(bool visible) {
  if (g_videoStarted) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

uint32_t TimeMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000u) + 1u;
}

void Sleep(uint32_t ms) { SDL_Delay(ms); }

}  // namespace platform::detail::sdl
