#include "platform/backend.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
Backend g_backend = Backend::Sdl;
}

Backend BackendFromEnvironment() {
  const char* value = std::getenv("KT_BACKEND");
  return (value && std::strcmp(value, "headless") == 0) ? Backend::Headless : Backend::Sdl;
}

void SelectBackend(Backend backend) { g_backend = backend; }

bool IsHeadless() { return g_backend == Backend::Headless; }

}  // namespace platform
