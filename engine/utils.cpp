/*
 * Collects small helpers that other engine code calls for reports, settings, whole files, texts,
 * run-length data and integers. Every report goes through WriteReport; DebugPrint and
 * DebugPrintWnd first ask Traced, while ErrorPrint does not. The settings calls share
 * RegistryKeyPath, so SetRegistryKeyPath has to run before them. ReadCountedTable builds on
 * ReadWholeFile and reports each mismatch it repairs. Failure is mostly told by a plain return
 * value such as 0, -1 or null, and both RunPastEnd decoders are thin calls into one template.
 */
#include "engine/utils.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell.h"
#include "platform/system.h"
#include "platform/window.h"

namespace kt {

namespace {

// Well-formed UTF-8 (the u8 report texts); a KS X 1001 text practically never is.
bool IsUtf8(const unsigned char* p) {
  while (*p) {
    const unsigned char c = *p++;
    // The lead byte fixes how many continuation bytes follow: 0xEA asks for two. 0x80 to 0xC1 and
    // 0xF5 upwards can't start a character and give -1.
    int more = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
    if (more < 0) return false;
    // A text that ends inside a character stops here too, because its terminating zero is not a
    // continuation byte; the scan so never runs past the end.
    for (; more > 0; --more)
      if ((*p++ & 0xC0) != 0x80) return false;
  }
  return true;
}

// One report: one line "kestrel: text" in UTF-8, written to standard error in one call.
void WriteReport(const char* format, va_list args) {
  // Uses up args, so the caller starts and ends the list around a single call. A longer text is
  // cut to 1023 bytes.
  if (!format) return;
  char text[1024];
  if (std::vsnprintf(text, sizeof text, format, args) < 0) return;
  std::string line = IsUtf8(reinterpret_cast<const unsigned char*>(text)) ? text : platform::KsToUtf8(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  // Runs after the trailing line ends are gone, so only inner ones become spaces and the report
  // stays on one line.
  std::replace(line.begin(), line.end(), '\n', ' ');
  // For a line without any text find_first_not_of gives npos, which substr would reject with an
  // exception; the minimum turns it into the line's size and so into an empty rest.
  line = "kestrel: " + line.substr(std::min(line.find_first_not_of(' '), line.size())) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

bool Traced() {
  // The environment is read once, at the first call, and the answer kept; DebugMode is looked at
  // anew each time. An unset or empty KT_TRACE, or exactly "0", counts as off.
  static const bool traced = [] {
    const char* v = std::getenv("KT_TRACE");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return DebugMode || traced;
}

}  // namespace

void DebugPrintWnd(void*, const char* format, ...) {
  if (!Traced()) return;
  va_list args;
  va_start(args, format);
  WriteReport(format, args);
  va_end(args);
}

void DebugPrint(const char* format, ...) {
  if (!Traced()) return;
  va_list args;
  va_start(args, format);
  WriteReport(format, args);
  va_end(args);
}

void ErrorPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteReport(format, args);
  va_end(args);
}

int GetDesktopDepth(void*) { return platform::DesktopDepth(); }

// 2 to the power of either depth, in 32 bits: a 32-bit desktop never matches 16.
int IsDesktopDepth(void* window, int depth) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, hence the range test. Depths
  // outside 0 to 31 all become 0, so 32 compared with 32 still matches.
  auto colours = [](int bits) { return bits >= 0 && bits < 32 ? 1u << bits : 0u; };
  return colours(GetDesktopDepth(window)) == colours(depth) ? 1 : 0;
}

int EnableIme(int flag) { return platform::EnableTextInput(flag != 0) ? 1 : 0; }

uint32_t CpuType = 0;

// Asks the platform at each call and also leaves the answer in CpuType, which holds 0 until the
// first call.
uint32_t GetCpuType() {
  CpuType = static_cast<uint32_t>(platform::ProcessorType());
  DebugPrint("CPU Type: %s\n", "Unknown");
  return CpuType;
}

void EnableDlgItem(void*, int, int) {}

// ---------------------------------------------------------------- settings store

char RegistryKeyPath[260] = {};

// A null path becomes the empty text, and one longer than 259 characters is cut so that the
// terminator fits.
void SetRegistryKeyPath(const char* path) {
  std::snprintf(RegistryKeyPath, sizeof RegistryKeyPath, "%s", path ? path : "");
}

int SetRegDword(const char* name, uint32_t value) {
  return platform::SettingsWriteDword(RegistryKeyPath, name, value);
}

int QueryRegValue(const char* name, void* buffer, uint32_t* size) {
  return platform::SettingsQuery(RegistryKeyPath, name, buffer, size);
}

int DeleteRegValue(const char* name) { return platform::SettingsDelete(RegistryKeyPath, name); }

// ---------------------------------------------------------------- files

uint32_t ReadWholeFile(const char* file, void* buffer, uint32_t n, uint32_t capacity) {
  platform::File* f = platform::OpenRead(file);
  if (!f) return 0;
  // n = 0 stands for the file's size. With n = 0, a 5000-byte file and a capacity of 4096, 4096
  // bytes are asked for.
  int64_t want = n ? n : platform::FileSize(f);
  if (want < 0) want = 0;
  if (want > capacity) want = capacity;
  int64_t got = platform::ReadBytes(f, buffer, want);
  platform::CloseFile(f);
  // A failed read answers 0, just like a file that can't be opened or is empty; callers can't tell
  // these apart.
  return static_cast<uint32_t>(got < 0 ? 0 : got);
}

int ReadCountedTable(const char* path, const char* what, void* table, size_t recordSize, uint32_t capacity,
                     uint32_t* count) {
  // Room for the count and a full table; whatever the file holds beyond that is not read.
  // recordSize must not be 0, as it divides further down.
  const uint32_t bytes = static_cast<uint32_t>(4 + recordSize * capacity);
  std::vector<uint8_t> file(bytes);
  const uint32_t got = ReadWholeFile(path, file.data(), 0, bytes);
  // An empty file lands here as well. Neither table nor count has been touched at this point.
  if (got == 0) {
    ErrorPrint("%s (%s) is missing\n", what, path);
    return 0;
  }
  uint32_t n = 0;
  if (got < 4) {
    ErrorPrint("%s: no record count\n", path);
  } else {
    // The count is little-endian, put together bytewise so that the host's byte order doesn't
    // matter. The top byte is widened to unsigned first, since shifting it by 24 as an int could
    // reach the sign bit.
    n = file[0] | file[1] << 8 | file[2] << 16 | static_cast<uint32_t>(file[3]) << 24;
  }
  if (n > capacity) {
    ErrorPrint("%s: %u records, the table holds %u\n", path, n, capacity);
    n = capacity;
  }
  // Counts complete records only. With 10-byte records, 29 bytes read give (29 - 4) / 10 = 2, so a
  // count of 3 is lowered to 2 and the half record dropped.
  const uint32_t whole = got < 4 ? 0 : static_cast<uint32_t>((got - 4) / recordSize);
  if (n > whole) {
    ErrorPrint("%s: %u records counted, %u held whole\n", path, n, whole);
    n = whole;
  }
  // Clearing the whole table first leaves the slots behind the last record zero instead of holding
  // earlier data. A file with a bad count still ends in 1, with the records that could be kept.
  std::memset(table, 0, recordSize * capacity);
  if (n) std::memcpy(table, file.data() + 4, recordSize * n);
  *count = n;
  return 1;
}

// The file is replaced whole or not at all, so a failed write never leaves a torn file.
uint32_t WriteWholeFile(const char* file, const void* buffer, uint32_t n) {
  // Writing zero bytes answers 0 whether it worked or not.
  return platform::WriteWholeFile(file, buffer, n) ? n : 0;
}

char CdromPath[260] = {};

// The answer points into the shared CdromPath, so the next successful search overwrites it; copy
// it to keep it. A failed search leaves the buffer as it was.
const char* FindOnCdrom(const char* folder, const char* name, const char* extension) {
  if (!folder || !name || !extension) return nullptr;
  std::string file = std::string(name) + extension;
  if (!platform::IsSafeComponent(file.c_str())) return nullptr;
  // The folder may be empty (the root itself) or a relative path such as "cv".
  std::string path = *folder ? std::string(folder) + "\\" + file : file;
  // Roots are tried in index order and the first usable hit wins.
  for (int i = 0; i < platform::CdromRootCount(); ++i) {
    std::string host;
    if (!platform::FindOnDisc(i, path.c_str(), &host)) continue;
    if (host.size() >= sizeof CdromPath) continue;  // a path the buffer cannot hold is no answer
    std::memcpy(CdromPath, host.c_str(), host.size() + 1);
    return CdromPath;
  }
  return nullptr;
}

// ---------------------------------------------------------------- texts

namespace {
// Right-aligned decimal cut to width characters, turned into two-byte cells.
void WideDigits(const char* digits, int width, char* out) {
  char* o = out;
  for (int i = 0; i < width && digits[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(digits[i]);
    // A full-width digit in KS X 1001 is 0xA3 followed by the ASCII code plus 0x80, so '7' (0x37)
    // becomes A3 B7. A blank turns into two spaces, which keeps every cell two bytes wide.
    if (c >= '0' && c <= '9') {
      *o++ = static_cast<char>(0xA3);
      *o++ = static_cast<char>(0x80 + c);
    } else if (c == '-') {
      *o++ = static_cast<char>(0xA3);
      *o++ = static_cast<char>(0xAD);
    } else {
      *o++ = ' ';
      *o++ = ' ';
    }
  }
  *o++ = 0;
  *o = 0;
}
}  // namespace

// Writes the magnitude only; the sign is dropped. out needs 2 * width + 2 bytes for the cells and
// two terminating zeros. For -42 in width 4 that is two blank cells, then 4 and 2. A number too
// long loses its last digits: 12345 in width 3 shows 123.
void FormatWideNumber(int n, int width, char* out) {
  if (width < 0) width = 0;
  if (width > 32) width = 32;
  char digits[48];
  // Widened before taking the magnitude, because the lowest int has no positive counterpart in
  // int.
  long long magnitude = std::llabs(static_cast<long long>(n));
  std::snprintf(digits, sizeof digits, "%*lld", width, magnitude);
  WideDigits(digits, width, out);
}

// Unlike FormatWideNumber this keeps the minus sign, which takes one of the eight cells. out needs
// 18 bytes.
void FormatWideNumber8(int n, char* out) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%8d", n);
  WideDigits(digits, 8, out);
}

void ChangeCase(char* text, int upper) {
  if (!text) return;
  for (char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Bytes from 0x80 up are skipped: both bytes of a KS X 1001 character lie there, and changing
    // one would turn it into another character.
    if (c < 0x80) *p = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
  }
}

// Takes digits only, so a sign or a space fails. On failure value is left unwritten.
int ParseDecimal(const char* text, int* value) {
  if (!text || !*text) return 0;
  long long v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    v = v * 10 + (*p - '0');
    // Checked after each digit, so v can't outgrow 64 bits however long the text is. 2147483647
    // passes and 2147483648 is refused.
    if (v > 0x7FFFFFFF) return 0;
  }
  *value = static_cast<int>(v);
  return 1;
}

char* ReplaceExtension(char* destination, const char* source, const char* oldExt, const char* newExt) {
  if (!destination || !source || !oldExt || !newExt) return nullptr;
  // destination must have room for all of source. The copy comes before the extension test, so
  // after a null answer caused by a mismatch destination still holds the unchanged name.
  std::strcpy(destination, source);
  char* dot = std::strrchr(destination, '.');
  if (!dot || std::strncmp(dot, oldExt, 4) != 0) return nullptr;
  // A shorter new extension brings its own terminator; a four-character one replaces four
  // characters and relies on the terminator already copied from source.
  std::memcpy(dot, newExt, std::strlen(newExt) < 4 ? std::strlen(newExt) + 1 : 4);
  return destination;
}

// ---------------------------------------------------------------- run-length decoders

namespace {

// Both decoders in units of T: a value followed by the same value is followed by a u16 count.
template <typename T>
int32_t UnpackRle(T* destination, const uint8_t* source, uint32_t n, uint32_t capacity, RunPastEnd past) {
  constexpr uint32_t kUnit = sizeof(T);
  constexpr uint32_t kPairLength = 2 + 2 / kUnit;  // the two values and the count, in units
  // An odd last byte of 16-bit data is not a whole unit and is ignored.
  const uint32_t units = n / kUnit;
  auto word = [source](uint32_t byte) { return static_cast<uint32_t>(source[byte] | (source[byte + 1] << 8)); };
  auto at = [&](uint32_t i) { return static_cast<T>(kUnit == 1 ? source[i] : word(2 * i)); };
  uint32_t in = 0, out = 0;
  while (in < units) {
    const T v = at(in);
    uint32_t count = 1;
    // The 8-bit stream 05 05 03 00 07 unpacks to 05 05 05 07: the equal pair announces the count
    // 3, which includes the pair itself, and the lone 07 stands for one value. A count of 0 writes
    // nothing.
    if (in + 1 < units && at(in + 1) == v) {
      if (in + kPairLength > units) return -1;  // a pair without its count
      count = word(kUnit * (in + 2));
      in += kPairLength;
    } else {
      in += 1;
    }
    // out never exceeds capacity, so the unsigned subtraction can't wrap; comparing this way also
    // avoids an overflowing out + count.
    if (count > capacity - out) {
      if (past == RunPastEnd::Refuse) return -1;
      count = capacity - out;
    }
    std::fill_n(destination + out, count, v);
    out += count;
  }
  return static_cast<int32_t>(out);
}

}  // namespace

int32_t UnpackRle8(uint8_t* destination, const uint8_t* source, uint32_t n, uint32_t capacity, RunPastEnd past) {
  return UnpackRle(destination, source, n, capacity, past);
}

int32_t UnpackRle16(uint16_t* destination, const uint8_t* source, uint32_t n, uint32_t capacity, RunPastEnd past) {
  return UnpackRle(destination, source, n, capacity, past);
}

// ---------------------------------------------------------------- integers

// In unsigned arithmetic, so that the lowest int answers itself instead of overflowing.
int IntAbs(int v) { return v < 0 ? static_cast<int>(0u - static_cast<unsigned>(v)) : v; }

// Wraps modulo 2 to the 32nd on overflow; an exponent of 0 or less gives 1.
uint32_t IntPower(uint32_t b, int e) {
  uint32_t r = 1;
  for (int i = 0; i < e; ++i) r *= b;
  return r;
}

// If lo is above hi the answer is hi, since that test comes last.
int Clamp(int v, int lo, int hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}

// C++ remainders take the sign of v, so a negative one is lifted by m: -1 with m = 192 gives 191.
// A modulus below 1 answers -1, which no valid result can be.
int WrapMod(int v, int m) {
  if (m < 1) return -1;
  int r = v % m;
  return r < 0 ? r + m : r;
}

// For v from 0 up the result climbs to m and falls back with period 2 * m: with m = 4 it runs 0 1
// 2 3 4 3 2 1.
int PingPong(int v, int m) {
  if (m <= 0) return 0;
  int r = v % (2 * m);
  return r < m ? r : 2 * m - r;
}

int Direction4(int x0, int y0, int x1, int y1) {
  int dx = x1 - x0, dy = y1 - y0;
  int ax = dx < 0 ? -dx : dx;
  // Has to precede the next test, which the zero vector would also pass and answer 0. Exact
  // diagonals go to 0 or 4, as both vertical tests include equality.
  if (dx == 0 && dy == 0) return 4;
  if (dy >= ax) return 0;
  if (dy <= -ax) return 4;
  int ay = dy < 0 ? -dy : dy;
  if (ay < -dx) return 2;
  return 6;
}

// The mouse direction's sector tests: the last that holds wins. Main directions reach to a
// slope of 1:2 either side of their axis and keep the borders; the zero vector gives 6.
int Direction8(int x0, int y0, int x1, int y1) {
  // For (10, 3) h is 5 and only the test for 6 holds; for (10, 10) only the one for 7. The order
  // of the tests matters, as the zero vector passes those for 0, 2, 4 and 6.
  int dx = x1 - x0, dy = y1 - y0, h = dx / 2;
  int d = 0;
  if (dy >= 2 * dx && dy >= -2 * dx) d = 0;
  if (dy < -2 * dx && dy > -h) d = 1;
  if (dy <= -h && dy >= h) d = 2;
  if (dy < h && dy > 2 * dx) d = 3;
  if (dy <= 2 * dx && dy <= -2 * dx) d = 4;
  if (dy > -2 * dx && dy < -h) d = 5;
  if (dy >= -h && dy <= h) d = 6;
  if (dy > h && dy < 2 * dx) d = 7;
  return d;
}

}  // namespace kt
