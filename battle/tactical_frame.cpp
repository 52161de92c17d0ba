/*
 * Runs the tactical mode tick by tick: DungeonFrame waits for the frame interval, then ticks the
 * script, reads the input, turns keys into commands, runs the scene state machine and draws.
 * TacticalScene says whose turn or which transition is running, and its handlers move it on
 * through SetSceneState. DisplayMode separately picks what is updated and drawn; at -1 keys,
 * updates and drawing all stop. Drawing goes to WorkSurface, which is copied or scaled to the back
 * buffer. SetupDungeonMode has to run first, as it loads the tables and pictures and picks the
 * opening state.
 */
#include "battle/tactical_frame.h"

#include <cstring>
#include <vector>

#include "battle/combat_fx.h"
#include "battle/hit_sequences.h"
#include "battle/monster_actions.h"
#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_input.h"
#include "battle/tactical_scenes.h"
#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/color_cycle.h"
#include "engine/digit_font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/shell.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "engine/utils.h"
#include "frontend/settings_window.h"
#include "frontend/coins_race.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/ev_map_commands.h"
#include "game/event_glue.h"
#include "game/message.h"
#include "game/party.h"
#include "game/settings.h"
#include "magic/cast_results.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"
#include "maps/field_mode.h"
#include "maps/minimap.h"
#include "maps/trap_effects.h"
#include "maps/weather.h"
#include "menus/menus.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"
#include "techniques/effect_primitives.h"
#include "techniques/monster_tech.h"
#include "techniques/party_tech.h"
#include "techniques/tech_target.h"
#include "techniques/tech_visuals.h"

