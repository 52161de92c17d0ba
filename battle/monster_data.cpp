#include "battle/monster_data.h"

namespace kt {

void InitMonsters() {}

}  // namespace kt
