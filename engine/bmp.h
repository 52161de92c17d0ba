// BMP pictures (8-bit with a palette, 24-bit) into ImageRecords, and the raw palette of the
// last 8-bit picture read.
#pragma once
#include <cstdint>

namespace kt {

// One picture. Rows top-down, pitch = width; 8-bit indices with a palette of 256 display colours,
// or 16-bit display colours without one. Both blocks are zero-filled std::calloc blocks; an empty
// record has both pointers null.
struct ImageRecord {
  int32_t width;
  int32_t height;
  uint8_t* pixels;
  uint16_t* palette;
};

inline uint16_t* Pixels16(const ImageRecord& image) { return reinterpret_cast<uint16_t*>(image.pixels); }

// Blue, green, red, reserved: the palette of the last 8-bit picture read by LoadPackBmp or
// LoadBmpFile (entries it does not store are zero).
extern uint8_t RawPalette[256][4];

// 8-bit pack entry into the record (blocks it already holds are not freed): 1 or 0.
int LoadPackBmp(const char* packPath, const char* entryName, ImageRecord* image);
// Frees the record, then LoadPackBmp.
int LoadPackImage(const char* packPath, const char* entryName, ImageRecord* image);
// 8-bit entry as 16-bit pixels (each index replaced by its colour); the palette field is kept.
int LoadPackImage16(const char* packPath, const char* entryName, ImageRecord* image);
// Frees the pixels, then LoadPackBmp16 into the record's width, height and pixels.
void LoadPackImage16Any(const char* packPath, const char* entryName, ImageRecord* image);
// 8-bit or 24-bit entry into a new block of 16-bit pixels (std::free): 1 or 0 (outs untouched).
int LoadPackBmp16(const char* packPath, const char* entryName, uint16_t** pixels, int32_t* width,
                  int32_t* height);
// 8-bit loose file (or "..\" and the path) like LoadPackBmp, after refreshing PixelFormat.
int LoadBmpFile(const char* path, ImageRecord* image);
// 8-bit picture already in memory, like LoadPackBmp.
int LoadBmpFromMemory(const uint8_t* data, uint32_t size, ImageRecord* image);

// Sets the size and replaces the pixels by zeroed 16-bit ones (a work picture).
void AllocImage16(int32_t width, int32_t height, ImageRecord* image);
// Frees the record and allocates width x height zeroed indices and a zeroed palette; the size
// fields are left as they are.
void AllocImage(int32_t width, int32_t height, ImageRecord* image);
// Frees both blocks and clears the pointers; safe on an empty record.
void FreeImage(ImageRecord* image);

// out[i - first] := display colour of RawPalette entry i, for i = first .. first + count - 1.
void ConvertRawPalette(uint16_t* out, int first, int count);

uint32_t ReadLe32(const uint8_t* buffer, uint32_t offset);
uint16_t ReadLe16(const uint8_t* buffer, uint32_t offset);

}  // namespace kt
