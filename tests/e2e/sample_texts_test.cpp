// Every text the sample gives the text drawer is whole two-byte codes that its fonts draw: the
// drawer takes a text two bytes a character and draws only the codes its glyph table holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "battle/monster_data.h"
#include "battle/tactical_frame.h"
#include "engine/font.h"
#include "game/characters.h"
#include "game/items.h"
#include "magic/magic_data.h"
#include "maps/dungeon_generator.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/sample_scripts.h"

namespace kt {
namespace {

constexpr int kBlank = 0xA1A1;  // the full-width space, a glyph without ink

bool HasInk(int context, int code) {
  const FontContext& f = FontContexts[context];
  const int bytes = GetFontRowBytes(f.size) * f.size;
  const uint8_t* glyph = f.glyphs + static_cast<size_t>(code - kFontFirstCode) * static_cast<size_t>(bytes);
  for (int i = 0; i < bytes; ++i)
    if (glyph[i]) return true;
  return false;
}

std::string Hex(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

// The faults of a text of whole characters: a byte that does not start a code of the table, a
// last byte alone, a code without ink in one of the three fonts.
std::string CharacterFaults(const std::string& text) {
  std::string faults;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int first = static_cast<unsigned char>(text[i]);
    if (i + 1 >= text.size()) {
      faults += "a lone last byte; ";
      break;
    }
    const int code = first << 8 | static_cast<unsigned char>(text[i + 1]);
    const int second = code & 0xFF;
    if (first < 0xA1 || second < 0xA1 || second > 0xFE || code > kFontLastCode) {
      char b[48];
      std::snprintf(b, sizeof b, "code %04X at byte %zu; ", code, i);
      faults += b;
      continue;
    }
    if (code == kBlank) continue;
    for (int c = 0; c < kFontContextCount; ++c)
      if (!HasInk(c, code)) {
        char b[48];
        std::snprintf(b, sizeof b, "code %04X without ink in font %d; ", code, c);
        faults += b;
      }
  }
  return faults;
}

// A tagged text (the message window's, the choices' and popups'): its characters between the
// tags and line breaks; any other byte below 0x80 is a fault (the window skips it).
std::string TaggedFaults(const std::string& text) {
  std::string characters, faults;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80) {
      characters.append(text, i, 2);
      i += 2;
    } else if (b == '<' && i + 1 < text.size()) {
      const char tag = static_cast<char>(text[i + 1] | 0x20);
      i += 2;
      const size_t digits = tag == 'c' ? 2 : tag == 'w' ? 1 : tag == 'd' ? text.size() : 0;
      for (size_t n = 0; n < digits && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++n) ++i;
    } else if (b == '>' || b == '\n') {
      ++i;
    } else if (b == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      i += 2;
    } else {
      char f[40];
      std::snprintf(f, sizeof f, "byte %02X at %zu; ", b, i);
      faults += f;
      ++i;
    }
  }
  return faults + CharacterFaults(characters);
}

