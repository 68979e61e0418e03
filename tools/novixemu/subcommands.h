// The novixemu command-line tool: one row a subcommand, one file a subcommand.
//
// Contract
// - A subcommand gets the words after its name and returns the process's exit status: 0 done
//   (for compare: equal), 1 a finding (compare: the pictures differ), 2 a bad call or bad input,
//   3 an output that could not be written (as the library's runs have it).
// - What it reports goes to stdout; a bad call or input is one line on stderr,
//   "novixemu NAME: what, where, what was expected", and status 2. Nothing it writes replaces a
//   file it was not asked to write.
// - Adding a subcommand is its file (NAME_command.cpp, defining its run function) and its row
//   in subcommands.cpp; `novixemu help` lists the rows, so help and dispatch never disagree.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace novixemu_tool {

using Arguments = std::span<const std::string_view>;

struct Subcommand {
    const char* name;
    const char* usage;    // the words after the name, as `novixemu help` shows them
    const char* summary;  // one line
    const char* details;  // what `novixemu help NAME` adds: options, outputs, exit statuses
    int (*run)(Arguments arguments);
};

std::span<const Subcommand> subcommands();
// The row named `name`, or nullptr.
const Subcommand* find_subcommand(std::string_view name);

// The subcommands' run functions, one file each.
int run_help(Arguments arguments);
int run_version(Arguments arguments);
int run_settings(Arguments arguments);
int run_compare(Arguments arguments);
int run_new(Arguments arguments);
int run_inspect(Arguments arguments);

// One line on stderr, "novixemu NAME: MESSAGE"; returns 2, the status of a bad call.
int bad_call(const char* subcommand, const std::string& message);

}  // namespace novixemu_tool
