// Facility tests on real state: a game folder with the interface sounds, the headless mixer,
// keyboard-and-mouse input in the field mode, and frames driven with scripted keys and pointer.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/sound.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "game/game_mode.h"
#include "game/settings.h"
#include "maps/field_mode.h"
#include "platform/headless/headless.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

namespace kt::test {

// The sounds started since serial *seen, named by their fill byte 0x10 + k (names[k]), in order;
// *seen moves past them.
inline std::vector<std::string> SoundsSince(uint32_t* seen, const char* const* names, size_t count) {
  std::vector<std::pair<uint32_t, std::string>> found;
  for (SoundBuffer* b : SoundSlots) {
    if (!b) continue;
    const uint32_t serial = platform::headless::SoundBufferSerial(b);
    if (serial <= *seen) continue;
    platform::SoundLock lock;
    std::string name = "?";
    if (platform::LockSoundBuffer(b, 0, 1, &lock) && lock.part1) {
      const int k = lock.part1[0] - 0x10;
      if (k >= 0 && k < static_cast<int>(count)) name = names[k];
      platform::UnlockSoundBuffer(b, lock);
    }
    found.push_back({serial, name});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> result;
  for (const auto& f : found) {
    result.push_back(f.second);
    *seen = std::max(*seen, f.first);
  }
  return result;
}

class FacilityFixture : public ::testing::Test {
 protected:
  // The interface sounds, each WAV filled with its own byte.
  static constexpr const char* kSounds[] = {"147", "148", "149", "028", "092"};

  void SetUp() override {
    for (size_t k = 0; k < std::size(kSounds); ++k)
      folder.Write(std::string("WAV/") + kSounds[k] + ".wav",
                   WavFile(1, 8000, 8, std::vector<uint8_t>(800, static_cast<uint8_t>(0x10 + k))));
    sound = std::make_unique<HeadlessSound>();
    ResetFacility();
    SetGameMode(4);
    SettingsBlock.KeyMode = 3;
    SettingsBlock.EffectSkip = 0;
    SetFieldSubState(0);
    ClearInputRecord(&PressedInput);
    for (uint32_t& r : FieldState.KeyRepeat) r = 0;
    Pointer(2, 470);
    PollMouse();
    seen = platform::headless::SoundBuffersCreated();
  }
  void TearDown() override {
    ResetFacility();
    ClearMouseRegions();
    ClearInputRecord(&PressedInput);
    for (uint32_t& r : FieldState.KeyRepeat) r = 0;
    SettingsBlock.EffectSkip = 0;
    SettingsBlock.KeyMode = 3;
    sound.reset();
  }

  // The pointer at (x, y), the left button down or not, for the next poll.
  static void Pointer(int x, int y, bool left = false) {
    platform::headless::Input().mouseX = x;
    platform::headless::Input().mouseY = y;
    platform::headless::Input().mouseLeft = left;
    platform::headless::Input().vk[0x01] = left ? 0x80 : 0;
  }
  // The pointer on a region's point (dx, dy) from its corner.
  static void PointerOn(int page, int index, bool left = false, int dx = 2, int dy = 2) {
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_NE(GetMouseRegion(page, index, &x, &y, &w, &h), 0) << page << "/" << index;
    Pointer(x + dx, y + dy, left);
  }
  static void PointerOff() { Pointer(2, 470); }
  // Where the pointer stands now.
  static std::pair<int, int> PointerAt() {
    return {platform::headless::Input().mouseX, platform::headless::Input().mouseY};
  }
  // The keys of one frame, pressed and repeated.
  static void Keys(std::initializer_list<int> fields) {
    ClearInputRecord(&PressedInput);
    for (uint32_t& r : FieldState.KeyRepeat) r = 0;
    for (int f : fields) {
      PressedInput.field[f] = 1;
      FieldState.KeyRepeat[f] = 1;
    }
  }
  // One facility frame with these keys and the pointer where it is (its press lasts one frame),
  // then the draw, which takes the frame's marks. Answers RunFacility's answer.
  int Frame(std::initializer_list<int> fields = {}) {
    Keys(fields);
    PollMouse();
    const int answer = RunFacility();
    DrawFacility(nullptr);
    // The first draw lays out the non-shop types' panels; a draw without a surface leaves that
    // to us.
    if (Facility.active && Facility.grabBackground && !Facility.shopLayout) {
      LayOutFacilityPanels();
      Facility.grabBackground = 0;
    }
    Keys({});
    Pointer(PointerAt().first, PointerAt().second, false);
    return answer;
  }
  // Frames without input until the step is reached; false when it is not within the limit.
  bool RunToStep(int step, int limit = 100) {
    for (int n = 0; n < limit && Facility.step != step; ++n) Frame();
    return Facility.step == step;
  }
  // The sounds started since the last call, by name, in order.
  std::vector<std::string> Sounds() { return SoundsSince(&seen, kSounds, std::size(kSounds)); }
  using Names = std::vector<std::string>;

  static constexpr int kUp = kInputUp, kDown = kInputDown, kLeft = kInputLeft, kRight = kInputRight;
  static constexpr int kDecide = InputButton(1), kCancel = InputButton(2);

  TempGameFolder folder;
  std::unique_ptr<HeadlessSound> sound;
  uint32_t seen = 0;
};

}  // namespace kt::test