TEST_F(SampleGame, EveryTextTheSampleDrawsIsWholeCodesWithGlyphs) {
  ASSERT_EQ(LoadCharacterTables(), 1);
  ASSERT_EQ(LoadItemData(), 1);
  ASSERT_EQ(LoadMagicData(), 1);
  ASSERT_EQ(LoadDungeonTable(), 1);
  ASSERT_EQ(LoadMonsterTechs(), 1);
  InitFontSystem();
  const int sizes[kFontContextCount] = {20, 12, 16};
  for (int c = 0; c < kFontContextCount; ++c) {
    LoadFont(c, sizes[c]);
    ASSERT_EQ(FontContexts[c].size, sizes[c]) << "font " << c;
  }
  std::vector<std::string> faults;
  int texts = 0;
  auto plain = [&](const std::string& what, const char* text, size_t size) {
    const std::string t(text, strnlen(text, size));
    ++texts;
    const std::string f = CharacterFaults(t);
    if (!f.empty()) faults.push_back(what + " \"" + Hex(t) + "\": " + f);
  };
  auto tagged = [&](const std::string& what, const std::string& t) {
    ++texts;
    const std::string f = TaggedFaults(t);
    if (!f.empty()) faults.push_back(what + " \"" + Hex(t) + "\": " + f);
  };

  for (uint32_t n = 0; n < TechCount; ++n) {
    plain("technique " + std::to_string(n), TechTable[n].name, sizeof TechTable[n].name);
    plain("technique " + std::to_string(n) + "'s description", TechTable[n].description, sizeof TechTable[n].description);
  }
  for (uint32_t n = 0; n < MagicCount; ++n) {
    plain("spell " + std::to_string(n), MagicTable[n].name, sizeof MagicTable[n].name);
    plain("spell " + std::to_string(n) + "'s description", MagicTable[n].description, sizeof MagicTable[n].description);
  }
  for (int id = 1; id < kItemTableSize; ++id) {
    ItemRecord item;
    GetItemData(id, &item);
    if (item.price == -1) continue;
    plain("item " + std::to_string(id), item.name, sizeof item.name);
    // The item field's line separator 0x81 0x40 parts the description's lines.
    std::string d(item.description, strnlen(item.description, sizeof item.description));
    for (size_t at = d.find("\x81\x40"); at != std::string::npos; at = d.find("\x81\x40")) d.replace(at, 2, "\n");
    tagged("item " + std::to_string(id) + "'s description", d);
  }
  for (uint32_t d = 0; d < DungeonCount && d < static_cast<uint32_t>(kDungeonRecords); ++d)
    if (DungeonTable[d].name[0]) plain("dungeon " + std::to_string(d), DungeonTable[d].name, sizeof DungeonTable[d].name);
  for (int c = 0; c < kPlayableCount; ++c)
    if (CharInitTable[c].name[0]) plain("character " + std::to_string(c), CharInitTable[c].name, sizeof CharInitTable[c].name);
  // Every record of the kinds' table (4 bytes, then 92 a kind): the floors' kinds, the runners.
  const int records = static_cast<int>((fs::file_size(Game("DAT/mnstr.dat")) - 4) / 92);
  ASSERT_GT(records, 100);
  for (int n = 1; n < records; n += kKindSlotCount) {
    int32_t numbers[kKindSlotCount] = {};
    for (int k = 0; k < kKindSlotCount && n + k < records; ++k) numbers[k] = n + k;
    ReadMonsterData(numbers);
    for (int k = 0; k < kKindSlotCount; ++k)
      if (numbers[k] > 0 && KindMonsterData[k].name[0])
        plain("monster " + std::to_string(numbers[k]), KindMonsterData[k].name, sizeof KindMonsterData[k].name);
  }
  for (uint32_t n = 0; n < MonsterTechCount; ++n)
    if (MonsterTechs[n].name[0])
      plain("monster technique " + std::to_string(n + 40), MonsterTechs[n].name, sizeof MonsterTechs[n].name);

  // The scripts' names, messages, choices and popups.
  std::string fault;
  for (const test::ScriptInstruction& in : test::SampleScriptInstructions(Game(""), &fault)) {
    const std::string by = in.file + " at " + std::to_string(in.pc);
    for (const test::ScriptOperandValue& o : in.operands) {
      if (o.kind != 's') continue;
      switch (in.op) {
        case 0x5A:  // RegisterPartyActor, RegisterNpc, OpenMessageMember, SetName: names
        case 0x5B:
        case 0x7D:
        case 0x85:
          plain(by + " name", o.text.c_str(), o.text.size());
          break;
        case 0x86:  // ChangeFaceText, SetNarrationText, AddText, EvAddChoice, the popups
        case 0x87:
        case 0x88:
        case 0x8D:
        case 0xC9:
        case 0xCA:
          tagged(by, o.text);
          break;
        default:
          break;
      }
    }
  }
  EXPECT_EQ(fault, "");
  FreeFonts();
  EXPECT_GT(texts, 500);
  std::string listed;
  for (const std::string& f : faults) listed += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts:\n" << listed;
}

// Each spell, technique and item of the sample says what it is: a description of its own, not one
// line shared by every entry of its table, and each technique a name of words, not "비기" and its
// number in full-width digits; no two techniques read alike.
TEST_F(SampleGame, EachSpellTechniqueAndItemHasADescriptionAndEachTechniqueAName) {
  ASSERT_EQ(LoadCharacterTables(), 1);
  ASSERT_EQ(LoadItemData(), 1);
  ASSERT_EQ(LoadMagicData(), 1);
  std::vector<std::string> faults;
  std::map<std::string, int> descriptions, names;
  for (uint32_t n = 0; n < MagicCount; ++n) {
    const std::string d(MagicTable[n].description, strnlen(MagicTable[n].description, sizeof MagicTable[n].description));
    if (d.size() < 8) faults.push_back("spell " + std::to_string(n) + " has no description");
    ++descriptions["spell:" + d];
  }
  for (uint32_t n = 0; n < TechCount; ++n) {
    const std::string name(TechTable[n].name, strnlen(TechTable[n].name, sizeof TechTable[n].name));
    const std::string d(TechTable[n].description, strnlen(TechTable[n].description, sizeof TechTable[n].description));
    if (d.size() < 8) faults.push_back("technique " + std::to_string(n) + " has no description");
    ++descriptions["technique:" + d];
    bool digits = false;  // a full-width digit among its characters
    for (size_t i = 0; i + 1 < name.size(); i += 2)
      digits = digits || (static_cast<unsigned char>(name[i]) == 0xA3 && static_cast<unsigned char>(name[i + 1]) >= 0xB0 &&
                          static_cast<unsigned char>(name[i + 1]) <= 0xB9);
    if (name.empty() || digits)
      faults.push_back("technique " + std::to_string(n) + " is named by its number: " + Hex(name));
    if (names[name]++) faults.push_back("technique " + std::to_string(n) + " shares its name " + Hex(name));
  }
  for (int id = 1; id < kItemTableSize; ++id) {
    ItemRecord item;
    GetItemData(id, &item);
    if (item.price == -1) continue;
    if (strnlen(item.description, sizeof item.description) < 8)
      faults.push_back("item " + std::to_string(id) + " has no description");
  }
  // A line shared by more than a third of a table stands in for descriptions.
  for (const auto& [d, count] : descriptions) {
    const bool spell = d.rfind("spell:", 0) == 0;
    if (count * 3 > static_cast<int>(spell ? MagicCount : TechCount))
      faults.push_back(std::to_string(count) + " entries share the description " + Hex(d.substr(d.find(':') + 1)));
  }
  std::string listed;
  for (const std::string& f : faults) listed += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << listed;
}

}  // namespace
}  // namespace kt
