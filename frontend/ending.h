// The ending (top-level mode 11): sixteen backgrounds fading in and out under 24 rising staff
// pictures, the closing title and the final picture, to music 4; from 156 s a button fades it out.
#pragma once
#include <cstdint>

namespace kt {

extern uint32_t EndingNextFrame;

// One row of the staff table: when the picture of slot j starts to rise, and its x offset.
struct StaffEntry {
  int32_t start;
  int16_t xOffset;
};
constexpr int kStaffCount = 24;
extern const StaffEntry StaffTable[kStaffCount];

// Top-level mode 11, one pass: 0 while the ending runs, 1 once it has ended.
int RunEndingMode();
int UpdateEndingMode();
int UpdateEnding();
void LoadEndingPicture(int n, int slot);
void DrawEndingFrame();
void DrawEnding(uint16_t* pixels);
void DrawStaffRoll(uint16_t* pixels, int64_t t);
void DrawEndingPictures(uint16_t* pixels, int64_t t);

// The tones and places the two draws use at elapsed time t, before the scene brightness.
int EndingBackgroundTone(int background, int64_t t);  // 0-15
bool StaffPictureStarted(int entry, int64_t t);
int StaffPictureY(int entry, int64_t t);
int StaffPictureTone(int64_t t);
int ClosingStripTone(int strip, int64_t t);  // 0-49
int FinalStripTone(int strip, int64_t t);    // 0-15

}  // namespace kt
