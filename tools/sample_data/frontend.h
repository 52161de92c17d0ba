// The front end's pictures, into "grpdata.pac".
#pragma once
#include "tools/sample_data/common.h"

namespace kt::sample {

// The opening, the title, the load window and the ending.
void AddFrontEndPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// "shop00c.bmp", the facility sheet.
void AddFacilityPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// The slot machine: "slot00.bmp", "slot01.bmp" and "reel_00.bmp"-"reel_06.bmp".
void AddSlotMachinePictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);

}  // namespace kt::sample
