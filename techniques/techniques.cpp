#include "techniques/techniques.h"

namespace kt {

namespace {

// The single party technique; nothing starts one yet.
struct PartyTechRecord {
  uint8_t state;  // 0 idle
  int number;
};

// The single monster technique. No technique has an effect sequence yet: a started one
// finishes on its first update.
struct MonsterTechRecord {
  int step;  // 0 none, 1 running, 2 finished
  int user;
  int number;
  int targetCount;
  int targets[kMaxMonsterTechTargets];
};

PartyTechRecord PartyTech = {};
MonsterTechRecord MonsterTech = {};

}  // namespace

void LoadTechCommonAnime() { PartyTech.state = 0; }

void FreeTechCommonAnime() { PartyTech.state = 0; }

int IsTechRunning() { return PartyTech.state; }

int GetTechId() { return PartyTech.number; }

void SetRunningTech(int number) {
  PartyTech.state = number ? 1 : 0;
  PartyTech.number = number;
}

int GetTechActorAnime() { return -1; }

int HandleTechInput(const InputRecord&, const InputRecord&) { return 1; }

void UpdateTech() {}

int EndTech() { return 0; }

void AbortTech() { PartyTech.state = 0; }

int IsTechPromptShown() { return 0; }

void DrawTechBackdrop(Surface*) {}

void DrawTechOverlay(Surface*) {}

void DrawEffectPrimitiveLayer(Surface*) {}

void StartMonsterTech(int monster, int number) {
  if (MonsterTech.step != 0) return;
  MonsterTech = {};
  MonsterTech.step = 1;
  MonsterTech.user = monster;
  MonsterTech.number = number;
}

void AddMonsterTechTarget(int unit) {
  if (MonsterTech.step == 0 || MonsterTech.targetCount >= kMaxMonsterTechTargets) return;
  MonsterTech.targets[MonsterTech.targetCount++] = unit;
}

void ApplyMonsterTechEffect() {}

void UpdateMonsterTech() {
  if (MonsterTech.step == 1) MonsterTech.step = 2;
}

int EndMonsterTech() {
  if (MonsterTech.step != 2) return 0;
  MonsterTech = {};
  return 1;
}

void ResetMonsterTech() { MonsterTech = {}; }

// Until the technique effects exist every monster technique counts as pointless, so the
// monster AI plans none.
int IsMonsterTechPointless(int, int) { return 1; }

}  // namespace kt
