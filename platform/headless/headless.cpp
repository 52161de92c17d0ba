/*
 * Runs the platform layer without a screen, on a virtual clock and in memory, for tests and
 * scripted runs. One State object, reached through S(), holds the clock, the input, the injected
 * faults, the logs and the last frame. The functions in platform::headless set it up and inspect
 * it, and HeadlessBackend answers the platform services from it. An input script is parsed in full
 * first; PumpEvents then runs each line when the virtual clock reaches its time. That clock moves
 * only when the program sleeps or idles, or when a caller sets or advances it.
 */
#include "platform/headless/headless.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/cd_audio.h"
#include "platform/headless/headless_backend.h"
#include "platform/midi.h"
#include "platform/window.h"

namespace platform::headless {

namespace {

// Script times and the run limit count from this value, so script time 0 is clock time 0x00010000.
constexpr uint32_t kStartTime = 0x00010000;

// One parsed line of the input script. The meaning of a and b depends on the action: a key code, a
// mouse position, a control id and its value, an axis position or a button number.
struct ScriptLine {
  uint32_t at;
  std::string action;  // key, vk, char, mouse, capture, close, joy (text: x, y or button), launcher
  int a = 0, b = 0;
  bool down = false;
  std::string text;
  // The line's number in the script, for the message when a launcher line is ignored.
  int line = 0;
};

// The default values describe a run with no faults, no script and no time limit. Reset returns to
// them by assigning a new State.
struct State {
  uint32_t time = kStartTime;
  bool anotherInstance = false;
  bool developerStart = false;
  int desktopDepth = 16;
  PixelLayout layout = PixelLayout::Rgb565;
  int pitchPadding = 0;
  bool displayOpenFails = false;
  bool windowCreateFails = false;
  std::string windowTitle;
  bool windowFullScreen = false;
  bool settingsWriteFails = false;
  // Indexed by the operation's number; Ok means no fault is waiting for that operation.
  Result faults[5] = {Result::Ok, Result::Ok, Result::Ok, Result::Ok, Result::Ok};
  int faultDelays[5] = {};  // calls of the operation that pass before its fault answers
  bool restoreFails = false;
  // -1 means no limit. 0 is a real limit, under which not even one byte may be written.
  int64_t writeLimit = -1;
  bool refuseRename = false;
  std::vector<std::string> boxes;
  std::vector<MessageBoxKind> boxKinds;
  int frames = 0;
  // Pixels of the last shown frame, row after row without padding, in the layout set above.
  std::vector<uint16_t> lastFrame = std::vector<uint16_t>(640 * 480, 0);
  int frameWidth = 640, frameHeight = 480;
  InputState input;
  std::vector<ScriptLine> script;
  // The first script line that has not run yet. The lines before it are done.
  size_t scriptNext = 0;
  // 0 means the run has no time limit.
  uint32_t maxMs = 0;
  std::string captureDir;
};

// The state is built on first use and stays the same object from then on, so references handed out
// by Input or LastFrame still refer to it after a Reset.
State& S() {
  static State state;
  return state;
}

// Accepts a hexadecimal byte, with or without 0x: "1E" gives 30, while "100" is 256 and refused.
// The limit keeps the code inside the 256 values a script may name.
bool ParseHex(const std::string& s, int* v) {
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 16);
  if (s.empty() || *end || n < 0 || n > 255) return false;
  *v = static_cast<int>(n);
  return true;
}

bool ParseInt(const std::string& s, long lo, long hi, long* v) {
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 10);
  // The whole word must be a number within lo..hi, so "12ms" is refused because parsing stops at
  // the m. On failure *v is left as it was.
  if (s.empty() || *end || n < lo || n > hi) return false;
  *v = n;
  return true;
}

bool ParseUpDown(const std::string& s, bool* down) {
  // The comma expression stores the state and then returns true. Any other word leaves *down
  // untouched.
  if (s == "down") return *down = true, true;
  if (s == "up") return *down = false, true;
  return false;
}

