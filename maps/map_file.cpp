/*
 * Reads map images from a pack or a loose file into four decoded layers, and answers queries about
 * single floor cells. Both kinds of loader share one decoder, which checks the header and the
 * offsets before it allocates and hands over no layers when it fails. The field loader empties its
 * map first and sets MapSize last, while the record loaders swap in new layers after a good decode
 * and leave MapSize alone. The queries take the row stride from MapSize but the layers from
 * FloorMap, so the two must describe the same map for the right cell to be found.
 */
#include "maps/map_file.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/pack.h"
#include "engine/utils.h"
#include "maps/event_map.h"

namespace kt {

MapSizeRecord MapSize = {};

namespace {

// The ninth byte is the string's own zero, so comparing sizeof kMagic bytes tests the header's
// terminator as well.
constexpr char kMagic[9] = "MapEdit ";
constexpr uint8_t kOutsideAttr = 0x01;

struct Layers {
  uint16_t* chips;
  uint16_t* objects;
  uint8_t* attributes;
  uint16_t* events;
};

// Taking the pointers by reference lets the owner's copies be nulled, so a second call, or one on
// layers never loaded, does nothing. The blocks must come from malloc or calloc.
void FreeLayers(uint16_t*& chips, uint16_t*& objects, uint8_t*& attributes, uint16_t*& events) {
  std::free(chips);
  std::free(objects);
  std::free(attributes);
  std::free(events);
  chips = objects = events = nullptr;
  attributes = nullptr;
}

// Checks the header against the image and decodes the four layers into new blocks of exactly
// W x H values: 1, or -1 with nothing allocated. The field reader takes the layers back to back from the end of the header,
// the dungeon reader each from its own offset.
int32_t DecodeMap(const uint8_t* image, uint32_t size, bool byOffsets, const char* name, MapFileHeader* header,
                  Layers* out) {
  // The size test comes first because the comparison and the header copy read a fixed number of
  // bytes from the image.
  if (size < sizeof(MapFileHeader) || std::memcmp(image, kMagic, sizeof kMagic) != 0) {
    ErrorPrint("MapFileじゃない[%s]", name);
    return -1;
  }
  MapFileHeader h;
  std::memcpy(&h, image, sizeof h);
  // With both sides at most 4096 the cell count stays within 16777216, so the product below cannot
  // overflow, and the later casts to int16_t keep the value.
  if (h.width < 1 || h.width > kMaxMapSide || h.height < 1 || h.height > kMaxMapSide) {
    ErrorPrint("%s: map size %u x %u out of range", name, h.width, h.height);
    return -1;
  }
  const uint32_t* off = h.layerOffset;
  bool inside = off[0] >= sizeof(MapFileHeader) && off[4] <= size;
  // Offsets that never fall keep the lengths below from wrapping. The same test covers
  // back-to-back reading, which ends at 60 + off[4] - off[0] and so no later than off[4].
  for (int i = 0; i < 4; ++i) inside = inside && off[i] <= off[i + 1];
  if (!inside) {
    ErrorPrint("%s: layer offsets outside the file", name);
    return -1;
  }
  uint32_t cells = h.width * h.height;
  Layers l = {static_cast<uint16_t*>(std::calloc(cells, 2)), static_cast<uint16_t*>(std::calloc(cells, 2)),
              static_cast<uint8_t*>(std::calloc(cells, 1)), static_cast<uint16_t*>(std::calloc(cells, 2))};
  bool ok = l.chips && l.objects && l.attributes && l.events;
  uint32_t at = sizeof(MapFileHeader);
  for (int i = 0; i < 4 && ok; ++i) {
    uint32_t n = off[i + 1] - off[i];
    const uint8_t* src = image + (byOffsets ? off[i] : at);
    at += n;
    // For layer 2 this picks the events block, which goes unused there: attributes are bytes and
    // take the other unpacker.
    uint16_t* words = i == 0 ? l.chips : i == 1 ? l.objects : l.events;
    // A run past the end of the layer is cut there.
    ok = (i == 2 ? UnpackRle8(l.attributes, src, n, cells, RunPastEnd::Cut)
                 : UnpackRle16(words, src, n, cells, RunPastEnd::Cut)) >= 0;
    if (!ok) ErrorPrint("%s: layer %d ends inside a run", name, i);
  }
  if (!ok) {
    FreeLayers(l.chips, l.objects, l.attributes, l.events);
    return -1;
  }
  *header = h;
  *out = l;
  return 1;
}

// Decodes into a MapRecord, replacing its layers only on success.
int32_t DecodeIntoRecord(uint8_t* image, uint32_t size, const char* name, MapRecord* map) {
  if (!image) {
    ErrorPrint("MapFileが無い[%s]", name);
    return -2;
  }
  MapFileHeader h;
  Layers l;
  int32_t r = map ? DecodeMap(image, size, true, name, &h, &l) : -1;
  std::free(image);
  if (r != 1) return r;
  FreeLayers(map->chips, map->objects, map->attributes, map->events);
  map->cells = h.width * h.height;
  map->width = static_cast<int16_t>(h.width);
  map->height = static_cast<int16_t>(h.height);
  map->cellWidth = 16;
  map->cellHeight = 16;
  map->chips = l.chips;
  map->objects = l.objects;
  map->attributes = l.attributes;
  map->events = l.events;
  return 1;
}

// Index of a cell of FloorMap (MapSize gives the row stride), or -1 outside the map or its layers.
int FloorCell(int x, int y) {
  if (x < 0 || y < 0 || x >= MapSize.width || y >= MapSize.height) return -1;
  uint32_t i = static_cast<uint32_t>(y) * static_cast<uint32_t>(MapSize.width) + static_cast<uint32_t>(x);
  // MapSize and the record are set separately, so a cell inside MapSize can still lie past the
  // layers. With a width of 50, cell (3, 2) is 2 * 50 + 3 = 103, and a record of 100 cells gives
  // -1.
  return i < FloorMap.cells ? static_cast<int>(i) : -1;
}

}  // namespace

int32_t LoadEventMap(const char* fileName) {
  FreeEventMapLayers();
  // A zero size puts every cell outside the map, so the failure returns below leave no stale size
  // beside the freed layers.
  MapSize = {};
  if (!fileName) return -2;
  uint8_t* image = nullptr;
  uint32_t size = 0;
  if (std::strcmp(fileName, "Evt_063.map") == 0)
    image = ReadIelFile(("data_ud\\" + std::string(fileName)).c_str(), &size);
  else if (!ReadPackEntry("mapdata.pac", fileName, &image, &size))
    image = nullptr;
  if (!image) {
    ErrorPrint("MapFileが無い[%s]", fileName);
    return -2;
  }
  MapFileHeader h;
  Layers l;
  int32_t r = DecodeMap(image, size, false, fileName, &h, &l);
  std::free(image);
  if (r != 1) return r;
  EventMap.chips = l.chips;
  EventMap.objects = l.objects;
  EventMap.attributes = l.attributes;
  EventMap.events = l.events;
  MapSize = {static_cast<int16_t>(h.width), static_cast<int16_t>(h.height)};
  return 1;
}

int32_t LoadMapFromPack(const char* packName, const char* entryName, MapRecord* map) {
  uint8_t* image = nullptr;
  uint32_t size = 0;
  // A failed read nulls the pointer, so DecodeIntoRecord returns -2 and has nothing to free.
  if (!entryName || !ReadPackEntry(packName, entryName, &image, &size)) image = nullptr;
  return DecodeIntoRecord(image, size, entryName ? entryName : "", map);
}

int32_t LoadMapFromFile(const char* path, MapRecord* map) {
  uint32_t size = 0;
  uint8_t* image = path ? ReadIelFile(path, &size) : nullptr;
  return DecodeIntoRecord(image, size, path ? path : "", map);
}

void FreeEventMapLayers() {
  FreeLayers(EventMap.chips, EventMap.objects, EventMap.attributes, EventMap.events);
}

uint8_t GetMapAttr(int x, int y) {
  int i = FloorCell(x, y);
  return i >= 0 && FloorMap.attributes ? FloorMap.attributes[i] : kOutsideAttr;
}

uint8_t GetMapWallAttr(int x, int y) {
  uint8_t a = GetMapAttr(x, y);
  // 0x40 and 0x80 must match as whole values, 0x02 and 0x08 as single bits: 0x0A gives 0, but 0x41
  // comes back as 0x41.
  if (a == 0x40 || a == 0x80 || (a & 0x02) || (a & 0x08)) return 0;
  return a;
}

// A mask of 0 gives 1 here and 0 in the Any form. Outside the map both give 1 for mask 0x01, the
// wall value read there.
int TestMapAttrAll(uint8_t mask, int x, int y) { return (GetMapAttr(x, y) & mask) == mask ? 1 : 0; }
int TestMapAttrAny(uint8_t mask, int x, int y) { return (GetMapAttr(x, y) & mask) != 0 ? 1 : 0; }

uint16_t GetMapEvent(int x, int y) {
  int i = FloorCell(x, y);
  return i >= 0 && FloorMap.events ? FloorMap.events[i] : 0;
}

int TestMapEventAll(uint16_t mask, int x, int y) { return (GetMapEvent(x, y) & mask) == mask ? 1 : 0; }
int TestMapEventAny(uint16_t mask, int x, int y) { return (GetMapEvent(x, y) & mask) != 0 ? 1 : 0; }

}  // namespace kt
