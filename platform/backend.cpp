/*
 * Keeps both backends alive for the whole run and one pointer to the active one; selecting only
 * moves the pointer and neither starts nor stops a device.
 */
#include "platform/backend.h"

#include <cstdlib>
#include <cstring>

#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {

namespace {
detail::SdlBackend g_sdl;
detail::HeadlessBackend g_headless;
detail::BackendInterface* g_active = &g_sdl;
}  // namespace

Backend BackendFromEnvironment() {
  const char* value = std::getenv("KT_BACKEND");
  // The match is case-sensitive, so "Headless" gives SDL.
  return (value && std::strcmp(value, "headless") == 0) ? Backend::Headless : Backend::Sdl;
}

void SelectBackend(Backend backend) {
  g_active = backend == Backend::Headless ? static_cast<detail::BackendInterface*>(&g_headless) : &g_sdl;
}

void ShutdownBackend() { g_active->Shutdown(); }

detail::BackendInterface& detail::Active() { return *g_active; }

}  // namespace platform
