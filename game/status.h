// Status conditions of characters and monsters: one numbering packed into each unit's six
// status words and status bytes, the status icons over the units, the per-turn countdown, the
// step-based HP loss of poison and the clearing operations.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kWhoCharacter = 0;
constexpr int kWhoMonster = 1;

// Status icons: sprite animations 486 + field slot and 489 + monster, animation k of slot 214.
constexpr int kMemberIconAnime = 486;
constexpr int kMonsterIconAnime = 489;
constexpr int kMonsterAnime = 107;
constexpr int kStatusIconSlot = 214;
constexpr int kStatusIconGraphic = 5040;

// Ids with a meaning of their own to this module.
constexpr int kStatusPoison = 200;
constexpr int kStatusKnockedOut = 208;
constexpr int kStatusPoisonSteps = 1005;
constexpr int kStatusCountdownEvent = 900;
constexpr int kStatusRenew203 = 9998;
constexpr int kStatusStance = 9999;

void SetStatus(int who, int index, int id, int value, int extra);
int GetStatus(int who, int index, int id);
void ClearStanceBits(int character, int bits);
int CanCharacterAct(int character);
void RefreshStatusIcons();
void ShowStatusIcon(int who, int index, int icon);
void ExpireStatus(int who, int index, int icon);
void ClearStatusWords(int who, int index);
void ClearAllStatus(int who, int index);
void CureCharacterStatus(int character, int mode);
int TickPoisonSteps();
void TickStatusTurns();

}  // namespace kt
