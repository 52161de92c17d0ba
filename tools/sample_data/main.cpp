// Writes the sample data set into a folder: make_sample_data FOLDER.
//
// A small data set in the game's own formats, built with the fixture writers: "grpdata.pac" with
// the pictures and animations the start-up loads and those of chests, switches, marks, the
// leader and two monsters, and the party animations of characters 0-3 in the weapon variants
// their weapons select, with a pose each, and the world map's pictures; "mapdata.pac" with two
// field maps, one dungeon's pieces and their tile sheets and objects, and the sheet of map 63,
// whose map lies loose in "data_ud";
// the tables of "DAT"; the field maps' scripts in "SCR"; short generated sounds in "WAV" and
// "BGM", and the voice clips of a disc folder "disc". The pictures are generated shapes and
// gradients. The fonts are not written: the game builds them at its first start. Save slot 0
// holds a game in progress, slot 1 the menus' party on map 63, slot 2 the party in the town; a
// slot already in the folder (the player's) is kept.
//
// One module a subsystem writes its part; each adds its pictures to "grpdata.pac" in the order
// below.
#include <cstdio>

#include "platform/font.h"

#include "tools/sample_data/battle.h"
#include "tools/sample_data/engine.h"
#include "tools/sample_data/frontend.h"
#include "tools/sample_data/game.h"
#include "tools/sample_data/magic.h"
#include "tools/sample_data/maps.h"
#include "tools/sample_data/menus.h"
#include "tools/sample_data/sounds.h"
#include "tools/sample_data/techniques.h"

namespace {

using namespace kt::sample;

Bytes GraphicsPack() {
  const std::vector<Rgb> spectrum = SpectrumPalette();
  kt::test::PackWriter pack;
  AddSystemPictures(pack, spectrum);
  AddMenuSheets(pack, spectrum);
  AddWindowPictures(pack, spectrum);
  AddWorldMapPictures(pack, spectrum);
  AddPartyAnimations(pack, spectrum);
  AddStartUpAnimations(pack, spectrum);
  AddMonsterAnimations(pack, spectrum);
  AddEventAnimations(pack, spectrum);
  AddFaces(pack, spectrum);
  AddVisualPictures(pack, spectrum);
  AddFrontEndPictures(pack, spectrum);
  AddRingPictures(pack, spectrum);
  AddCombatPictures(pack);
  AddFacilityPictures(pack, spectrum);
  AddSlotMachinePictures(pack, spectrum);
  AddSceneSequencePictures(pack, spectrum);
  AddDungeonFurniture(pack, spectrum);
  AddMagicPictures(pack, spectrum);
  AddTechniquePictures(pack, spectrum);
  AddSpecialTechniquePictures(pack, spectrum);
  AddMonsterTechniquePictures(pack, spectrum);
  return pack.Build();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_data FOLDER\n");
    return 2;
  }
  g_root = argv[1];
  bool ok = MakeFolder(g_root);
  ok = ok && WriteFile("grpdata.pac", GraphicsPack());
  ok = ok && WriteMapFiles();
  ok = ok && WriteGameTables();
  ok = ok && WriteMagicTables();
  ok = ok && WriteTechniqueTables();
  ok = ok && WriteMonsterTables();
  ok = ok && WriteSounds();
  ok = ok && WriteMapScripts();
  ok = ok && WriteSampleSlots();
  platform::ReleaseGlyphFace();  // the labels share one face for the whole build
  return ok ? 0 : 1;
}
