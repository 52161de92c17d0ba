// Spell effect animations for fixtures: animation k shows cell k of one picture, its cells side
// by side, for a chosen number of ticks, and ends on that show so that its last tick raises the
// finished flag.
#pragma once
#include <string>
#include <vector>

#include "tests/support/bmp_writer.h"
#include "tests/support/msa_writer.h"

namespace kt::test {

struct EffectAnimeDef {
  int ticks;           // length of the one show
  int parts = 1;       // parts of its pattern, all the same cell
  uint16_t flags = 0;  // the parts' draw flags (0x800 additive)
};

// Animations over image: cells of w x h with the hot spot at the centre.
Bytes EffectAnimations(const std::string& image, int w, int h, const std::vector<EffectAnimeDef>& animes);
// The same animations, each a list of commands of the caller's (patterns are cells).
Bytes EffectCommands(const std::string& image, int w, int h, int cells, const std::vector<std::vector<MsaCommandDef>>& animes);
// Their picture: cell k a w x h block of palette index k + 1 in colours[k] (index 0 black).
Bytes EffectSheet(int w, int h, const std::vector<Rgb>& colours);

}  // namespace kt::test
