// Event scripts "SCR\*.scr": loaded, then blocks 0, 1 and 255 run instruction by instruction,
// the core and the event instructions alike, with waits ended by the clock. A script may loop
// for ever, as the game's own would; each block gets a bounded number of instructions here.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/event_glue.h"
#include "game/script_vm.h"
#include "maps/event_map.h"
#include "platform/headless/headless.h"

namespace {

// Instructions, waits included, that one block may run: a script in an endless loop spends them
// all, so they bound the run's time.
constexpr int kStepsPerBlock = 400;
// Map changes a run may make: each sets up a whole map (a ring of some 290 kB, the sheet and the
// sprites looked for), and a script looping on them would spend the run on that one instruction.
// The block that would make one more ends there.
constexpr int kMapChangesPerRun = 2;
constexpr uint8_t kChangeMapOp = 0x43;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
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
      }
    }
  }
  kt::StopEventScript();
  // A map the script changed to is kept by the game until the next change: released here.
  kt::FreeEventMap();
  kt::fuzz::EndRun();
  return 0;
}
