// The story of the first arrival on map 63, played with the keys on the sample data: the leader's
// line types with face and name and waits for a key, a narration asks with two choice boxes, the
// second is picked with down and enter, its own line follows and the window closes. Each play
// runs in this process, where the window's state is seen frame by frame, and in the built
// program, whose captures are compared with stored pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/choice.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/message.h"
#include "game/settings.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/clock.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

// Times in virtual milliseconds: the title's decide at 400, the leader's line waiting at 3500 and
// advanced at 4000, the narration's question whole and its boxes sliding in at 4300 and in place
// by 5000.
const std::string kLeaderInput =
    "at 2400 capture typing.png\n"
    "at 3500 capture waiting.png\n"
    "at 4000 key 1c down\nat 4050 key 1c up\n"
    "at 4300 capture boxes.png\n";
// Then the pointer comes to rest on the first box, down at 5500 and enter at 6000 pick the
// second; the answer's line waits at 7500 and enter at 8000 closes it.
const std::string kChoiceInput = kLeaderInput +
                                 "at 5200 mouse 320 170\n"
                                 "at 5400 capture first.png\n"
                                 "at 5500 key d0 down\nat 5550 key d0 up\n"
                                 "at 5600 capture second.png\n"
                                 "at 6000 key 1c down\nat 6050 key 1c up\n"
                                 "at 7500 capture answer.png\n"
                                 "at 8000 key 1c down\nat 8050 key 1c up\n"
                                 "at 8200 capture closed.png\n";

const std::string kLeaderText =
    "<w0<c12아린\n>><c0<c3바람>이　<d3>일째　그치지　않아．\n<w0이번엔>　<z서약>을　지키자．>";
const std::string kQuestion = "<c0<w0바람이　길을　묻는다．어디로　갈까？>>";
const std::string kFirstAnswer = "<c0숲에서　<c5바람>이　부른다．>";
const std::string kSecondAnswer = "<c0마을에서　조금　더　쉬어　가기로　했다．>";

// The window, the boxes and the story variable as one field frame left them.
struct StoryFrame {
  uint32_t ms = 0;
  int visible = 0, openStep = 0, keyWait = 0, typing = 0, readPos = 0, face = 0, columns = 0, blink = 0;
  std::string text;
  int boxes = 0, boxState = 0, selection = 0;
  uint32_t answer = 0;
  int subState = 0, mode = 0, fade = 0;
  uint32_t keyMode = 0, messageWait = 0;
};

struct StoryLog {
  std::vector<StoryFrame> frames;
  uint32_t start = 0, counter = 0;
  bool inField = false;

  void Watch(test::StepLog& log) {
    log.onStep = [this](const std::string& step) {
      if (step == "InitGame") start = platform::TimeMs() + test::kNewGameShiftMs - 1;  // the scenario's 0 in this process
      if (step != "RunFieldMode") return;
      // The frame before this pass, once the field has run one.
      if (!inField) {
        inField = true;
        counter = FieldState.frameCounter;
        return;
      }
      if (FieldState.frameCounter == counter) return;
      counter = FieldState.frameCounter;
      const MessageWindowRecord& w = MessageWindow;
      StoryFrame f;
      f.ms = platform::TimeMs() - start;
      f.visible = static_cast<int>(w.visible);
      f.openStep = w.openStep;
      f.keyWait = w.keyWait;
      f.typing = static_cast<int>(w.typing);
      f.readPos = w.readPos;
      f.face = w.face;
      f.columns = w.columns;
      f.blink = static_cast<int>(w.blinkCounter);
      f.text.assign(w.text, strnlen(w.text, sizeof w.text));
      f.boxes = ChoiceBoxes.count;
      f.boxState = ChoiceBoxes.state;
      f.selection = ChoiceBoxes.selection;
      f.answer = ScenarioVars[20];
      f.subState = GetFieldSubState();
      f.mode = static_cast<int>(GetGameMode());
      f.fade = FieldFade.r;
      f.keyMode = SettingsBlock.KeyMode;
      f.messageWait = SettingsBlock.MessageWait;
      frames.push_back(f);
    };
  }

