// The builds the cross-target tests run, and what they need to look at each one's output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace cross_target {

struct Target {
    const char* name;
    std::string gauges;  // the program's path
    bool under_wine;
    std::string hello;       // the hello example's
    std::string exit_probe;  // the library's small test program (tests/library/exit_probe.cpp)
};

void PrintTo(const Target& target, std::ostream* out);

// This build, and the 32-bit Linux and both Windows builds beside it in the build folder.
extern const Target NATIVE;
extern const Target OTHER_TARGETS[3];

// The target's program is there (./setup.sh test builds them all; a missing one is skipped).
bool built(const Target& target);

// A folder as the target's program writes it: on Windows with its drive letter and backslashes.
std::string folder_for(const Target& target, const std::filesystem::path& folder);

std::string file_bytes(const std::filesystem::path& path);

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Width 0 when the file is not a whole PNG.
Picture read_png(const std::filesystem::path& path);

}  // namespace cross_target
