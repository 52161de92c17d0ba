// Choice boxes and found popups: up to eight boxes that slide in from alternating sides and are
// picked with the keys or the mouse, and the small window that reports an item or gold found.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

constexpr int kMaxChoices = 8;
constexpr int kChoiceWidth = 416;
constexpr int kChoiceHeight = 36;
constexpr int kChoiceMousePage = 1;

struct ChoiceBoxesRecord {
  uint32_t opened;  // every box in place
  int32_t state;    // 0 none, 1 sliding in, 2 open
  int32_t step[kMaxChoices];  // slide step 0-8
  int32_t count;
  int32_t selection;  // -1 none
  int32_t counter;    // frames since the selection changed
  ImageRecord picture[kMaxChoices];  // 16-bit
};

extern ChoiceBoxesRecord ChoiceBoxes;
extern const int16_t ChoiceSlideOffsets[9];

struct FoundPopupRecord {
  uint32_t active;
  int32_t kind;  // 1 item, 2 gold
  int32_t x, y, w, h;
  int32_t zoomX, zoomY;
  int32_t openMode;  // 0 fade, 1 zoom, 2 slide from the left, 3 at once
  int32_t step;      // 0-10
  int32_t counter;   // frames since fully open
  int32_t icon;      // the item's type, 0 none; the amount for gold
  ImageRecord iconPicture;  // "itmmrk.bmp"
  char text[256];
};

extern FoundPopupRecord FoundPopup;

// Choices.
void ResetChoices();
void AddChoice(const char* text);
// Once a frame: the slide; answers the opened flag.
int StepChoiceOpen();
int IsChoiceActive();
// Once a frame: the chosen index, or -1.
int UpdateChoice();
void CloseChoices();
// Once a frame in the draw.
void DrawChoices(Surface* surface);
// Where box k of n stands once in place.
int ChoiceBoxY(int k, int n);
// Widest line in two-byte characters and the number of lines; a backslash followed by n breaks
// a line, bytes below 0x80 count for nothing; at most 256 bytes are read.
void MeasureText(const char* text, int* widest, int* lines);

// Found popups.
// 1 taken (or an empty chest for id 0), 0 when it cannot be carried.
int ShowItemFound(int id, int openMode);
void ShowGoldFound(int amount, int openMode);
void ShowPopup(int kind, int x, int y, int w, int h, int zoomX, int zoomY, int openMode, const char* text);
int IsPopupOpen();
int IsPopupReady();
void HidePopup();
void CloseFoundPopup();
// From UpdateMessageWindow.
void DrawPopup(Surface* surface);

}  // namespace kt
