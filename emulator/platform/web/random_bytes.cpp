// The page: emscripten's getentropy() draws from the browser's crypto.getRandomValues().
#include "platform/random_bytes.h"

#include <unistd.h>

namespace novixemu::platform {

bool random_bytes(void* bytes, size_t size) {
    return size <= 256 && getentropy(bytes, size) == 0;
}

}  // namespace novixemu::platform
