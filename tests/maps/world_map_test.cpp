#include "maps/world_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anime.h"
#include "engine/digit_font.h"
#include "engine/input.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/script_vm.h"
#include "game/transitions.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/game/message_fixture.h"
#include "tests/support/msa_writer.h"
#include "tests/support/script_asm.h"

namespace kt {
namespace {

using test::Bytes;

WorldMapRecord& M = WorldMapState;

constexpr int kScanZ = 0x2C, kScanX = 0x2D;  // buttons 1 and 2
constexpr int kVkF5 = 0x74, kVkF7 = 0x76;

// "move00.bmp": 576 x 448 bands of hues; "move01.bmp" a small picture.
Bytes MapBmp(int w, int h) {
  test::Canvas8 c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.Set(x, y, 16 + (x / 8 + y / 8) % 240);
  return test::MakeBmp8(w, h, c.pixels, test::HuePalette());
}

// Character 0's base animation: 16 animations (8 standing, 8 walking), each one 8 x 8 part.
Bytes MarkerMsa() {
  test::MsaWriter w;
  w.AddImage("char00_i.bmp");
  for (int k = 0; k < 16; ++k) {
    test::MsaPartDef p;
    p.width = p.height = 8;
    p.hotX = 4;
    p.hotY = 8;
    p.srcX = 8 * k;
    w.AddPattern({p});
  }
  for (int a = 0; a < 16; ++a) w.AddAnime({test::MsaRepeat(0), test::MsaShow(a, 4), test::MsaRepeatEnd()});
  return w.Build();
}

struct Options {
  Bytes move00 = MapBmp(576, 448);
  bool withMove01 = true;
};

Bytes WorldPack(const Options& o) {
  test::PackWriter pack;
  pack.AddEntry("win.bmp", test::WindowSkinBmp());
  pack.AddEntry("Hdigit.bmp", test::DigitBmp());
  if (!o.move00.empty()) pack.AddEntry("move00.bmp", o.move00);
  if (o.withMove01) pack.AddEntry("move01.bmp", MapBmp(64, 32));
  pack.AddEntry("char00_i.bmp", MapBmp(128, 8));
  pack.AddEntry("char0000.msa", MarkerMsa());
  return pack.Build();
}

// One frame of the world map and what it left.
struct Seen {
  int answer, step, brightness, target, place, destination, progress, markerX, markerY, markerAnime;
};

class WorldMapTest : public test::MessageFixture {
 protected:
  void SetUp() override {
    test::MessageFixture::SetUp();
    Write({});
    SPR_InitSpriteSystem(1, "grpdata.pac", BackBuffer);
    ASSERT_EQ(InitInput(3), 1);
    SetKeyConfig(0);
    platform::headless::Input() = {};
    platform::headless::SetTime(50000);
    M = {};
    M.nextFrame = 50000;
    TransitionRequest = {};
    SetGameMode(5);
  }
  void TearDown() override {
    SPR_DeleteSpriteAnime(0);
    SPR_FreeMsa(0, 0);
    for (ImageRecord& p : M.pictures) FreeImage(&p);
    FreeDigitFont();
    ShutdownInput();
    SPR_FreeSpriteSystem();
    SetGameMode(0);
    test::MessageFixture::TearDown();
  }
  void Write(const Options& o) { folder.Write("grpdata.pac", WorldPack(o)); }
  // A fresh visit of a place: what a visit left is freed and the state starts over.
  void Visit(int place) {
    SPR_DeleteSpriteAnime(0);
    for (ImageRecord& p : M.pictures) FreeImage(&p);
    FreeDigitFont();
    FreeWindowSkin();
    CloseChoices();
    M = {};
    M.nextFrame = platform::TimeMs();
    SetWorldMapPlace(place);
  }

