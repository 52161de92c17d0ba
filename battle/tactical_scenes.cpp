/*
 * Runs scene sequences that last many ticks and draws what goes over the map with them. The longer
 * handlers do one tick's work per call and keep their progress in static records, which return to
 * their start values at the end so that the sequence can run again. The last tick sets a scene
 * state, leaves the dungeon, or reloads the game data and asks for a transition. A death in the
 * countdown event can lead to the game over, which in turn clears up an event left open. The debug
 * part keeps a stack of text panels switched by keys.
 */
#include "battle/tactical_scenes.h"

#include "battle/combat_fx.h"
#include "battle/popups.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/blit_surface.h"
#include "engine/mouse.h"
#include "engine/input.h"
#include "engine/shell.h"
#include "engine/anime.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "frontend/coins_race.h"
#include "frontend/facility.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/ev_game_commands.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "game/status.h"
#include "game/transitions.h"
#include "magic/cast_results.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "menus/menus.h"
#include "platform/input.h"
#include "techniques/party_tech.h"

namespace kt {

ImageRecord GameOverPicture = {};
// Used panels fill the array from the front in the order of their y. DebugPanelOfKind holds a
// panel's slot plus one, 0 when closed, and DebugPanelNextY is where the next panel goes.
DebugPanelRecord DebugPanels[kDebugPanels] = {};
int32_t DebugPanelNextY = 32;
int32_t DebugPanelOfKind[4] = {};

namespace {

constexpr int kCountdownStatus = 900;
constexpr int kCountdownVictimValue = 15;
constexpr int kMarkSize = 24;
constexpr int kPanelHeight[4] = {80, 56, 72, 40};

struct {
  uint32_t stage;
  int32_t step;
} Leave = {};

// Stage 0 fades, 1 waits for a button and 3 cleans up; count is the tick within the fade.
struct {
  uint32_t stage;
  int32_t count;
  int32_t tint[3];
} Ending = {0, 0, {100, 100, 100}};

int32_t TitleStep = 0;

// The countdown event: its step and the frame within it (raised before use), the step asked for
// the next tick, and the roster slot of its victim.
struct CountdownEventState {
  int32_t step;
  int32_t frame;
  uint32_t changeRequested;
  int32_t requestedStep;
  int32_t victim;
};
// The first call finds a change requested, enters step 0 and raises the frame from -1 to 0.
// GameOver takes a frame of 0 or more as an event in progress.
constexpr CountdownEventState kCountdownIdle = {0, -1, 1, 0, -1};
CountdownEventState Countdown = kCountdownIdle;

uint32_t DebugKeyLatch[4] = {};

// The whole game data freed and loaded again, as after game over and the return to the title.
void RebuildGameData() {
  FreeDungeonMode();
  FreeTechCommonAnime();
  FreeMonsterSystem();
  FreeMagic();
  FreePartyGraphics();
  FreeMenuGraphics();
  FreeBattleGraphics();
  FreeMapView();
  ResetItems();
  LoadTechCommonAnime();
  InitMagic();
  LoadCharacterData();
  ResetItems();
  InitMonsters();
  LoadMenuGraphics();
  LoadBattleGraphics();
  InitMapView();
}

void SetAllTint(int v) { SetScreenTint(v, v, v); }

// The walking-party slot whose member's countdown has run out, -1 none.
int FindCountdownVictim() {
  for (int s = 0; s < kFieldSlots; ++s) {
    const FieldPartySlot& f = FieldParty[s];
    if (!f.active || f.character >= static_cast<uint32_t>(kCharacterCount)) continue;
    if (GetStatus(kWhoCharacter, static_cast<int>(f.character), kCountdownStatus) == kCountdownVictimValue) return s;
  }
  return -1;
}

// The event's animation has played out: also when it is gone or has nothing to play.
bool CountdownAnimeDone() {
  return IsSpriteAnimeDone(kCountdownSprite) || SPR_GetAnimeCommandCount(kCountdownAnimeSlot, kCountdownAnime) <= 0;
}

// The event's sprite and data freed and its state back to the start.
void EndCountdownEvent() {
  SPR_DeleteSpriteAnime(kCountdownSprite);
  SPR_FreeMsa(kCountdownAnimeSlot, 0);
  Countdown = kCountdownIdle;
}

// Takes effect at the top of the next RunSpecialEvent call; the current tick finishes in the old
// step.
void RequestCountdownStep(int step) {
  Countdown.changeRequested = 1;
  Countdown.requestedStep = step;
}

}  // namespace

void LeaveDungeonScene() {
  if (Leave.stage == 0) {
    SaveScreenTintBase();
    SetAllTint(100);
    Leave.stage = 1;
    Leave.step = 0;
  }
  // The tint runs 100, 92 and so on down to 4 in the 13th call, where the raised step gives 100 -
  // 104 = -4 and the dungeon is left in that same call.
  SetAllTint(100 - 8 * Leave.step);
  ++Leave.step;
  if (100 - 8 * Leave.step < 0) {
    Leave = {};
    SetAllTint(0);
    LeaveDungeon();
  }
}

void RunFacilityScene() {
  if (RunFacility() != 0) {
    FreeWindowSkin();
    SetSceneState(0);
  }
  UpdateFade();
}

void StartMonsterRace() {
  MonsterRaceFlag = 1;
  RaceRoundCount = 0;
  // EndMonsterRace passes this value on as it stands, so -1 reports a race without a winner.
  RaceWinnerMonster = -1;
  TacticalScene = 0;
  SetMonsterAllied(-1, 1);
  SetDisplayMode(0);
}

void EndMonsterRace() {
  SetRaceWinner(RaceWinnerMonster);
  SetRaceRunning(0);
  ResetMapActors();
}

void GameOver() {
  if (Ending.stage == 0) {
    if (Ending.count == 0) {
      // A countdown event cut short by the wipe leaves nothing behind.
      if (Countdown.frame >= 0) EndCountdownEvent();
      // The fade starts from the present tint, so a screen already darkened does not flash bright.
      GetScreenTint(&Ending.tint[0], &Ending.tint[1], &Ending.tint[2]);
      ToggleLifeBars();
      SelectCursorShape(17);
      if (!LoadPackImage("grpdata.pac", "gameover.bmp", &GameOverPicture))
        ErrorPrint("the game-over picture (gameover.bmp) is missing\n");
    }
    for (int32_t& c : Ending.tint) c = c > 4 ? c - 4 : 0;
    SetScreenTint(Ending.tint[0], Ending.tint[1], Ending.tint[2]);
    // Both conditions must hold. A tint of 100 loses 4 a tick and is black after 25 ticks, but
    // count is 33 only in the 34th, so the picture waits until then; a tint above 132 takes longer
    // and delays it further.
    if (Ending.count >= 33 && Ending.tint[0] == 0 && Ending.tint[1] == 0 && Ending.tint[2] == 0) {
      Ending.stage = 1;
      Ending.count = 0;
      SetDisplayMode(99);
    } else {
      ++Ending.count;
    }
    return;
  }
  if (Ending.stage == 1) {
    if (TacticalPressed->field[InputButton(1)] || GetMouseButton(2) || GetMouseButton(1)) Ending.stage = 3;
    return;
  }
  Ending = {0, 0, {100, 100, 100}};
  FreeImage(&GameOverPicture);
  SetDisplayMode(-1);
  // A lost event battle goes back to scene state 0 with the game data kept; otherwise the data is
  // reloaded and the game mode changes.
  if (IsEventBattle()) {
    ResetMapActors();
    SetSceneState(0);
    return;
  }
  RebuildGameData();
  RequestTransition(3, 0, 0, 0, 0, 0);
  SetGameMode(2);
}

void ReturnToTitle() {
  ++TitleStep;
  // Calls 1 to 9 set tints from 90 down to 10; the tenth goes black and does the reload. The
  // cursor shapes freed in the first call are loaded again there.
  if (TitleStep < 10) {
    if (TitleStep == 1) {
      SetLifeBarsVisible(0);
      FreeCursorShapes();
    }
    const int v = 100 - 10 * TitleStep;
    SetAllTint(v > 0 ? v : 0);
    return;
  }
  SetAllTint(0);
  SetDisplayMode(-1);
  TitlePromptLatch = -1;
  TitleStep = 0;
  SetSceneState(0);
  StopAllSeChannels();
  RebuildGameData();
  LoadCursorShapes();
  RequestTransition(3, 0, 0, 0, 0, 0);
  SetGameMode(2);
}

void RunSpecialEvent() {
  CountdownEventState& e = Countdown;
  if (e.changeRequested) {
    e.step = e.requestedStep;
    e.frame = -1;
    e.changeRequested = 0;
  }
  // A step change puts -1 here first, so a step sees frame 0 once on entry, and its one-time work
  // hangs on that frame.
  const int f = ++e.frame;
  switch (e.step) {
    case 0:
      if (f == 0) {
        // Nobody's countdown has run out (a status from a script or a save): nothing to show.
        if (FindCountdownVictim() < 0) {
          ErrorPrint("countdown event without a member at its end\n");
          Countdown = kCountdownIdle;
          SetSceneState(0);
          return;
        }
        if (!SPR_LoadMsa("grpdata.pac", "mnst1372.msa", kCountdownAnimeSlot, kCountdownFirstGraphic,
                         kCountdownGraphicEnd))
          ErrorPrint("the countdown animation (mnst1372.msa) is missing\n");
      }
      if (f < 16) SetAllTint(100 - 4 * f);
      if (f == 16) RequestCountdownStep(1);
      break;
    case 1:
      if (f == 0) {
        const int s = FindCountdownVictim();
        if (s < 0) {
          // Gone meanwhile: the screen comes back without a victim.
          e.victim = -1;
          RequestCountdownStep(2);
          break;
        }
        const int c = static_cast<int>(FieldParty[s].character);
        int x = 0, y = 0;
        GetCharScreenPos(c, &x, &y);
        SPR_SetSpriteAnime2(kCountdownSprite, x, y, 0, kCountdownAnimeSlot, kCountdownAnime);
        SPR_SetSpriteAnimeLayer(kCountdownSprite, 255);
        SPR_SetSpriteAnimeFlags(kCountdownSprite, kEndDelete);
        // Clearing the status removes the mark and keeps this member from being found again. The
        // roster slot is therefore stored now for step 2, which could no longer look it up.
        SetStatus(kWhoCharacter, c, kCountdownStatus, 0, 0);
        e.victim = static_cast<int32_t>(FieldParty[s].rosterSlot);
        PlaySe("168");
      }
      // Tested from frame 0 on, so an animation with nothing to play leads on to step 2 instead of
      // stalling the event.
      if (CountdownAnimeDone()) RequestCountdownStep(2);
      break;
    case 2:
      if (f == 0 && e.victim >= 0) {
        ResetDefeats();
        SetDefeatRecording(0);
        DamagePartyMember(e.victim, -1, -1, 4, -1, 1);
        EnableDefeats(1);
      }
      UpdateDefeatsNoReward();
      // Must come before the frame 16 branch, whose state 0 would overwrite the game over.
      if (GetSceneState() == 30) {
        // The victim was the last one standing: the game over goes on without the event.
        EndCountdownEvent();
        return;
      }
      // Frames 0 to 15 brighten from 36 to 96, and frame 16 ends the event.
      if (f < 16) SetAllTint(36 + 4 * f);
      if (f >= 16) {
        EndCountdownEvent();
        SetSceneState(0);
      }
      break;
    default:
      ErrorPrint("countdown event in step %d\n", e.step);
      EndCountdownEvent();
      SetSceneState(0);
      break;
  }
}

void DrawCountdownMarks(Surface* surface) {
  if (IsTechRunning() || GetCastState() != 0 || GetCurrentMenu() != -1) return;
  if (!StatusMarkPicture.pixels) return;
  const int frames = StatusMarkPicture.width / kMarkSize;
  for (const FieldPartySlot& f : FieldParty) {
    if (!f.active || f.character >= static_cast<uint32_t>(kCharacterCount)) continue;
    const int v = GetStatus(kWhoCharacter, static_cast<int>(f.character), kCountdownStatus);
    if (v == 0) continue;
    // Value 15 uses the first frame; 17 gives frame 2, read from x = 48. Values without a frame
    // are reported and skipped, which keeps the blit inside the picture.
    const int frame = v - 15;
    if (frame < 0 || frame >= frames || StatusMarkPicture.height < kMarkSize) {
      ErrorPrint("countdown value %d has no mark\n", v);
      continue;
    }
    int x = 0, y = 0;
    GetCharScreenPos(static_cast<int>(f.character), &x, &y);
    SurfBlitIndexed(surface, x - 12, y - 80, kMarkSize, kMarkSize, StatusMarkPicture.pixels, kMarkSize * frame, 0,
                    StatusMarkPicture.width, StatusMarkPicture.palette, 0, nullptr);
  }
}

void DrawGameOverPicture(Surface* surface) {
  // Without a loaded picture nothing is drawn, and GameOver still waits for its button.
  if (!GameOverPicture.pixels) return;
  SurfBlitIndexed(surface, 160, 216, GameOverPicture.width, GameOverPicture.height, GameOverPicture.pixels, 0, 0,
                  GameOverPicture.width, GameOverPicture.palette, 0, nullptr);
}

void PollTacticalDebugKeys() {
  if (!DebugMode) return;
  for (int k = 0; k < 4; ++k) {
    const bool down = platform::KeyDownNow(platform::vk::Digit0 + 1 + k);
    // Acts on the change from up to down, so a held key toggles once. Digits 1 to 4 stand for
    // kinds 0 to 3.
    if (down && !DebugKeyLatch[k]) ToggleDebugPanel(k);
    DebugKeyLatch[k] = down ? 1 : 0;
  }
}

void ToggleDebugPanel(int kind) {
  if (!DebugMode || kind < 0 || kind > 3) return;
  if (DebugPanelOfKind[kind] == 0) {
    for (int s = 0; s < kDebugPanels; ++s) {
      if (DebugPanels[s].used) continue;
      DebugPanels[s] = {1, static_cast<uint32_t>(kind), DebugPanelNextY};
      DebugPanelNextY += kPanelHeight[kind];
      DebugPanelOfKind[kind] = s + 1;
      return;
    }
    return;
  }
  const int removed = DebugPanelOfKind[kind] - 1;
  if (removed >= kDebugPanels) return;
  // Later panels move one slot forward and up by the removed height. With kinds 0, 1 and 2 at 32,
  // 112 and 168 and the next place at 240, closing kind 1 puts kind 2 at 112 and the next place at
  // 184.
  for (int s = removed; s + 1 < kDebugPanels; ++s) DebugPanels[s] = DebugPanels[s + 1];
  DebugPanels[kDebugPanels - 1] = {};
  for (int s = removed; s < kDebugPanels; ++s)
    if (DebugPanels[s].used) DebugPanels[s].y -= kPanelHeight[kind];
  DebugPanelNextY -= kPanelHeight[kind];
  // The slots have shifted, so the lookup is rebuilt from the panels themselves.
  for (int32_t& p : DebugPanelOfKind) p = 0;
  for (int s = 0; s < kDebugPanels; ++s)
    if (DebugPanels[s].used && DebugPanels[s].kind < 4) DebugPanelOfKind[DebugPanels[s].kind] = s + 1;
}

void DrawDebugOverlay(Surface* surface) {
  if (!DebugMode || !surface) return;
  SPR_DrawSmallTextSurface(surface, 32, 16, "WELCOME TO DEBUG MODE !!");
  for (const DebugPanelRecord& p : DebugPanels) {
    if (!p.used) continue;
    switch (p.kind) {
      case 0: DrawDebugSystemPanel(surface, p.y); break;
      case 1: ShowMapInfo(surface, p.y); break;
      case 2: DrawWindowInfo(surface, p.y); break;
      case 3: ShowMonsterInfo(surface, p.y); break;
      default: break;
    }
  }
}

void DrawDebugSystemPanel(Surface* surface, int y) {
  static const char* const kDevices[4] = {"KEYBORAD", "JOYSTICK", "MOUSE", "KEYMOUSE"};
  const uint32_t mode = SettingsBlock.KeyMode;
  SPR_DrawSmallTextSurface(surface, 32, y, "FPS :%03u Skip: %02u", FrameMeter.framesPerSecond,
                           SettingsBlock.FrameSkip + 1);
  // A mode outside the table prints an empty name instead of reading past its end.
  SPR_DrawSmallTextSurface(surface, 32, y + 8, "DEVICE TYPE:%s", mode < 4 ? kDevices[mode] : "");
  SPR_DrawSmallTextSurface(surface, 32, y + 16, "MAPX:%03d MAPY:%03d", DungeonView.scrollX, DungeonView.scrollY);
  SPR_DrawSmallTextSurface(surface, 32, y + 24, "LASTESTSURFACE:%s",
                           BackBufferMode == 1 ? "VIDEOMEMORY" : "SYSTEMMEMORY");
}

}  // namespace kt
