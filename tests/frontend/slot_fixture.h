// Slot machine tests on real state: a game folder with the machine's pictures and sounds, the
// headless display and mixer, and frames of the driver each followed by the draw.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/digit_font.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/sound.h"
#include "frontend/coins_race.h"
#include "frontend/slot_draw.h"
#include "frontend/slot_machine.h"
#include "game/game_mode.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/frontend/facility_fixture.h"
#include "tests/game/message_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

namespace kt::test {

// Palette indices of the fixture pictures (HuePalette).
inline int SymbolIndex(int s) { return 16 + 34 * s; }  // the symbol's body
inline int SymbolTopIndex(int s) { return 1 + s; }     // its two top rows
constexpr int kLampOffIndex = 3, kLampLitIndex = 15;
inline int GlyphIndex(int g) { return 20 + 8 * g; }
constexpr int kWinIndex = 16 + 200, kReachIndex = 16 + 100, kBandIndex = 16 + 60, kTextIndex = 16 + 20;
constexpr int kFigure4Index = 16 + 120, kFigure8Index = 16 + 180;

// "reel_%02d.bmp": the 96x72 symbol, its top two rows grey, then its pay-table icon.
inline Bytes SlotSymbolBmp(int s, int w = 160, int h = 72) {
  Canvas8 c(w, h);
  c.Fill(0, 0, 96, 72, SymbolIndex(s));
  c.Fill(0, 0, 96, 2, SymbolTopIndex(s));
  c.Fill(96, 0, s == 6 ? 64 : 32, s == 6 ? 48 : 24, SymbolIndex(s));
  c.Frame(96, 0, s == 6 ? 64 : 32, s == 6 ? 48 : 24, 15);
  return MakeBmp8(w, h, c.pixels, HuePalette());
}

// "slot00.bmp": diagonal bands of hues, so every restored rectangle shows where it came from.
inline Bytes SlotMachineBmp(int w = 576, int h = 448) {
  Canvas8 c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.Set(x, y, 16 + ((x + y) / 8) % 240);
  return MakeBmp8(w, h, c.pixels, HuePalette());
}

// "slot01.bmp": every piece in its own colour, a key-0 hole in each lamp.
inline Bytes SlotPartsBmp(int w = 272, int h = 160) {
  Canvas8 c(w, h);
  c.Fill(0, 0, 16, 16, kLampOffIndex);
  c.Fill(16, 0, 16, 16, kLampLitIndex);
  c.Fill(6, 6, 4, 4, 0);
  c.Fill(22, 6, 4, 4, 0);
  for (int g = 0; g < 5; ++g) c.Fill(20 * g + 2, 18, 16, 20, GlyphIndex(g));
  c.Fill(0, 40, 236, 32, kWinIndex);
  c.Fill(0, 72, 112, 32, kReachIndex);
  c.Fill(0, 104, 216, 32, kBandIndex);
  c.Fill(0, 136, 224, 24, kTextIndex);
  c.Fill(224, 136, 24, 24, kFigure4Index);
  c.Fill(248, 136, 24, 24, kFigure8Index);
  return MakeBmp8(w, h, c.pixels, HuePalette());
}

class SlotFixture : public ::testing::Test {
 protected:
  // Every sound the machine plays, each WAV filled with its own byte; "138" lasts 0.3 s.
  static constexpr const char* kSounds[] = {"123", "132", "138", "140", "141", "148", "149", "loop"};

  void SetUp() override {
    for (size_t k = 0; k < std::size(kSounds); ++k) {
      const size_t n = std::string(kSounds[k]) == "138" ? 2400 : 800;
      folder.Write(std::string("WAV/") + kSounds[k] + ".wav",
                   WavFile(1, 8000, 8, std::vector<uint8_t>(n, static_cast<uint8_t>(0x10 + k))));
    }
    folder.Write("BGM/BGM18.wav", WavFile(1, 8000, 8, std::vector<uint8_t>(800, 0x80)));
    WritePack();
    sound = std::make_unique<HeadlessSound>();
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    surface = SystemWorkSurface ? SystemWorkSurface : BackBuffer;
    SettingsBlock = {};
    SettingsBlock.KeyMode = 1;
    SettingsBlock.MusicSwitch = 1;
    SetGameMode(4);
    LoadWindowSkin();
    LoadDigitFont();
    FieldFade = {};
    SetFieldSubState(0);
    ClearInputRecord(&PressedInput);
    SetCoins(1000);
    platform::SeedRandom(7);
  }
  void TearDown() override {
    if (SlotMachine.active) FreeSlotPictures();
    SlotMachine = {};
    ClearInputRecord(&PressedInput);
    platform::ScriptRandomMod({});
    FreeDigitFont();
    FreeWindowSkin();
    ReleaseDisplay();
    for (int c = 0; c < kSeChannelCount; ++c) StopSeChannel(c);
    StopBgm();
    sound.reset();
    SettingsBlock = {};
    SetCoins(kMaxCoins);
  }

