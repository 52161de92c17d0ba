/*
 * Drives the choice boxes and the found popup frame by frame, with keys, mouse and sound supplied
 * by a headless platform. Texts are added first, StepChoiceOpen then slides the boxes in, and once
 * they are open UpdateChoice answers -1 each frame until a box is decided. Popups are filled by
 * the Show functions and advanced by UpdateMessageKeys. Both live in global records, which the
 * tests read directly for positions, steps and counters. The last group compares drawn areas with
 * stored pictures.
 */
#include "game/choice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/sound.h"
#include "game/items.h"
#include "tests/game/message_fixture.h"
#include "tests/support/wav_writer.h"
#include "tests/support/required_tool.h"

namespace kt {
namespace {

ChoiceBoxesRecord& C = ChoiceBoxes;
FoundPopupRecord& P = FoundPopup;

// Adds sound files, a headless sound device and simulated input to the message fixture.
class ChoiceTest : public test::MessageFixture {
 protected:
  void SetUp() override {
    test::MessageFixture::SetUp();
    // Each sound is filled with a pattern made from its own number, which is how LastSound tells
    // the two apart.
    folder.Write("WAV/147.wav", test::WavFile(1, 8000, 8, test::PatternBytes(800, 147)));
    folder.Write("WAV/148.wav", test::WavFile(1, 8000, 8, test::PatternBytes(800, 148)));
    sound = std::make_unique<test::HeadlessSound>();
    // The simulated input is global, so a pointer or button left by an earlier test would select a
    // box here.
    platform::headless::Input() = {};
    ResetItems();
  }
  // Runs in the reverse order of SetUp: the sound device goes before the fixture it was built on.
  void TearDown() override {
    sound.reset();
    test::MessageFixture::TearDown();
  }

  // Adds the boxes and opens them in a single step. The skip setting is on just for that step, so
  // the code under test afterwards runs with effects enabled.
  void Open(const std::vector<const char*>& texts) {
    for (const char* t : texts) AddChoice(t);
    SettingsBlock.EffectSkip = 1;
    StepChoiceOpen();
    SettingsBlock.EffectSkip = 0;
  }
  // One frame of input: the pressed keys of this frame and the mouse as the poll reads it.
  void Press(int field) {
    ClearInputRecord(&PressedInput);
    if (field >= 0) PressedInput.field[field] = 1;
  }
  // Sets the button in both places it can be read from, then polls, since the game sees the new
  // position only after a poll.
  void MouseAt(int x, int y, bool left = false) {
    platform::headless::Input().mouseX = x;
    platform::headless::Input().mouseY = y;
    platform::headless::Input().mouseLeft = left;
    platform::headless::Input().vk[0x01] = left ? 0x80 : 0;  // the button as the key state reads it
    PollMouse();
  }
  // The effect started last, "147" or "148", by the bytes it plays; "" when none plays.
  std::string LastSound() {
    // Serials grow with each buffer made, so the highest one is the newest sound. Remembering it
    // in seen means a sound is reported once, and a second call without a new sound gives an empty
    // string.
    SoundBuffer* last = nullptr;
    for (SoundBuffer* b : SoundSlots)
      if (b && (!last || platform::headless::SoundBufferSerial(b) > platform::headless::SoundBufferSerial(last)))
        last = b;
    if (!last || platform::headless::SoundBufferSerial(last) <= seen) return "";
    seen = platform::headless::SoundBufferSerial(last);
    // The device has to run for a while before it has taken any bytes to compare.
    test::HeadlessSound::Advance(20);
    const std::vector<uint8_t>& played = platform::headless::SoundDelivered(seen);
    for (uint32_t name : {147u, 148u}) {
      const std::vector<uint8_t> bytes = test::PatternBytes(800, name);
      // The size is checked first because the comparison reads 100 bytes. A sound that matches
      // neither pattern gives "?".
      if (played.size() >= 100 && std::equal(played.begin(), played.begin() + 100, bytes.begin()))
        return std::to_string(name);
    }
    return "?";
  }

