/*
 * Gives a test its own directory under the system's temporary folder. The constructor empties and
 * creates it, then switches to the headless backend and points both folders at it; the other
 * methods resolve relative paths against that same root.
 */
#include "tests/support/temp_folder.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace kt::test {

TempGameFolder::TempGameFolder() {
  // The process id separates test programs running side by side, and this counter separates
  // folders made within one process, also from several threads.
  static std::atomic<int> serial{0};
  path_ = (fs::temp_directory_path() /
           ("kt_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++)))
              .string();
  // A folder left behind under the same process id would otherwise supply stale files.
  fs::remove_all(path_);
  fs::create_directories(path_ + "/config");
  platform::SelectBackend(platform::Backend::Headless);
  platform::headless::Reset();
  platform::SetGameFolder(path_);
  platform::SetSettingsFolder(path_ + "/config");
}

TempGameFolder::~TempGameFolder() {
  // With an error_code, a failed removal is ignored and does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempGameFolder::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
  fs::path p = fs::path(path_) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void TempGameFolder::Write(const std::string& relative, const std::string& text) const {
  Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> TempGameFolder::Read(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempGameFolder::Exists(const std::string& relative) const {
  return fs::exists(fs::path(path_) / relative);
}

}  // namespace kt::test
