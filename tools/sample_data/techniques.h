// The techniques' data.
#pragma once
#include "tools/sample_data/common.h"

namespace kt::sample {

// "DAT\Tech.dat".
bool WriteTechniqueTables();
// The techniques' pictures and animations in "grpdata.pac".
void AddTechniquePictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// The special techniques' cut-in pictures and the members' animations for them in "grpdata.pac".
void AddSpecialTechniquePictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// The monster techniques' animations in "grpdata.pac".
void AddMonsterTechniquePictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);

}  // namespace kt::sample
