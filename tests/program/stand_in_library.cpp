// Another novixemu.dll: the four entry points, and a run that only says which library it is.
// Dropped beside a copy of gauges.exe, it must be the one that program runs with.
#include <novixemu.h>

#include <cstdio>
#include <cstring>

namespace {

void NOVIXEMU_CALL no_select(uint32_t) {}
uint32_t NOVIXEMU_CALL no_transfer(uint32_t) {
    return 0;
}

}  // namespace

extern "C" {

NOVIXEMU_API void(NOVIXEMU_CALL* NOVIXEMU_cs)(uint32_t select) = no_select;
NOVIXEMU_API uint32_t(NOVIXEMU_CALL* NOVIXEMU_transfer)(uint32_t byte) = no_transfer;

NOVIXEMU_API void NOVIXEMU_CALL NOVIXEMU_defaults(uint32_t, EmulatorParams* params, uint32_t) {
    std::memset(static_cast<void*>(params), 0, sizeof *params);
}

NOVIXEMU_API int NOVIXEMU_CALL NOVIXEMU_run(uint32_t, const EmulatorParams*) {
    std::printf("the stand-in novixemu.dll runs\n");
    return 42;
}

}  // extern "C"
