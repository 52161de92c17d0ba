/*
 * Shows pictures, 16-bit overlays and flat colours as layers in the 576x448 view in the middle of
 * the screen. Images live in two tables of slots, and a layer holds only a slot number, so loading
 * or freeing a slot changes what its layers show. Setting a layer copies the image's size, so the
 * image has to be loaded first. DrawVisual draws the script layers by priority and then, while an
 * effect runs, the effect layers. RunVisualEffect rebuilds those on each call from the frame
 * counter in VisualState, so the caller repeats it until it returns 1.
 */
#include "game/visual.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/draw_image.h"
#include "engine/utils.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"

namespace kt {

VisualStateRecord VisualState = {};
ImageRecord VisualPictureSlot[kVisualSlots] = {};
ImageRecord VisualOverlaySlot[kVisualSlots] = {};
VisualLayerRecord VisualLayer[kVisualLayers] = {};

namespace {

constexpr int kKindPicture = 0, kKindOverlay = 1, kKindColour = 2;
constexpr int kEffectLayer = 64;
// Together the strips make an edge 60 pixels wide; the tone steps of 8 in RunVisualEffect fit this
// count.
constexpr int kStrips = 15;  // soft-edge strips of 4 pixels
// Right and bottom are exclusive: 608 - 32 = 576 and 464 - 16 = 448, the size of a capture.
constexpr Rect kView = {32, 16, 608, 464};

int16_t I16(int v) { return static_cast<int16_t>(v); }
// Keeps the low 8 bits without clamping, so a colour factor of 256 becomes 0, not 255.
uint8_t U8(int v) { return static_cast<uint8_t>(v); }

bool ScriptLayer(int layer, const char* what) {
  if (layer >= 0 && layer < kScriptVisualLayers) return true;
  ErrorPrint("%s: layer %d outside 0-%d\n", what, layer, kScriptVisualLayers - 1);
  return false;
}

bool Slot(int slot, const char* what) {
  if (slot >= 0 && slot < kVisualSlots) return true;
  ErrorPrint("%s: slot %d outside 0-%d\n", what, slot, kVisualSlots - 1);
  return false;
}

void FreeAllSlots() {
  for (int i = 0; i < kVisualSlots; ++i) {
    FreeImage(&VisualPictureSlot[i]);
    FreeImage(&VisualOverlaySlot[i]);
    // The emptied record has null pixels, by which DrawLayer knows to skip a layer that still
    // names this slot.
    VisualPictureSlot[i] = {};
    VisualOverlaySlot[i] = {};
  }
}

// The setters without the scripts' range checks: the effects use layers 64-127.
void PictureLayer(int layer, int slot, int priority, int visible, int keyed) {
  VisualLayerRecord& l = VisualLayer[layer];
  const ImageRecord& p = VisualPictureSlot[slot];
  // Every field is written, so blend, colour and geometry fall back to their defaults; LayerColour
  // and LayerGeometry must come after this call.
  l = {1, U8(visible), U8(priority), kKindPicture, U8(slot), 0, 128, 128, 128, 0, 0,
       keyed ? 0u : kBlitOpaque, 0, 0, I16(p.width), I16(p.height), 0, 0, I16(p.width), I16(p.height)};
}

void LayerColour(int layer, int blend, int alpha, int r, int g, int b, int noTint) {
  VisualLayerRecord& l = VisualLayer[layer];
  l.blend = U8(blend);
  l.alpha = U8(alpha);
  l.r = U8(r), l.g = U8(g), l.b = U8(b);
  l.noTint = U8(noTint);
}

void LayerGeometry(int layer, int x, int y, int sx, int sy, int w, int h, int sw, int sh) {
  VisualLayerRecord& l = VisualLayer[layer];
  l.x = I16(x), l.y = I16(y), l.sx = I16(sx), l.sy = I16(sy);
  l.w = I16(w), l.h = I16(h), l.sw = I16(sw), l.sh = I16(sh);
}

// A strip or part of a picture shown where it lies in the picture; a width below 0 shows nothing.
void Place(int layer, int x, int w) {
  // The opening effect passes 320 - s, which falls below 0 in its last frames: s = 328 gives -8,
  // taken as 0.
  w = std::max(w, 0);
  LayerGeometry(layer, x, 0, x, 0, w, 480, w, 480);
}

// A 4-pixel strip of a picture at a tone; an added strip (blend 3) is keyed, since the
// saturating add draws nothing of an opaque picture.
void Strip(int layer, int slot, int keyed, int x, int tone, int blend, bool visible) {
  // DrawVisual takes effect layers in index order and ignores their priority, so the 7 does not
  // decide what covers what.
  PictureLayer(layer, slot, 7, visible ? 1 : 0, blend == 3 ? 1 : keyed);
  LayerColour(layer, blend, 0, tone, tone, tone, 0);
  Place(layer, x, 4);
}

// The field's fade colour f applied to a factor c.
int Tinted(int c, int f) { return f <= 128 ? (c * f) >> 7 : c + (((255 - c) * (f - 128)) >> 7); }

// A rectangle cut to the view; the source moves with it. False when nothing is left.
bool ClipToView(int* x, int* y, int* w, int* h, int* sx, int* sy) {
  return ClipImageRect(x, y, w, h, sx, sy, kView.left, kView.top, kView.right - kView.left,
                       kView.bottom - kView.top) != 0;
}

// An overlay added with saturation per channel, as a picture's blend 3 is, with the colour factors.
void DrawOverlayAddSat(ImageRecord* screen, const VisualLayerRecord& l, const ImageRecord& o, int r, int g, int b) {
  // The clipping changes the rectangle, so it works on copies and the layer keeps its geometry for
  // the next draw.
  int x = l.x, y = l.y, w = l.w, h = l.h, sx = l.sx, sy = l.sy;
  if (!ClipPictureRects(&x, &y, &w, &h, &sx, &sy, kView.left, kView.top, kView.right - kView.left,
                        kView.bottom - kView.top, 0, 0, o.width, o.height))
    return;
  const BlendMasks m = CurrentBlendMasks();
  const bool toned = r != 128 || g != 128 || b != 128;
  Walk16(Pixels16(*screen), x, y, screen->width, screen->height, w, h, Pixels16(o), sx, sy, o.width, nullptr,
         [&](uint16_t& d, uint16_t s) {
           // The key is compared with the stored pixel before toning, since toning would change
           // the value.
           if (l.key != kBlitOpaque && s == l.key) return;
           if (toned) ToneColor(&s, s, U8(r), U8(g), U8(b));
           d = BlendAddSat(s, d, m.half, m.carry);
         });
}

void DrawLayer(ImageRecord* screen, const VisualLayerRecord& l) {
  int r = l.r, g = l.g, b = l.b;
  // The field's fade acts on the layer's factors: a fade of 64 turns 128 into 64, a fade of 192
  // turns it into 128 + (127 * 64 >> 7) = 191, and 128 leaves it alone.
  if (!l.noTint) {
    r = Tinted(r, FieldFade.r);
    g = Tinted(g, FieldFade.g);
    b = Tinted(b, FieldFade.b);
  }
  const bool scaled = l.w != l.sw || l.h != l.sh;
  switch (l.kind) {
    case kKindPicture: {
      const ImageRecord* p = l.slot < kVisualSlots ? &VisualPictureSlot[l.slot] : nullptr;
      if (!p || !p->pixels) return;
      if (!scaled) {
        // This draw call is given no view rectangle, unlike the others, so the rectangle is cut to
        // the view first. For the remaining blends DrawImageRgb has its own numbering, in which
        // blends 3 and 4 are modes 2 and 3.
        if (l.blend == 2) {
          int x = l.x, y = l.y, w = l.w, h = l.h, sx = l.sx, sy = l.sy;
          if (ClipToView(&x, &y, &w, &h, &sx, &sy))
            DrawImageAlphaRgb(screen, x, y, p, sx, sy, w, h, l.key, l.alpha, r, g, b);
        } else if (l.blend <= 4)
          DrawImageRgb(screen, l.x, l.y, p, l.sx, l.sy, l.w, l.h, l.key, l.blend >= 3 ? l.blend - 1 : l.blend, r, g,
                       b, &kView);
      } else if (l.blend <= 1) {
        // A scaled picture is drawn with blends 0 to 2 only; 3 and 4 show nothing.
        DrawImageScaledRgb(screen, l.x, l.y, l.w, l.h, p, l.sx, l.sy, l.sw, l.sh, l.key, l.blend, r, g, b, &kView);
      } else if (l.blend == 2) {
        // No colour factors are passed here, so neither the layer's tone nor the field's fade
        // shows on a scaled alpha picture.
        DrawImageScaled(screen, l.x, l.y, l.w, l.h, p, l.sx, l.sy, l.sw, l.sh, l.key, 4, l.alpha * 4, &kView);
      }
      return;
    }
    case kKindOverlay: {
      const ImageRecord* o = l.slot < kVisualSlots ? &VisualOverlaySlot[l.slot] : nullptr;
      if (!o || !o->pixels) return;
      if (!scaled) {
        if (l.blend == 3)
          DrawOverlayAddSat(screen, l, *o, r, g, b);
        else if (l.blend != 2 && l.blend <= 4)
          DrawImage16Rgb(screen, l.x, l.y, o, l.sx, l.sy, l.w, l.h, l.key, l.blend == 4 ? 3 : l.blend, r, g, b,
                         &kView);
      } else if (l.blend == 0) {
        DrawImage16Scaled(screen, l.x, l.y, l.w, l.h, o, l.sx, l.sy, l.sw, l.sh, l.key, 0, 128, &kView);
      } else if (l.blend == 4) {
        // The scaled plain add takes a single level, the tinted red factor; green and blue have no
        // effect.
        DrawImage16Scaled(screen, l.x, l.y, l.w, l.h, o, l.sx, l.sy, l.sw, l.sh, l.key, 3, r, &kView);
      }
      return;
    }
    case kKindColour: {
      // Blends 2 and 4 have no fill mode and draw nothing. Here r, g and b are the colour itself,
      // not factors on an image.
      const int mode = l.blend == 0 ? 0 : l.blend == 1 ? 1 : l.blend == 3 ? 2 : -1;
      int x = l.x, y = l.y, w = l.w, h = l.h, sx = 0, sy = 0;
      if (mode < 0 || w <= 0 || h <= 0 || !ClipToView(&x, &y, &w, &h, &sx, &sy)) return;
      FillRectMode(Pixels16(*screen), x, y, w, h, screen->width, screen->height, MakeColor(r, g, b), mode);
      return;
    }
    default:
      return;
  }
}

void EndEffect() {
  // The counter goes back to 0 so that the next effect starts from its first position.
  VisualState.effectRunning = 0;
  VisualState.effectFrame = 0;
}

void HideEffectLayers(int last) {
  for (int i = kEffectLayer; i <= last; ++i) VisualLayer[i].visible = 0;
}

}  // namespace

// The slots are freed, not only cleared, so that opening twice loses no picture.
void OpenVisual(int mode) {
  FreeAllSlots();
  // This also drops a running effect and a pending capture.
  VisualState = {};
  // Only layers 0-63 are cleared; the effect layers are not drawn until RunVisualEffect sets
  // effectRunning.
  std::memset(VisualLayer, 0, sizeof(VisualLayerRecord) * kScriptVisualLayers);
  VisualState.open = 1;
  VisualState.mode = static_cast<uint32_t>(mode);
  if (mode == 0) SetFieldSubState(7);
}

void SetVisualMode(int mode) {
  VisualState.mode = static_cast<uint32_t>(mode);
  SetFieldSubState(mode != 0 ? 0 : 7);
}

void CloseVisual() {
  // The layers stay as they are: DrawVisual draws nothing while closed, and OpenVisual clears the
  // script layers.
  VisualState.open = 0;
  VisualState.mode = 0;
  SetFieldSubState(0);
  FreeAllSlots();
}

int GetVisualState() {
  if (!VisualState.open) return 0;
  return VisualState.mode == 0 ? 1 : 2;
}

void LoadVisualPicture(int slot, int number, int letter) {
  if (!Slot(slot, "LoadVisualPicture")) return;
  char name[32];
  // The letter is a character code: number 3 and letter 97 give "visu03a.bmp".
  std::snprintf(name, sizeof name, "visu%02d%c.bmp", number, static_cast<char>(letter));
  LoadPackImage("grpdata.pac", name, &VisualPictureSlot[slot]);
}

void LoadVisualOverlay(int slot, int number) {
  if (!Slot(slot, "LoadVisualOverlay")) return;
  char name[32];
  std::snprintf(name, sizeof name, "visuh%02d.bmp", number);
  LoadPackImage16Any("grpdata.pac", name, &VisualOverlaySlot[slot]);
}

void FreeVisualPicture(int slot) {
  if (Slot(slot, "FreeVisualPicture")) FreeImage(&VisualPictureSlot[slot]), VisualPictureSlot[slot] = {};
}

void FreeVisualOverlay(int slot) {
  if (Slot(slot, "FreeVisualOverlay")) FreeImage(&VisualOverlaySlot[slot]), VisualOverlaySlot[slot] = {};
}

void AllocVisualWork(int slot) {
  if (!Slot(slot, "AllocVisualWork")) return;
  AllocImage16(kVisualWorkWidth, kVisualWorkHeight, &VisualOverlaySlot[slot]);
  // There is one request for all slots, so a second call before the next draw moves the capture to
  // the later slot.
  VisualState.captureRequest = 1;
  VisualState.captureSlot = slot;
}

void SetVisualPictureLayer(int layer, int slot, int priority, int visible, int keyed) {
  if (ScriptLayer(layer, "SetVisualPictureLayer") && Slot(slot, "SetVisualPictureLayer"))
    PictureLayer(layer, slot, priority, visible, keyed);
}

void SetVisualOverlayLayer(int layer, int slot, int priority, int visible, int key) {
  if (!ScriptLayer(layer, "SetVisualOverlayLayer") || !Slot(slot, "SetVisualOverlayLayer")) return;
  VisualLayerRecord& l = VisualLayer[layer];
  const ImageRecord& o = VisualOverlaySlot[slot];
  l = {1, U8(visible), U8(priority), kKindOverlay, U8(slot), 0, 128, 128, 128, 0, 0, static_cast<uint32_t>(key),
       0, 0, I16(o.width), I16(o.height), 0, 0, I16(o.width), I16(o.height)};
}

void SetVisualColourLayer(int layer, int priority, int visible, int blend, int alpha, int r, int g, int b) {
  if (!ScriptLayer(layer, "SetVisualColourLayer")) return;
  // Width and height start at 0, and DrawLayer skips such a fill, so the layer shows only after
  // its geometry is set.
  VisualLayer[layer] = {1, U8(visible), U8(priority), kKindColour, 0, U8(blend), U8(r), U8(g), U8(b), 0, U8(alpha),
                        kBlitOpaque, 0, 0, 0, 0, 0, 0, 0, 0};
}

void SetVisualLayerVisible(int layer, int flag) {
  if (ScriptLayer(layer, "SetVisualLayerVisible")) VisualLayer[layer].visible = U8(flag);
}

void SetVisualLayerPriority(int layer, int priority) {
  if (ScriptLayer(layer, "SetVisualLayerPriority")) VisualLayer[layer].priority = U8(priority);
}

void SetVisualLayerColour(int layer, int blend, int alpha, int r, int g, int b, int noTint) {
  if (ScriptLayer(layer, "SetVisualLayerColour")) LayerColour(layer, blend, alpha, r, g, b, noTint);
}

void SetVisualLayerGeometry(int layer, int x, int y, int sx, int sy, int w, int h, int sw, int sh) {
  if (ScriptLayer(layer, "SetVisualLayerGeometry")) LayerGeometry(layer, x, y, sx, sy, w, h, sw, sh);
}

void SetVisualLayerPlace(int layer, int x, int y, int sx, int sy, int w, int h) {
  if (ScriptLayer(layer, "SetVisualLayerPlace")) LayerGeometry(layer, x, y, sx, sy, w, h, w, h);
}

int RunVisualEffect(int layer, int newSlot, int effect, int speed) {
  // Refusals return 1, the same as a finished effect, so a caller waiting for the end does not
  // wait forever.
  if (!ScriptLayer(layer, "RunVisualEffect") || !Slot(newSlot, "RunVisualEffect")) return 1;
  VisualLayerRecord& l = VisualLayer[layer];
  if (!l.used || !l.visible) return 1;
  if (effect != 0 && effect != 1) {
    ErrorPrint("RunVisualEffect: no effect %d\n", effect);
    EndEffect();
    return 1;
  }
  VisualState.effectRunning = 1;
  // The distance covered, in pixels: at speed 1 it grows by 8 a call, and a speed below 1 counts
  // as 1.
  const int s = 8 * VisualState.effectFrame * std::max(speed, 1);
  // These are read before the layer is rebuilt; its slot stays the old picture until the last
  // frame.
  const int old = l.slot, keyed = l.key == 0 ? 1 : 0, priority = l.priority;
  bool done;
  if (effect == 0) {
    Place(layer, s, 640);
    for (int i = 0; i < kStrips; ++i) {
      // The old strip's tone and the new one's sum to 128 at each position, 120 + 8 at the leading
      // edge and 8 + 120 at the trailing one. The new strips have higher layer numbers, so they
      // are added onto the old ones already drawn.
      Strip(kEffectLayer + i, old, keyed, s - 4 * i, 120 - 8 * i, 0, true);
      Strip(kEffectLayer + 16 + i, newSlot, keyed, s - 4 * i, 8 * i + 8, 3, true);
    }
    // The new picture ends where the last strip begins, at s - 56. At speed 1 the wipe is done at
    // s = 696, on the 88th call.
    const int left = s - 4 * (kStrips - 1) - 640;
    PictureLayer(kEffectLayer + kStrips, newSlot, 7, 1, keyed);
    LayerGeometry(kEffectLayer + kStrips, left, 0, left, 0, 640, 480, 640, 480);
    done = left >= 0;
    if (done) HideEffectLayers(95);
  } else {
    Place(layer, 0, 320 - s);
    PictureLayer(kEffectLayer, old, 7, 1, keyed);
    Place(kEffectLayer, 320 + s, 320 - s);
    for (int i = 0; i < kStrips; ++i) {
      const int xl = 320 - s + 4 * i, xr = 320 + s - 4 - 4 * i;
      // A strip shows only on its own side of the centre column 320, so the two edges do not
      // overlap while the gap is still narrow.
      Strip(kEffectLayer + 1 + i, old, keyed, xl, 120 - 8 * i, 0, xl + 4 <= 320);
      Strip(kEffectLayer + 32 + i, newSlot, keyed, xl, 8 * i + 8, 3, xl + 4 <= 320);
      Strip(kEffectLayer + 16 + i, old, keyed, xr, 120 - 8 * i, 0, xr >= 320);
      Strip(kEffectLayer + 48 + i, newSlot, keyed, xr, 8 * i + 8, 3, xr >= 320);
    }
    // The inner end of the left edge, 320 - s + 60. At s = 100 the new picture covers 280 to 360,
    // between the two edges; at speed 1 the effect ends at s = 384, on the 49th call.
    const int inner = 380 - s;
    PictureLayer(kEffectLayer + 47, newSlot, 7, inner < 320 ? 1 : 0, keyed);
    Place(kEffectLayer + 47, inner, 640 - 2 * inner);
    done = inner <= 0;
    if (done) HideEffectLayers(kVisualLayers - 1);
  }
  if (!done) {
    ++VisualState.effectFrame;
    return 0;
  }
  // Gives the layer the new picture at full size with its old priority, undoing the cut made by
  // Place; blend and colour return to their defaults.
  PictureLayer(layer, newSlot, priority, 1, keyed);
  EndEffect();
  return 1;
}

void DrawVisual(Surface* surface) {
  if (!VisualState.open || !surface) return;
  FillSurfaceRect(surface, 0, 0, 32, 480, 0);
  FillSurfaceRect(surface, 608, 0, 32, 480, 0);
  FillSurfaceRect(surface, 32, 0, 576, 16, 0);
  FillSurfaceRect(surface, 32, 464, 576, 16, 0);
  SurfaceDesc desc;
  // A failed lock leaves before the capture request is cleared, so the request waits for the next
  // draw.
  if (LockSurface(surface, &desc) != 0) return;
  // The width is the pitch in 16-bit pixels, not the visible width, so that stepping by it reaches
  // the next row.
  ImageRecord screen = {static_cast<int32_t>(desc.lPitch / 2), static_cast<int32_t>(desc.dwHeight),
                        static_cast<uint8_t*>(desc.lpSurface), nullptr};
  // A priority above 7 is never drawn; within one priority the higher layer number lies on top.
  for (int priority = 0; priority < 8; ++priority)
    for (int i = 0; i < kScriptVisualLayers; ++i) {
      const VisualLayerRecord& l = VisualLayer[i];
      if (l.used && l.visible && l.priority == priority) DrawLayer(&screen, l);
    }
  if (VisualState.effectRunning)
    for (int i = kEffectLayer; i < kVisualLayers; ++i) {
      const VisualLayerRecord& l = VisualLayer[i];
      if (l.used && l.visible) DrawLayer(&screen, l);
    }
  // Taken after all layers are drawn and while the surface is still locked, so the capture
  // includes a running effect.
  if (VisualState.captureRequest) {
    VisualState.captureRequest = 0;
    const int slot = VisualState.captureSlot;
    ImageRecord& work = VisualOverlaySlot[slot >= 0 && slot < kVisualSlots ? slot : 0];
    // The slot may have been freed or loaded with another image since the request; the copy needs
    // exactly the size that AllocVisualWork gave it.
    if (work.pixels && work.width == kVisualWorkWidth && work.height == kVisualWorkHeight)
      Blit16Keyed(Pixels16(work), 0, 0, kVisualWorkWidth, kVisualWorkHeight, kVisualWorkWidth, kVisualWorkHeight,
                  Pixels16(screen), kView.left, kView.top, screen.width, kBlitOpaque);
  }
  UnlockSurface(surface);
}

// Nothing to tweak: the layers are set by the scripts alone.
void DebugTweakKeys() {}

}  // namespace kt
