/*
 * Plays the host's part in the touch tests: it drives the chip byte by byte over the bus and
 * leaves what it sees in one shared log. Register access is built from single transactions, and
 * Fifo builds on those to send coprocessor commands and wait for them. A test resets the log, lets
 * the program run on the library's thread, then asks it to stop and waits. The waiting loops check
 * the stop flag, so the program can return from whichever stage it has reached.
 */
#include "touch_program.h"

#include <chrono>
#include <thread>

#include "core/logo.h"
#include "core/registers.h"
#include "memory/chip_memory.h"
#include "render/display_list_words.h"

namespace novixemu::testing {
namespace {

// The upper 24 bits set mark a word as a command: cmd(0x15) is 0xFFFFFF15.
constexpr uint32_t cmd(uint32_t code) {
    return 0xFFFFFF00u | code;
}
constexpr uint32_t CC_LIST_START = cmd(0x00), CC_LIST_SWAP = cmd(0x01),
                   CC_TOUCH_CALIBRATE = cmd(0x15), CC_PLAY_LOGO = cmd(0x31);

TouchProgramLog the_log;

// Sends a 22-bit address, high byte first, with bit 7 of the first byte marking a write: 0x302000
// goes out as B0 20 00 for a write and 30 20 00 for a read. The chip must already be selected.
void address(uint32_t a, bool write) {
    NOVIXEMU_transfer((a >> 16 & 0x3F) | (write ? 0x80 : 0));
    NOVIXEMU_transfer(a >> 8 & 0xFF);
    NOVIXEMU_transfer(a & 0xFF);
}

// Data goes low byte first, unlike the address: 0x26000007 is sent as 07 00 00 26.
void write_words(uint32_t a, const std::vector<uint32_t>& words) {
    NOVIXEMU_cs(1);
    address(a, true);
    for (uint32_t w : words) {
        for (int b = 0; b < 4; ++b)
            NOVIXEMU_transfer(w >> (8 * b) & 0xFF);
    }
    NOVIXEMU_cs(0);
}

uint32_t read(uint32_t a, int bytes) {
    NOVIXEMU_cs(1);
    address(a, false);
    // One dummy byte separates the address from the data; without it each value would be off by a
    // byte.
    NOVIXEMU_transfer(0);
    uint32_t v = 0;
    for (int b = 0; b < bytes; ++b)
        v |= NOVIXEMU_transfer(0) << (8 * b);
    NOVIXEMU_cs(0);
    return v;
}

bool stopped() {
    // Relaxed is enough, as no other data is read on the strength of this flag.
    return the_log.stop.load(std::memory_order_relaxed);
}

// The command FIFO from the host's side: one transaction per batch (the chip wraps it), then the
// new write offset, then a wait until the coprocessor has caught up.
struct Fifo {
    uint32_t wp = 0;
    bool send(std::initializer_list<uint32_t> words) {
        write_words(MEM_COMMAND_FIFO + wp, words);
        // The offset wraps at 4096 bytes: five words sent from 0xFF8 end at 0x100C, which becomes
        // 0x00C.
        wp = (wp + uint32_t(words.size() * 4)) & 0xFFF;
        write_words(REG_FIFO_WRITE, {wp});
        // Equal offsets mean that everything sent was consumed. False is returned only on a stop
        // request, and callers then return too.
        while (read(REG_FIFO_READ, 2) != wp) {
            if (stopped())
                return false;
        }
        return true;
    }
};

}  // namespace

TouchProgramLog& touch_program_log() {
    return the_log;
}

// Call this before the program starts, since it also clears the stop and finished flags. The sweep
// limits start inverted, so the first position recorded replaces both.
void reset_touch_program_log(bool calibrate) {
    TouchProgramLog& l = the_log;
    l.stop = false;
    l.finished = false;
    l.calibrate = calibrate;
    l.calibration_result = 0xFFFFFFFF;
    l.logo_done = false;
    l.logo_polls = 0;
    l.logo_read_moved = 0;
    l.logo_fifo_write = 0xFFFFFFFF;
    l.logo_list_fill = 0;
    l.logo_list_matches = false;
    l.button_position = 0;
    l.button_released = false;
    l.sweep_min_x = 1 << 20;
    l.sweep_max_x = -(1 << 20);
    l.any_position = TOUCH_NONE;
    l.touch_lifted = false;
}

void stop_touch_program() {
    the_log.stop = true;
    // Gives up after 10000 sleeps of 1 ms, so a stuck program delays the test by some ten seconds
    // instead of hanging it.
    for (int i = 0; i < 10000 && !the_log.finished.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void touch_program() {
    TouchProgramLog& log = the_log;
    // The destructor sets the flag on every return path below.
    struct Finish {
        ~Finish() { the_log.finished = true; }
    } finish;
    while (read(REG_CHIP_ID, 1) != 0x7C) {
        if (stopped())
            return;
    }
    write_words(REG_PCLK_DIV, {5});
    write_words(REG_LINE_TOTAL, {548});
    write_words(REG_FRAME_TOTAL, {292});
    write_words(REG_LINE_VISIBLE, {480});
    write_words(REG_FRAME_VISIBLE, {272});
    const uint32_t blank[] = {CC_LIST_START, dl_word(DL_CLEAR_RGB, 0x203040), 0x26000007,
                              DL_WORD_LIST_END, CC_LIST_SWAP};
    Fifo fifo;
    if (!log.calibrate.load()) {
        // Only show blank frames and record the touch, uncalibrated.
        for (;;) {
            if (!fifo.send({blank[0], blank[1], blank[2], blank[3], blank[4]}))
                return;
            uint32_t p = read(REG_TOUCH_POSITION, 4);
            if (p != TOUCH_NONE)
                log.any_position = p;
            else if (log.any_position != TOUCH_NONE)
                log.touch_lifted = true;
        }
    }

    if (!fifo.send({CC_LIST_START, 0x26000007, CC_TOUCH_CALIBRATE, 0}))
        return;
    // The batch began at offset 0, so its fourth word, sent as 0, lies at byte 12; the result is
    // read from there.
    log.calibration_result = read(MEM_COMMAND_FIFO + 12, 4);

    // Sent without Fifo::send, because the logo is done when the read offset returns to 0, not
    // when it reaches the write offset.
    const uint32_t logo_at = fifo.wp;
    write_words(MEM_COMMAND_FIFO + logo_at, {CC_PLAY_LOGO});
    write_words(REG_FIFO_WRITE, {logo_at + 4});
    for (uint32_t r; (r = read(REG_FIFO_READ, 2)) != 0;) {
        if (stopped())
            return;
        ++log.logo_polls;
        if (r != logo_at)
            ++log.logo_read_moved;
    }
    log.logo_fifo_write = read(REG_FIFO_WRITE, 2);
    const uint32_t fill = read(REG_LIST_FILL, 2);
    log.logo_list_fill = fill;
    std::vector<uint32_t> want = logo_frame_words(LOGO_FRAMES - 1);
    // The fill is in bytes, four per word; a wrong length skips the word-by-word comparison.
    bool same = fill == want.size() * 4;
    for (size_t i = 0; same && i < want.size(); ++i)
        same = read(MEM_DISPLAY_LIST + uint32_t(4 * i), 4) == want[i];
    log.logo_list_matches = same;
    log.logo_done = true;
    // The read offset is now 0, so the next batch must start there too.
    fifo.wp = 0;

    // Tag 0 counts as a release only after the button's tag was seen.
    bool seen = false;
    for (;;) {
        // Coordinates are in sixteenths of a pixel: 300 * 16 + 8 = 4808 is the middle of pixel
        // 300, and the radius is 20 pixels.
        if (!fifo.send({CC_LIST_START, 0x26000007, 0x04FFFFFF, dl_word(DL_BEGIN_PRIMS, PRIM_POINTS),
                        dl_word(DL_POINT_RADIUS, 20 * 16), dl_word(DL_SET_TAG, BUTTON_TAG),
                        dl_vertex_fine_word(BUTTON_X * 16 + 8, BUTTON_Y * 16 + 8), DL_WORD_LIST_END,
                        CC_LIST_SWAP})) {
            return;
        }
        uint32_t tag = read(REG_TOUCHED_TAG, 1);
        if (tag == BUTTON_TAG) {
            seen = true;
            log.button_position = read(REG_TOUCH_POSITION, 4);
        } else if (seen && tag == 0) {
            log.button_released = true;
            break;
        }
    }
    for (;;) {
        if (!fifo.send({blank[0], blank[1], blank[2], blank[3], blank[4]}))
            return;
        uint32_t p = read(REG_TOUCH_POSITION, 4);
        if (p == TOUCH_NONE)
            continue;
        // The upper half is a signed x, so 0xFFFE0064 gives -2 and a touch left of the panel
        // widens the sweep correctly.
        int32_t x = int16_t(p >> 16);
        if (x < log.sweep_min_x)
            log.sweep_min_x = x;
        if (x > log.sweep_max_x)
            log.sweep_max_x = x;
    }
}

}  // namespace novixemu::testing
