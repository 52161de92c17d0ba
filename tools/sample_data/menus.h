// The menus' pictures, into "grpdata.pac".
#pragma once
#include "tools/sample_data/common.h"

namespace kt::sample {

// "LifeBar2.bmp", "grp004.bmp", "cons.bmp", "itmmrk.bmp", "menumark.bmp".
void AddMenuSheets(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// "grp007.bmp": the icons of the command ring and the action ring with their lit forms.
void AddRingPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);

}  // namespace kt::sample
