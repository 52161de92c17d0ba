// Facility, battle, sound, party, money and item commands of the event scripts.
#pragma once
#include <cstdint>

namespace kt {

// Set while a multi-frame command runs, so that it starts once: the facility, the slot machine,
// the scripted battle and the popup.
extern uint32_t FacilityActive;
extern uint32_t SlotsActive;
extern uint32_t MapBattleActive;
extern uint32_t PopupShown;

// Multi-frame commands.
int VisitFacility(int type, int variant);
int PlaySlots(int machine, int coinsPerPlay);
int NullWaitCommand();
int MapBattle();
int EvShowPopup(int kind, int x, int y, int width, int height, int openMode, const char* text);
void EvHidePopup();
int EvPlayVoice(const char* name);

// Sound.
void EvPlayBgm(int number, int loop);
void EvStopBgm();
void EvFadeBgm(int target, int steps);
int EvGetBgmFadeCount();
void StopVoice();
void EvPlaySeChannel(int channel, const char* name, int loop);
void EvStopSeChannel(int channel);
void EvFadeSeChannel(int channel, int target, int steps);
int EvGetSeFadeCount(int channel);
// Channels 0-15 stopped.
void StopAllSeChannels();

// Party and state.
void EvShowHud(int on);
void EvAddTension(int character, int amount);
void ChangePartyStatus(int character, int hp, int sp, int cure);
void JoinOrLeaveParty(int character, int level, int join);
void EvSetMoney(int amount);
void EvAddMoney(int amount);
int EvGetMoney();
void EvAddItem(int item, int count);
int EvCountItem(int item);
// 0 off, 1 drifting flakes, 2 falling streaks, 3 rising motes; other values nothing.
void SetWeather(int n);

// Monster race.
struct RacePlace {
  int16_t x, y;  // pixels
  int16_t direction;
};
// Where the actors 0 .. n-1 of n runners stand; *count places (two for runner counts other than
// 3, 4 and 5).
const RacePlace* GetRacePlaces(int runners, int* count);
void RaceLineUp();
void RaceResult();

// Once per field frame: the running music and sound fades.
void TickSoundFades();

}  // namespace kt
