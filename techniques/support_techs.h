// The techniques that help the party: on the actor or one chosen member, on the whole party,
// with the screen dimmed and with a colour pulse.
#pragma once

namespace kt {

void RunSupportTech();
void RunTechKind4();
void RunTechKind6();
void RunTechKind7();

}  // namespace kt
