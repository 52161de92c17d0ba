#include "game/ev_map_commands.h"

#include <cstdio>

#include "maps/event_map.h"
#include "maps/field_render.h"

namespace kt {

MapCommandState MapCommands = {};

namespace {

template <size_t N>
void CopyText(char (&destination)[N], const char* text) {
  std::snprintf(destination, N, "%s", text ? text : "");
}

}  // namespace

void EvSetupHomeVillage() { MapCommands.setupHomeVillage += 1; }

void EvPasteMapPiece(const char* file, int x, int y) {
  PasteEventMapPiece(file, x, y);
  RedrawMapBuffer(1);
}

void SetMapAttrRect(int x0, int y0, int x1, int y1, int value) {
  MapCommands.setMapAttrRect = {x0, y0, x1, y1, value};
}

void SetMapColorCycle(int slot, int first, int count, int delay, int mode) {
  SetMapPaletteAnime(slot, first, count, delay, mode);
}

void LoadBgPicture(int number, int factor, int chip) { LoadParallaxBackground(number, factor, chip); }

void SetBgParam(int divisor) { SetIrisBackground(divisor); }

void SetMapCenter(int id) { MapCommands.setMapCenter = {id}; }

void SetScroll(int x, int y, int z) { SetFieldScroll(x, y, z); }

void MoveCamera(int x, int y, int z, int mode, int speed, const char* path) {
  auto& r = MapCommands.moveCamera;
  r = {x, y, z, mode, speed, path ? 1 : 0, {}};
  CopyText(r.path, path);
}

int IsCameraMoving() { return MapCommands.cameraMoving; }

void OpenMessage(int speaker, int faceVariant, int style, int visible, int frame) {
  MapCommands.openMessage = {speaker, faceVariant, style, visible, frame};
}

void OpenMessageMember(int member, int faceVariant, int style, const char* name, int colour) {
  auto& r = MapCommands.openMessageMember;
  r = {member, faceVariant, style, colour, {}};
  CopyText(r.name, name);
}

void SetMessageFrame(int frame) { MapCommands.setMessageFrame = {frame}; }

void MoveMessageWindow(int x, int y) { MapCommands.moveMessageWindow = {x, y}; }

int ShakeMessageWindow(int n) {
  MapCommands.shakeMessageWindow = {n};
  return MapCommands.shaking;
}

int WaitFaceScale(int target) {
  MapCommands.waitFaceScale = {target};
  return MapCommands.faceScaleReached;
}

void SetFace(int face, int variant) { MapCommands.setFace = {face, variant}; }

void ChangeFace(int id, int variant) { MapCommands.changeFace = {id, variant}; }

void SetName(int id, const char* name, int colour) {
  auto& r = MapCommands.setName;
  r = {id, colour, {}};
  CopyText(r.name, name);
}

void SetText(int id, const char* text) {
  MapCommands.setText.id = id;
  CopyText(MapCommands.setText.text, text);
}

void AddText(const char* text) { CopyText(MapCommands.addText.text, text); }

void ClearName() { MapCommands.clearName += 1; }

int IsTextPending() { return MapCommands.textPending; }

void EvAddChoice(const char* text) { CopyText(MapCommands.addChoice.text, text); }

int EvGetChoice() { return MapCommands.choice; }

void EvStartQuake(int mode, int wave, int speed, int amplitude) {
  MapCommands.startQuake = {mode, wave, speed, amplitude};
}

void FadeScreen(int r, int g, int b, int frames) { FadeToColour(r, g, b, frames); }

int IsFading() { return IsFadeBusy(); }

void SetMapSaturation(int level) { SetFieldSaturation(level); }

void EvOpenVisual(int mode) { MapCommands.openVisual = {mode}; }

void EvSetVisualMode(int mode) { MapCommands.setVisualMode = {mode}; }

void EvCloseVisual() { MapCommands.closeVisual += 1; }

void EvLoadVisualPicture(int slot, int number, int letter) {
  MapCommands.loadVisualPicture = {slot, number, letter};
}

void EvLoadVisualOverlay(int slot, int number) { MapCommands.loadVisualOverlay = {slot, number}; }

void EvAllocVisualWork(int slot) { MapCommands.allocVisualWork = {slot}; }

void EvFreeVisualPicture(int slot) { MapCommands.freeVisualPicture = {slot}; }

void EvFreeVisualOverlay(int slot) { MapCommands.freeVisualOverlay = {slot}; }

void EvSetVisualPictureLayer(int a, int b, int c, int d, int e) {
  MapCommands.setVisualPictureLayer = {{a, b, c, d, e}};
}

void EvSetVisualOverlayLayer(int a, int b, int c, int d) {
  MapCommands.setVisualOverlayLayer = {{a, b, c, d}};
}

void EvSetVisualColourLayer(int a, int b, int c, int d, int e, int f, int g, int h) {
  MapCommands.setVisualColourLayer = {{a, b, c, d, e, f, g, h}};
}

void EvSetVisualLayerVisible(int layer, int on) { MapCommands.setVisualLayerVisible = {layer, on}; }

void EvSetVisualLayerPriority(int layer, int priority) {
  MapCommands.setVisualLayerPriority = {layer, priority};
}

void EvSetVisualLayerColour(int a, int b, int c, int d, int e, int f, int g) {
  MapCommands.setVisualLayerColour = {{a, b, c, d, e, f, g}};
}

void EvSetVisualLayerGeometry(int a, int b, int c, int d, int e, int f, int g, int h, int i) {
  MapCommands.setVisualLayerGeometry = {{a, b, c, d, e, f, g, h, i}};
}

int EvRunVisualEffect(int layer, int effect, int frames, int parameter) {
  MapCommands.runVisualEffect = {layer, effect, frames, parameter};
  return MapCommands.effectDone;
}

}  // namespace kt
