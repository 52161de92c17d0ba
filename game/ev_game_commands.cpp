#include "game/ev_game_commands.h"

#include <cstdio>

#include "engine/utils.h"
#include "game/actors.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "maps/actor_graphics.h"
#include "maps/weather.h"
#include "menus/menus.h"

namespace kt {

GameCommandState GameCommands = {};
uint32_t PopupShown = 0;

int VisitFacility(int type, int variant) {
  GameCommands.visitFacility = {type, variant};
  return GameCommands.facilityClosed;
}

int PlaySlots(int machine, int coinsPerPlay) {
  GameCommands.playSlots = {machine, coinsPerPlay};
  return GameCommands.slotsLeft;
}

int NullWaitCommand() { return 0; }

int MapBattle() {
  GameCommands.mapBattle += 1;
  return GameCommands.battleOver;
}

int EvShowPopup(int kind, int x, int y, int width, int height, int openMode, const char* text) {
  if (!PopupShown) {
    PopupShown = 1;
    ShowPopup(kind, x, y, width, height, 320, 264, openMode, text);
  }
  if (!IsPopupOpen()) return 0;
  PopupShown = 0;
  return 1;
}

void EvHidePopup() { HidePopup(); }

int EvPlayVoice(const char* name) {
  std::snprintf(GameCommands.playVoice.name, sizeof GameCommands.playVoice.name, "%s", name ? name : "");
  return GameCommands.voiceWait;
}

void EvPlayBgm(int number, int loop) { GameCommands.playBgm = {number, loop}; }

void EvStopBgm() { GameCommands.stopBgm += 1; }

void EvFadeBgm(int target, int steps) { GameCommands.fadeBgm = {target, steps}; }

int EvGetBgmFadeCount() { return GameCommands.bgmFadeCount; }

void StopVoice() { GameCommands.stopVoice += 1; }

void EvPlaySeChannel(int channel, const char* name, int loop) {
  auto& r = GameCommands.playSeChannel;
  r = {channel, loop, {}};
  std::snprintf(r.name, sizeof r.name, "%s", name ? name : "");
}

void EvStopSeChannel(int channel) { GameCommands.stopSeChannel = {channel}; }

void EvFadeSeChannel(int channel, int target, int steps) {
  GameCommands.fadeSeChannel = {channel, target, steps};
}

int EvGetSeFadeCount(int channel) {
  GameCommands.getSeFadeCount = {channel};
  return GameCommands.seFadeCount;
}

void EvShowHud(int on) { GameCommands.showHud = {on}; }

void EvAddTension(int character, int amount) { GameCommands.addTension = {character, amount}; }

void ChangePartyStatus(int character, int hp, int sp, int cure) {
  GameCommands.changePartyStatus = {character, hp, sp, cure};
}

// A character outside 0-7 is refused; levels other than 254 and 255 are kept to 1-99.
void JoinOrLeaveParty(int character, int level, int join) {
  if (character < 0 || character >= kPlayableCount) {
    DebugPrint("JoinOrLeaveParty: no character %d\n", character);
    return;
  }
  const uint32_t shown = PartyDisp;
  PartyDisp = 1;
  const int rosterSlot = FindRosterSlot(character);
  if (join == 0 && rosterSlot >= 0) {
    for (int id = 125; id <= 127; ++id) UnregisterActor(id);
    RemoveFromRoster(rosterSlot);
    bool walking = false;
    for (const FieldPartySlot& f : FieldParty) walking = walking || f.active;
    if (!walking)
      for (int r = 0; r < kRosterSlots; ++r)
        if (Roster[r].used) {
          JoinFieldParty(r);
          break;
        }
    RefreshFieldParty();
    SetupPartyFieldUnits();
    RegisterPartyActors();
    SetPartyDisp(1);
    RedrawLifeBars();
    ChangePartyStatus(255, 999, 999, 3);
    RedrawLifeBars();
  } else if (join != 0 && rosterSlot < 0) {
    int at = level;
    if (level == 255) {
      at = CharacterTable[character].stats.level == 0 ? 1 : -1;
    } else if (level == 254) {
      int sum = 0, n = 0;
      for (const RosterSlot& r : Roster) {
        if (!r.used || r.character >= static_cast<uint32_t>(kCharacterCount)) continue;
        sum += CharacterTable[r.character].stats.level;
        ++n;
      }
      at = n > 0 ? sum / n : 0;
    } else {
      at = level < 1 ? 1 : level > kMaxLevel ? kMaxLevel : level;
    }
    if (at != 0) AddCharacter(character, at);
  }
  PartyDisp = shown;
}

void EvSetMoney(int amount) { GameCommands.setMoney = {amount}; }

void EvAddMoney(int amount) { GameCommands.addMoney = {amount}; }

int EvGetMoney() { return GameCommands.money; }

void EvAddItem(int item, int count) { GameCommands.addItem = {item, count}; }

int EvCountItem(int item) {
  GameCommands.countItem = {item};
  return GameCommands.itemCount;
}

void SetWeather(int n) {
  static const int kKinds[4] = {0, 2, 1, 3};
  if (n >= 0 && n < 4) StartWeather(kKinds[n]);
}

void RaceLineUp() { GameCommands.raceLineUp += 1; }

void RaceResult() { GameCommands.raceResult += 1; }

void TickSoundFades() { UpdateSoundFades(); }

}  // namespace kt