  std::unique_ptr<test::HeadlessSound> sound;
  // Serial of the last sound reported. It starts at 0, so the first sound of a test counts as new.
  uint32_t seen = 0;
};

// ---------------------------------------------------------------- choices

TEST(ChoiceLayout, BoxesStandByTheirCount) {
  // Boxes stand 48 rows apart. One and three boxes are centred on row 176, six and eight on row
  // 208: (88 + 328) / 2 = 208.
  std::vector<int> three, eight, six;
  for (int k = 0; k < 3; ++k) three.push_back(ChoiceBoxY(k, 3));
  for (int k = 0; k < 8; ++k) eight.push_back(ChoiceBoxY(k, 8));
  for (int k = 0; k < 6; ++k) six.push_back(ChoiceBoxY(k, 6));
  EXPECT_EQ(three, (std::vector<int>{128, 176, 224}));
  EXPECT_EQ(eight, (std::vector<int>{40, 88, 136, 184, 232, 280, 328, 376}));
  EXPECT_EQ(six, (std::vector<int>{88, 136, 184, 232, 280, 328}));
  EXPECT_EQ(ChoiceBoxY(0, 1), 176);
}

TEST_F(ChoiceTest, ThreeBoxesSlideInOneAfterAnother) {
  for (const char* t : {"하나", "둘", "셋"}) AddChoice(t);
  // Frames count from 1, and 0 means not seen yet, so each variable keeps the first frame that
  // matched.
  int start1 = 0, start2 = 0, opened = 0;
  for (int frame = 1; frame <= 20 && !opened; ++frame) {
    if (StepChoiceOpen()) opened = frame;
    if (!start1 && C.step[1] == 1) start1 = frame;
    if (!start2 && C.step[2] == 1) start2 = frame;
    if (!opened) {
      EXPECT_EQ(IsChoiceActive(), 1);
    }
  }
  // A box starts when the one before it reaches step 4, which puts the starts at frames 1, 4 and
  // 7. The last box then needs seven more frames to get from step 1 to 8, hence 14.
  EXPECT_EQ(start1, 4);  // box 0 reached step 4
  EXPECT_EQ(start2, 7);
  EXPECT_EQ(opened, 14);
  EXPECT_EQ(IsChoiceActive(), 2);
  EXPECT_EQ(C.step[2], 8);
}

TEST_F(ChoiceTest, EffectSkipPutsEveryBoxInPlaceAtOnce) {
  AddChoice("하나");
  AddChoice("둘");
  SettingsBlock.EffectSkip = 1;
  EXPECT_EQ(StepChoiceOpen(), 1);
  EXPECT_EQ(IsChoiceActive(), 2);
  // Stepping boxes that are already open answers 1 again and changes nothing.
  EXPECT_EQ(StepChoiceOpen(), 1);
}

TEST_F(ChoiceTest, ANinthBoxAndOneAddedWhileSlidingAreIgnored) {
  for (int k = 0; k < 9; ++k) AddChoice("선택");
  EXPECT_EQ(C.count, 8);
  ResetChoices();
  AddChoice("하나");
  // One step is enough to begin the slide, and from then on the list takes no more boxes.
  StepChoiceOpen();
  AddChoice("둘");
  EXPECT_EQ(C.count, 1);
  // The refused text must not leave a picture behind either, not just keep the count down.
  EXPECT_EQ(C.picture[1].pixels, nullptr);
}

TEST_F(ChoiceTest, KeysMoveTheSelectionRoundAndDecide) {
  SettingsBlock.KeyMode = 1;  // joystick: no mouse
  Open({"하나", "둘", "셋"});
  EXPECT_EQ(C.selection, 0);
  // Up from box 0 wraps to the last box, and down from there wraps back to 0.
  Press(kInputUp);
  EXPECT_EQ(UpdateChoice(), -1);
  EXPECT_EQ(C.selection, 2);
  EXPECT_EQ(LastSound(), "147");
  // A change of selection restarts the counter, which drives the growth of the chosen box.
  EXPECT_EQ(C.counter, 0);
  Press(kInputDown);
  UpdateChoice();
  EXPECT_EQ(C.selection, 0);
  Press(kInputDown);
  UpdateChoice();
  EXPECT_EQ(C.selection, 1);
  // With nothing selected the first key press lands on box 0, whichever direction it has.
  C.selection = -1;
  Press(kInputUp);
  UpdateChoice();
  EXPECT_EQ(C.selection, 0);
  Press(-1);
  EXPECT_EQ(UpdateChoice(), -1);
  EXPECT_EQ(LastSound(), "147");  // the change from -1 to 0
  Press(InputButton(3));
  // The answer is the selected index, and deciding also empties the list, ready for the next
  // question.
  EXPECT_EQ(UpdateChoice(), 0);
  EXPECT_EQ(IsChoiceActive(), 0);
  EXPECT_EQ(C.count, 0);
}

TEST_F(ChoiceTest, TheMouseSelectsTheBoxUnderItAndAClickAnswers) {
  Open({"하나", "둘", "셋"});
  // With three boxes, box 1 starts at row 176, so this point lies ten rows inside it.
  MouseAt(300, 176 + 10);  // box 1
  Press(-1);
  EXPECT_EQ(UpdateChoice(), -1);
  EXPECT_EQ(C.selection, 1);
  EXPECT_EQ(MouseRegionState.page, kChoiceMousePage);
  EXPECT_EQ(LastSound(), "147");
  EXPECT_EQ(UpdateChoice(), -1);
  EXPECT_EQ(LastSound(), "");  // no change, no sound

  // Leaving the boxes drops the selection to -1, and a decide key then has nothing to answer with.
  MouseAt(20, 20);  // over no box
  EXPECT_EQ(UpdateChoice(), -1);
  EXPECT_EQ(C.selection, -1);
  Press(InputButton(1));  // nothing selected: nothing chosen
  EXPECT_EQ(UpdateChoice(), -1);
  EXPECT_EQ(IsChoiceActive(), 2);
  // Uses up any sound started so far, so the check after the click sees a newer one.
  LastSound();

  Press(-1);
  MouseAt(300, 224 + 30, true);  // a click on box 2
  // A single update both selects box 2 and answers it. The decide sound starts last, so 148 is the
  // one reported.
  EXPECT_EQ(UpdateChoice(), 2);
  EXPECT_EQ(LastSound(), "148");
  EXPECT_EQ(IsChoiceActive(), 0);
  // Closing gives up the mouse page and its regions, so later clicks cannot hit boxes that are
  // gone.
  EXPECT_EQ(MouseRegionState.page, 0);
  EXPECT_EQ(GetMouseRegionId(kChoiceMousePage, 0), 0);
}

// The pointer resting over the second box: a key's move stands until the pointer moves, and the
// decide that follows answers the key's box, whether or not the system took the pointer's warp.
TEST_F(ChoiceTest, AKeyMoveStandsAgainstAPointerThatDidNotMove) {
  struct Case {
    int key;
    bool warpTaken;
    int idleFrames;  // between the key and the decide
  };
  // With two boxes, up and down both lead from box 1 to box 0, down by wrapping. The last case
  // lets two frames pass before the decide.
  for (const Case& c : {Case{kInputUp, true, 0}, Case{kInputDown, true, 0}, Case{kInputUp, false, 0},
                        Case{kInputDown, false, 2}}) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << (c.warpTaken ? ", warp taken, " : ", warp not taken, ")
                                    << c.idleFrames << " idle frames");
    // Each case starts clean, because the list and the mouse regions would otherwise carry over
    // from the one before.
    ResetChoices();
    ClearMouseRegionPage(kChoiceMousePage);
    Open({"하나", "둘"});
    MouseAt(300, ChoiceBoxY(1, 2) + 10);
    Press(-1);
    EXPECT_EQ(UpdateChoice(), -1);
    EXPECT_EQ(C.selection, 1);
    Press(c.key);
    EXPECT_EQ(UpdateChoice(), -1);
    EXPECT_EQ(C.selection, 0);
    // Runs idleFrames + 1 times and presses the decide button in the last round: with 2 idle
    // frames, rounds 0 and 1 have no key and round 2 decides.
    for (int f = 0; f <= c.idleFrames; ++f) {
      // each later frame's poll: at the warp's point, or still over the second box
      if (c.warpTaken) PollMouse();
      else MouseAt(300, ChoiceBoxY(1, 2) + 10);
      Press(f == c.idleFrames ? InputButton(1) : -1);
      const int chosen = UpdateChoice();
      EXPECT_EQ(chosen, f == c.idleFrames ? 0 : -1) << "frame " << f;
      // The boxes are closed once an answer is given, so the selection is no longer checked.
      if (chosen >= 0) break;
      EXPECT_EQ(C.selection, 0);
    }
  }
  // a pointer that moves again chooses by its place
  Open({"하나", "둘"});
  MouseAt(300, ChoiceBoxY(1, 2) + 10);
  Press(-1);
  UpdateChoice();
  Press(kInputUp);
  UpdateChoice();
  EXPECT_EQ(C.selection, 0);
  // Two rows further down, still inside box 1: it is the movement that hands the selection back to
  // the mouse, not entering another box.
  MouseAt(300, ChoiceBoxY(1, 2) + 12);
  Press(-1);
  UpdateChoice();
  EXPECT_EQ(C.selection, 1);
}

