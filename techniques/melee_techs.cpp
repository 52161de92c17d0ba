#include "techniques/melee_techs.h"

#include "techniques/party_tech.h"

namespace kt {

void RunMeleeTech() { FinishTechRoutine(kTechDone); }

// The engine then waits for the hit sequences of the weapon attack.
void RunTechSubKind2() { FinishTechRoutine(kTechWaitHits); }

}  // namespace kt
