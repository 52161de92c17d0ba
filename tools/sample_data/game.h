// The game's tables in "DAT", the sample save slot and the game's pictures in "grpdata.pac".
#pragma once
#include "tools/sample_data/common.h"

namespace kt::sample {

// "Char.dat", "Class.dat", "ClssChng.dat", "MgcLarn.dat", "TechLarn.dat", "item.dat".
bool WriteGameTables();
// Save slots 0 ("tpdata00.kts", a game in progress) and 2 ("tpdata02.kts", the party in the
// town), each written only when the folder holds no such slot.
bool WriteSampleSlots();
// Characters 0-3's animations in the weapon variants their weapons select, with a pose each.
void AddPartyAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// The picture of character c's cells in weapon variant v.
std::string MemberSheetName(int c, int v);
// The message window's faces.
void AddFaces(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);
// The picture scene's two full-screen pictures.
void AddVisualPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette);

}  // namespace kt::sample
