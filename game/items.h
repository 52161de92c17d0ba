// Items, bags and money.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

// One row of "DAT\item.dat"; item id = row number, row 0 the empty item.
struct ItemRecord {
  char name[20];
  uint32_t type;  // 6-18 weapons, 19 and 20 armour, 21 accessory, others not equipped
  uint32_t use;
  int32_t price;  // -1 marks a missing item
  uint8_t unread0[20];
  int16_t attack;
  int16_t defence;
  int16_t magic;
  int16_t attack2;
  int16_t defence2;
  int16_t magic2;
  uint16_t critical;
  uint8_t unread1[8];
  uint8_t attribute;
  uint8_t values[4];
  uint8_t unread2;
  uint32_t equipMask;  // bit c: character c may equip it
  uint32_t menuFlag;
  uint32_t floorLevel;
  uint32_t rarity;
  char description[164];
};
static_assert(sizeof(ItemRecord) == 260);
static_assert(offsetof(ItemRecord, price) == 28 && offsetof(ItemRecord, attack) == 52);
static_assert(offsetof(ItemRecord, equipMask) == 80);

void ResetItems();
void GetItemData(int id, ItemRecord* out);
int AddItem(int bag, int id, int n, int strict);
int RemoveItem(int bag, int id, int n, int strict);
int FindForgedItem(int id);
int GetForgeLevel(int i);

}  // namespace kt