TEST_F(ChoiceTest, WhileTheBoxesSlideTheMouseSelectsNothing) {
  AddChoice("하나");
  StepChoiceOpen();
  // The pointer is on the box with its button down, so only the unfinished slide keeps it from
  // selecting or answering.
  MouseAt(300, 176 + 10, true);
  EXPECT_EQ(UpdateChoice(), -1);
  EXPECT_EQ(C.selection, -1);
}

TEST_F(ChoiceTest, LongChoiceTextsAreCutAtTheBox) {
  std::string text;
  while (text.size() < 253) text += "<c1가\\n>";
  // Three hard cases for cutting: markup repeated past the box's width, two-byte characters with
  // an odd byte left at the end, and opening brackets that are not closed.
  AddChoice(text.c_str());
  AddChoice(std::string(255, '\xB0').c_str());
  AddChoice(std::string(255, '<').c_str());
  EXPECT_EQ(C.count, 3);
  // No picture is compared. The draw has to get through these texts and return.
  DrawChoices(SystemWorkSurface);
}

// Two boxes as the return-to-title prompt shows them, box 1 chosen and grown by 8: its gradient
// starts 4 rows above the box and runs at the other boxes' slope, so it is lighter than they are
// row for row and white (blended over black) from the inner height down to its foot.
TEST_F(ChoiceTest, TheChosenBoxRunsItsGradientAtTheOthersSlopeAndEndsWhite) {
  // In joystick mode the pointer cannot take the selection away from the key press below.
  SettingsBlock.KeyMode = 1;
  Open({"타이틀로　돌아간다", "게임을　계속한다"});
  Press(kInputDown);
  UpdateChoice();
  Press(-1);
  // The first update moved the selection and set the counter to 0. This one advances it, and the
  // box is drawn grown.
  UpdateChoice();
  ASSERT_EQ(C.selection, 1);
  ASSERT_GE(C.counter, 1);
  // A black ground leaves just the box's own blended colours in the rows compared.
  FillSurfaceRectRgb(SystemWorkSurface, 0, 0, 640, 480, 0, 0, 0);
  DrawChoices(SystemWorkSurface);
  const int column = 412;  // clear of both texts and of the frames' corners
  // The frame takes 4 rows, so the plain box's gradient starts at its top + 4. The chosen box
  // reaches 8 rows further up, and so starts at 4 - 8 = -4.
  const int unchosenTop = ChoiceBoxY(0, 2) + 4, chosenTop = ChoiceBoxY(1, 2) - 4;
  const int inner = kChoiceHeight - 8;
  const test::RgbPicture unchosen = test::CaptureArea(SystemWorkSurface, column, unchosenTop, 1, inner);
  const test::RgbPicture chosen = test::CaptureArea(SystemWorkSurface, column, chosenTop, 1, kChoiceHeight + 8);
  // The captured strip is one pixel wide, so pixel i is also row i, with three bytes for each.
  auto pixel = [](const test::RgbPicture& p, int i) {
    return std::vector<int>{p.rgb[3 * i], p.rgb[3 * i + 1], p.rgb[3 * i + 2]};
  };
  for (int i = 1; i < inner; ++i) {  // row 0 lies under the grown frame's inner line
    SCOPED_TRACE(i);
    EXPECT_EQ(pixel(chosen, i), pixel(unchosen, i));
  }
  const std::vector<int> white = pixel(chosen, inner);
  // White blended over black comes out as a grey, so a lower limit is checked, and equal red and
  // blue show that no tint is left.
  EXPECT_GE(white[0], 115);
  EXPECT_EQ(white[0], white[2]);
  for (int i = inner; i < kChoiceHeight + 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pixel(chosen, i), white);
  }
}

