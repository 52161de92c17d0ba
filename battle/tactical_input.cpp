#include "battle/tactical_input.h"

namespace kt {

// The pad layouts are not applied yet: the buttons are copied as they are.
void RemapPadButtons(InputRecord record, InputRecord* out) {
  if (!out) return;
  for (int i = 0; i < kInputFields; ++i) out->field[i] = record.field[i];
}

void ApplyPadLayout(const InputRecord& record, InputRecord* out) { RemapPadButtons(record, out); }

// Not built yet: the party's controls.
void MouseFieldControl(int, int) {}
void PadFieldControl() {}
void DecideInFront(int, int) {}

}  // namespace kt
