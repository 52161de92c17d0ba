#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"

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
  WriteStoredPack(pack, {{entry, data, size}});
}

void WriteStoredPack(const std::string& pack, const std::vector<StoredEntry>& entries) {
  // As the pack writer lays it out: the header, the directory, then per entry 4 reserved bytes
  // and the stored form ("RAW0", the size, the bytes).
  constexpr size_t kHeader = 13, kRecord = 20, kStoredHead = 4 + 8;
  size_t total = kHeader + kRecord * entries.size();
  for (const StoredEntry& e : entries) total += kStoredHead + e.size;
  static std::vector<uint8_t> file;
  file.assign(total, 0);
  auto le32 = [](uint8_t* at, size_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::memcpy(file.data(), "PAC_FILE", 8);
  le32(&file[9], entries.size());
  size_t offset = kHeader + kRecord * entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    const StoredEntry& e = entries[i];
    uint8_t* record = &file[kHeader + kRecord * i];
    std::memcpy(record, e.name.data(), std::min<size_t>(e.name.size(), 15));
    le32(record + 16, offset);
    uint8_t* body = &file[offset];
    std::memcpy(body + 4, "RAW0", 4);
    le32(body + 8, e.size);
    if (e.size) std::memcpy(body + kStoredHead, e.data, e.size);
    offset += kStoredHead + e.size;
  }
  WriteGameFile(pack, file.data(), file.size());
  // A large pack is written once: its buffer is not kept.
  if (file.size() > (1u << 20)) std::vector<uint8_t>().swap(file);
}

void CapClaim(uint8_t* data, size_t size, size_t at, uint32_t limit, uint32_t refused) {
  if (at + 4 > size) return;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[at + i]) << (8 * i);
  if (v <= limit || v > refused) return;
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(limit >> (8 * i));
}

}  // namespace kt::fuzz
