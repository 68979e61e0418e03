// A hint to the processor inside a spin-wait loop: on x86 the PAUSE instruction, which lets the
// other hardware thread of the core run and saves power while the loop waits for another core's
// store; elsewhere (WebAssembly) nothing.
#pragma once

namespace novixemu::platform {

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace novixemu::platform