// ---------------------------------------------------------------- found popups

class PopupTest : public ChoiceTest {
 protected:
  // The base SetUp resets the items, so the two test items have to be written after it.
  void SetUp() override {
    ChoiceTest::SetUp();
    ItemCount = 10;
    std::strcpy(ItemTable[5].name, "회복제");  // ends in an open syllable
    ItemTable[5].type = 3;
    // This name ends in a consonant and the other in a vowel, so the texts need different Korean
    // particles after them.
    std::strcpy(ItemTable[6].name, "단검");
    ItemTable[6].type = 6;
  }
  // The item table is global, and other tests must not find these entries in it.
  void TearDown() override {
    ItemTable[5] = {};
    ItemTable[6] = {};
    ItemCount = 0;
    ChoiceTest::TearDown();
  }
};

TEST_F(PopupTest, AChestReportsWhatWasTaken) {
  // Item 0 stands for an empty chest: it counts as handled, shows a line without an icon and adds
  // nothing to the bag.
  EXPECT_EQ(ShowItemFound(0, 1), 1);
  EXPECT_STREQ(P.text, "텅　비었다···．");
  EXPECT_EQ((std::vector<int>{P.kind, P.x, P.y, P.w, P.h, P.icon}), (std::vector<int>{1, 210, 180, 220, 40, 0}));

  EXPECT_EQ(ShowItemFound(5, 1), 1);
  EXPECT_EQ(CountItem(0, 5), 1);
  // The name is padded on the left to 16 bytes: ten spaces before the six bytes here, twelve
  // before the four bytes of the other item.
  EXPECT_EQ(std::string(P.text), "　<c3          회복제>를　얻었다");
  // The icon is the item's type, which SetUp made 3 for item 5.
  EXPECT_EQ((std::vector<int>{P.x, P.y, P.w, P.h, P.zoomX, P.zoomY, P.icon}),
            (std::vector<int>{160, 160, 320, 40, 320, 264, 3}));
  EXPECT_NE(P.iconPicture.pixels, nullptr);

  EXPECT_EQ(ShowItemFound(6, 0), 1);
  EXPECT_EQ(std::string(P.text), "　<c3            단검>을　얻었다");

  ShowGoldFound(120, 2);
  EXPECT_EQ(GetMoney(), 120u);
  EXPECT_STREQ(P.text, "<c3<d120Ｇ>>를　손에　넣었다");
  // For gold the icon field carries the amount, here 120, and kind is 2 instead of 1.
  EXPECT_EQ((std::vector<int>{P.kind, P.x, P.y, P.w, P.h, P.icon}), (std::vector<int>{2, 185, 160, 270, 40, 120}));
}