  // The last frame drawn before the given time.
  const StoryFrame& At(uint32_t ms) const {
    static const StoryFrame none;
    const StoryFrame* found = &none;
    for (const StoryFrame& f : frames)
      if (f.ms <= ms) found = &f;
    return *found;
  }
  // The first frame of the run that shows the text, or nullptr.
  const StoryFrame* FirstWith(const std::string& text) const {
    for (const StoryFrame& f : frames)
      if (f.visible && f.text == text) return &f;
    return nullptr;
  }
};

// After the story, F4 at 9000 brings the return-to-title prompt; with the pointer on its second
// box enter keeps the field; F4 again at 10500, up to the first box and enter fade to black.
const std::string kPromptInput = kChoiceInput +
                                 "at 8800 mouse 320 220\n"
                                 "at 9000 vk 73 down\nat 9050 vk 73 up\n"
                                 "at 9600 capture prompt.png\n"
                                 "at 10000 key 1c down\nat 10050 key 1c up\n"
                                 "at 10500 vk 73 down\nat 10550 vk 73 up\n"
                                 "at 11000 key c8 down\nat 11050 key c8 up\n"
                                 "at 11100 capture title_box.png\n"
                                 "at 11500 key 1c down\nat 11550 key 1c up\n"
                                 "at 11800 capture fading.png\n"
                                 "at 13500 capture title.png\n";

// A part of a 640 x 480 capture.
test::RgbPicture Crop(const test::RgbPicture& frame, int x0, int y0, int w, int h) {
  test::RgbPicture out;
  out.width = w;
  out.height = h;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = &frame.rgb[(static_cast<size_t>(y0 + y) * frame.width + x0) * 3];
    out.rgb.insert(out.rgb.end(), row, row + w * 3);
  }
  return out;
}

struct Shot {
  const char* capture;
  int x, y, w, h;
};
// The view's lower part with the window and the face, and the boxes.
constexpr Shot kWindowShot = {nullptr, 32, 288, 576, 176}, kBoxesShot = {nullptr, 96, 136, 448, 120};

class StoryGame : public SampleGame {
 protected:
  // A play closed in the field leaves the field mode's state and its next frame time behind in
  // this process.
  void SetUp() override {
    SampleGame::SetUp();
    platform::headless::Reset();
    SetFieldModeState(0);
    FieldPacing.next = 0;
  }
  // The captures of the built program's run compared with the stored pictures "story_*.png".
  void ExpectShots(const std::vector<Shot>& shots) {
    for (const Shot& s : shots) {
      SCOPED_TRACE(s.capture);
      test::RgbPicture frame;
      ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + s.capture + ".png").string(), &frame));
      ASSERT_EQ(frame.width, 640);
      ASSERT_EQ(frame.height, 480);
      const std::string name = std::string("story_") + s.capture + ".png";
      EXPECT_TRUE(test::MatchesStoredPicture(Crop(frame, s.x, s.y, s.w, s.h),
                                             std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name, kBuild + "/" + name));
    }
  }
  static Shot At(const Shot& area, const char* capture) { return {capture, area.x, area.y, area.w, area.h}; }
};

