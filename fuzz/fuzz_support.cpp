#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/pack_writer.h"

namespace kt::fuzz {

namespace fs = std::filesystem;

namespace {

std::string g_folder;

// With the system's calls and the folder made once: a stream's buffer and a walk of the path on
// every run would cost the fast targets a good part of their time.
void WriteHostFile(const std::string& path, const uint8_t* data, size_t size) {
  static std::set<std::string> made;
  const std::string folder = fs::path(path).parent_path().string();
  if (made.insert(folder).second) fs::create_directories(folder);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) break;
    data += n;
    size -= static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace

void Prepare() {
  if (!g_folder.empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  g_folder = (fs::path(tmp && *tmp ? tmp : "/tmp") / ("kt_fuzz_" + std::to_string(::getpid()))).string();
  fs::remove_all(g_folder);
  fs::create_directories(g_folder + "/config");
  const std::string fonts = g_folder + "/no-fonts.conf";
  std::ofstream(fonts) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  setenv("FONTCONFIG_FILE", fonts.c_str(), 1);
  platform::SelectBackend(platform::Backend::Headless);
  platform::headless::Reset();
  platform::SetGameFolder(g_folder);
  platform::SetSettingsFolder(g_folder + "/config");
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_folder, ec);
  });
}

const std::string& Folder() { return g_folder; }

void EndRun() {
  platform::headless::ClearMessageBoxLog();
  platform::ForgetSettingsReports();
}

void WriteGameFile(const std::string& relative, const uint8_t* data, size_t size) {
  WriteHostFile(g_folder + "/" + relative, data, size);
}

void WritePackWithEntry(const std::string& pack, const std::string& entry, const uint8_t* data, size_t size) {
  const test::Bytes bytes = test::PackWriter().AddEntry(entry, test::Bytes(data, data + size), false).Build();
  WriteGameFile(pack, bytes.data(), bytes.size());
}

void CapClaim(uint8_t* data, size_t size, size_t at, uint32_t limit, uint32_t refused) {
  if (at + 4 > size) return;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[at + i]) << (8 * i);
  if (v <= limit || v > refused) return;
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(limit >> (8 * i));
}

}  // namespace kt::fuzz
