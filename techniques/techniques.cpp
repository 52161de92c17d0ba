/*
 * Loads and frees the common marks animation and keeps one shared record of the running party
 * technique, whose state is cleared by loading, freeing and AbortTech while its number stays.
 */
#include "techniques/techniques.h"

#include "engine/anime.h"
#include "engine/utils.h"

namespace kt {

namespace {

// The single party technique; nothing starts one yet.
struct PartyTechRecord {
  uint8_t state;  // 0 idle
  int number;
};

PartyTechRecord PartyTech = {};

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

// Any step other than 0 counts as running.
int IsMonsterTechRunning() { return MonsterTechState.step; }

int IsTechRunning() { return PartyTech.state; }

int GetTechId() { return PartyTech.number; }

// Number 0 stands for no technique and sets the state to idle as well.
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

}  // namespace kt
