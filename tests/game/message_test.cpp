/*
 * Drives the message window through its global record and checks what it types, draws and
 * remembers. Most cases put up an open window with a text, run typing steps directly or whole
 * frames (keys first, then the window), and compare the record's fields or the pixels of the text
 * picture. Texts count two bytes for a full-width or Hangul character, so expected read positions
 * are byte offsets. Tag depth, text colour, double size and shake are shared state that outlives a
 * text, which is why cases set them back. Later groups cover opening by speaker, name particles,
 * cutting of overlong text and comparison with stored pictures.
 */
#include "game/message.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/digit_font.h"
#include "engine/draw_image.h"
#include "game/actors.h"
#include "game/characters.h"
#include "game/ev_map_commands.h"
#include "game/party.h"
#include "maps/event_map.h"
#include "tests/game/message_fixture.h"
#include "tests/support/required_tool.h"

namespace kt {
namespace {

// A short name for the one global window record. Nothing here makes a fresh one per case, so what
// a case leaves in it is what the next case in the same loop starts from.
MessageWindowRecord& W = MessageWindow;

// Replaces the glyphs of font context 0 (20 dots) by a table whose ink pixels (column, row) per
// code the test gives; colours and flags stay.
void InstallGlyphs(const std::vector<std::tuple<int, int, int>>& inks) {
  // Each glyph is 20 rows of rowBytes, and the leftmost pixel is the top bit of its byte. Ink at
  // column 19 sets bit 0x80 >> 3 = 0x10 in the row's third byte.
  const int size = 20, rowBytes = GetFontRowBytes(size);
  auto* table = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(rowBytes) * size * kFontGlyphCount, 1));
  for (const auto& [code, c, r] : inks)
    table[GetGlyphOffset(size, code) + r * rowBytes + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
  FontContext& ctx = FontContexts[0];
  // The context owns its glyph table as malloc memory: the former one is freed here, so the
  // replacement must come from calloc or malloc too and must not be freed by the test.
  std::free(ctx.glyphs);
  ctx.glyphs = table;
  ctx.size = size;
  ctx.count = kFontGlyphCount;
}

constexpr int kA = 0xA3C1, kB = 0xA3C2, kC = 0xA3C3;  // Ａ Ｂ Ｃ
constexpr int kStop = 0xA3AE;                          // ．

// Shows the window fully open with the text as its body and no header.
void Show(const std::string& text, int columns = 25) {
  // The order matters. Style 3 opens at once, so the first frame can already type, and the empty
  // name empties the text, so the append starts from nothing instead of adding to the former
  // case's text.
  SetMessageVisible(1);
  OpenMessageWindow(3, 0, 0);
  SetMessageName("", 0);
  SetMessageColumns(columns);
  AppendMessageText(text.c_str());
}

void Frame() {
  // Keys come first so that a press set by the test is taken up by the window update of the same
  // frame.
  UpdateMessageKeys();
  UpdateMessageWindow(SystemWorkSurface);
}

void Steps(int n) {
  // Goes round the frame logic, so opening, key presses and the typing speed play no part: even
  // after a speed 0 tag one call takes one step.
  for (int i = 0; i < n; ++i) TypeMessageStep();
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The state a tag case checks.
struct State {
  // The cases fill this by position, ten numbers in this order, so a field moved or inserted here
  // shifts the meaning of each expected row.
  int column, line, readPos, colour, speed, depth, sizeStep, shake, typing, keyWait;
  bool operator==(const State&) const = default;
};

State Now() {
  // The casts are needed because a braced list refuses a narrowing conversion from the record's
  // unsigned flags to int.
  return {W.column, W.line, W.readPos, W.colour, W.speed, W.tagDepth, W.sizeStep, int(W.shake), int(W.typing),
          W.keyWait};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of State;
// without it a failed comparison would print raw bytes instead of named fields.
void PrintTo(const State& s, std::ostream* os) {
  *os << "{col " << s.column << " line " << s.line << " pos " << s.readPos << " colour " << s.colour << " speed "
      << s.speed << " depth " << s.depth << " size " << s.sizeStep << " shake " << s.shake << " typing "
      << s.typing << " wait " << s.keyWait << "}";
}

// The row colour that font context 0 gives row r in text colour c.
uint16_t RowColour(int c, int r) {
  // The colour of a row is read from the context's row table, so the table has to be made after
  // the colour is chosen. The former colour number is put back, so asking for an expected value
  // does not change the colour of later text.
  const int saved = GetTextColour();
  SetTextColour(c);
  MakeFontRowColors(0);
  const uint16_t v = FontContexts[0].rowColours[r];
  SetTextColour(saved);
  return v;
}

// Rows are packed without padding and nothing is checked, so the caller must keep x and y inside
// the picture.
uint16_t TextPixel(int x, int y) { return Pixels16(W.textPicture)[y * W.textPicture.width + x]; }

// Whether any pixel of the rectangle of the text picture differs from the key colour.
bool InkIn(int x, int y, int w, int h) {
  // The rectangle is clipped to the picture first. One that lies wholly outside leaves the loops
  // empty and answers false, the same as a cell without ink.
  for (int j = std::max(y, 0); j < std::min(y + h, W.textPicture.height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, W.textPicture.width); ++i)
      if (TextPixel(i, j) != MessageKeyColour()) return true;
  return false;
}

using MessageTest = test::MessageFixture;

// ---------------------------------------------------------------- the tag engine

TEST_F(MessageTest, TagsChangeTheTypingStateStepByStep) {
  // Sixteen characters fill a line exactly, as the loop below shows each text with 16 columns.
  const std::string full16 = Repeat("Ａ", 16);
  // A tag, a closing sign, a character, a break and a stray byte each take one step. "<c3ＡＢ>Ｃ"
  // after 3 steps has read 3 + 2 + 2 = 7 bytes and stands at column 2; step 5 types Ｃ and reaches
  // byte 10, and step 6 finds the end, which clears typing and sets the key wait to 2. A wrap is a
  // step of its own that reads nothing: 17 steps on a full line plus Ｂ leave the position at 32.
  struct Case {
    const char* name;
    std::string text;
    int steps;
    State want;
  } cases[] = {
      {"colour opens", "<c3ＡＢ>Ｃ", 3, {2, 0, 7, 3, 1, 1, 0, 0, 1, 1}},
      {"colour closes and the text ends", "<c3ＡＢ>Ｃ", 6, {3, 0, 10, 0, 1, 0, 0, 0, 0, 2}},
      {"two-digit colour", "<c12Ａ", 2, {1, 0, 6, 12, 1, 1, 0, 0, 1, 1}},
      {"colour without a digit skips one byte", "<cxＡ", 2, {1, 0, 5, 0, 1, 1, 0, 0, 1, 1}},
      {"colour 14 is ignored", "<c14Ａ", 2, {1, 0, 6, 0, 1, 1, 0, 0, 1, 1}},
      {"colour 99 is ignored", "<C99Ａ", 2, {1, 0, 6, 0, 1, 1, 0, 0, 1, 1}},
      {"number over three cells", "<d1234>Ａ", 1, {3, 0, 6, 0, 1, 1, 0, 0, 1, 1}},
      {"number then a character", "<d1234>Ａ", 3, {4, 0, 9, 0, 1, 0, 0, 0, 1, 1}},
      {"twelve digits read as nine", "<d123456789012>", 1, {6, 0, 11, 0, 1, 1, 0, 0, 1, 1}},
      {"speed 0", "<w0Ａ", 1, {0, 0, 3, 0, 0, 1, 0, 0, 1, 1}},
      {"speed without a digit", "<wＡ", 2, {1, 0, 4, 0, 1, 1, 0, 0, 1, 1}},
      {"double size", "<zＡ>Ｂ", 2, {2, 0, 4, 0, 1, 1, 1, 0, 1, 1}},
      {"double size closes", "<ZＡ>Ｂ", 4, {3, 0, 7, 0, 1, 0, 0, 0, 1, 1}},
      {"a break in double size takes two lines", "<zＡ\nＢ", 4, {2, 2, 7, 0, 1, 1, 1, 0, 1, 1}},
      {"shake", "<gＡ>", 2, {1, 0, 4, 0, 1, 1, 0, 1, 1, 1}},
      {"shake ends", "<GＡ>", 3, {1, 0, 5, 0, 1, 0, 0, 0, 1, 1}},
      {"other letters open a level", "<qＡ>", 2, {1, 0, 4, 0, 1, 1, 0, 0, 1, 1}},
      {"a sixteenth tag is ignored", Repeat("<x", 15) + "<c3Ａ", 18, {1, 0, 35, 0, 1, 15, 0, 0, 1, 1}},
      {"closing sixteen tags leaves none open", Repeat("<x", 15) + Repeat(">", 16) + "Ａ", 32,
       {1, 0, 48, 0, 1, 0, 0, 0, 1, 1}},
      {"an unmatched close is ignored", ">Ａ", 2, {1, 0, 3, 0, 1, 0, 0, 0, 1, 1}},
      {"a full stop stays on the full line", full16 + "．", 17, {17, 0, 34, 0, 1, 0, 0, 0, 1, 1}},
      {"after it the next character breaks", full16 + "．Ｂ", 19, {1, 1, 36, 0, 1, 0, 0, 0, 1, 1}},
      {"a full line breaks before a character", full16 + "Ｂ", 17, {0, 1, 32, 0, 1, 0, 0, 0, 1, 1}},
      {"backslash and n break the line", "Ａ\\nＢ", 3, {1, 1, 6, 0, 1, 0, 0, 0, 1, 1}},
      {"a line feed breaks the line", "Ａ\nＢ", 3, {1, 1, 5, 0, 1, 0, 0, 0, 1, 1}},
      {"stray bytes are skipped", "a~\x01Ａ", 4, {1, 0, 5, 0, 1, 0, 0, 0, 1, 1}},
      {"a lone lead byte ends the text", "Ａ\xB0", 3, {1, 0, 2, 0, 1, 0, 0, 0, 0, 2}},
  };
  // Two rows need care. Digits are 12 pixels wide in cells of 20, so nine of them take 108 pixels
  // and six columns. With 15 levels open, the refused "<c3" costs two steps, one for "<c" and one
  // for the stray 3, so Ａ comes at step 15 + 2 + 1 = 18.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.text, 16);
    // Rows such as "<c12Ａ" stop with their tag still open, so the text colour goes back to 0
    // before each row is typed.
    SetTextColour(0);
    Steps(c.steps);
    EXPECT_EQ(Now(), c.want);
    // Leave no tag state behind for the next case.
    ClearFontFlags(0, kFontDouble);
    W.sizeStep = 0;
    W.shake = 0;
  }
}

TEST_F(MessageTest, AColourTagDrawsItsCharactersInItsColourAndRestoresTheFormerOne) {
  // One ink pixel at the left of row 10 is enough: each character then shows its colour at a
  // single known point of its cell.
  InstallGlyphs({{kA, 0, 10}, {kB, 0, 10}, {kC, 0, 10}});
  SetMessageFrameStyle(0);
  Show("<c3ＡＢ>Ｃ");
  Frame();  // the back, then the first step
  while (W.typing) Frame();
  // The first cell starts at (16, 16) and cells are 20 wide, so the three characters have their
  // ink at x 16, 36 and 56, on row 26.
  const int y = 16 + 10;
  EXPECT_EQ(TextPixel(16, y), RowColour(3, 10));
  EXPECT_EQ(TextPixel(36, y), RowColour(3, 10));
  EXPECT_EQ(TextPixel(56, y), RowColour(0, 10));
  // Without this, the three checks above would also pass if both colours gave the same value in
  // this row.
  EXPECT_NE(RowColour(3, 10), RowColour(0, 10));
}

TEST_F(MessageTest, ANumberTagDrawsItsDigitsCentredInItsCells) {
  // The digits come from a font of their own, loaded here and freed at the end, apart from the
  // glyph contexts.
  ASSERT_EQ(LoadDigitFont(), 1);
  SetMessageFrameStyle(0);
  Show("<d1234>");
  Frame();
  // 48 pixels of digits centred in 60: from column 22 to 69 of the first line.
  EXPECT_TRUE(InkIn(22, 16, 12, 20));
  // Four digits of 12 pixels make 48, and three cells make 60, so 6 pixels stay free on each side:
  // the first digit starts at 16 + 6 = 22 and the last at 22 + 36 = 58. The two strips of 6
  // checked next must stay empty.
  EXPECT_TRUE(InkIn(58, 16, 12, 20));
  EXPECT_FALSE(InkIn(16, 16, 6, 24));
  EXPECT_FALSE(InkIn(70, 16, 6, 24));
  EXPECT_EQ(W.column, 3);
  FreeDigitFont();
}

TEST_F(MessageTest, TextColoursTakeTheDisplaysLayoutAndColourSevenIsReplaceable) {
  for (platform::PixelLayout layout : {platform::PixelLayout::Rgb565, platform::PixelLayout::Rgb555}) {
    const bool wide = layout == platform::PixelLayout::Rgb565;
    SCOPED_TRACE(wide ? "565" : "555");
    // The display is released before the layout changes and set up again after, so that the
    // colours are made for the new layout.
    ReleaseDisplay();
    platform::headless::SetPixelLayout(layout);
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    // Takes 5-bit channels in both layouts. In 565 the green is shifted by 6, which leaves its
    // lowest bit 0, so full white is 0xFFDF and not 0xFFFF.
    auto colour = [&](int r, int g, int b) {
      return uint16_t(wide ? (r << 11) | (g << 6) | b : (r << 10) | (g << 5) | b);
    };
    SetTextColour(8);  // white toward (31, 16, 0)
    EXPECT_EQ(GetTextColour(), 8);
    EXPECT_EQ(FontContexts[0].colour, colour(31, 31, 31));
    EXPECT_EQ(FontContexts[0].gradientColour, colour(31, 16, 0));
    EXPECT_EQ(FontContexts[0].shadowColour, 0);
    EXPECT_EQ(FontContexts[0].flags & (kFontGradient | kFontShadow), kFontGradient | kFontShadow);
    SetTextColour(14);  // no such colour: nothing changes
    EXPECT_EQ(GetTextColour(), 8);
    // The values are 8-bit channels and lose their low three bits: 8, 16 and 248 become 1, 2 and
    // 31, the gradient colour expected below.
    SetCustomColour(255, 0, 0, 8, 16, 248);  // numbers and text share colour 7
    SetTextColour(7);
    EXPECT_EQ(FontContexts[0].colour, colour(31, 0, 0));
    EXPECT_EQ(FontContexts[0].gradientColour, colour(1, 2, 31));
  }
  // The last pass leaves the 555 layout and a colour 7 from red to blue; both are set back here
  // for the tests that follow.
  platform::headless::SetPixelLayout(platform::PixelLayout::Rgb565);
  SetCustomTextColour(255, 255, 255, 240, 0, 240);
}

// ---------------------------------------------------------------- typing by frames

TEST_F(MessageTest, SpeedZeroTypesItsSpanInOneFrameAndTheRestOneStepAFrame) {
  // The first frame takes the opening tag, Ａ, Ｂ and the closing sign together and stops at column
  // 2, as the close restores the former speed. Ｃ and Ｄ take a frame each, and the fourth frame
  // only finds the end, so the column stays 4 while typing stops.
  Show("<w0ＡＢ>ＣＤ");
  std::vector<int> columns;
  for (int f = 0; f < 4; ++f) {
    Frame();
    columns.push_back(W.column);
  }
  EXPECT_EQ(columns, (std::vector<int>{2, 3, 4, 4}));
  EXPECT_EQ(W.typing, 0u);
  EXPECT_EQ(W.keyWait, 2);
}

TEST_F(MessageTest, EverySpeedTypesOneStepAFrame) {
  // Any wait but 0 gives the same pace here; 0 has its own test, where the text comes at once.
  for (uint32_t wait : {1u, 5u, 9u}) {
    SCOPED_TRACE(wait);
    SettingsBlock.MessageWait = wait;
    Show("ＡＢＣ");
    Frame();
    EXPECT_EQ(W.column, 1);
    Frame();
    EXPECT_EQ(W.column, 2);
  }
}

TEST_F(MessageTest, MessageWaitZeroShowsTheWholeTextInItsFirstFrame) {
  SettingsBlock.MessageWait = 0;
  Show("ＡＢ\\nＣＤ<c3ＥＦ>ＧＨ");
  Frame();
  EXPECT_EQ(W.typing, 0u);
  EXPECT_EQ(W.line, 1);
  EXPECT_EQ(W.column, 6);
  EXPECT_EQ(W.keyWait, 2);
}

TEST_F(MessageTest, APressTypesTheRestAtOnce) {
  Show("ＡＢＣＤＥＦ");
  Frame();
  EXPECT_EQ(W.column, 1);
  // The press stays set for the second frame, which types the five characters left and reaches the
  // end in the same frame, so the window is idle straight after.
  PressedInput.field[InputButton(1)] = 1;
  Frame();
  EXPECT_EQ(W.typing, 0u);
  EXPECT_EQ(W.column, 6);
  EXPECT_EQ(IsMessageIdle(), 1);
}

TEST_F(MessageTest, TheWindowTypesOnlyOnceFullyOpen) {
  SetMessageVisible(1);
  OpenMessageWindow(0, 320, 400);
  SetMessageName("", 0);
  AppendMessageText("Ａ");
  EXPECT_EQ(W.openStep, 0);
  // Opening takes ten steps. After nine the text is still unread; the tenth frame completes the
  // opening and also types the first character.
  for (int f = 0; f < 9; ++f) Frame();
  EXPECT_EQ(W.openStep, 9);
  EXPECT_EQ(W.readPos, 0);
  Frame();
  EXPECT_EQ(IsMessageOpen(), 1);
  EXPECT_EQ(W.column, 1);
}

TEST_F(MessageTest, EffectSkipOrStyleThreeOpenAtOnce) {
  OpenMessageWindow(3, 0, 0);
  EXPECT_EQ(IsMessageOpen(), 1);
  // Opening an open window in an animated style starts it again from closed, so an earlier open
  // state does not carry over.
  OpenMessageWindow(1, 0, 0);
  EXPECT_EQ(IsMessageOpen(), 0);
  OpenMessageWindow(7, 0, 0);  // no zoom table: at once
  EXPECT_EQ(IsMessageOpen(), 1);
  SettingsBlock.EffectSkip = 1;
  OpenMessageWindow(0, 0, 0);
  EXPECT_EQ(IsMessageOpen(), 1);
}

TEST_F(MessageTest, TheNameHeaderTypesInOneFrameAndBreaksTheLine) {
  SetMessageVisible(1);
  OpenMessageWindow(3, 0, 0);
  SetMessageName("카렌", 4);
  AppendMessageText("ＡＢ");
  // The header is ordinary tagged text: speed 0 outside, the name's colour inside, and the break
  // before both closing signs. So the whole header falls within the speed 0 span and is typed in
  // one frame, and the colour and speed are back to normal when the body begins.
  EXPECT_STREQ(W.text, "<w0<c4카렌\n>>ＡＢ");
  Frame();
  EXPECT_EQ(W.line, 1);
  EXPECT_EQ(W.column, 0);
  EXPECT_EQ(W.colour, 0);
  EXPECT_EQ(W.tagDepth, 0);
  Frame();
  EXPECT_EQ(W.column, 1);
  // An empty name replaces the whole text, body included, and writes no header, whatever colour is
  // given.
  SetMessageName("", 4);
  EXPECT_STREQ(W.text, "");
}

TEST_F(MessageTest, ShakeAndFaceScaleStepAsAskedAndEnd) {
  std::vector<int> xs;
  int answer = 1, calls = 0;
  // The call that sets the last position already answers 0, so twelve calls give twelve positions.
  // The limit of 20 ends the loop if the answer never turns 0.
  while (answer && calls < 20) {
    answer = StepMessageShake(1);
    xs.push_back(W.x);
    calls += 1;
  }
  EXPECT_EQ(calls, 12);
  EXPECT_EQ(xs, (std::vector<int>{64, 80, 64, 48, 32, 40, 48, 56, 52, 48, 44, 46}));
  EXPECT_EQ(StepMessageShake(5), 0);  // no such row

  W.faceScale = 10;
  OpenMessageWindow(0, 0, 0);  // not open: the level waits
  EXPECT_EQ(StepFaceScale(8), 0);
  EXPECT_EQ(W.faceScale, 10);
  OpenMessageWindow(3, 0, 0);
  // Going from 10 to 8 takes three calls on an open window: two answer 0, and the third answers 1
  // with the level at 8.
  EXPECT_EQ(StepFaceScale(8), 0);
  EXPECT_EQ(StepFaceScale(8), 0);
  EXPECT_EQ(StepFaceScale(8), 1);
  EXPECT_EQ(W.faceScale, 8);
}

TEST_F(MessageTest, FacesLoadByNumberAndVariantAndSetTheColumns) {
  // The answer tells whether the call ended with a picture newly set or kept by request: asking
  // for the same face again answers 0 although its picture stays. A face narrows the text to 16
  // columns, and no face gives 25.
  EXPECT_EQ(SetFacePicture(0, 3), 1);  // face 0 always takes variant 0: "face000.bmp"
  EXPECT_EQ(W.columns, 16);
  EXPECT_EQ(W.facePicture.width, 96);
  EXPECT_EQ(SetFacePicture(0, 3), 0);  // the same again
  EXPECT_EQ(SetFacePicture(5, 1), 1);
  EXPECT_EQ(W.facePicture.width, 96);
  // The variant is one hexadecimal digit in the file name, so 11 becomes B. The number is stored
  // even though the file is missing, as the check after the next call shows.
  EXPECT_EQ(SetFacePicture(5, 11), 0);  // "face05B.bmp" is missing: no face drawn
  EXPECT_EQ(W.facePicture.pixels, nullptr);
  EXPECT_EQ(SetFacePicture(5, 255), 1);  // keeps the variant, loads nothing
  EXPECT_EQ(W.faceVariant, 11);
  EXPECT_EQ(SetFacePicture(256, 256), 0);
  EXPECT_EQ(W.columns, 25);
  EXPECT_EQ(W.face, kNoFace);
}

TEST_F(MessageTest, TextIsPendingWhileTypingAndThenUntilAPress) {
  Show("ＡＢＣ");
  Frame();
  // Pending has two causes: text still being typed, and typed text that no press has answered yet.
  // A press during typing does not end it, since that press is used up by typing the rest.
  EXPECT_EQ(IsTextPending(), 1);
  PressedInput.field[InputButton(1)] = 1;  // this press types the rest
  EXPECT_EQ(IsTextPending(), 1);
  Frame();
  // The same press must be taken away first, or it would count at once as the answer to the
  // finished text.
  PressedInput.field[InputButton(1)] = 0;
  EXPECT_EQ(IsMessageIdle(), 1);
  EXPECT_EQ(IsTextPending(), 1);  // no press in this frame
  struct Case {
    const char* name;
    std::function<void()> press;
  } cases[] = {
      {"button 1", [] { PressedInput.field[InputButton(1)] = 1; }},
      {"button 3", [] { PressedInput.field[InputButton(3)] = 1; }},
      {"button 2 repeating", [] { FieldState.KeyRepeat[InputButton(2)] = 1; }},
      {"left click", [] { MouseState.leftPressed = 1; }},
      {"right held", [] { MouseState.rightHeld = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.press();
    EXPECT_EQ(IsTextPending(), 0);
    // Undoes all three kinds of input, and the check that follows proves that the text is pending
    // again, so each case shows its own press at work and not the former one's.
    ClearInputRecord(&PressedInput);
    FieldState.KeyRepeat[InputButton(2)] = 0;
    MouseState = {};
    EXPECT_EQ(IsTextPending(), 1);
  }
  SettingsBlock.KeyMode = 1;  // the joystick: mouse buttons do not count
  MouseState.leftPressed = 1;
  EXPECT_EQ(IsTextPending(), 1);
  SettingsBlock.KeyMode = 3;
  MouseRegionState.x = 700;  // the click lies off the screen
  EXPECT_EQ(IsTextPending(), 1);
  MouseRegionState.x = 300;
  EXPECT_EQ(IsTextPending(), 0);
}

// Actor 125 is the walking leader, character 0 at half-cell (40, 30) under the scroll (30, 20).
class MessageCommandTest : public test::MessageFixture {
 protected:
  void SetUp() override {
    // The base fixture comes up first and goes down last, so the registry, party and scroll are
    // set and cleared while it stands.
    test::MessageFixture::SetUp();
    ClearActorRegistry();
    for (FieldPartySlot& slot : FieldParty) slot = {0, uint32_t(-1), uint32_t(-1)};
    // The actor is resolved through this field slot, so the slot, the character's position and the
    // registered actor have to agree. Clearing the slot's active flag is enough to make the
    // speaker unknown.
    FieldParty[0] = {1, 0, 0};
    CharacterTable[0].x = 40;
    CharacterTable[0].y = 30;
    FieldScroll = {30, 20, 0, 0, 0};
    RegisterPartyActor(125, 0, 0, "카렌", 4);
  }
  void TearDown() override {
    ClearActorRegistry();
    for (FieldPartySlot& slot : FieldParty) slot = {0, uint32_t(-1), uint32_t(-1)};
    FieldScroll = {};
    test::MessageFixture::TearDown();
  }
};

TEST_F(MessageCommandTest, OpenMessageOpensOnlyForNobodyOrAUnitAndAnchorsAtTheSpeaker) {
  // The arguments are speaker, face variant, opening style, visible and frame style. The same spot
  // gives x 112 here but 80 through OpenMessageMember, so the expected points of the two tests are
  // not interchangeable.
  OpenMessage(125, 1, 0, 1, 1);
  EXPECT_EQ((std::vector<int>{W.zoomX, W.zoomY, W.face, W.faceVariant, W.faceScale}),
            (std::vector<int>{112, 80, 0, 1, 10}));
  EXPECT_STREQ(W.text, "<w0<c4카렌\n>>");
  AppendMessageText("ＡＢ");
  // A marker: a real opening would set the step anew, so a 7 still there afterwards shows that the
  // call did not open the window.
  W.openStep = 7;
  OpenMessage(125, 1, 0, 0, 1);  // hidden, the text kept
  EXPECT_EQ(W.visible, 0u);
  EXPECT_EQ(W.openStep, 7);
  EXPECT_STREQ(W.text, "<w0<c4카렌\n>>ＡＢ");
  ActorRegistry[7] = {1, "깃발", 2, kNoFace, 0, kActorEventSprite};
  for (int speaker : {7, 6, 129, -1}) {  // an event sprite, a free id, ids outside the registry
    SCOPED_TRACE(speaker);
    OpenMessage(speaker, 0, 0, 1, 2);
    // A refused speaker still makes the window visible, but it neither opens it nor takes the
    // frame style. The flag is cleared after each one so that the next has to set it again.
    EXPECT_EQ(W.visible, 1u);
    EXPECT_EQ(W.openStep, 7);
    EXPECT_NE(W.frameStyle, 2u);
    W.visible = 0;
  }
  FieldParty[0].active = 0;  // the leader's actor no longer resolves
  OpenMessage(125, 1, 3, 1, 2);
  EXPECT_EQ(W.openStep, 7);
}

// Narration as the first message after the start: the window's "no face" sets 25 columns, and a
// text of 20 characters a line keeps its two lines.
TEST_F(MessageCommandTest, NarrationBeforeAnyFaceTypesTwentyFiveColumns) {
  OpenMessage(kNoSpeaker, kNoFace, 3, 1, 1);
  SetFacePicture(256, 256);
  EXPECT_EQ(W.face, kNoFace);
  EXPECT_EQ(W.columns, 25);
  AppendMessageText("ＡＢＣＡＢＣＡＢＣＡＢＣＡＢＣＡＢＣＡＢ\nＡＢＣＡＢＣＡＢＣＡＢＣＡＢＣＡＢＣ．");
  Steps(80);
  EXPECT_EQ(W.typing, 0u);
  EXPECT_EQ(W.line, 1) << "no break but the text's own";
  // The first face shown after the start still loads.
  InitMessageSystem();
  EXPECT_EQ(SetFacePicture(0, 0), 1);
  EXPECT_EQ(W.columns, 16);
  EXPECT_NE(W.facePicture.pixels, nullptr);
}

TEST_F(MessageCommandTest, AMemberSpeaksFromWhereItWalksOrFromTheFoot) {
  // Member 255 stands for the leader. A member who does not walk speaks from (320, 400), and
  // member 8 borrows the place of character 0 but keeps its own face. Style 1 starts at step 0,
  // while style 3 is at once at 10, fully open.
  struct Case {
    int member, variant, style;
    std::vector<int> want;  // zoom point, face, variant, open step
  } cases[] = {
      {255, 2, 1, {80, 80, 0, 2, 0}},  // the leader's character, face and place
      {3, 1, 3, {320, 400, 3, 1, 10}},  // character 3 does not walk
      {8, 0, 3, {80, 80, 8, 0, 10}},    // member 8 stands where character 0 does
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    OpenMessageMember(c.member, c.variant, c.style, "목소리", 3);
    EXPECT_EQ((std::vector<int>{W.zoomX, W.zoomY, W.face, W.faceVariant, W.openStep}), c.want);
    EXPECT_EQ(W.visible, 1u);
    EXPECT_EQ(W.frameStyle, 1u);
    EXPECT_STREQ(W.text, "<w0<c3목소리\n>>");
  }
  W.visible = 0;
  // Numbers that name no member leave the window hidden, unlike OpenMessage, which shows it even
  // for a speaker it refuses.
  for (int member : {9, 254, -1}) OpenMessageMember(member, 0, 3, "x", 1);
  EXPECT_EQ(W.visible, 0u);
}

TEST_F(MessageCommandTest, NamesAndFacesOfActorsChangeWithinTheRegistry) {
  SetName(125, "새이름", 255);
  EXPECT_STREQ(ActorRegistry[125].name, "새이름");
  EXPECT_EQ(ActorRegistry[125].nameColour, 4u);  // 255 keeps the colour
  SetName(125, "새이름", 7);
  EXPECT_EQ(ActorRegistry[125].nameColour, 7u);
  // The name has 1 + 60 = 61 bytes. The 35 bytes kept hold "a" and 17 whole syllables, 1 + 34, so
  // the cut falls between two characters.
  const std::string longName = "a" + Repeat("가", 30);
  SetName(5, longName.c_str(), 2);  // not registered: written all the same, cut to 35 bytes
  EXPECT_EQ(std::string(ActorRegistry[5].name), "a" + Repeat("가", 17));
  SetName(200, "x", 1);  // outside the registry: nothing
  SetText(125, "ＡＢ");
  EXPECT_STREQ(W.text, "<w0<c7새이름\n>>ＡＢ");
  // Without a registered actor the text stands alone: the former speaker's header is gone too, as
  // the text is replaced and not appended.
  SetText(200, "ＣＤ");
  EXPECT_STREQ(W.text, "ＣＤ");
  ChangeFace(125, 3);
  EXPECT_EQ((std::vector<int>{W.face, W.faceVariant}), (std::vector<int>{0, 3}));
  ChangeFace(200, 5);
  EXPECT_EQ((std::vector<int>{W.face, W.faceVariant}), (std::vector<int>{0, 3}));
}

// ---------------------------------------------------------------- particles

TEST(EndsWithVowel, AnswersByTheLastSyllable) {
  // Change no row by ear: 화살 ends in a consonant and wants 1, 오러 ends in a vowel and wants 0.
  // Null, an empty text and a text ending in a one-byte letter all want 0.
  struct Case {
    const char* text;
    int want;
  } cases[] = {
      {"에스아", 1}, {"카인", 0}, {"오러", 0}, {"화살", 1}, {"２", 1}, {"제２", 1}, {"３", 0},
      {"", 0},       {"a", 0},    {"가a", 0},  {"나　", 1}, {nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(EndsWithVowel(c.text), c.want) << (c.text ? c.text : "null");
}

TEST(EndsWithVowel, TheSetHoldsItsListedSize) {
  // Each syllable takes two bytes, so the count must be raised together with the string when one
  // is added.
  EXPECT_EQ(std::strlen(OpenSyllables), size_t(2 * kOpenSyllableCount));
}

// ---------------------------------------------------------------- mended faults

// Whether the text is whole characters and its length below 256.
::testing::AssertionResult WholeCharacters(const char* text) {
  const size_t n = std::strlen(text);
  if (n > 255) return ::testing::AssertionFailure() << n << " bytes";
  // A byte from 0x80 up starts a two-byte character, and the increment inside the condition steps
  // over its second byte. For "a" and a lone lead byte, n is 2 and i goes from 1 to 2, which
  // reports the split.
  for (size_t i = 0; i < n; ++i)
    if (static_cast<uint8_t>(text[i]) >= 0x80 && ++i >= n) return ::testing::AssertionFailure() << "split at " << i;
  return ::testing::AssertionSuccess();
}

TEST_F(MessageTest, AnOverlongTextIsCutOnACharacterBoundary) {
  const std::string name = Repeat("가", 17) + "a";  // 35 bytes, the longest actor name
  const std::string body = "b" + Repeat("나", 127);  // 255 bytes
  SetMessageName(name.c_str(), 3);
  // The header takes 6 + 35 + 3 = 44 bytes, so of the 255 bytes of the body only 211 still fit:
  // "b" and 105 whole characters.
  AppendMessageText(body.c_str());
  EXPECT_TRUE(WholeCharacters(W.text));
  EXPECT_NE(std::string(W.text).find("a\n>>b"), std::string::npos);
  AppendMessageText(body.c_str());
  EXPECT_TRUE(WholeCharacters(W.text));
  // 254 and not 255, as a cut that would split a character may leave the last byte unused.
  EXPECT_GE(std::strlen(W.text), 254u);

  const std::string longName = "a" + Repeat("가", 130);
  SetMessageName(longName.c_str(), 3);
  EXPECT_TRUE(WholeCharacters(W.text));
  // The name is what gets shortened, not the header's end: without the break and both closing
  // signs the name's colour and speed 0 would run on into the body.
  EXPECT_EQ(std::string(W.text).substr(std::strlen(W.text) - 3), "\n>>");
  SetMessageText(body.c_str());
  EXPECT_TRUE(WholeCharacters(W.text));
}

TEST_F(MessageTest, ReadingEndsAtByte255) {
  // 200 columns keep the 127 characters on one line, so the final column equals the number of
  // characters typed; the leading "a" is skipped and adds none.
  Show("a" + Repeat("Ａ", 127), 200);  // 255 bytes: the text fills the buffer
  ASSERT_EQ(std::strlen(W.text), 255u);
  while (W.typing) TypeMessageStep();
  EXPECT_EQ(W.readPos, 255);
  EXPECT_EQ(W.column, 127);
  EXPECT_EQ(W.keyWait, 2);
  Show(Repeat("Ａ", 127) + "\xB0", 200);  // a lead byte at 254 has no second byte
  while (W.typing) TypeMessageStep();
  EXPECT_EQ(W.readPos, 254);
  EXPECT_EQ(W.keyWait, 2);
}

TEST_F(MessageTest, GlyphsThatWouldLeaveTheTextPictureAreNotDrawn) {
  // Ａ has ink in its first and last rows, Ｂ only in its first, Ｃ in row 10, ． at the right.
  InstallGlyphs({{kA, 0, 0}, {kA, 0, 19}, {kB, 0, 0}, {kC, 0, 10}, {kStop, 19, 10}});
  SetMessageFrameStyle(0);
  // Line n starts at y = 16 + 24n. Ink decides, not the cell: on the fifth line, at 112, Ｂ is
  // drawn, but Ａ with ink at 112 + 19 = 131 is left out whole, its first row included. In double
  // size row 10 lands on rows 20 and 21, so Ｃ fits at 88 + 20 but not at 112 + 20. The full stop
  // after 25 columns starts at 16 + 500 = 516.
  struct Case {
    const char* name;
    std::string text;
    int x, y;  // the cell checked
    bool drawn;
  } cases[] = {
      {"fifth line", "\n\n\n\nＢ", 16, 112, true},
      {"fifth line, ink in the last row", "\n\n\n\nＡ", 16, 112, false},
      {"sixth line", "\n\n\n\n\nＢ", 16, 136, false},
      {"double size on the fourth line", "\n\n\n<zＣ", 16, 88, true},
      {"double size on the fifth line", "\n\n\n\n<zＣ", 16, 112, false},
      {"the first full stop past the last column", Repeat("Ｂ", 25) + "．．．．", 516, 16, true},
      {"a seventh line in double size", "\n\n\n\n\n\n<zＡＡＡＡ", 16, 160, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.text, 25);
    // No frame runs here, so the back is drawn by hand. The second case expects no ink in the very
    // cell that the first one inked.
    DrawMessageBack();
    while (W.typing) TypeMessageStep();
    // The area is the 20-pixel cell with one pixel more on each side; it ends at y + 22, short of
    // the next line at y + 24.
    EXPECT_EQ(InkIn(c.x - 1, c.y - 1, 22, 24), c.drawn);
    ClearFontFlags(0, kFontDouble);
    W.sizeStep = 0;
  }
}

TEST_F(MessageTest, TypingAndTaggedTextSurviveTextsFullOfTagsAndStrayBytes) {
  ASSERT_EQ(LoadDigitFont(), 1);
  const char* texts[] = {
      "<", "<c", "<d", "<w", "<z\n\n\n\n\n\n\n<z가나다", ">>>>", "<d99999999999999999999>가",
      "\\", "\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n가",
  };
  std::vector<std::string> all(std::begin(texts), std::end(texts));
  const std::string piece = "<c9<d7\xB0\x01\\n<z가\n>";
  std::string mixed;
  // Repeats the 16-byte piece up to 254 bytes. Each round opens three tags and closes one, so the
  // levels pile up to the limit of 15 and later tags are refused.
  for (size_t i = 0; mixed.size() < 254; ++i) mixed += piece[i % piece.size()];
  all.push_back(mixed);
  // 40 times 7 bytes is 280, more than the text holds, so this one is also cut on the way in.
  all.push_back(Repeat("<g<w0<z", 40));
  for (const std::string& text : all) {
    SCOPED_TRACE(text);
    SetMessageName("이름", 2);
    SetMessageVisible(1);
    OpenMessageWindow(3, 0, 0);
    AppendMessageText(text.c_str());
    // The limit turns a text that never ends into a failed check on the next line instead of a
    // hang.
    for (int f = 0; f < 300 && W.typing; ++f) Frame();
    EXPECT_EQ(W.typing, 0u);
    // Exactly the size passed on, with no spare pixels beyond it. Unlike the window,
    // DrawTaggedText gets the full text, also where it is longer than 255 bytes.
    std::vector<uint16_t> box(416 * 36);
    DrawTaggedText(box.data(), 8, 8, 416, 36, text.c_str(), 20);
    ClearFontFlags(0, kFontDouble);
    W.sizeStep = 0;
    W.shake = 0;
  }
  FreeDigitFont();
}

TEST_F(MessageTest, TaggedTextStopsAtTheEdgesAndKeepsItsColour) {
  InstallGlyphs({{kA, 0, 0}, {kB, 0, 0}});
  std::vector<uint16_t> pixels(100 * 50, 0);
  SetTextColour(0);
  // Four columns: the fifth character goes to the next line, which leaves the 50-pixel height.
  DrawTaggedText(pixels.data(), 0, 0, 100, 50, "<c5ＡＢＡＢＡ>ＢＢＢＢＢＢＢＢＢ", 4);
  // The buffer starts as zeros, so any other value is ink. Column 4 at x 80 would still fit in the
  // 100 pixels; it stays empty because the line ends after four columns.
  auto at = [&](int x, int y) { return pixels[y * 100 + x]; };
  EXPECT_NE(at(0, 0), 0);
  EXPECT_NE(at(60, 0), 0);
  EXPECT_EQ(at(80, 0), 0);
  EXPECT_NE(at(0, 24), 0);   // the fifth character
  EXPECT_NE(at(20, 24), 0);  // Ｂ after the closing tag
  EXPECT_EQ(GetTextColour(), 0);
  DrawTaggedText(pixels.data(), 0, 0, 100, 50, "<c5Ａ", 4);
  // A colour tag left open is still in force after the call, so a caller who passes such a text
  // has to set the colour back.
  EXPECT_EQ(GetTextColour(), 5);
  DrawTaggedText(pixels.data(), 0, 0, 100, 50, "Ｂ", 0);  // no columns: nothing
}

// The rows a text drew into: a wrapped line counts its second row, a break with nothing after
// it does not, a number counts as drawn, a text that draws nothing takes no row.
TEST_F(MessageTest, TaggedTextAnswersTheRowsItDrewInto) {
  InstallGlyphs({{kA, 0, 0}, {kB, 0, 0}});
  ASSERT_EQ(LoadDigitFont(), 1);
  std::vector<uint16_t> pixels(200 * 100, 0);
  // The answer is the number of the last row with ink, counting the empty ones above it: "ＡＢ\n\nＡ"
  // gives 3 and "\n<d7>" gives 2.
  const struct {
    const char* text;
    int rows;
  } cases[] = {{"", 0}, {"<c5>", 0}, {"ＡＢ", 1}, {"ＡＢＡＢＡ", 2}, {"ＡＢ\n", 1}, {"ＡＢ\n\nＡ", 3}, {"\n<d7>", 2}};
  for (const auto& c : cases) EXPECT_EQ(DrawTaggedTextRows(pixels.data(), 0, 0, 200, 100, c.text, 4), c.rows) << c.text;
  EXPECT_EQ(DrawTaggedTextRows(pixels.data(), 0, 0, 200, 100, "Ａ", 0), 0);
  FreeDigitFont();
}

class MessageWithoutPictures : public test::MessageFixture {
  // The fixture leaves these files out, so loading them fails; the test shows that the text still
  // types to its end.
  std::vector<std::string> LeftOut() const override { return {"Botan.bmp", "win01.bmp", "Hdigit.bmp"}; }
};

TEST_F(MessageWithoutPictures, TheWindowTypesAndWaitsWithoutThem) {
  EXPECT_EQ(W.cursorPicture.pixels, nullptr);
  SetWindowFrame(0, 1);  // "win01.bmp" is missing
  SetMessageFrameStyle(1);
  EXPECT_EQ(SetFacePicture(9, 9), 0);  // "face099.bmp" is missing
  EXPECT_EQ(LoadDigitFont(), 0);
  Show("ＡＢ<d12>");
  // Ａ, Ｂ, the number, its closing sign and the end take one frame each, so five frames are just
  // enough even though no digits can be drawn.
  for (int f = 0; f < 5; ++f) Frame();
  EXPECT_EQ(W.keyWait, 2);
}

// ---------------------------------------------------------------- pictures

class MessagePictures : public test::MessageFixture {
 protected:
  void SetUp() override {
    test::MessageFixture::SetUp();
    // The stored pictures contain drawn glyphs, so they can match only with this one face.
    if (!test::RealFace()) KT_MISSING_TOOL("the Baekmuk Gulim face (fonts-baekmuk)");
    ASSERT_EQ(LoadDigitFont(), 1);
  }
  void TearDown() override {
    FreeDigitFont();
    test::MessageFixture::TearDown();
  }
  // The lower part of the view, where the window stands.
  test::RgbPicture Capture() {
    test::PaintBackdrop(SystemWorkSurface);
    // This is a full window update, so a capture also moves the opening, typing or shake on by one
    // frame. The backdrop is painted first because the window is drawn over it.
    UpdateMessageWindow(SystemWorkSurface);
    return test::CaptureArea(SystemWorkSurface, 32, 264, 576, 200);
  }
  static void Stack(test::RgbPicture* all, const test::RgbPicture& part) {
    // Parts go below each other by appending their rows, which works only if all of them have the
    // same width; the last one's width is kept.
    all->width = part.width;
    all->height += part.height;
    all->rgb.insert(all->rgb.end(), part.rgb.begin(), part.rgb.end());
  }
};

TEST_F(MessagePictures, TheWindowZoomsOpenFromItsPoint) {
  SetMessageFrameStyle(1);
  SetMessageVisible(1);
  OpenMessageWindow(0, 200, 420);
  SetMessageName("", 0);
  AppendMessageText("창이　열린다．");
  test::RgbPicture all;
  for (int step = 1; step <= 10; ++step) {
    UpdateMessageKeys();
    // Capture already updates the window, so the other branch must not run as well, or the
    // captured steps would count twice.
    if (step == 2 || step == 4 || step == 6 || step == 10) Stack(&all, Capture());
    else UpdateMessageWindow(SystemWorkSurface);
  }
  EXPECT_TRUE(test::MatchesPicture(all, "message_zoom"));
}

TEST_F(MessagePictures, TheOpenWindowShowsFaceNameTagsAndTheKeyCursor) {
  SetMessageFrameStyle(1);
  SetMessageVisible(1);
  OpenMessageWindow(3, 0, 0);
  SetFaceScaleFull();
  ASSERT_EQ(SetFacePicture(0, 0), 1);
  SetMessageName("카렌", 5);
  AppendMessageText("<c2빨강>과　<c3초록>，<d1234>Ｇ\\n<z큰>글자와　<c12파랑>．");
  for (int f = 0; f < 40 && W.typing; ++f) Frame();
  ASSERT_EQ(W.keyWait, 2);
  // The cursor's phase depends on the frames that have passed; a fixed counter makes the picture
  // independent of the length of the text.
  W.blinkCounter = 0;
  EXPECT_TRUE(test::MatchesPicture(Capture(), "message_open"));
}

TEST_F(MessagePictures, AShakingWindowMovesUpAndDownOnAlternateFrames) {
  SetMessageFrameStyle(1);
  SetWindowFrame(0, 1);  // "win01.bmp"
  SetMessageVisible(1);
  OpenMessageWindow(3, 0, 0);
  SetMessageName("", 0);
  AppendMessageText("<g흔들린다！>");
  // This frame reads the shake tag. The two captures are the two frames after it, stacked so that
  // the picture holds both positions.
  Frame();
  test::RgbPicture all;
  Stack(&all, Capture());
  Stack(&all, Capture());
  EXPECT_TRUE(test::MatchesPicture(all, "message_shake"));
}

}  // namespace
}  // namespace kt
