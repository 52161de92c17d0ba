/*
 * Checks the platform's dialog window: what its procedure hears, and in which order. The fixture
 * opens a main window and a dialog built from kForm, with Recorder as the procedure, which appends
 * what it hears to the global g_heard. Simulated user actions only queue events; Pump stands in
 * for the program's loop and hands them to the dialog, so lists are compared after it. Tests that
 * compare a whole list empty g_heard first, as creation has already put Init there.
 */
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend_interface.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::ControlKind;
using platform::DialogMessage;

struct Heard {
  DialogMessage message;
  uint32_t id;
  intptr_t value;
  bool operator==(const Heard&) const = default;
};
std::vector<Heard> g_heard;
void* g_initHandle = nullptr;

// Init sets two controls from inside the creation call, before the caller has the handle, so the
// handle is kept in g_initHandle to be compared later. The result is 1 for Destroy and 0 for the
// rest.
intptr_t Recorder(void* dialog, DialogMessage message, uint32_t wParam, intptr_t lParam) {
  g_heard.push_back({message, wParam, lParam});
  if (message == DialogMessage::Init) {
    g_initHandle = dialog;
    platform::SetDialogControl(dialog, 11, 1, true);
    platform::SetDialogControl(dialog, 30, 5, true);
  }
  return message == DialogMessage::Destroy;
}

// Three radios, a box, a disabled box, an edit, a text, a group and a button.
const platform::DialogControl kForm[] = {
    {ControlKind::Group, 0, 2, 2, 90, 60, "group", 0, true},
    {ControlKind::Radio, 10, 5, 5, 30, 10, "a", 0, true},
    {ControlKind::Radio, 11, 5, 15, 30, 10, "b", 0, true},
    {ControlKind::Radio, 12, 5, 25, 30, 10, "c", 0, true},
    {ControlKind::CheckBox, 20, 5, 35, 30, 10, "box", 1, true},
    {ControlKind::CheckBox, 21, 5, 45, 30, 10, "off", 0, false},
    {ControlKind::Edit, 30, 40, 5, 30, 12, "", 0, true},
    {ControlKind::Text, 0, 40, 20, 30, 8, "text", 0, true},
    {ControlKind::Button, 1, 40, 40, 30, 14, "GO", 0, true},
};

class Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the creation, which delivers Init at once: emptied afterwards, the list
    // would lose the message the first test looks for.
    g_heard.clear();
    ASSERT_TRUE(platform::CreateMainWindow("t", 640, 480));
    dialog = platform::CreateDialogWindow("대화", 100, 70, kForm, static_cast<int>(std::size(kForm)), Recorder, 640, 0);
    ASSERT_NE(dialog, nullptr);
  }
  // The loop's step for what is queued: the dialog's events to it, the rest left aside.
  std::vector<platform::EventKind> Pump() {
    std::vector<platform::EventKind> others;
    platform::Event e;
    while (platform::PeekEvent(&e)) {
      platform::GetEvent(&e);
      if (!platform::DialogTakesEvent(dialog, e)) others.push_back(e.kind);
    }
    return others;
  }
  int32_t Value(int id) {
    // No test here expects -99, so a failed lookup also shows in the caller's comparison;
    // EXPECT_TRUE does not stop the test.
    int32_t v = -99;
    EXPECT_TRUE(platform::DialogControlState(id, &v, nullptr)) << id;
    return v;
  }

  kt::test::TempGameFolder folder;
  void* dialog = nullptr;
};

TEST_F(Dialog, TheProcedureHearsInitFirstAndSetsWhatIsShown) {
  ASSERT_FALSE(g_heard.empty());
  EXPECT_EQ(g_heard[0].message, DialogMessage::Init);
  EXPECT_EQ(g_initHandle, dialog);
  EXPECT_EQ(platform::OpenDialogHandle(), dialog);
  // 11 and 30 differ from the 0 they have in kForm because Recorder set them during Init; 20 keeps
  // the 1 of the form.
  EXPECT_EQ(Value(11), 1);
  EXPECT_EQ(Value(30), 5);
  EXPECT_EQ(Value(20), 1);
  EXPECT_FALSE(platform::SetDialogControl(dialog, 99, 1, true));
  EXPECT_FALSE(platform::SetDialogControl(nullptr, 11, 1, true));
  std::string caption;
  int x = 0, y = 1;
  ASSERT_TRUE(platform::headless::OpenDialogPlace(&caption, &x, &y));
  EXPECT_EQ(caption, reinterpret_cast<const char*>(u8"대화"));  // KS X 1001 to UTF-8
  EXPECT_EQ(x, 640);
  EXPECT_EQ(y, 0);
  // one dialog at a time
  EXPECT_EQ(platform::CreateDialogWindow("x", 10, 10, kForm, 1, Recorder, 0, 0), nullptr);
}