TEST_F(StoryGame, TheLeadersLineTypesWaitsForAKeyAndGivesWayToTheNarrationsBoxes) {
  StoryLog story;
  story.Watch(log);
  EXPECT_EQ(Play(test::AfterNewGameHere(kLeaderInput + "at 5300 close\n")), 0);
  ASSERT_FALSE(story.frames.empty());
  EXPECT_EQ(story.frames[0].keyMode, 3u);
  EXPECT_EQ(story.frames[0].messageWait, 1u);

  // The window zooms open, a step a frame, with face 0 and the name header in 16 columns, while
  // the story variable is still 0.
  const StoryFrame* opened = story.FirstWith(kLeaderText);
  ASSERT_NE(opened, nullptr);
  std::vector<int> zoom;
  for (const StoryFrame* f = opened; f->openStep < 10; ++f) zoom.push_back(f->openStep);
  EXPECT_EQ(zoom, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(opened->face, 0);
  EXPECT_EQ(opened->columns, 16);
  EXPECT_EQ(opened->answer, 0u);
  EXPECT_EQ(opened->keyWait, 1);
  // Once open it types a step a frame (the header and the span of speed 0 in one frame each),
  // then waits with the cursor, whose counter runs a frame at a time.
  std::vector<int> positions;
  for (const StoryFrame& f : story.frames)
    if (f.text == kLeaderText && f.openStep == 10 && f.typing) positions.push_back(f.readPos);
  ASSERT_GT(positions.size(), 20u);
  for (size_t i = 1; i < positions.size(); ++i) EXPECT_GT(positions[i], positions[i - 1]) << i;
  const StoryFrame& waiting = story.At(3900);
  EXPECT_EQ(waiting.text, kLeaderText);
  EXPECT_EQ(waiting.typing, 0);
  EXPECT_EQ(waiting.keyWait, 2);
  EXPECT_EQ(waiting.readPos, static_cast<int>(kLeaderText.size()));
  EXPECT_EQ(waiting.boxes, 0);
  EXPECT_EQ(waiting.blink - story.At(3500).blink, (&waiting - &story.At(3500)));

  // Enter brings the narration at once: no face, 25 columns; the question stands whole before
  // the two boxes slide in.
  const StoryFrame* narration = story.FirstWith(kQuestion);
  ASSERT_NE(narration, nullptr);
  EXPECT_GE(narration->ms, 4000u);
  EXPECT_LT(narration->ms, 4150u);
  EXPECT_EQ(narration->face, kNoFace);
  EXPECT_EQ(narration->columns, 25);
  EXPECT_EQ(narration->openStep, 10);
  EXPECT_EQ(narration->boxes, 0);
  const StoryFrame* firstBoxes = narration;
  while (firstBoxes < &story.frames.back() && firstBoxes->boxes == 0) ++firstBoxes;
  EXPECT_EQ(firstBoxes->boxes, 2);
  EXPECT_EQ(firstBoxes->text, kQuestion);
  for (const StoryFrame* f = narration; f < firstBoxes; ++f) EXPECT_EQ(f->boxes, 0);
  EXPECT_EQ(firstBoxes[-1].typing, 0);
  EXPECT_EQ(firstBoxes[-1].readPos, static_cast<int>(kQuestion.size()));
  const StoryFrame& boxes = story.At(5000);
  EXPECT_EQ(boxes.text, kQuestion);
  EXPECT_EQ(boxes.keyWait, 2);
  EXPECT_EQ(boxes.boxes, 2);
  EXPECT_EQ(boxes.boxState, 2);
  EXPECT_EQ(boxes.answer, 0u);
  for (const StoryFrame& f : story.frames) EXPECT_EQ(f.subState, 0) << f.ms;
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty()) << platform::headless::MessageBoxLog()[0];
}