// Carries out one script line by changing the polled input state, queueing an event, or both. The
// line has already been checked by ParseInputScript, so the indexes and button numbers are in
// range.
void RunLine(const ScriptLine& l) {
  State& s = S();
  if (l.action == "key") {
    s.input.keys[l.a] = l.down ? 0x80 : 0;
    // Only the press makes an event; a release shows in the key state alone.
    if (l.down) detail::QueueEvent({EventKind::KeyDown, static_cast<uint32_t>(l.a)});
  } else if (l.action == "vk") {
    s.input.vk[l.a] = l.down ? 0x80 : 0;
  } else if (l.action == "char") {
    // The detour through unsigned char keeps bytes from 0x80 up from turning into huge
    // sign-extended codes.
    detail::QueueEvent({EventKind::Char, static_cast<uint32_t>(static_cast<unsigned char>(l.text[0]))});
  } else if (l.action == "mouse") {
    s.input.mouseX = l.a;
    s.input.mouseY = l.b;
    // A mouse button is held in two places, its own flag and the virtual key table, and the two
    // must agree. The position has already moved, so a line with a button both moves and clicks.
    if (l.text == "left") s.input.mouseLeft = l.down, s.input.vk[0x01] = l.down ? 0x80 : 0;
    if (l.text == "right") s.input.mouseRight = l.down, s.input.vk[0x02] = l.down ? 0x80 : 0;
  } else if (l.action == "capture") {
    std::string dir = s.captureDir.empty() ? "." : s.captureDir;
    // Saves the frame shown most recently before this line ran. A failed capture is reported and
    // the run goes on.
    if (!SaveFramePng(dir + "/" + l.text))
      std::fprintf(stderr, "kestrel: capture %s could not be written\n", l.text.c_str());
  } else if (l.action == "close") {
    detail::QueueEvent({EventKind::Close, 0});
  } else if (l.action == "launcher") {
    // "go" presses the button with id 1; other launcher lines set control a to value b. The called
    // function prints why it refused, and the message below adds the script line.
    bool taken = l.text == "go" ? UserPressesButton(1) : UserChangesControl(l.a, l.b);
    if (!taken) std::fprintf(stderr, "kestrel: input script line %d: the launcher line was ignored\n", l.line);
  } else if (l.action == "joy") {
    if (l.text == "x") s.input.joyX = l.a;
    if (l.text == "y") s.input.joyY = l.a;
    // Button 3 becomes bit 1 << 2 = 4. For an axis line the bit is 0, so the button mask below
    // comes out unchanged.
    uint32_t bit = l.text == "button" ? 1u << (l.a - 1) : 0;
    s.input.joyButtons = l.down ? s.input.joyButtons | bit : s.input.joyButtons & ~bit;
  }
}

// A joystick line's axis value, -1000 (full left or up) .. 1000, as a position 0..65535.
int AxisPosition(long v) { return static_cast<int>(std::clamp(32767 + v * 32768 / 1000, 0L, 65535L)); }

}  // namespace

// Returns the headless platform to its starting state between tests: the clock, script, faults and
// logs go with the old State, while audio, music and window state have their own resets.
void Reset() {
  detail::ResetCdAudio();
  detail::ResetMidi();
  S() = State();
  detail::ResetWindowState();
}

void SetCaptureDir(const std::string& folder) { S().captureDir = folder; }
void SetMaxMs(uint32_t ms) { S().maxMs = ms; }

