#include "game/event_glue.h"

#include <cstdio>

#include "engine/shell.h"
#include "engine/utils.h"
#include "platform/system.h"

namespace kt {

ScriptContext EventScript = {};
int32_t CurrentEventMap = 0;

int TickScript() {
  int state = RunScript(&EventScript);
  return state == kScriptChained ? kScriptIdle : state;
}

void StartEvent(int block) { StartScriptBlock(&EventScript, block); }

void LoadNamedScript(const char* name) {
  StopEventScript();
  if (!platform::IsSafeComponent(name)) {
    DebugPrintWnd(MainWindow, "FileOpenError[SCR\\%s.scr]", name ? name : "");
    return;
  }
  char path[272];
  std::snprintf(path, sizeof path, "SCR\\%s.scr", name);
  LoadScript(path, &EventScript);
  StartEvent(0);
}

void StopEventScript() { FreeScript(&EventScript); }

void ChangeEventMap(int map) { CurrentEventMap = map; }

}  // namespace kt
