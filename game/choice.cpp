/*
 * Runs two on-screen prompts out of global records: a stack of selectable boxes and a small report
 * window. AddChoice renders frame and text once into a picture; after that StepChoiceOpen moves
 * the boxes, UpdateChoice turns keys and pointer into an index, and DrawChoices only composes the
 * pictures. Boxes have to be added before the first StepChoiceOpen, and UpdateChoice takes no
 * answer until the opened flag is set. ShowPopup refills the report window's record, and DrawPopup
 * reads its step without advancing it.
 */
#include "game/choice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/draw_image.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "engine/window_box.h"
#include "game/items.h"
#include "game/message.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"

namespace kt {

ChoiceBoxesRecord ChoiceBoxes = {};
FoundPopupRecord FoundPopup = {};

// The gaps shrink from 118 to 14, so a box slows as it arrives; the last entry must stay 0 for it
// to rest at kChoiceX.
const int16_t ChoiceSlideOffsets[9] = {528, 410, 304, 212, 134, 80, 40, 14, 0};

namespace {

constexpr int kChoiceX = 112;
constexpr int kLastStep = 8;

// Testing the last box is enough: box k starts only after box k - 1 has reached step 4, so it
// cannot finish before it.
bool LastBoxInPlace() {
  const ChoiceBoxesRecord& c = ChoiceBoxes;
  return c.count > 0 && c.step[c.count - 1] >= kLastStep;
}

// Where the pointer stood when the boxes last looked at it; a pointer that has not moved since
// leaves the selection to the keys.
bool PointerSeen = false;
int16_t SeenX = 0, SeenY = 0;

void FreeChoicePictures() {
  for (ImageRecord& picture : ChoiceBoxes.picture) FreeImage(&picture);
}

}  // namespace

// ---------------------------------------------------------------- choices

void ResetChoices() {
  FreeChoicePictures();
  PointerSeen = false;
  ChoiceBoxes = {};
}

void AddChoice(const char* text) {
  ChoiceBoxesRecord& c = ChoiceBoxes;
  // The first StepChoiceOpen sets state to 1, so a box added later is silently dropped, as is a
  // ninth one.
  if (c.state != 0 || c.count >= kMaxChoices) return;
  ImageRecord& picture = c.picture[c.count];
  AllocImage16(kChoiceWidth, kChoiceHeight, &picture);
  // DrawChoices passes this same colour as the key, so whatever stays unpainted here lets the
  // gradient behind show through.
  FillImageRect(&picture, 0, 0, kChoiceWidth, kChoiceHeight, MessageKeyColour(), 0, 0, nullptr);
  FrameWithWindowSkin(&picture);
  SetTextColour(9);
  DrawTaggedTextFit(Pixels16(picture), 8, 8, kChoiceWidth, kChoiceHeight, text ? text : "");
  c.count += 1;
}

int StepChoiceOpen() {
  ChoiceBoxesRecord& c = ChoiceBoxes;
  if (c.count > 0 && !c.opened) {
    c.state = 1;
    if (SettingsBlock.EffectSkip) {
      for (int k = 0; k < c.count; ++k) c.step[k] = kLastStep;
    } else {
      if (c.step[0] < kLastStep) c.step[0] += 1;
      // Going upwards lets box k see the step its neighbour took in this same call. Box 0 reaches
      // step 4 on call 4 and box 1 takes step 1 on it, so box k starts on call 3k + 1 and rests on
      // call 3k + 8: three boxes need 14 calls, eight need 29.
      for (int k = 1; k < c.count; ++k)
        if (c.step[k - 1] >= 4 && c.step[k] < kLastStep) c.step[k] += 1;
    }
    if (c.step[c.count - 1] >= kLastStep) {
      c.opened = 1;
      c.state = 2;
    }
  }
  return static_cast<int>(c.opened);
}

int IsChoiceActive() { return ChoiceBoxes.state; }

int UpdateChoice() {
  ChoiceBoxesRecord& c = ChoiceBoxes;
  c.counter += 1;
  const int before = c.selection;
  bool moved = false;
  if (c.opened) {
    // At -1 the pointer is on no box and these buttons do nothing. The index is copied because
    // CloseChoices resets selection to 0.
    if ((PressedInput.field[InputButton(1)] || PressedInput.field[InputButton(3)]) && c.selection != -1) {
      const int chosen = c.selection;
      CloseChoices();
      return chosen;
    }
    if (PressedInput.field[kInputUp]) {
      c.selection = c.selection == 0 ? c.count - 1 : c.selection - 1;
      moved = true;
    } else if (PressedInput.field[kInputDown]) {
      c.selection = c.selection >= c.count - 1 ? 0 : c.selection + 1;
      moved = true;
    }
    if (moved) {
      // Up from -1 gives -2, which becomes 0 here; down from -1 already gives 0.
      if (c.selection < 0) c.selection = 0;
      MoveCursorToRegion(kChoiceMousePage, c.selection);
    }
  }
  if (SettingsBlock.KeyMode == 3) {
    if (c.opened) {
      // A region starts 8 above its box and is 52 high, like a fully grown box; with boxes 48
      // apart, neighbours overlap by 4 and leave no gap.
      for (int k = 0; k < c.count; ++k)
        SetMouseRegion(kChoiceMousePage, k, kChoiceX, ChoiceBoxY(k, c.count) - 8, kChoiceWidth, 52, k + 1);
      SetMouseRegionPage(kChoiceMousePage);
      UpdateMouseState();
      const MouseRegionStateRecord& m = MouseRegionState;
      // Only a pointer that moved chooses by its place: this frame's poll came before a key's
      // warp, and a pointer left where it stood does not undo the keys.
      if (!moved && (!PointerSeen || m.x != SeenX || m.y != SeenY)) {
        const int hover = m.region;
        c.selection = hover >= 0 && hover < c.count ? hover : -1;
      }
      PointerSeen = true;
      SeenX = m.x;
      SeenY = m.y;
      const int clicked = GetHoverRegion(3);
      if (clicked >= 0 && clicked < c.count) {
        PlaySe("148");
        CloseChoices();
        return clicked;
      }
    } else {
      // Nothing is selected during the slide in this mode, and forgetting the pointer makes the
      // first open frame use its place even if it has not moved.
      c.selection = -1;
      PointerSeen = false;
    }
  }
  // The change from 0 to -1 during the slide stays silent through the second test. Restarting the
  // counter makes DrawChoices grow the new box from its first stage.
  if (c.selection != before && LastBoxInPlace()) {
    c.counter = 0;
    PlaySe("147");
  }
  return -1;
}

void CloseChoices() {
  ClearMouseRegionPage(kChoiceMousePage);
  SetMouseRegionPage(0);
  PointerSeen = false;
  ChoiceBoxesRecord& c = ChoiceBoxes;
  c.opened = 0;
  c.state = 0;
  c.count = 0;
  c.selection = 0;
  std::fill(std::begin(c.step), std::end(c.step), 0);
  FreeChoicePictures();
}

// Within either branch each box fewer lowers the first by 24, half the spacing, so the stack keeps
// its middle. Three boxes stand at 128, 176 and 224, eight at 40 to 376.
int ChoiceBoxY(int k, int n) { return n < 6 ? 48 * k + 80 + (5 - n) * 24 : 48 * k + 40 + (8 - n) * 24; }

void DrawChoices(Surface* surface) {
  const ChoiceBoxesRecord& c = ChoiceBoxes;
  if (c.count <= 0) return;
  ImageRecord screen;
  if (!LockScreenPicture(surface, &screen)) return;
  const uint16_t key = MessageKeyColour();
  const bool inPlace = LastBoxInPlace();
  for (int k = 0; k < c.count; ++k) {
    const ImageRecord& picture = c.picture[k];
    const int step = std::clamp(c.step[k], 0, kLastStep);
    const int offset = ChoiceSlideOffsets[step];
    const int x = kChoiceX + (k % 2 == 0 ? offset : -offset), y = ChoiceBoxY(k, c.count);
    const int w = kChoiceWidth, h = kChoiceHeight;
    if (step < kLastStep || k != c.selection || !inPlace) {
      FillBlueGradient(&screen, x + 4, y + 4, w - 8, h - 8, h - 8, nullptr);
      DrawImage16(&screen, x, y, &picture, 0, 0, w, h, key, 0, 128, nullptr);
    } else {
      // UpdateChoice zeroes counter on a new selection, so g is 4 on the first frame and 8 from
      // the next: the picture is drawn 432 by 44, then 448 by 52. The top edge jumps up at once
      // and the lower edge follows.
      const int g = std::min(4 * c.counter + 4, 8);
      // The grown gradient keeps the inner height's slope, so it is white by its lower rows.
      FillBlueGradient(&screen, x + 4 - 2 * g, y - 4, w - 8 + 4 * g, h + g, h - 8, nullptr);
      DrawImage16Scaled(&screen, x - 2 * g, y - 8, w + 4 * g, h + 2 * g, &picture, 0, 0, w, h, key, 0, 128, nullptr);
    }
  }
  UnlockSurface(surface);
}

void MeasureText(const char* text, int* widest, int* lines) {
  int width = 0, best = 0, count = 1;
  for (int i = 0; i < 256 && text[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' && i + 1 < 256 && text[i + 1] == 'n') {
      if (width > best) best = width;
      width = 0;
      count += 1;
      i += 1;
    } else if (c >= 0x80) {
      width += 1;  // one two-byte character
      i += 1;  // its second byte
      // A lead byte with nothing after it still counts as one; leaving here keeps the loop from
      // stepping past the terminator.
      if (i >= 256 || !text[i]) break;
    }
  }
  if (width > best) best = width;
  *widest = best;
  *lines = count;
}

// ---------------------------------------------------------------- found popups

int ShowItemFound(int id, int openMode) {
  if (id == 0) {
    ShowPopup(1, 210, 180, 220, 40, 320, 264, openMode, "텅　비었다···．");
    return 1;
  }
  ItemRecord item;
  GetItemData(id, &item);
  char name[sizeof item.name + 1] = {};
  std::memcpy(name, item.name, sizeof item.name);
  // Korean particles depend on how the word before them ends: 를 and 가 after a vowel, 을 and 이 after
  // a consonant.
  const int vowel = EndsWithVowel(name);
  // A full bag takes nothing either: the item stays where it was found.
  const int taken = CountItem(0, id) < 99 && AddItem(0, id, 1, 0) != 0 ? 1 : 0;
  char text[256];
  if (taken) {
    std::snprintf(text, sizeof text, vowel ? "　<c3%16s>를　얻었다" : "　<c3%16s>을　얻었다", name);
    ShowPopup(1, 160, 160, 320, 40, 320, 264, openMode, text);
  } else {
    std::snprintf(text, sizeof text,
                  vowel ? "　<c3%16s>가　들어있다．\n하지만　더이상　가질　수　없다．"
                        : "　<c3%16s>이　들어있다．\n하지만　더이상　가질　수　없다．",
                  name);
    ShowPopup(1, 155, 160, 330, 64, 320, 264, openMode, text);
  }
  // The icon has to be set after ShowPopup, which clears it.
  FoundPopup.icon = static_cast<int32_t>(item.type);
  LoadPackImage("grpdata.pac", "itmmrk.bmp", &FoundPopup.iconPicture);
  return taken;
}

void ShowGoldFound(int amount, int openMode) {
  AddMoney(amount, 0);
  char text[256];
  std::snprintf(text, sizeof text, "<c3<d%dＧ>>를　손에　넣었다", amount);
  ShowPopup(2, 185, 160, 270, 40, 320, 264, openMode, text);
  FoundPopup.icon = amount;
}

void ShowPopup(int kind, int x, int y, int w, int h, int zoomX, int zoomY, int openMode, const char* text) {
  FoundPopupRecord& p = FoundPopup;
  p.kind = kind;
  p.x = x;
  p.y = y;
  p.w = w;
  p.h = h;
  p.zoomX = zoomX;
  p.zoomY = zoomY;
  p.openMode = openMode;
  p.active = 1;
  // Step 10 is fully open, so mode 3 needs no opening branch in DrawPopup.
  p.step = SettingsBlock.EffectSkip || openMode == 3 ? 10 : 0;
  p.counter = 0;
  p.icon = 0;
  p.text[0] = 0;
  AppendTextCut(p.text, sizeof p.text, text);
}

int IsPopupOpen() { return FoundPopup.step == 10 ? 1 : 0; }

int IsPopupReady() { return FoundPopup.counter > 4 ? 1 : 0; }

void HidePopup() { FoundPopup.active = 0; }

void CloseFoundPopup() {
  HidePopup();
  FreeImage(&FoundPopup.iconPicture);
}

void DrawPopup(Surface* surface) {
  const FoundPopupRecord& p = FoundPopup;
  ImageRecord screen;
  if (!LockScreenPicture(surface, &screen)) return;
  const int step = std::clamp(p.step, 0, 10);
  if (step >= 10) {
    DrawWindowBox(&screen, p.x, p.y, p.w, p.h, &FieldState.windowSkin, 0, 0, 255, 255, 255, 255, 1);
    SetTextColour(0);
    DrawTaggedText(Pixels16(screen), p.x + 8, p.y + 8, screen.width, screen.height, p.text, (p.w - 16) / 20);
    // The texts of ShowItemFound begin with a wide space, which leaves room for the icon. Type 3
    // takes the cell at x 40.
    if (p.kind == 1 && p.icon > 0) {
      const Rect whole = {0, 0, screen.width, screen.height};
      DrawImage(&screen, p.x + 8, p.y + 8, &p.iconPicture, 20 * (p.icon - 1), 0, 20, 20, 0, 0, 128, &whole);
    }
  } else if (p.openMode == 0) {
    DrawWindowBoxAlpha(&screen, p.x, p.y, p.w, p.h, &FieldState.windowSkin, 0, 0, 255, 255, 255, 255, 32 - 32 * step / 10);
  } else if (p.openMode == 1) {
    int x = p.x, y = p.y, w = p.w, h = p.h;
    ScaleRectAbout(p.zoomX, p.zoomY, &x, &y, &w, &h, OpenZoomTable[0][step]);
    DrawWindowBox(&screen, x, y, w, h, &FieldState.windowSkin, 0, 0, 255, 255, 255, 255, 1);
  } else if (p.openMode == 2) {
    // For x 160 and w 320 the window is at -320 on step 0 and -80 on step 5, and step 10 would
    // give 160.
    DrawWindowBox(&screen, (p.x + p.w) * step / 10 - p.w, p.y, p.w, p.h, &FieldState.windowSkin, 0, 0, 255, 255, 255, 255, 1);
  }
  UnlockSurface(surface);
}

}  // namespace kt
