// Event scripts "SCR\*.scr": loaded, then blocks 0, 1 and 255 run instruction by instruction,
// the core and the event instructions alike, with waits ended by the clock. They run on a live
// field: the game started on the headless display with the sample data set (KT_FUZZ_SAMPLE, which
// fuzz/run.sh points at the one it made), a new game's party on map 63 as its own block 0 sets it
// up. A script that leaves that field (another map, the tactical mode, a torn-down map) has it set
// up again before the next input. A script may loop for ever, as the game's own would; each block
// gets a bounded number of instructions here.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/tactical_frame.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/pack.h"
#include "engine/shell.h"
#include "fuzz/fuzz_support.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/save.h"
#include "game/script_vm.h"
#include "game/transitions.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "menus/menus.h"
#include "platform/headless/headless.h"
#include "platform/window.h"

namespace {

namespace fs = std::filesystem;

// Instructions, waits included, that one block may run: a script in an endless loop spends them
// all, so they bound the run's time.
constexpr int kStepsPerBlock = 400;
// Map changes a run may make: each sets up a whole map (a ring of some 290 kB, the sheet and the
// sprites looked for), and a script looping on them would spend the run on that one instruction.
// The block that would make one more ends there.
constexpr int kMapChangesPerRun = 2;
constexpr uint8_t kChangeMapOp = 0x43;

constexpr int kFieldMap = 63;
constexpr uint32_t kFieldFrameMs = 34;
// Field frames of the set-up: the field's own set-up, then map 63's block 0, which loads the map
// and places its actors before its fade in (left to run on with the scripts).
constexpr int kSetUpFrames = 4;

bool g_fieldUp = false;

// The pack written again with every entry stored unpacked: a map change loads its pictures from
// the packs, and decoding them would take the greater part of the run.
void StorePackUnpacked(const char* pack) {
  const std::string path = kt::fuzz::Folder() + "/" + pack;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  constexpr size_t kHeader = 13, kRecord = 20;
  if (file.size() < kHeader) return;
  const uint32_t count = file[9] | file[10] << 8 | file[11] << 16 | static_cast<uint32_t>(file[12]) << 24;
  std::vector<std::string> names;
  for (size_t i = 0; i < count && kHeader + kRecord * (i + 1) <= file.size(); ++i) {
    const char* name = reinterpret_cast<const char*>(&file[kHeader + kRecord * i]);
    names.emplace_back(name, strnlen(name, 16));
  }
  std::vector<std::vector<uint8_t>> bodies;
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!kt::ReadPackEntry(pack, name.c_str(), &data, &size)) continue;
    kept.push_back(name);
    bodies.emplace_back(data, data + size);
    std::free(data);
  }
  std::vector<kt::fuzz::StoredEntry> entries;
  for (size_t i = 0; i < kept.size(); ++i) entries.push_back({kept[i], bodies[i].data(), bodies[i].size()});
  kt::fuzz::WriteStoredPack(pack, entries);
}

void StartGame() {
  if (const char* sample = std::getenv("KT_FUZZ_SAMPLE"); sample && *sample && fs::is_directory(sample)) {
    std::error_code ec;
    fs::copy(sample, kt::fuzz::Folder(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  }
  for (const char* pack : {"grpdata.pac", "mapdata.pac"}) StorePackUnpacked(pack);
  kt::MainWindow = platform::CreateMainWindow("kt_fuzz", "kt_fuzz", 640, 480);
  kt::ScreenWidth = 640;
  kt::ScreenHeight = 480;
  kt::ScreenDepth = 16;
  kt::FullScreen = 0;
  kt::DebugLaunch = 0;
  kt::SetupDisplay(kt::MainWindow);
  kt::InitInput(23);
  kt::SetGameMode(0);
  kt::RunGameMode();  // the game's own start-up
}

bool FieldIsLive() {
  return g_fieldUp && kt::GetGameMode() == 4 && kt::CurrentEventMap == kFieldMap && kt::EventMap.chips &&
         !kt::IsEventBattle();
}

// A new game's party, then the field frames of map 63 until its block 0 has set the map up; the
// map's own script is stopped there.
void SetUpField() {
  if (g_fieldUp) kt::EndFieldMode();
  kt::SetEventBattle(0);
  kt::ClearParty();
  kt::ResetGameState();
  kt::AddCharacter(0, 1);
  kt::JoinFieldParty(kt::FindRosterSlot(0));
  kt::RedrawLifeBars();
  kt::SetGameMode(4);
  kt::SetFieldModeState(0);
  // After the first set-up its frames are not drawn (the scripts run on the field's state, which
  // no drawing changes): the frame's draw counter stays below the frame skip's divisor.
  static bool drawnOnce = false;
  for (int f = 0; f < kSetUpFrames && kt::GetGameMode() == 4; ++f) {
    platform::headless::AdvanceTime(kFieldFrameMs);
    if (drawnOnce) kt::FieldPacing.drawCounter = 0;
    kt::RunGameMode();
  }
  drawnOnce = true;
  kt::StopEventScript();
  kt::FieldState.FieldExitFlag = 0;
  g_fieldUp = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  static bool started = (StartGame(), true);
  (void)started;
  if (!FieldIsLive()) SetUpField();
  kt::FieldState.FieldExitFlag = 0;  // a request of the last input, which nothing here acts on

  // A header size past the file reads as zeros there: a few kilobytes of them show it.
  std::vector<uint8_t> file(data, data + size);
  kt::fuzz::CapClaim(file.data(), file.size(), 4, static_cast<uint32_t>(size + 4096),
                     kt::kScriptHeaderSize + kt::kScriptMaxCode);
  kt::fuzz::WriteGameFile("SCR/f.scr", file.data(), file.size());
  kt::ScriptContext& script = kt::EventScript;
  if (kt::LoadScript("SCR\\f.scr", &script)) {
    int mapChanges = 0;
    for (int block : {0, 1, 255}) {
      if (script.state != kt::kScriptIdle && script.state != kt::kScriptChained) kt::EndScript(&script);
      if (!kt::StartScriptBlock(&script, block)) continue;
      for (int step = 0;
           step < kStepsPerBlock && script.state != kt::kScriptIdle && script.state != kt::kScriptChained; ++step) {
        kt::CurrentScript = &script;
        kt::CurrentScriptCode = script.code;
        if (script.state == kt::kScriptRunning) {
          if (script.pc < script.codeSize && script.code[script.pc] == kChangeMapOp && ++mapChanges > kMapChangesPerRun)
            break;
          kt::ExecScriptOp();
        } else if (script.state == kt::kScriptWaitFrames) {
          kt::TickFrameWait();
        } else if (script.state == kt::kScriptWaitMs) {
          platform::headless::AdvanceTime(50);
          kt::TickTimeWait();
        } else {
          break;
        }
        // A scripted battle has no monsters to fight: it ends as the tactical mode ends one whose
        // last monster fell, and the battle command's next poll takes the map back.
        if (kt::IsEventBattle()) kt::ResetMapActors();
      }
    }
  }
  kt::StopEventScript();
  kt::fuzz::EndRun();
  return 0;
}
