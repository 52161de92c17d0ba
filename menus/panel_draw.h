// Window panels of the item menu and the character pages: a text layer composed opaque and a
// panel layer composed at 50% into FrozenBackground, the framed window, the slanted bars, the
// class plates and the character window's frame.
#pragma once
#include <cstdint>

#include "engine/bmp.h"

namespace kt {

// The work buffers' transparent colour, (8, 8, 8) in the display's format.
uint16_t MenuKeyColour();

// Rectangle (x, y, w, h) of two 640x480 layers into FrozenBackground: the capture's copy under
// it (when a copy exists), the panel layer at 50%, the text layer over it, keys skipped.
void ComposeMenuWindow(const uint16_t* text, const uint16_t* panel, int x, int y, int w, int h);
// The same two steps straight onto a surface's pixels, at the rectangle's place + (dx, dy).
void DrawMenuWindowLayers(uint16_t* pixels, int pitch, int height, const uint16_t* text, const uint16_t* panel,
                          int x, int y, int w, int h, int dx, int dy);

void DrawFramedBox(uint16_t* text, uint16_t* panel, int x, int y, int pitch, int height, int w, int h, int tone);
void FillPanelGradient(uint16_t* panel, int x, int y, int pitch, int height, int w, int h, uint16_t top,
                       uint16_t bottom, int tone);
void DrawSlantBar(uint16_t* text, uint16_t* panel, int x, int y, int pitch, int height, int w, int h);
void DrawSlantBarFill(ImageRecord* picture, int x, int y, int w, int h);
void DrawSlantBarShadow(ImageRecord* picture, int x, int y, int w, int h);
void DrawClassPlate(uint16_t* pixels, int x, int y, int pitch, int height, int classIndex, int style);
// The character window (40, 24, 560x164) into the layers fg_buf[2] (text) and fg_buf[3] (panel).
void DrawCharacterFrame();

}  // namespace kt