TEST_F(StoryGame, TheProgramShowsTheLeadersLineAndTheNarrationsBoxes) {
  EXPECT_EQ(RunProgram(test::AfterNewGame(kLeaderInput + "at 5300 close\n")), 0) << programErrors;
  ExpectShots({At(kWindowShot, "typing"), At(kWindowShot, "waiting"), At(kBoxesShot, "boxes")});
  // The day's digit in the body's first row reads on the light window: its cell, column 4 of row
  // 1 of the window at (48, 320), holds dark pixels beside light ones.
  test::RgbPicture waiting;
  ASSERT_TRUE(test::ReadPng(Game("captures/waiting.png").string(), &waiting));
  int darkest = 255, lightest = 0;
  for (int y = 320 + 16 + 24; y < 320 + 16 + 48; ++y)
    for (int x = 48 + 16 + 80; x < 48 + 16 + 100; ++x) {
      const uint8_t* c = &waiting.rgb[(static_cast<size_t>(y) * waiting.width + x) * 3];
      const int luma = (30 * c[0] + 59 * c[1] + 11 * c[2]) / 100;
      darkest = std::min(darkest, luma);
      lightest = std::max(lightest, luma);
    }
  EXPECT_LT(darkest, 64);
  EXPECT_GT(lightest, 200);
}

// In input mode 3 the boxes follow the pointer: resting on the first box it selects it; down
// moves to the second (and the pointer with it), enter answers it.
TEST_F(StoryGame, DownAndEnterTakeTheSecondChoiceItsLineFollowsAndTheWindowCloses) {
  StoryLog story;
  story.Watch(log);
  EXPECT_EQ(Play(test::AfterNewGameHere(kChoiceInput + "at 8500 close\n")), 0);
  const StoryFrame& first = story.At(5450);
  EXPECT_EQ(first.boxState, 2);
  EXPECT_EQ(first.selection, 0);
  const StoryFrame& second = story.At(5900);
  EXPECT_EQ(second.selection, 1);
  EXPECT_EQ(second.boxState, 2);
  EXPECT_EQ(second.answer, 0u);

  // Story variable 20 := 2 and the second answer's line, typed and waiting.
  const StoryFrame* answered = story.FirstWith(kSecondAnswer);
  ASSERT_NE(answered, nullptr);
  EXPECT_GE(answered->ms, 6000u);
  EXPECT_LT(answered->ms, 6150u);
  EXPECT_EQ(answered->answer, 2u);
  EXPECT_EQ(answered->boxes, 0);
  EXPECT_EQ(answered->boxState, 0);
  const StoryFrame& answer = story.At(7900);
  EXPECT_EQ(answer.text, kSecondAnswer);
  EXPECT_EQ(answer.keyWait, 2);

  // Enter closes the window; the field walks on.
  const StoryFrame& closed = story.At(8400);
  EXPECT_EQ(closed.visible, 0);
  EXPECT_EQ(closed.answer, 2u);
  for (const StoryFrame& f : story.frames) EXPECT_EQ(f.subState, 0) << f.ms;
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty()) << platform::headless::MessageBoxLog()[0];

  EXPECT_EQ(RunProgram(test::AfterNewGame(kChoiceInput + "at 8500 close\n")), 0) << programErrors;
  ExpectShots({At(kBoxesShot, "first"), At(kBoxesShot, "second"), At(kWindowShot, "answer"),
               At(kWindowShot, "closed")});
}

