// "MapEdit " maps from a pack entry: into a MapRecord and into the field map with its cell
// queries; the last value of every layer is read, so a layer shorter than W x H shows. The
// loose-file reader differs only in reading the file (the file layer's own target).
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/map_file.h"

namespace {

void Release(kt::MapRecord* map) {
  if (map->cells > 0 && map->chips) map->chips[0] = map->chips[map->cells - 1];
  if (map->cells > 0 && map->attributes) map->attributes[0] = map->attributes[map->cells - 1];
  std::free(map->chips);
  std::free(map->objects);
  std::free(map->attributes);
  std::free(map->events);
  *map = {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  kt::fuzz::WritePackWithEntry("mapdata.pac", "Evt_001.map", data, size);
  kt::MapRecord map = {};
  kt::LoadMapFromPack("mapdata.pac", "Evt_001.map", &map);
  Release(&map);

  if (kt::LoadEventMap("Evt_001.map") == 1) {
    const int w = kt::MapSize.width, h = kt::MapSize.height;
    const size_t last = static_cast<size_t>(w) * static_cast<size_t>(h) - 1;
    kt::EventMap.chips[0] = kt::EventMap.chips[last];
    kt::EventMap.events[0] = kt::EventMap.events[last];
    kt::EventMap.attributes[0] = kt::EventMap.attributes[last];
    kt::EventMap.objects[0] = kt::EventMap.objects[last];
    for (int y : {-1, 0, h / 2, h - 1, h})
      for (int x : {-1, 0, w / 2, w - 1, w}) {
        kt::GetMapAttr(x, y);
        kt::GetMapEvent(x, y);
      }
  }
  kt::FreeEventMapLayers();
  kt::fuzz::EndRun();
  return 0;
}
