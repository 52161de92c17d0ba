// The monster technique sequences that work with sprites, moves and hits, and the frame they
// share with the drawn ones.
#pragma once
#include <cstdint>

namespace kt {

// The technique's effect animation; further effect sprites are 228 and up.
constexpr int kTechEffectAnime = 227;
constexpr int kTechEffectAnimeLast = 354;

// The common frame.
// Once per tick from the first: the monster's attack runs on until it ends (then latched).
void AdvanceMonsterTechAttack();
// 1 once the monster's attack has ended (latched until the common end).
int WaitMonsterTechAttack();
void ClearMonsterTechAttack();
// Effect, tint 100, the end requested, 227 deleted, slot 32 freed, the attack flag cleared.
void EndMonsterTechSequence();
// The running sequence given up where it stands, without its effect: its sprites, slot 32, lines,
// looping sound and tint undone, a user that moved back on its cell, the theft's box closed.
void AbandonMonsterTechSequence();
// Tints for frames 0-7: down to 44%, or back up.
void DimForMonsterTech(int frame);
void UndimForMonsterTech(int frame);
// The user's animation stops on its last frame.
void HoldMonsterTechUser();
// 1 once the user's pose is over: its held animation has finished, or the attack that ends the
// pose has ended (which sets the user's animation looping again).
int IsMonsterTechPoseDone();
// A monster struck by the user of the running technique.
void StrikeMonsterByTech(int monster);
// The user's effect data slot and the effect animation number of its running action slot.
int GetMonsterEffectSlot(int monster);
int GetMonsterEffectAnime(int monster);

void MonsterTechSeq11();
void MonsterTechSeq40();
void MonsterTechSeq45();
void MonsterTechSeq83();
void MonsterTechSeq74();
void MonsterTechSeq59();
void MonsterTechSeq66();
void StealFromParty();
void MonsterTechSeq104();
void MonsterTechSeq106();
void MonsterTechSeq107();
void MonsterTechSeq44();
void MonsterTechSeq58();
void MonsterTechSeq121();

}  // namespace kt
