// make_seeds SAMPLE OUT: cuts the seed inputs of every fuzz target out of the sample data set
// that make_sample_data wrote into SAMPLE: OUT/<reader>/<name> for each reader.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/pack.h"
#include "fuzz/characters_input.h"
#include "fuzz/dungeon_input.h"
#include "fuzz/magic_input.h"
#include "fuzz/play_input.h"
#include "fuzz/monster_input.h"
#include "game/settings.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/item_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/script_asm.h"
#include "tests/support/wav_writer.h"

namespace {

namespace fs = std::filesystem;
using kt::test::Bytes;

fs::path g_out;
int g_seeds = 0;

Bytes Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Seed(const std::string& reader, const std::string& name, const Bytes& bytes) {
  fs::create_directories(g_out / reader);
  std::ofstream(g_out / reader / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ++g_seeds;
}

uint32_t Le32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

struct Entry {
  std::string name;
  Bytes stream;  // the entry's data behind its 4 reserved bytes
};

// The entries of a pack, read from its directory.
std::vector<Entry> Entries(const Bytes& pack) {
  std::vector<Entry> entries;
  if (pack.size() < kt::kPackHeaderSize) return entries;
  const uint32_t count = Le32(pack, 9);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = kt::kPackHeaderSize + 20 * i;
    const uint32_t start = Le32(pack, at + 16) + 4;
    const uint32_t end = i + 1 < count ? Le32(pack, at + 20 + 16) : static_cast<uint32_t>(pack.size());
    const char* name = reinterpret_cast<const char*>(&pack[at]);
    entries.push_back({std::string(name, strnlen(name, 16)), Bytes(pack.begin() + start, pack.begin() + end)});
  }
  return entries;
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

// For the pack target, each sample pack's directory over short entries (the first 256 bytes of
// each entry's data): the target reads three entries of every input, and what they hold is the
// other targets' business, so long entries only slow it down.
constexpr size_t kPackSeedEntryBytes = 256;

void PackSeeds(const fs::path& sample) {
  for (const char* packName : {"grpdata.pac", "mapdata.pac"}) {
    const Bytes pack = Read(sample / packName);
    kt::test::PackWriter directory;
    for (const Entry& e : Entries(pack)) {
      Seed("lzss", e.name, e.stream);
      uint8_t* data = nullptr;
      uint32_t n = 0;
      if (!kt::ReadPackEntry(packName, e.name.c_str(), &data, &n)) continue;
      const Bytes unpacked(data, data + n);
      std::free(data);
      const size_t kept = std::min(unpacked.size(), kPackSeedEntryBytes);
      directory.AddEntry(e.name, Bytes(unpacked.begin(), unpacked.begin() + static_cast<std::ptrdiff_t>(kept)));
      if (EndsWith(e.name, ".bmp")) Seed("bmp", e.name, unpacked);
      if (EndsWith(e.name, ".map")) Seed("map", e.name, unpacked);
      if (EndsWith(e.name, ".msa")) Seed("msa", e.name, unpacked);
    }
    Seed("pack", packName, directory.Build());
  }
  // A small pack of one packed and one stored entry, and a 24-bit picture.
  kt::test::PackWriter small;
  small.AddEntry("a.bin", Bytes(40, 'a')).AddEntry("b.bin", Bytes{1, 2, 3, 4, 5}, false);
  Seed("pack", "small.pac", small.Build());
  std::vector<kt::test::Rgb> colours(8 * 4);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = {static_cast<uint8_t>(i * 8), 0x40, 0x80};
  Seed("bmp", "rgb24.bmp", kt::test::MakeBmp24(8, 4, colours));
  // An animation over the image the msa target provides, with every command.
  kt::test::MsaWriter msa;
  msa.AddImage("a.bmp");
  kt::test::MsaPartDef part;
  part.width = part.height = 16;
  part.hotX = 8;
  part.hotY = 15;
  msa.AddPattern({part});
  part.srcX = 16;
  part.flags = 0x100;
  msa.AddPattern({part, part});
  msa.AddAnime({kt::test::MsaRepeat(2), kt::test::MsaShow(0, 3, 0x1234, 2, -1), kt::test::MsaShow(1, 2),
                kt::test::MsaRepeatEnd(), kt::test::MsaStop(4)});
  msa.AddAnime({kt::test::MsaShow(1, 1)});
  Seed("msa", "a.msa", msa.Build());
  Seed("lzss", "bare", Bytes{0x40, 0x00, 0xFF, 'k', 'e', 's', 't', 'r', 'e', 'l', ' ', 0x00, 0xEE, 0xF0});
}

// The game's fonts of 12 and 8 dots as the builder writes them, and a blank one of 1 dot.
void FontSeeds(const fs::path& sample) {
  kt::InitFontSystem();
  for (int dots : {12, 8}) {
    kt::LoadFont(1, dots);
    kt::FreeFonts();
    const std::string name = dots == 12 ? "font12.dat" : "font08.dat";
    Seed("font", name, Read(sample / "DAT" / name));
    fs::remove(sample / "DAT" / name);
  }
  const uint32_t tableBytes = kt::kFontGlyphCount;
  std::vector<uint8_t> table(tableBytes, 0), packed(tableBytes + tableBytes / 2 + 1);
  table[100] = 0x80;
  const uint32_t n = kt::PackFontRle(table.data(), tableBytes, packed.data());
  Bytes file(39, 0);
  file[0] = kt::kFontGlyphCount & 0xFF;
  file[1] = kt::kFontGlyphCount >> 8;
  file[2] = 1;
  std::memcpy(&file[3], "face", 4);
  file[35] = n & 0xFF;
  file[36] = (n >> 8) & 0xFF;
  file.insert(file.end(), packed.begin(), packed.begin() + n);
  Seed("font", "font01.dat", file);
}

void SettingsSeeds(const fs::path& sample) {
  const fs::path config = sample / "seed-config";
  fs::create_directories(config);
  platform::SetSettingsFolder(config.string());
  kt::LoadSettings();
  for (const auto& entry : fs::directory_iterator(config)) {
    Bytes text = Read(entry.path());
    Seed("settings", "defaults.txt", text);
    const std::string odd = "KeyMode=259\nKeyConfig=7\nMessageWait=4294967295\n";
    text.insert(text.end(), odd.begin(), odd.end());
    Seed("settings", "odd.txt", text);
  }
  fs::remove_all(config);
}

void InputScriptSeeds() {
  const std::string script =
      "# every kind of line\n"
      "at 100 key 1C down\nat 150 key 1C up\nat 200 vk 70 down\nat 250 vk 70 up\n"
      "at 300 char k\nat 310 char \nat 320 char space\nat 400 mouse 320 240\nat 500 mouse 10 20 left down\n"
      "at 600 mouse 10 20 left up\nat 700 capture f.png\nat 900 close\n";
  Seed("input_script", "all.txt", Bytes(script.begin(), script.end()));
}

void ScriptSeeds(const fs::path& sample) {
  for (const auto& entry : fs::directory_iterator(sample / "SCR"))
    Seed("script", entry.path().filename().string(), Read(entry.path()));
  // The commands of money, items, the party, sound, the towns, the race and a scripted battle on
  // the field; then, in block 1, the home village.
  using namespace kt::test;
  ScriptAsm s;
  s.Block(0)
      .Ev("EvSetMoney", {T4(300)})
      .Ev("EvAddMoney", {T4(-100)})
      .Ev("EvGetMoney", {B(0)})
      .Ev("EvAddItem", {T2(1), T2(3)})
      .Ev("EvAddItem", {T2(1), T2(-1)})
      .Ev("EvCountItem", {T2(1), T2(0), B(1)})
      .Ev("EvAddTension", {T1(0), T2(20)})
      .Ev("ChangePartyStatus", {T1(255), T2(-5), T2(5), T1(2)})
      .Ev("EvShowHud", {T1(1)})
      .Ev("EvPlaySeChannel", {T1(2), S("090"), T1(0)})
      .Ev("EvFadeSeChannel", {T1(2), T1(0), T2(10)})
      .Ev("EvWaitSeFade", {T1(2)})
      .Ev("VisitFacility", {T1(3), T1(0)})
      .Ev("PlaySlots", {T1(1), T1(5)})
      .Ev("RaceLineUp")
      .Ev("RaceResult")
      .Ev("MapBattle")
      .End();
  s.Block(1).Ev("EvSetupHomeVillage").End();
  Seed("script", "commands.scr", s.File());
}

void WavSeeds(const fs::path& sample) {
  for (const char* name : {"WAV/090.wav", "WAV/132.wav", "BGM/BGM01.wav"}) {
    Seed("wav", fs::path(name).filename().string(), Read(sample / name));
  }
  // Long enough at 100 samples a second for the stream's four-second buffer.
  Seed("wav", "stream.wav", kt::test::WavFile(1, 100, 8, kt::test::PatternBytes(600, 7)));
  Seed("wav", "stereo16.wav", kt::test::WavFile(2, 200, 16, kt::test::PatternBytes(4000, 9)));
}

// The sample's two Standard MIDI Files.
void MidiSeeds(const fs::path& sample) {
  for (const char* name : {"MIDI/m01.mid", "MIDI/m02.mid"}) Seed("midi", fs::path(name).filename().string(), Read(sample / name));
}

void CharacterSeeds(const fs::path& sample) {
  std::vector<Bytes> files;
  for (const char* name : kt::fuzz::kCharacterFiles) files.push_back(Read(sample / name));
  Seed("characters", "sample", kt::fuzz::JoinCharacterFiles(files));
  files[0].resize(files[0].size() / 2);
  Seed("characters", "short", kt::fuzz::JoinCharacterFiles(files));
}

// The sample item table, and a short one whose records are followed by operations.
void ItemSeeds(const fs::path& sample) {
  Seed("items", "item.dat", Read(sample / "DAT/item.dat"));
  std::vector<kt::test::ItemRow> rows(4);
  rows[1] = {.name = "a", .type = 6, .price = 10, .floorLevel = 2, .rarity = 3};
  rows[2] = {.name = "b", .type = 1, .price = 5, .rarity = 4};
  rows[3] = {.name = "c", .type = 7, .price = -1, .rarity = 2};
  Bytes file = kt::test::ItemTableFile(rows);
  const Bytes ops = {0, 1, 1, 0, 60, 0, 0, 0, 0, 1, 1, 0, 60, 0, 1, 0, 1, 1, 1, 0, 99, 0, 0, 0,
                     5, 0, 0, 0, 0x10, 0x27, 0, 0, 7, 0, 1, 0, 12, 0, 0, 0, 8, 0, 0, 0, 3, 0, 0, 0,
                     9, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0};
  file.insert(file.end(), ops.begin(), ops.end());
  Seed("items", "short.dat", file);
}

// The sample's spell and attribute-change tables; the same with the spells cut inside a record
// and a row count above the table.
void MagicSeeds(const fs::path& sample) {
  const Bytes spells = Read(sample / "DAT/Magic.dat"), rows = Read(sample / "DAT/MgcAttr.dat");
  Seed("magic", "sample", kt::fuzz::JoinMagicFiles(spells, rows));
  Bytes cut(spells.begin(), spells.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(spells.size(), 4 + 168 * 5 + 40)));
  Bytes many = rows;
  if (many.size() >= 4) many[0] = 9;
  Seed("magic", "short", kt::fuzz::JoinMagicFiles(cut, many));
}

// The sample's save slot, and the same cut short.
void SaveSeeds(const fs::path& sample) {
  Bytes slot = Read(sample / "tpdata00.kts");
  Seed("save", "tpdata00.kts", slot);
  slot.resize(88);
  Seed("save", "header.kts", slot);
}

// The sample dungeon table with a piece and the filler of each sample dungeon; a fixed-map row.
void DungeonSeeds(const fs::path& sample) {
  const Bytes table = Read(sample / "DAT/Dungeon.dat");
  auto entry = [](const char* name) {
    uint8_t* data = nullptr;
    uint32_t n = 0;
    if (!kt::ReadPackEntry("mapdata.pac", name, &data, &n)) return Bytes();
    const Bytes bytes(data, data + n);
    std::free(data);
    return bytes;
  };
  Seed("dungeon", "dungeon0", kt::fuzz::JoinDungeonInput(0, 1, 7, {table, entry("DUN_0050.map"), entry("DUN_00f0.map")}));
  Seed("dungeon", "dungeon1", kt::fuzz::JoinDungeonInput(1, 2, 9, {table, entry("DUN_01e0.map"), entry("DUN_01f0.map")}));
  Bytes fixed = table;
  if (fixed.size() >= 4 + 84) fixed[4 + 83] = 1;
  Seed("dungeon", "fixed", kt::fuzz::JoinDungeonInput(0, 1, 3, {fixed, entry("DUN_0030.map"), Bytes()}));
}

// The sample's four monster tables, and the same with the kinds cut inside a record.
void MonsterSeeds(const fs::path& sample) {
  std::vector<Bytes> files;
  for (const char* f : {"DAT/mnstr.dat", "DAT/mnstr2.dat", "DAT/MnstrAct.dat", "DAT/MnstTech.dat"})
    files.push_back(Read(sample / f));
  Seed("monsters", "sample", kt::fuzz::JoinMonsterInput(files));
  files[0].resize(files[0].size() / 2);
  Seed("monsters", "short", kt::fuzz::JoinMonsterInput(files));
}

// An entry of the sample's "grpdata.pac", unpacked; empty when it is not there.
Bytes GraphicsEntry(const std::string& name) {
  uint8_t* data = nullptr;
  uint32_t n = 0;
  if (!kt::ReadPackEntry("grpdata.pac", name.c_str(), &data, &n)) return {};
  Bytes bytes(data, data + n);
  std::free(data);
  return bytes;
}

// For the spell play target, each spell of the sample with its tables and its effect animation.
void SpellPlaySeeds(const fs::path& sample) {
  const Bytes spells = Read(sample / "DAT/Magic.dat"), rows = Read(sample / "DAT/MgcAttr.dat");
  for (int spell = 0; spell < 38; ++spell) {
    char name[16];
    std::snprintf(name, sizeof name, "mag%04d.msa", (spell + 1) * 10);
    Seed("spell_play", name, kt::fuzz::JoinParts({{static_cast<uint8_t>(spell)}, spells, rows, GraphicsEntry(name)}));
  }
}

// For the technique play target, each technique of the sample with its table and its two
// animations (the leader's and the target side's).
void TechPlaySeeds(const fs::path& sample) {
  const Bytes techs = Read(sample / "DAT/Tech.dat");
  const uint32_t count = techs.size() >= 4 ? std::min<uint32_t>(Le32(techs, 0), 128) : 0;
  for (uint32_t n = 0; n < count; ++n) {
    char actor[16], target[16];
    std::snprintf(actor, sizeof actor, "tec%03u00.msa", static_cast<unsigned>(n));
    std::snprintf(target, sizeof target, "tec%03u90.msa", static_cast<unsigned>(n));
    Seed("tech_play", actor,
         kt::fuzz::JoinParts({{static_cast<uint8_t>(n)}, techs, GraphicsEntry(actor), GraphicsEntry(target)}));
  }
}

// For the monster technique play target, each technique of the sample's table with the
// animation its sequence loads (a technique without one has the spray's, for the mutations of
// its animation byte) and its user: the first sample kind whose slots hold it, else the archer
// (for the great blast the bomb, whose variant holds the blasts), with that kind's technique
// variant.
void MonsterTechPlaySeeds(const fs::path& sample) {
  const Bytes techs = Read(sample / "DAT/MnstTech.dat"), kinds = Read(sample / "DAT/mnstr.dat");
  constexpr size_t kKindRecord = 92, kActionsAt = 62, kTechRecord = 25, kAnimationAt = 24;
  constexpr int kArcher = 3, kBomb = 5;
  const uint32_t count = techs.size() >= 4 ? std::min<uint32_t>(Le32(techs, 0), 89) : 0;
  for (uint32_t r = 0; r < count && 4 + kTechRecord * (r + 1) <= techs.size(); ++r) {
    const int number = 40 + static_cast<int>(r);
    int user = 0;
    for (size_t k = 1; !user && 4 + kKindRecord * (k + 1) <= kinds.size(); ++k)
      for (size_t slot = 0; slot < 4; ++slot) {
        const size_t at = 4 + kKindRecord * k + kActionsAt + 2 * slot;
        if ((kinds[at] | kinds[at + 1] << 8) == number) user = static_cast<int>(k);
      }
    if (!user) user = number == 105 ? kBomb : kArcher;
    const int animation = techs[4 + kTechRecord * r + kAnimationAt];
    char name[16];
    if (number == 64 || number == 65 || number == 116 || number == 67)
      std::snprintf(name, sizeof name, "%s0.msa", number == 64 ? "brei" : number == 67 ? "breb" : "bref");
    else if (number == 54 || number == 107)
      std::snprintf(name, sizeof name, "%s", number == 54 ? "tec06390.msa" : "mnst1082.msa");
    else
      std::snprintf(name, sizeof name, "tec%03d90.msa", animation ? animation - 1 : 40);
    char variant[16];
    std::snprintf(variant, sizeof variant, "mnst%03d2.msa", user - 1);
    char seed[16];
    std::snprintf(seed, sizeof seed, "tech%03d", number);
    Seed("monster_tech_play", seed,
         kt::fuzz::JoinParts({{static_cast<uint8_t>(r), static_cast<uint8_t>(user)}, techs, GraphicsEntry(name),
                              GraphicsEntry(variant)}));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds SAMPLE OUT\n");
    return 2;
  }
  const fs::path sample = fs::absolute(argv[1]);
  g_out = argv[2];
  platform::SelectBackend(platform::Backend::Headless);
  platform::headless::Reset();
  platform::SetGameFolder(sample.string());
  PackSeeds(sample);
  FontSeeds(sample);
  SettingsSeeds(sample);
  InputScriptSeeds();
  ScriptSeeds(sample);
  WavSeeds(sample);
  MidiSeeds(sample);
  CharacterSeeds(sample);
  ItemSeeds(sample);
  MagicSeeds(sample);
  SaveSeeds(sample);
  DungeonSeeds(sample);
  MonsterSeeds(sample);
  SpellPlaySeeds(sample);
  TechPlaySeeds(sample);
  MonsterTechPlaySeeds(sample);
  std::printf("make_seeds: %d seeds in %s\n", g_seeds, g_out.c_str());
  return 0;
}
