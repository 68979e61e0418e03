// What the console does when its user presses Ctrl+C, for the tests under Wine: starts a program
// in this process's console, waits until it has started its work, sends CTRL_C_EVENT to every
// process of the console, and exits with the program's exit status.
//
//   press_ctrl_c.exe READY_FILE OUTPUT_FILE PROGRAM
//     READY_FILE   Ctrl+C is pressed once this file exists (a frame the run captured)
//     OUTPUT_FILE  the program's standard output and standard error, so that they survive the
//                  console's own output (cursor moves and colours on the terminal behind it)
//
// Status 125 and one line on standard error when it cannot do so (no console, no program).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int CANNOT_PRESS = 125;
constexpr DWORD READY_TIMEOUT_MS = 60000;
constexpr DWORD RUN_END_TIMEOUT_MS = 60000;

int fail(const char* what, const char* name) {
    std::fprintf(stderr, "press_ctrl_c: %s %s (Windows error %lu)\n", what, name, GetLastError());
    return CANNOT_PRESS;
}

bool wait_for_file(const char* path) {
    for (DWORD waited = 0; waited < READY_TIMEOUT_MS; waited += 10) {
        if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
            return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: press_ctrl_c READY_FILE OUTPUT_FILE PROGRAM\n");
        return CANNOT_PRESS;
    }
    const char* ready_file = argv[1];
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE output = CreateFileA(argv[2], GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return fail("cannot create", argv[2]);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION child{};
    std::string command_line = std::string("\"") + argv[3] + "\"";
    // In this process's console and process group: Ctrl+C reaches it as it reaches this one.
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child))
        return fail("cannot start", argv[3]);
    CloseHandle(output);

    // This process ignores the key it presses.
    SetConsoleCtrlHandler(nullptr, TRUE);
    if (!wait_for_file(ready_file)) {
        TerminateProcess(child.hProcess, CANNOT_PRESS);
        return fail("the program never wrote", ready_file);
    }
    // Group 0: every process of the console, as the key does (Wine needs a console on a terminal).
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        TerminateProcess(child.hProcess, CANNOT_PRESS);
        return fail("cannot send Ctrl+C to the console of", argv[3]);
    }
    if (WaitForSingleObject(child.hProcess, RUN_END_TIMEOUT_MS) != WAIT_OBJECT_0) {
        TerminateProcess(child.hProcess, CANNOT_PRESS);
        return fail("Ctrl+C did not end", argv[3]);
    }
    DWORD status = CANNOT_PRESS;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
