/*
 * Starts the program with stdout and stderr on one pipe, reads until the pipe's write end is
 * closed, then waits for the exit code. The child gets a complete environment block, merged from
 * this process's variables and the settings, because a block passed to CreateProcess replaces the
 * inherited environment instead of adding to it. If the pipe or the process cannot be created, the
 * result keeps status -1 and empty output.
 */
#include "child_process.h"

#include <windows.h>

#include <cstring>
#include <map>

namespace test_support {
namespace {

// This process's environment with `settings` laid over it, as CreateProcess wants it: sorted
// NAME=value strings, each ended by a NUL, the whole ended by another.
std::string environment_block(const std::vector<std::string>& settings) {
    std::map<std::string, std::string> variables;
    if (char* current = GetEnvironmentStringsA()) {
        for (const char* p = current; *p; p += std::strlen(p) + 1) {
            std::string entry = p;
            size_t equals = entry.find('=', 1);  // "=C:=C:\..." entries start with '='
            if (equals != std::string::npos)
                variables[entry.substr(0, equals)] = entry;
        }
        FreeEnvironmentStringsA(current);
    }
    // Runs after the inherited entries so that a setting replaces the one of the same name; among
    // equal names the last setting wins.
    for (const std::string& s : settings)
        variables[s.substr(0, s.find('='))] = s;
    std::string block;
    for (const auto& [name, entry] : variables) {
        block += entry;
        block += '\0';
    }
    block += '\0';
    return block;
}

std::string quoted(const std::string& argument) {
    return "\"" + argument + "\"";
}

}  // namespace

ProcessResult run_child(const std::string& program, const std::vector<std::string>& settings,
                        const std::vector<std::string>& arguments) {
    ProcessResult result;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0))
        return result;
    // Both ends were created inheritable; this keeps the read end out of the child.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    // The command line repeats the program as its first word, since the child takes argv[0] from
    // there.
    std::string command = quoted(program);
    for (const std::string& a : arguments)
        command += " " + quoted(a);
    std::string environment = environment_block(settings);
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                  environment.data(), nullptr, &startup, &process);
    // While this process still held a write end, ReadFile would keep waiting after the child had
    // exited.
    CloseHandle(write_end);
    if (!started) {
        CloseHandle(read_end);
        return result;
    }
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0)
        result.output.append(buffer, n);
    CloseHandle(read_end);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.status = int(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

unsigned long process_id() {
    return GetCurrentProcessId();
}

}  // namespace test_support