TEST_F(PopupTest, AnItemHeldNinetyNineTimesStaysInTheChest) {
  ASSERT_EQ(AddItem(0, 6, 99, 0), 1);
  // 99 is the most one item can reach. The answer 0 tells the caller to leave the chest as it is,
  // and the popup grows to 64 rows for its second line.
  EXPECT_EQ(ShowItemFound(6, 1), 0);
  EXPECT_EQ(CountItem(0, 6), 99);
  EXPECT_EQ(std::string(P.text), "　<c3            단검>이　들어있다．\n하지만　더이상　가질　수　없다．");
  EXPECT_EQ((std::vector<int>{P.x, P.y, P.w, P.h}), (std::vector<int>{155, 160, 330, 64}));
  AddItem(0, 5, 99, 0);
  EXPECT_EQ(ShowItemFound(5, 1), 0);
  EXPECT_EQ(std::string(P.text), "　<c3          회복제>가　들어있다．\n하지만　더이상　가질　수　없다．");
}

TEST_F(PopupTest, AFullBagTakesNothingAndSaysSo) {
  ItemBagRecord& bag = ItemBag[0];
  // Fills every stack with an id from 1000 up, so item 5 finds neither a stack of its own to join
  // nor a free one.
  for (int i = 0; i < 512; ++i) bag.stacks[i] = {0, 1000 + i, 1};
  bag.used = 512;
  EXPECT_EQ(ShowItemFound(5, 1), 0);
  EXPECT_EQ(CountItem(0, 5), 0);
  EXPECT_NE(std::string(P.text).find("가질　수　없다"), std::string::npos);
}