  // The clock moves to the next frame time, a frame runs; keys and the mouse as given before.
  Seen Frame() {
    platform::headless::SetTime(M.nextFrame);
    const uint32_t next = M.nextFrame;
    const int answer = RunWorldMapMode();
    EXPECT_NE(M.nextFrame, next) << "no frame ran";
    const SprAnime& a = SprAnimes[0];
    return {answer, M.step, M.brightness, M.target, M.place, M.destination, M.progress, a.x, a.y, a.animeNo};
  }
  // A key held for one frame, then released for one.
  std::vector<Seen> Tap(int scan, int vk = 0) {
    if (scan) platform::headless::Input().keys[scan] = 0x80;
    if (vk) platform::headless::Input().vk[vk] = 0x80;
    std::vector<Seen> v = {Frame()};
    if (scan) platform::headless::Input().keys[scan] = 0;
    if (vk) platform::headless::Input().vk[vk] = 0;
    v.push_back(Frame());
    return v;
  }
  // Clicks choice box k of n with the left button.
  Seen Click(int k, int n) {
    platform::headless::InputState& in = platform::headless::Input();
    in.mouseX = 320;
    in.mouseY = ChoiceBoxY(k, n) + 10;
    Frame();  // the pointer moves onto the box
    in.mouseLeft = true;
    in.vk[0x01] = 0x80;
    const Seen s = Frame();
    in.mouseLeft = false;
    in.vk[0x01] = 0;
    in.mouseX = 0;
    in.mouseY = 0;
    return s;
  }
  // Frames until the boxes have slid in.
  void UntilOpen() {
    for (int i = 0; i < 40 && !ChoiceBoxes.opened; ++i) Frame();
    ASSERT_EQ(ChoiceBoxes.opened, 1u);
  }
  // A visit of a place until its boxes are open and the map has faded in.
  void Ready(int place) {
    Visit(place);
    Frame();
    UntilOpen();
    for (int f = 0; f < 16; ++f) Frame();
  }
};

// Place 5 shows one box; the set-up fades in over 16 frames; a cancel fades out by 8 a frame and
// enters field map 1 at (38, 64) facing 6, answering 4.
TEST_F(WorldMapTest, ACancelAtPlaceFiveEntersItsOwnMapAfterTheFade) {
  SetWorldMapPlace(5);
  const Seen setUp = Frame();
  EXPECT_EQ(setUp.answer, -1);
  EXPECT_EQ(setUp.step, 1);
  EXPECT_EQ(M.period, 33);
  EXPECT_EQ(M.surfaceKind, 2);
  EXPECT_EQ(ChoiceBoxes.count, 1);
  EXPECT_NE(M.pictures[0].pixels, nullptr);
  EXPECT_NE(M.pictures[1].pixels, nullptr);
  EXPECT_NE(FieldState.windowSkin.pixels, nullptr);
  EXPECT_NE(DigitFont.picture.pixels, nullptr);
  EXPECT_EQ(SprAnimes[0].used, 1);
  std::vector<int> fadeIn;
  for (int f = 0; f < 18; ++f) fadeIn.push_back(Frame().brightness);
  std::vector<int> want;
  for (int k = 1; k <= 16; ++k) want.push_back(8 * k);
  want.push_back(128);
  want.push_back(128);
  EXPECT_EQ(fadeIn, want);
  ASSERT_EQ(ChoiceBoxes.opened, 1u);

  std::vector<Seen> frames = Tap(kScanX);
  EXPECT_EQ(frames[0].target, 0);
  EXPECT_EQ(frames[0].brightness, 128);
  std::vector<int> fadeOut = {frames[1].brightness};
  int answer = -1, count = 0;
  while (answer != 4 && count++ < 40) {
    const Seen s = Frame();
    answer = s.answer;
    if (answer != 4) fadeOut.push_back(s.brightness);
  }
  ASSERT_EQ(answer, 4);
  want.clear();
  for (int k = 15; k >= 0; --k) want.push_back(8 * k);
  want.push_back(0);  // the frame that sees both at 0 moves on to the leave
  EXPECT_EQ(fadeOut, want);
  const TransitionRecord& r = TransitionRequest;
  EXPECT_EQ(std::vector<uint32_t>({r.origin, r.originMap, r.originAux, r.kind, r.number, r.x, r.y, r.dir}),
            std::vector<uint32_t>({2, 0, 0, 1, 1, 38, 64, 6}));
  EXPECT_EQ(M.step, 0);
  EXPECT_EQ(M.place, 5);
  EXPECT_EQ(M.pictures[0].pixels, nullptr);
  EXPECT_EQ(M.pictures[1].pixels, nullptr);
  EXPECT_EQ(FieldState.windowSkin.pixels, nullptr);
  EXPECT_EQ(DigitFont.picture.pixels, nullptr);
  EXPECT_EQ(SprAnimes[0].used, 0);
  EXPECT_EQ(ChoiceBoxes.count, 0);
}

// Place 0's five boxes stand for its neighbours in order: box k walks to neighbour k.
TEST_F(WorldMapTest, PlaceZeroOffersItsFiveNeighboursInOrder) {
  const int neighbours[5] = {1, 3, 4, 5, 7};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    Visit(0);
    Frame();
    ASSERT_EQ(ChoiceBoxes.count, 5);
    UntilOpen();
    const Seen s = Click(k, 5);
    EXPECT_EQ(s.destination, neighbours[k]);
    EXPECT_EQ(s.progress, 1);
  }
}

// The walk from place 0: the marker at each t on (A (32 - t) + B t) / 32 + (32, 16), walking
// toward B, standing at t = 32 in the walk's direction; then a 16-frame fade-out and the
// destination's map.
TEST_F(WorldMapTest, TheMarkerWalksThirtyTwoFramesThenTheDestinationsMapIsEntered) {
  struct Case {
    int box, place, map, x, y, dir, walk, stand;
  };
  for (const Case c : {Case{4, 7, 68, 40, 40, 4, 8, 0}, Case{0, 1, 72, 40, 40, 4, 13, 5}}) {
    SCOPED_TRACE(c.place);
    Ready(0);
    const Seen chosen = Click(c.box, 5);
    ASSERT_EQ(chosen.progress, 1);
    EXPECT_EQ(chosen.markerAnime, 0);
    const WorldMapPlace &a = WorldMapPlaces[0], &b = WorldMapPlaces[c.place];
    for (int t = 1; t <= 32; ++t) {
      SCOPED_TRACE(t);
      const Seen s = Frame();
      EXPECT_EQ(s.markerX, (a.markerX * (32 - t) + b.markerX * t) / 32 + 32);
      EXPECT_EQ(s.markerY, (a.markerY * (32 - t) + b.markerY * t) / 32 + 16);
      EXPECT_EQ(s.markerAnime, t == 32 ? c.stand : c.walk);
      EXPECT_EQ(s.brightness, 128);
      EXPECT_EQ(s.place, t == 32 ? c.place : 0);
    }
    std::vector<int> fade;
    Seen s = Frame();
    while (s.answer != 4 && fade.size() < 40) {
      fade.push_back(s.brightness);
      EXPECT_EQ(s.markerX, b.markerX + 32);
      EXPECT_EQ(s.markerAnime, c.stand);
      s = Frame();
    }
    std::vector<int> want;
    for (int k = 15; k >= 0; --k) want.push_back(8 * k);
    want.push_back(0);
    EXPECT_EQ(fade, want);
    EXPECT_EQ(TransitionRequest.number, static_cast<uint32_t>(c.map));
    EXPECT_EQ(TransitionRequest.x, static_cast<uint32_t>(c.x));
    EXPECT_EQ(TransitionRequest.y, static_cast<uint32_t>(c.y));
    EXPECT_EQ(TransitionRequest.dir, static_cast<uint32_t>(c.dir));
    EXPECT_EQ(M.place, c.place);
  }
}

// F5 switches the work surface and nothing of the travel.
TEST_F(WorldMapTest, FFiveSwitchesTheWorkSurfaceAndNothingElse) {
  auto run = [&](bool f5) {
    Visit(0);
    std::vector<std::vector<int>> trace;
    std::vector<int> kinds;
    platform::headless::InputState& in = platform::headless::Input();
    for (int f = 0; f < 100; ++f) {
      in.vk[kVkF5] = f5 && (f == 5 || f == 40 || f == 41) ? 0x80 : 0;
      in.mouseX = 320;
      in.mouseY = f >= 24 && f <= 26 ? ChoiceBoxY(4, 5) + 10 : 0;
      in.mouseLeft = f == 26;
      in.vk[0x01] = f == 26 ? 0x80 : 0;
      const Seen s = Frame();
      trace.push_back({s.answer, s.step, s.brightness, s.target, s.place, s.progress, s.markerX, s.markerY});
      // The frame was drawn on the surface of the kind before its own F5.
      if (!kinds.empty()) {
        EXPECT_EQ(M.workSurface, kinds.back() == 1 ? VideoWorkSurface : SystemWorkSurface) << f;
      }
      kinds.push_back(M.surfaceKind);
      if (s.answer == 4) break;
    }
    in = {};
    return std::make_pair(trace, kinds);
  };
  const auto plain = run(false);
  const auto switched = run(true);
  EXPECT_EQ(plain.first, switched.first);
  ASSERT_EQ(plain.first.back()[0], 4);
  EXPECT_EQ(plain.first[39][5], 14);  // walking when F5 comes again
  EXPECT_EQ(switched.second[4], 2);
  EXPECT_EQ(switched.second[5], 1);
  EXPECT_EQ(switched.second[39], 1);
  EXPECT_EQ(switched.second[40], 2);
  EXPECT_EQ(switched.second[41], 2);  // held: not pressed again
}

// F7 answers 4 in its frame without a request; the next visit starts over with the place's boxes.
TEST_F(WorldMapTest, FSevenLeavesAtOnceAndTheNextVisitOffersTheChoicesAgain) {
  Ready(0);
  Click(1, 5);
  for (int f = 0; f < 5; ++f) Frame();
  ASSERT_GT(M.progress, 1);
  TransitionRequest = {};
  TransitionRequest.number = 77;
  platform::headless::Input().vk[kVkF7] = 0x80;
  EXPECT_EQ(Frame().answer, 4);
  platform::headless::Input().vk[kVkF7] = 0;
  EXPECT_EQ(TransitionRequest.number, 77u);
  EXPECT_EQ(TransitionRequest.kind, 0u);
  EXPECT_EQ(M.step, 1);
  // The next visit, to place 5: what F7 left goes and the set-up runs again.
  SetWorldMapPlace(5);
  const Seen next = Frame();
  EXPECT_EQ(next.answer, -1);
  EXPECT_EQ(next.step, 1);
  EXPECT_EQ(next.brightness, 0);
  EXPECT_EQ(next.progress, 0);
  EXPECT_EQ(next.place, 5);
  EXPECT_EQ(ChoiceBoxes.count, 1);
  EXPECT_EQ(Frame().markerX, WorldMapPlaces[5].markerX + 32);
  UntilOpen();
  EXPECT_EQ(ChoiceBoxes.count, 1);
}

// A frame runs at the first pass at or after its time, so frames come 33 ms apart, also while
// the clock wraps; the set-up's frame still waits the first period of 10 ms.
TEST_F(WorldMapTest, FramesComeThirtyThreeMillisecondsApartAcrossTheWrap) {
  for (uint32_t start : {1000u, 0xFFFFFF80u}) {
    SCOPED_TRACE(start);
    Visit(0);
    M.nextFrame = start;
    std::vector<uint32_t> times;
    for (uint32_t t = start; t != start + 300; ++t) {
      platform::headless::SetTime(t);
      const uint32_t before = M.nextFrame;
      EXPECT_EQ(RunWorldMapMode(), -1);
      if (M.nextFrame != before) times.push_back(t - start);
    }
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 10, 43, 76, 109, 142, 175, 208, 241, 274}));
  }
}

