// The hand-over to the emulator library. The library owns the main loop: it calls app_entry once
// on an application thread, and everything the program does to the chip happens inside it.
#include "host/emulator_binding.h"

#include <novixemu.h>

#include "host/bus.h"
#include "host/chip_start.h"
#include "host/platform_sleep.h"
#include "host/registers.h"
#include "screens/gauges.h"
#include "screens/icon_strip.h"
#include "screens/intro.h"

namespace {

// The program runs the bus as fast as the host allows and shows the panel exactly as the chip
// draws it.
constexpr uint32_t FLAGS_CLEARED = NOVIXEMU_FLAG_BUS_TIMING | NOVIXEMU_FLAG_STATUS_OVERLAY;

// The black screen stays up this long before the first screen starts.
constexpr uint32_t BLANK_SCREEN_MS = 1000;

BusContext bus_context;

}  // namespace

int run_program() {
    EmulatorParams params;  // NOVIXEMU_defaults writes every byte of it
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &params, NOVIXEMU_MODEL_VELTRA);
    params.flags &= ~FLAGS_CLEARED;
    params.entry_callback = app_entry;
    params.idle_callback = app_idle;
    // The library's status is the process's: a faulted headless run must not look like success.
    return NOVIXEMU_run(NOVIXEMU_VERSION, &params);
}

void app_entry() {
    bus_context.write_offset = 0;
    bus_context.transfer_state = TransferState::Idle;
    bus_ctx = &bus_context;

    chip_start();
    // Again with the pixel clock running: chip_start asked for its swap while the display was
    // off, this one a running display takes, so the pause certainly shows the blank list.
    write_blank_list();
    bus_write8(bus_ctx, REG_LIST_SWAP, LIST_SWAP_FRAME);
    sleep_ms(BLANK_SCREEN_MS);

    load_icon_strip();
    run_intro();
    run_gauges();
}

void app_idle() {}
