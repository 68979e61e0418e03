#include "session/front_end_table.h"

#include <cstdio>
#include <cstdlib>

namespace novixemu {

const FrontEndRow& front_end_of(FrontEndKind kind) {
    for (const FrontEndRow& row : front_end_table()) {
        if (row.kind == kind)
            return row;
    }
    // The table is the build's: a build without both kinds is a mistake of its CMake files.
    std::fprintf(stderr, "novixemu: this build has no front end of kind %d\n", int(kind));
    std::abort();
}

}  // namespace novixemu
