/*
 * Types tagged dialogue text into an off-screen picture and shows it with a frame, a face and a
 * key cursor. Nearly all state sits in MessageWindow: setters store text and flags,
 * UpdateMessageKeys moves the counters and takes key presses, and UpdateMessageWindow clears the
 * picture when asked, types and draws. A typing step handles one character or tag at readPos; tags
 * push what they change on a stack and ">" undoes it. DrawTaggedTextRows draws a whole text at
 * once with its own stack but shares the colour and font context 0. InitMessageSystem must run
 * first, as it loads the font and allocates the picture.
 */
#include "game/message.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/blit.h"
#include "engine/digit_font.h"
#include "engine/draw_image.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/text.h"
#include "engine/utils.h"
#include "engine/window_box.h"
#include "game/choice.h"
#include "game/settings.h"
#include "maps/field_mode.h"

namespace kt {

MessageWindowRecord MessageWindow = {};

uint8_t TextColourTable[kTextColourCount][6] = {
    {31, 31, 31, 16, 16, 16}, {21, 21, 21, 10, 10, 10}, {31, 31, 31, 31, 0, 0},  {31, 31, 31, 0, 31, 0},
    {31, 31, 31, 0, 0, 31},   {31, 31, 31, 31, 31, 0},  {31, 31, 31, 0, 31, 31}, {31, 31, 31, 30, 0, 30},
    {31, 31, 31, 31, 16, 0},  {31, 31, 31, 0, 31, 16},  {31, 31, 31, 16, 0, 31}, {31, 31, 31, 16, 31, 0},
    {31, 31, 31, 0, 16, 31},  {31, 31, 31, 31, 0, 16},
};

// Rows are open styles, columns are openStep. Style 0 overshoots to 105 percent at step 5 and
// settles back to 100; the values must stay below 128 to fit int8_t. DrawMessageWindow reads
// columns 0 to 9, because at step 10 it draws unscaled.
const int8_t OpenZoomTable[3][11] = {
    {5, 10, 25, 45, 70, 105, 104, 102, 100, 100, 100},
    {5, 10, 30, 50, 70, 90, 100, 100, 100, 100, 100},
    {5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
};

// Row 1 mirrors row 0. StepMessageShake adds these to the home x of 48, so row 0 starts at 32, 16,
// 32, 48.
const int8_t ShakeTable[2][12] = {
    {-16, -32, -16, 0, 16, 8, 0, -8, -4, 0, 4, 2},
    {16, 32, 16, 0, -16, -8, 0, 8, 4, 0, -4, -2},
};

// Full-width characters that never start a line.
const char kLineStartRule[] = "．，？！　）」";

// Pairs of bytes, compared bytewise by EndsWithVowel, so the compiler must store each character
// here in two bytes; the assertion below stops the build otherwise. The full-width digits 2, 4, 5
// and 9 are listed because their Korean readings end in a vowel.
const char OpenSyllables[kOpenSyllableCount * 2 + 1] =
    "가개갸거게겨결계고과괴교구궈궤귀규그긔기"
    "까꺼꼬꾜꾸꿔꿰뀌뀨끄끼나내냐너네녀녜노놔"
    "뇌뇨누눠뉘뉴느늘늬니다대댜더데뎌뎨도돠돼"
    "되됴두둬뒤듀드듸디따때떠떼뗘또똬뙤뚜뛰뜨"
    "띄띠라래랴레려례로롸뢰료루뤼류르리마매먀"
    "머메며몌모뫄뫼묘무뭐뮤므미바배뱌버베벼볘"
    "보봐뵈뵤부붜뷰브비뼈뽀뿌쀼쁘삐사살새샤섀"
    "서설세셔셰소솨쇄쇠쇼수술숴쉐쉬쉿슈스시싸"
    "쌔써쎄쏘쏴쐐쐬쑈쑤쒀쒸쓰씌씨아애야얘어에"
    "여예오와왜외요우워웨위유으의이자재쟈쟤저"
    "제져졔조좌죄죠주줘줴쥐즈지짜째쨔쩌쩨쪼쫘"
    "쬐쭈쭤쮜쮸쯔찌차채챠처체쳐쳬초촤최쵸추춰"
    "취츄츠치카캐캬커케켜켸코콰쿄쿼퀘퀴큐크키"
    "타태탸터테텨톄토톼퇴툐투튀튜트틔티파패퍄"
    "퍼페펴폐포퐈푀표푸퓌퓨프피하해햐허헤혀혜"
    "호화회효후훠훼휘휴흐희히２４５９　";
static_assert(sizeof OpenSyllables == kOpenSyllableCount * 2 + 1, "two bytes a syllable");

namespace {

constexpr int kCellWidth = 20;
constexpr int kLineHeight = 24;
constexpr int kTextLeft = 16;  // the first cell in the text picture
constexpr int kTextTop = 16;
// Nine digits keep the value at or below 999999999, which fits a 32-bit int.
constexpr int kMaxNumberDigits = 9;
constexpr Rect kViewClip = {32, 16, 608, 464};

// Plain char may be signed, so bytes go through here before any comparison with 0x80.
uint8_t Byte(const char* text, int i) { return static_cast<uint8_t>(text[i]); }

bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

bool IsLineStartRule(uint8_t first, uint8_t second) {
  // Steps by two, so a pair is compared only at a character boundary and not across two
  // neighbouring characters.
  for (int i = 0; kLineStartRule[i]; i += 2)
    if (Byte(kLineStartRule, i) == first && Byte(kLineStartRule, i + 1) == second) return true;
  return false;
}

// A 5-bit colour placed into the display's fields; green is shifted up to its width.
uint16_t ColourFrom5(int r, int g, int b) {
  const PixelFormatRecord& pf = PixelFormat;
  // A green field of 6 bits has greenLoss 2 and gets one extra shift, so 31 becomes 62; a 5-bit
  // field has loss 3 and gets none.
  const int greenUp = pf.greenLoss <= 3 ? 3 - pf.greenLoss : 0;
  return static_cast<uint16_t>((r << pf.redShift) | ((g << greenUp) << pf.greenShift) | (b << pf.blueShift));
}

// The cell count a number of k digits takes, and its offset to be centred in them.
int NumberCells(int digits) { return (12 * digits + kCellWidth - 1) / kCellWidth; }
// For 3 digits this is (40 - 36) / 2 = 2 pixels, for one digit (20 - 12) / 2 = 4.
int NumberOffset(int digits) { return (NumberCells(digits) * kCellWidth - 12 * digits) / 2; }

// Reads at most nine digits from text[*p]; answers the digit count and leaves *p past them.
int ReadNumber(const char* text, int* p, int limit, int* value) {
  int k = 0;
  *value = 0;
  // A tenth digit stays unread in the text for the caller to meet next.
  while (*p < limit && IsDigit(Byte(text, *p)) && k < kMaxNumberDigits) {
    *value = *value * 10 + (Byte(text, *p) - '0');
    *p += 1;
    k += 1;
  }
  return k;
}

// The digit width 12 must match the one in NumberCells and NumberOffset, or numbers no longer sit
// centred in their cells.
void DrawNumberAt(ImageRecord* picture, int x, int y, int value, int digits, int colour) {
  SetNumberStyle(12, digits, 1, colour);
  SetNumberLayout(12, digits, 1);
  DrawNumber(picture, x, y, value, 0);
}

// The colour of a C tag whose letter is at text[*p]: one or two digits, *p left on the last one;
// -1 without a digit, and then the byte after the letter is skipped (never half a character).
int ReadTagColour(const char* text, int* p) {
  if (!IsDigit(Byte(text, *p + 1))) {
    if (Byte(text, *p + 1) != 0 && Byte(text, *p + 1) < 0x80) *p += 1;
    return -1;
  }
  int colour = Byte(text, *p + 1) - '0';
  *p += 1;
  // A second digit directly after the first belongs to the tag: "<C12" is colour 12, while "<C3"
  // followed by an ASCII 5 reads as 35, which SetTextColour rejects.
  if (IsDigit(Byte(text, *p + 1))) {
    colour = colour * 10 + Byte(text, *p + 1) - '0';
    *p += 1;
  }
  return colour;
}

// The number of a D tag whose letter is at text[*p]; answers its digit count, *p left on the
// last byte read.
int ReadTagNumber(const char* text, int* p, int* value) {
  int q = *p + 1;
  // ReadNumber leaves q one past the last digit, so q - 1 is the last byte read; without digits
  // that is the letter itself.
  const int digits = ReadNumber(text, &q, kMessageTextBytes - 1, value);
  *p = q - 1;
  return digits;
}

// Whether every pixel that font context 0 writes for the character (ink, outline and shadow)
// lies inside the picture.
bool GlyphFits(const ImageRecord& picture, int x, int y, uint8_t first, uint8_t second) {
  // Scans the glyph's bitmap for the box its ink really covers, so a small mark near the edge may
  // still be drawn where a full cell would not fit.
  const FontContext& ctx = FontContexts[0];
  const int code = first * 256 + second;
  const int rowBytes = GetFontRowBytes(ctx.size);
  if (!ctx.glyphs || rowBytes == 0 || code < kFontFirstCode || code > kFontLastCode ||
      code - kFontFirstCode >= ctx.count)
    return true;  // nothing is drawn
  const uint8_t* glyph = ctx.glyphs + GetGlyphOffset(ctx.size, code);
  int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
  // Rows are rowBytes long with the leftmost pixel in the highest bit.
  for (int r = 0; r < ctx.size; ++r)
    for (int c = 0; c < rowBytes * 8; ++c)
      if (glyph[r * rowBytes + c / 8] & (0x80 >> (c % 8))) {
        left = std::min(left, c);
        right = std::max(right, c);
        top = std::min(top, r);
        bottom = std::max(bottom, r);
      }
  // A glyph without ink, such as a space, fits anywhere.
  if (right < 0) return true;
  const int scale = (ctx.flags & kFontDouble) ? 2 : 1;
  // At normal size ink in column 19 needs x + 19 + 2 below the width, so in a picture 544 wide x
  // may be at most 522; at double size it is x + 38 + 3, at most 502.
  const int before = scale, after = scale + 1;  // outline and shadow reach
  return x + left * scale - before >= 0 && y + top * scale - before >= 0 &&
         x + right * scale + after < picture.width && y + bottom * scale + after < picture.height;
}

void BreakLine() {
  MessageWindow.column = 0;
  // Double-size text is two lines high, so a break made while a Z tag is open moves down two
  // lines.
  MessageWindow.line += MessageWindow.sizeStep + 1;
}

// The tag that opens at text[p] ("<" at p, its letter at p + 1); answers the position of the
// tag's last byte read.
int OpenTag(int p) {
  MessageWindowRecord& w = MessageWindow;
  p += 1;
  // Answers the position of "<" itself, so the caller's step forward lands on the terminator and
  // the next step ends typing.
  if (w.text[p] == 0) return p - 1;  // a "<" at the end opens nothing
  // With the stack full the letter is consumed, but nothing is pushed and no effect starts.
  if (w.tagDepth >= kMaxOpenTags) return p;
  MessageTagEntry& tag = w.tags[w.tagDepth];
  // Starts as kTagNone so that an unknown letter still takes a stack entry and its ">" pops that
  // entry instead of an outer tag.
  tag = {kTagNone, 0};
  const uint8_t letter = Byte(w.text, p);
  switch (letter) {
    case 'C':
    case 'c': {
      // The colour is saved before it changes; CloseTag hands it back to SetTextColour.
      tag = {kTagColour, w.colour};
      const int colour = ReadTagColour(w.text, &p);
      if (colour >= 0) SetTextColour(colour);
      break;
    }
    case 'D':
    case 'd': {
      tag = {kTagNumber, 0};
      int value = 0;
      const int digits = ReadTagNumber(w.text, &p, &value);
      if (digits > 0) {
        // The number is drawn whole in one step, centred in the cells it takes, and the cursor
        // then skips those cells: 3 digits advance it by 2 columns.
        DrawNumberAt(&w.textPicture, w.column * kCellWidth + kTextLeft + NumberOffset(digits),
                     w.line * kLineHeight + kTextTop, value, digits, w.colour);
        w.column += NumberCells(digits);
      }
      break;
    }
    case 'G':
    case 'g':
      tag = {kTagShake, 0};
      w.shake = 1;
      break;
    case 'W':
    case 'w':
      // The old speed is saved even when no digit follows, so closing the tag is harmless in that
      // case.
      tag = {kTagSpeed, w.speed};
      if (IsDigit(Byte(w.text, p + 1))) {
        const int d = Byte(w.text, p + 1) - '0';
        p += 1;
        // A current speed outside 0 to 9 is left alone, though the digit is still consumed.
        if (w.speed >= 0 && w.speed <= 9) {
          w.speed = d;
          w.frameCounter = 0;
          // Speed 0 makes the loop in TypeMessage go on within the same frame until the tag closes
          // or the text ends.
          if (d == 0) w.instant = 1;
        }
      }
      break;
    case 'Z':
    case 'z':
      tag = {kTagDouble, 0};
      SetFontDoubleSize(0);
      // From here each character takes two columns and each break two lines, matching the doubled
      // glyphs.
      w.sizeStep = 1;
      break;
    default:
      break;
  }
  w.tagDepth += 1;
  return p;
}

void CloseTag() {
  MessageWindowRecord& w = MessageWindow;
  // A ">" without an open tag is ignored.
  if (w.tagDepth <= 0) return;
  w.tagDepth -= 1;
  // tagDepth counts open entries, so after the decrement it indexes the one opened last.
  const MessageTagEntry& tag = w.tags[w.tagDepth];
  switch (tag.kind) {
    case kTagColour:
      SetTextColour(tag.saved);
      break;
    case kTagSpeed:
      w.speed = tag.saved;
      w.frameCounter = 0;
      // Ends the run of steps in TypeMessage right after this tag, so what follows is typed over
      // the next frames.
      w.instant = 0;
      break;
    case kTagDouble:
      ClearFontFlags(0, kFontDouble);
      w.sizeStep = 0;
      break;
    case kTagShake:
      w.shake = 0;
      // Starting from 0 again makes the next shake begin with the upward offset.
      w.shakeCounter = 0;
      break;
    default:
      break;
  }
}

}  // namespace

// A null text appends nothing, but the buffer must already hold a terminated string because the
// append starts at its end.
void AppendTextCut(char* buffer, int capacity, const char* text) {
  int n = static_cast<int>(std::strlen(buffer));
  for (int i = 0; text && text[i];) {
    // A lead byte with nothing after it counts as one byte, so the copy does not run past the
    // terminator.
    const int size = Byte(text, i) >= 0x80 && text[i + 1] ? 2 : 1;
    // One byte is kept for the terminator: with capacity 256 and 254 bytes used, a two-byte
    // character is refused but a single byte still fits.
    if (n + size > capacity - 1) break;
    std::memcpy(buffer + n, text + i, static_cast<size_t>(size));
    n += size;
    i += size;
  }
  buffer[n] = 0;
}

bool LockScreenPicture(Surface* surface, ImageRecord* screen) {
  SurfaceDesc desc;
  // On false nothing is locked and screen is left unset, so the caller must neither draw nor
  // unlock.
  if (!surface || LockSurface(surface, &desc) != 0) return false;
  *screen = {desc.lPitch / 2, static_cast<int32_t>(desc.dwHeight), static_cast<uint8_t*>(desc.lpSurface), nullptr};
  return true;
}

// DrawMessageWindow passes the same value for h and span, so a window zoomed down to height 0 runs
// no row and does not divide by zero.
void FillBlueGradient(ImageRecord* screen, int x, int y, int w, int h, int span, const Rect* clip) {
  for (int i = 0; i < h; ++i) {
    // With a span of 124, row 62 gets 62 * 255 / 124 = 127.
    const int v = std::min(i * 255 / span, 255);
    FillImageRect(screen, x, y + i, w, 1, MakeColor(v, v, 255), 1, 32, clip);
  }
}

// Built from the display's own fields so that it matches pixels of either 16-bit layout; with
// 5-6-5 bits it is 0xF81F. Pixels left in this colour let the background show through.
uint16_t MessageKeyColour() {
  return static_cast<uint16_t>((PixelFormat.redMax << PixelFormat.redShift) |
                               (PixelFormat.blueMax << PixelFormat.blueShift));
}

// The window skin holds a 3 by 3 block of 8-pixel tiles; the outer eight make the border. Whatever
// was typed inside the picture is wiped by the fill.
void FrameWithWindowSkin(ImageRecord* picture) {
  if (!picture || !picture->pixels) return;
  const int w = picture->width, h = picture->height;
  FillImageRect(picture, 4, 4, w - 8, h - 8, MessageKeyColour(), 0, 0, nullptr);
  const auto tile = [&](int sx, int sy, int x, int y) {
    DrawImage(picture, x, y, &FieldState.windowSkin, sx, sy, 8, 8, 0, 0, 128, nullptr);
  };
  for (int i = 0; i < w / 8; ++i) {
    tile(8, 0, 8 * i, 0);
    tile(8, 16, 8 * i, h - 8);
  }
  // The division drops a remainder: a height of 132 gives 16 tiles, down to row 127, and the
  // corner tiles at 124 cover the rest.
  for (int j = 0; j < h / 8; ++j) {
    tile(16, 8, w - 8, 8 * j);
    tile(0, 8, 0, 8 * j);
  }
  // Corners go last because the edge loops have also drawn over those places.
  tile(0, 0, 0, 0);
  tile(16, 0, w - 8, 0);
  tile(0, 16, 0, h - 8);
  tile(16, 16, w - 8, h - 8);
}

// ---------------------------------------------------------------- text and colours

int EndsWithVowel(const char* text) {
  if (!text) return 0;
  const size_t n = std::strlen(text);
  if (n < 2) return 0;
  // The last two bytes are taken as one character, so the text must end in a two-byte character
  // for the answer to mean anything.
  for (int i = 0; i < kOpenSyllableCount; ++i)
    if (text[n - 2] == OpenSyllables[2 * i] && text[n - 1] == OpenSyllables[2 * i + 1]) return 1;
  return 0;
}

// Sets both the remembered index and the colours of font context 0, so the two stay in step. Text
// drawn outside the window through tags goes through here as well and changes the window's current
// colour.
void SetTextColour(int index) {
  if (index < 0 || index >= kTextColourCount) {
    ErrorPrint("SetTextColour: colour %d\n", index);
    return;
  }
  MessageWindow.colour = index;
  const uint8_t* c = TextColourTable[index];
  SetFontColor(0, ColourFrom5(c[0], c[1], c[2]));
  SetFontGradient(0, ColourFrom5(c[3], c[4], c[5]));
  SetFontShadowColor(0, 0);
}

int GetTextColour() { return MessageWindow.colour; }

// Takes 0 to 255 per part and stores 5 bits: 255 becomes 31 and 128 becomes 16. The font keeps its
// old colours until SetTextColour(7) is called again.
void SetCustomTextColour(int r, int g, int b, int r2, int g2, int b2) {
  const int v[6] = {r, g, b, r2, g2, b2};
  for (int i = 0; i < 6; ++i) TextColourTable[7][i] = static_cast<uint8_t>((v[i] & 255) / 8);
}

void DrawTaggedText(uint16_t* pixels, int x, int y, int width, int height, const char* text, int columns) {
  DrawTaggedTextRows(pixels, x, y, width, height, text, columns);
}

// Reads the text in one pass with a local cursor and tag stack, so the window's typing position is
// untouched. A colour set by a C tag outlasts the call unless its ">" is reached.
int DrawTaggedTextRows(uint16_t* pixels, int x, int y, int width, int height, const char* text, int columns) {
  if (columns <= 0 || !text) return 0;
  int rows = 0;
  // Wraps the caller's pixels, without owning them, because the digit font draws into a picture
  // record.
  ImageRecord target = {width, height, reinterpret_cast<uint8_t*>(pixels), nullptr};
  MessageTagEntry tags[kMaxOpenTags] = {};
  int depth = 0, column = 0, line = 0;
  for (int p = 0; p < kMessageTextBytes - 1 && text[p];) {
    const uint8_t b = Byte(text, p);
    if (b >= 0x80) {
      if (p + 1 >= kMessageTextBytes - 1 || text[p + 1] == 0) break;
      // A character that may not start a line stays on the full line: with 16 columns a full stop
      // may take a seventeenth cell, while a letter moves down.
      if (column >= columns && !IsLineStartRule(b, Byte(text, p + 1))) {
        column = 0;
        line += 1;
      }
      const int cx = x + column * kCellWidth, cy = y + line * kLineHeight;
      // The first character that does not fit ends the whole text, not just its line.
      if (cx + kCellWidth > width || cy + 20 > height) break;
      DrawFontText(pixels, cx, cy, width, height, 0, "%c%c", text[p], text[p + 1]);
      // line only grows, so this holds the lowest row drawn into; blank lines after the last
      // drawing are not counted.
      rows = line + 1;
      column += 1;
      p += 2;
    } else if (b == '<') {
      p += 1;
      if (depth < kMaxOpenTags) {
        MessageTagEntry& tag = tags[depth];
        tag = {kTagNone, 0};
        const uint8_t letter = Byte(text, p);
        if (letter == 'C' || letter == 'c') {
          tag = {kTagColour, GetTextColour()};
          const int colour = ReadTagColour(text, &p);
          if (colour >= 0) SetTextColour(colour);
        } else if (letter == 'D' || letter == 'd') {
          int value = 0;
          const int digits = ReadTagNumber(text, &p, &value);
          if (digits > 0) {
            DrawNumberAt(&target, x + column * kCellWidth + NumberOffset(digits), y + line * kLineHeight, value,
                         digits, GetTextColour());
            rows = line + 1;
            column += NumberCells(digits);
          }
        }
        // G, W, Z and unknown letters also take an entry, without effect, so that each ">" meets
        // its own "<".
        depth += 1;
      }
      // Steps past the last byte of the tag, but not past the terminator when the text ends inside
      // it.
      if (text[p]) p += 1;
    } else if (b == '>') {
      if (depth > 0) {
        depth -= 1;
        if (tags[depth].kind == kTagColour) SetTextColour(tags[depth].saved);
      }
      p += 1;
    } else if (b == '\\' && text[p + 1] == 'n') {
      column = 0;
      line += 1;
      p += 2;
    } else {
      // Other single-byte characters are skipped without drawing; only two-byte characters have
      // glyphs here.
      if (b == '\n') {
        column = 0;
        line += 1;
      }
      p += 1;
    }
  }
  return rows;
}

void DrawTaggedTextFit(uint16_t* pixels, int x, int y, int width, int height, const char* text) {
  // A picture 544 wide gives 27 columns, with 4 pixels left over.
  DrawTaggedText(pixels, x, y, width, height, text, width / kCellWidth);
}

// ---------------------------------------------------------------- window

void InitMessageSystem() {
  // Must come before the record is zeroed, or the pointers to the pictures it owns would be lost.
  FreeMessageSystem();
  MessageWindow = {};
  // No face and no variant loaded: the first face set, a face or none, sets the columns.
  MessageWindow.face = kNoFace;
  // No real variant equals -1 here, so the first SetFacePicture call gets past its check for an
  // unchanged face.
  MessageWindow.faceVariant = -1;
  MessageWindow.speed = static_cast<int32_t>(SettingsBlock.MessageWait);
  CloseFoundPopup();
  FoundPopup = {};
  LoadPackImage("grpdata.pac", "Botan.bmp", &MessageWindow.cursorPicture);
  LoadFont(0, 20);
  FontContext value = {};
  value.size = 20;
  value.colour = MakeColor(255, 255, 255);
  value.gradientColour = MakeColor(255, 0, 0);
  value.shadowColour = 0;
  value.flags = 6;
  SetFontContext(0, value);
  // Allocates the text picture, which SetWindowFrame then draws the border into, so the order
  // matters.
  SetMessageWindow(48, 320, 544, 132, 16, 0);
  SetWindowFrame(1, 0);
}

void FreeMessageSystem() {
  FreeImage(&MessageWindow.textPicture);
  FreeImage(&MessageWindow.framePicture);
  FreeImage(&MessageWindow.facePicture);
  FreeImage(&MessageWindow.cursorPicture);
  CloseFoundPopup();
}

void SetMessageWindow(int x, int y, int w, int h, int columns, int visible) {
  // A size outside 1 to 640 by 1 to 480 is refused and the current window stays as it was.
  if (w < 1 || h < 1 || w > 640 || h > 480) {
    ErrorPrint("SetMessageWindow: %d x %d\n", w, h);
    return;
  }
  // The new picture has no skin border yet. With frameSource 1 a redraw clears only the inside, so
  // SetWindowFrame or BuildWindowFrame must follow.
  AllocImage16(w, h, &MessageWindow.textPicture);
  MessageWindow.x = x;
  MessageWindow.y = y;
  MessageWindow.columns = columns;
  MessageWindow.visible = visible ? 1 : 0;
  MessageWindow.redraw = 1;
}

void SetMessagePos(int x, int y) {
  MessageWindow.x = x;
  MessageWindow.y = y;
}

void SetMessageColumns(int n) { MessageWindow.columns = n; }

// The redraw clears letters already typed, while readPos stays; to show the text again from its
// start, call ResetMessageTyping.
void SetMessageVisible(int flag) {
  MessageWindow.visible = flag ? 1 : 0;
  MessageWindow.redraw = 1;
}

void SetWindowFrame(int source, int frameNumber) {
  MessageWindow.frameSource = source == 1 ? 1 : 0;
  MessageWindow.frameNumber = frameNumber;
  if (MessageWindow.frameSource == 0) {
    char name[32];
    // Number 3 loads "win03.bmp".
    std::snprintf(name, sizeof name, "win%02d.bmp", frameNumber);
    LoadPackImage("grpdata.pac", name, &MessageWindow.framePicture);
  } else {
    FreeImage(&MessageWindow.framePicture);
    BuildWindowFrame(frameNumber);
  }
  MessageWindow.redraw = 1;
}

void BuildWindowFrame(int frameNumber) {
  MessageWindow.frameNumber = frameNumber;
  // The border is painted straight into the text picture, so this also erases the text in it.
  FrameWithWindowSkin(&MessageWindow.textPicture);
}

void SetMessageFrameStyle(int style) {
  if (static_cast<uint32_t>(style) != MessageWindow.frameStyle) {
    MessageWindow.frameStyle = static_cast<uint32_t>(style);
    // A style other than 1 makes DrawMessageBack wipe the whole picture, border included, so the
    // skin border has to be painted again when the style changes.
    if (MessageWindow.frameSource == 1) BuildWindowFrame(MessageWindow.frameNumber);
  }
  MessageWindow.redraw = 1;
}

// Does not show the window: openStep grows in UpdateMessageKeys only while visible is set, and
// takes ten updates to go from 0 to 10.
void OpenMessageWindow(int style, int fromX, int fromY) {
  MessageWindow.openStyle = style;
  MessageWindow.zoomX = fromX;
  MessageWindow.zoomY = fromY;
  // Styles outside the zoom table open at once, as style 3 does.
  const bool atOnce = SettingsBlock.EffectSkip != 0 || style < 0 || style > 2;
  MessageWindow.openStep = atOnce ? 10 : 0;
}

int IsMessageOpen() { return MessageWindow.openStep == 10 ? 1 : 0; }

// A hidden window counts as idle because it does not type; a caller waiting for the text would
// otherwise wait for as long as it is hidden.
int IsMessageIdle() { return !MessageWindow.typing || !MessageWindow.visible ? 1 : 0; }

int SetFacePicture(int face, int variant) {
  MessageWindowRecord& w = MessageWindow;
  if (face == w.face && variant == w.faceVariant) return 0;
  w.face = face;
  // Variant 255 changes the face number but keeps the variant and the loaded picture.
  if (variant != 255) w.faceVariant = variant;
  if (variant == 256 || face >= 254) {
    FreeImage(&w.facePicture);
    // 25 cells end at 16 + 25 * 20 = 516, and one hanging punctuation mark at 536, inside the
    // window's 544 pixels.
    w.columns = 25;
    return 0;
  }
  // 16 cells and a hanging mark end at 16 + 17 * 20 = 356, left of the face at 368.
  w.columns = 16;
  if (variant == 255) return 1;
  const int v = face == 0 ? 0 : variant;
  // Variants 0 to 9 become digits and later ones letters: face 7, variant 12 loads "face07C.bmp".
  // Face 0 uses variant 0 throughout.
  const char letter = static_cast<char>(v < 10 ? '0' + v : 'A' + (v - 10));
  char name[32];
  std::snprintf(name, sizeof name, "face%02d%c.bmp", face, letter);
  return LoadPackImage("grpdata.pac", name, &w.facePicture);
}

// Wraps the name in a speed-0 tag and a colour tag, so it is typed within one frame before the
// body. The text starts over, and a null or empty name leaves it empty; AppendMessageText adds the
// body.
void SetMessageName(const char* name, int colour) {
  MessageWindow.text[0] = 0;
  if (name && name[0]) {
    char header[16];
    std::snprintf(header, sizeof header, "<w0<c%d", colour);
    AppendTextCut(MessageWindow.text, kMessageTextBytes, header);
    // The name gives way first, so the header always closes its two tags.
    AppendTextCut(MessageWindow.text, kMessageTextBytes - 4, name);
    AppendTextCut(MessageWindow.text, kMessageTextBytes, "\n>>");
  }
  ResetMessageTyping();
}

// Keeps readPos, so typing goes on where it was, for example after the name. keyWait 1 lets the
// end of the text bring up the cursor.
void AppendMessageText(const char* text) {
  AppendTextCut(MessageWindow.text, kMessageTextBytes, text);
  MessageWindow.speed = static_cast<int32_t>(SettingsBlock.MessageWait);
  MessageWindow.advance = 0;
  MessageWindow.typing = 1;
  MessageWindow.keyWait = 1;
}

// Replaces header and body alike and, unlike AppendMessageText, leaves keyWait as it was.
void SetMessageText(const char* text) {
  MessageWindow.text[0] = 0;
  AppendTextCut(MessageWindow.text, kMessageTextBytes, text);
  MessageWindow.speed = static_cast<int32_t>(SettingsBlock.MessageWait);
  ResetMessageTyping();
}

void ResetMessageTyping() {
  MessageWindowRecord& w = MessageWindow;
  // Forgets open tags without running CloseTag, so the effects of a tag still open carry over to
  // the next text.
  w.column = w.line = w.readPos = w.tagDepth = 0;
  w.advance = 0;
  w.typing = 1;
  w.redraw = 1;
}

void SetMessageAdvance(int flag) {
  // A set flag makes the next TypeMessage call type the rest of the text at once.
  MessageWindow.advance = flag ? 1 : 0;
  MessageWindow.frameCounter = 0;
}

int StepMessageShake(int row) {
  MessageWindowRecord& w = MessageWindow;
  if (row < 0 || row > 1) {
    ErrorPrint("StepMessageShake: row %d\n", row);
    return 0;
  }
  if (w.shakeStep < 0 || w.shakeStep > 11) w.shakeStep = 0;
  // Computed from the fixed home x, so offsets do not add up over the steps; it also replaces an x
  // given by SetMessagePos.
  w.x = 48 + ShakeTable[row][w.shakeStep];
  w.shakeStep += 1;
  if (w.shakeStep >= 12) {
    w.shakeStep = 0;
    // Answers 0 on the twelfth step, with its offset already applied, and 1 while steps remain.
    return 0;
  }
  return 1;
}

void SetFaceScaleFull() { MessageWindow.faceScale = 10; }

// Answers 1 once the target is already met, so going from 0 to 10 takes ten calls answering 0 and
// an eleventh answering 1. The scale holds still until the window is fully open.
int StepFaceScale(int target) {
  MessageWindowRecord& w = MessageWindow;
  if (w.faceScale == target) return 1;
  if (w.openStep == 10) w.faceScale += w.faceScale < target ? 1 : -1;
  return 0;
}

void UpdateMessageKeys() {
  MessageWindowRecord& w = MessageWindow;
  w.blinkCounter += 1;
  if (w.visible) {
    const bool keys = PressedInput.field[InputButton(1)] || PressedInput.field[InputButton(3)] ||
                      FieldState.KeyRepeat[InputButton(2)];
    const bool mouse = SettingsBlock.KeyMode == 3 && (GetMouseButton(3) || GetMouseButton(0));
    // Stays set until the text ends or new text arrives, so one press finishes the whole text.
    if (keys || mouse) w.advance = 1;
    w.frameCounter += 1;
    // Cycles through 0 to speed: with speed 3 it runs 0, 1, 2, 3, 0.
    if (w.frameCounter > w.speed) w.frameCounter = 0;
    if (w.openStep < 10) w.openStep += 1;
  }
  FoundPopupRecord& popup = FoundPopup;
  if (popup.active) {
    // Mode 3 opens at once and holds its counter at 0; in other modes the counter starts once the
    // popup has reached step 10.
    if (popup.openMode == 3) {
      popup.step = 10;
      popup.counter = 0;
    } else if (popup.step < 10) {
      popup.step += 1;
      popup.counter = 0;
    } else {
      popup.counter += 1;
    }
  }
}

void UpdateMessageWindow(Surface* surface) {
  MessageWindowRecord& w = MessageWindow;
  if (w.visible) {
    // Clearing comes before typing, or the letter typed in this frame would be wiped again.
    if (w.redraw) {
      w.redraw = 0;
      DrawMessageBack();
      SetTextColour(w.colour);
    }
    // Typing waits for the end of the zoom and runs before the draw, so a new letter shows in the
    // same frame.
    if (w.typing && w.openStep == 10) TypeMessage();
    DrawMessageWindow(surface);
  }
  // Drawn last, so it lies over the window, and also while the window is hidden.
  if (FoundPopup.active) DrawPopup(surface);
}

// ---------------------------------------------------------------- typing and drawing

void TypeMessageStep() {
  MessageWindowRecord& w = MessageWindow;
  int p = w.readPos;
  if (p < 0 || p > kMessageTextBytes - 1) {
    w.typing = 0;
    w.advance = 0;
    w.column = w.line = 0;
    return;
  }
  const uint8_t b = Byte(w.text, p);
  // Byte 255 is always the terminator, so a character never reads past the text.
  if (b >= 0x80 && p + 1 < kMessageTextBytes - 1 && w.text[p + 1] != 0) {
    const uint8_t second = Byte(w.text, p + 1);
    // Breaks without consuming the character, which the next step then draws. The test for column
    // above 0 places at least one character per line, so a column count of 0 cannot wrap for ever.
    if (w.column >= w.columns && w.column > 0 && !IsLineStartRule(b, second)) {
      BreakLine();
      return;
    }
    const int x = w.column * kCellWidth + kTextLeft, y = w.line * kLineHeight + kTextTop;
    // A glyph that would leave the picture is not drawn, but the cursor still moves on and typing
    // reaches its end.
    if (GlyphFits(w.textPicture, x, y, b, second))
      DrawFontText(Pixels16(w.textPicture), x, y, w.textPicture.width, w.textPicture.height, 0, "%c%c", b, second);
    w.column += w.sizeStep + 1;
    w.readPos = p + 2;
    return;
  }
  if (b == 0 || b >= 0x80) {  // the end, or a lead byte cut off at the end
    w.typing = 0;
    w.advance = 0;
    // Only a text that asked for a key by keyWait 1 gets the cursor; 0 stays 0.
    if (w.keyWait == 1) w.keyWait = 2;
    return;
  }
  if (b == '<') {
    p = OpenTag(p);
  } else if (b == '>') {
    CloseTag();
  } else if (b == '\\' && w.text[p + 1] == 'n') {
    BreakLine();
    p += 1;
  } else if (b == '\n') {
    BreakLine();
  }
  // p is on the last byte handled. Other single-byte characters arrive here unchanged and are
  // passed over undrawn.
  w.readPos = p + 1;
}

void TypeMessage() {
  MessageWindowRecord& w = MessageWindow;
  // Every step moves the read position or breaks a line before a character, so a text of 256
  // bytes ends within this many steps.
  constexpr int kMaxSteps = 2 * kMessageTextBytes + 2;
  if (SettingsBlock.MessageWait == 0 || w.advance) {
    for (int i = 0; i < kMaxSteps && w.typing; ++i) TypeMessageStep();
    return;
  }
  if (w.frameCounter == 0) w.instant = 0;
  int i = 0;
  // At least one step runs per call; further ones follow only while a speed-0 tag holds instant.
  do {
    TypeMessageStep();
  } while (w.instant && w.typing && ++i < kMaxSteps);
}

void DrawMessageBack() {
  MessageWindowRecord& w = MessageWindow;
  ImageRecord& text = w.textPicture;
  if (!text.pixels) return;
  const uint16_t key = MessageKeyColour();
  if (w.frameStyle != 1) {
    // Without a frame the whole picture becomes the key colour, so only the letters show.
    FillImageRect(&text, 0, 0, text.width, text.height, key, 0, 0, nullptr);
  } else if (w.frameSource == 1) {
    // Leaves the outer 4 pixels, where BuildWindowFrame put the border, since it is not painted
    // again here.
    FillImageRect(&text, 4, 4, text.width - 8, text.height - 8, key, 0, 0, nullptr);
  } else {
    FillImageRect(&text, 0, 0, text.width, text.height, key, 0, 0, nullptr);
    DrawImage(&text, 0, 0, &w.framePicture, 0, 0, std::min(text.width, w.framePicture.width),
              std::min(text.height, w.framePicture.height), kBlitOpaque, 0, 128, nullptr);
  }
}

void DrawMessageWindow(Surface* surface) {
  MessageWindowRecord& w = MessageWindow;
  const ImageRecord& text = w.textPicture;
  if (!text.pixels) return;
  ImageRecord screen;
  // From here on the function must reach UnlockSurface at its end; do not add an early return
  // below.
  if (!LockScreenPicture(surface, &screen)) return;
  const bool open = w.openStep >= 10;
  int wx = w.x, wy = w.y, ww = text.width, wh = text.height;
  int fx = w.x + 368, fy = w.y - 26, fw = w.facePicture.width, fh = w.facePicture.height;
  if (!open) {
    // Clamped because openStyle may hold any value and would otherwise index outside the table.
    const int style = std::clamp(w.openStyle, 0, 2);
    const int step = std::clamp(w.openStep, 0, 9);
    // Style 1 at step 2 draws the window at 30 percent, so 544 pixels become about 163.
    ScaleRectAbout(std::clamp(w.zoomX, 0, 639), std::clamp(w.zoomY, 0, 479), &wx, &wy, &ww, &wh,
                   OpenZoomTable[style][step]);
  } else if (w.faceScale < 10) {
    ScaleRectAbout(520, 400, &fx, &fy, &fw, &fh, w.faceScale * 10);
  }
  if (w.shake) {
    // Alternates between 8 pixels up and 8 down on successive draws. Only the local positions
    // move, so w.y keeps its value; the face shifts along with the window.
    const int dy = -8 + 16 * static_cast<int>(w.shakeCounter & 1);
    wy += dy;
    fy += dy;
    w.shakeCounter += 1;
  }
  const Rect* clip = &kViewClip;
  const uint16_t key = MessageKeyColour();
  // The gradient goes down before the text picture, whose key-coloured pixels let it show through.
  // Once open it is inset 4 pixels to stay inside the border.
  if (w.frameStyle == 1 && w.frameSource == 1) {
    if (open)
      FillBlueGradient(&screen, wx + 4, wy + 4, ww - 8, wh - 8, wh - 8, clip);
    else
      FillBlueGradient(&screen, wx, wy, ww, wh, wh, clip);
  }
  if (open)
    DrawImage16(&screen, wx, wy, &text, 0, 0, text.width, text.height, key, 0, 128, clip);
  else
    DrawImage16Scaled(&screen, wx, wy, ww, wh, &text, 0, 0, text.width, text.height, key, 0, 128, clip);
  if (w.face != kNoFace && open && w.facePicture.pixels) {
    const ImageRecord& face = w.facePicture;
    if (w.faceScale < 10)
      DrawImageScaled(&screen, fx, fy, fw, fh, &face, 0, 0, face.width, face.height, 0, 0, 128, clip);
    else
      DrawImage(&screen, fx, fy, &face, 0, 0, face.width, face.height, 0, 0, 128, clip);
  }
  if (w.keyWait == 2 && open) {
    // The picture holds two 20-pixel frames side by side, changed every 10 updates.
    const int frame = static_cast<int>((w.blinkCounter / 10) & 1);
    int cx = w.column * kCellWidth + kTextLeft, cy = w.line * kLineHeight + kTextTop;
    // A hanging punctuation mark has pushed the column past the line's end, so the cursor goes to
    // the start of the next line; 40 is the text top of 16 plus one line of 24.
    if (w.column > w.columns) {
      cx = kTextLeft;
      cy = w.line * kLineHeight + 40;
    }
    DrawImage(&screen, wx + cx, wy + cy, &w.cursorPicture, 20 * frame, 0, 20, 20, 0, 0, 128, clip);
  }
  UnlockSurface(surface);
}

}  // namespace kt
