#include "techniques/streak_techs.h"

#include "techniques/area_techs.h"
#include "techniques/cut_ins.h"
#include "techniques/party_tech.h"
#include "techniques/tech_effects.h"

namespace kt {

void RunSpecialTech2() {
  if (GetTechId() == 111) ApplyTechEffect();
  EnterCutInScene(0, 0);
  FreeAreaParticles();
  ResetTechSubStep();
  FinishTechRoutine(kTechDone);
}

}  // namespace kt
