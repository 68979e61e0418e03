// The novixemu command-line tool's subcommands, one row each: its name, a line for the usage
// text, and its entry function, which gets the arguments after the subcommand's name and returns
// the process's exit status (0 done, 1 a bad input file, 2 a bad command line, 3 an output that
// could not be written).
#pragma once

#include <span>

namespace novixemu_tool {

struct Subcommand {
    const char* name;
    const char* summary;
    int (*run)(std::span<char* const> args);
};

std::span<const Subcommand> subcommands();

int inspect_main(std::span<char* const> args);

}  // namespace novixemu_tool