TEST_F(PopupTest, OpenModesStepToTenAndTheCounterThenRuns) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    ShowPopup(0, 100, 100, 200, 40, 320, 264, mode, "상자");
    EXPECT_EQ(IsPopupOpen(), 0);
    // The popup opens on the tenth update and is ready five updates after that. Both limits are
    // checked one update early and then on time.
    for (int f = 0; f < 9; ++f) UpdateMessageKeys();
    EXPECT_EQ(IsPopupOpen(), 0);
    UpdateMessageKeys();
    EXPECT_EQ(IsPopupOpen(), 1);
    for (int f = 0; f < 4; ++f) UpdateMessageKeys();
    EXPECT_EQ(IsPopupReady(), 0);
    UpdateMessageKeys();
    EXPECT_EQ(IsPopupReady(), 1);
  }
  // Mode 3 has no opening movement, so the popup is open before any update.
  ShowPopup(0, 100, 100, 200, 40, 320, 264, 3, "상자");
  EXPECT_EQ(IsPopupOpen(), 1);
  UpdateMessageKeys();
  EXPECT_EQ(P.counter, 0);  // mode 3 holds the counter
  // Skipping effects gives the same result for a mode that would otherwise take ten updates.
  SettingsBlock.EffectSkip = 1;
  ShowPopup(0, 100, 100, 200, 40, 320, 264, 0, "상자");
  EXPECT_EQ(IsPopupOpen(), 1);
  HidePopup();
  EXPECT_EQ(P.active, 0u);
  UpdateMessageKeys();  // a hidden popup does not step
  EXPECT_EQ(P.counter, 0);
}

