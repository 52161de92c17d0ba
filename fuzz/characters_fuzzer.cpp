// The six character tables: read by the start-up from memory (the file layer is the pack
// target's), then every character built at levels 1, 50 and 99 and its derived values asked for.
#include "fuzz/characters_input.h"
#include "fuzz/fuzz_support.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"
#include "platform/system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  const auto parts = kt::fuzz::SplitCharacterFiles(data, size);
  const uint8_t* files[kt::kCharacterTableFiles];
  uint32_t sizes[kt::kCharacterTableFiles];
  for (int i = 0; i < kt::kCharacterTableFiles; ++i) {
    files[i] = parts[i].data;
    sizes[i] = static_cast<uint32_t>(parts[i].size);
  }
  platform::SeedRandom(1);
  kt::LoadCharacterDataFromMemory(files, sizes);
  for (int level : {1, 50, 99}) {
    kt::ClearParty();
    for (int c = 0; c < kt::kPlayableCount; ++c) {
      kt::AddCharacter(c, level);
      kt::GetMaxHP(c);
      kt::GetMaxMP(c);
      kt::GetAttack(c);
      kt::GetDefence(c);
      kt::GetMagic(c);
      kt::GetMagicPowerForClass(c, -1);
    }
  }
  kt::fuzz::EndRun();
  return 0;
}
