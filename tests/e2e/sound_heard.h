// Whether a sound of the game folder is heard: a sound slot plays a buffer that begins with the
// file's first samples.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/sound.h"
#include "platform/sound.h"
#include "tests/e2e/sample_game.h"

namespace kt::test {

// The first sample bytes of a WAV file.
inline std::vector<uint8_t> WaveHead(const std::filesystem::path& path) {
  const std::vector<uint8_t> file = ReadBytes(path);
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | static_cast<uint32_t>(file[at + 7]) << 24;
    if (std::memcmp(&file[at], "data", 4) == 0 && at + 16 <= file.size())
      return {file.begin() + static_cast<long>(at + 8), file.begin() + static_cast<long>(at + 16)};
    at += 8 + size;
  }
  return {};
}

// Whether a sound slot plays a buffer that begins with these bytes.
inline bool SlotPlays(const std::vector<uint8_t>& head) {
  for (int c = 0; c < kSoundSlotCount; ++c) {
    if (head.empty() || !IsSoundSlotPlaying(c) || !SoundSlots[c]) continue;
    platform::SoundLock lock;
    if (!platform::LockSoundBuffer(SoundSlots[c], 0, static_cast<uint32_t>(head.size()), &lock)) continue;
    const bool same = lock.size1 >= head.size() && std::memcmp(lock.part1, head.data(), head.size()) == 0;
    platform::UnlockSoundBuffer(SoundSlots[c], lock);
    if (same) return true;
  }
  return false;
}

}  // namespace kt::test
