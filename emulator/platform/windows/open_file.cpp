/*
 * Cuts with _chsize_s, whose 64-bit size reaches past 2 GB, after a successful flush.
 */
#include "platform/open_file.h"

#include <io.h>

namespace novixemu::platform {

bool truncate_open_file(std::FILE* f, uint64_t bytes) {
    return std::fflush(f) == 0 && _chsize_s(_fileno(f), int64_t(bytes)) == 0;
}

}  // namespace novixemu::platform
