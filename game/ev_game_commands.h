// Facility, battle, sound, party, money and item commands of the event scripts.
#pragma once
#include <cstdint>

namespace kt {

// The last request of each command, kept for the towns, the battle, the sound wrappers and
// the game state, and the answers of the waiting commands until those take them over.
struct GameCommandState {
  struct { int32_t type, variant; } visitFacility;
  struct { int32_t machine, coinsPerPlay; } playSlots;
  int32_t mapBattle;  // calls made
  struct { char name[256]; } playVoice;
  struct { int32_t number, loop; } playBgm;
  int32_t stopBgm;  // requests made
  struct { int32_t target, steps; } fadeBgm;
  int32_t stopVoice;  // requests made
  struct { int32_t channel, loop; char name[256]; } playSeChannel;
  struct { int32_t channel; } stopSeChannel;
  struct { int32_t channel, target, steps; } fadeSeChannel;
  struct { int32_t channel; } getSeFadeCount;
  struct { int32_t on; } showHud;
  struct { int32_t character, amount; } addTension;
  struct { int32_t character, hp, sp, cure; } changePartyStatus;
  struct { int32_t amount; } setMoney;
  struct { int32_t amount; } addMoney;
  struct { int32_t item, count; } addItem;
  struct { int32_t item; } countItem;
  int32_t raceLineUp;  // requests made
  int32_t raceResult;  // requests made
  // Answers.
  int32_t facilityClosed = 1;  // VisitFacility
  int32_t slotsLeft = 1;       // PlaySlots
  int32_t battleOver = 1;      // MapBattle
  int32_t voiceWait;           // EvPlayVoice: 1 while the voice waits for the message window
  int32_t bgmFadeCount;        // EvGetBgmFadeCount
  int32_t seFadeCount;         // EvGetSeFadeCount
  int32_t money;               // EvGetMoney
  int32_t itemCount;           // EvCountItem
};
extern GameCommandState GameCommands;

// Set while EvShowPopup waits for its popup to open.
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
void RaceLineUp();
void RaceResult();

// Once per field frame: the running music and sound fades.
void TickSoundFades();

}  // namespace kt
