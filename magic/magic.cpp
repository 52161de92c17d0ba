/*
 * Supplies two target searches that answer 0 and leave their outputs untouched.
 */
#include "magic/magic.h"

namespace kt {

int FindSpellTargetAmongParty(int, int, int*, int*, int*) { return 0; }

int FindSpellTargetAmongMonsters(int, int, int*, int*, int*) { return 0; }

}  // namespace kt