// Unset and empty variables are ignored. On a bad value it returns false with the reason, and the
// settings taken before that point stay in force.
bool ConfigureFromEnvironment(std::string* error) {
  if (const char* v = std::getenv("KT_MAX_MS"); v && *v) {
    long ms = 0;
    // The range starts at 1 because 0 would mean no limit.
    if (!ParseInt(v, 1, 0x7FFFFFFF, &ms)) {
      if (error) *error = std::string("KT_MAX_MS is not a number of milliseconds: \"") + v + "\"";
      return false;
    }
    SetMaxMs(static_cast<uint32_t>(ms));
  }
  if (const char* v = std::getenv("KT_CAPTURE_DIR"); v && *v) SetCaptureDir(v);
  if (const char* v = std::getenv("KT_INPUT_SCRIPT"); v && *v) return LoadInputScript(v, error);
  return true;
}

// Takes an absolute clock time, not the time since the start of the run that scripts use.
void SetTime(uint32_t ms) { S().time = ms; }
void AdvanceTime(uint32_t ms) { S().time += ms; }
void SetAnotherInstance(bool running) { S().anotherInstance = running; }
void SetDeveloperStart(bool held) { S().developerStart = held; }
void SetDesktopDepth(int bits) { S().desktopDepth = bits; }
void SetPixelLayout(PixelLayout layout) { S().layout = layout; }
void SetPitchPadding(int bytes) { S().pitchPadding = bytes; }
void FailDisplayOpen(bool fail) { S().displayOpenFails = fail; }
void FailWindowCreate(bool fail) { S().windowCreateFails = fail; }
void FailSettingsWrite(bool fail) { S().settingsWriteFails = fail; }
void InjectFault(FaultOp op, Result result) { InjectFaultAfter(op, result, 0); }
// Lets a number of calls of one operation through before the fault. With calls = 2, the first two
// succeed, the third returns result and the fourth succeeds again. A second injection for the same
// operation replaces the first.
void InjectFaultAfter(FaultOp op, Result result, int calls) {
  S().faults[static_cast<int>(op)] = result;
  S().faultDelays[static_cast<int>(op)] = calls < 0 ? 0 : calls;
}
void SetRestoreFails(bool fail) { S().restoreFails = fail; }
// Negative sizes become 0, because a stored -1 would mean no limit.
void FailNextWriteAfter(int64_t bytes) { S().writeLimit = bytes < 0 ? 0 : bytes; }
void RefuseNextRename() { S().refuseRename = true; }
void PushClose() { detail::QueueEvent({EventKind::Close, 0}); }
void PushChar(char c) { detail::QueueEvent({EventKind::Char, static_cast<unsigned char>(c)}); }

// Acts as the user changing a control of the open dialog. The form changes at once, but the
// dialog's procedure hears of it only when the queued event is taken from the message loop.
bool UserChangesControl(int id, int32_t value) {
  std::string why;
  if (detail::UserChangedControl(id, value, &why)) return true;
  std::fprintf(stderr, "kestrel: launcher: %s; change of %d to %d ignored\n", why.c_str(), id, value);
  return false;
}

bool UserPressesButton(int id) {
  std::string why;
  if (detail::UserPressedButton(id, &why)) return true;
  std::fprintf(stderr, "kestrel: launcher: %s; press of %d ignored\n", why.c_str(), id);
  return false;
}

void UserClosesDialog() { detail::UserClosedDialog(); }

// Each output may be null when the caller does not need it. Without an open dialog nothing is
// written and false is returned.
bool OpenDialogPlace(std::string* caption, int* x, int* y) {
  const detail::DialogForm* form = detail::OpenForm();
  if (!form) return false;
  if (caption) *caption = form->caption;
  if (x) *x = form->x;
  if (y) *y = form->y;
  return true;
}
const std::vector<std::string>& MessageBoxLog() { return S().boxes; }
const std::vector<MessageBoxKind>& MessageBoxKinds() { return S().boxKinds; }
// The two logs run in parallel, entry i of one belonging to entry i of the other, so they are
// cleared together.
void ClearMessageBoxLog() {
  S().boxes.clear();
  S().boxKinds.clear();
}
const std::string& WindowTitle() { return S().windowTitle; }
bool WindowFullScreen() { return S().windowFullScreen; }
bool TextInputEnabled() { return detail::TextInputEnabled(); }
int PresentedFrames() { return S().frames; }
const std::vector<uint16_t>& LastFrame() { return S().lastFrame; }
int CursorShowCount() { return detail::CursorCount(); }
InputState& Input() { return S().input; }

