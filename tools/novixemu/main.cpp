// novixemu: the emulator's command-line tool. `novixemu SUBCOMMAND ARGS...`; `novixemu` alone
// or `--help` lists the subcommands.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "session/printable_excerpt.h"
#include "subcommands.h"

namespace novixemu_tool {

std::span<const Subcommand> subcommands() {
    static constexpr Subcommand TABLE[] = {
        {"inspect",
         "read a frame capture: its list with state, a pixel's history, bitmaps, "
         "commands, the panel after any word, two captures compared",
         inspect_main},
    };
    return TABLE;
}

}  // namespace novixemu_tool

namespace {

void usage(std::FILE* to) {
    std::fprintf(to, "usage: novixemu SUBCOMMAND [ARGS...]\n\nsubcommands:\n");
    for (const novixemu_tool::Subcommand& s : novixemu_tool::subcommands())
        std::fprintf(to, "  %-10s %s\n", s.name, s.summary);
    std::fprintf(to, "\n`novixemu SUBCOMMAND --help` says more.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h") {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const novixemu_tool::Subcommand& s : novixemu_tool::subcommands()) {
        if (std::strcmp(argv[1], s.name) == 0)
            return s.run(std::span<char* const>(argv + 2, size_t(argc - 2)));
    }
    std::fprintf(stderr, "novixemu: unknown subcommand \"%s\" (see novixemu --help)\n",
                 novixemu::printable_excerpt(argv[1]).c_str());
    return 2;
}
