// Facility frames at the town inn, each drawn whole into a work surface beside a memcpy of the
// 576x448 view: a running-step frame with panels 0-7 fading in over the darkened map, the
// repaint of the slot list (every open panel painted again: nine slot titles, the line, a
// party of eight with their points, the play time, the selection frame), and the background
// grab with the eight panel pictures built from it; and the equipment shop's buy list with the
// comparison of eight members painted every frame; the class change's choice page and the
// carpenter's floor plan.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/digit_font.h"
#include "engine/display.h"
#include "engine/font.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/house.h"
#include "game/characters.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/party.h"
#include "game/message.h"
#include "game/save.h"
#include "game/settings.h"
#include "maps/field_mode.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/item_writer.h"
#include "tests/support/pack_writer.h"

namespace {

std::vector<kt::test::Rgb> Palette() {
  std::vector<kt::test::Rgb> p(256);
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13), static_cast<uint8_t>(255 - i)};
  return p;
}

kt::test::Bytes Picture(int w, int h, int seed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels[static_cast<size_t>(y) * w + x] = (x + 2 * y) % 7 == 0 ? 0 : static_cast<uint8_t>(1 + (seed + x * 5 + y) % 250);
  return kt::test::MakeBmp8(w, h, pixels, Palette());
}

void Write(const std::string& path, const kt::test::Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Inn {
  std::string folder;
  kt::Surface* surface = nullptr;

  Inn() {
    char name[] = "/tmp/kt_facility_bench_XXXXXX";
    folder = mkdtemp(name);
    kt::test::PackWriter pack;
    pack.AddEntry("shop00c.bmp", Picture(420, 288, 3)).AddEntry("win.bmp", Picture(24, 24, 9));
    pack.AddEntry("Hdigit.bmp", Picture(300, 32, 11));
    for (int c = 0; c < 8; ++c) pack.AddEntry("load0" + std::to_string(c) + ".bmp", Picture(160, 40, 20 + c));
    pack.AddEntry("cons.bmp", Picture(400, 400, 31)).AddEntry("shop60c0.bmp", Picture(54, 100, 33));
    pack.AddEntry("shop60c2.bmp", Picture(232, 10, 35)).AddEntry("face000.bmp", Picture(96, 96, 37));
    pack.AddEntry("home2.bmp", Picture(500, 224, 39)).AddEntry("home4.bmp", Picture(144, 192, 41));
    pack.AddEntry("face140.bmp", Picture(96, 96, 43));
    Write(folder + "/grpdata.pac", pack.Build());
    platform::SelectBackend(platform::Backend::Headless);
    platform::headless::Reset();
    platform::SetGameFolder(folder);
    kt::SetupDisplay(nullptr);
    surface = kt::SystemWorkSurface ? kt::SystemWorkSurface : kt::BackBuffer;
    kt::InitFontSystem();
    kt::InitMessageSystem();
    kt::LoadWindowSkin();
    kt::LoadDigitFont();
    kt::SettingsBlock = {};
    Slots();
    Open();
  }
  ~Inn() {
    kt::ResetFacility();
    kt::FreeDigitFont();
    kt::FreeWindowSkin();
    kt::FreeMessageSystem();
    kt::FreeFonts();
    kt::ReleaseDisplay();
    std::filesystem::remove_all(folder);
  }

  // The town inn opened over a busy map, its panels laid out at the first draw.
  void Open() {
    kt::ResetFacility();
    kt::StartFacility(3, 0);
    kt::OpenFacility();
    Map();
    kt::Facility.step = 1;
    kt::DrawFacility(surface);
  }
  // Nine used slots, each with a party of eight whose points show every colour.
  static void Slots() {
    for (int s = 0; s <= kt::kSaveSlotCount; ++s) {
      kt::SaveHeader& h = kt::SaveHeaderTable[s];
      h = {};
      h.used = 2;
      h.chapter = static_cast<uint8_t>(1 + s % 3);
      h.map = 63;
      for (int k = 0; k < 8; ++k) {
        h.characters[k] = static_cast<uint8_t>(k);
        h.levels[k] = static_cast<uint8_t>(10 + s + k);
        h.maxHp[k] = 250;
        h.maxSp[k] = 120;
        h.hp[k] = static_cast<uint16_t>(k % 4 == 0 ? 250 : k % 4 == 1 ? 0 : k % 4 == 2 ? 40 : 180);
        h.sp[k] = static_cast<uint16_t>(120 - 10 * k);
      }
      h.playTime = 3723000u + 61000u * static_cast<uint32_t>(s);
    }
  }
  void Map() {
    kt::SurfaceDesc d;
    if (kt::LockSurface(surface, &d) != 0) return;
    auto* pixels = static_cast<uint16_t*>(d.lpSurface);
    for (uint32_t y = 0; y < d.dwHeight; ++y)
      for (uint32_t x = 0; x < d.dwWidth; ++x) pixels[y * (d.lPitch / 2) + x] = static_cast<uint16_t>(x * 31 + y * 7);
    kt::UnlockSurface(surface);
  }
};

Inn& World() {
  static Inn inn;
  return inn;
}

// Step 4: panels 0-7 each between 1 and 7 of their 8 opening frames.
void BM_FacilityPanelsFadingIn(benchmark::State& state) {
  Inn& inn = World();
  kt::FacilityRecord& f = kt::Facility;
  f.step = 4;
  int k = 0;
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      f.panel[i].state = 1;
      f.panel[i].openCount = static_cast<int16_t>(1 + (k + i) % 7);
    }
    kt::DrawFacility(inn.surface);
    ++k;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FacilityPanelsFadingIn)->Unit(benchmark::kMicrosecond);