// Each pixel goes in low byte first, so the hash does not depend on the machine's byte order. The
// frame's size is not part of it.
uint64_t LastFrameHash() {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the pixels
  for (uint16_t p : S().lastFrame) {
    h = (h ^ (p & 0xFF)) * 1099511628211ull;
    h = (h ^ (p >> 8)) * 1099511628211ull;
  }
  return h;
}

bool SaveFramePng(const std::string& path) {
  State& s = S();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so the branch handles both a failed
  // setup and a failure while writing.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, s.frameWidth, s.frameHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(s.frameWidth) * 3);
  // Pixels are decoded with the layout set now, so a caller must not change the layout between
  // showing a frame and saving it.
  bool is565 = s.layout == PixelLayout::Rgb565;
  for (int y = 0; y < s.frameHeight; ++y) {
    for (int x = 0; x < s.frameWidth; ++x) {
      uint16_t p = s.lastFrame[static_cast<size_t>(y) * s.frameWidth + x];
      int r = is565 ? (p >> 11) & 31 : (p >> 10) & 31;
      int g = is565 ? (p >> 5) & 63 : (p >> 5) & 31;
      int b = p & 31;
      // Scales each channel so that its largest value becomes 255: a 5-bit 31 gives 255 and 16
      // gives 131. Green has 6 bits in the 565 layout, hence its own divisor of 63.
      row[x * 3 + 0] = static_cast<uint8_t>(r * 255 / 31);
      row[x * 3 + 1] = static_cast<uint8_t>(is565 ? g * 255 / 63 : g * 255 / 31);
      row[x * 3 + 2] = static_cast<uint8_t>(b * 255 / 31);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing writes out buffered data, so a full disk may only show here and has to count as a
  // failure.
  return std::fclose(f) == 0;
}

// Reads the whole script into a local list and installs it only when each line is valid, so an
// error leaves the previous script in place. The error names the first bad line.
bool ParseInputScript(const std::string& text, std::string* error) {
  State& s = S();
  std::vector<ScriptLine> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    // Scripts with Windows line ends leave a carriage return on each line, which would spoil the
    // check for a trailing space below.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Blank lines and lines starting with # are skipped, but they still count in the line numbers.
    if (w.empty() || w[0][0] == '#') continue;
    ScriptLine l;
    l.line = number;
    long at = 0;
    // Every line needs at least "at", a time and an action. The branches below match the action
    // together with its exact word count, so extra words make a line invalid.
    bool ok = w.size() >= 3 && w[0] == "at" && ParseInt(w[1], 0, 0x7FFFFFFF, &at);
    if (ok) {
      l.at = static_cast<uint32_t>(at);
      l.action = w[2];
      if ((l.action == "key" || l.action == "vk") && w.size() == 5) {
        ok = ParseHex(w[3], &l.a) && ParseUpDown(w[4], &l.down);
      } else if (l.action == "char" && w.size() == 4) {
        // A single byte stands for itself; the word "space" is the readable way to ask for a
        // blank.
        ok = w[3].size() == 1 || w[3] == "space";
        l.text = w[3] == "space" ? " " : w[3];
      } else if (l.action == "char" && w.size() == 3) {
        l.text = " ";  // "at T char" followed by a space
        // Splitting into words loses the blank, so the raw line is checked: "at 100 char " is
        // accepted, and without the trailing blank it is refused.
        ok = raw.size() > 0 && raw.back() == ' ';
      } else if (l.action == "mouse" && (w.size() == 5 || w.size() == 7)) {
        long x = 0, y = 0;
        ok = ParseInt(w[3], -32768, 32767, &x) && ParseInt(w[4], -32768, 32767, &y);
        l.a = static_cast<int>(x), l.b = static_cast<int>(y);
        if (ok && w.size() == 7) {
          l.text = w[5];
          ok = (l.text == "left" || l.text == "right") && ParseUpDown(w[6], &l.down);
        }
      } else if (l.action == "capture" && w.size() == 4) {
        // The name must be a plain file name, because RunLine appends it to the capture folder.
        ok = w[3].find('/') == std::string::npos && w[3] != "." && w[3] != "..";
        l.text = w[3];
      } else if (l.action == "close" && w.size() == 3) {
        ok = true;
      } else if (l.action == "launcher" && w.size() == 4 && w[3] == "go") {
        l.text = "go";
      } else if (l.action == "launcher" && w.size() == 5) {
        // a control of the launcher dialog and its value: an edit's integer, 1 or 0 for a box
        long id = 0, value = 0;
        // Ids start at 1, since 0 marks controls that cannot be addressed. Whether the control
        // exists and accepts the value is only known when the line runs.
        ok = ParseInt(w[3], 1, 0xFFFF, &id) && ParseInt(w[4], INT32_MIN, INT32_MAX, &value);
        l.a = static_cast<int>(id), l.b = static_cast<int>(value);
      } else if (l.action == "joy" && w.size() == 5 && (w[3] == "x" || w[3] == "y")) {
        long v = 0;
        ok = ParseInt(w[4], -1000, 1000, &v);
        l.text = w[3];
        // -1000 works out as -1 and is clamped to 0, 0 gives 32767 and 1000 gives 65535.
        l.a = AxisPosition(v);
      } else if (l.action == "joy" && w.size() == 6 && w[3] == "button") {
        long n = 0;
        ok = ParseInt(w[4], 1, 10, &n) && ParseUpDown(w[5], &l.down);
        l.text = w[3];
        l.a = static_cast<int>(n);
      } else {
        ok = false;
      }
    }
    if (!ok) {
      if (error) *error = "input script line " + std::to_string(number) + ": cannot read \"" + raw + "\"";
      return false;
    }
    lines.push_back(l);
  }
  // PumpEvents stops at the first line that is not due, so the lines must be in time order. The
  // stable sort keeps lines with equal times in the order they were written.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const ScriptLine& a, const ScriptLine& b) { return a.at < b.at; });
  // A script that uses the joystick makes one present from the start, before its first joy line
  // runs.
  for (const ScriptLine& l : lines)
    if (l.action == "joy") s.input.joystickPresent = true;
  s.script = std::move(lines);
  s.scriptNext = 0;
  return true;
}

bool LoadInputScript(const std::string& path, std::string* error) {
  struct stat st;
  std::ifstream f;
  // Only a regular file is opened. Opening a folder for reading can succeed on Linux, and it would
  // then pass as an empty script.
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) f.open(path);
  if (!f.is_open()) {
    if (error) *error = "input script " + path + " cannot be read";
    return false;
  }
  std::stringstream text;
  text << f.rdbuf();
  return ParseInputScript(text.str(), error);
}

}  // namespace platform::headless

