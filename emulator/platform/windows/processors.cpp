/*
 * Counts the set bits in the process's affinity mask: binary 1011 gives 3. A failed query or empty
 * mask gives 1.
 */
#include "platform/processors.h"

#include <windows.h>

#include <bitset>

namespace novixemu::platform {

int usable_processors() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return 1;
    return int(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
}

}  // namespace novixemu::platform
