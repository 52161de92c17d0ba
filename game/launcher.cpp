/*
 * Runs a dialog that picks where the game starts and with which characters, then applies the
 * choice. OpenDebugDialog lays out the form and creates the window; its messages come to
 * DebugDialogProc, which fills the controls on Init, records edits on Change and hands GO to Go.
 * DebugControls mirrors the values, and the settings are gathered from that mirror, not from the
 * window. Go sets the scenario state, the transition and the game mode, saves the choices and
 * destroys the window, and the Destroy message then clears DebugDialog.
 */
#include "game/launcher.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/utils.h"
#include "game/characters.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/transitions.h"
#include "maps/dungeon_view.h"
#include "maps/world_map.h"
#include "platform/system.h"
#include "platform/window.h"

namespace kt {

static_assert(std::endian::native == std::endian::little, "kt00.dbg is read and written as it lies in memory");

void* DebugDialog = nullptr;
uint32_t ScriptedBattlesOn = 1;
// One entry for each control that is not a group or text: 10 in the launch group, 3 for each of 8
// characters and 3 at the bottom, 37 in all. The ids are 0 until InitDialog fills them in.
DebugControl DebugControls[kDebugControlCount];

namespace {

using platform::ControlKind;
using platform::DialogControl;

constexpr char kSettingsFile[] = "kt00.dbg";
constexpr int kWidth = 195, kHeight = 251;  // dialog units
constexpr int kScreenX = 640, kScreenY = 0;
// Go applies these limits when it adds a character; the file keeps the level as typed.
constexpr int kMinLevel = 1, kMaxLevel = 99;

// The eighth character's ids fall outside the run of the other seven, so the ids are listed here
// and not computed as the walker boxes are.
constexpr int kPartyBoxes[8] = {1015, 1016, 1017, 1018, 1019, 1020, 1021, 1029};
constexpr int kLevelEdits[8] = {1022, 1023, 1024, 1025, 1026, 1027, 1028, 1030};

// Dialog 102: caption "대화", font "굴림체" 9 points. The party boxes' labels are the playable
// characters' names, filled in when the dialog opens.
constexpr int kPartyRowY = 128, kPartyRowStep = 12;
// The radios run from 1008 in the order of DebugLaunchSettings::start, since the start value is
// the radio's id less kDebugStartRadio.
constexpr DialogControl kLaunchControls[] = {
    {ControlKind::Group, 0, 7, 4, 181, 80, "기동설정", 0, true},
    {ControlKind::Radio, 1008, 14, 16, 34, 10, "던전", 0, true},
    {ControlKind::Radio, 1009, 52, 16, 40, 10, "이벤트", 0, true},
    {ControlKind::Radio, 1010, 96, 16, 46, 10, "전체MAP", 0, true},
    {ControlKind::Radio, 1011, 144, 16, 40, 10, "오프닝", 0, true},
    {ControlKind::Text, 0, 14, 34, 52, 8, "시나리오 Ｎｏ", 0, true},
    {ControlKind::Edit, 1003, 66, 32, 30, 12, "", 0, true},
    {ControlKind::Text, 0, 104, 34, 44, 8, "진행 No", 0, true},
    {ControlKind::Edit, 1004, 150, 32, 30, 12, "", 0, true},
    {ControlKind::Text, 0, 14, 50, 52, 8, "Map No", 0, true},
    {ControlKind::Edit, 1005, 66, 48, 30, 12, "", 0, true},
    {ControlKind::Text, 0, 104, 50, 44, 8, "깊이(Lv)", 0, true},
    {ControlKind::Edit, 1012, 150, 48, 30, 12, "", 0, true},
    {ControlKind::Text, 0, 14, 66, 52, 8, "개시좌표 X", 0, true},
    {ControlKind::Edit, 1006, 66, 64, 30, 12, "", 0, true},
    {ControlKind::Text, 0, 104, 66, 44, 8, "개시좌표 Y", 0, true},
    {ControlKind::Edit, 1007, 150, 64, 30, 12, "", 0, true},
    {ControlKind::Group, 0, 7, 88, 181, 138, "Ｐａｒｔｙ설정", 0, true},
    {ControlKind::Text, 0, 14, 100, 170, 26, "파티에　들어있는지　플래그\n레벨\n출격했는지　플래그（３개까지）", 0,
     true},
};
constexpr DialogControl kBottomControls[] = {
    {ControlKind::CheckBox, 1039, 14, 234, 52, 10, "보스전　컷", 0, true},
    {ControlKind::CheckBox, 1041, 70, 234, 62, 10, "던전　단축키", 0, true},
    {ControlKind::Button, kDebugGo, 140, 231, 48, 14, "GO", 0, true},
};
constexpr int kLaunchCount = static_cast<int>(std::size(kLaunchControls));
constexpr int kBottomCount = static_cast<int>(std::size(kBottomControls));
constexpr int kFormCount = kLaunchCount + 3 * 8 + kBottomCount;

// The controls that hold a value or a state, in the form's order.
int BuildForm(DialogControl* form) {
  // The caller's array must have room for kFormCount entries. The party boxes get empty labels
  // here; OpenDebugDialog replaces them.
  int n = 0;
  for (const DialogControl& c : kLaunchControls) form[n++] = c;
  for (int c = 0; c < 8; ++c) {
    // Character 3, for example, has its boxes at 128 + 3 * 12 = 164 and its level edit one unit
    // higher.
    const int y = kPartyRowY + kPartyRowStep * c;
    form[n++] = {ControlKind::CheckBox, kPartyBoxes[c], 14, y, 70, 10, "", 0, true};
    form[n++] = {ControlKind::Edit, kLevelEdits[c], 88, y - 1, 26, 11, "", 0, true};
    form[n++] = {ControlKind::CheckBox, DebugWalkerBox(c), 122, y, 10, 10, "", 0, true};
  }
  for (const DialogControl& c : kBottomControls) form[n++] = c;
  return n;
}

// Buttons count too, so GO has an entry in DebugControls.
bool HoldsState(ControlKind kind) { return kind != ControlKind::Group && kind != ControlKind::Text; }

void SetControl(void* dialog, int id, int32_t value, bool enabled = true) {
  // Changes the mirror and the window together so that they agree. An id without an entry is
  // ignored, which is why InitDialog must build the entries before its first call.
  DebugControl* c = FindDebugControl(id);
  if (!c) return;
  c->value = value;
  c->enabled = enabled;
  platform::SetDialogControl(dialog, id, value, enabled);
}

int32_t Value(int id) {
  const DebugControl* c = FindDebugControl(id);
  return c ? c->value : 0;
}

bool Ticked(int id) { return Value(id) != 0; }

// The last choices, when the file holds all 112 bytes.
bool ReadSettings(DebugLaunchSettings* s) {
  // A missing file is normal and gives no message, while a short one is reported. After a short
  // read s may be partly filled, so the caller has to replace it when the answer is false.
  platform::File* f = platform::OpenRead(kSettingsFile);
  if (!f) return false;
  const bool whole = platform::ReadBytes(f, s, sizeof *s) == static_cast<int64_t>(sizeof *s);
  platform::CloseFile(f);
  if (!whole) ErrorPrint("%s is shorter than %d bytes: the launcher's defaults\n", kSettingsFile,
                         static_cast<int>(sizeof *s));
  return whole;
}

void InitDialog(void* dialog) {
  DialogControl form[kFormCount];
  const int n = BuildForm(form);
  // The entries take their ids first, because every SetControl below looks its control up by id.
  int k = 0;
  for (int i = 0; i < n && k < kDebugControlCount; ++i)
    if (HoldsState(form[i].kind)) DebugControls[k++] = {form[i].id, 0, true};

  DebugLaunchSettings s;
  const bool read = ReadSettings(&s);
  if (!read) {
    // The defaults start the event map in chapter 1 with character 0 alone in the party and
    // walking, and everyone at level 1.
    s = {};
    s.start = 1;
    s.chapter = 1;
    for (auto& p : s.party) p.level = 1;
    s.party[0].inParty = 1;
    s.walkers[0] = 0;
    // Free walker places hold -1, since 0 is itself a character.
    s.walkers[1] = s.walkers[2] = -1;
  }
  uint32_t start = s.start;
  if (start > 3) {
    ErrorPrint("%s names start %u: the event map\n", kSettingsFile, start);
    start = 1;
  }
  // Sets exactly one radio: start 2 gives the four radios 0, 0, 1, 0.
  for (int r = 0; r < 4; ++r) SetControl(dialog, kDebugStartRadio + r, start == static_cast<uint32_t>(r));
  SetControl(dialog, kDebugChapterEdit, s.chapter);
  SetControl(dialog, kDebugProgressEdit, s.progress);
  SetControl(dialog, kDebugMapEdit, s.map);
  SetControl(dialog, kDebugDepthEdit, s.depth);
  SetControl(dialog, kDebugXEdit, s.x);
  SetControl(dialog, kDebugYEdit, s.y);
  for (int c = 0; c < 8; ++c) {
    SetControl(dialog, DebugPartyBox(c), s.party[c].inParty != 0);
    SetControl(dialog, DebugLevelEdit(c), s.party[c].level);
    SetControl(dialog, DebugWalkerBox(c), 0);
  }
  // The loop above unticked all the walker boxes, so just the characters named here end up ticked.
  for (int32_t w : s.walkers) {
    if (w == -1) continue;
    if (w < 0 || w >= 8) {
      ErrorPrint("%s names walker %d: skipped\n", kSettingsFile, w);
      continue;
    }
    SetControl(dialog, DebugWalkerBox(w), 1);
  }
  SetControl(dialog, kDebugBattleCutBox, s.battleCut != 0);
  SetControl(dialog, kDebugShortcutBox, s.dungeonShortcut != 0);
  // Once the file was read the world map cannot be chosen (it may stay selected).
  if (read) SetControl(dialog, kDebugStartRadio + 2, Value(kDebugStartRadio + 2), false);
}

DebugLaunchSettings SettingsFromControls() {
  // The walkers are left at 0 here, which would mean character 0 three times; Go overwrites them
  // before use.
  DebugLaunchSettings s = {};
  s.start = 1;  // no radio selected: the event map
  // Counts down so that the lowest ticked radio wins if several are ticked: 1008 and 1010 together
  // give start 0.
  for (int r = 3; r >= 0; --r)
    if (Ticked(kDebugStartRadio + r)) s.start = static_cast<uint32_t>(r);
  s.chapter = Value(kDebugChapterEdit);
  s.progress = Value(kDebugProgressEdit);
  s.map = Value(kDebugMapEdit);
  s.depth = Value(kDebugDepthEdit);
  s.x = Value(kDebugXEdit);
  s.y = Value(kDebugYEdit);
  for (int c = 0; c < 8; ++c) {
    s.party[c].inParty = Ticked(DebugPartyBox(c));
    s.party[c].level = Value(DebugLevelEdit(c));
  }
  s.battleCut = Ticked(kDebugBattleCutBox);
  s.dungeonShortcut = Ticked(kDebugShortcutBox);
  return s;
}

// Where the game begins and with whom, then the choices into the file; the dialog ends.
void Go(void* dialog) {
  DebugLaunchSettings s = SettingsFromControls();
  SetScenarioProgress(s.chapter, s.progress);
  CopyEndingFlagVar();
  // The box is the reverse of the flag: ticked means scripted battles are cut, so the flag becomes
  // 0.
  ScriptedBattlesOn = s.battleCut ? 0 : 1;
  SetDungeonEntryMode(s.dungeonShortcut);
  int walking = 0;
  for (int32_t& w : s.walkers) w = -1;
  // Takes the first three ticked boxes in character order. Ticks on 1, 4, 5 and 7 give walkers 1,
  // 4 and 5, and 7 is dropped.
  for (int c = 0; c < 8 && walking < 3; ++c)
    if (Ticked(DebugWalkerBox(c))) s.walkers[walking++] = c;

  switch (s.start) {
    case 0:
    case 1:
      RequestTransition(static_cast<int>(s.start), s.map, s.depth, s.x, s.y, 0);
      // Dungeon starts go to mode 6, entry to the tactical mode, and event maps to mode 3, entry
      // to a field map.
      SetGameMode(s.start == 0 ? 6 : 3);
      // The party is filled before the walkers are placed, because each walker is looked up by its
      // roster slot. A typed level of 0 joins as 1 and 150 as 99.
      for (int c = 0; c < 8; ++c)
        if (s.party[c].inParty) AddCharacter(c, std::clamp(s.party[c].level, kMinLevel, kMaxLevel));
      for (int32_t w : s.walkers) {
        if (w < 0) continue;
        // JoinFieldParty is given a roster slot, not a character number. A walker without a slot
        // is skipped but stays among the saved choices.
        const int slot = FindRosterSlot(w);
        if (slot < 0) {
          ErrorPrint("walker %d is not in the party: skipped\n", w);
          continue;
        }
        JoinFieldParty(slot);
      }
      for (int v = 50; v <= 79; ++v) ScenarioVars[v] = 1;
      ScenarioVars[113] = 3;
      break;
    case 2:
      RequestTransition(2, s.map, s.depth, s.x, s.y, 0);
      // Here the map number is the world-map place. The party and walker choices are not applied
      // for this start or for the opening, though they are still saved.
      SetWorldMapPlace(s.map);
      SetGameMode(5);
      break;
    default:
      RequestTransition(3, s.map, s.depth, s.x, s.y, 0);
      SetGameMode(1);
      break;
  }
  // Written after the start has been set up, so a failed write costs just the saved choices and
  // the game still begins.
  if (!platform::WriteWholeFile(kSettingsFile, &s, sizeof s)) ErrorPrint("%s could not be written\n", kSettingsFile);
  // DebugDialog is not cleared here; that happens when the Destroy message reaches
  // DebugDialogProc.
  platform::DestroyDialogWindow(dialog);
  platform::ShowSystemCursor(false);
}

}  // namespace

// These three answer 0 for a character outside 0 to 7, and FindDebugControl turns id 0 into
// nullptr.
int DebugPartyBox(int c) { return c >= 0 && c < 8 ? kPartyBoxes[c] : 0; }
int DebugLevelEdit(int c) { return c >= 0 && c < 8 ? kLevelEdits[c] : 0; }
int DebugWalkerBox(int c) { return c >= 0 && c < 8 ? 1031 + c : 0; }

DebugControl* FindDebugControl(int id) {
  // Entries not yet filled have id 0, so without this test a search for 0 would find one of them.
  if (id == 0) return nullptr;
  for (DebugControl& c : DebugControls)
    if (c.id == id) return &c;
  return nullptr;
}

void OpenDebugDialog() {
  // While a dialog is open, a further call does nothing.
  if (DebugDialog) return;
  DialogControl form[kFormCount];
  const int n = BuildForm(form);
  // The form's labels point into this array, so it must stay alive through CreateDialogWindow.
  char names[8][sizeof CharInitTable[0].name];
  for (int c = 0; c < 8; ++c) {
    std::memcpy(names[c], CharInitTable[c].name, sizeof names[c]);
    // The copy takes the whole field, so the last byte is set to zero to end the label even when
    // the name fills it.
    names[c][sizeof names[c] - 1] = '\0';
  }
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 8; ++c)
      if (form[i].id == kPartyBoxes[c]) form[i].label = names[c];
  DebugDialog = platform::CreateDialogWindow("대화", kWidth, kHeight, form, n, DebugDialogProc, kScreenX, kScreenY);
  // DebugDialog stays null after a failure, so a later call tries again, and the system cursor is
  // left as it was.
  if (!DebugDialog) {
    ErrorPrint("the launcher dialog could not be made\n");
    return;
  }
  platform::ShowSystemCursor(true);
}

intptr_t DebugDialogProc(void* dialog, platform::DialogMessage message, uint32_t wParam, intptr_t lParam) {
  switch (message) {
    case platform::DialogMessage::Init:
      InitDialog(dialog);
      return 0;
    case platform::DialogMessage::Change:
      // wParam is the control's id and lParam its new value. Without this the mirror would keep
      // the opening values and Go would ignore what was typed or ticked.
      if (DebugControl* c = FindDebugControl(static_cast<int>(wParam))) c->value = static_cast<int32_t>(lParam);
      return 0;
    case platform::DialogMessage::Command:
      if (wParam == kDebugGo) Go(dialog);
      return 0;
    case platform::DialogMessage::Destroy:
      // Clearing the handle is what lets OpenDebugDialog make a new window later.
      DebugDialog = nullptr;
      return 1;
  }
  return 0;
}

}  // namespace kt
