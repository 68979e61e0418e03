/*
 * Runs a small program that sets up the display over the bus, then draws a dot at the touched
 * point and logs the touch reading by frame number. All runs share one static log, so a caller
 * resets it between runs, never during one. dot_program() loops until the stop flag is set, so
 * stop_dot_program() has to come from another thread. Logs of two runs can then be compared frame
 * by frame.
 */
#include "dot_program.h"

#include <chrono>
#include <thread>
#include <vector>

#include "bus_helpers.h"
#include "render/display_list_words.h"

namespace emulator_test {
namespace {

constexpr uint32_t REG_CHIP_ID = 0x102400;
constexpr uint32_t REG_FRAME_COUNT = 0x102404;
constexpr uint32_t REG_LINE_TOTAL = 0x102428;
constexpr uint32_t REG_LINE_VISIBLE = 0x102430;
constexpr uint32_t REG_FRAME_TOTAL = 0x10243C;
constexpr uint32_t REG_FRAME_VISIBLE = 0x102444;
constexpr uint32_t REG_PCLK_DIV = 0x10246C;
constexpr uint32_t REG_FIFO_READ = 0x1024E4;
constexpr uint32_t REG_TOUCH_POSITION = 0x102510;
constexpr uint32_t NO_TOUCH = 0x80008000;

DotProgramLog the_log;

bool stopped() {
    return the_log.stop.load(std::memory_order_relaxed);
}

}  // namespace

DotProgramLog& dot_program_log() {
    return the_log;
}

void reset_dot_program() {
    the_log.stop = false;
    the_log.finished = false;
    the_log.frames_seen = 0;
    // Zero marks a frame the program never saw; the comparison skips it.
    for (auto& p : the_log.position)
        p = 0;
}

void dot_program() {
    using namespace novixemu;
    // The destructor sets the flag on every return, early ones included, which is what
    // stop_dot_program() waits for.
    struct Finish {
        ~Finish() { the_log.finished = true; }
    } finish;
    BusPort bus = BusPort::exported();
    while (bus.read(REG_CHIP_ID, 1) != 0x7C) {
        if (stopped())
            return;
    }
    // 48 MHz / (5 x 548 x 292): 59.99 frames a second, as the demo.
    bus.write(REG_PCLK_DIV, 5, 4);
    bus.write(REG_LINE_TOTAL, 548, 4);
    bus.write(REG_FRAME_TOTAL, 292, 4);
    bus.write(REG_LINE_VISIBLE, 480, 4);
    bus.write(REG_FRAME_VISIBLE, 272, 4);
    FifoWriter fifo{bus};
    uint32_t last = 0;
    while (!stopped()) {
        const uint32_t frame = bus.read(REG_FRAME_COUNT, 4);
        if (frame == last)
            continue;
        last = frame;
        const uint32_t p = bus.read(REG_TOUCH_POSITION, 4);
        // Later frames are still drawn and counted, just not logged.
        if (frame < DOT_LOG_FRAMES)
            the_log.position[frame] = p;
        ++the_log.frames_seen;
        // Uncalibrated, the panel reports raw units 0..1023: spread them over the screen.
        const int32_t x = int32_t(p >> 16) * 479 / 1023, y = int32_t(p & 0xFFFF) * 271 / 1023;
        fifo.put({CMD(0x00), dl_word(DL_CLEAR_RGB, 0x203040), 0x26000007});
        // NO_TOUCH would scale to (15342, 8680), far off the screen, so no dot is drawn. A raw
        // (512, 512) gives (239, 135).
        if (p != NO_TOUCH) {
            fifo.put({0x04FFFFFF, dl_word(DL_BEGIN_PRIMS, PRIM_POINTS),
                      dl_word(DL_POINT_RADIUS, 12 * 16), dl_vertex_fine_word(x * 16, y * 16)});
        }
        fifo.put({DL_WORD_LIST_END, CMD(0x01)});
        fifo.publish();
        // Waits until the list has been read before starting the next, checking for a stop so a
        // stalled reader cannot hold the thread.
        while (bus.read(REG_FIFO_READ, 2) != fifo.wp) {
            if (stopped())
                return;
        }
    }
}

void stop_dot_program() {
    the_log.stop = true;
    // Gives up after 10000 sleeps of 1 ms, so it can return with the program still running.
    for (int i = 0; i < 10000 && !the_log.finished.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

testing::AssertionResult same_readings_where_both_saw(const std::vector<uint32_t>& a,
                                                      const std::vector<uint32_t>& b,
                                                      size_t at_least) {
    size_t both = 0;
    for (size_t frame = 0; frame < a.size() && frame < b.size(); ++frame) {
        if (a[frame] == 0 || b[frame] == 0)
            continue;
        if (a[frame] != b[frame]) {
            return testing::AssertionFailure()
                   << "frame " << frame << ": " << std::hex << a[frame] << " and " << b[frame];
        }
        ++both;
    }
    // Without this minimum, two runs with no frame in common would pass.
    if (both < at_least) {
        return testing::AssertionFailure()
               << "only " << both << " frames seen by both runs, expected " << at_least;
    }
    return testing::AssertionSuccess();
}

}  // namespace emulator_test
