#include "battle/tactical_input.h"

namespace kt {

// The pad layouts are not applied yet: the buttons are copied as they are.
void RemapPadButtons(InputRecord record, InputRecord* out) {
  if (!out) return;
  for (int i = 0; i < kInputFields; ++i) out->field[i] = record.field[i];
}

}  // namespace kt
