/*
 * Holds the table that ties each subcommand's name to its help text and to the function that runs
 * it, with the lookups over that table. main turns the first word of the command line into a row
 * through find_subcommand and calls the row's run with the remaining words; when no row matches,
 * it walks subcommands() to name the choices. The table is constant, so nothing has to be set up
 * before a call. Nothing here ties the help text to what a run function does, so a change to
 * options or exit statuses must be made in both places.
 */
#include "subcommands.h"

#include <cstdio>

namespace novixemu_tool {
namespace {

// One row a subcommand, in the order `novixemu help` lists them.
constexpr Subcommand SUBCOMMANDS[] = {
    {"help", "[SUBCOMMAND]", "what the subcommands do",
     "Without a subcommand, lists them all; with one, also its options and exit statuses.",
     run_help},
    {"version", "", "the release of this tool and the library it belongs to",
     "Prints \"novixemu RELEASE (interface version N, chip model 0xM)\": the release of the "
     "library this tool was built with, the interface version NOVIXEMU_defaults and NOVIXEMU_run "
     "take, and the chip model they emulate.",
     run_version},
    {"settings", "[--markdown]", "the settings, their values and defaults, and the environment's",
     "Lists every NOVIXEMU_* environment variable the library reads: the values it takes, its "
     "default, an example, and its value in this environment. The environment is checked as "
     "NOVIXEMU_defaults checks it: a bad value is named on stderr with what is expected (status "
     "2), a NOVIXEMU_ variable that is no setting gets a warning. --markdown prints the table as "
     "the README has it.",
     run_settings},
    {"compare", "ACTUAL REFERENCE [--tolerance N] [--out DIR]",
     "which frames of two PNG files or two frame folders differ",
     "Compares two 480 x 272 PNG pictures of the panel, or the PNG files of two folders (as a "
     "run's NOVIXEMU_CAPTURE writes them) paired by name. For each pair that differs it names "
     "the number of differing pixels and the first (the top row first), with both colours, and "
     "writes a difference picture NAME_diff.png (the differing pixels red over the dimmed actual "
     "frame) into DIR, by default ACTUAL's folder. A file in only one of the folders differs too. "
     "--tolerance N (0 to 255, default 0) lets each colour channel differ by up to N. Exit "
     "status: 0 all equal, 1 something differs, 2 bad input (a missing or unreadable file, a "
     "picture that is not 480 x 272, a file beside a folder, a bad option).",
     run_compare},
    {"new", "DIR", "a new program of your own, from the template project",
     "Writes the template project into DIR, which must not exist or be empty: a CMake project "
     "with a program of three screens, a touch script, its reviewed pictures and a screen test "
     "(novixemu_add_screen_test). Then: cmake -S DIR -B DIR/build && cmake --build DIR/build && "
     "ctest --test-dir DIR/build. DIR/README.md says how to change it. Exit status: 0 written, 2 "
     "a bad call or a DIR that is not empty, 3 a file that could not be written.",
     run_new},
    {"inspect",
     "CAPTURE [--after N] [--pixel X,Y] [--png OUT] [--bitmaps DIR] [--tags OUT] [--commands] "
     "[--memory] [--diff OTHER] [--zoom N] [--json]",
     "what a frame capture (.vcap) shows and why: its list, a pixel's history, its bitmaps",
     "Reads a frame capture (NOVIXEMU_INSPECT_CAPTURE=1 writes them; a coprocessor fault writes "
     "one). Without an option: the list word by word, grouped by primitive, each word with its "
     "fields, the state in force and the command that produced it, and the fault if there was "
     "one. --after N: word N, and with --png OUT the panel after it with its shape outlined. "
     "--pixel X,Y: every word that reached the pixel, with coverage, colour before and after, "
     "why it left it as it was, the tag. --png OUT: the panel as the capture replays. --bitmaps "
     "DIR: each bitmap handle drawn, its cells as pictures, the tag buffer and a map of chip "
     "memory. --tags OUT: the tag buffer in false colour. --commands: the commands that built the "
     "list, each with its words. --memory: what the list reads where. --diff OTHER: the words "
     "and pixels that differ (with --png, a difference picture). --zoom N: pictures enlarged N "
     "times. --json: each view as one line of JSON. Exit status: 0, 2 a bad call or a capture "
     "that cannot be read, 3 a file that could not be written.",
     run_inspect},
};

}  // namespace

// The span views the table itself, which lasts as long as the program, so callers may keep it and
// have nothing to free. Its order is the order in which main names the subcommands after an
// unknown one.
std::span<const Subcommand> subcommands() {
    return SUBCOMMANDS;
}

// The result points into the constant table and stays valid for the whole run. An empty name
// matches no row and gives nullptr, as an unknown one does, so callers must test the result before
// using it.
const Subcommand* find_subcommand(std::string_view name) {
    for (const Subcommand& s : SUBCOMMANDS) {
        // Comparing a string_view with a C string compares the characters, not the pointers. The
        // match is exact: "Help" or "comp" finds nothing, and if two rows shared a name, the first
        // would win.
        if (name == s.name)
            return &s;
    }
    return nullptr;
}

// Returning the status lets a run function report and leave in one statement, "return
// bad_call(...)". The line break is added here, so messages come without one. Text from the
// command line should go through printable_excerpt first, as run_new and run_settings do, because
// the message is printed unchanged.
int bad_call(const char* subcommand, const std::string& message) {
    std::fprintf(stderr, "novixemu %s: %s\n", subcommand, message.c_str());
    return 2;
}

}  // namespace novixemu_tool
