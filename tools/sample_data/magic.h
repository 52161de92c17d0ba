// The spells' data.
#pragma once
#include "tools/sample_data/common.h"

namespace kt::sample {

// "DAT\Magic.dat", "DAT\MgcAttr.dat".
bool WriteMagicTables();
// The spells' pictures and animations in "grpdata.pac".
void AddMagicPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);

}  // namespace kt::sample
