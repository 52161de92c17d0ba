/*
 * Carries out event script commands, mostly by checking or converting the arguments and passing
 * them to the game's other modules. The commands that last several frames are called again until
 * they answer something other than 0, and a global flag keeps the repeated calls from starting
 * them anew. Party changes run with PartyDisp at 1 and put the earlier value back. For the monster
 * race, RaceLineUp marks the race as running and places the actors, and RaceResult ends it and
 * settles the bet.
 */
#include "game/ev_game_commands.h"

#include <cstdio>
#include <cstring>

#include "battle/monster_data.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "frontend/item_shop.h"
#include "frontend/coins_race.h"
#include "frontend/facility.h"
#include "frontend/slot_machine.h"
#include "game/actors.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/ev_map_commands.h"
#include "game/event_glue.h"
#include "game/items.h"
#include "game/message.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "game/stats.h"
#include "game/status.h"
#include "game/transitions.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/unit_movement.h"
#include "maps/weather.h"
#include "menus/menus.h"

namespace kt {

uint32_t FacilityActive = 0;
uint32_t SlotsActive = 0;
uint32_t MapBattleActive = 0;
uint32_t PopupShown = 0;

namespace {

constexpr int kAllCharacters = 255;
constexpr int kBgmVolume = 240;
constexpr int kMaxFadeSteps = 255;

// The characters a party command names: 0-7, or all eight for 255; others are reported.
bool NamedCharacters(int character, int* first, int* last) {
  if (character == kAllCharacters) {
    *first = 0;
    *last = kPlayableCount - 1;
    return true;
  }
  if (character >= 0 && character < kPlayableCount) {
    *first = *last = character;
    return true;
  }
  ErrorPrint("그런　녀석　없어．[%d]\n", character);
  return false;
}

}  // namespace

// The arguments count only on the call that starts the facility. Clearing the flag on a nonzero
// answer lets the next visit start afresh.
int VisitFacility(int type, int variant) {
  if (!FacilityActive) {
    StartFacility(type, variant);
    FacilityActive = 1;
  }
  const int closed = RunFacility();
  if (closed == 0) return 0;
  FacilityActive = 0;
  return closed;
}

int PlaySlots(int machine, int coinsPerPlay) {
  if (!SlotsActive) {
    StartSlotMachine(machine, coinsPerPlay);
    SlotsActive = 1;
    // The field runs at 60 only while the machine is open; the way out below has to put back 30.
    SetFieldFrameRate(60);
  }
  const int left = RunSlotMachine();
  if (left == 0) return 0;
  SlotsActive = 0;
  SetFieldFrameRate(30);
  return left;
}

int NullWaitCommand() { return 0; }

int MapBattle() {
  if (!MapBattleActive) {
    for (int n = 0; n < kEventObjectCount; ++n) SPR_DeleteSpriteAnime(kEventObjectSprite + n);
    BeginMapBattle();
    MapBattleActive = 1;
  }
  if (IsEventBattle()) return 0;
  EndMapBattle();
  // The map's actors lose their ids; their units stay where the battle left them.
  std::memset(ActorRegistry, 0, sizeof(ActorRecord) * kPartyActorId);
  SetupPartyFieldUnits();
  MapBattleActive = 0;
  // A wipe also ends the command with 1; the exit flag and the requested transition carry on from
  // there.
  if (CheckPartyWipe()) {
    FieldState.FieldExitFlag = 1;
    RequestTransition(3, 0, 0, 0, 0, 0);
    SetPartyDisp(1);
    SetLifeBarsVisible(0);
  }
  return 1;
}

int EvShowPopup(int kind, int x, int y, int width, int height, int openMode, const char* text) {
  if (!PopupShown) {
    PopupShown = 1;
    ShowPopup(kind, x, y, width, height, 320, 264, openMode, text);
  }
  // The command ends when the window is fully open, not when it closes, so hiding it takes a
  // separate EvHidePopup. With openMode 3 ShowPopup starts at step 10 and the first call already
  // answers 1.
  if (!IsPopupOpen()) return 0;
  PopupShown = 0;
  return 1;
}

void EvHidePopup() { HidePopup(); }

// Answers 1 only when no message is open, and then nothing has been played; 0 covers both a
// started voice and one passed over because of the mouse or the held button.
int EvPlayVoice(const char* name) {
  if (IsMouseButtonOnScreen(0) || HeldInput.field[InputButton(2)]) return 0;
  if (!IsMessageOpen()) return 1;
  char file[272];
  std::snprintf(file, sizeof file, "vo%s", name ? name : "");
  PlayVoice(0, "cv", file);
  return 0;
}

void EvPlayBgm(int number, int loop) { PlayBgm(number, loop, kBgmVolume, 1); }

void EvStopBgm() { StopBgm(); }

void EvFadeBgm(int target, int steps) { FadeBgm(target, steps); }

int EvGetBgmFadeCount() { return GetBgmFadeCount(); }

// Voices are stopped as sound effect channel 0, so StopAllSeChannels cuts a voice too.
void StopVoice() { StopSeChannel(0); }

void EvPlaySeChannel(int channel, const char* name, int loop) { PlaySeChannel(channel, name, loop); }

void EvStopSeChannel(int channel) { StopSeChannel(channel); }

void EvFadeSeChannel(int channel, int target, int steps) {
  FadeSeChannel(channel, target, steps > kMaxFadeSteps ? kMaxFadeSteps : steps);
}

int EvGetSeFadeCount(int channel) { return GetSeFadeCount(channel); }

void StopAllSeChannels() {
  for (int channel = 0; channel < kSeChannelCount; ++channel) StopSeChannel(channel);
}

void EvShowHud(int on) { SetLifeBarsVisible(on); }

// Kept in 0-200 like every other tension change.
void EvAddTension(int character, int amount) {
  if (character < 0 || character >= kPlayableCount) {
    ErrorPrint("그런　녀석　없어．[%d]\n", character);
    return;
  }
  const CharacterRecord* r = FindCharacter(character);
  if (!r) return;
  // 64 bits keep an extreme amount from overflowing the sum. AddTensionRaw takes a difference, so
  // the clamped one is passed: 180 plus 50 is held to 200 and gives 20, 30 minus 100 gives -30.
  const int64_t now = r->stats.tension;
  int64_t wanted = now + amount;
  wanted = wanted < 0 ? 0 : wanted > kTensionMax ? kTensionMax : wanted;
  AddTensionRaw(character, static_cast<int>(wanted - now));
}

void ChangePartyStatus(int character, int hp, int sp, int cure) {
  const uint32_t shown = PartyDisp;
  PartyDisp = 1;
  int first = 0, last = -1;
  if (NamedCharacters(character, &first, &last))
    for (int c = first; c <= last; ++c) {
      CureCharacterStatus(c, cure);
      ChangeCharacterHP(c, hp);
      ChangeCharacterMP(c, sp);
    }
  PartyDisp = shown;
}

// A character outside 0-7 is refused; levels other than 254 and 255 are kept to 1-99.
void JoinOrLeaveParty(int character, int level, int join) {
  if (character < 0 || character >= kPlayableCount) {
    ErrorPrint("JoinOrLeaveParty: no character %d\n", character);
    return;
  }
  const uint32_t shown = PartyDisp;
  PartyDisp = 1;
  // Asking a member to join or a non-member to leave matches neither branch and changes nothing.
  const int rosterSlot = FindRosterSlot(character);
  if (join == 0 && rosterSlot >= 0) {
    for (int id = 125; id <= 127; ++id) UnregisterActor(id);
    RemoveFromRoster(rosterSlot);
    // If no walking member remains, the first used roster slot steps in, so the field party is not
    // left empty while the roster has someone.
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
    // 255 addresses all eight playable characters, not just those still on the roster.
    ChangePartyStatus(255, 999, 999, 3);
    RedrawLifeBars();
  } else if (join != 0 && rosterSlot < 0) {
    int at = level;
    if (level == 255) {
      // 255 gives level 1 to a character whose level is still 0 and otherwise hands AddCharacter
      // -1 instead of a level.
      at = CharacterTable[character].stats.level == 0 ? 1 : -1;
    } else if (level == 254) {
      int sum = 0, n = 0;
      for (const RosterSlot& r : Roster) {
        if (!r.used || r.character >= static_cast<uint32_t>(kCharacterCount)) continue;
        sum += CharacterTable[r.character].stats.level;
        ++n;
      }
      // The average is rounded down: 10, 13 and 14 give 12. An empty roster gives 0, and then
      // nobody joins.
      at = n > 0 ? sum / n : 0;
    } else {
      at = level < 1 ? 1 : level > kMaxLevel ? kMaxLevel : level;
    }
    if (at != 0) AddCharacter(character, at);
  }
  PartyDisp = shown;
}

void EvSetMoney(int amount) { SetMoney(amount); }

void EvAddMoney(int amount) {
  if (amount > 0) {
    AddMoney(amount, 0);
  } else if (amount < 0) {
    // Negated in 64 bits because the lowest int has no positive counterpart; -500 takes 500 away.
    const int64_t magnitude = -static_cast<int64_t>(amount);
    SubMoney(magnitude > kMoneyMax ? static_cast<int>(kMoneyMax) : static_cast<int>(magnitude), 0);
  }
}

int EvGetMoney() { return static_cast<int>(GetMoney()); }

void EvAddItem(int item, int count) {
  if (item < 1 || static_cast<uint32_t>(item) >= ItemCount) {
    ErrorPrint("EvAddItem: item %d is not in the item table\n", item);
    return;
  }
  if (count >= 1)
    AddItem(0, item, count, 0);
  else
    RemoveItem(0, item, -count, 0);
}

// Worn items count too, so a script still finds an item that has been equipped.
int EvCountItem(int item) { return CountItem(0, item) + CountEquippedItem(item); }

void SetWeather(int n) {
  // Scripts and StartWeather number kinds 1 and 2 the other way round: script value 1 starts kind
  // 2.
  static const int kKinds[4] = {0, 2, 1, 3};
  if (n >= 0 && n < 4) StartWeather(kKinds[n]);
}

const RacePlace* GetRacePlaces(int runners, int* count) {
  // A place's position in its row is the id of the actor that stands there. The rows are static,
  // so the returned pointer stays valid after the call.
  static const RacePlace kThree[] = {{1616, 800, 4}, {1488, 608, 7}, {1744, 608, 1}};
  static const RacePlace kFour[] = {{1808, 672, 2}, {1424, 672, 6}, {1616, 544, 0}, {1616, 800, 4}};
  static const RacePlace kFive[] = {{1616, 544, 0}, {1488, 864, 5}, {1808, 672, 2}, {1424, 672, 6}, {1744, 864, 3}};
  static const RacePlace kOther[] = {{1808, 672, 2}, {1424, 672, 6}};
  switch (runners) {
    case 3: *count = 3; return kThree;
    case 4: *count = 4; return kFour;
    case 5: *count = 5; return kFive;
    default: *count = 2; return kOther;
  }
}

void RaceLineUp() {
  SetRaceRunning(1);
  const int16_t* entries = GetRaceRunners();
  int32_t kinds[kKindSlotCount];
  int runners = 0;
  for (int i = 0; i < kKindSlotCount; ++i) {
    // An entry of -1 is no runner and becomes 0; entry 4 becomes 5.
    kinds[i] = entries[i] + 1;
    if (entries[i] != -1) ++runners;
  }
  LoadFieldMonsterGraphics(kinds);
  int places = 0;
  const RacePlace* place = GetRacePlaces(runners, &places);
  // Both limits are needed: a single runner uses one of the two default places, and six would fill
  // only those two.
  for (int id = 0; id < runners && id < places; ++id) {
    RegisterNpcNoName(id, id, CharacterTable[0].stats.level);
    SetUnitPos(id, place[id].x, place[id].y, 0, place[id].direction);
    SetAnimeDisp(id, 0);
  }
}

void RaceResult() {
  const int outcome = IsRaceBetWon();
  SetRaceRunning(0);
  const int payout = GetRacePayout();
  OpenMessage(kNoSpeaker, kNoFace, 3, 1, 1);
  char text[160];
  if (outcome == -1) {
    AddText("제한시간입니다．건　코인은　반환됩니다．");
    if (payout > 0) AddCoins(static_cast<uint32_t>(payout));
  } else if (outcome == 0) {
    // A lost bet only gets its text; no coins are taken here.
    std::snprintf(text, sizeof text, "지정한　몬스터가　지고　말았습니다．\n<c3코인을　<d%d>개　잃었다．>", GetRaceBet());
    AddText(text);
  } else {
    std::snprintf(text, sizeof text, "적중했습니다！\n<c3코인을　<d%d>개　손에　넣었다．>", payout);
    AddText(text);
    // The test also keeps a negative payout from turning into a huge unsigned number.
    if (payout > 0) AddCoins(static_cast<uint32_t>(payout));
  }
}

void TickSoundFades() { UpdateSoundFades(); }

}  // namespace kt
