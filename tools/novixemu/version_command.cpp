// novixemu version: the release this tool was built with, from the public header.
#include <novixemu.h>

#include <cstdio>

#include "subcommands.h"

namespace novixemu_tool {

int run_version(Arguments arguments) {
    if (!arguments.empty())
        return bad_call("version", "takes no arguments");
    std::printf("novixemu %s (interface version %u, chip model 0x%X)\n", NOVIXEMU_VERSION_STRING,
                NOVIXEMU_VERSION, NOVIXEMU_MODEL_VELTRA);
    return 0;
}

}  // namespace novixemu_tool
