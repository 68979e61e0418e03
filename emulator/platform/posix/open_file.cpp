/*
 * Cuts through the descriptor, and only after a successful flush, so no buffered bytes land after
 * the cut.
 */
#include "platform/open_file.h"

#include <unistd.h>

namespace novixemu::platform {

bool truncate_open_file(std::FILE* f, uint64_t bytes) {
    return std::fflush(f) == 0 && ::ftruncate(::fileno(f), off_t(bytes)) == 0;
}

}  // namespace novixemu::platform