TEST_F(PopupTest, APopupOpensWhileTheMessageWindowIsHidden) {
  SetMessageVisible(0);
  ShowItemFound(5, 1);
  // The popup's steps come from UpdateMessageKeys, which must go on counting while the window
  // itself is hidden.
  for (int f = 0; f < 10; ++f) UpdateMessageKeys();
  EXPECT_EQ(IsPopupOpen(), 1);
  test::PaintBackdrop(SystemWorkSurface);
  const test::RgbPicture before = test::CaptureArea(SystemWorkSurface, 160, 160, 320, 40);
  // The window's own draw call also draws the popup, so the area must differ from the plain
  // backdrop.
  UpdateMessageWindow(SystemWorkSurface);
  EXPECT_NE(test::CaptureArea(SystemWorkSurface, 160, 160, 320, 40).rgb, before.rgb);
}

// ---------------------------------------------------------------- pictures

class ChoicePictures : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    // The stored pictures contain real glyphs, so they can be matched only with this typeface
    // present.
    if (!test::RealFace()) KT_MISSING_TOOL("the Baekmuk Gulim face (fonts-baekmuk)");
  }
  test::RgbPicture CaptureChoices() {
    // Painted anew for each capture, since blended boxes would otherwise mix with those of the
    // last draw.
    test::PaintBackdrop(SystemWorkSurface);
    DrawChoices(SystemWorkSurface);
    return test::CaptureArea(SystemWorkSurface, 32, 100, 576, 180);
  }
};

TEST_F(ChoicePictures, BoxesSlideInAndTheSelectedOneGrows) {
  SettingsBlock.KeyMode = 1;
  for (const char* t : {"예", "아니오", "<c2생각해　본다>"}) AddChoice(t);
  // After eight frames box 0 is in place at step 8, box 1 is at step 5 and box 2 at step 2, so one
  // picture shows three stages of the slide.
  for (int f = 0; f < 8; ++f) StepChoiceOpen();
  test::RgbPicture sliding = CaptureChoices();
  // Six more make fourteen, the frame at which all three boxes are open.
  for (int f = 0; f < 6; ++f) StepChoiceOpen();
  Press(kInputDown);
  UpdateChoice();  // box 1, the counter from 0
  Press(-1);
  UpdateChoice();  // counter 1: grown by 8
  test::RgbPicture open = CaptureChoices();
  // Both captures have the same width, so appending the rows sets one picture below the other.
  sliding.height += open.height;
  sliding.rgb.insert(sliding.rgb.end(), open.rgb.begin(), open.rgb.end());
  EXPECT_TRUE(test::MatchesPicture(sliding, "choice_boxes"));
}

TEST_F(ChoicePictures, AnItemPopupShowsItsIconAndTextAndOpensByItsMode) {
  test::RgbPicture all;
  // Stacks the captures into one tall picture. This needs them all to have the same width, which
  // the fixed area below ensures.
  auto add = [&](const test::RgbPicture& p) {
    all.width = p.width;
    all.height += p.height;
    all.rgb.insert(all.rgb.end(), p.rgb.begin(), p.rgb.end());
  };
  for (int mode : {0, 1, 2}) {
    ShowPopup(1, 160, 160, 320, 40, 320, 264, mode, "　<c3검>을　얻었다");
    // ShowPopup takes no icon, so it is set in the record afterwards and before the first draw.
    P.icon = 7;
    // Five of the ten opening updates, so each mode is caught half open.
    for (int f = 0; f < 5; ++f) UpdateMessageKeys();
    test::PaintBackdrop(SystemWorkSurface);
    DrawPopup(SystemWorkSurface);
    add(test::CaptureArea(SystemWorkSurface, 32, 140, 576, 80));
  }
  ShowItemFound(6, 1);
  // All ten updates, so the last part of the picture shows a real item's popup fully open.
  for (int f = 0; f < 10; ++f) UpdateMessageKeys();
  test::PaintBackdrop(SystemWorkSurface);
  DrawPopup(SystemWorkSurface);
  add(test::CaptureArea(SystemWorkSurface, 32, 140, 576, 80));
  EXPECT_TRUE(test::MatchesPicture(all, "popup"));
}

}  // namespace
}  // namespace kt
