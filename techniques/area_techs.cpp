#include "techniques/area_techs.h"

#include "techniques/party_tech.h"
#include "techniques/tech_effects.h"

namespace kt {

void RunAreaTech() {
  ApplyTechEffect();
  FreeAreaParticles();
  FinishTechRoutine(kTechDone);
}

void RunTechKind5() { FinishTechRoutine(kTechDone); }

void FreeAreaParticles() {}

}  // namespace kt