namespace kt {

uint32_t TacticalScene = 0;
uint32_t EventBattleFlag = 0;
// -1 shows nothing, 0 the map, 1 the menus, 4 and 5 techniques with or without the map behind
// them, 7 the title prompt, 99 the game over picture.
int32_t DisplayMode = -1;
uint32_t MonsterRaceFlag = 0;
uint32_t RaceRoundCount = 0;
// Stays -1 when the race runs out of rounds with no single monster left.
int32_t RaceWinnerMonster = -1;
uint32_t PendingFloorChange = 0;
// Milliseconds between ticks, set by SetFrameSpeed.
uint32_t FrameInterval = 30;
uint32_t NextTickTime = kNoTick;
int32_t FrameSkipCounter = 1;
FrameMeterRecord FrameMeter = {};
uint32_t BackBufferMode = 2;
Surface* WorkSurface = nullptr;
ViewZoomRecord ViewZoom = {0, 32, 16, 576, 448, 32, 16, 576, 448};
InputRecord* TacticalHeld = &HeldInput;
InputRecord* TacticalPressed = &PressedInput;
// 1 once the current fade-out has toggled the life bars, so that they are not toggled again on
// each of its ticks.
uint32_t LifeBarLatch = 0;
// -1 idle; 0 from the prompt's answer until the decide buttons are released.
int32_t TitlePromptLatch = -1;
ImageRecord StatusMarkPicture = {};

namespace {

constexpr int kJoystick = 1;
constexpr int kKeyboardAndMouse = 3;
constexpr int kVkF1 = 0x70, kVkF2 = 0x71, kVkF3 = 0x72, kVkF4 = 0x73, kVkF11 = 0x7A, kVkF12 = 0x7B;
constexpr int kCommandIconAnime = 537;
// More dispatches than there are states means a handler chain that never ends.
constexpr int kMaxDispatches = 64;

bool KeyboardAndMouse() { return SettingsBlock.KeyMode == kKeyboardAndMouse; }
bool Held(int vk) { return platform::KeyDownNow(vk); }
uint32_t PressedButton(int n) { return TacticalPressed->field[InputButton(n)]; }

// The leader's action state, -1 without a leader.
int LeaderAction() {
  const FieldPartySlot& f = FieldParty[0];
  if (!f.active || f.character >= static_cast<uint32_t>(kCharacterCount)) return -1;
  return CharacterTable[f.character].action;
}

void OpenReturnToTitlePrompt() {
  SelectCursorShape(17);
  LoadWindowSkin();
  // UpdateTitlePrompt relies on this order: choice 0 leaves for the title, choice 1 resumes the
  // game.
  EvAddChoice("타이틀로　간다");
  EvAddChoice("게임을　계속한다");
  // A turn flag left from an earlier step would let scene state 1 drop the prompt's hold.
  SetTurnOnly(0);
  // Any state but 0 keeps HandleDungeonKeys from taking field input or opening the prompt a second
  // time.
  SetSceneState(1);
  DisplayMode = 7;
}

// The title prompt's latch: true while the decide buttons are still down.
bool HoldsAfterPrompt() {
  if (TitlePromptLatch == -1) return false;
  const bool down = KeyboardAndMouse() ? GetMouseButton(1) || PressedButton(1) || PressedButton(3)
                                       : PressedButton(1) || PressedButton(3);
  // The press that answered the prompt must not also act on the field, so HandleDungeonKeys stops
  // here until it is released. The window skin loaded for the prompt is freed at that point.
  if (down) return true;
  TitlePromptLatch = -1;
  FreeWindowSkin();
  return false;
}

void RunControls() {
  PadFieldControl();
  if (KeyboardAndMouse()) {
    int16_t x = 0, y = 0;
    GetMousePos(&x, &y);
    MouseFieldControl(x, y);
  }
}

// Runs the handler of the current state: true when the loop dispatches again.
bool DispatchScene() {
  switch (TacticalScene) {
    case 1: FieldCommand(); return false;
    case 2: FieldCommand(); return true;
    case 3: RunMonsterTurn(); return true;
    case 4: FieldExecute(); return true;
    case 5: RunMonsterActions(); return false;
    case 6: RunMonsterTurn(); return true;
    case 7: RunMonsterActions(); return false;
    case 9: FieldCommand(); return true;
    case 10: FieldExecute(); return false;
    case 12: RunMonsterTurn(); return true;
    case 13: RunMonsterActions(); return false;
    case 14: FieldCommand(); return true;
    case 15: FieldExecute(); return false;
    case 17: case 18: FieldExecute(); return false;
    case 19: RunChestOpening(); return false;
    case 20: RunTrap(); return false;
    case 21: EnterFloorScene(); return true;
    case 22: FadeOutScene(); return false;
    case 23: FadeInScene(); return false;
    case 24: LeaveDungeonScene(); return false;
    case 25: RunFacilityScene(); return false;
    case 26: StartMonsterRace(); return false;
    case 28: EndMonsterRace(); return false;
    case 29: ResumeControl(); return false;
    case 30: GameOver(); return false;
    case 31: FadeInNewMembers(); return false;
    case 32: ReturnToTitle(); return false;
    case 33: RunSpecialEvent(); return false;
    default: return false;  // 0 waits for a command; 8, 11, 16 and 27 are never set
  }
}

void UpdateMapDisplay() {
  UpdateLeaderArrow();
  UpdatePartySprites();
  UpdateMonsterSprites();
  UpdateMagicCast();
  UpdateTech();
  UpdateHitSequences();
  UpdateWeather();
  PlaceChestAndTrapSprites();
  // Popups move before the defeats run, so a reward popup added this tick is first drawn at its
  // anchor.
  UpdateNumberPopups();
  UpdateMonsterTech();
  UpdateDefeats();
  UpdateMemberShadows();
  UpdateMonsterShadows(0);
  // A monster race has no party commands, so menus, message keys and the reduced map rest.
  if (!MonsterRaceFlag) {
    UpdateMenus();
    UpdateMessageKeys();
    UpdateReductionMap();
  }
  // Sprites advance after the updates above have placed them, and the draw list is built last from
  // the result.
  SPR_UpdateSpriteAnimes();
  BuildDrawList();
}

// Display mode 7: the prompt's choice.
void UpdateTitlePrompt() {
  SPR_UpdateSpriteAnimes();
  UpdateLeaderArrow();
  StepChoiceOpen();
  const int choice = EvGetChoice();
  if (choice == 0) {
    SetSceneState(32);
    // Both answers arm the latch, because the button that chose is probably still down.
    TitlePromptLatch = 0;
  } else if (choice == 1) {
    DisplayMode = 0;
    SetStepDirection(0);
    SetSceneState(0);
    TitlePromptLatch = 0;
  }
}

void MeterFrame() {
  ++FrameMeter.frames;
  const uint32_t now = platform::TimeMs();
  const uint32_t elapsed = now - FrameMeter.start;
  if (elapsed > 1000) {
    // The count covers ticks, drawn or skipped. With frame skip 0, 33 ticks in 1010 ms give 33000
    // / 1010 = 32.
    FrameMeter.framesPerSecond = FrameMeter.frames * 1000 / elapsed * (SettingsBlock.FrameSkip + 1);
    FrameMeter.frames = 0;
    FrameMeter.start = now;
  }
}

// The zoomed present: the work surface's source rectangle scaled onto the back buffer's
// destination rectangle; false when a lock failed (the frame then ends).
bool PresentZoomed() {
  SurfaceDesc src = {}, dst = {};
  if (LockSurface(WorkSurface, &src) != 0) return false;
  if (LockSurface(BackBuffer, &dst) != 0) {
    // The first lock has to be given back here, or the work surface would stay locked after the
    // failed frame.
    UnlockSurface(WorkSurface);
    return false;
  }
  const ViewZoomRecord& z = ViewZoom;
  // Surface pitches are in bytes; halved, they count the 16-bit pixels the blitter works in.
  Blit16Scaled(static_cast<uint16_t*>(dst.lpSurface), z.dx, z.dy, dst.lPitch / 2, static_cast<int>(dst.dwHeight), z.dw,
               z.dh, static_cast<const uint16_t*>(src.lpSurface), z.sx, z.sy, src.lPitch / 2, 0, z.sw, z.sh, kBlitOpaque);
  UnlockSurface(BackBuffer);
  UnlockSurface(WorkSurface);
  return true;
}

void DrawMapMode(Surface* s) {
  // The order of calls is the layering, later ones on top. From facility mode 2 on, the facility
  // screen takes the place of the whole map.
  if (GetFacilityDrawMode() < 2) {
    PresentMapView(s);
    SPR_DrawSprites();
    DrawCombatNumbers(s);
    DrawMagic(s);
    DrawMapOverlays(s);
    DrawTechBackdrop(s);
    DrawTechOverlay(s);
    DrawEffectPrimitiveLayer(s);
    DrawNumberPopups(s);
    DrawCountdownMarks(s);
    DrawMenus(s);
    UpdateMessageWindow(s);
  }
  DrawFacility(s);
}

}  // namespace

void DungeonFrame() {
  const uint32_t now = platform::TimeMs();
  // The first pass after start-up ticks at once, whatever the clock reads.
  if (NextTickTime != kNoTick && static_cast<int32_t>(now - NextTickTime) <= 0) {
    platform::NothingDueUntil(NextTickTime + 1);
    return;
  }
  // Counted from now, not from the missed deadline: after a long stall the game goes on at normal
  // speed and does not rush through the lost ticks.
  NextTickTime = platform::TimeMs() + FrameInterval;
  PollTacticalDebugKeys();
  SelectBackBuffer();
  TickScript();
  PollDungeonInput();
  HandleDungeonKeys();
  RunSceneState();
  RenderFrame();
}

void SelectBackBuffer() {
  WorkSurface = GetBackBufferSurface();
  // The sprite engine gets the same surface as the map drawing, so sprites and map end up in one
  // picture.
  if (!WorkSurface) WorkSurface = SystemWorkSurface;
  SPR_SetSpriteSurface(WorkSurface);
}

void PollDungeonInput() {
  if (SettingsBlock.KeyMode == kJoystick) {
    ReadPadHeld(TacticalHeld);
    ReadPadPressed(TacticalPressed);
    PollMouse();
    SnapshotKeyboard();
  } else if (SettingsBlock.KeyMode == kKeyboardAndMouse) {
    // The keyboard snapshot and the mouse poll come before the held and pressed records are read,
    // so these describe the current tick.
    SnapshotKeyboard();
    PollMouse();
    int16_t x = 0, y = 0;
    GetMousePos(&x, &y);
    ReadKeyboardHeld(TacticalHeld);
    ReadKeyboardPressed(TacticalPressed);
    UpdateMouseState();
    if (SprAnimes[kCommandIconAnime].used)
      SPR_ChangeSpriteAnime2(kCommandIconAnime, x - 6, y + 504, 480, SprAnimes[kCommandIconAnime].animeNo);
  }
  UpdateKeyRepeat();
}

void HandleDungeonKeys() {
  if (DisplayMode == -1) return;
  if (Held(kVkF12)) FloorState.monsterMax = 0;
  if (Held(kVkF11)) FloorState.monsterMax = 32;
  if (TacticalScene == 0) {
    // With nobody able to act, the phase has just been ended and the state changed, so no key may
    // start a command this tick.
    if (CheckHelplessParty()) return;
    // The keys are tried in order and the first one held wins. The title prompt is also refused in
    // event and boss battles and while a choice is open.
    if (GetControlBusy() == 0) {
      if (Held(kVkF1))
        OpenHotKeyMenu(4);
      else if (Held(kVkF2))
        OpenHotKeyMenu(2);
      else if (Held(kVkF3))
        OpenHotKeyMenu(9);
      else if ((Held(kVkF4) || PressedButton(9)) && !IsEventBattle() && !IsBossBattle() && ChoiceBoxes.count == 0)
        OpenReturnToTitlePrompt();
    }
  }
  if (HoldsAfterPrompt()) return;
  if (IsTechRunning()) RunControls();
  // Field commands need a leader at rest and a state waiting for a command. Run and turn-only are
  // cleared first, so they hold just for what the controls ask for this tick.
  if (LeaderAction() == 0 && TacticalScene == 0) {
    SetRunMode(0);
    SetTurnOnly(0);
    RunControls();
  }
  if (Held(platform::vk::Home)) SetBackBufferMode(2);
  if (Held(platform::vk::End)) SetBackBufferMode(1);
}

// During a race this is true on each call, so the party's phase ends at once and the monsters keep
// taking turns.
int CheckHelplessParty() {
  if (CanAnyFieldMemberAct() && !MonsterRaceFlag) return 0;
  EndPartyPhase();
  // Has to follow EndPartyPhase, which sets state 12: a race that ends here overwrites it with 28.
  if (MonsterRaceFlag) CountRaceRound();
  return 1;
}

void CountRaceRound() {
  // Active, not live: a monster still fading out after its death keeps the race going.
  int active = 0;
  for (const MonsterRecord& m : Monsters) active += m.active ? 1 : 0;
  ++RaceRoundCount;
  // The 50th round ends the race without a winner, but the test below still runs: if one monster
  // is left in that same round, it wins after all.
  if (RaceRoundCount >= 50) {
    MonsterRaceFlag = 0;
    RaceRoundCount = 0;
    RaceWinnerMonster = -1;
    TacticalScene = 28;
  }
  if (active == 1) {
    MonsterRaceFlag = 0;
    RaceRoundCount = 0;
    RaceWinnerMonster = -1;
    for (int m = 0; m < kMonsterCount; ++m)
      if (Monsters[m].active) RaceWinnerMonster = m;
    TacticalScene = 28;
  }
}

void RunSceneState() {
  for (int n = 0; n < kMaxDispatches; ++n) {
    const uint32_t before = TacticalScene;
    if (!DispatchScene()) break;
    // A chaining handler that left its state unchanged would be called again with nothing new, so
    // the loop reports it and waits for the next tick.
    if (TacticalScene == before) {
      ErrorPrint("scene state %u chained to itself\n", before);
      break;
    }
  }
  UpdateDisplayMode();
  EndPartyStep();
  // New members fade in only from states 0, 6 and 12, between actions, so a running move or attack
  // is not cut off.
  if (NewMemberMask != 0 && (TacticalScene == 0 || TacticalScene == 6 || TacticalScene == 12)) SetSceneState(31);
}

void UpdateDisplayMode() {
  if (DisplayMode == -1) return;
  ApplyScreenTint();
  // The game over picture needs the screen tint but none of the map updates that follow.
  if (DisplayMode == 99) return;
  // The old tint goes first; cleared after ApplyStepDamage, it would take this tick's tint with
  // it.
  ClearStepDamageTint();
  if (StepDamageFlag) ApplyStepDamage();
  UpdateCameraScroll();
  ApplyMapTint();
  UpdateColorCycles();
  UpdateColorFades();
  switch (DisplayMode) {
    case 0:
      UpdateMapDisplay();
      break;
    case 1:
      UpdateMenus();
      PlaceMenuPartySprites();
      SPR_UpdateSpriteAnimes();
      break;
    case 4:
      UpdatePartySprites();
      UpdateMonsterSprites();
      UpdateTech();
      PlaceChestAndTrapSprites();
      SPR_UpdateSpriteAnimes();
      UpdateNumberPopups();
      UpdateDefeats();
      UpdateHitSequences();
      break;
    case 5:
      UpdatePartySprites();
      UpdateMonsterSprites();
      UpdateTech();
      UpdateMenus();
      UpdateNumberPopups();
      UpdateDefeats();
      UpdateHitSequences();
      SPR_UpdateSpriteAnimes();
      break;
    case 7:
      UpdateTitlePrompt();
      break;
    default:
      break;
  }
}

void RenderFrame() {
  MeterFrame();
  const int32_t due = static_cast<int32_t>(SettingsBlock.FrameSkip) + 1;
  // With frame skip 2, due is 3: counts 1 and 2 pass undrawn, 3 is drawn and the count restarts at
  // 1. The game itself still advances on the skipped ticks.
  const bool draw = FrameSkipCounter == due;
  if (draw) FrameSkipCounter = 0;
  ++FrameSkipCounter;
  if (!draw || DisplayMode == -1) return;
  if (!WorkSurface) SelectBackBuffer();
  DrawByDisplayMode();
  if (!ViewZoom.on) {
    // The 576 by 448 view starts at (32, 16), which puts the clip's far corner at 32 + 576 = 608
    // and 16 + 448 = 464.
    const Rect clip = {32, 16, 608, 464};
    BltFastClipped(BackBuffer, 32, 16, 576, 448, WorkSurface, 32, 16, 0, &clip);
  } else if (!PresentZoomed()) {
    return;
  }
  // Drawn on the back buffer after the copy, so the zoom does not scale the cursor and no trace of
  // it stays on the work surface.
  DrawCursor(BackBuffer);
  PresentFrame(MainWindow, BackBuffer);
}

void DrawByDisplayMode() {
  Surface* s = WorkSurface;
  switch (DisplayMode) {
    case 0:
      DrawMapMode(s);
      break;
    case 1:
      // In the other capture states neither the map nor the sprites are drawn, just the menus.
      if (GetMenuCaptureState() == 0 || GetMenuCaptureState() == 1) {
        PresentMapView(s);
        SPR_DrawSprites();
      }
      DrawMenus(s);
      break;
    case 4:
      PresentMapView(s);
      SPR_DrawSprites();
      DrawMapOverlays(s);
      DrawTechBackdrop(s);
      DrawTechOverlay(s);
      DrawCombatNumbers(s);
      DrawNumberPopups(s);
      break;
    case 5:
      // No map view in this mode: the technique's backdrop lies under the sprites, whereas mode 4
      // draws it over them.
      DrawTechBackdrop(s);
      DrawTechOverlay(s);
      SPR_DrawSprites();
      DrawNumberPopups(s);
      DrawCombatNumbers(s);
      DrawMenus(s);
      break;
    case 7:
      PresentMapView(s);
      SPR_DrawSprites();
      DrawMapOverlays(s);
      DrawMenus(s);
      UpdateMessageWindow(s);
      DrawSettingsWindowInGame(s);
      DrawChoices(s);
      UpdateMessageWindow(s);
      break;
    case 99:
      DrawGameOverPicture(s);
      break;
    default:
      break;
  }
  DrawDebugOverlay(s);
}

void EnterFloorScene() {
  // Read before PendingFloorChange is cleared below; 17 and 18 become travel 2 and 1, any other
  // value an arrival with travel 0.
  const int travel = PendingFloorChange == 17 ? 2 : PendingFloorChange == 18 ? 1 : 0;
  // Set before the floor is entered, so a state chosen inside EnterDungeonFloor would take
  // precedence over the fade-in.
  SetSceneState(23);
  // The strip comes in, whether the way here had hidden it (the stairs, the field's way down) or
  // not (a start straight into the dungeon): a plain toggle would close an open one.
  SetLifeBarsVisible(1);
  DisplayMode = 0;
  PendingFloorChange = 0;
  const int result = EnterDungeonFloor(travel);
  // Results 0 and 2 switch the display off, which stops keys, updates and drawing until another
  // mode is set.
  if (result == 0 || result == 2) DisplayMode = -1;
}

void FadeOutScene() {
  int t[3] = {};
  GetScreenTint(&t[0], &t[1], &t[2]);
  if (t[0] == 0 && t[1] == 0 && t[2] == 0) {
    // Once the screen is black, a pending floor change goes on to state 21; otherwise the player
    // gets control back.
    SetSceneState(PendingFloorChange ? 21 : 0);
    LifeBarLatch = 0;
    return;
  }
  if (!LifeBarLatch) {
    ToggleLifeBars();
    LifeBarLatch = 1;
  }
  // From 100 the steps run 92, 84 ... 4, 0, thirteen ticks in all; the test against 8 stops a
  // channel at 0.
  for (int& c : t) c = c > 8 ? c - 8 : 0;
  SetScreenTint(t[0], t[1], t[2]);
}

void FadeInScene() {
  int t[3] = {};
  GetScreenTint(&t[0], &t[1], &t[2]);
  if (t[0] == 100 && t[1] == 100 && t[2] == 100) {
    SetSceneState(0);
    // The finished tint of 100 in all three channels is stored as the base, after the last step of
    // the fade.
    SaveScreenTintBase();
    return;
  }
  // The mirror of the fade-out: from 0 the steps run 8, 16 ... 96, 100, and the cap at 100 is what
  // the test above waits for.
  for (int& c : t) c = c < 92 ? c + 8 : 100;
  SetScreenTint(t[0], t[1], t[2]);
}

void ResumeControl() {
  DisplayMode = 0;
  SetSceneState(0);
}

void SetupDungeonMode() {
  if (KeyboardAndMouse()) SetKeyConfig(static_cast<int>(SettingsBlock.KeyConfig));
  SetBackBufferMode(1);
  SetViewSize(576, 448);
  SetCursorClipRect(32, 16, 608, 464);
  LoadDungeonTable();
  FreeDigitFont();
  LoadDigitFont();
  AbortTech();
  // A race is tested before an event battle and wins if both are set. A plain start goes through
  // state 21, which enters the floor and then fades in.
  if (IsRaceRunning())
    TacticalScene = 26;
  else if (IsEventBattle())
    TacticalScene = 29;
  else
    TacticalScene = 21;
  TacticalHeld = &HeldInput;
  TacticalPressed = &PressedInput;
  // A later entry loads the picture again: the old one goes first.
  FreeImage(&StatusMarkPicture);
  if (!LoadPackBmp("grpdata.pac", "daeth321.bmp", &StatusMarkPicture))
    ErrorPrint("the status marks (daeth321.bmp) are missing\n");
}

void FreeDungeonMode() { FreeImage(&StatusMarkPicture); }

// Only records the state: its handler runs at the next dispatch, which is still this tick if the
// current handler chains. The answer lets a caller restore the previous state.
int SetSceneState(int state) {
  const int previous = static_cast<int>(TacticalScene);
  TacticalScene = static_cast<uint32_t>(state);
  return previous;
}

int GetSceneState() { return static_cast<int>(TacticalScene); }

int IsEventBattle() { return EventBattleFlag ? 1 : 0; }

void SetEventBattle(int on) { EventBattleFlag = on ? 1 : 0; }

void SetDisplayMode(int mode) {
  // Boss battles keep their current mode, so techniques there are not shown without the map.
  if (mode == 5 && IsBossBattle()) return;
  DisplayMode = mode;
}

int GetDisplayMode() { return DisplayMode; }

int IsMonsterRace() { return MonsterRaceFlag ? 1 : 0; }
void SetPendingFloorChange(int state) { PendingFloorChange = static_cast<uint32_t>(state); }
int GetPendingFloorChange() { return static_cast<int>(PendingFloorChange); }

int GetControlBusy() {
  // Later tests override earlier ones: a cast running with a menu open gives 3. Callers that only
  // need a free moment compare with 0.
  int busy = 0;
  if (IsMenuActive()) busy = 1;
  if (IsTechRunning()) busy = 2;
  if (GetCastState() != 0) busy = 3;
  return busy;
}

void SetBackBufferMode(int mode) {
  if (mode != 1 && mode != 2) return;
  BackBufferMode = 2;
}

Surface* GetBackBufferSurface() {
  if (BackBufferMode == 1 || BackBufferMode == 2) return SystemWorkSurface;
  return nullptr;
}

void SetFrameSpeed(int speed) {
  // Milliseconds per tick, so a higher speed number is slower; 2 gives the starting value of 30. A
  // number outside 0 to 4 leaves the interval as it is.
  static const uint32_t kIntervals[5] = {5, 16, 30, 50, 66};
  if (speed >= 0 && speed < 5) FrameInterval = kIntervals[speed];
}

void SetViewZoom(int on) { ViewZoom.on = on ? 1 : 0; }

void SetViewZoomRect(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
  // Replaces both rectangles but keeps the on flag, so the zoom can be set up before it is
  // switched on.
  ViewZoom = {ViewZoom.on, dx, dy, dw, dh, sx, sy, sw, sh};
}

DungeonRecord DungeonTable[kDungeonRecords] = {};
uint32_t DungeonCount = 0;

int LoadDungeonTable() {
  // The file is a 4-byte record count followed by the records; reading stops at what a full table
  // can hold.
  constexpr uint32_t kCapacity = 4 + kDungeonRecords * sizeof(DungeonRecord);
  std::vector<uint8_t> file(kCapacity);
  const uint32_t got = ReadWholeFile("DAT\\Dungeon.dat", file.data(), 0, kCapacity);
  if (got == 0) {
    ErrorPrint("dungeon table (%s) is missing\n", "DAT\\Dungeon.dat");
    return 0;
  }
  if (got < 4) {
    ErrorPrint("DAT\\Dungeon.dat holds no record count\n");
    return 0;
  }
  // The count is stored low byte first and put together by hand, so the result does not depend on
  // the machine's byte order.
  uint32_t n = file[0] | file[1] << 8 | file[2] << 16 | static_cast<uint32_t>(file[3]) << 24;
  // The count is limited before it is multiplied below, so a wild value in the file cannot
  // overflow the size test.
  if (n > kDungeonRecords) {
    ErrorPrint("DAT\\Dungeon.dat: %u records, the table holds %d\n", n, kDungeonRecords);
    n = kDungeonRecords;
  }
  if (got < 4 + n * sizeof(DungeonRecord)) {
    ErrorPrint("DAT\\Dungeon.dat: %u bytes, too short for %u records\n", got, n);
    // Whole records only: the division drops a last one that was cut short.
    n = (got - 4) / sizeof(DungeonRecord);
  }
  // Reached only with a readable file; the failures above leave the old table and count in place.
  // Records past n are left zero.
  std::memset(DungeonTable, 0, sizeof DungeonTable);
  std::memcpy(DungeonTable, file.data() + 4, n * sizeof(DungeonRecord));
  DungeonCount = n;
  for (uint32_t i = 0; i < n; ++i) {
    if (DungeonTable[i].variations == 0) {
      ErrorPrint("DAT\\Dungeon.dat: dungeon %u has no variation, one is used\n", i);
      DungeonTable[i].variations = 1;
    }
  }
  return 1;
}

void SetDungeonTint(int r, int g, int b) {
  // Map and sprites get the same colour, or the figures would stand out from the floor they walk
  // on.
  SetMapTint(r, g, b);
  SPR_SetScreenBright2(r, g, b);
}

}  // namespace kt
