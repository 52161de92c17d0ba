// The techniques that help the party: on the actor or one chosen member, on the whole party,
// with the screen dimmed and with a colour pulse.
#pragma once

namespace kt {

void RunSupportTech();
void RunTechKind4();
void RunTechKind6();
void RunTechKind7();

// A sprite animation that was never started, or whose animation has no commands, counts as
// finished: nothing would ever finish it.
int IsTechAnimeDone(int id);

// The summon state of the support routine, for the tests: as at program start.
struct SupportSummonState {
  int summonedMonster;  // -1 none
  int summonDone;
  int summonFade;  // 0 idle, 1..16
};
extern SupportSummonState SupportSummon;

}  // namespace kt
