// Runs a program as a child process, with extra environment settings, and collects its exit
// status and everything it printed (standard output and standard error, interleaved).
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct ProcessResult {
    int status = -1;     // the exit status; 128 + the signal's number when a signal ended it
    std::string output;  // stdout and stderr
};

// `settings` are NAME=value pairs added to (or replacing in) this process's environment.
ProcessResult run_child(const std::string& program, const std::vector<std::string>& settings,
                        const std::vector<std::string>& arguments = {});

// This process's number, as the system shows it (for file names of concurrent suites).
unsigned long process_id();

}  // namespace test_support