TEST_F(Dialog, ARadioClearsItsGroupAndEveryChangeReachesTheProcedureThroughTheLoop) {
  g_heard.clear();
  EXPECT_TRUE(platform::headless::UserChangesControl(12, 1));
  EXPECT_TRUE(platform::headless::UserChangesControl(30, -17));
  EXPECT_TRUE(platform::headless::UserPressesButton(1));
  EXPECT_TRUE(g_heard.empty());  // nothing before the loop hands the events over
  platform::headless::PushChar('k');
  EXPECT_EQ(Pump(), std::vector<platform::EventKind>{platform::EventKind::Char});
  // Choosing 12 first reports 11 going to 0, then 12 going to 1; 10 was 0 already and reports
  // nothing. The exact list also shows that the values Recorder set during Init queued no Change
  // events.
  const std::vector<Heard> want = {{DialogMessage::Change, 11, 0},
                                   {DialogMessage::Change, 12, 1},
                                   {DialogMessage::Change, 30, -17},
                                   {DialogMessage::Command, 1, 0}};
  EXPECT_EQ(g_heard, want);
  EXPECT_EQ(Value(10), 0);
  EXPECT_EQ(Value(11), 0);
  EXPECT_EQ(Value(12), 1);
  EXPECT_EQ(Value(20), 1);  // the box is no radio of the group
}

TEST_F(Dialog, ChangesTheDialogWouldNotTakeAreRefused) {
  // The reason text has to fit the refusal: 0 is the id of the group and the text, 1 is the
  // button, 21 is disabled, and 20 and 11 are two-state controls given 2 and -1.
  struct Case {
    int id;
    int32_t value;
    const char* why;
  } const cases[] = {
      {99, 1, "no control 99"}, {0, 1, "no control 0"},   {1, 1, "takes no value"},
      {21, 1, "is disabled"},   {20, 2, "1 or 0"},        {11, -1, "1 or 0"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(platform::detail::UserChangedControl(c.id, c.value, &why)) << c.id;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.id << ": " << why;
  }
  std::string why;
  EXPECT_FALSE(platform::detail::UserPressedButton(20, &why));
  EXPECT_FALSE(platform::detail::UserPressedButton(7, &why));
  g_heard.clear();
  Pump();
  EXPECT_TRUE(g_heard.empty());
}

TEST_F(Dialog, ItsWindowsCloseDestroysItAndDropsItsPendingEvents) {
  platform::headless::UserChangesControl(30, 4);
  platform::headless::UserClosesDialog();
  platform::headless::UserChangesControl(30, 8);  // still open until the close is handed over
  g_heard.clear();
  Pump();
  // Events are handled in queue order: 4 is heard, the close destroys the dialog, and the 8 queued
  // behind it is dropped.
  EXPECT_EQ(g_heard, (std::vector<Heard>{{DialogMessage::Change, 30, 4}, {DialogMessage::Destroy, 0, 0}}));
  EXPECT_EQ(platform::OpenDialogHandle(), nullptr);
  EXPECT_FALSE(platform::headless::UserChangesControl(30, 1));
  EXPECT_FALSE(platform::headless::UserPressesButton(1));
  EXPECT_FALSE(platform::DialogControlState(30, nullptr, nullptr));
  // an event of the dialog's kinds left over: taken, and nobody hears it
  g_heard.clear();
  EXPECT_TRUE(platform::DialogTakesEvent(dialog, {platform::EventKind::DialogCommand, 1}));
  EXPECT_FALSE(platform::DialogTakesEvent(dialog, {platform::EventKind::Char, 'a'}));
  EXPECT_TRUE(g_heard.empty());
  // a new one can be made
  EXPECT_NE(platform::CreateDialogWindow("x", 10, 10, kForm, 2, Recorder, 0, 0), nullptr);
}

TEST_F(Dialog, TheMainWindowTakesItsDialogWithIt) {
  // The press is still queued when the main window goes. Destroy reaches the procedure directly,
  // without Pump, and the Command is not delivered; the later Pump returns just the main window's
  // own Destroy event.
  platform::headless::UserPressesButton(1);
  g_heard.clear();
  platform::DestroyMainWindow();
  EXPECT_EQ(g_heard, (std::vector<Heard>{{DialogMessage::Destroy, 0, 0}}));
  EXPECT_EQ(platform::OpenDialogHandle(), nullptr);
  EXPECT_EQ(Pump(), std::vector<platform::EventKind>{platform::EventKind::Destroy});
}

// The whole text must be a number, spaces around it aside: 12abc gives 0, not 12. A number out of
// range gives 0 too, not the nearest limit, so 2147483647 is kept and 2147483648 becomes 0.
TEST(DialogEdit, TextIsReadAsASignedIntegerOrZero) {
  struct Case {
    const char* text;
    int32_t value;
  } const cases[] = {{"12", 12},   {"-3", -3},       {" 7 ", 7},          {"+5", 5},  {"", 0},
                     {"abc", 0},   {"12abc", 0},     {"kestrel", 0},      {"-", 0},   {"2147483647", 2147483647},
                     {"2147483648", 0}, {"-2147483648", INT32_MIN}, {"99999999999999999999", 0}};
  for (const Case& c : cases) EXPECT_EQ(platform::detail::EditValue(c.text), c.value) << c.text;
  EXPECT_EQ(platform::detail::EditValue(nullptr), 0);
}

}  // namespace
