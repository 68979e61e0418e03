// Windows: a message box when standard error reaches no console that stays open.
#include "platform/unread_console.h"

#include <windows.h>

#include <string>

namespace novixemu::platform {
namespace {

// Standard error written to a file or a pipe: whoever redirected it reads it there.
bool standard_error_redirected() {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(error);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// A console that another process (cmd.exe, a terminal) keeps open after this one ends.
bool console_outlives_this_process() {
    if (GetConsoleWindow() == nullptr)
        return false;
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) > 1;
}

std::wstring wide(const std::string& text, UINT code_page, DWORD flags) {
    const int n = MultiByteToWideChar(code_page, flags, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(code_page, flags, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::wstring program_file_name() {
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    std::wstring file(path, n);
    const size_t separator = file.find_last_of(L"\\/");
    return separator == std::wstring::npos ? file : file.substr(separator + 1);
}

}  // namespace

void show_where_no_console_shows(const std::string& line) {
    if (standard_error_redirected() || console_outlives_this_process())
        return;
    std::wstring text = wide(line, CP_UTF8, MB_ERR_INVALID_CHARS);
    if (text.empty())
        text = wide(line, CP_ACP, 0);
    // user32 only now: a run that shows no box loads none of the window system's libraries.
    HMODULE user32 = LoadLibraryW(L"user32.dll");
    auto message_box = user32 ? reinterpret_cast<int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT)>(
                                    reinterpret_cast<void*>(GetProcAddress(user32, "MessageBoxW")))
                              : nullptr;
    if (message_box)
        message_box(nullptr, text.c_str(), program_file_name().c_str(),
                    MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

}  // namespace novixemu::platform
