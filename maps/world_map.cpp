/*
 * Lets the player walk from one place to a neighbouring one and then enters that place's field
 * map. RunWorldMapMode paces the passes by the clock and runs input, update and draw in that
 * order. UpdateWorldMap is a small state machine on WorldMapState.step: SetUp loads and fades in,
 * Travel handles the choice, the walk and the fade-out, and Leave frees everything and requests
 * the map. The walk and the fades are counters in the same record, advanced once per frame.
 */
#include "maps/world_map.h"

#include "engine/blit.h"
#include "engine/digit_font.h"
#include "engine/draw_image.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/shell.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/choice.h"
#include "game/settings.h"
#include "game/transitions.h"
#include "maps/field_mode.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace kt {

// The story's places by their names (the town, the field before the cave, the rainy town and the
// roads round the town); the places it does not visit yet show their number.
const WorldMapPlace WorldMapPlaces[kWorldMapEntries] = {
    {"바람의　마을", 339, 158, {1, 3, 4, 5, 7, -1, -1, -1}, 63, 224, 528, 4, 0, 0},
    {"북쪽　언덕", 365, 128, {0, -1, -1, -1, -1, -1, -1, -1}, 72, 40, 40, 4, 0, 0},
    {"장소２", 383, 174, {8, 9, 10, 11, 12, -1, -1, -1}, 64, 40, 40, 4, 0, 0},
    {"서쪽　숲", 263, 143, {0, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"옛　성터", 157, 210, {0, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"시험의　들판", 271, 232, {0, -1, -1, -1, -1, -1, -1, -1}, 1, 38, 64, 6, 0, 0},
    {"장소６", 160, 287, {0, 21, -1, -1, -1, -1, -1, -1}, 53, 40, 40, 4, 0, 0},
    {"비의　마을", 327, 248, {0, -1, -1, -1, -1, -1, -1, -1}, 68, 40, 40, 4, 0, 0},
    {"장소８", 384, 30, {2, -1, -1, -1, -1, -1, -1, -1}, 31, 40, 40, 4, 0, 0},
    {"장소９", 371, 68, {2, -1, -1, -1, -1, -1, -1, -1}, 22, 40, 40, 4, 0, 0},
    {"장소１０", 450, 146, {2, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소１１", 474, 279, {2, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소１２", 368, 417, {2, -1, -1, -1, -1, -1, -1, -1}, 16, 40, 40, 4, 0, 0},
    {"장소１３", 226, 133, {14, 15, 16, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소１４", 221, 104, {13, 15, 16, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소１５", 175, 92, {13, 14, 16, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소１６", 144, 140, {13, 14, 15, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소１７", 114, 173, {18, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소１８", 88, 177, {17, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소１９", 58, 186, {20, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소２０", 20, 190, {19, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소２１", 199, 271, {6, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소２２", 140, 312, {23, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소２３", 84, 354, {22, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소２４", 271, 17, {25, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소２５", 235, 19, {24, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소２６", 500, 131, {27, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소２７", 537, 124, {26, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소２８", 499, 325, {29, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {"장소２９", 520, 377, {28, -1, -1, -1, -1, -1, -1, -1}, 0, 40, 40, 4, 0, 0},
    {nullptr, 0, 0, {-1, -1, -1, -1, -1, -1, -1, -1}, 0, 0, 0, 0, 0, 0},
    {nullptr, 0, 0, {-1, -1, -1, -1, -1, -1, -1, -1}, 0, 0, 0, 0, 0, 0},
};

WorldMapRecord WorldMapState = {};

namespace {

constexpr int kMarkerAnime = 0;  // sprite animation 0, data slot 0: the walking leader's
constexpr int kViewX = 32, kViewY = 16, kViewW = 576, kViewH = 448;
constexpr int kVkF1 = 0x70;
// A full fade between 0 and 128 takes 16 frames.
constexpr int kFadeStep = 8;

// A number outside 0-29 gives place 0, so callers may use the result without a test; the two empty
// table entries are out of reach too.
const WorldMapPlace& Place(int n) { return WorldMapPlaces[n >= 0 && n < kWorldMapPlaces ? n : 0]; }

// The k-th neighbour of a place, -1 when there is none.
int Neighbour(int place, int k) {
  // Only valid entries are counted, so k is a position among the real neighbours and not an index
  // into the array: for place 6, k 0 gives 0, k 1 gives 21 and k 2 gives -1.
  int seen = 0;
  for (int8_t n : Place(place).neighbours)
    if (n >= 0 && n < kWorldMapPlaces && seen++ == k) return n;
  return -1;
}

// The choice boxes are not part of this; both callers close them separately.
void FreeTravel() {
  WorldMapRecord& w = WorldMapState;
  FreeImage(&w.pictures[0]);
  FreeImage(&w.pictures[1]);
  SPR_DeleteSpriteAnime(kMarkerAnime);
  SPR_FreeMsa(0, 0);
  FreeDigitFont();
  FreeWindowSkin();
}

void SetUp() {
  WorldMapRecord& w = WorldMapState;
  w.period = 33;
  LoadPackImage("grpdata.pac", "move00.bmp", &w.pictures[0]);
  LoadPackImage("grpdata.pac", "move01.bmp", &w.pictures[1]);
  w.surfaceKind = 2;
  // Brightness 0 with target 128 starts the fade-in. With a target of 0 Travel would take the
  // first frame for the end of a fade-out and leave.
  w.brightness = 0;
  w.target = 128;
  LoadMemberAnimeData(0, 0);
  SPR_SetSpriteAnime(kMarkerAnime, 320, 240, 0, 0);
  w.markerAnime = 0;
  LoadDigitFont();
  SetNumberStyle(10, 3, 1, 0);
  SetNumberLayout(10, 3, 1);
  LoadWindowSkin();
  // The boxes are added in Neighbour's order, because Travel turns the chosen box number back into
  // a place with the same function.
  for (int k = 0; Neighbour(w.place, k) >= 0; ++k) AddChoice(Place(Neighbour(w.place, k)).name);
  w.step = 1;
  SPR_SetScreenBright2(128, 128, 128);
}

void PlaceMarker() {
  WorldMapRecord& w = WorldMapState;
  const WorldMapPlace& a = Place(w.place);
  const WorldMapPlace& b = Place(w.destination);
  const int t = w.progress;
  // A weighted mean of both ends, exact at t 0 and 32. Halfway from place 0 (339, 158) to place 1
  // (365, 128), t is 16 and the marker stands at (352, 143) on the picture, which is (384, 159) on
  // the surface.
  const int x = (a.markerX * (kWalkFrames - t) + b.markerX * t) / kWalkFrames;
  const int y = (a.markerY * (kWalkFrames - t) + b.markerY * t) / kWalkFrames;
  // Walking numbers are the direction plus 8. On arrival the remainder by 8 drops that offset, so
  // 11 becomes 3 and the marker keeps facing the same way. The direction cannot be worked out
  // again there, since Travel then makes place equal to destination and both ends coincide.
  int anime = 0;
  if (t >= kWalkFrames)
    anime = w.markerAnime % 8;
  else if (t > 0)
    anime = Direction8(a.markerX, a.markerY, b.markerX, b.markerY) + 8;
  w.markerAnime = anime;
  SPR_ChangeSpriteAnime(kMarkerAnime, x + kViewX, y + kViewY, anime);
  SPR_SetSpriteAnimeBright(kMarkerAnime, w.brightness);
}

void Travel() {
  WorldMapRecord& w = WorldMapState;
  // Both values are 0 once a fade-out has ended. The rest of this call still runs, and Leave
  // follows in the next update.
  if (w.brightness == 0 && w.target == 0) w.step = 2;
  const int opened = StepChoiceOpen();
  const int chosen = UpdateChoice();
  if (w.brightness < w.target)
    w.brightness = w.brightness + kFadeStep < w.target ? w.brightness + kFadeStep : w.target;
  else if (w.brightness > w.target)
    w.brightness = w.brightness - kFadeStep > w.target ? w.brightness - kFadeStep : w.target;
  // The marker is placed before progress changes below, so the frame with progress 32 shows it
  // exactly on the destination.
  PlaceMarker();
  SPR_UpdateSpriteAnimes();
  // This branch repeats in each frame of the fade-out without harm. Progress stays at 32, which
  // also keeps a new choice from being taken.
  if (w.progress == kWalkFrames) {
    w.target = 0;
    w.place = w.destination;
  } else if (w.progress == 0) {
    const int to = chosen >= 0 ? Neighbour(w.place, chosen) : -1;
    if (opened && to >= 0) {
      w.destination = static_cast<int16_t>(to);
      w.progress = 1;
    } else if (opened && chosen < 0 && IsCancelPressed()) {
      w.target = 0;
    }
  } else {
    ++w.progress;  // one step of the walk a frame, so the marker stands at every t
  }
}

int Leave() {
  WorldMapRecord& w = WorldMapState;
  FreeTravel();
  CloseChoices();
  const WorldMapPlace& p = Place(w.place);
  EnterFieldMap(2, 0, 0, p.map, p.arrivalX, p.arrivalY, p.arrivalDir);
  // The record outlives the visit: step 0 makes the next one load again, and progress 0 lets it
  // take a choice, while place is kept.
  w.progress = 0;
  w.destination = 0;
  w.step = 0;
  return 4;
}

// F1-F12 pressed: down now and not at the previous frame.
void ReadFunctionKeys(bool pressed[12]) {
  for (int i = 0; i < 12; ++i) {
    // All twelve states are stored in each pass, so a key held down counts as pressed once.
    const uint32_t down = platform::KeyDownNow(kVkF1 + i) ? 1 : 0;
    pressed[i] = down && !WorldMapState.functionKeys[i];
    WorldMapState.functionKeys[i] = down;
  }
}

}  // namespace

int RunWorldMapMode() {
  WorldMapRecord& w = WorldMapState;
  const uint32_t now = platform::TimeMs();
  // The signed difference still works when the millisecond counter wraps: with nextFrame 5 before
  // the wrap and now 5 after it, the result is 10 and the frame runs.
  if (static_cast<int32_t>(now - w.nextFrame) < 0) return -1;
  // The next frame is set from now and not from the previous deadline, so a late frame is not
  // followed by a burst of catch-up frames.
  w.nextFrame = now + static_cast<uint32_t>(w.period);
  ++w.frames;
  if (now - w.meterStart >= 1000) {
    // Scaled by the real span, as it is seldom exactly a second: 31 frames in 1023 ms give 30.
    w.frameRate = w.frames * 1000 / (now - w.meterStart);
    w.frames = 0;
    w.meterStart = now;
  }
  ReadWorldMapInput();
  const int answer = UpdateWorldMap();
  DrawWorldMap();
  bool pressed[12];
  ReadFunctionKeys(pressed);
  // Index 4 is F5, which switches the work surface from the next draw on.
  if (pressed[4]) w.surfaceKind = w.surfaceKind == 1 ? 2 : 1;
  if (pressed[6]) {
    // Nothing is freed here; the flag makes the next UpdateWorldMap do it before a fresh set-up.
    w.leftEarly = 1;
    return 4;
  }
  return answer;
}

void SetWorldMapPlace(int place) {
  if (place < 0 || place >= kWorldMapPlaces) {
    ErrorPrint("SetWorldMapPlace: no place %d\n", place);
    return;
  }
  // To be set before SetUp runs: the boxes are built from place there, and a change during the
  // travel would leave them naming the old neighbours while Travel looks up the new ones.
  WorldMapState.place = static_cast<int16_t>(place);
}

void ReadWorldMapInput() { ReadFieldInput(); }

int UpdateWorldMap() {
  WorldMapRecord& w = WorldMapState;
  if (w.leftEarly) {
    // The visit after F7: what it left loaded goes, and the travel starts over.
    w.leftEarly = 0;
    FreeTravel();
    CloseChoices();
    w.progress = 0;
    w.destination = 0;
    w.step = 0;
  }
  switch (w.step) {
    case 0:
      SetUp();
      return -1;
    case 1:
      Travel();
      return -1;
    case 2:
      return Leave();
    default:
      return -1;
  }
}

void DrawWorldMap() {
  WorldMapRecord& w = WorldMapState;
  // Kind 1 falls back to the system-memory surface when there is no video one. The choice is made
  // per frame, so the sprite target and clip are set again below.
  w.workSurface = w.surfaceKind == 1 && VideoWorkSurface ? VideoWorkSurface : SystemWorkSurface;
  if (!w.workSurface) return;
  SPR_SetSpriteSurface(w.workSurface);
  SPR_SetSpriteClipRect(kViewX, kViewY, kViewX + kViewW, kViewY + kViewH);
  if (w.step == 1) {
    SurfaceDesc desc;
    if (LockSurface(w.workSurface, &desc) == 0) {
      // Wraps the locked pixels as an image without owning them. The pointer holds only until the
      // unlock, so the map and the number are drawn before it.
      ImageRecord screen = {desc.lPitch / 2, static_cast<int32_t>(desc.dwHeight),
                            static_cast<uint8_t*>(desc.lpSurface), nullptr};
      const ImageRecord& map = w.pictures[0];
      if (map.pixels && map.palette)
        DrawImage(&screen, kViewX, kViewY, &map, 0, 0, map.width, map.height, kBlitOpaque, 0, w.brightness, nullptr);
      DrawNumber(&screen, kViewX, kViewY, static_cast<int>(w.frameRate), 2);
      UnlockSurface(w.workSurface);
    }
  }
  SPR_DrawSprites();
  DrawChoices(w.workSurface);
  BltFastClipped(BackBuffer, kViewX, kViewY, kViewW, kViewH, w.workSurface, kViewX, kViewY, 0, nullptr);
  // The cursor goes onto the back buffer after the copy, so it lies on top and leaves no trace in
  // the work surface.
  if (SettingsBlock.KeyMode == 3) DrawCursor(BackBuffer);
  PresentFrame(MainWindow, BackBuffer);
}

}  // namespace kt
