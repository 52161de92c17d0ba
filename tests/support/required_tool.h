// A test that needs something the machine may lack (a tool, a font, a driver): outside CI it is
// skipped, and ctest shows it as skipped; in CI (CI=true) it fails, naming what is missing.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace kt::test {

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}

}  // namespace kt::test

// Ends the test for what is missing: a failure in CI, a skip elsewhere.
#define KT_MISSING_TOOL(what)                                  \
  do {                                                         \
    if (::kt::test::InCi()) FAIL() << (what) << " is missing"; \
    GTEST_SKIP() << (what) << " is missing";                   \
  } while (0)
