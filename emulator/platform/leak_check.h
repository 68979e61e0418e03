// Allocations a leak check should not count: a library that allocates and never frees by design
// (SDL's video subsystem inside libdbus and the X libraries, even at SDL_Quit). While an
// IgnoredAllocations lives, the calling thread's allocations are not reported as leaks in an
// AddressSanitizer build; in any other build it does nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace novixemu::platform {

struct IgnoredAllocations {
#if defined(__SANITIZE_ADDRESS__)
    IgnoredAllocations() {
        __lsan_disable();
    }
    ~IgnoredAllocations() {
        __lsan_enable();
    }
#else
    IgnoredAllocations() = default;
#endif
    IgnoredAllocations(const IgnoredAllocations&) = delete;
    IgnoredAllocations& operator=(const IgnoredAllocations&) = delete;
};

}  // namespace novixemu::platform
