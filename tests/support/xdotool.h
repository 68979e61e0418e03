// xdotool, the X tool the window tests drive the window with as a person would: the pointer and
// the keys go through the X server. Linux only, like those tests.
#pragma once

#include <cstdio>
#include <string>

namespace test_support {

// xdotool's output, or "" when it failed (or took more than 10 s).
inline std::string xdotool(const std::string& arguments) {
    std::string out;
    if (FILE* p = popen(("timeout 10 xdotool " + arguments + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        if (pclose(p) != 0)
            out.clear();
    }
    return out;
}

}  // namespace test_support
