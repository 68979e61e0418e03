#include "platform/thread_name.h"

#include <windows.h>

#include <string>

namespace novixemu {

// SetThreadDescription came with Windows 10 1607: looked up at run time so that the library
// still loads on older systems (and Wine versions) without it.
void name_this_thread(const char* name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto set_description = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (!set_description)
        return;
    wchar_t wide[64] = {};
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, int(std::size(wide)) - 1);
    set_description(GetCurrentThread(), wide);
}

}  // namespace novixemu
