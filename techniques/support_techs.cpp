#include "techniques/support_techs.h"

#include "techniques/party_tech.h"
#include "techniques/tech_effects.h"

namespace kt {

namespace {

void Finish() {
  ApplyTechEffect();
  ResetTechSubStep();
  FinishTechRoutine(kTechDone);
}

}  // namespace

void RunSupportTech() { Finish(); }

void RunTechKind4() { Finish(); }

void RunTechKind6() { Finish(); }

void RunTechKind7() { Finish(); }

}  // namespace kt
