// The numbered menu windows of the field and tactical modes: their records, the stack of open
// menus, the per-frame dispatch of input, animation and drawing, the brightness fade behind a
// menu, the frozen screen capture, the menus' mouse regions, the shared menu pictures and two
// drawing routines.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

struct InputRecord;

constexpr int kMenuWindowCount = 24;
constexpr int kMenuStackSize = 8;
constexpr int kItemListSize = 512;
constexpr int kMenuAnimeSlot = 240;
constexpr int kMenuFirstGraphic = 5320;

// Menu numbers (5-8 and 10 have no menu).
constexpr int kCommandRingMenu = 0;
constexpr int kLifeBarMenu = 1;
constexpr int kPartyMenu = 2;
constexpr int kStatusMenu = 3;
constexpr int kItemMenu = 4;
constexpr int kSettingsMenu = 9;
constexpr int kActionRingMenu = 11;
constexpr int kSpellCastMenu = 12;
constexpr int kTechCastMenu = 13;
constexpr int kEquipPageMenu = 14;
constexpr int kSpellPageMenu = 15;
constexpr int kTechPageMenu = 16;
constexpr int kHotKeyFrameMenu = 17;

// One menu window. Opening (open 1, shown 0), shown (1, 1), closing (0, 1), closed (0, 0).
struct MenuWindowRecord {
  uint32_t open;
  uint32_t shown;
  uint32_t STATE;
  uint8_t PRM1;
  int16_t PRM2;
  int16_t PRM3;
  int16_t PRM4;
  int16_t PRM5;
  ImageRecord sheet;
};
extern MenuWindowRecord MenuWindow[kMenuWindowCount];

struct MenuStackRecord {
  int32_t current;  // the menu that has the input, -1 none
  int32_t stack[kMenuStackSize];  // the menus under it; [depth] directly under it
  int32_t depth;    // top entry, -1 empty
  int32_t closing;  // the menu whose closing animation runs, -1 none
  int32_t opening;  // the menu whose opening animation runs, -1 none
  int32_t tabStripOffset;
  int32_t hotKeyTarget;  // the menu a function key opened inside the hot-key frame, -1 none
};
extern MenuStackRecord MenuStack;
extern const MenuStackRecord kMenuStackStart;

struct MenuFadeRecord {
  int32_t state;  // 0 idle, 1 running, 2 just ended
  int32_t fromR, fromG, fromB;
  int32_t toR, toG, toB;
  int32_t frames;
  int32_t step;
  int32_t lastR, lastG, lastB;  // the values last applied
};
extern MenuFadeRecord MenuFade;

constexpr int kCaptureWidth = 640;
constexpr int kCaptureHeight = 480;
struct MenuCaptureRecord {
  int32_t state;  // 0 none, 1 requested, 2 frozen, 3 releasing
  uint16_t* copy;  // 640x480, while a capture is held
};
extern MenuCaptureRecord MenuCapture;
extern uint16_t FrozenBackground[kCaptureWidth * kCaptureHeight];

extern uint32_t MenuFrameCounter;
extern uint16_t ItemListIds[kItemListSize];

// The shared menu pictures ("LifeBar2.bmp" is the sheet of the life bars' record).
extern ImageRecord MenuSheet;        // "grp004.bmp"
extern ImageRecord ConsPicture;      // "cons.bmp"
extern ImageRecord ItemMarkPicture;  // "itmmrk.bmp"
extern ImageRecord MenuMarkPicture;  // "menumark.bmp"

// Work buffers of the menus that allocate them (AllocBuffer16); the four 640x480 layers are
// the item menu's pair and the character pages' pair.
extern uint16_t* fg_buf[4];
extern uint16_t* PartyCardBuffer;
extern uint16_t* PartyCardBuffers[8];
extern uint16_t* CastListBuffer;
extern uint16_t* CastDescriptionBuffer;

void LoadMenuGraphics();
void FreeMenuGraphics();
void OpenMenu(int menu);
void CloseMenu();
void RemoveMenuFromStack(int menu);
void CloseAllMenus();
int UpdateMenuInput(const InputRecord& held, const InputRecord& pressed);
void UpdateMenus();
void DrawMenus(Surface* surface);
int GetCurrentMenu();
int IsMenuActive();
uint32_t IsMenuWindowOpen(int menu);
uint32_t IsMenuWindowShown(int menu);
void SetMenuWindow(int menu, int prm1, int prm2, int prm3, int prm4, int prm5);
int StartBrightnessFade(int from, int to, int frames);
void StepBrightnessFade();
void DimMenuBackground(int frames);
void UndimMenuBackground(int frames);
void SetMenuCapture(int on);
int GetMenuCaptureState();
void DrawMenuCapture(Surface* surface);
void SetMenuHotspots();
int GetMenuHotZone(int button);
int GetMenuMouseButton(int button);
void DrawMenuCursorBar(uint16_t* pixels, int x, int y, int pitch, int height, int w, int h);
void DrawMenuWindowFrame(uint16_t* pixels, int x, int y, int pitch, int height, int w, int h, int tone);
void DrawWrappedText(uint16_t* pixels, int x, int y, int pitch, int height, int perLine, int fontContext,
                     const char* text);
void DrawWindowInfo(Surface* surface, int panelY);

// For a toggle that refuses to open: takes back the push OpenMenu made for it.
void RefuseMenuOpening(int menu);

}  // namespace kt