TEST_F(WorldMapTest, PlacesOutsideTheTableAreRefused) {
  SetWorldMapPlace(5);
  for (int bad : {-1, 30, 31, 255, 200, 1000}) {
    SetWorldMapPlace(bad);
    EXPECT_EQ(M.place, 5) << bad;
  }
  SetWorldMapPlace(29);
  EXPECT_EQ(M.place, 29);
  SetWorldMapPlace(0);
  EXPECT_EQ(M.place, 0);
}

// In input mode 1 the pad is read, not the keyboard: its button 2 cancels, the X key does not.
TEST_F(WorldMapTest, WithThePadTheInputComesFromThePad) {
  ShutdownInput();
  platform::headless::Input().joystickPresent = true;
  ASSERT_EQ(InitInput(7), 1);
  SettingsBlock.KeyMode = 1;
  Ready(5);
  EXPECT_EQ(Tap(kScanX)[1].target, 128);
  platform::headless::Input().joyButtons = 1u << 1;  // button 2
  EXPECT_EQ(Frame().target, 0);
  platform::headless::Input().joyButtons = 0;
  SettingsBlock.KeyMode = 3;
}

// A script asking for place 200 leaves the field for the world map at the place it had.
TEST_F(WorldMapTest, AScriptAskingForPlace200KeepsThePlaceItHad) {
  SetWorldMapPlace(5);
  test::ScriptAsm a;
  a.Block(0).Ev("GoToWorldMap", {test::T1(200)}).End();
  a.Write(folder, "SCR/t.scr");
  ASSERT_EQ(LoadScript("SCR\\t.scr", &EventScript), 1);
  ASSERT_EQ(StartScriptBlock(&EventScript, 0), 1);
  TickScript();
  EXPECT_EQ(FieldState.FieldExitFlag, 1u);
  EXPECT_EQ(TransitionRequest.kind, 2u);
  EXPECT_EQ(TransitionRequest.number, 200u);
  EXPECT_EQ(M.place, 5);
  FreeScript(&EventScript);
  FieldState.FieldExitFlag = 0;
  Frame();
  EXPECT_EQ(ChoiceBoxes.count, 1);  // place 5's one neighbour
  EXPECT_EQ(Frame().markerX, WorldMapPlaces[5].markerX + 32);
}

// Missing and damaged map pictures: the travel runs and leaves as before.
TEST_F(WorldMapTest, MissingOrDamagedMapPicturesStillTravel) {
  const Bytes good = MapBmp(576, 448);
  const std::vector<std::pair<const char*, Options>> cases = {
      {"missing", Options{Bytes{}, false}},
      {"truncated", Options{Bytes(good.begin(), good.begin() + 5000), true}},
      {"header only", Options{Bytes(good.begin(), good.begin() + 54), true}},
      {"8x8", Options{MapBmp(8, 8), true}},
  };
  for (const auto& [name, options] : cases) {
    SCOPED_TRACE(name);
    Write(options);
    Ready(5);
    Tap(kScanX);
    int answer = -1;
    for (int f = 0; f < 40 && answer != 4; ++f) answer = Frame().answer;
    EXPECT_EQ(answer, 4);
    EXPECT_EQ(TransitionRequest.number, 1u);
  }
}

}  // namespace
}  // namespace kt
