// The monster techniques that draw their own picture: beams, breaths, the fireball ring,
// converging streaks, the mark and the boss's strike from above.
#pragma once
#include <cstdint>

namespace kt {

// A 16-bit colour of the display's format from three levels, each 8-bit (reduced by the
// format's loss) or 5-bit (placed as it is).
uint16_t PrimitiveColour(int r, bool r8, int g, bool g8, int b, bool b8);
// The walking-party slot a technique aims at: one of the active members drawn at random, 0 none.
int ChooseTechMember();

void MonsterTechSeq97();
void PlayBreathFx();
void MonsterTechSeq113();
void MonsterTechSeq126();
void MonsterTechSeq127();
void MonsterTechSeqBoss();
void MonsterTechSeq54();
void MonsterTechSeq114();
void MonsterTechSeq115();
void MonsterTechSeq125();

}  // namespace kt
