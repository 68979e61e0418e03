// A program linked with libnovixemu.so for the process tests: it runs headless and returns
// NOVIXEMU_run's status from main while its application thread still polls the bus.
//   frames      boot, start the display, stop after 3 frames: status 0
//   fault       send an unknown command, stop after 3 frames: status 1
//   forever     never swap: poll REG_FIFO_READ until a signal ends the run
//   swapping    a screen loop, one list a frame, until the frame limit or a signal
//   stuck-idle  the screen loop, but from its tenth frame the idle callback never returns
//   spinning    the screen loop for ten frames, then the program computes forever without
//               touching the bus
// The last three keep the environment's frame limit, speed and files; the others run for the
// frame limit above and capture nothing. Once its program is in the state its mode names, the
// probe writes one byte to file descriptor 3, if the caller opened one.
#include <novixemu.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "quiet_run.h"

namespace {

constexpr uint32_t REG_CHIP_ID = 0x102400;
constexpr uint32_t REG_FRAME_COUNT = 0x102404;
constexpr uint32_t REG_LINE_TOTAL = 0x102428;
constexpr uint32_t REG_FRAME_TOTAL = 0x10243C;
constexpr uint32_t REG_PCLK_DIV = 0x10246C;
constexpr uint32_t REG_FIFO_READ = 0x1024E4;
constexpr uint32_t REG_FIFO_WRITE = 0x1024E8;
constexpr uint32_t MEM_COMMAND_FIFO = 0x108000;
constexpr uint32_t CC_LIST_START = 0xFFFFFF00;
constexpr uint32_t CC_LIST_SWAP = 0xFFFFFF01;
constexpr uint32_t DL_CLEAR_RGB = 0x02000000;  // the colour in the low 24 bits
constexpr uint32_t DL_CLEAR_ALL = 0x26000007;
constexpr uint32_t DL_END = 0;
constexpr uint32_t FIFO_BYTES = 4096;
constexpr uint32_t FRAMES_BEFORE_READY = 10;

const char* mode = "frames";
std::atomic<uint32_t> idle_calls{0};

bool is(const char* name) {
    return std::strcmp(mode, name) == 0;
}

void say_ready() {
    const char ready = 'r';
    (void)!::write(3, &ready, 1);
}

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

// One list a frame: each CC_LIST_START waits for the swap before it, so the loop goes at the
// display's pace. Returns once the run is over (the bus then answers 0) or after `frames`.
void screen_loop(uint32_t frames) {
    uint32_t offset = read(REG_FIFO_WRITE, 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t words[] = {CC_LIST_START, DL_CLEAR_RGB | (i * 0x010203 & 0xFFFFFF),
                                  DL_CLEAR_ALL, DL_END, CC_LIST_SWAP};
        for (uint32_t word : words) {
            write(MEM_COMMAND_FIFO + offset, word, 4);
            offset = (offset + 4) % FIFO_BYTES;
        }
        write(REG_FIFO_WRITE, offset, 2);
        while (read(REG_FIFO_READ, 2) != offset) {
            if (read(REG_CHIP_ID, 1) != 0x7C)
                return;
        }
    }
}

void app_entry() {
    while (read(REG_CHIP_ID, 1) != 0x7C) {
    }
    write(REG_LINE_TOTAL, 548, 2);
    write(REG_FRAME_TOTAL, 292, 2);
    write(REG_PCLK_DIV, 5, 1);
    if (is("fault")) {
        write(MEM_COMMAND_FIFO, 0xFFFFFF99, 4);
        write(REG_FIFO_WRITE, 4, 2);
    }
    if (is("swapping") || is("stuck-idle")) {
        screen_loop(UINT32_MAX);
    } else if (is("spinning")) {
        while (read(REG_FRAME_COUNT, 4) < FRAMES_BEFORE_READY)
            screen_loop(1);
        say_ready();
        // Busy with its own work, and never back to the bus.
        volatile uint64_t work = 0;
        for (;;)
            work = work + 1;
    }
    if (is("forever") || is("frames") || is("fault"))
        say_ready();
    for (;;)
        read(REG_FIFO_READ, 2);
}

void app_idle() {
    const uint32_t call = ++idle_calls;
    if (call == FRAMES_BEFORE_READY && is("swapping"))
        say_ready();
    if (call == FRAMES_BEFORE_READY && is("stuck-idle")) {
        say_ready();
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        mode = argv[1];
    // Quiet, but not the tests' whole quiet record: the probe keeps what its environment sets,
    // such as a trace or a boot time, which is what the tests that start it vary.
    EmulatorParams params;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &params, NOVIXEMU_MODEL_VELTRA);
    const char* capture_dir = params.capture_dir;
    emulator_test::make_quiet_and_headless(params);
    if (!is("swapping") && !is("stuck-idle") && !is("spinning"))
        params.frame_limit = is("forever") ? 0 : 3;
    else if (std::getenv("NOVIXEMU_CAPTURE"))
        params.capture_dir = capture_dir;  // only when asked: not a headless run's default folder
    params.entry_callback = app_entry;
    params.idle_callback = app_idle;
    return NOVIXEMU_run(NOVIXEMU_VERSION, &params);
}
