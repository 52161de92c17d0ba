/*
 * Drives the whole program as a state machine: each RunGameMode call does one step of the mode
 * held in GameMode. Screen handlers answer with the next mode or with a value that means stay, and
 * other code can switch through SetGameMode. Mode 0 brings the subsystems up through InitGame,
 * mode 12 takes them down through ExitGame, and mode 6 prepares the dungeon before mode 7 runs it.
 * Calls wrapped in STEP are reported by name to an optional trace hook.
 */
#include "game/game_mode.h"

#include "battle/combat_fx.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/tactical_frame.h"
#include "engine/color_cycle.h"
#include "engine/display.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/music_window.h"
#include "engine/shell.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/stream.h"
#include "frontend/opening.h"
#include "frontend/title.h"
#include "frontend/ending.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/items.h"
#include "game/launcher.h"
#include "game/message.h"
#include "game/party.h"
#include "game/save.h"
#include "game/settings.h"
#include "magic/cast_results.h"
#include "maps/dungeon_frame.h"
#include "maps/field_mode.h"
#include "maps/world_map.h"
#include "menus/menus.h"
#include "platform/system.h"
#include "platform/window.h"
#include "techniques/party_tech.h"

namespace kt {

uint32_t GameMode = 0;
void (*GameStepTrace)(const char* call) = nullptr;

namespace {

// The hook may be null, in which case tracing costs only this test.
void TraceStep(const char* call) {
  if (GameStepTrace) GameStepTrace(call);
}

}  // namespace

// Makes a call, naming it to GameStepTrace first.
#define STEP(call) (TraceStep(#call), call)

// In modes 2, 4 and 5 the answer -1 keeps the current mode, and it is tested before the cast
// because GameMode is unsigned.
void RunGameMode() {
  switch (GameMode) {
    case 0:
      STEP(InitGame());
      // Assigned after InitGame returns, so it replaces any mode set during start-up. Mode 13 has
      // no case, so the machine idles there until GameMode is changed from outside.
      GameMode = DebugLaunch == 1 ? 13 : 1;
      break;
    case 1:
      if (STEP(RunOpeningMode()) != 0) GameMode = 2;
      break;
    case 2: {
      int next = STEP(RunTitleMode());
      if (next != -1) GameMode = static_cast<uint32_t>(next);
      break;
    }
    // Spends one call doing nothing but moving on to the field mode.
    case 3:
      GameMode = 4;
      break;
    case 4: {
      int32_t next = STEP(RunFieldMode());
      if (next != -1) GameMode = static_cast<uint32_t>(next);
      break;
    }
    case 5: {
      int next = STEP(RunWorldMapMode());
      if (next != -1) GameMode = static_cast<uint32_t>(next);
      break;
    }
    // The setup has a mode of its own so that it runs once per entry, not on every dungeon frame.
    case 6:
      STEP(ResetForDungeon());
      GameMode = 7;
      break;
    case 7:
      // No answer is read here: the dungeon goes on until something sets GameMode.
      STEP(DungeonFrame());
      break;
    case 11:
      if (STEP(RunEndingMode()) != 0) GameMode = 2;
      break;
    case 12:
      // The subsystems are released while the main window still exists; the window goes last.
      STEP(ExitGame());
      platform::DestroyMainWindow();
      break;
    default:  // 8, 9 and 10 are not used; 13 waits for the launcher
      break;
  }
}

// Takes effect at the next RunGameMode call, and the returned mode lets a caller go back. A
// handler that calls this and then answers with a mode of its own overrides it.
uint32_t SetGameMode(uint32_t mode) {
  uint32_t previous = GameMode;
  GameMode = mode;
  return previous;
}

uint32_t GetGameMode() { return GameMode; }

// MainWindow must exist by now, as sound and the music window are given it. The font system comes
// up before SetupGameFonts loads fonts into it, and the debug dialog opens only after everything
// else is ready.
void InitGame() {
  if (DebugLaunch != 1) platform::SetProcessPriority(platform::Priority::High);
  SettingsBlock.KeyMode = 3;
  ResetFrontEndScenes();
  STEP(InitFontSystem());
  STEP(ClearColorCycles());
  STEP(SPR_InitSpriteSystem(1, "grpdata.pac", 0));
  STEP(ClearMouseRegions());
  STEP(LoadMenuGraphics());
  STEP(LoadCharacterData());
  STEP(ResetItems());
  STEP(InitMonsters());
  STEP(InitMagic());
  STEP(LoadTechCommonAnime());
  STEP(InitMapView());
  STEP(InitMessageSystem());
  STEP(ResetHouseRooms(1));
  STEP(LoadCursorShapes());
  STEP(InitSound(MainWindow));
  STEP(CreateMusicWindow(MainWindow, 0));
  STEP(SetupGameFonts());
  STEP(LoadSettings());
  if (DebugLaunch == 1) STEP(OpenDebugDialog());
}

void ExitGame() {
  STEP(FreeFonts());
  STEP(FreeDungeonMode());
  STEP(FreeMapView());
  STEP(FreePartyGraphics());
  STEP(FreeMonsterSystem());
  STEP(FreeMessageSystem());
  STEP(FreeMenuGraphics());
  STEP(FreeMagic());
  STEP(FreeTechCommonAnime());
  STEP(SPR_FreeSpriteSystem());
  STEP(FreeCursorShapes());
  STEP(ReleaseDisplay());
  STEP(ShutdownInput());
  STEP(DestroyMusicWindow());
  // The stream is stopped, then closed, and only then is sound shut down.
  STEP(StopStream());
  STEP(CloseStream());
  STEP(ShutdownSound());
  // Undoes the raise in InitGame under the same condition, so a debug launch never touches the
  // priority.
  if (DebugLaunch != 1) platform::SetProcessPriority(platform::Priority::Normal);
}

// Map view and monsters were already set up in InitGame; running them again here starts each
// dungeon entry afresh.
void ResetForDungeon() {
  STEP(InitMapView());
  STEP(RefreshFieldPartySprites());
  STEP(RedrawLifeBars());
  STEP(InitMonsters());
  STEP(SetupDungeonMode());
  STEP(LoadBattleGraphics());
}

// Context 0 at 20 dots in white, black, black, black; contexts 1 and 2 at 12 and 16 dots in
// white, red, black, black; flags 6 on all three. White has every channel at its maximum and
// red only the red channel, both through PixelFormat.
void SetupGameFonts() {
  // PixelFormat must be filled in before this. With 5-6-5 pixels, red is 31 << 11 = 0xF800 and
  // white 0xFFFF.
  const uint16_t white = static_cast<uint16_t>((PixelFormat.redMax << PixelFormat.redShift) |
                                               (PixelFormat.greenMax << PixelFormat.greenShift) |
                                               (PixelFormat.blueMax << PixelFormat.blueShift));
  const uint16_t red = static_cast<uint16_t>(PixelFormat.redMax << PixelFormat.redShift);
  // The second value goes to gradientColour, where 0 is black.
  struct {
    int dotSize;
    uint16_t second;
  } const fonts[3] = {{20, 0}, {12, red}, {16, red}};
  for (int context = 0; context < 3; ++context) {
    LoadFont(context, fonts[context].dotSize);
    // Zeroed first, so a field not assigned below is 0 and does not hold stack contents.
    FontContext value = {};
    value.size = fonts[context].dotSize;
    value.colour = white;
    value.gradientColour = fonts[context].second;
    value.shadowColour = 0;
    value.spareColour = 0;
    value.flags = 6;
    SetFontContext(context, value);
  }
}

}  // namespace kt
