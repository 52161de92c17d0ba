// The party menu (menu 2): the eight roster cards, carrying a card to reorder the roster and the
// walking party, a portrait to let a member join or leave, and the members' sprites inside the
// menus.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

constexpr int kCardW = 276, kCardH = 100;
constexpr int kPartyMenuPage = 2;

struct PartyMenuStateRecord {
  int32_t mouseCarry;      // 1 when the carried card was picked up with the right button
  int32_t dropTarget;      // -1 none
  int32_t lifeBarsReturn;  // 1 once the closing has brought the life bars back
};
extern PartyMenuStateRecord PartyMenuState;

void TogglePartyMenu();
void UpdatePartyStatus();
void UpdatePartyMenuInput(const InputRecord& held, const InputRecord& pressed);
void DrawPartyMenu(Surface* surface);
void DrawMenuPartySprites(Surface* surface);
void DrawPartyDetail(Surface* surface);
void PlaceMenuPartySprites();
void RenderPartyCards(int repaint);
// The place where roster slot s would join: direction + 1 with x and y, or 0.
int FindJoinPlace(int s, int* x, int* y);
// Exchanges two roster slots and renumbers the walking party: 1, or 0 when a slot is not used.
int SwapPartyCards(int a, int b);
// Lets roster slot s join or leave the walking party.
void ToggleWalkingMember(int s);
// The item menu's portraits of the members, drawn at once.
void DrawItemPortraits(Surface* surface);

}  // namespace kt
