/*
 * Fills the buffer from getrandom in a loop, since a call may be interrupted by a signal or
 * deliver fewer bytes than asked.
 */
#include "platform/random_bytes.h"

#include <sys/random.h>

#include <cerrno>

namespace novixemu::platform {

bool random_bytes(void* bytes, size_t size) {
    auto* out = static_cast<unsigned char*>(bytes);
    while (size > 0) {
        const ssize_t n = getrandom(out, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace novixemu::platform
