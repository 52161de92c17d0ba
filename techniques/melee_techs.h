// The plain attack techniques: strikes on the chosen monsters, and weapon attacks of the
// tactical combat with a technique's own reach and element.
#pragma once

namespace kt {

void RunMeleeTech();
void RunTechSubKind2();
// The dimming of techniques 72-79 (mode 0 down to 70 percent, 1 up to 100): 1 when done, at
// once for any other technique.
int StepTechScreenDim(int frame, int mode);

struct MeleeTechStateRecord {
  int result[32];  // 0 failed or none, 1 lands, -1 dying, 2 done
  int fadeFrames[32];
  int theftWins, theftSecond;
  int homeX, homeY;
};
extern MeleeTechStateRecord MeleeTechState;

struct WeaponTechStateRecord {
  int attackRunning;
  int beamCount;
};
extern WeaponTechStateRecord WeaponTechState;

}  // namespace kt
