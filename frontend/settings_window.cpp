/*
 * Runs and draws a modal window as a small state machine: RunSettingsWindow goes from set-up to
 * the animation and row editing, if asked into the choice of a key or pad layout, and at last to
 * closing. Editing touches the record inside SystemWindow; the live SettingsBlock changes when OK
 * calls CopyBack, and ApplySettings follows. One entry number serves as cursor, mouse region
 * index, help text key and case in EditSettings, so these must stay in step. Drawing also changes
 * state: it takes the panel snapshots and clears the redraw flag that editing waits for.
 */
#include "frontend/settings_window.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "engine/blit.h"
#include "engine/draw_image.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "frontend/scene.h"
#include "frontend/title_windows.h"
#include "game/game_mode.h"
#include "game/message.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"

namespace kt {

namespace {

constexpr int kFrameSlot = 30;   // "win.bmp"
constexpr int kLabelSlot = 10;   // "config00.bmp": caption, labels, buttons
constexpr int kLayoutSlot = 11;  // "config01.bmp": function names, headings, key and button pictures
constexpr int kLabelLit = 128, kLabelDim = 64;

struct Area {
  int x, y, w, h;
};
// Caption, choices and help text, in this order. The coordinates in the draw functions are
// absolute, so moving a panel means moving its labels and mouse regions too.
constexpr Area kPanels[3] = {{240, 24, 160, 40}, {120, 72, 400, 266}, {40, 348, 560, 108}};
// How far each panel is pushed down at an ease of 144. The tops then stand at 24 + 456 = 480, 72 +
// 408 = 480 and 348 + 156 = 504, below the 480 visible rows; at ease 0 they are in place.
constexpr int kPanelRise[3] = {456, 408, 156};

// Page-1 regions by entry; w 0 where the entry does not exist.
constexpr Area kEntryAreas[27] = {
    {304, 84, 48, 24},  {424, 84, 52, 24},  {},                 {280, 108, 72, 24}, {364, 108, 72, 24},
    {448, 108, 48, 24}, {280, 132, 48, 24}, {364, 132, 48, 24}, {448, 132, 48, 24}, {280, 156, 48, 24},
    {364, 156, 48, 24}, {448, 156, 48, 24}, {304, 180, 48, 24}, {424, 180, 52, 24}, {},
    {304, 204, 48, 24}, {424, 204, 52, 24}, {},                 {280, 228, 96, 24}, {400, 228, 96, 24},
    {},                 {280, 252, 96, 24}, {280, 276, 96, 24}, {},                 {150, 300, 96, 24},
    {290, 300, 48, 24}, {400, 300, 96, 24},
};
constexpr Area kLayoutAreas[kLayoutCount] = {{176, 300, 96, 24}, {272, 300, 96, 24}, {368, 300, 96, 24}};

// Row 1's stored values by column, and the stored value of each two-choice column.
constexpr uint32_t kFrameSkipByColumn[3] = {2, 1, 0};

// The first seven texts belong to rows 0-6, the next two to the layout entries and the last three
// to entries 24-26; HelpText depends on this order.
const char* const kHelpTexts[12] = {
    "화면전환　등　연출의　일부를　ＯＮ／ＯＦＦ할　수　있습니다．",
    "프레임　처리에　의해　의사적으로　속도를　빠르게　할　수　있습니다．\n단，애니메이션이　제대로　재생되지　않으므로　속도에　문제가　없는　한　<c3『보통』>으로　고정해　주십시오．",
    "메시지를　표시　속도를　변경합니다．",
    "조이패드·키보드　등으로　커서를　조작할　때의　대기시간을　변경합니다．",
    "이벤트　등　음성재생을　ＯＮ／ＯＦＦ할　수　있습니다．",
    "ＢＧＭ을　ＯＮ／ＯＦＦ할　수　있습니다．",
    "<c3『마우스·키보드　ＭＯＤＥ』>와　\n<c3『조이패드　ＭＯＤＥ』>를　전환합니다．\n<c2※주의><c3『조이패드　ＭＯＤＥ』>에서는　게임　중　마우스를　사용할　수　없습니다．",
    "키보드　키의　할당을　변경할　수　있습니다．",
    "조이패드　버튼의　할당을　변경할　수　있습니다．",
    "모든　정보를　초기설정으로　되돌립니다．",
    "정보를　변경하고　돌아갑니다．",
    "정보를　변경하지　않고　돌아갑니다．",
};
const char* const kKeyLayoutHelp[kLayoutCount] = {
    "표준　키보드　배치입니다．",
    "왼손잡이용　키보드　배치입니다．\n키패드에　버튼，<c3ＷＡＳＺ키>에　이동이　할당되었습니다．",
    "조이패드와　같은　배치입니다．",
};
const char* const kPadLayoutHelp[kLayoutCount] = {
    "표준　버튼　배치입니다．",
    "표준의　반대로　배치되었습니다．",
    "４개의　버튼패드　조작도　지장이　없도록　배치되었습니다．",
};

SystemWindowRecord& W() { return SystemWindow; }
SettingsBlockRecord& Copy() { return SystemWindow.settings; }

// KeyMode 3 is keyboard and mouse; EditSettings stores 1 for the pad. This reads the edited copy,
// so the layout entries switch over before OK is chosen.
bool KeyboardCopy() { return Copy().KeyMode == 3; }

// The pointer follows the cursor, and the cursor the pointer, on the title or with the mouse in use.
bool PointerInUse() { return GetGameMode() == 2 || SettingsBlock.KeyMode == 3; }

// The 64-bit argument keeps unsigned settings from wrapping: a FrameSkip of 3 gives 2 - 3 = -1 and
// ends as column 0, while a huge stored value stays positive and ends at hi.
int Clamp(int64_t v, int lo, int hi) { return static_cast<int>(std::clamp<int64_t>(v, lo, hi)); }

// Two-choice rows end at column 1. Row 7 also has two entries, but EditSettings picks its column
// by the control mode and does not ask here.
int LastColumn(int row) { return row == 0 || row == 4 || row == 5 || row == 6 ? 1 : 2; }

// The column that shows the copy's value on a row.
int ValueColumn(int row) {
  const SettingsBlockRecord& s = Copy();
  switch (row) {
    case 0: return Clamp(s.EffectSkip, 0, 1);
    // The inverse of kFrameSkipByColumn: a stored 2 is column 0 and a stored 0 is column 2. Both
    // must change together.
    case 1: return Clamp(2 - static_cast<int64_t>(s.FrameSkip), 0, 2);
    case 2: return Clamp(s.MessageWait, 0, 2);
    case 3: return Clamp(s.KeyWait, 0, 2);
    case 4: return Clamp(1 - static_cast<int64_t>(s.VoiceSwitch), 0, 1);
    case 5: return Clamp(1 - static_cast<int64_t>(s.MusicSwitch), 0, 1);
    // Row 7 follows the control mode like row 6, so the cursor lands on the layout entry that can
    // be opened: 21 for the keyboard, 22 for the pad.
    case 6:
    case 7: return KeyboardCopy() ? 0 : 1;
    // Row 8 has no stored value; the cursor enters it on column 2, which is Cancel.
    default: return 2;
  }
}

// Only the copy is reset, so the player sees the defaults at once but can still drop them with
// Cancel.
void StoreDefaults() {
  SettingsBlockRecord& s = Copy();
  s.EffectSkip = 0;
  s.FrameSkip = 0;
  s.MessageWait = 1;
  s.KeyWait = 1;
  s.VoiceSwitch = 1;
  s.MusicSwitch = 1;
  s.KeyMode = 3;
  s.KeyConfig = 0;
  s.PadConfig = 0;
}

// Copies field by field. A setting newly added to this window must be listed here as well as in
// StoreDefaults, or OK would not keep it.
void CopyBack() {
  const SettingsBlockRecord& s = Copy();
  SettingsBlock.MessageWait = s.MessageWait;
  SettingsBlock.KeyWait = s.KeyWait;
  SettingsBlock.EffectSkip = s.EffectSkip;
  SettingsBlock.FrameSkip = s.FrameSkip;
  SettingsBlock.KeyConfig = s.KeyConfig;
  SettingsBlock.PadConfig = s.PadConfig;
  SettingsBlock.VoiceSwitch = s.VoiceSwitch;
  SettingsBlock.MusicSwitch = s.MusicSwitch;
  SettingsBlock.KeyMode = s.KeyMode;
}

// Layout numbers index tables of three and pick label rows when drawing, so a stored 3 or more
// becomes 0 before it is used. The value is unsigned, so no lower check is needed.
uint32_t ClampLayout(uint32_t v, const char* name) {
  if (v < kLayoutCount) return v;
  ErrorPrint("settings window: %s %u replaced by 0\n", name, v);
  return 0;
}

void Setup() {
  SystemWindowRecord& w = W();
  SetMouseRegionPage(1);
  w.frame = 0;
  w.decidedAt = 0;
  w.redraw = 0;
  w.windowStep = 1;
  w.layoutCursor = -1;
  // The copy is taken before the clamps, which correct only the copy; an out-of-range value in the
  // live block stays until OK.
  w.settings = SettingsBlock;
  w.settings.KeyConfig = ClampLayout(w.settings.KeyConfig, "KeyConfig");
  w.settings.PadConfig = ClampLayout(w.settings.PadConfig, "PadConfig");
  for (int n = 0; n < 3; ++n) SetSystemPanel(n, kPanels[n].x, kPanels[n].y, kPanels[n].w, kPanels[n].h);
  SetSettingsHotZones();
  LoadScenePicture("win.bmp", kFrameSlot);
  LoadScenePicture("config00.bmp", kLabelSlot);
  LoadScenePicture("config01.bmp", kLayoutSlot);
  SetScenePictureParams(kLayoutSlot, 1, 240, 24);
}

// Relies on windowCursor staying on entry 21 or 22 during the layout choice; ChooseLayout moves
// layoutCursor only. The result is a reference, so assigning to it edits the copy.
uint32_t& EditedLayout() { return W().windowCursor == kPadLayoutEntry ? Copy().PadConfig : Copy().KeyConfig; }

void MovePointer(int page, int index) {
  if (PointerInUse()) MoveCursorToRegion(page, index);
}

// Page 1 has to be active again before the pointer is moved to one of its regions, since
// EditSettings reads the hover region from then on.
void LeaveLayoutChoice() {
  SystemWindowRecord& w = W();
  w.windowStep = 1;
  SetMouseRegionPage(1);
  if (IsAnyButtonPressed()) MovePointer(1, w.windowCursor);
}

void ChooseLayout() {
  SystemWindowRecord& w = W();
  const int before = w.layoutCursor;
  bool moved = true;
  // A step from no layout (-1) goes to (-1 - 1) mod 3 or (-1 + 1) mod 3.
  if (PressedInput.field[kInputLeft])
    w.layoutCursor = static_cast<int16_t>(WrapMod(before - 1, kLayoutCount));
  else if (PressedInput.field[kInputRight])
    w.layoutCursor = static_cast<int16_t>(WrapMod(before + 1, kLayoutCount));
  else
    moved = false;
  // A key step takes the pointer along; otherwise the hover test of the next frame would pull the
  // cursor back to where the mouse rests. Without a key step the hover decides, and -1 means no
  // layout is pointed at.
  if (moved)
    MovePointer(2, w.layoutCursor);
  else if (PointerInUse())
    w.layoutCursor = static_cast<int16_t>(GetHoverRegion(-1));
  if (w.layoutCursor != before) PlaySe("147");
  // The range test matters because the hover can leave the cursor at -1, which must not be stored
  // as a layout. Decide is then ignored and the window stays in this step.
  if (IsDecidePressed() && w.layoutCursor >= 0 && w.layoutCursor < kLayoutCount) {
    PlaySe("148");
    EditedLayout() = static_cast<uint32_t>(w.layoutCursor);
    LeaveLayoutChoice();
  } else if (IsCancelPressed()) {
    PlaySe("149");
    LeaveLayoutChoice();
  }
}

void Close() {
  CloseSystemWindow();
  ClearMouseRegionPage(2);
  FreeScenePicture(kFrameSlot);
  FreeScenePicture(kLabelSlot);
  FreeScenePicture(kLayoutSlot);
}

}  // namespace

// The region index equals the entry or layout number, so a GetHoverRegion result can be stored as
// the cursor without translation. Entries of width 0 get no region and cannot be hovered.
void SetSettingsHotZones() {
  for (int e = 0; e < 27; ++e) {
    const Area& a = kEntryAreas[e];
    if (a.w) SetMouseRegion(1, e, a.x, a.y, a.w, a.h, 1);
  }
  for (int k = 0; k < kLayoutCount; ++k)
    SetMouseRegion(2, k, kLayoutAreas[k].x, kLayoutAreas[k].y, kLayoutAreas[k].w, kLayoutAreas[k].h, 1);
}

int RunSettingsWindow() {
  SystemWindowRecord& w = W();
  if (!w.active || SceneState.step != kSettingsStep) return -1;
  ++SceneState.stepFrames;
  switch (w.windowStep) {
    case 0: Setup(); return -1;
    case 1:
      // A true answer means the closing animation has ended. The pictures are freed one call
      // later, in step 3, and that call returns 0.
      if (StepSystemWindowAnimation(true)) {
        w.windowStep = 3;
        return -1;
      }
      // EditSettings is not called at all until the frame count passes 8 and the panel snapshots
      // are taken, nor after a decision. The frame is then at least 9, so decidedAt can use 0 for
      // undecided.
      if (!w.decidedAt && w.frame > 8 && !w.redraw && EditSettings() == 1) w.decidedAt = w.frame;
      return -1;
    case 2: ChooseLayout(); return -1;
    default: Close(); return 0;
  }
}

int EditSettings() {
  SystemWindowRecord& w = W();
  SettingsBlockRecord& s = Copy();
  const int before = w.windowCursor;
  // With no entry selected (-1) the keys start from row 0, column 0, so Down leads to row 1.
  int row = before >= 0 ? before / 3 : 0;
  int column = before >= 0 ? before % 3 : 0;
  bool moved = false;
  if (PressedInput.field[kInputUp] || PressedInput.field[kInputDown]) {
    // Rows stop at 0 and 8 without wrapping, and Up wins when both keys are reported. The new
    // column is the one showing the stored value: from row 0 down with FrameSkip 0 gives row 1,
    // column 2, entry 5.
    row = PressedInput.field[kInputUp] ? std::max(row - 1, 0) : std::min(row + 1, 8);
    column = ValueColumn(row);
    moved = true;
  } else if (PressedInput.field[kInputLeft] || PressedInput.field[kInputRight]) {
    column = row == 7 ? ValueColumn(7) : std::clamp(column + (PressedInput.field[kInputLeft] ? -1 : 1), 0, LastColumn(row));
    moved = true;
  }
  if (moved) {
    w.windowCursor = static_cast<int16_t>(row * 3 + column);
    MovePointer(1, w.windowCursor);
  } else if (PointerInUse()) {
    w.windowCursor = static_cast<int16_t>(GetHoverRegion(-1));
  }
  // Input starts at frame 9, but cursor sounds start at frame 11, so the first hover under the
  // opening window makes no noise.
  if (w.frame > 10 && w.windowCursor != before) PlaySe("147");

  int entry = -1;
  if (IsDecidePressed()) {
    entry = w.windowCursor;
    PlaySe("148");
  } else if (IsCancelPressed()) {
    // The cancel button acts as entry 26 wherever the cursor stands, and shares its case below.
    entry = kCancelEntry;
  }
  switch (entry) {
    case 0:
    case 1: s.EffectSkip = static_cast<uint32_t>(entry); break;
    case 3:
    case 4:
    case 5: s.FrameSkip = kFrameSkipByColumn[entry - 3]; break;
    case 6:
    case 7:
    case 8: s.MessageWait = static_cast<uint32_t>(entry - 6); break;
    case 9:
    case 10:
    case 11: s.KeyWait = static_cast<uint32_t>(entry - 9); break;
    case 12:
    case 13: s.VoiceSwitch = entry == 12 ? 1 : 0; break;
    case 15:
    case 16: s.MusicSwitch = entry == 15 ? 1 : 0; break;
    case 18:
    case 19: s.KeyMode = entry == 18 ? 3 : 1; break;
    case kKeyLayoutEntry:
    case kPadLayoutEntry:
      // True for the keyboard entry in keyboard mode and for the pad entry in pad mode; the entry
      // of the inactive device does nothing.
      if ((entry == kKeyLayoutEntry) == KeyboardCopy()) {
        w.windowStep = 2;
        w.layoutCursor = static_cast<int16_t>(EditedLayout());
        SetMouseRegionPage(2);
      }
      break;
    case kDefaultsEntry: StoreDefaults(); break;
    case kOkEntry: {
      PointerBackToTitleItem();
      // Must be read before CopyBack overwrites the live switch, as it tells music turned on now
      // from music that was already on.
      const bool musicWasOff = !SettingsBlock.MusicSwitch;
      CopyBack();
      // Has to follow CopyBack, so that the live block already holds the new values when they are
      // applied.
      ApplySettings();
      // The replay of ApplySettings needs a current piece: music switched back on starts the
      // remembered one.
      if (musicWasOff && SettingsBlock.MusicSwitch && BgmState.current == -1 && BgmState.remembered >= 0)
        PlayBgm(BgmState.remembered, 1, 240, 0);
      return 1;
    }
    case kCancelEntry:
      PointerBackToTitleItem();
      PlaySe("149");
      return 1;
    default: break;
  }
  return 0;
}

// Layout pictures: the keyboard's four direction keys share row 0, the pad's stick is one
// picture; buttons 1-4 and 6 have a row each and buttons 7 and 8 share row 6. Each function has
// a cell per layout: keyboard cells 32x24 from x 240, pad cells 48x24 from x 336.
namespace {
// Index i splits into function i / 3 and layout i % 3. Keyboard entry 13 is function 4, layout 1:
// button 0, row 1, x 240 + 32 = 272, y 96. Pad entry 23 is function 7, layout 2: button 6, capped
// to row 6, x 336 + 96 = 432, y 168.
template <size_t N>
constexpr std::array<LayoutPicture, N> LayoutTable(int firstButton, int originX, int cellW) {
  std::array<LayoutPicture, N> t{};
  for (size_t i = 0; i < N; ++i) {
    const int f = static_cast<int>(i / kLayoutCount), layout = static_cast<int>(i % kLayoutCount);
    const int button = f - firstButton;  // 0-6 for buttons 1-4, 6, 7, 8
    const int row = button < 0 ? 0 : std::min(button + 1, 6);
    t[i] = {static_cast<int16_t>(row), static_cast<int16_t>(originX + cellW * layout), static_cast<int16_t>(24 * f),
            static_cast<int16_t>(cellW), 24};
  }
  return t;
}
}  // namespace

const std::array<LayoutPicture, kKeyFunctionCount * kLayoutCount> kKeyLayoutPictures =
    LayoutTable<kKeyFunctionCount * kLayoutCount>(4, 240, 32);
const std::array<LayoutPicture, kPadFunctionCount * kLayoutCount> kPadLayoutPictures =
    LayoutTable<kPadFunctionCount * kLayoutCount>(1, 336, 48);

namespace {

void Label(uint16_t* px, int x, int y, int sx, int sy, int w, bool lit) {
  DrawScenePictureRect(px, x, y, sx, sy, w, 24, kLabelSlot, 0, 0, lit ? kLabelLit : kLabelDim, 32, 0);
}
void EntryLabel(uint16_t* px, int entry, int sx, int sy, int w, bool lit) {
  Label(px, kEntryAreas[entry].x, kEntryAreas[entry].y, sx, sy, w, lit);
}

void DrawRows(uint16_t* px) {
  const SettingsBlockRecord& s = Copy();
  for (int k = 0; k < 8; ++k) Label(px, 128, 84 + 24 * k, 0, 24 * k, 144, true);
  // firstValue is the setting that lights the left choice; its opposite lights the right one.
  // VoiceSwitch 1 lights entry 12 and 0 lights entry 13, matching what EditSettings stores.
  const struct {
    int entry;
    uint32_t value, firstValue;
  } twoChoice[3] = {{0, s.EffectSkip, 0}, {12, s.VoiceSwitch, 1}, {15, s.MusicSwitch, 1}};
  for (const auto& t : twoChoice) {
    EntryLabel(px, t.entry, 240, 120, 48, t.value == t.firstValue);
    EntryLabel(px, t.entry + 1, 236, 144, 52, t.value == 1 - t.firstValue);
  }
  EntryLabel(px, 3, 144, 24, 72, s.FrameSkip == 2);
  EntryLabel(px, 4, 216, 24, 72, s.FrameSkip == 1);
  EntryLabel(px, 5, 240, 72, 48, s.FrameSkip == 0);
  for (uint32_t c = 0; c < 3; ++c) {
    EntryLabel(px, 6 + static_cast<int>(c), 240, 48 + 24 * static_cast<int>(c), 48, s.MessageWait == c);
    EntryLabel(px, 9 + static_cast<int>(c), 240, 48 + 24 * static_cast<int>(c), 48, s.KeyWait == c);
  }
  const bool keyboard = s.KeyMode == 3, pad = s.KeyMode == 1;
  EntryLabel(px, 18, 144, 48, 96, keyboard);
  EntryLabel(px, 19, 144, 96, 96, pad);
  Label(px, 280, 252, 144, 72, 96, keyboard);
  // The layout's name is cut at y 120, 144 or 168; the clamp in Setup keeps the number within
  // these three rows.
  Label(px, 400, 252, 144, 120 + 24 * static_cast<int>(s.KeyConfig), 94, keyboard);
  Label(px, 280, 276, 144, 96, 96, pad);
  Label(px, 400, 276, 144, 120 + 24 * static_cast<int>(s.PadConfig), 94, pad);
  Label(px, 156, 300, 0, 192, 96, true);
  Label(px, 290, 300, 144, 192, 48, true);
  Label(px, 400, 300, 192, 192, 96, true);
}

// Entries 0-20 share one text per row, so entry 16 gives text 5; entry 25 gives 9 + 25 - 24 = 10.
// With no entry the null result makes DrawHelp draw nothing.
const char* HelpText(int entry) {
  if (entry >= 0 && entry < kKeyLayoutEntry) return kHelpTexts[entry / 3];
  switch (entry) {
    case kKeyLayoutEntry: return kHelpTexts[7];
    case kPadLayoutEntry: return kHelpTexts[8];
    case kDefaultsEntry:
    case kOkEntry:
    case kCancelEntry: return kHelpTexts[9 + entry - kDefaultsEntry];
    default: return nullptr;
  }
}

void DrawHelp(uint16_t* px, const char* text) {
  if (!text) return;
  SetTextColour(0);
  DrawTaggedText(px, 48, 356, 640, 480, text, 27);
}

void DrawLayoutChoice(uint16_t* px) {
  const SystemWindowRecord& w = W();
  const bool pad = w.windowCursor == kPadLayoutEntry;
  const int current = static_cast<int>(pad ? Copy().PadConfig : Copy().KeyConfig);
  // Previews the layout under the cursor, or the stored one while the cursor is on none, so the
  // tables are never indexed with -1.
  const int layout = w.layoutCursor >= 0 && w.layoutCursor < kLayoutCount ? w.layoutCursor : current;
  DrawScenePictureRect(px, 234, 80, 0, pad ? 216 : 192, 240, 24, kLayoutSlot, 0, 0, kLabelLit, 32, 0);
  for (int k = 0; k < 7; ++k)
    DrawScenePictureRect(px, 136, 107 + 24 * k, 0, 24 * k, 240, 24, kLayoutSlot, 0, 0, kLabelLit, 32, 0);
  // Pictures of one row stand right to left from x 388, the row's last function rightmost.
  int right[7];
  std::fill(std::begin(right), std::end(right), 388);
  const LayoutPicture* table = pad ? kPadLayoutPictures.data() : kKeyLayoutPictures.data();
  // Going backwards lets each picture take the space left of the previous one. On the pad's row 6,
  // function 7 starts at 388 - 48 = 340, and after a gap of 4 function 6 starts at 288.
  for (int f = (pad ? kPadFunctionCount : kKeyFunctionCount) - 1; f >= 0; --f) {
    const LayoutPicture& p = table[f * kLayoutCount + layout];
    right[p.row] -= p.w;
    DrawScenePictureRect(px, right[p.row], 107 + 24 * p.row, p.x, p.y, p.w, p.h, kLayoutSlot, 0, 0, kLabelLit, 32, 0);
    right[p.row] -= 4;
  }
  // The lit name is the stored layout, not the previewed one; the cursor frame marks the latter.
  for (int k = 0; k < kLayoutCount; ++k) Label(px, 184 + 96 * k, 300, 144, 120 + 24 * k, 84, k == current);
  DrawHelp(px, (pad ? kPadLayoutHelp : kKeyLayoutHelp)[layout]);
  DrawSystemCursorFrame(px, 2, w.layoutCursor);
}

bool EntryEnabled(int entry) {
  if (entry == kKeyLayoutEntry) return KeyboardCopy();
  if (entry == kPadLayoutEntry) return !KeyboardCopy();
  return entry >= 0;
}

}  // namespace

void DrawSettingsWindow(uint16_t* pixels) {
  SystemWindowRecord& w = W();
  if (!w.active || SceneState.step != kSettingsStep) return;
  // Step 0 has no pictures loaded yet and step 3 is about to free them, so nothing is drawn in
  // either.
  if (w.windowStep != 1 && w.windowStep != 2) return;
  if (w.windowStep == 1 && GetSystemWindowAnimLeft() > 0) {
    const int ease = kWindowEase[SystemWindowSlide()];
    for (int n = 0; n < 3; ++n) {
      const SystemPanel& p = w.panels[n];
      // While sliding, the boxes are empty. At ease 72 the middle panel is pushed down by 72 * 408
      // / 144 = 204 and its top is at 276.
      DrawSystemBox(pixels, p.x, p.y + ease * kPanelRise[n] / 144, p.width, p.height);
    }
    // Copies the panels back from the screen at their resting places, directly after the boxes
    // were drawn and before any label covers them. Clearing the flag lets EditSettings start.
    if (w.redraw) {
      w.redraw = 0;
      for (SystemPanel& p : w.panels)
        if (p.width > 0)
          DrawScreenToImage16(&p.snapshot, 0, 0, pixels, p.x, p.y, p.width, p.height, kBlitOpaque, 0, 128, nullptr);
    }
    return;
  }
  // The snapshots replace the whole panel area each frame, which wipes the labels and cursor frame
  // of the frame before.
  for (int n = 0; n < 3; ++n) {
    const SystemPanel& p = w.panels[n];
    DrawImage16ToScreen(pixels, p.x, p.y, &p.snapshot, 0, 0, p.width, p.height, kBlitOpaque, 0, 128, nullptr);
  }
  DrawScenePictureRect(pixels, 248, 32, 144, 0, 144, 24, kLabelSlot, 0, 0, kLabelLit, 32, 0);
  if (w.windowStep == 2) {
    DrawLayoutChoice(pixels);
    return;
  }
  DrawRows(pixels);
  DrawHelp(pixels, HelpText(w.windowCursor));
  if (EntryEnabled(w.windowCursor)) DrawSystemCursorFrame(pixels, 1, w.windowCursor);
}

void DrawSettingsWindowInGame(Surface* surface) {
  if (!SystemWindow.active || SceneState.step != kSettingsStep || !surface) return;
  DrawOnSurface(surface, false, [](uint16_t* pixels, int pitch, int height) {
    // DrawSettingsWindow assumes rows of exactly 640 pixels, so only such a surface is drawn
    // directly; extra height does no harm.
    if (pitch == 640 && height >= 480) {
      DrawSettingsWindow(pixels);
      return;
    }
    if (pitch < 640 || height < 480) {
      ErrorPrint("DrawSettingsWindowInGame: a %dx%d surface is not drawn\n", pitch, height);
      return;
    }
    // A padded surface: drawn through a 640x480 copy.
    static std::vector<uint16_t> work(640 * 480);
    // The current screen is copied in first because the window covers only part of it. Just 640
    // pixels of each row go back, leaving the padding alone. The buffer is static and shared by
    // all calls, so they must not overlap.
    for (int y = 0; y < 480; ++y) std::copy_n(pixels + static_cast<size_t>(y) * pitch, 640, work.data() + y * 640);
    DrawSettingsWindow(work.data());
    for (int y = 0; y < 480; ++y) std::copy_n(work.data() + y * 640, 640, pixels + static_cast<size_t>(y) * pitch);
  });
}

}  // namespace kt