  virtual void AddPictures(PackWriter& pack) {
    pack.AddEntry("slot00.bmp", SlotMachineBmp());
    pack.AddEntry("slot01.bmp", SlotPartsBmp());
    for (int s = 0; s < 7; ++s) pack.AddEntry("reel_0" + std::to_string(s) + ".bmp", SlotSymbolBmp(s));
    pack.AddEntry("win.bmp", WindowSkinBmp());
    pack.AddEntry("Hdigit.bmp", DigitBmp());
  }
  void WritePack() {
    PackWriter pack;
    AddPictures(pack);
    folder.Write("grpdata.pac", pack.Build());
  }

  // One machine frame: the driver with decide (or cancel) pressed or not, then the draw; the
  // clock moves a 60th of a second. Answers RunSlotMachine's answer.
  int Frame(bool decide = false, bool cancel = false) {
    ClearInputRecord(&PressedInput);
    if (decide) PressedInput.field[InputButton(1)] = 1;
    if (cancel) PressedInput.field[InputButton(2)] = 1;
    const int answer = RunSlotMachine();
    DrawSlotMachineFrame(surface);
    ClearInputRecord(&PressedInput);
    HeadlessSound::Advance(16);
    return answer;
  }
  // Frames without input until the play state is reached; false when not within the limit.
  bool RunToState(int state, int limit = 200) {
    for (int n = 0; n < limit && SlotMachine.playState != state; ++n) Frame();
    return SlotMachine.playState == state;
  }
  // From the start of a visit to the first prompt's choice (play state 2).
  void StartAndOpen(int machine = 0, int coins = 1) {
    StartSlotMachine(machine, coins);
    ASSERT_TRUE(RunToState(2));
  }
  // Insert units (the first by the prompt of state 2, 10 or 11) and start the reels.
  void InsertAndStart(int units) {
    Frame(true);
    ASSERT_EQ(SlotMachine.playState, 3);
    for (int u = 1; u < units; ++u) Frame(true);
    if (SlotMachine.playState == 3) Frame(false, true);
    ASSERT_EQ(SlotMachine.playState, 4);
    ASSERT_TRUE(RunToState(5));
  }
  // Presses on the three reels, each when the reel may be stopped and after `wait` more frames;
  // then frames until the game's prompt (10 or 11).
  void StopAll(int wait0 = 0, int wait1 = 0, int wait2 = 0) {
    while (SlotStopWait <= 15) Frame();
    for (int k = 0; k < wait0; ++k) Frame();
    Frame(true);
    ASSERT_EQ(SlotMachine.playState, 6);
    while (SlotReels[0].state != 0) Frame();
    for (int k = 0; k < wait1; ++k) Frame();
    Frame(true);
    ASSERT_EQ(SlotMachine.playState, 7);
    ASSERT_TRUE(RunToState(8));
    for (int k = 0; k < wait2; ++k) Frame();
    Frame(true);
    ASSERT_EQ(SlotMachine.playState, 9);
    for (int n = 0; n < 200 && SlotMachine.playState == 9; ++n) Frame();
    ASSERT_TRUE(SlotMachine.playState == 10 || SlotMachine.playState == 11);
  }
  // Reel c at stop index `stop`, stopped.
  static void PlaceReel(int c, int stop) {
    SlotReels[c].position = static_cast<int16_t>(stop * kSlotStopUnits);
    SlotReels[c].state = 0;
  }
  // The sounds started since the last call, by name, in order.
  std::vector<std::string> Sounds() { return SoundsSince(&seen, kSounds, std::size(kSounds)); }
  using Names = std::vector<std::string>;

  TempGameFolder folder;
  std::unique_ptr<HeadlessSound> sound;
  Surface* surface = nullptr;
  uint32_t seen = 0;
};

}  // namespace kt::test
