// Animation files (".msa") for fixtures: image names, patterns of parts, command lists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pack_writer.h"

namespace kt::test {

struct MsaPartDef {
  int image = 0;
  int hotX = 0, hotY = 0;
  int width = 0, height = 0;
  int srcX = 0, srcY = 0;
  uint16_t flags = 0;
  uint8_t r = 128, g = 128, b = 128;
};

struct MsaCommandDef {
  uint16_t op = 0;
  uint16_t arg = 0;
  uint16_t pattern = 0;
  int16_t dx = 0, dy = 0;
  uint16_t tag = 0;
};

MsaCommandDef MsaShow(int pattern, int ticks, int tag = 0, int dx = 0, int dy = 0);
MsaCommandDef MsaRepeat(int passes);
MsaCommandDef MsaRepeatEnd();
MsaCommandDef MsaStop(int ticks = 0);

class MsaWriter {
 public:
  MsaWriter& AddImage(const std::string& name);
  MsaWriter& AddPattern(const std::vector<MsaPartDef>& parts);
  MsaWriter& AddAnime(const std::vector<MsaCommandDef>& commands);
  // The whole file: header, names (13 bytes each), counts, parts, commands.
  Bytes Build() const;

  // Offsets into Build()'s bytes, for damaging a file on purpose.
  size_t PartOffset(size_t index) const;
  size_t CommandOffset(size_t index) const;

 private:
  size_t PartsStart() const;
  std::vector<std::string> images_;
  std::vector<std::vector<MsaPartDef>> patterns_;
  std::vector<std::vector<MsaCommandDef>> animes_;
};

// Map objects over one image: animation 0 still (one command) with a w x h part at (0, 0),
// animation 1 a loop of that part and the one beside it, 4 ticks each.
Bytes StillAndLoopObjects(const std::string& image, int w, int h, int hotX, int hotY);

// Tests of sprites: sets up the display and starts the sprite system on the back buffer with the
// game folder's "grpdata.pac" (1 when the display is up); the stop frees both.
int StartSpriteSystem();
void StopSpriteSystem();

}  // namespace kt::test
