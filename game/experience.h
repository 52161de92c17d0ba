// Experience, levels and learning: what the class levels let a character learn.
#pragma once
#include <cstdint>

namespace kt {

// Mark as learned every entry of the character's spell or technique row that one of its class
// slots allows by class level (entries learned only by a grant excepted).
void LearnClassSpells(int character);
void LearnClassTechs(int character);

}  // namespace kt
