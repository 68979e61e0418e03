// novixemu: the command-line tool installed with the Veltra chip emulator.
//   novixemu SUBCOMMAND [ARGUMENTS]; novixemu help lists the subcommands (subcommands.cpp).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "session/printable_excerpt.h"
#include "subcommands.h"

int main(int argc, char** argv) {
    using namespace novixemu_tool;
    // Without this check argv[1] below would be null. The help is printed, but the status is 2, so
    // a script that left out the subcommand still fails.
    if (argc < 2) {
        run_help({});
        return 2;
    }
    std::string_view name = argv[1];
    // The two customary options become table names, so later words still reach the run function:
    // "--help compare" acts as "help compare".
    if (name == "--help" || name == "-h")
        name = "help";
    else if (name == "--version")
        name = "version";
    const Subcommand* subcommand = find_subcommand(name);
    if (subcommand == nullptr) {
        std::string names;
        for (const Subcommand& s : subcommands())
            names += std::string(names.empty() ? "" : ", ") + s.name;
        std::fprintf(stderr, "novixemu: unknown subcommand '%s': expected one of %s\n",
                     novixemu::printable_excerpt(argv[1]).c_str(), names.c_str());
        return 2;
    }
    // argc is at least 2 here, so a bare subcommand gives an empty range.
    const std::vector<std::string_view> arguments(argv + 2, argv + argc);
    return subcommand->run(arguments);
}
