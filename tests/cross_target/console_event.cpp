// What a Windows console does to its programs, for the tests under Wine: starts a program in this
// process's console, waits until it has started its work, delivers one console event to it, and
// exits with the program's exit status.
//
//   console_event.exe ctrl-c|close READY_FILE OUTPUT_FILE PROGRAM [ARGUMENT...]
//     ctrl-c       the user pressed Ctrl+C: CTRL_C_EVENT to every process of the console, with
//                  GenerateConsoleCtrlEvent (Wine needs the console on a terminal for it)
//     close        the user closed the console's window: CTRL_CLOSE_EVENT, delivered as the
//                  console delivers it, by a thread it starts in the program at the system's
//                  CtrlRoutine. Windows ends the program 5 s later whatever it does; Wine's own
//                  console never sends this event, it ends its programs at once.
//     READY_FILE   the event comes once this file exists (a frame the run captured)
//     OUTPUT_FILE  the program's standard output and standard error, so that they survive the
//                  console's own output (cursor moves and colours on the terminal behind it)
//     ARGUMENT     passed on to the program (without spaces)
//
// Status 125 and one line on standard error when it cannot do so, or when the program has not
// ended by itself 3 s after the event (after a close, Windows would soon end it with a status of
// its own).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int CANNOT_DELIVER = 125;
constexpr DWORD READY_TIMEOUT_MS = 60000;
constexpr DWORD RUN_END_TIMEOUT_MS = 3000;

int fail(const char* what, const char* name) {
    std::fprintf(stderr, "console_event: %s %s (Windows error %lu)\n", what, name, GetLastError());
    return CANNOT_DELIVER;
}

bool wait_for_file(const char* path) {
    for (DWORD waited = 0; waited < READY_TIMEOUT_MS; waited += 10) {
        if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
            return true;
        Sleep(10);
    }
    return false;
}

bool start_program(const char* program, char** arguments, int argument_count,
                   const char* output_file, PROCESS_INFORMATION& child) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE output = CreateFileA(output_file, GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return false;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::string command_line = std::string("\"") + program + "\"";
    for (int i = 0; i < argument_count; ++i)
        command_line += std::string(" ") + arguments[i];
    // In this process's console and process group: a key pressed there reaches both.
    const bool started = CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &child);
    CloseHandle(output);
    return started;
}

// The console's close: the system's CtrlRoutine, run on a new thread of the program, calls its
// console handlers with the event.
bool deliver_close(HANDLE program) {
    FARPROC exported = GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine");
    if (!exported)
        return false;
    // A thread's start: one pointer in, a DWORD out, which is what the export is.
    auto* ctrl_routine =
        reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(exported));
    HANDLE thread = CreateRemoteThread(program, nullptr, 0, ctrl_routine,
                                       reinterpret_cast<void*>(CTRL_CLOSE_EVENT), 0, nullptr);
    if (!thread)
        return false;
    CloseHandle(thread);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool close = argc >= 5 && std::strcmp(argv[1], "close") == 0;
    if (argc < 5 || (!close && std::strcmp(argv[1], "ctrl-c") != 0)) {
        std::fprintf(stderr,
                     "usage: console_event ctrl-c|close READY_FILE OUTPUT_FILE PROGRAM "
                     "[ARGUMENT...]\n");
        return CANNOT_DELIVER;
    }
    const char* ready_file = argv[2];
    const char* program = argv[4];
    PROCESS_INFORMATION child{};
    if (!start_program(program, argv + 5, argc - 5, argv[3], child))
        return fail("cannot start", program);

    // This process ignores the key it presses.
    SetConsoleCtrlHandler(nullptr, TRUE);
    if (!wait_for_file(ready_file)) {
        TerminateProcess(child.hProcess, CANNOT_DELIVER);
        return fail("the program never wrote", ready_file);
    }
    // Ctrl+C to group 0: every process of the console, as the key does.
    const bool delivered =
        close ? deliver_close(child.hProcess) : GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    if (!delivered) {
        TerminateProcess(child.hProcess, CANNOT_DELIVER);
        return fail("cannot deliver the event to", program);
    }
    if (WaitForSingleObject(child.hProcess, RUN_END_TIMEOUT_MS) != WAIT_OBJECT_0) {
        TerminateProcess(child.hProcess, CANNOT_DELIVER);
        return fail("the event did not end", program);
    }
    DWORD status = CANNOT_DELIVER;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
