// 16-bit fills, blends and effects.
#pragma once

namespace kt {

// WinMain: the empty start-up hook.
void InitStub();

}  // namespace kt