namespace platform::detail {

using platform::headless::S;

bool HeadlessBackend::AnotherInstance() { return S().anotherInstance; }

// True when a test asked for it, or when the variable's value begins with 1.
bool HeadlessBackend::DeveloperStart() {
  if (S().developerStart) return true;
  const char* v = std::getenv("KT_DEVELOPER_START");
  return v && v[0] == '1';
}

int HeadlessBackend::DesktopDepth() { return S().desktopDepth; }

bool HeadlessBackend::CreateWindow(const std::string& titleUtf8, int, int) {
  if (S().windowCreateFails) return false;
  S().windowTitle = titleUtf8;
  return true;
}

void HeadlessBackend::ShowWindow() {}
void HeadlessBackend::SetWindowMode(bool fullScreen) { S().windowFullScreen = fullScreen; }
void HeadlessBackend::DestroyWindow() {}
void HeadlessBackend::EnableTextInput(bool) {}  // the window service keeps the state
void HeadlessBackend::ShowCursor(bool) {}        // and the counter

// Runs the script lines that are due and ends a run that reaches KT_MAX_MS with code 3.
void HeadlessBackend::PumpEvents() {
  auto& s = S();
  // Unsigned subtraction gives the right elapsed time even after the clock has wrapped past 2^32.
  uint32_t elapsed = s.time - platform::headless::kStartTime;
  // A line at 500 runs once the clock reaches 0x000101F4. The index moves on before the line runs,
  // and after a long sleep all the lines that came due run in this one call.
  while (s.scriptNext < s.script.size() && s.script[s.scriptNext].at <= elapsed)
    platform::headless::RunLine(s.script[s.scriptNext++]);
  if (s.maxMs && elapsed >= s.maxMs) {
    // Clearing the limit makes the quit request happen once, even if events are pumped again
    // afterwards.
    s.maxMs = 0;
    PostQuit(3);
  }
}

// Each idle turn costs one virtual millisecond, so a loop that only waits still makes the clock
// and the script advance.
void HeadlessBackend::Idle() { S().time += 1; }

// Logged for tests (the window service has printed it, as for every box).
void HeadlessBackend::ShowMessageBox(MessageBoxKind kind, const std::string& textUtf8,
                                     const std::string& captionUtf8) {
  // An entry reads caption|text, and its kind goes to the same position in the other log.
  S().boxes.push_back(captionUtf8 + "|" + textUtf8);
  S().boxKinds.push_back(kind);
}

PixelLayout HeadlessBackend::Layout() { return S().layout; }
int HeadlessBackend::PitchPadding() { return S().pitchPadding; }

// Keeps a packed copy of the frame: each row's pitch padding is left out, so pixel (x, y) is at y
// * width + x. The caller may reuse its pixels afterwards.
void HeadlessBackend::ShowFrame(const uint16_t* pixels, int pitchBytes, int width, int height) {
  auto& s = S();
  s.frameWidth = width;
  s.frameHeight = height;
  s.lastFrame.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    std::memcpy(&s.lastFrame[static_cast<size_t>(y) * width],
                reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitchBytes, width * 2);
  ++s.frames;
}

uint32_t HeadlessBackend::TimeMs() { return S().time; }
// Returns at once after moving the clock. Script lines that fall within the sleep run at the next
// PumpEvents.
void HeadlessBackend::Sleep(uint32_t ms) { S().time += ms; }
bool HeadlessBackend::InlineEventThreads() { return true; }
bool HeadlessBackend::DisplayOpenFails() { return S().displayOpenFails; }

Result HeadlessBackend::TakeDisplayFault(DisplayOp op) {
  int i = static_cast<int>(op);
  if (i < 0 || i >= 5) return Result::Ok;
  // The delay only counts down while a fault is waiting, and each call that uses it up reports
  // success.
  if (S().faults[i] != Result::Ok && S().faultDelays[i] > 0) {
    --S().faultDelays[i];
    return Result::Ok;
  }
  Result r = S().faults[i];
  // A fault answers once and is then cleared, so the caller's retry goes through.
  S().faults[i] = Result::Ok;
  return r;
}

bool HeadlessBackend::RestoreFails() { return S().restoreFails; }
bool HeadlessBackend::SettingsWriteFails() { return S().settingsWriteFails; }

// Hands the limit over and removes it, so it applies to a single write.
int64_t HeadlessBackend::TakeWriteLimit() {
  int64_t n = S().writeLimit;
  S().writeLimit = -1;
  return n;
}

// Like the write limit, the refusal is used up by the first rename that asks.
bool HeadlessBackend::TakeRenameRefusal() {
  bool refuse = S().refuseRename;
  S().refuseRename = false;
  return refuse;
}

}  // namespace platform::detail
