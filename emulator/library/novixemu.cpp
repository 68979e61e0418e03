// The library's four exported symbols. A run's threads: the application thread (entry_callback,
// the bus; application_thread.h), the coprocessor, the display, and the front end on the caller's
// thread; how a run goes from its record to its end: run_program.h.
#include <novixemu.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/application_thread.h"
#include "library/run_program.h"
#include "library/settings.h"
#include "session/front_end_table.h"
#include "session/say.h"

namespace {

[[noreturn]] void refuse(const std::string& line) {
    novixemu::say(line);
    std::exit(2);
}

// Whether NOVIXEMU_FRONTEND=auto would open a window. Only a run that may get one looks: a
// headless run loads no display library.
bool auto_gets_window() {
    if (novixemu::front_end_asked(std::getenv) == NOVIXEMU_FRONTEND_HEADLESS)
        return false;
    return novixemu::front_end_of(novixemu::FrontEndKind::Window).available(nullptr);
}

}  // namespace

extern "C" {

NOVIXEMU_API void(NOVIXEMU_CALL* NOVIXEMU_cs)(uint32_t select) = novixemu::chip_select;
NOVIXEMU_API uint32_t(NOVIXEMU_CALL* NOVIXEMU_transfer)(uint32_t byte) = novixemu::chip_transfer;

NOVIXEMU_API void NOVIXEMU_CALL NOVIXEMU_defaults(uint32_t version, EmulatorParams* params,
                                                  uint32_t model) {
    if (version != NOVIXEMU_VERSION) {
        refuse("NOVIXEMU_defaults: interface version " + std::to_string(version) + ": expected 9");
    }
    if (model != NOVIXEMU_MODEL_VELTRA) {
        char text[96];
        std::snprintf(text, sizeof text, "NOVIXEMU_defaults: chip model 0x%X: expected 0x801",
                      model);
        refuse(text);
    }
    if (!params)
        refuse("NOVIXEMU_defaults: the record pointer is NULL: expected a record to fill");
    std::string error;
    if (!novixemu::fill_defaults(*params, auto_gets_window(), std::getenv, error))
        refuse(error);
    for (const std::string& warning :
         novixemu::unknown_setting_warnings(novixemu::environment_settings()))
        std::fprintf(stderr, "novixemu: %s\n", warning.c_str());
}

NOVIXEMU_API int NOVIXEMU_CALL NOVIXEMU_run(uint32_t version, const EmulatorParams* params) {
    return novixemu::run_program(version, params, nullptr);
}

}  // extern "C"
