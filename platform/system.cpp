/*
 * Provides host services on POSIX: settings in text files, files named by game paths, disc
 * folders, random numbers and Korean text turned into UTF-8. A settings call reads a key's whole
 * file into a map, and a change rewrites it through ReplaceHostFile, which WriteWholeFile also
 * uses. Game paths go through ResolveUnder, which matches names without regard to case and refuses
 * absolute paths and "..". FindOnDisc hands out host paths, which OpenRead recognises through
 * IsDiscPath. The folders, the random state and the reported lines are globals without a lock, so
 * calls that use them must not overlap between threads.
 */
#include "platform/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/backend_interface.h"

namespace platform {

namespace {

// The bytes into a temporary file beside the file, flushed, then renamed over it; on any
// failure the temporary is removed and the file is untouched.
bool ReplaceHostFile(const std::string& file, const void* data, int64_t size) {
  if (size < 0 || (size > 0 && !data)) return false;
  std::string temp = file + ".new";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  int64_t limit = detail::Active().TakeWriteLimit();
  // A negative limit means none. One below the size cuts the write short, so done never reaches
  // size and the replacement fails like a full disk.
  int64_t want = limit >= 0 && limit < size ? limit : size;
  const char* bytes = static_cast<const char*>(data);
  int64_t done = 0;
  while (done < want) {
    ssize_t n = write(fd, bytes + done, static_cast<size_t>(want - done));
    // A signal before any byte was written is no failure; the same write is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  // The data must be on disk before the rename, or a crash could leave the new name on incomplete
  // contents.
  bool ok = done == size && fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is released even when an earlier
  // step failed.
  ok = close(fd) == 0 && ok;
  ok = ok && !detail::Active().TakeRenameRefusal() && std::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

// ---------------------------------------------------------------- settings store

namespace {

std::string g_settingsFolder;

// The first variable that is set and not empty wins; with none of them the folder is relative to
// the working directory.
std::string DefaultSettingsFolder() {
  if (const char* env = std::getenv("KT_CONFIG_DIR"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    return std::string(xdg) + "/kestrel-tempest";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.config/kestrel-tempest";
  return "kestrel-tempest";
}

const std::string& SettingsFolder() {
  // Worked out at first use and then kept. Setting an empty folder makes the next call work it out
  // again.
  if (g_settingsFolder.empty()) g_settingsFolder = DefaultSettingsFolder();
  return g_settingsFolder;
}

// One file per key path: the path's characters other than letters and digits become '_'.
std::string KeyFile(const char* keyPath) {
  // "Software\Game" becomes "Software_Game.txt"; a null or empty path becomes "_.txt".
  std::string name;
  for (const char* p = keyPath ? keyPath : ""; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    name += (std::isalnum(c) ? static_cast<char>(c) : '_');
  }
  if (name.empty()) name = "_";
  return SettingsFolder() + "/" + name + ".txt";
}

// Value names that differ only in case are one entry: "Volume=1" followed by "volume=2" keeps the
// name "Volume" with the value 2.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};
using ValueMap = std::map<std::string, uint32_t, NoCase>;

std::set<std::string> g_reportedLines;

// Reads "name=value" lines; lines that are not are skipped, each reported once.
bool ReadKey(const std::string& file, ValueMap* values) {
  FILE* f = std::fopen(file.c_str(), "r");
  if (!f) return false;
  std::string text;
  int number = 0;
  for (int c = 0; c != EOF;) {
    text.clear();
    while ((c = std::fgetc(f)) != EOF && c != '\n') text += static_cast<char>(c);
    // A last line without a newline still gets through; only an end with no text stops the loop.
    if (c == EOF && text.empty()) break;
    ++number;
    while (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty()) continue;
    size_t eq = text.find('=');
    char* end = nullptr;
    unsigned long v = 0;
    if (eq != std::string::npos && eq > 0) {
      // strtoul reports overflow only through errno, so it must be cleared first.
      errno = 0;
      v = std::strtoul(text.c_str() + eq + 1, &end, 10);
    }
    // strtoul alone would accept signs, leading blanks and trailing text, so these are refused
    // here: "a=-1", "a= 1", "a=12x" and "a=" are all skipped. The last test matters where long has
    // 64 bits and 4294967296 would parse.
    if (eq == std::string::npos || eq == 0 || !end || end != text.c_str() + text.size() || errno != 0 ||
        text[eq + 1] == '-' || text[eq + 1] == '+' || std::isspace(static_cast<unsigned char>(text[eq + 1])) ||
        end == text.c_str() + eq + 1 || v > 0xFFFFFFFFul) {
      // The key holds file, line number and text, so a line is reported again if it moves or
      // changes.
      if (g_reportedLines.insert(file + '\n' + std::to_string(number) + '\n' + text).second)
        std::fprintf(stderr, "kestrel: settings file %s line %d ignored: not name=value\n",
                     file.c_str(), number);
      continue;
    }
    (*values)[text.substr(0, eq)] = static_cast<uint32_t>(v);
  }
  std::fclose(f);
  return true;
}

bool MakeFolders(const std::string& folder) {
  std::string part;
  // Creates each prefix in turn: "/a/b" makes "/a", then "/a/b". The empty part before a leading
  // slash is skipped, and a folder that already exists counts as made.
  for (size_t i = 0; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '/') {
      if (!part.empty()) {
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
      }
    }
    if (i < folder.size()) part += folder[i];
  }
  return true;
}

bool WriteKey(const std::string& file, const ValueMap& values) {
  std::string text;
  for (const auto& [name, value] : values) text += name + "=" + std::to_string(value) + "\n";
  return ReplaceHostFile(file, text.data(), static_cast<int64_t>(text.size()));
}

// A name holding '=' or a line break would not come back from ReadKey as the same entry.
bool ValidValueName(const char* name) {
  if (!name || !*name) return false;
  for (const char* p = name; *p; ++p)
    if (*p == '=' || *p == '\n' || *p == '\r') return false;
  return true;
}

}  // namespace

void SetSettingsFolder(const std::string& folder) { g_settingsFolder = folder; }

void ForgetSettingsReports() { std::set<std::string>().swap(g_reportedLines); }

std::string SettingsFilePath(const char* keyPath) { return KeyFile(keyPath); }

// Returns 1 when written, 0 for a bad name or a failed write, and -1 when the folder cannot be
// made.
int SettingsWriteDword(const char* keyPath, const char* name, uint32_t value) {
  if (!ValidValueName(name)) return 0;
  if (detail::Active().SettingsWriteFails()) return 0;
  if (!MakeFolders(SettingsFolder())) return -1;  // the key cannot be created
  std::string file = KeyFile(keyPath);
  ValueMap values;
  // The result is ignored because a missing file just leaves the map empty; the write then creates
  // it. The other values of the key are read so that they survive the rewrite.
  ReadKey(file, &values);
  values[name] = value;
  return WriteKey(file, values) ? 1 : 0;
}

// Returns 0 with the value's four bytes in buffer, -1 when the key has no readable file, or one of
// the kSettings codes. A null name looks up the empty name, which ReadKey never stores.
int SettingsQuery(const char* keyPath, const char* name, void* buffer, uint32_t* size) {
  ValueMap values;
  if (!ReadKey(KeyFile(keyPath), &values)) return -1;
  auto it = values.find(name ? name : "");
  if (it == values.end()) return kSettingsMissing;
  // A null or short buffer is answered with the size needed, so a caller can ask for the size
  // first.
  if (!size || !buffer || *size < 4) {
    if (size) *size = 4;
    return kSettingsMoreData;
  }
  std::memcpy(buffer, &it->second, 4);
  *size = 4;
  return 0;
}

int SettingsDelete(const char* keyPath, const char* name) {
  std::string file = KeyFile(keyPath);
  ValueMap values;
  if (!ReadKey(file, &values)) return -1;
  // A missing name returns before the write, so the file stays as it was.
  if (values.erase(name ? name : "") == 0) return kSettingsMissing;
  return WriteKey(file, values) ? 0 : 5;
}

// ---------------------------------------------------------------- files

namespace {
std::string g_gameFolder = ".";
}

void SetGameFolder(const std::string& folder) { g_gameFolder = folder.empty() ? "." : folder; }
const std::string& GameFolder() { return g_gameFolder; }

bool IsSafeComponent(const char* name) {
  if (!name || !*name) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') return false;
  return true;
}

namespace {

// Finds a directory entry equal to name, exactly or else without regard to case.
bool FindEntry(const std::string& folder, const std::string& name, std::string* found) {
  struct stat st;
  // The exact name wins over entries that differ in case; the folder is scanned only when it is
  // absent, and the first match is taken.
  if (stat((folder + "/" + name).c_str(), &st) == 0) {
    *found = name;
    return true;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool ok = false;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      *found = entry->d_name;
      ok = true;
      break;
    }
  }
  closedir(dir);
  return ok;
}

// ResolvePath under another root folder.
bool ResolveUnder(const std::string& root, const char* gamePath, bool forCreate, std::string* hostPath) {
  // Splits at either slash, then matches part by part on disk: "Data\.\wave.wav" can resolve to
  // root/DATA/Wave.wav. hostPath is written only on success.
  if (!gamePath || !*gamePath) return false;
  if (gamePath[0] == '\\' || gamePath[0] == '/') return false;  // absolute
  if (std::strchr(gamePath, ':')) return false;                  // drive letter
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = gamePath;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      // Refused anywhere in the path, even where a later part would lead back below the root.
      if (part == "..") return false;
      // Doubled or trailing separators and "." add nothing; a path made only of these is refused
      // below.
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  if (parts.empty()) return false;
  std::string path = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string found;
    if (FindEntry(path, parts[i], &found)) {
      path += "/" + found;
    } else if (forCreate && i + 1 == parts.size()) {
      // Only the last part may be missing, and it keeps the caller's spelling; missing parent
      // folders fail.
      path += "/" + parts[i];
    } else {
      return false;
    }
  }
  *hostPath = path;
  return true;
}

}  // namespace

bool ResolvePath(const char* gamePath, bool forCreate, std::string* hostPath) {
  return ResolveUnder(g_gameFolder, gamePath, forCreate, hostPath);
}

bool WriteWholeFile(const char* gamePath, const void* data, int64_t size) {
  std::string host;
  return ResolvePath(gamePath, true, &host) && ReplaceHostFile(host, data, size);
}

bool CreateFolder(const char* gamePath) {
  std::string host;
  if (ResolvePath(gamePath, true, &host)) {
    struct stat st;
    // An existing folder counts as success, an existing file of that name as failure.
    if (stat(host.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return mkdir(host.c_str(), 0755) == 0;
  }
  return false;
}

struct File {
  FILE* f;
};

File* OpenRead(const char* gamePath) {
  std::string host;
  // A path from FindOnDisc is already a host path, and ResolvePath would refuse it as absolute.
  if (IsDiscPath(gamePath))
    host = gamePath;
  else if (!ResolvePath(gamePath, false, &host))
    return nullptr;
  struct stat st;
  // Checked before opening because fopen can succeed on a directory in read mode.
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  FILE* f = std::fopen(host.c_str(), "rb");
  return f ? new File{f} : nullptr;
}

File* OpenWrite(const char* gamePath) {
  std::string host;
  if (!ResolvePath(gamePath, true, &host)) return nullptr;
  // Truncates the file in place at once, unlike WriteWholeFile, which keeps the old contents until
  // the new ones are complete.
  FILE* f = std::fopen(host.c_str(), "wb");
  return f ? new File{f} : nullptr;
}

int64_t FileSize(File* file) {
  if (!file) return -1;
  struct stat st;
  if (fstat(fileno(file->f), &st) != 0) return -1;
  return st.st_size;
}

int64_t ReadBytes(File* file, void* buffer, int64_t count) {
  if (!file || count <= 0) return 0;
  return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), file->f));
}

int64_t WriteBytes(File* file, const void* buffer, int64_t count) {
  if (!file || count <= 0) return 0;
  return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), file->f));
}

