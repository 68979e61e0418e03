// Feeds arbitrary input to the chip on one thread: no coprocessor or display thread, so every run
// is deterministic. The first byte picks what the rest is:
// - even: raw bus traffic. 0xA5 escapes a control code in the next byte (0 deselect, 1 select,
//   2 run the coprocessor, 3 show a frame, else a literal 0xA5); every other byte is transferred.
// - odd: a command FIFO stream, written in chunks the way the host writes them (chunk length
//   from the second byte), published after each chunk; the coprocessor runs and the display shows
//   frames whenever the coprocessor waits for a swap (up to MAX_FRAMES), tapping a calibration
//   target when one is shown. A fault is cleared once through REG_COPRO_RESET and the stream
//   goes on from there.
// Inputs go up to 64 KiB (-max_len=65536); command_mutator.cpp mutates streams by whole commands.
// Whatever the input, the chip must neither crash nor touch memory outside itself, and the
// coprocessor must stop at a fault rather than run away.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/bus.h"
#include "core/chip.h"

namespace {

using novixemu::BusState;
using novixemu::Chip;

Chip& chip() {
    static Chip* c = new Chip;  // never destroyed, as in the library
    return *c;
}

void write(Chip& c, BusState& bus, uint32_t address, const uint8_t* data, size_t n) {
    c.bus().select(bus, 1);
    c.bus().transfer(bus, (address >> 16) | 0x80);
    c.bus().transfer(bus, address >> 8);
    c.bus().transfer(bus, address);
    for (size_t i = 0; i < n; ++i)
        c.bus().transfer(bus, data[i]);
    c.bus().select(bus, 0);
}

void write_value(Chip& c, BusState& bus, uint32_t address, uint32_t value, int bytes) {
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                    uint8_t(value >> 24)};
    write(c, bus, address, b, size_t(bytes));
}

void start_display(Chip& c, BusState& bus) {
    write_value(c, bus, novixemu::REG_LINE_TOTAL, 548, 2);
    write_value(c, bus, novixemu::REG_FRAME_TOTAL, 292, 2);
    write_value(c, bus, novixemu::REG_LINE_VISIBLE, 480, 2);
    write_value(c, bus, novixemu::REG_FRAME_VISIBLE, 272, 2);
    write_value(c, bus, novixemu::REG_PCLK_DIV, 5, 1);
}

void raw_traffic(Chip& c, BusState& bus, const uint8_t* data, size_t size) {
    int frames = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != 0xA5 || i + 1 == size) {
            c.bus().transfer(bus, data[i]);
            continue;
        }
        switch (data[++i]) {
            case 0:
                c.bus().select(bus, 0);
                break;
            case 1:
                c.bus().select(bus, 1);
                break;
            case 2:
                c.run_coprocessor();
                break;
            case 3:
                if (frames++ < 4)
                    c.run_frame();
                break;
            default:
                c.bus().transfer(bus, 0xA5);
                break;
        }
    }
    c.bus().select(bus, 0);
    c.run_coprocessor();
}

// Frames a stream may take: enough for several screens of the demo, few enough to stay fast.
constexpr int MAX_FRAMES = 24;

void show_frame(Chip& c, int frame) {
    // A calibration waits for taps: press its target for two frames, release for two.
    if (std::optional<novixemu::CalibrationTarget> t = c.shown_calibration_target())
        c.set_touch(t->point.x, t->point.y, frame % 4 < 2);
    c.run_frame();
}

void fifo_stream(Chip& c, BusState& bus, const uint8_t* data, size_t size) {
    start_display(c, bus);
    size_t chunk = size ? 4 + 4 * size_t(data[0] % 64) : 4;
    if (size)
        ++data, --size;
    uint32_t wp = 0;
    int frames = 0;
    bool reset_once = false;
    for (size_t at = 0; at < size && frames < MAX_FRAMES;) {
        uint32_t rp = c.registers().load(novixemu::REG_FIFO_READ);
        if (rp == novixemu::FIFO_READ_FAULT) {
            if (reset_once)
                break;
            // A program that recovers: the stream goes on from offset 0.
            reset_once = true;
            write_value(c, bus, novixemu::REG_COPRO_RESET, 1, 1);
            continue;
        }
        // A logo may have moved both offsets back to 0.
        wp = c.registers().load(novixemu::REG_FIFO_WRITE) & 0xFFC;
        uint32_t free = 4092 - ((wp - rp) & 0xFFF);
        size_t n = std::min({chunk, size - at, size_t(free)});
        if (n > 0) {
            write(c, bus, novixemu::MEM_COMMAND_FIFO + wp, data + at, n);
            wp = (wp + uint32_t(n) + 3) & 0xFFC;
            write_value(c, bus, novixemu::REG_FIFO_WRITE, wp, 2);
            at += n;
        }
        if (!c.run_coprocessor()) {
            // Waiting: for a swap, for touches, or for the rest of a command.
            show_frame(c, frames++);
            c.run_coprocessor();
        }
    }
    show_frame(c, frames);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Chip& c = chip();
    c.reset(novixemu::ChipConfig{});
    BusState bus;
    if (size == 0)
        return 0;
    if (data[0] & 1) {
        fifo_stream(c, bus, data + 1, size - 1);
    } else {
        raw_traffic(c, bus, data + 1, size - 1);
    }
    return 0;
}
