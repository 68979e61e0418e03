#include "platform/random_bytes.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

namespace novixemu::platform {

bool random_bytes(void* bytes, size_t size) {
    return BCryptGenRandom(nullptr, static_cast<PUCHAR>(bytes), ULONG(size),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

}  // namespace novixemu::platform
