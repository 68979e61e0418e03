/*
 * Keeps one log shared between the display program, which runs as the emulator's entry callback,
 * and the test that started the run. The program polls the frame counter, notes the touch reading
 * under that frame's number and draws a picture from it. A test plays a script, copies the
 * readings out, plays a second script and compares both sessions. The copy has to come first,
 * because each play clears the log.
 */
#include "dot_program.h"

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bus_helpers.h"
#include "core/registers.h"
#include "gif_decoder.h"
#include "render/display_list_words.h"

namespace emulator_test {

// The chip's register map, as the emulator itself names it.
using namespace novixemu;

namespace {

DotProgramLog the_log;

bool stopped() {
    return the_log.stop.load(std::memory_order_relaxed);
}

}  // namespace

DotProgramLog& dot_program_log() {
    return the_log;
}

void reset_dot_program() {
    // Cleared before the run starts, since stop_dot_program waits for `finished` to turn true
    // again.
    the_log.stop = false;
    the_log.finished = false;
    the_log.frames_seen = 0;
    for (auto& p : the_log.position)
        p = 0;
}

void dot_program() {
    using namespace novixemu;
    // The destructor sets the flag on every way out, including the early returns in the polling
    // loops.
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
        // `last` starts at 0, so frame 0 is never logged or drawn. Frames that pass while a list
        // is being processed are skipped and keep their 0 in the log.
        last = frame;
        const uint32_t p = bus.read(REG_TOUCH_POSITION, 4);
        // Later frames are still drawn, just not logged.
        if (frame < DOT_LOG_FRAMES)
            the_log.position[frame] = p;
        ++the_log.frames_seen;
        // Uncalibrated, the panel reports raw units 0..1023: spread them over the screen.
        const int32_t x = int32_t(p >> 16) * 479 / 1023, y = int32_t(p & 0xFFFF) * 271 / 1023;
        // The background names the frame whose reading the picture shows (see dot_program.h).
        fifo.put({CMD(0x00), dl_word(DL_CLEAR_RGB, frame & 0xFFFF), 0x26000007});
        if (p != TOUCH_NONE) {
            // Positions and radius are in sixteenths of a pixel: a raw x of 512 becomes pixel 239,
            // sent as 3824.
            fifo.put({0x04FFFFFF, dl_word(DL_BEGIN_PRIMS, PRIM_POINTS),
                      dl_word(DL_POINT_RADIUS, 12 * 16), dl_vertex_fine_word(x * 16, y * 16)});
        }
        fifo.put({DL_WORD_LIST_END, CMD(0x01)});
        fifo.publish();
        // Waiting for the read offset to catch up keeps lists from piling up in the FIFO.
        while (bus.read(REG_FIFO_READ, 2) != fifo.wp) {
            if (stopped())
                return;
        }
    }
}

void stop_dot_program() {
    the_log.stop = true;
    // Gives up after 10000 sleeps of 1 ms, about ten seconds at least, so a stuck program cannot
    // hang the test here.
    for (int i = 0; i < 10000 && !the_log.finished.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::vector<uint32_t> dot_readings(uint32_t last_frame) {
    std::vector<uint32_t> out;
    // The index is the frame number: a `last_frame` of 60 gives 61 entries.
    for (uint32_t n = 0; n <= last_frame && n < DOT_LOG_FRAMES; ++n)
        out.push_back(the_log.position[n].load());
    return out;
}

int play_dot_script(const std::string& script, const std::string& frames_dir,
                    const std::string& record_to) {
    reset_dot_program();
    EmulatorParams p = headless_params();
    p.entry_callback = dot_program;
    p.touch_source = NOVIXEMU_TOUCH_SCRIPT;
    p.touch_script_path = script.c_str();
    p.capture_dir = frames_dir.c_str();
    p.capture_selection = NOVIXEMU_CAPTURE_ALL;
    p.speed = NOVIXEMU_SPEED_FAST;
    p.touch_record_path = record_to.empty() ? nullptr : record_to.c_str();
    ::testing::internal::CaptureStderr();
    const int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    ::testing::internal::GetCapturedStderr();
    stop_dot_program();
    return status;
}

std::string compare_dot_sessions(const std::vector<uint32_t>& readings_a,
                                 const std::string& frames_a,
                                 const std::vector<uint32_t>& readings_b,
                                 const std::string& frames_b, uint32_t& compared) {
    compared = 0;
    for (uint32_t n = 1; n < readings_a.size() && n < readings_b.size(); ++n) {
        // A 0 on either side means that run missed the frame, so only two nonzero readings can
        // disagree.
        if (readings_a[n] && readings_b[n] && readings_a[n] != readings_b[n]) {
            return "frame " + std::to_string(n) + ": the program read " +
                   std::to_string(readings_a[n]) + ", then " + std::to_string(readings_b[n]);
        }
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06u.png", n);
        const std::vector<uint32_t> a = read_png(frames_a + name), b = read_png(frames_b + name);
        // Must precede the look at the first elements below, which an empty picture lacks.
        if (a.empty() || b.empty())
            return std::string(name) + ": missing";
        // Pictures built from the same frame's reading must be the same picture.
        if (a[0] != b[0])
            continue;
        if (a != b)
            return std::string(name) + ": the pictures differ";
        ++compared;
    }
    return {};
}

}  // namespace emulator_test