bool SeekTo(File* file, int64_t offset) {
  return file && offset >= 0 && fseeko(file->f, offset, SEEK_SET) == 0;
}

int64_t TellPos(File* file) { return file ? ftello(file->f) : -1; }

void CloseFile(File* file) {
  if (!file) return;
  std::fclose(file->f);
  delete file;
}

// ---------------------------------------------------------------- disc roots

namespace {
// Folders separated by colons, read afresh on each call. Empty entries are dropped and take no
// index: "/a::/b" gives roots 0 and 1.
std::vector<std::string> CdromRoots() {
  std::vector<std::string> roots;
  const char* env = std::getenv("KT_CDROM");
  if (!env) return roots;
  std::string part;
  for (const char* p = env;; ++p) {
    if (*p == ':' || *p == '\0') {
      if (!part.empty()) roots.push_back(part);
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  return roots;
}
}  // namespace

int CdromRootCount() { return static_cast<int>(CdromRoots().size()); }

bool FindOnDisc(int index, const char* gamePath, std::string* hostPath) {
  std::string root = CdromRoot(index);
  if (root.empty()) return false;
  std::string host;
  bool ok = ResolveUnder(root, gamePath, false, &host);
  struct stat st;
  // Only regular files count, so a folder of that name on the disc is not found.
  if (!ok || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *hostPath = host;
  return true;
}

std::string CdromRoot(int index) {
  auto roots = CdromRoots();
  return (index >= 0 && index < static_cast<int>(roots.size())) ? roots[index] : std::string();
}

bool IsDiscPath(const char* hostPath) {
  if (!hostPath) return false;
  const std::string path = hostPath;
  for (const std::string& root : CdromRoots()) {
    // The slash keeps root "/cd" from matching "/cd2/x", and the size test below excludes the root
    // itself.
    const std::string prefix = root + "/";
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
    // Below the root only the components FindOnDisc joins: no step out of it.
    std::string part;
    for (size_t i = prefix.size();; ++i) {
      if (i == path.size() || path[i] == '/') {
        if (part == "..") return false;
        part.clear();
        if (i == path.size()) return true;
      } else {
        part += path[i];
      }
    }
  }
  return false;
}

// ---------------------------------------------------------------- processor, priority, random

int ProcessorType() { return 0; }

namespace {
Priority g_priority = Priority::Normal;
uint32_t g_randomState = 1;
}  // namespace

void SetProcessPriority(Priority priority) { g_priority = priority; }
Priority ProcessPriority() { return g_priority; }

void SeedRandom(uint32_t seed) { g_randomState = seed; }

int Random() {
  // Unsigned arithmetic wraps modulo 2^32, as the generator needs. From seed 1 the state becomes
  // 2745024, and its bits 16 to 30 give 41; results run from 0 to 32767.
  g_randomState = g_randomState * 214013u + 2531011u;
  return static_cast<int>((g_randomState >> 16) & 0x7FFF);
}

namespace {
std::vector<int>* g_randomModLog = nullptr;
std::vector<int> g_randomModScript;
size_t g_randomModNext = 0;
}  // namespace

int RandomMod(int n) {
  // Logged before the range check, so calls with n below 1 appear too, though they use up neither
  // a scripted answer nor a random number.
  if (g_randomModLog) g_randomModLog->push_back(n);
  if (n < 1) return 0;
  if (g_randomModNext < g_randomModScript.size()) {
    const int a = g_randomModScript[g_randomModNext++];
    // Brings any scripted answer into 0..n-1, negative ones too: for n = 6, 8 gives 2 and -1 gives
    // 5.
    return (a % n + n) % n;
  }
  return Random() % n;
}

// The list stays the caller's and must outlive its use here; null ends the logging.
void SetRandomModLog(std::vector<int>* log) { g_randomModLog = log; }

// The answers are used once each, in order, without advancing the generator; after the last one,
// or with an empty list, RandomMod draws from Random again.
void ScriptRandomMod(const std::vector<int>& answers) {
  g_randomModScript = answers;
  g_randomModNext = 0;
}

// ---------------------------------------------------------------- text

namespace {

// The two converters of a thread, opened at its first text: opening them costs more than the
// conversion of a report.
struct KsConverters {
  // A converter that cannot be opened holds -1; KsToUtf8 passes over it and the destructor does
  // not close it.
  iconv_t cp949 = iconv_open("UTF-8", "CP949");
  iconv_t euckr = iconv_open("UTF-8", "EUC-KR");
  ~KsConverters() {
    if (cp949 != reinterpret_cast<iconv_t>(-1)) iconv_close(cp949);
    if (euckr != reinterpret_cast<iconv_t>(-1)) iconv_close(euckr);
  }
};

}  // namespace

std::string KsToUtf8(const char* text) {
  if (!text) return std::string();
  std::string out;
  thread_local const KsConverters converters;
  const iconv_t cp949 = converters.cp949, euckr = converters.euckr;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    if (*p < 0x80) {
      out += static_cast<char>(*p++);
      continue;
    }
    bool done = false;
    // A byte of 0x80 or more starts a pair, unless the text ends right after it. CP949 is tried
    // first, then EUC-KR.
    if (p[1]) {
      for (iconv_t cd : {cp949, euckr}) {
        if (cd == reinterpret_cast<iconv_t>(-1)) continue;
        char in[2] = {static_cast<char>(p[0]), static_cast<char>(p[1])};
        char buf[8];
        char* inp = in;
        char* outp = buf;
        size_t inLeft = 2, outLeft = sizeof buf;
        // Resets the converter, so a pair that failed earlier leaves no state behind for this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && inLeft == 0) {
          out.append(buf, outp);
          done = true;
          break;
        }
      }
    }
    if (done) {
      p += 2;
    } else {
      out += '?';
      // An unconvertible pair becomes a single '?'. A lone last byte advances by one only, so the
      // loop still meets the terminator.
      p += p[1] ? 2 : 1;
    }
  }
  return out;
}

}  // namespace platform
