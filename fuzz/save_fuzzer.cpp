// The save slots: the input as slot 1's file, listed with both slot texts at every buffer size
// its first byte picks, then loaded; a loaded slot must leave every table index in range.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "game/save.h"
#include "game/transitions.h"
#include "maps/map_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckText(const char* text, size_t size) { Check(size == 0 || std::strlen(text) < size); }

void CheckLoaded() {
  for (const kt::RosterSlot& r : kt::Roster) {
    Check(r.character < kt::kPlayableCount || (!r.used && r.character == 0xFFFFFFFF));
    Check(r.fieldSlot >= -1 && r.fieldSlot < kt::kFieldSlots);
  }
  for (const kt::FieldPartySlot& f : kt::FieldParty) {
    Check(f.character < kt::kPlayableCount || (!f.active && f.character == 0xFFFFFFFF));
    Check(f.rosterSlot < kt::kRosterSlots || (!f.active && f.rosterSlot == 0xFFFFFFFF));
  }
  Check(kt::ItemBag[0].used <= kt::kBagStacks);
  for (uint32_t i = 0; i < kt::ItemBag[0].used; ++i)
    Check(kt::ItemBag[0].stacks[i].id >= 1 && kt::ItemBag[0].stacks[i].id < kt::kItemTableSize);
  Check(kt::TransitionRequest.kind == 1 && kt::TransitionRequest.number < kt::kPlaceNameCount);
  // A leader walks, on a map's half-cells (map 73 arrives 8 lower), facing one of eight ways.
  Check(kt::FieldParty[0].active != 0);
  Check(kt::TransitionRequest.x < 2 * kt::kMaxMapSide && kt::TransitionRequest.y < 2 * kt::kMaxMapSide + 8);
  Check(kt::TransitionRequest.dir < 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  kt::fuzz::WriteGameFile("tpdata01.kts", data, size);
  std::memset(kt::SaveHeaderTable, 0, sizeof kt::SaveHeaderTable);
  kt::ClearParty();
  kt::ReadSaveHeaders();

  const size_t textSize = size ? data[0] % 72 : 64;
  char text[72];
  for (int slot = -1; slot <= kt::kLiveHeader + 1; ++slot) {
    const int used = slot >= 0 && slot <= kt::kLiveHeader ? kt::SaveHeaderTable[slot].used : 0;
    Check(kt::GetSlotTitle(slot, text, textSize) == used);
    CheckText(text, textSize);
    Check(kt::GetSlotPlace(slot, text, textSize) == used);
    CheckText(text, textSize);
  }

  const int loaded = kt::LoadGame(1);
  Check(loaded == (kt::SaveHeaderTable[1].used != 0));
  if (loaded) CheckLoaded();
  kt::fuzz::EndRun();
  return 0;
}
