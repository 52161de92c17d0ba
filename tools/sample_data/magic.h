// The spells' data.
#pragma once
#include "tools/sample_data/common.h"

namespace kt::sample {

// "DAT\Magic.dat", "DAT\MgcAttr.dat".
bool WriteMagicTables();
// The spells' pictures and animations in "grpdata.pac": "grp005.bmp" (particles and markers),
// the common target marks "grp003.msa" with their sheet.
void AddMagicPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);

}  // namespace kt::sample
