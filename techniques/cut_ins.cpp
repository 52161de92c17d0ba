#include "techniques/cut_ins.h"

#include <cstdlib>

#include "engine/bmp.h"
#include "maps/field_mode.h"
#include "techniques/party_tech.h"

namespace kt {

TechCutInRecord TechCutIn = {};

void RunSpecialTech() {
  TechCutIn.layout = 0;
  EnterCutInScene(0, 0);
  TechCutIn.bossCameraStep = 0;
  FinishTechRoutine(kTechDone);
}

void EnterCutInScene(int enter, int) {
  if (enter) SetLifeBarsVisible(0);
}

void LoadCutInBackdrop() {}

void FreeCutInPicture() {
  FreeImage(&TechCutIn.picture);
  TechCutIn.layout = 0;
}

}  // namespace kt
