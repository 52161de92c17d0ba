// "DAT\Dungeon.dat" read into the dungeon table, then a floor of the dungeon asked for built from
// one fuzzed piece (under the names of every mask and variation, and as the fixed map) and a
// fuzzed filler, then the floor below it; the chip picture and the objects are missing.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "battle/tactical_frame.h"
#include "fuzz/dungeon_input.h"
#include "fuzz/fuzz_support.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/transitions.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/headless/headless.h"

namespace {

void FormParty() {
  static bool formed = false;
  if (formed) return;
  formed = true;
  for (int s = 0; s < kt::kFieldSlots; ++s) {
    kt::CharacterTable[s] = {};
    kt::CharacterTable[s].present = 1;
    kt::FieldParty[s] = {1, static_cast<uint32_t>(s), static_cast<uint32_t>(s)};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  FormParty();
  const kt::fuzz::DungeonInput in = kt::fuzz::SplitDungeonInput(data, size);
  kt::fuzz::WriteGameFile("DAT/Dungeon.dat", in.part[0], in.size[0]);
  kt::DungeonCount = 0;
  if (kt::LoadDungeonTable() == 1 && kt::DungeonCount > 0) {
    const kt::DungeonRecord& r = kt::DungeonTable[std::min<uint32_t>(in.dungeon, kt::DungeonCount - 1)];
    // The piece under every name straight from the input: a copy of it for each entry would cost
    // the run a good part of its time.
    std::vector<kt::fuzz::StoredEntry> entries;
    char name[32];
    for (int v = 0; v < std::min<int>(r.variations, 2); ++v)
      for (int mask = 1; mask <= 15; ++mask) {
        std::snprintf(name, sizeof name, "DUN_%02d%01x%01d.map", r.pieceSet, mask - 1, v);
        entries.push_back({name, in.part[1], in.size[1]});
      }
    std::snprintf(name, sizeof name, "DUN_%02df0.map", r.pieceSet);
    entries.push_back({name, in.part[2], in.size[2]});
    entries.push_back({"EVT_085.MAP", in.part[1], in.size[1]});
    kt::fuzz::WriteStoredPack("mapdata.pac", entries);

    kt::TransitionRequest = {};
    kt::TransitionRequest.number = static_cast<uint32_t>(in.dungeon);
    kt::TransitionRequest.aux1 = static_cast<uint32_t>(in.floor);
    kt::TransitionRequest.aux2 = static_cast<uint32_t>(in.clock & 1);
    kt::SetGameMode(7);
    platform::headless::SetTime(static_cast<uint32_t>(in.clock) * 2654435761u);
    if (kt::EnterDungeonFloor(0) == 1) kt::EnterDungeonFloor(1);
  }
  kt::ClearChests();
  kt::ClearTraps();
  kt::FreeMapView();
  kt::FreeDungeonMap();
  kt::MapSize = {};
  kt::fuzz::EndRun();
  return 0;
}
