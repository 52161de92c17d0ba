// Animation files (".msa": images, patterns of parts, command lists), the GraphicTable their parts
// are loaded into, the Anime data slots, and the interpreter that steps every sprite animation.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/bmp.h"

namespace kt {

constexpr int kGraphicCount = 6144;
constexpr int kUserGraphicFirst = 5632;  // 5632..6143: filled by game code
constexpr int kAnimeSlotCount = 1000;
constexpr int kMsaMaxImages = 8;
constexpr int kMsaImageNameSize = 13;

// The file's records, little-endian.
struct MsaHeader {
  char magic[4];        // "MSAF"
  uint8_t reserved[4];  // byte 0 is 0
  int32_t imageCount;
  int32_t patternCount;
  int32_t animeCount;
};
static_assert(sizeof(MsaHeader) == 20);
static_assert(offsetof(MsaHeader, imageCount) == 8 && offsetof(MsaHeader, animeCount) == 16);

struct MsaPart {
  int16_t image;
  int16_t hotX, hotY;
  int16_t width, height;
  int16_t srcX, srcY;
  uint16_t flags;
  uint16_t reserved;
  uint8_t r, g, b;
  uint8_t reserved2;
};
static_assert(sizeof(MsaPart) == 22);
static_assert(offsetof(MsaPart, flags) == 14 && offsetof(MsaPart, r) == 18);

// Ops: 0 and 5 stop, 1 show a pattern, 2 start a repeated block, 4 end it.
constexpr uint16_t kOpStop = 0;
constexpr uint16_t kOpShow = 1;
constexpr uint16_t kOpRepeat = 2;
constexpr uint16_t kOpRepeatEnd = 4;
constexpr uint16_t kOpStop2 = 5;

struct MsaCommand {
  uint16_t op;
  uint16_t arg;  // ticks (show, stop) or passes (repeat start, 0 = endless)
  uint16_t pattern;
  int16_t dx, dy;
  uint16_t tag;  // HitCode, 0 on frames without a hit
};
static_assert(sizeof(MsaCommand) == 12);
static_assert(offsetof(MsaCommand, tag) == 10);
static_assert(std::endian::native == std::endian::little, "the records are read as they lie in the file");

struct Graphic {
  int32_t hotX, hotY;
  int32_t width, height;
  int32_t srcX, srcY;
  uint8_t* pixels;    // the image's 8-bit pixels; null draws nothing
  uint16_t* palette;  // its 256 display colours
  int32_t imageWidth, imageHeight;
  uint16_t flags;  // ORed with the sprite's draw mode
  uint8_t r, g, b;
};

struct Anime {
  uint16_t* partCounts;
  int32_t patternCount;
  int32_t animeCount;  // 0: the slot is empty
  int32_t graphicCount;
  int32_t firstGraphic;
  uint16_t* patternFirst;
  uint16_t* commandCounts;
  MsaCommand** commands;
  int32_t imageCount;
  ImageRecord images[kMsaMaxImages];
};

extern Graphic GraphicTable[kGraphicCount];
extern Anime Animes[kAnimeSlotCount];

// Loaders answer the number of parts loaded, 0 when nothing was loaded. A file whose parts would
// reach graphicEnd (exclusive) is refused before any entry is written.
int SPR_LoadMsa(const char* pack, const char* name, int slot, int firstGraphic, int graphicEnd = kGraphicCount);
int SPR_LoadMsaDataUd(const char* pack, const char* name, int slot, int firstGraphic, int loadImages,
                      int graphicEnd = kGraphicCount);
int SPR_LoadMsaFile(const char* path, const char* imageFolder, int slot, int firstGraphic);
int SPR_LoadMsaFileGrp(const char* path, int slot, int firstGraphic);
// The .msa bytes already in memory, checked against their size; images come from the pack (none
// when pack is null). The loaders' answer.
int LoadMsaBuffer(const uint8_t* data, uint32_t size, const char* pack, int slot, int firstGraphic);
void SPR_FreeMsa(int slot, int deleteUsers);

void SPR_UpdateSpriteAnimes();

int SPR_GetAnimeCount(int slot);
int SPR_GetAnimeCommandCount(int slot, int anime);
int SPR_GetAnimeCommandPartCount(int slot, int anime, int command);
int SPR_GetAnimeCommandGraphic(int slot, int anime, int command, int part);
int SPR_GetAnimeCommandTag(int slot, int anime, int command);
int SPR_GetAnimeCommandTicks(int slot, int anime, int command);
int SPR_GetAnimeLength(int slot, int anime);
void SPR_GetGraphic(Graphic* out, int index);
void SPR_GetAnimeCommandGraphicData(Graphic* out, int slot, int anime, int command);
void SPR_SetUserGraphic(int index, const Graphic& entry);
void SPR_RelocateAnimeGraphics(int slot, int firstGraphic);
void SPR_SetAnimeImagePalette(int slot, int image, const uint16_t* colours);

// The command list of an animation of a loaded slot and its length, or null.
const MsaCommand* AnimeCommands(int slot, int anime, int* count);

}  // namespace kt
