// The engine's pictures and the animations the start-up loads, into "grpdata.pac".
#pragma once
#include "tools/sample_data/common.h"

namespace kt::sample {

// "dmoji.bmp", "point.bmp", "Hdigit.bmp", "daeth321.bmp".
void AddSystemPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// "Botan.bmp", "win.bmp", "win01.bmp".
void AddWindowPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// "System.msa", "bs.msa", the leader's "char0000.msa" to "char0001.msa", "Evmark.msa"
// and their sheets.
void AddStartUpAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);

}  // namespace kt::sample
