// What every fuzz target shares: a game folder of its own on the headless backend, and the
// input written into it as a game file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kt::fuzz {

// Once per process: the headless backend, a fresh game and settings folder, and a font
// configuration without faces, so that a font file that does not read is not rebuilt at length.
void Prepare();
// The game folder (host path).
const std::string& Folder();
// At the end of each run: drops what the backend and the settings store kept of it (the message
// boxes, the lines reported once), so that a run frees what it allocated and the leak check after a run is made only when something leaked.
void EndRun();
// Writes the bytes as a game file (relative path with '/'), creating its folder.
void WriteGameFile(const std::string& relative, const uint8_t* data, size_t size);
// The same bytes as the only entry of a pack, stored as they are.
void WritePackWithEntry(const std::string& pack, const std::string& entry, const uint8_t* data, size_t size);
// A pack of entries stored as they are, written from their bytes where they lie (an entry's bytes
// are copied once, into the file's).
struct StoredEntry {
  std::string name;
  const uint8_t* data;
  size_t size;
};
void WriteStoredPack(const std::string& pack, const std::vector<StoredEntry>& entries);
// Lowers the u32 (little-endian) at offset at of a copy of the input to limit when it lies above
// it but not above refused: a size a reader allocates zero-filled costs the run its time, and
// beyond what the input can fill it only finds more zeros. Claims the reader refuses stay.
void CapClaim(uint8_t* data, size_t size, size_t at, uint32_t limit, uint32_t refused);

}  // namespace kt::fuzz
