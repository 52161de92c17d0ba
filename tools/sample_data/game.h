// The game's tables in "DAT", the sample save slot and the game's pictures in "grpdata.pac".
#pragma once
#include "tools/sample_data/common.h"

namespace kt::sample {

// "Char.dat", "Class.dat", "ClssChng.dat", "MgcLarn.dat", "TechLarn.dat", "item.dat".
bool WriteGameTables();
// Save slots 0 ("tpdata00.kts", a game in progress), 1 (the menus' slot), 2 ("tpdata02.kts", the
// party in the town) and 4-8 (the story's stages), each written only when the folder holds no
// such slot; slot 3 is the save point's.
bool WriteSampleSlots();
// Characters 0-3's animations in the weapon variants their weapons select, with a pose each.
void AddPartyAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// The graphic variants character c walks in: 0 and the variant of each weapon it may hold.
std::vector<int> WalkingVariants(int c);
// The picture of character c's cells in weapon variant v.
std::string MemberSheetName(int c, int v);
// The message window's faces.
void AddFaces(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// The picture scene's two full-screen pictures.
void AddVisualPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);

}  // namespace kt::sample
