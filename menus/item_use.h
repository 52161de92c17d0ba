// Using an item of the item menu on a party member: the member choice, the effects of recovery
// and cure items, stat items and books, the value panel and the result texts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

// The members' portraits: sprite animation 538 + character on animation slot 232 + character.
constexpr int kItemPortraitAnime = 538;
constexpr int kItemPortraitSlot = 232;

void UpdateItemUse();
int CanUseItemOn(int rosterSlot, int item);
int CanUseRecoveryItem(int rosterSlot, int item);
int CanLearnSpellBook(int rosterSlot, int item);
int CanLearnTechBook(int rosterSlot, int item);
void ApplyRecoveryItem();
void ApplyStatItem(int stat);
void FreeItemPortraits();
// The member choice's slot 0-7: left and right (held and pressed) with wrap-around, or the
// pointer over the boxes of regions 5-12 of the active page.
void SelectRosterSlot(uint8_t* slot, const InputRecord& held, const InputRecord& pressed);

// Input of the member choice, the running use and the result.
void ItemUseInput(const InputRecord& held, const InputRecord& pressed);
// The result's end: by a decide after its third frame, or by itself after 33 frames.
void EndItemResult(int decided);
// The result text of the last use (empty when the use has none).
void FormatItemResult(char* out, size_t size);

}  // namespace kt
