// The monsters' and the combat's data.
#pragma once
#include "tools/sample_data/common.h"

namespace kt::sample {

// "mnstr.dat", "mnstr2.dat", "MnstrAct.dat", "MnstTech.dat".
bool WriteMonsterTables();
// The monster kinds' animations and sheets.
void AddMonsterAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// "btlicn.BMP", the hit effects "bhit%02d.msa" and their sheet.
void AddCombatPictures(kt::test::PackWriter& pack);
// "gameover.bmp" and the countdown's end "mnst1372.msa".
void AddSceneSequencePictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);

}  // namespace kt::sample
