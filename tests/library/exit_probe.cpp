// A program linked with libnovixemu.so for the process tests: it runs headless and returns
// NOVIXEMU_run's status from main while its application thread still polls the bus.
//   frames   boot, start the display, stop after 3 frames: status 0
//   fault    send an unknown command, stop after 3 frames: status 1
//   forever  poll until SIGINT or SIGTERM: status 130 or 143
// Once its program runs it writes one byte to file descriptor 3, if the caller opened one.
#include <novixemu.h>
#include <unistd.h>

#include <cstring>

#include "quiet_run.h"

namespace {

const char* mode = "frames";

uint32_t read(uint32_t address, int bytes) {
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer(address >> 16);
    NOVIXEMU_transfer(address >> 8);
    NOVIXEMU_transfer(address);
    NOVIXEMU_transfer(0);
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= (NOVIXEMU_transfer(0) & 0xFF) << (8 * i);
    NOVIXEMU_cs(0);
    return v;
}

void write(uint32_t address, uint32_t value, int bytes) {
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer(address >> 16 | 0x80);
    NOVIXEMU_transfer(address >> 8);
    NOVIXEMU_transfer(address);
    for (int i = 0; i < bytes; ++i)
        NOVIXEMU_transfer(value >> (8 * i));
    NOVIXEMU_cs(0);
}

void app_entry() {
    while (read(0x102400, 1) != 0x7C) {
    }
    write(0x102428, 548, 2);
    write(0x10243C, 292, 2);
    write(0x10246C, 5, 1);
    const char ready = 'r';
    (void)!::write(3, &ready, 1);
    if (std::strcmp(mode, "fault") == 0) {
        write(0x108000, 0xFFFFFF99, 4);
        write(0x1024E8, 4, 2);
    }
    for (;;)
        read(0x1024E4, 2);
}

void app_idle() {}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        mode = argv[1];
    // Quiet, but not the tests' whole quiet record: the probe keeps what its environment sets,
    // such as a trace or a boot time, which is what the tests that start it vary.
    EmulatorParams params;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &params, NOVIXEMU_MODEL_VELTRA);
    emulator_test::make_quiet_and_headless(params);
    params.frame_limit = std::strcmp(mode, "forever") == 0 ? 0 : 3;
    params.entry_callback = app_entry;
    params.idle_callback = app_idle;
    return NOVIXEMU_run(NOVIXEMU_VERSION, &params);
}
