// The files that the sample's tables and scripts name are all in the sample.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/monster_data.h"
#include "battle/tactical_frame.h"
#include "engine/pack.h"
#include "game/characters.h"
#include "game/items.h"
#include "maps/dungeon_generator.h"
#include "maps/event_map.h"
#include "maps/world_map.h"
#include "techniques/cut_ins.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/sample_scripts.h"

namespace kt {
namespace {

bool InPack(const char* pack, const std::string& name) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  const bool found = ReadPackEntry(pack, name.c_str(), &data, &size) > 0;
  std::free(data);
  return found;
}
bool InGraphicsPack(const std::string& name) { return InPack("grpdata.pac", name); }

std::string Printed(const char* format, int a, int b = 0, int c = 0) {
  char name[64];
  std::snprintf(name, sizeof name, format, a, b, c);
  return name;
}

// The files the sample must hold, each as "grpdata.pac:<entry>", "mapdata.pac:<entry>" or a
// path in the game folder, with what named it.
struct Named {
  std::string file, by;
};

// Whether a named file is in the game folder or its pack (entries without regard to case, as
// the pack reader finds them).
bool Holds(const fs::path& game, const std::string& file) {
  const size_t colon = file.find(':');
  if (colon != std::string::npos) return InPack(file.substr(0, colon).c_str(), file.substr(colon + 1));
  return fs::exists(game / file);
}

std::vector<std::string> Missing(const fs::path& game, const std::vector<Named>& named) {
  std::set<std::string> missing;
  for (const Named& n : named)
    if (!Holds(game, n.file)) missing.insert(n.file + " (" + n.by + ")");
  return {missing.begin(), missing.end()};
}

// What the field's set-up of event map m reads: its sheet's tiles and objects and the map.
void EventMapFiles(int m, const std::string& by, std::vector<Named>* named) {
  if (m < 0 || m > 255) {
    named->push_back({"event map " + std::to_string(m), by});
    return;
  }
  named->push_back({Printed("mapdata.pac:Fld%03d.bmp", MapSheetTable[m]), by});
  named->push_back({Printed("mapdata.pac:Obj%03d.msa", MapSheetTable[m]), by});
  named->push_back({m == 63 ? std::string("data_ud/Evt_063.map") : Printed("mapdata.pac:Evt_%03d.map", m), by});
}

// The face picture a message shows for a face and variant, none for no face.
void FaceFile(int face, int variant, const std::string& by, std::vector<Named>* named) {
  if (variant == 254) variant = 256;
  if (variant == 255 || variant == 256 || face >= 254) return;
  const int v = face == 0 ? 0 : variant;
  named->push_back({Printed("grpdata.pac:face%02d%c.bmp", face, v < 10 ? '0' + v : 'A' + (v - 10)), by});
}

// The graphic variants that character c's weapons select, as the game picks them: 0 without a
// weapon of a variant's type, else the first variant of the weapon's type.
std::set<int> WeaponVariantsOf(int c) {
  std::set<int> variants = {0};
  for (int id = 1; id < kItemTableSize; ++id) {
    ItemRecord item;
    GetItemData(id, &item);
    if (item.price == -1 || item.type < 6 || item.type > 18 || !(item.equipMask >> c & 1)) continue;
    for (int v = 0; v < 5; ++v)
      if (CharInitTable[c].weaponTypes[v] == static_cast<int>(item.type)) {
        variants.insert(v);
        break;
      }
  }
  return variants;
}

// Every technique the table gives an animation (the special ones' cut-ins aside) has its
// actor's file for each member of the sample party (characters 0-3) in each weapon variant its
// weapons select, and its target side's file.
TEST_F(SampleGame, EveryTechniqueAnimationTheTablesNameIsInThePack) {
  ASSERT_EQ(LoadCharacterTables(), 1);
  ASSERT_EQ(LoadItemData(), 1);
  std::vector<std::string> missing;
  for (int n = 0; n < static_cast<int>(TechCount); ++n) {
    const TechRecord& t = TechTable[n];
    if (t.kind == 2 && t.special) continue;
    char name[32];
    if (t.actorAnime)
      for (int c = 0; c < 4; ++c)
        for (int v : WeaponVariantsOf(c)) {
          std::snprintf(name, sizeof name, "tec%03d%1d%1d.msa", n, c, v);
          if (!InGraphicsPack(name)) missing.push_back(name);
        }
    if (t.targetAnime) {
      std::snprintf(name, sizeof name, "tec%03d90.msa", n);
      if (!InGraphicsPack(name)) missing.push_back(name);
    }
  }
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

// Every script a sample script names ("scr_NNN", the edges' and doors' next maps) is in "SCR".
TEST_F(SampleGame, EveryScriptTheScriptsNameIsInTheFolder) {
  std::set<std::string> named, missing;
  for (const auto& entry : fs::directory_iterator(Game("SCR"))) {
    const std::vector<uint8_t> bytes = ReadBytes(entry.path());
    const std::string text(bytes.begin(), bytes.end());
    for (size_t at = text.find("scr_"); at != std::string::npos; at = text.find("scr_", at + 1))
      named.insert(text.substr(at, 7));
  }
  ASSERT_GE(named.size(), 4u);
  for (const std::string& name : named)
    if (!fs::exists(Game("SCR/" + name + ".scr"))) missing.insert(name);
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

// The characters who can walk in the sample's party (the walking members' faces).
constexpr int kSampleMembers = 4;

// Every file an instruction of a sample script names with operands written in the code: the
// scripts it loads, the event maps with their sheets, map pieces, backgrounds, actor animations,
// window frames, faces, visual pictures, music, voices and sounds, and the scripts of the world
// map's places a player can walk to from the places the scripts send the party to.
TEST_F(SampleGame, EveryFileTheScriptsNameIsInTheSample) {
  std::string fault;
  const std::vector<test::ScriptInstruction> code = test::SampleScriptInstructions(Game(""), &fault);
  EXPECT_EQ(fault, "");
  ASSERT_GT(code.size(), 100u);
  std::vector<Named> named;
  std::map<std::string, std::map<int, int>> faces;  // each script's actor faces
  std::set<int> places;
  for (const test::ScriptInstruction& in : code) {
    const std::string by = in.file + " at " + std::to_string(in.pc);
    auto fixed = [&](size_t n) { return in.Fixed(n); };
    auto value = [&](size_t n) { return in.Fixed(n) ? in.Fixed(n)->value : -1; };
    std::vector<Named>* out = &named;
    switch (in.op) {
      case 0x28:  // ChainScript
        out->push_back({in.operands[0].text, by});
        break;
      case 0x42:  // LoadNamedScript
        out->push_back({"SCR/" + in.operands[0].text + ".scr", by});
        break;
      case 0x43:  // ChangeEventMap
        if (fixed(0)) EventMapFiles(value(0), by, out);
        break;
      case 0x44:  // EvSetupHomeVillage: the village's own map on sheet 3
        out->push_back({"mapdata.pac:Fld003.bmp", by});
        out->push_back({"mapdata.pac:Obj003.msa", by});
        out->push_back({"mapdata.pac:evt_073.map", by});
        break;
      case 0x45:  // EvPasteMapPiece
        out->push_back({"mapdata.pac:" + in.operands[0].text, by});
        break;
      case 0x48:  // LoadBgPicture
        if (fixed(0)) out->push_back({Printed("mapdata.pac:bg%02d.bmp", value(0)), by});
        break;
      case 0x52:  // LoadActorGraphics: kinds 1, 2 and 4, 5 an NPC's or a monster's, 3 an event's
      case 0x53: {  // LoadNpcGraphics: kind 2
        const int kind = in.op == 0x53 ? 2 : value(1);
        const size_t number = in.op == 0x53 ? 1 : 2, letter = number + 1;
        if (!fixed(number)) break;
        if (kind == 1 || kind == 2)
          out->push_back({Printed("grpdata.pac:char%02d0%c.msa", value(number), in.operands[letter].value), by});
        if (kind == 4 || kind == 5)
          out->push_back({Printed("grpdata.pac:mnst%03d%c.msa", value(number), in.operands[letter].value), by});
        if (kind == 3) out->push_back({Printed("grpdata.pac:event%03d.msa", value(number)), by});
        break;
      }
      case 0x5A:  // RegisterPartyActor
      case 0x5B:  // RegisterNpc
        if (fixed(0) && fixed(2)) faces[in.file][value(0)] = value(2);
        break;
      case 0x7F:  // SetMessageFrame: 0 the skin's frame, else a picture
        if (fixed(0) && value(0) != 0) out->push_back({Printed("grpdata.pac:win%02d.bmp", value(0)), by});
        break;
      case 0x7A:  // OpenMessage
      case 0x7B:  // OpenMessageShort
      case 0x84:  // ChangeFace
      case 0x86: {  // ChangeFaceText
        if (!fixed(0) || !fixed(1)) break;
        const int id = value(0);
        if (id >= 125 && id <= 127) {
          for (int c = 0; c < kSampleMembers; ++c) FaceFile(c, value(1), by, out);
        } else if (faces[in.file].count(id)) {
          FaceFile(faces[in.file][id], value(1), by, out);
        }
        break;
      }
      case 0x7D:  // OpenMessageMember: 255 the leader, 8 character 0
        if (!fixed(0) || !fixed(1)) break;
        if (value(0) == 255) {
          for (int c = 0; c < kSampleMembers; ++c) FaceFile(c, value(1), by, out);
        } else {
          FaceFile(value(0) == 8 ? 0 : value(0), value(1), by, out);
        }
        break;
      case 0x83:  // SetFace
        if (fixed(0) && fixed(1)) FaceFile(value(0), value(1), by, out);
        break;
      case 0xA8:  // EvLoadVisualPicture
        if (fixed(1)) out->push_back({Printed("grpdata.pac:visu%02d%c.bmp", value(1), in.operands[2].value), by});
        break;
      case 0xA9:  // EvLoadVisualOverlay: 255 a work picture
        if (fixed(1) && value(1) != 255) out->push_back({Printed("grpdata.pac:visuh%02d.bmp", value(1)), by});
        break;
      case 0xB4:  // GoToWorldMap
        if (fixed(0)) places.insert(value(0));
        break;
      case 0xB6:  // EvPlayBgm
        if (fixed(0) && value(0) >= 0) out->push_back({Printed("BGM/BGM%02d.wav", value(0)), by});
        break;
      case 0xBA:  // EvPlayVoice: a voice of the game disc
        out->push_back({"disc/cv/vo" + in.operands[0].text + ".wav", by});
        break;
      case 0xBC:  // EvPlaySeChannel
        out->push_back({"WAV/" + in.operands[1].text + ".wav", by});
        break;
      case 0x9B:  // RegisterWarpPoint, RegisterDoor, RegisterWarpEvent, RegisterDoorEvent: the sound
      case 0x9C:
      case 0x9D:
      case 0x9E: {
        const size_t sound = in.op == 0x9B ? 11 : in.op == 0x9C ? 8 : in.op == 0x9D ? 9 : 7;
        if (fixed(sound) && value(sound) != 255) out->push_back({Printed("WAV/%03d.wav", value(sound)), by});
        break;
      }
      default:
        break;
    }
  }
  // The places a player walks to on the world map from where the scripts send the party.
  std::vector<int> open(places.begin(), places.end());
  while (!open.empty()) {
    const int place = open.back();
    open.pop_back();
    if (place < 0 || place >= kWorldMapPlaces) continue;
    for (int8_t next : WorldMapPlaces[place].neighbours)
      if (next >= 0 && places.insert(next).second) open.push_back(next);
  }
  ASSERT_FALSE(places.empty());
  for (int place : places)
    if (place >= 0 && place < kWorldMapPlaces)
      named.push_back({Printed("SCR/scr_%03d.scr", WorldMapPlaces[place].map), "world map place " + std::to_string(place)});
  EXPECT_TRUE(Missing(folder.path(), named).empty()) << testing::PrintToString(Missing(folder.path(), named));
}

// Every dungeon of the table: its floors' pieces (each variation), tiles and objects, its music
// and the scripts of the field maps its exits lead to.
TEST_F(SampleGame, EveryFileTheDungeonTableNamesIsInTheSample) {
  ASSERT_EQ(LoadDungeonTable(), 1);
  std::vector<Named> named;
  int dungeons = 0;
  for (uint32_t d = 0; d < DungeonCount && d < static_cast<uint32_t>(kDungeonRecords); ++d) {
    const DungeonRecord& r = DungeonTable[d];
    if (!r.name[0]) continue;
    ++dungeons;
    const std::string by = "dungeon " + std::to_string(d);
    named.push_back({Printed("mapdata.pac:DUN_%02df0.map", r.pieceSet), by});
    named.push_back({Printed("mapdata.pac:DUN_%02df.bmp", r.chipSet), by});
    named.push_back({Printed("mapdata.pac:DUN_%02d.msa", r.objectSet), by});
    named.push_back({Printed("mapdata.pac:DUN_%02d%01x%01d.map", r.pieceSet, 15, 0), by});
    for (int piece = 0; piece < 15; ++piece)
      for (int v = 0; v < std::max<int>(1, r.variations); ++v)
        named.push_back({Printed("mapdata.pac:DUN_%02d%01x%01d.map", r.pieceSet, piece, v), by});
    named.push_back({Printed("BGM/BGM%02d.wav", r.music), by});
    named.push_back({Printed("SCR/scr_%03d.scr", r.lowerExit[1]), by + "'s lower exit"});
    named.push_back({Printed("SCR/scr_%03d.scr", r.upperExit[1]), by + "'s upper exit"});
  }
  EXPECT_GE(dungeons, 2);
  EXPECT_TRUE(Missing(folder.path(), named).empty()) << testing::PrintToString(Missing(folder.path(), named));
}

// Every monster kind a dungeon floor places: its body and the action variants its actions load,
// and the animation of each of its techniques.
TEST_F(SampleGame, EveryFileTheMonsterTablesNameIsInThePack) {
  ASSERT_EQ(LoadMonsterPlacements(), 1);
  ASSERT_EQ(LoadMonsterActions(), 1);
  ASSERT_EQ(LoadMonsterTechs(), 1);
  std::vector<Named> named;
  std::set<int> kinds;
  for (uint32_t p = 0; p < MonsterPlacementCount; ++p) {
    int32_t numbers[kKindSlotCount] = {};
    for (int k = 0; k < kKindSlotCount; ++k) numbers[k] = MonsterPlacements[p].kinds[k].number;
    ReadMonsterData(numbers);
    for (int k = 0; k < kKindSlotCount; ++k) {
      const int n = numbers[k];
      if (n <= 0 || !kinds.insert(n).second) continue;
      const std::string by = "monster " + std::to_string(n);
      named.push_back({Printed("grpdata.pac:mnst%03d0.msa", n - 1), by});
      for (uint16_t action : KindMonsterData[k].actions) {
        const int category = GetMonsterActionCategory(action);
        if (category == 1) named.push_back({Printed("grpdata.pac:mnst%03d1.msa", n - 1), by});
        if (category == 2 || category == 3) named.push_back({Printed("grpdata.pac:mnst%03d2.msa", n - 1), by});
        const MonsterTech* t = category == 3 ? GetMonsterTechRecord(action) : nullptr;
        if (t && t->animation) named.push_back({Printed("grpdata.pac:tec%03d90.msa", t->animation - 1), by});
      }
    }
  }
  EXPECT_GE(kinds.size(), 5u);
  EXPECT_TRUE(Missing(folder.path(), named).empty()) << testing::PrintToString(Missing(folder.path(), named));
}

// Every picture the opening asks for, recorded by the run itself: the built program plays the
// logo and the whole picture sequence without a key, to the title, and the pack reader reports
// each entry it cannot find and each picture that does not load, naming it. (The story's run
// does the same for the title, the menus, the facilities and the ending.)
TEST_F(SampleGame, EveryPictureTheOpeningLoadsIsInTheSample) {
  EXPECT_EQ(RunProgram("at 108000 capture title.png\nat 108100 close\n", "KT_MAX_MS=120000"), 0) << programErrors;
  std::vector<std::string> pictures;
  std::istringstream lines(programErrors);
  for (std::string line; std::getline(lines, line);)
    if (line.find(".bmp") != std::string::npos) pictures.push_back(line);
  EXPECT_TRUE(pictures.empty()) << testing::PrintToString(pictures);
  EXPECT_TRUE(fs::exists(Game("captures/title.png")));
}

// Every picture the game's code names whole (a name without a format) is in one of the sample's
// packs or its game folder: a picture only one screen loads fails here, not when a player first
// meets that screen.
TEST_F(SampleGame, EveryPictureTheCodeNamesWholeIsInTheSample) {
  const std::regex literal("\"([A-Za-z0-9_]+\\.[bB][mM][pP])\"");
  std::map<std::string, std::string> named;  // name, the first source file naming it
  for (const char* folder : {"app", "battle", "engine", "frontend", "game", "magic", "maps", "menus", "techniques"})
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KT_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      const std::vector<uint8_t> bytes = ReadBytes(entry.path());
      const std::string text(bytes.begin(), bytes.end());
      for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m)
        named.emplace((*m)[1].str(), fs::relative(entry.path(), KT_SOURCE_DIR).string());
    }
  ASSERT_GE(named.size(), 30u);
  // The fixed floor's sheet: no floor of the sample's dungeon table is the fixed map.
  named.erase("FLD025.BMP");
  std::vector<std::string> missing;
  for (const auto& [name, by] : named)
    if (!InGraphicsPack(name) && !InPack("mapdata.pac", name) && !fs::exists(Game(name)))
      missing.push_back(name + " (" + by + ")");
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

// Every voice clip the special techniques' table gives a member of the sample party for a special
// technique of the sample's table.
TEST_F(SampleGame, EveryTechniqueVoiceTheTablesNameIsInTheSample) {
  ASSERT_EQ(LoadCharacterTables(), 1);
  std::vector<Named> named;
  for (int n = kVoiceFirstTech; n < kVoiceFirstTech + kVoiceTechCount && n < static_cast<int>(TechCount); ++n) {
    if (!TechTable[n].special) continue;
    for (int c = 0; c < kSampleMembers; ++c) {
      if (GetTechVoiceClip(n, c) == kNoVoice) continue;
      char name[16];
      GetTechVoiceName(n, c, name, sizeof name);
      named.push_back({std::string("WAV/") + name + ".wav", "technique " + std::to_string(n)});
    }
  }
  EXPECT_FALSE(named.empty());
  EXPECT_TRUE(Missing(folder.path(), named).empty()) << testing::PrintToString(Missing(folder.path(), named));
}

}  // namespace
}  // namespace kt
