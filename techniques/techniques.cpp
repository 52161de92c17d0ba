#include "techniques/techniques.h"

#include "battle/monsters.h"
#include "battle/popups.h"
#include "battle/weapon_attack.h"
#include "engine/anime.h"
#include "engine/utils.h"
#include "magic/screen_tint.h"

namespace kt {

namespace {

// The single party technique; nothing starts one yet.
struct PartyTechRecord {
  uint8_t state;  // 0 idle
  int number;
};

// The single monster technique. Every number runs the plain sequence: the monster's attack to
// its end, then the effect.
struct MonsterTechRecord {
  int step;  // 0 none, 1 and up running, -1 finished
  int frame;
  int user;
  int number;
  int stepRequested;
  int requestedStep;
  int targetCount;
  int targets[kMaxMonsterTechTargets];
};

PartyTechRecord PartyTech = {};
MonsterTechRecord MonsterTech = {};

void SetMonsterTechStep(int step) {
  MonsterTech.stepRequested = 1;
  MonsterTech.requestedStep = step;
}

// Every tick the monster's attack; once it has ended (with its hit effects), the effect.
void MonsterTechSeqPlain() {
  if (!UpdateAttack()) return;
  ApplyMonsterTechEffect();
  SetScreenTint(100, 100, 100);
  SetMonsterTechStep(-1);
}


}  // namespace

void LoadTechCommonAnime() {
  PartyTech.state = 0;
  if (!SPR_LoadMsa("grpdata.pac", "grp003.msa", kCommonMarksSlot, kCommonMarksGraphic))
    DebugPrintWnd(nullptr, "grp003.msa is missing\n");
}

void FreeTechCommonAnime() {
  PartyTech.state = 0;
  SPR_FreeMsa(kCommonMarksSlot, 1);
}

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
  MonsterTechRecord& t = MonsterTech;
  if (t.step <= 0) return;
  if (t.stepRequested) {
    t.step = t.requestedStep;
    t.frame = 0;
    t.stepRequested = 0;
    t.requestedStep = 0;
  }
  if (t.step > 0) MonsterTechSeqPlain();
  ++t.frame;
}

int IsMonsterTechRunning() { return MonsterTech.step; }

int EndMonsterTech() {
  if (MonsterTech.step != -1 || IsPopupActive()) return 0;
  if (MonsterTech.number == 104 || MonsterTech.number == 105) RemoveMonster(MonsterTech.user);
  ResetMonsterTech();
  return 1;
}

void ResetMonsterTech() {
  MonsterTech = {};
  MonsterTech.user = -1;
  for (int& t : MonsterTech.targets) t = -1;
}

// Until the technique effects exist every monster technique counts as pointless, so the
// monster AI plans none.
int IsMonsterTechPointless(int, int) { return 1; }

}  // namespace kt
