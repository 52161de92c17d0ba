// The inn and the save points.
#pragma once

namespace kt {

// The inn's logic in the facility's running step: the next step (5 stay, 4 panels change).
int UpdateInn();
// The inn's screen, painted in the facility frame.
void DrawInnScreen();

}  // namespace kt
