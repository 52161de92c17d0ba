// The message window and tagged text: the dialogue window that zooms open, shows a face, types
// its text one step a frame and waits for a key; the text colours; the particle choice.
//
// Tags open with "<" and a letter and close with ">": C colour (one or two digits), D a number in
// the digit font, G shaking window, W typing speed (one digit, 0 instant), Z double size. A line
// feed or a backslash followed by n breaks the line.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

constexpr int kMessageTextBytes = 256;  // header and body together, terminator included
constexpr int kMaxOpenTags = 15;
constexpr int kTextColourCount = 14;
constexpr int kNoFace = 256;
constexpr int kOpenSyllableCount = 317;

// Tag kinds on the tag stack.
enum MessageTag : int32_t { kTagNone = 0, kTagColour, kTagNumber, kTagShake, kTagSpeed, kTagDouble };

struct MessageTagEntry {
  int32_t kind;
  int32_t saved;  // the colour or speed before the tag
};

struct MessageWindowRecord {
  int32_t x, y;          // screen pixels
  int32_t zoomX, zoomY;  // the point the window zooms from
  int32_t columns;       // per line: 16 with a face, 25 without
  int32_t line, column;  // typing cursor
  int32_t readPos;
  int32_t tagDepth;
  char text[kMessageTextBytes];
  uint32_t visible, redraw, typing, advance;
  uint32_t frameStyle;   // 1 framed window, other values no frame
  uint32_t frameSource;  // 1 frame built from the window skin, 0 the picture "win%02d.bmp"
  int32_t frameNumber;
  int32_t openStyle;  // 0-3
  int32_t openStep;   // 0-10
  int32_t keyWait;    // 0 none, 1 typing, 2 waiting with the cursor
  int32_t speed;      // typing speed 0-9
  int32_t frameCounter;
  uint32_t instant;
  int32_t colour;    // current text colour index
  int32_t sizeStep;  // 0 normal, 1 double
  uint32_t shake;
  uint32_t shakeCounter;
  int32_t shakeStep;  // 0-11
  int32_t face;       // kNoFace = none
  int32_t faceVariant;
  int32_t faceScale;     // 0-10
  uint32_t blinkCounter;  // frames, for the key-wait cursor
  MessageTagEntry tags[kMaxOpenTags];
  ImageRecord textPicture;    // 16-bit, the text is typed into it
  ImageRecord framePicture;   // "win%02d.bmp"
  ImageRecord facePicture;    // "face%02d%c.bmp"
  ImageRecord cursorPicture;  // "Botan.bmp"
};

extern MessageWindowRecord MessageWindow;

// Main letter colour and gradient end colour, 5-bit r, g, b each; entry 7 is replaceable.
extern uint8_t TextColourTable[kTextColourCount][6];
extern const int8_t OpenZoomTable[3][11];  // percent per open step, styles 0-2
extern const int8_t ShakeTable[2][12];     // window x offsets
extern const char OpenSyllables[kOpenSyllableCount * 2 + 1];

// Text and colours.
// 1 when the last two bytes of the text are an entry of OpenSyllables; texts shorter than two
// bytes answer 0.
int EndsWithVowel(const char* text);
// Font context 0 takes the entry's colours; indices outside the table are ignored.
void SetTextColour(int index);
int GetTextColour();
void SetCustomTextColour(int r, int g, int b, int r2, int g2, int b2);
// Draws at once in 20x24 cells from (x, y); only the C and D tags have an effect. pixels has rows
// width pixels apart.
void DrawTaggedText(uint16_t* pixels, int x, int y, int width, int height, const char* text, int columns);
// The same; answers the rows it drew into, 0 for a text that draws nothing.
int DrawTaggedTextRows(uint16_t* pixels, int x, int y, int width, int height, const char* text, int columns);
void DrawTaggedTextFit(uint16_t* pixels, int x, int y, int width, int height, const char* text);

// Window.
void InitMessageSystem();
void FreeMessageSystem();
void SetMessageWindow(int x, int y, int w, int h, int columns, int visible);
void SetMessagePos(int x, int y);
void SetMessageColumns(int n);
void SetMessageVisible(int flag);
void SetWindowFrame(int source, int frameNumber);
void BuildWindowFrame(int frameNumber);
void SetMessageFrameStyle(int style);
void OpenMessageWindow(int style, int fromX, int fromY);
int IsMessageOpen();
int IsMessageIdle();
int SetFacePicture(int face, int variant);
void SetMessageName(const char* name, int colour);
void AppendMessageText(const char* text);
void SetMessageText(const char* text);
void ResetMessageTyping();
void SetMessageAdvance(int flag);
int StepMessageShake(int row);
void SetFaceScaleFull();
int StepFaceScale(int target);
// Once a frame in the update of the field and the tactical frame.
void UpdateMessageKeys();
// Once a frame in the draw: types and draws the window, then the found popup.
void UpdateMessageWindow(Surface* surface);

// The steps of the window.
void TypeMessageStep();
void TypeMessage();
void DrawMessageBack();
void DrawMessageWindow(Surface* surface);

// Appends text to a zero-terminated buffer of capacity bytes, cut before the first character
// that would not fit; a two-byte character is never split.
void AppendTextCut(char* buffer, int capacity, const char* text);
// The locked surface as a picture whose rows are pitch pixels apart (UnlockSurface ends it).
bool LockScreenPicture(Surface* surface, ImageRecord* screen);
// h rows of red and green i x 255 / span (span above 0; white from row span on) with blue at
// its maximum, blended 50% into the picture.
void FillBlueGradient(ImageRecord* screen, int x, int y, int w, int h, int span, const Rect* clip);

// The key colour of the text and choice pictures: red and blue at their maximum.
uint16_t MessageKeyColour();
// Fills a 16-bit picture inside a 4-pixel border with the key colour and draws a border of the
// window skin's 8x8 tiles round it.
void FrameWithWindowSkin(ImageRecord* picture);

}  // namespace kt
