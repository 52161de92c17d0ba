// The environment every test program runs under ctest: each variable of the build's list, not
// only its first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// "NAME=value" entries of the list, separated by spaces.
std::vector<std::pair<std::string, std::string>> TestEnvironment() {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string list = KT_TEST_ENVIRONMENT;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(' ', start);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(start, end - start);
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) out.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
    start = end + 1;
  }
  return out;
}

// Run by hand, a test program has none of them, and this says nothing.
TEST(TestEnvironment, EveryVariableOfTheListArrives) {
  const auto list = TestEnvironment();
  ASSERT_GE(list.size(), 2u);
  bool any = false;
  for (const auto& [name, value] : list) any |= std::getenv(name.c_str()) != nullptr;
  if (!any) GTEST_SKIP() << "none of the test environment's variables is set";
  std::string unset, wrong;
  for (const auto& [name, value] : list) {
    const char* v = std::getenv(name.c_str());
    if (!v) unset += " " + name;
    else if (value != v) wrong += " " + name + "=" + v;
  }
  EXPECT_EQ(unset, "") << "unset";
  EXPECT_EQ(wrong, "") << "other values";
}

}  // namespace