void OpenPanels(int page) {
  kt::FacilityRecord& f = kt::Facility;
  f.step = 5;
  f.page = static_cast<int16_t>(page);
  f.stepFrames = 10;
  f.pageFrames = 10;
  f.cursor[2] = 4;
  // The town inn's slot list: the gold stays, the menu has closed.
  for (int i = 0; i < 8; ++i) f.panel[i].state = 3;
  f.panel[3].state = 0;
}

// Step 5 of the slot list with every open panel painted again, the party and play-time panels
// marked as the list marks them each frame.
void BM_FacilitySaveListRepaint(benchmark::State& state) {
  Inn& inn = World();
  OpenPanels(2);
  for (auto _ : state) {
    kt::Facility.repaint = 1;
    kt::Facility.panel[6].state = 4;
    kt::Facility.panel[7].state = 4;
    kt::DrawFacility(inn.surface);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FacilitySaveListRepaint)->Unit(benchmark::kMicrosecond);

// The first draw: the darkened grab and the eight panel pictures built from it.
void BM_FacilityGrabAndPanelPictures(benchmark::State& state) {
  Inn& inn = World();
  for (auto _ : state) {
    kt::Facility.grabBackground = 1;
    kt::Facility.step = 1;
    kt::DrawFacility(inn.surface);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FacilityGrabAndPanelPictures)->Unit(benchmark::kMicrosecond);

// The town weapon shop's buy list at chapter 20: the list's row under the cursor, the
// comparison of eight members (panel 6, marked every frame as the list marks it) and the rest
// as they stand.
void BM_EquipShopBuyList(benchmark::State& state) {
  Inn& inn = World();
  std::vector<kt::test::ItemRow> rows(451);
  for (size_t i = 1; i < rows.size(); ++i) {
    rows[i].name = "검";
    rows[i].type = 6 + i % 16;
    rows[i].price = static_cast<int32_t>(i);
    rows[i].attack = static_cast<int16_t>(i % 40);
    rows[i].defence2 = static_cast<int16_t>(i % 7);
    rows[i].equipMask = 0xFE;
  }
  const kt::test::Bytes file = kt::test::ItemTableFile(rows);
  kt::LoadItemDataFromMemory(file.data(), static_cast<uint32_t>(file.size()));
  kt::ClearParty();
  for (int c = 0; c < 8; ++c) {
    kt::CharacterTable[c] = {};
    kt::CharacterTable[c].present = 1;
    kt::CharacterTable[c].stats.level = 20;
    for (int16_t& e : kt::CharacterTable[c].equipment) e = static_cast<int16_t>(170 + c);
    kt::Roster[c] = {1, static_cast<uint32_t>(c), -1};
  }
  kt::ScenarioVars[0] = 20;
  kt::SetMoney(5000);
  kt::ResetFacility();
  kt::StartFacility(1, 0);
  kt::OpenFacility();
  kt::Facility.grabBackground = 0;
  OpenPanels(1);
  kt::Facility.panel[3].state = 0;
  kt::Facility.list[0].row = 2;
  for (auto _ : state) {
    kt::Facility.panel[6].state = 4;
    kt::DrawFacility(inn.surface);
    benchmark::ClobberMemory();
  }
  kt::ResetFacility();
  kt::ClearParty();
  kt::ResetItems();
}
BENCHMARK(BM_EquipShopBuyList)->Unit(benchmark::kMicrosecond);

// The class change's choice page: panels 5 and 6 painted each frame (five class rows with their
// plates and stars, the statistics), then the backdrop with its palette step, the face and the
// current class on the screen.
void BM_ClassChangeChoices(benchmark::State& state) {
  Inn& inn = World();
  kt::ClearParty();
  kt::CharacterRecord& r = kt::CharacterTable[0];
  r = {};
  r.present = 1;
  r.stats.maxHp = r.stats.hp = 300;
  for (int s = 0; s < kt::kClassSlotCount; ++s) r.classSlots[s] = {static_cast<uint8_t>(s + 1), 9, 0};
  kt::Roster[0] = {1, 0, -1};
  kt::ResetFacility();
  kt::StartFacility(6, 0);
  kt::OpenFacility();
  inn.Map();
  kt::Facility.step = 1;
  kt::DrawFacility(inn.surface);
  OpenPanels(1);
  kt::Facility.panel[3].state = 0;
  kt::Facility.cursor[0] = 0;
  kt::Facility.cursor[1] = 2;
  kt::LoadPackImage("grpdata.pac", "face000.bmp", &kt::Facility.memberFace);
  for (auto _ : state) {
    kt::Facility.panel[5].state = 4;
    kt::Facility.panel[6].state = 4;
    kt::DrawFacility(inn.surface);
    benchmark::ClobberMemory();
  }
  kt::ResetFacility();
  kt::ClearParty();
  inn.Open();
}
BENCHMARK(BM_ClassChangeChoices)->Unit(benchmark::kMicrosecond);

// The carpenter's room choice on a level-2 house: the plan with its five rooms (two built), the
// room under the cursor pulsing, the plates, over the work picture.
void BM_HouseFloorPlan(benchmark::State& state) {
  Inn& inn = World();
  kt::ResetHouseRooms(1);
  kt::HouseRooms.houseLevel = 2;
  kt::HouseRooms.rooms[3] = {6, 2};
  kt::ResetFacility();
  kt::StartFacility(7, 0);
  kt::OpenFacility();
  inn.Map();
  kt::Facility.step = 1;
  kt::DrawFacility(inn.surface);
  OpenPanels(4);
  kt::Facility.panel[3].state = 0;
  kt::Facility.cursor[2] = 3;
  for (auto _ : state) {
    ++kt::FieldState.frameCounter;
    kt::DrawFacility(inn.surface);
    benchmark::ClobberMemory();
  }
  kt::ResetFacility();
  kt::ResetHouseRooms(1);
  inn.Open();
}
BENCHMARK(BM_HouseFloorPlan)->Unit(benchmark::kMicrosecond);

void BM_MemcpyView(benchmark::State& state) {
  std::vector<uint16_t> a(576 * 448, 1), b(576 * 448, 2);
  for (auto _ : state) {
    std::memcpy(a.data(), b.data(), a.size() * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyView)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
