#include "game/items.h"

#include <cstring>

namespace kt {

void ResetItems() {}

// No item table yet: every id reads as the empty record.
void GetItemData(int, ItemRecord* out) {
  if (!out) return;
  std::memset(out, 0, sizeof *out);
  out->price = -1;
}

// No bag yet: nothing fits and nothing is held.
int AddItem(int, int, int, int) { return 0; }
int RemoveItem(int, int, int, int) { return 0; }

int FindForgedItem(int) { return -1; }
int GetForgeLevel(int) { return 0; }

}  // namespace kt
