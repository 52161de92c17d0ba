// Town facilities: the record, the step machine that opens, fades, animates, runs and closes a
// facility, its nine panels and its stock lists.
#pragma once
#include <cstdint>

#include "engine/bmp.h"

namespace kt {

constexpr int kFacilityPanels = 9;
constexpr int kStockEntries = 128;
constexpr int kFacilityListRows = 9;
constexpr int kFacilityViewW = 576;
constexpr int kFacilityViewH = 448;

struct FacilityPanel {
  uint8_t state;  // 0 closed, 1 opening, 2 closing, 3 open, 4 to be painted, 6 dimming, 7 dimmed
  uint8_t pressed;
  int16_t openCount;  // 0-8
  int16_t dimCount;   // 0-8
  int16_t x, y;
  int16_t w, h;      // the frame's size; 0 never laid out
  ImageRecord picture;  // (w + 4) x (h + 4), 16-bit
};

struct FacilityList {
  int16_t count;
  int16_t top;
  int16_t row;  // -1 none
  int16_t canScrollUp;
  int16_t canScrollDown;
};

struct StockEntry {
  int16_t item;  // 0 empty
  uint32_t value;
};

struct FacilityRecord {
  uint8_t variant;
  uint8_t type;
  uint8_t active;
  uint8_t message;
  uint8_t shopLayout;
  uint8_t savedTint[3];
  int16_t step;
  int16_t page;
  int16_t repaint;
  int16_t grabBackground;
  int16_t fade;
  int16_t cursor[5];
  int16_t limit;
  int32_t stepFrames;  // 32 bits: a long stay on one page must not wrap
  int32_t pageFrames;
  uint32_t amount;
  FacilityList list[2];
  StockEntry stock[kStockEntries];
  ImageRecord shopPicture;
  ImageRecord background;  // 576x448 16-bit, the clean darkened map or shop
  ImageRecord work;        // 576x448 16-bit, the painted screen
  ImageRecord face;
  ImageRecord sheet;
  ImageRecord extra[3];
  ImageRecord portraits[8];
  ImageRecord memberFace;
  FacilityPanel panel[kFacilityPanels];
  int16_t yesNoCursor;
};
extern FacilityRecord Facility;
// 20x20 item marks side by side, mark n at x = 20 (n - 1).
extern ImageRecord ItemMarks;
void LoadItemMarks();
void FreeItemMarks();

void ResetFacility();
void StartFacility(int type, int variant);
// 1 in the frame in which the facility has closed, else 0.
int RunFacility();
// 1 during steps 1, 2, 3 and 6; 2 during steps 4 and 5; 0 otherwise.
int GetFacilityDrawMode();
// 1 for the types whose logic is built.
int IsFacilityTypeBuilt(int type);

int OpenFacility();
int FadeFacility();
int AnimateFacilityPanels();
int CloseFacility();
void SetFacilityPanel(int index, int x, int y, int w, int h);
// The shop layout of panels 0-7, which the inn shares (a save point's menu is two rows high).
void LayOutShopPanels();
void SetFacilityPanelStates(int s1, int s3, int s5, int s6, int s7, int page);
void CloseFacilityPanels();

void ScrollFacilityList(int list, int step);
void ClampFacilityList(int list, int reset);
void SortStockList();
void BuildStockList();
void RemoveStockEntry(int index);

int GetHouseRoomLevel(int kind);
int CountRosterMembers();
int GetRosterCharacter(int n);

}  // namespace kt
