// The chip's headers for programs and emulator/REFERENCE.md are generated from the emulator's
// tables: the committed files must be exactly what the tables give today, so that a row added
// or changed without regenerating fails here, with the command that regenerates them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "generated_files.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line where two texts differ, for the failure message.
std::string first_difference(const std::string& committed, const std::string& generated) {
    std::istringstream a(committed), b(generated);
    std::string line_a, line_b;
    for (int line = 1;; ++line) {
        const bool more_a = bool(std::getline(a, line_a));
        const bool more_b = bool(std::getline(b, line_b));
        if (!more_a && !more_b)
            return "no line differs";
        if (line_a != line_b || more_a != more_b) {
            return "line " + std::to_string(line) +
                   ":\n  committed: " + (more_a ? line_a : "(end of file)") +
                   "\n  generated: " + (more_b ? line_b : "(end of file)");
        }
    }
}

TEST(ChipReference, TheCommittedHeadersAndReferenceAreWhatTheTablesGive) {
    for (const chip_reference::GeneratedFile& f : chip_reference::generated_files()) {
        const std::string path = std::string(NOVIXEMU_EMULATOR_DIR) + "/" + f.path;
        const std::string committed = read_file(path);
        EXPECT_TRUE(committed == f.text)
            << "emulator/" << f.path << " is not what the emulator's tables give; "
            << first_difference(committed, f.text) << "\nregenerate with: " << CHIP_REFERENCE << " "
            << NOVIXEMU_EMULATOR_DIR;
    }
}

// Every generated header is meant to be read: no line runs past 100 columns.
TEST(ChipReference, GeneratedHeaderLinesFitOneHundredColumns) {
    for (const chip_reference::GeneratedFile& f : chip_reference::generated_files()) {
        if (!f.path.ends_with(".h"))
            continue;
        std::istringstream text(f.text);
        std::string line;
        for (int n = 1; std::getline(text, line); ++n)
            EXPECT_LE(line.size(), 100u) << f.path << " line " << n << ": " << line;
    }
}

}  // namespace