// The prompt's boxes, like the story's, follow the pointer.
TEST_F(StoryGame, TheReturnToTitlePromptKeepsTheFieldOrFadesToTheTitle) {
  StoryLog story;
  story.Watch(log);
  EXPECT_EQ(Play(test::AfterNewGameHere(kPromptInput + "at 14000 close\n")), 0);
  // F4 opens the prompt: two boxes over the field, the pointer's second box selected.
  const StoryFrame& prompt = story.At(9600);
  EXPECT_EQ(prompt.subState, 10);
  EXPECT_EQ(prompt.boxes, 2);
  EXPECT_EQ(prompt.boxState, 2);
  EXPECT_EQ(prompt.selection, 1);
  EXPECT_EQ(prompt.visible, 0);
  // "게임을　계속한다" keeps the field.
  const StoryFrame& kept = story.At(10400);
  EXPECT_EQ(kept.subState, 0);
  EXPECT_EQ(kept.boxes, 0);
  EXPECT_EQ(kept.mode, 4);
  EXPECT_EQ(kept.fade, 128);
  // F4 again, up to "타이틀로　돌아간다" and enter: the field fades to black and the title follows.
  const StoryFrame& titleBox = story.At(11400);
  EXPECT_EQ(titleBox.subState, 10);
  EXPECT_EQ(titleBox.selection, 0);
  const StoryFrame& fading = story.At(11800);
  EXPECT_GT(fading.fade, 0);
  EXPECT_LT(fading.fade, 128);
  EXPECT_EQ(story.frames.back().fade, 0);
  EXPECT_EQ(story.frames.back().answer, 2u);
  const int lastField = [&] {
    int last = -1;
    for (size_t i = 0; i < log.steps.size(); ++i)
      if (log.steps[i] == "RunFieldMode") last = static_cast<int>(i);
    return last;
  }();
  ASSERT_GE(lastField, 0);
  int titlesAfter = 0;
  for (size_t i = static_cast<size_t>(lastField); i < log.steps.size(); ++i) titlesAfter += log.steps[i] == "RunTitleMode";
  EXPECT_GT(titlesAfter, 10);
  EXPECT_EQ(GetGameMode(), 2u);

  EXPECT_EQ(RunProgram(test::AfterNewGame(kPromptInput + "at 14000 close\n")), 0) << programErrors;
  ExpectShots({At(kBoxesShot, "prompt"), At(kBoxesShot, "title_box"), At(kWindowShot, "fading"),
               {"title", 0, 0, 640, 480}});
}

// The pointer resting on the second box: up moves to the first, and enter on the very next
// frame answers the first, not the box the pointer stood over.
TEST_F(StoryGame, UpThenEnterOnTheNextFrameTakeTheFirstChoiceUnderARestingPointer) {
  StoryLog story;
  story.Watch(log);
  // frames about every 34 ms: up is read at 5503, enter at 5537
  EXPECT_EQ(Play(test::AfterNewGameHere(kLeaderInput + "at 5200 mouse 320 220\n"
                                                       "at 5500 key c8 down\nat 5520 key c8 up\n"
                                                       "at 5530 key 1c down\nat 5560 key 1c up\n"
                                                       "at 7000 key 1c down\nat 7050 key 1c up\nat 7500 close\n")),
            0);
  EXPECT_EQ(story.At(5450).selection, 1);
  const StoryFrame* answered = story.FirstWith(kFirstAnswer);
  ASSERT_NE(answered, nullptr) << "the second choice was taken: " << (story.FirstWith(kSecondAnswer) != nullptr);
  EXPECT_GE(answered->ms, 5530u);
  EXPECT_LT(answered->ms, 5650u);
  EXPECT_EQ(answered->answer, 1u);
  EXPECT_EQ(story.frames.back().answer, 1u);
}

// A left click on the first box answers it: story variable 20 := 1 and the first answer's line.
TEST_F(StoryGame, AClickOnTheFirstBoxTakesTheFirstChoice) {
  StoryLog story;
  story.Watch(log);
  EXPECT_EQ(Play(test::AfterNewGameHere(kLeaderInput +
                 "at 5200 mouse 320 170\nat 5300 mouse 320 170 left down\nat 5350 mouse 320 170 left up\n"
                 "at 7000 key 1c down\nat 7050 key 1c up\nat 7500 close\n")),
            0);
  EXPECT_EQ(story.At(5250).selection, 0);
  const StoryFrame* answered = story.FirstWith(kFirstAnswer);
  ASSERT_NE(answered, nullptr);
  EXPECT_GE(answered->ms, 5300u);
  EXPECT_LT(answered->ms, 5450u);
  EXPECT_EQ(answered->answer, 1u);
  EXPECT_EQ(answered->boxes, 0);
  EXPECT_EQ(story.At(6900).keyWait, 2);
  EXPECT_EQ(story.At(7400).visible, 0);
  EXPECT_EQ(story.frames.back().answer, 1u);
}

}  // namespace
}  // namespace kt
