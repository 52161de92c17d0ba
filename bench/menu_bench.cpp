// Menu frames beside a memcpy of 640x480 pixels: the item menu's list page redrawn and composed
// into the frozen picture after a scroll (marks, names, counts and the framed panel of 24
// entries), and the spell menu's first shown frame (the list and the description painted, the
// two half-translucent panels put into the frozen picture, the menu drawn onto the back buffer);
// a status-page opening frame (the character window and the three lower windows slid, blended
// and keyed onto the back buffer), a party-menu opening frame (eight cards sliding in) and an
// equipment candidate move (the preview, the description and the list redrawn and composed).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "battle/party_turns.h"
#include "engine/blit16.h"
#include "engine/digit_font.h"
#include "engine/display.h"
#include "engine/font.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/settings.h"
#include "magic/magic_data.h"
#include "menus/cast_menus.h"
#include "menus/equip_page.h"
#include "menus/item_menu.h"
#include "menus/menu_window.h"
#include "menus/panel_draw.h"
#include "menus/party_menu.h"
#include "menus/status_page.h"
#include "menus/tab_set.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/item_writer.h"
#include "tests/support/menu_pictures.h"
#include "tests/support/pack_writer.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;

void Write(const std::string& path, const kt::test::Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Menus {
  kt::Surface* surface = nullptr;

  Menus() {
    char name[] = "/tmp/kt_menu_bench_XXXXXX";
    const std::string folder = mkdtemp(name);
    kt::test::PackWriter pack;
    pack.AddEntry("grp004.bmp", kt::test::PanelMenuSheetBmp());
    pack.AddEntry("itmmrk.bmp", kt::test::ItemMarksBmp());
    pack.AddEntry("menumark.bmp", kt::test::MenuMarksBmp());
    pack.AddEntry("cons.bmp", kt::test::ClassPlatesBmp());
    Write(folder + "/grpdata.pac", pack.Build());
    platform::SelectBackend(platform::Backend::Headless);
    platform::headless::Reset();
    platform::SetGameFolder(folder);
    kt::SetupDisplay(nullptr);
    surface = kt::BackBuffer;
    kt::InitFontSystem();
    kt::LoadFont(0, 20);
    kt::LoadDigitFont();
    kt::LoadPackImage("grpdata.pac", "grp004.bmp", &kt::MenuSheet);
    kt::LoadPackImage("grpdata.pac", "itmmrk.bmp", &kt::ItemMarkPicture);
    kt::LoadPackImage("grpdata.pac", "menumark.bmp", &kt::MenuMarkPicture);
    kt::LoadPackImage("grpdata.pac", "cons.bmp", &kt::ConsPicture);
    kt::SettingsBlock = {};
    std::vector<kt::test::ItemRow> rows(40);
    for (size_t i = 1; i < rows.size(); ++i) {
      rows[i].name = "물건이름여덟글자";
      rows[i].type = 1 + i % 22;
      rows[i].equipMask = 0xFF;
      rows[i].description = "한　줄　설명．";
    }
    const kt::test::Bytes file = kt::test::ItemTableFile(rows);
    kt::LoadItemDataFromMemory(file.data(), static_cast<uint32_t>(file.size()));
    for (int i = 0; i < 40; ++i) kt::ItemBag[0].stacks[i] = {0, 1 + i % 39, 1 + i};
    kt::ItemBag[0].used = 40;
    kt::AllocBuffer16(&kt::fg_buf[0], kScreenW, kScreenH, kt::MenuKeyColour());
    kt::AllocBuffer16(&kt::fg_buf[1], kScreenW, kScreenH, kt::MenuKeyColour());
    kt::MenuWindow[kt::kItemMenu].open = 1;
    kt::MenuWindow[kt::kItemMenu].STATE = kt::kItemList;
    // The spell menu of a member with twelve spells.
    kt::SetGameMode(7);
    kt::CharacterTable[0].present = 1;
    kt::CharacterTable[0].stats.sp = kt::CharacterTable[0].stats.maxSp = 50;
    kt::Roster[0] = {1, 0, 0};
    kt::FieldParty[0] = {1, 0, 0};
    kt::ActingMember = 0;
    for (int s = 0; s < 12; ++s) {
      std::snprintf(kt::MagicTable[s].name, sizeof kt::MagicTable[s].name, "%s", "불꽃의　주문");
      kt::MagicTable[s].spCost = static_cast<int16_t>(4 * s);
      kt::MagicTable[s].targetType = 1;
      std::snprintf(kt::MagicTable[s].description, sizeof kt::MagicTable[s].description, "%s",
                    "적　한　명에게　불꽃을　던진다．　불에　약한　적에게는　효과가　크다．");
      kt::MagicLearnTable[0][s].flags = kt::kLearned | kt::kLearnable;
    }
    kt::MagicCount = 12;
  }
};

Menus& Shared() {
  static Menus menus;
  return menus;
}

void BM_Memcpy640x480(benchmark::State& state) {
  std::vector<uint16_t> a(kScreenW * kScreenH, 1), b(kScreenW * kScreenH, 2);
  for (auto _ : state) {
    std::memcpy(a.data(), b.data(), a.size() * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy640x480);

void BM_ItemListPageAfterAScroll(benchmark::State& state) {
  Shared();
  kt::MenuWindowRecord& r = kt::MenuWindow[kt::kItemMenu];
  int scroll = 0;
  for (auto _ : state) {
    r.PRM4 = static_cast<int16_t>(scroll);
    scroll = 1 - scroll;
    kt::DrawItemList(1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ItemListPageAfterAScroll)->Unit(benchmark::kMicrosecond);

void BM_SpellMenuFirstShownFrame(benchmark::State& state) {
  Menus& m = Shared();
  kt::MenuStack = kt::kMenuStackStart;
  kt::MenuStack.current = kt::kActionRingMenu;
  kt::MenuStack.depth = 0;
  kt::MenuStack.stack[0] = kt::kCommandRingMenu;
  kt::OpenMenu(kt::kSpellCastMenu);
  for (int f = 0; f < 9; ++f) kt::UpdateMagicMenuFade();
  kt::MenuWindowRecord& r = kt::MenuWindow[kt::kSpellCastMenu];
  for (auto _ : state) {
    r.STATE = kt::kCastMenuFirstDraw;
    kt::MenuCapture.state = 2;
    kt::UpdateMagicMenuFade();
    kt::DrawMagicMenu(m.surface);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SpellMenuFirstShownFrame)->Unit(benchmark::kMicrosecond);

// The character pages' state: the member in roster slot 0 of the party menu's cursor.
void PagesReady() {
  Shared();
  kt::MenuStack = kt::kMenuStackStart;
  kt::MenuWindow[kt::kPartyMenu] = {};
  kt::MenuWindow[kt::kStatusMenu] = {};
  kt::CharacterTable[0].stats.maxHp = kt::CharacterTable[0].stats.hp = 80;
}

void BM_StatusPageOpeningFrame(benchmark::State& state) {
  Menus& m = Shared();
  PagesReady();
  kt::MenuWindowRecord& r = kt::MenuWindow[kt::kStatusMenu];
  r.open = 1;
  r.PRM5 = 1;
  kt::UpdateStatusMenu();  // the first frame paints the windows
  r.PRM2 = 576;  // the windows almost in place
  for (auto _ : state) {
    kt::DrawStatusMenu(m.surface);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StatusPageOpeningFrame)->Unit(benchmark::kMicrosecond);

void BM_PartyMenuOpeningFrame(benchmark::State& state) {
  Menus& m = Shared();
  PagesReady();
  for (int r = 0; r < kt::kRosterSlots; ++r) {
    kt::CharacterTable[r].present = 1;
    kt::CharacterTable[r].stats.maxHp = kt::CharacterTable[r].stats.hp = 50;
    kt::Roster[r] = {1, static_cast<uint32_t>(r), r < 3 ? r : -1};
  }
  kt::RenderPartyCards(0);
  kt::MenuWindowRecord& p = kt::MenuWindow[kt::kPartyMenu];
  p.open = 1;
  p.PRM2 = 432;
  for (auto _ : state) {
    kt::DrawPartyMenu(m.surface);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PartyMenuOpeningFrame)->Unit(benchmark::kMicrosecond);

void BM_EquipCandidateMove(benchmark::State& state) {
  PagesReady();
  kt::AllocTabSetBuffers();
  kt::MenuWindowRecord& e = kt::MenuWindow[kt::kEquipPageMenu];
  e = {};
  e.open = 1;
  kt::UpdateEquipPage();  // the first frame allocates and paints the windows
  e.shown = 1;
  e.STATE = 1;
  kt::CharacterTable[0].equipment[0] = -1;
  int row = 0;
  for (auto _ : state) {
    e.PRM4 = static_cast<int16_t>(row);
    row = 1 - row;
    e.PRM5 = 1;
    kt::DrawEquipSlots(1);
    kt::DrawItemDescription(1);
    e.PRM5 = 0;
    kt::DrawEquipList(1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EquipCandidateMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
