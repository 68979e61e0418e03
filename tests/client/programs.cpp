// Client programs of the chip, each run as its own process by client_test.cpp:
//   novixemu_client PROGRAM
// Each drives one part of the chip's contract through the library's four entry points, checks
// what the chip answers (checks.h), and reports on standard output. The run's settings come from
// the environment (NOVIXEMU_FRONTEND, NOVIXEMU_TRACE, NOVIXEMU_TOUCH, ...), as for any program;
// the program sets only its frame limit. main returns NOVIXEMU_run's status.
#include <novixemu.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bus.h"
#include "checks.h"

namespace client {
namespace {

using namespace std::chrono_literals;
using clock = std::chrono::steady_clock;

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

void wait_for_boot() {
    while (read(REG_CHIP_ID) != CHIP_ID) {
    }
}

// The panel's sizes first, the divider last: it starts the display.
void start_panel(uint32_t visible_width = PANEL_WIDTH, uint32_t visible_height = PANEL_HEIGHT) {
    wait_for_boot();
    write(REG_LINE_TOTAL, LINE_TOTAL);
    write(REG_FRAME_TOTAL, FRAME_TOTAL);
    write(REG_LINE_VISIBLE, visible_width);
    write(REG_FRAME_VISIBLE, visible_height);
    write(REG_PCLK_DIV, PCLK_DIV);
}

void wait_for_frame(uint32_t frame) {
    const clock::time_point until = clock::now() + 10s;
    while (read(REG_FRAME_COUNT) < frame && clock::now() < until) {
    }
}

[[noreturn]] void idle_forever() {
    for (;;)
        std::this_thread::sleep_for(10ms);
}

// REG_CHIP_ID, reset values, register widths, read-only registers and the memory map.
void boot(Checks& c) {
    const clock::time_point started = clock::now();
    c.equal(read(REG_CHIP_ID), 0, "REG_CHIP_ID before the boot");
    write(REG_CHIP_ID, 0x55);
    c.equal(poll_until(REG_CHIP_ID, CHIP_ID), CHIP_ID, "REG_CHIP_ID once booted");
    // The driver sets NOVIXEMU_BOOT_MS=400; the program starts a little after the run.
    c.that(clock::now() - started >= 300ms, "the boot takes NOVIXEMU_BOOT_MS");
    struct Reset {
        Register r;
        uint32_t value;
        const char* name;
    };
    const Reset resets[] = {
        {REG_FRAME_COUNT, 0, "REG_FRAME_COUNT"},
        {REG_LIST_SWAP, 0, "REG_LIST_SWAP"},
        {REG_FIFO_READ, 0, "REG_FIFO_READ"},
        {REG_FIFO_WRITE, 0, "REG_FIFO_WRITE"},
        {REG_LIST_FILL, 0, "REG_LIST_FILL"},
        {REG_TOUCH_POSITION, NO_TOUCH, "REG_TOUCH_POSITION"},
        {REG_TOUCH_RAW, NO_TOUCH, "REG_TOUCH_RAW"},
        {REG_TOUCHED_TAG, 0, "REG_TOUCHED_TAG"},
        {REG_TOUCH_TRANSFORM[0], TRANSFORM_ONE, "REG_TOUCH_TRANSFORM_A"},
        {REG_TOUCH_TRANSFORM[1], 0, "REG_TOUCH_TRANSFORM_B"},
        {REG_TOUCH_TRANSFORM[4], TRANSFORM_ONE, "REG_TOUCH_TRANSFORM_E"},
    };
    for (const Reset& r : resets)
        c.equal(read(r.r), r.value, std::string(r.name) + " after reset");
    // Each register keeps its width: bytes beyond it read 0 and are ignored.
    write(REG_LINE_TOTAL.address, 0xFFFFFFFF, 4);
    c.equal(read(REG_LINE_TOTAL.address, 4), 0xFFFF, "a 16-bit register written with 4 bytes");
    write(REG_LINE_TOTAL.address + 1, 0x02, 1);
    c.equal(read(REG_LINE_TOTAL), 0x02FF, "a byte write changes that byte only");
    write(REG_LINE_TOTAL, 0);
    write(REG_GPIO_LEVEL.address, 0x12345678, 4);
    c.equal(read(REG_GPIO_LEVEL.address, 4), 0x78, "an 8-bit register written with 4 bytes");
    write(REG_DITHER_ENABLE, 1);
    c.equal(read(REG_DITHER_ENABLE), 1, "REG_DITHER_ENABLE is stored and read back");
    write(REG_FIFO_READ, 0x123);
    c.equal(read(REG_FIFO_READ), 0, "REG_FIFO_READ is read-only");
    write(REG_FRAME_COUNT, 77);
    c.equal(read(REG_FRAME_COUNT), 0, "REG_FRAME_COUNT is read-only");
    // Memory: general memory reads back, the ROM ignores writes, unmapped space reads 0.
    const std::vector<uint32_t> words = {0x11223344, 0x55667788};
    write_words(MEM_GENERAL + GENERAL_SIZE - 8, words);
    c.that(read_words(MEM_GENERAL + GENERAL_SIZE - 8, 2) == words, "the end of general memory");
    const uint32_t rom = read(MEM_ROM, 4);
    write(MEM_ROM, ~rom, 4);
    c.equal(read(MEM_ROM, 4), rom, "the ROM ignores writes");
    write(0x200000, 0xAB, 1);
    c.equal(read(0x200000, 1), 0, "unmapped space reads 0");
    c.equal(read(REG_FRAME_COUNT), 0, "no frames while the panel is not programmed");
}

// The display off until its timing is programmed; the visible size; stored-only registers.
void display(Checks& c) {
    wait_for_boot();
    const uint32_t list[] = {dl_clear_rgb(0x2040C0), dl_clear_buffers(true, true, true),
                             dl_list_end()};
    write_words(MEM_DISPLAY_LIST, list);
    write(REG_LIST_SWAP, LIST_SWAP_FRAME);
    std::this_thread::sleep_for(100ms);
    c.equal(read(REG_FRAME_COUNT), 0, "no frames while the divider is 0");
    c.equal(read(REG_LIST_SWAP), LIST_SWAP_FRAME, "a swap stays pending while the display is off");
    // Half the panel visible: the rest stays black (the driver looks at frame 20).
    start_panel(PANEL_WIDTH / 2, PANEL_HEIGHT / 2);
    c.equal(poll_until(REG_LIST_SWAP, 0), 0, "the swap is taken once the display is on");
    wait_for_frame(25);
    c.that(read(REG_FRAME_COUNT) >= 25, "frames are counted once the display is on");
}

// A list written directly into display-list memory and swapped in.
void direct_list(Checks& c) {
    start_panel();
    const std::vector<uint32_t> list = {dl_clear_rgb(0x000000),
                                        dl_clear_buffers(true, true, true),
                                        dl_rgb(0xFF8000),
                                        dl_point_radius(20 * 16),
                                        dl_begin_prims(PRIM_POINTS),
                                        dl_vertex(100, 100),
                                        dl_rgb(0x00FF00),
                                        dl_begin_prims(PRIM_RECTANGLES),
                                        dl_vertex(300, 50),
                                        dl_vertex(400, 150),
                                        dl_list_end()};
    write_words(MEM_DISPLAY_LIST, list);
    write(REG_LIST_SWAP, LIST_SWAP_FRAME);
    c.equal(poll_until(REG_LIST_SWAP, 0), 0, "REG_LIST_SWAP reads 0 once the swap is taken");
    c.that(read_words(MEM_DISPLAY_LIST, list.size()) == list,
           "display-list memory keeps its contents after a swap");
    // Rewritten without a swap: the panel keeps what it took (the driver looks at frame 20).
    const uint32_t other[] = {dl_clear_rgb(0xFFFFFF), dl_clear_buffers(true, true, true)};
    write_words(MEM_DISPLAY_LIST, other);
    wait_for_frame(25);
}

// A list built by the coprocessor and swapped in by CC_LIST_SWAP.
void coprocessor_list(Checks& c) {
    start_panel();
    CommandFifo fifo;
    const std::vector<uint32_t> list = {dl_clear_rgb(0x102030),
                                        dl_clear_buffers(true, true, true),
                                        dl_rgb(0xFFFFFF),
                                        dl_point_radius(10 * 16),
                                        dl_begin_prims(PRIM_POINTS),
                                        dl_vertex(240, 136),
                                        dl_list_end()};
    fifo.put(CC_LIST_START);
    for (uint32_t w : list)
        fifo.put(w);
    fifo.put(CC_LIST_SWAP);
    c.that(fifo.run(), "the coprocessor drains the FIFO");
    c.equal(read(REG_FIFO_READ), fifo.offset(), "REG_FIFO_READ reaches REG_FIFO_WRITE");
    c.equal(read(REG_LIST_FILL), 4 * list.size(), "REG_LIST_FILL counts the list's bytes");
    c.that(read_words(MEM_DISPLAY_LIST, list.size()) == list, "the list as the words were sent");
    c.equal(poll_until(REG_LIST_SWAP, 0), 0, "the swap is taken");
    wait_for_frame(25);
}

// After the FIFO drained past a CC_LIST_START that waited for a swap, the swap was taken:
// REG_LIST_SWAP reads 0, never a stale 2. Untraced, so that nothing waits for the display.
void swap_register(Checks& c) {
    start_panel();
    CommandFifo fifo;
    int stale = 0;
    for (uint32_t round = 0; round < 20; ++round) {
        fifo.put({CC_LIST_START, dl_clear_rgb(round), dl_clear_buffers(true, true, true),
                  dl_list_end(), CC_LIST_SWAP, CC_LIST_START});
        if (!c.that(fifo.run(), "round " + std::to_string(round) + " drains"))
            break;
        stale += read(REG_LIST_SWAP) != 0;
    }
    c.equal(stale, 0, "rounds of 20 that read a stale REG_LIST_SWAP");
}

// FIFO offsets round the 4096-byte ring: batches of 408 bytes, one of them across the end in
// one transaction, each read back from the ring (a read wraps at its end too).
void fifo_wrap(Checks& c) {
    start_panel();
    CommandFifo fifo;
    for (uint32_t round = 0; round < 12; ++round) {
        const uint32_t start = fifo.next_offset();
        std::vector<uint32_t> words = {CC_LIST_START};
        for (uint32_t i = 0; i < 100; ++i)
            words.push_back(dl_rgb(round << 8 | i));
        words.push_back(dl_list_end());
        for (uint32_t w : words)
            fifo.put(w);
        const std::string r = "round " + std::to_string(round);
        if (!c.that(fifo.run(), r + " drains"))
            return;
        c.equal(read(REG_FIFO_READ), (start + 4 * words.size()) % FIFO_SIZE, r + ": REG_FIFO_READ");
        c.equal(read(REG_LIST_FILL), 4 * (words.size() - 1), r + ": REG_LIST_FILL");
        c.equal(read(MEM_DISPLAY_LIST + 4 * 99, 4), dl_rgb(round << 8 | 99),
                r + ": the list's last colour");
        c.that(read_words(MEM_COMMAND_FIFO + start, words.size()) == words,
               r + ": the ring holds the batch");
    }
    c.equal(fifo.offset(), 12 * 408 % FIFO_SIZE, "the offsets went round the ring");
}

std::vector<uint8_t> compressed(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, data.data(), uLong(data.size()), 9);
    out.resize(size);
    return out;
}

// CC_FILL, CC_COPY (overlapping), CC_APPEND_LIST and CC_DECOMPRESS, streamed in two pieces.
void memory_commands(Checks& c) {
    start_panel();
    CommandFifo fifo;
    fifo.put({CC_FILL, 1000, 0x5A, 10});
    c.that(fifo.run(), "CC_FILL runs");
    std::vector<uint8_t> filled(12, 0x5A);
    filled.front() = filled.back() = 0;
    c.that(read_bytes(999, 12) == filled, "CC_FILL fills its 10 bytes and no more");

    std::vector<uint8_t> ramp(16);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint8_t(i + 1);
    write_bytes(2000, ramp);
    fifo.put({CC_COPY, 2004, 2000, 12});
    c.that(fifo.run(), "CC_COPY runs");
    // The first four bytes stay, the next twelve are the first twelve of before.
    std::vector<uint8_t> copied(16);
    for (size_t i = 0; i < copied.size(); ++i)
        copied[i] = i < 4 ? ramp[i] : ramp[i - 4];
    c.that(read_bytes(2000, 16) == copied, "CC_COPY copies overlapping ranges as if buffered");

    const std::vector<uint32_t> part = {dl_rgb(0x112233), dl_point_radius(48), dl_rgb(0x445566)};
    write_words(3000, part);
    fifo.put({CC_LIST_START, dl_clear_rgb(1), CC_APPEND_LIST, 3000, 12, dl_list_end()});
    c.that(fifo.run(), "CC_APPEND_LIST runs");
    c.equal(read(REG_LIST_FILL), 20, "CC_APPEND_LIST: REG_LIST_FILL");
    c.that(read_words(MEM_DISPLAY_LIST + 4, 3) == part, "CC_APPEND_LIST appends the words");

    std::vector<uint8_t> pattern(3000);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i * 7 + i / 256);
    const std::vector<uint8_t> stream = compressed(pattern);
    const size_t first = stream.size() / 2 & ~size_t(3);
    fifo.put({CC_DECOMPRESS, 10000});
    fifo.put_bytes(std::span(stream).first(first));
    c.that(fifo.send(), "the first half of a zlib stream is sent");
    // The stream is consumed as it arrives: REG_FIFO_READ catches up while it waits for more.
    c.equal(poll_until(REG_FIFO_READ, fifo.offset()), fifo.offset(),
            "REG_FIFO_READ catches up with half a stream");
    fifo.put_bytes(std::span(stream).subspan(first));
    // The next command starts at the next multiple of 4 after the stream.
    fifo.put({CC_FILL, 20000, 0x77, 4});
    c.that(fifo.run(), "CC_DECOMPRESS and the command after it run");
    c.that(read_bytes(10000, pattern.size()) == pattern, "CC_DECOMPRESS inflates the stream");
    c.equal(read(20000, 4), 0x77777777, "the command after the stream runs");
}

// What CC_PRINT_TEXT and CC_PRINT_NUMBER append: dl_begin_prims(PRIM_BITMAPS), then a
// dl_vertex_cell per character (handle = font, cell = character code).
std::vector<uint32_t> printed(CommandFifo& fifo, Checks& c, const std::string& what) {
    const uint32_t before = read(REG_LIST_FILL);
    c.that(fifo.run(), what + " runs");
    const uint32_t after = read(REG_LIST_FILL);
    return read_words(MEM_DISPLAY_LIST + before, (after - before) / 4);
}

void check_cells(Checks& c, const std::vector<uint32_t>& words, const std::string& text,
                 uint32_t font, int32_t y, const std::string& what) {
    if (!c.equal(words.size(), text.size() + 1, what + ": words appended"))
        return;
    c.equal(words[0], dl_begin_prims(PRIM_BITMAPS), what + ": first word");
    uint32_t last_x = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t w = words[i + 1];
        const std::string at = what + ": character " + std::to_string(i);
        c.that(is_vertex_cell(w), at + " is a dl_vertex_cell " + hex(w));
        c.equal(vertex_cell_handle(w), font, at + ": handle");
        c.equal(vertex_cell_cell(w), uint8_t(text[i]), at + ": cell");
        c.equal(vertex_cell_y(w), uint32_t(y), at + ": y");
        c.that(i == 0 || vertex_cell_x(w) > last_x, at + " lies right of the one before");
        last_x = vertex_cell_x(w);
    }
}

void text(Checks& c) {
    start_panel();
    CommandFifo fifo;
    fifo.put({CC_LIST_START, dl_clear_rgb(0), dl_clear_buffers(true, true, true)});
    c.that(fifo.run(), "a list starts");
    const std::string line = "Veltra 42";
    auto print_line = [&] {
        fifo.put({CC_PRINT_TEXT, position(20, 40), font_options(FONT_28, 0)});
        fifo.put_text(line);
        return printed(fifo, c, "CC_PRINT_TEXT");
    };
    const std::vector<uint32_t> words = print_line();
    check_cells(c, words, line, FONT_28, 40, "CC_PRINT_TEXT");
    c.that(!words.empty() && words.size() > 1 && vertex_cell_x(words[1]) == 20,
           "CC_PRINT_TEXT starts at its x");
    c.that(print_line() == words, "the same command appends the same words");

    fifo.put(
        {CC_PRINT_NUMBER, position(20, 100), font_options(FONT_26, OPT_SIGNED | 3), uint32_t(-7)});
    check_cells(c, printed(fifo, c, "CC_PRINT_NUMBER"), "-007", FONT_26, 100,
                "CC_PRINT_NUMBER signed, 3 digits");
    fifo.put({CC_PRINT_NUMBER, position(240, 160), font_options(FONT_26, OPT_CENTER_X), 1234});
    const std::vector<uint32_t> centred = printed(fifo, c, "a centred CC_PRINT_NUMBER");
    c.that(centred.size() == 5 && vertex_cell_x(centred[1]) < 240 &&
               vertex_cell_x(centred[4]) > 200 && vertex_cell_x(centred[4]) < 280,
           "OPT_CENTER_X puts the number's middle at x");
    fifo.put({dl_list_end(), CC_LIST_SWAP});
    c.that(fifo.run(), "the list is swapped in");
    c.equal(poll_until(REG_LIST_SWAP, 0), 0, "the swap is taken");
}

void wait_for_fault(Checks& c, const std::string& what) {
    c.equal(poll_until(REG_FIFO_READ, FIFO_FAULT), FIFO_FAULT, what + " faults");
}

void reset_coprocessor(Checks& c, CommandFifo& fifo, const std::string& what) {
    write(REG_COPRO_RESET, COPRO_RESET);
    c.equal(read(REG_FIFO_READ), 0, what + ": REG_FIFO_READ after REG_COPRO_RESET");
    c.equal(read(REG_FIFO_WRITE), 0, what + ": REG_FIFO_WRITE after REG_COPRO_RESET");
    c.equal(read(REG_LIST_FILL), 0, what + ": REG_LIST_FILL after REG_COPRO_RESET");
    fifo.restart_at_zero();
    fifo.put({CC_LIST_START, dl_clear_rgb(0x0000FF), dl_list_end(), CC_LIST_SWAP});
    c.that(fifo.run(), what + ": the coprocessor runs again");
}

// Faults stop the coprocessor with REG_FIFO_READ at 0xFFF, the chip stays readable, and
// REG_COPRO_RESET clears them.
void fault_reset(Checks& c) {
    start_panel();
    CommandFifo fifo;
    fifo.put({CC_LIST_START, dl_clear_rgb(0x00FF00), dl_list_end(), CC_LIST_SWAP});
    c.that(fifo.run(), "a list before the fault");
    const uint32_t at = fifo.next_offset();
    fifo.put(0xFFFFFF7A);  // no such command
    fifo.send();
    wait_for_fault(c, "an unknown command");
    c.equal(read(REG_LIST_FILL), 8, "REG_LIST_FILL answers after the fault");
    c.equal(read(MEM_COMMAND_FIFO + at, 4), 0xFFFFFF7A, "the FIFO reads back after the fault");
    c.equal(read(MEM_DISPLAY_LIST, 4), dl_clear_rgb(0x00FF00), "the list reads back");
    reset_coprocessor(c, fifo, "unknown command");

    write(REG_FIFO_WRITE, fifo.offset() + 2);
    wait_for_fault(c, "a REG_FIFO_WRITE that is no multiple of 4");
    reset_coprocessor(c, fifo, "REG_FIFO_WRITE");

    fifo.put({CC_APPEND_LIST, 3000, 6});
    fifo.send();
    wait_for_fault(c, "a CC_APPEND_LIST count that is no multiple of 4");
    reset_coprocessor(c, fifo, "CC_APPEND_LIST");

    fifo.put({CC_COPY, 100, 0x0A0000, 4});
    fifo.send();
    wait_for_fault(c, "a CC_COPY from outside readable memory");
    reset_coprocessor(c, fifo, "CC_COPY");

    fifo.put(CC_LIST_START);
    for (uint32_t i = 0; i < DISPLAY_LIST_SIZE / 4 + 1; ++i)
        fifo.put(dl_rgb(i));
    fifo.send();
    wait_for_fault(c, "a display list past 8 KiB");
    reset_coprocessor(c, fifo, "display list");
}

// The touch registers against a touch script (client_touch.txt), uncalibrated: raw panel units.
void touch(Checks& c) {
    start_panel();
    // The press at (100, 200) lands at raw (268, 212): an uncalibrated panel reports that, and
    // finds the object drawn there (tag 5), not the one under the finger (tag 6).
    const int32_t raw_x = raw_x_of(100, 200), raw_y = raw_y_of(100, 200);
    CommandFifo fifo;
    fifo.put({CC_LIST_START, dl_clear_rgb(0), dl_clear_buffers(true, true, true),
              dl_begin_prims(PRIM_RECTANGLES), dl_set_tag(5), dl_vertex(raw_x - 10, raw_y - 10),
              dl_vertex(raw_x + 10, raw_y + 10), dl_set_tag(6), dl_vertex(90, 190),
              dl_vertex(110, 210), dl_list_end(), CC_LIST_SWAP});
    c.that(fifo.run(), "the tagged screen is shown");
    const uint32_t raw = uint32_t(raw_x) << 16 | uint32_t(raw_y);
    c.equal(poll_until(REG_TOUCH_POSITION, raw), raw, "REG_TOUCH_POSITION of the press");
    c.equal(read(REG_TOUCH_RAW), raw, "REG_TOUCH_RAW of the press");
    c.equal(read(REG_TOUCHED_TAG), 5, "REG_TOUCHED_TAG at the reported position");
    const uint32_t moved = uint32_t(raw_x_of(120, 180)) << 16 | uint32_t(raw_y_of(120, 180));
    c.equal(poll_until(REG_TOUCH_POSITION, moved), moved, "REG_TOUCH_POSITION after the move");
    c.equal(read(REG_TOUCHED_TAG), 0, "REG_TOUCHED_TAG where nothing is drawn");
    c.equal(poll_until(REG_TOUCH_POSITION, NO_TOUCH), NO_TOUCH, "the release");
    c.equal(read(REG_TOUCH_RAW), NO_TOUCH, "REG_TOUCH_RAW after the release");
    c.equal(read(REG_TOUCHED_TAG), 0, "REG_TOUCHED_TAG after the release");
}

// CC_TOUCH_CALIBRATE against a script that taps its three targets (client_calibrate.txt), then
// a press on a tagged object: the screen position within a pixel, the object's tag.
void calibrate(Checks& c) {
    start_panel();
    CommandFifo fifo;
    fifo.put({CC_LIST_START, dl_clear_rgb(0), dl_clear_buffers(true, true, true), CC_PRINT_TEXT,
              position(240, 136), font_options(FONT_26, OPT_CENTER_X | OPT_CENTER_Y)});
    fifo.put_text("Tap the dot");
    fifo.put(CC_TOUCH_CALIBRATE);
    const uint32_t result_at = fifo.next_offset();
    fifo.put(0x12345678);
    c.that(fifo.run(30s), "CC_TOUCH_CALIBRATE completes");
    c.equal(read(MEM_COMMAND_FIFO + result_at, 4), 1, "CC_TOUCH_CALIBRATE's result word");
    c.that(read(REG_TOUCH_TRANSFORM[0]) != TRANSFORM_ONE || read(REG_TOUCH_TRANSFORM[2]) != 0,
           "the calibration wrote the transform");
    fifo.put({CC_LIST_START, dl_clear_rgb(0), dl_clear_buffers(true, true, true), dl_set_tag(9),
              dl_begin_prims(PRIM_RECTANGLES), dl_vertex(220, 116), dl_vertex(260, 156),
              dl_list_end(), CC_LIST_SWAP});
    c.that(fifo.run(), "the tagged screen is shown");
    uint32_t p = NO_TOUCH;
    const clock::time_point until = clock::now() + 10s;
    while (p == NO_TOUCH && clock::now() < until)
        p = read(REG_TOUCH_POSITION);
    const int32_t x = int16_t(p >> 16), y = int16_t(p & 0xFFFF);
    c.that(std::abs(x - 240) <= 1 && std::abs(y - 136) <= 1,
           "a calibrated press at (240, 136) reads " + hex(p));
    c.equal(read(REG_TOUCHED_TAG), 9, "REG_TOUCHED_TAG of the object pressed");
    c.equal(poll_until(REG_TOUCH_POSITION, NO_TOUCH), NO_TOUCH, "the release");
}

// A list with an unknown word, shown by several swaps that fall differently: the word is named
// once and counted once (the driver reads stderr, the trace and the statistics).
void unknown_words(Checks& c) {
    start_panel();
    const uint32_t list[] = {dl_clear_rgb(0), 0x3A123456, dl_clear_buffers(true, true, true),
                             dl_list_end()};
    write_words(MEM_DISPLAY_LIST, list);
    write(REG_LIST_SWAP, LIST_SWAP_FRAME);
    c.equal(poll_until(REG_LIST_SWAP, 0), 0, "the first swap is taken");
    write(REG_LIST_SWAP, LIST_SWAP_FRAME);
    write(REG_LIST_SWAP, LIST_SWAP_FRAME);
    c.equal(poll_until(REG_LIST_SWAP, 0), 0, "two requests are taken");
    CommandFifo fifo;
    fifo.put(CC_LIST_START);
    for (uint32_t w : list)
        fifo.put(w);
    fifo.put(CC_LIST_SWAP);
    c.that(fifo.run(), "the same list through the coprocessor");
    c.equal(poll_until(REG_LIST_SWAP, 0), 0, "its swap is taken");
}

// For the trace: starts up, shows a list it wrote itself, reads REG_FIFO_READ once, and idles
// (no bus at all) until the run ends.
[[noreturn]] void idle(Checks& c) {
    start_panel();
    const uint32_t list[] = {dl_clear_rgb(0x336699), dl_clear_buffers(true, true, true),
                             dl_list_end()};
    write_words(MEM_DISPLAY_LIST, list);
    write(REG_LIST_SWAP, LIST_SWAP_FRAME);
    c.equal(read(REG_FIFO_READ), 0, "REG_FIFO_READ");
    c.report();
    idle_forever();
}

// For the trace: a list, then a CC_COPY that faults, then REG_FIFO_READ polled until the run
// ends (60 frames after the fault, status 1).
[[noreturn]] void fault(Checks& c) {
    start_panel();
    CommandFifo fifo;
    fifo.put({CC_LIST_START, dl_clear_rgb(0x804020), dl_list_end(), CC_LIST_SWAP, CC_COPY, 0x100,
              0x0A0000, 4});
    fifo.send();
    wait_for_fault(c, "CC_COPY from 0x0A0000");
    c.report();
    for (;;)
        read(REG_FIFO_READ);
}

// For the trace: the display stays off, so the second CC_LIST_START waits for ever for a swap
// that is never taken; REG_FIFO_READ is polled until the run's frame limit ends it.
[[noreturn]] void poll_forever(Checks& c) {
    wait_for_boot();
    CommandFifo fifo;
    fifo.put({CC_LIST_START, dl_clear_rgb(0x102030), dl_list_end(), CC_LIST_SWAP, CC_LIST_START});
    fifo.send();
    c.report();
    for (;;)
        read(REG_FIFO_READ);
}

// For the trace: a text list, a swap, and the list read back; then the program returns.
void text_readback(Checks& c) {
    start_panel();
    CommandFifo fifo;
    fifo.put({CC_LIST_START, dl_clear_rgb(0x203040), dl_clear_buffers(true, true, true),
              CC_PRINT_TEXT, position(240, 136),
              font_options(FONT_28, OPT_CENTER_X | OPT_CENTER_Y)});
    fifo.put_text("Read me back");
    fifo.put({dl_list_end(), CC_LIST_SWAP});
    c.that(fifo.run(), "the text list is built");
    const uint32_t fill = read(REG_LIST_FILL);
    c.equal(fill, 4 * (2 + 13 + 1), "REG_LIST_FILL of the text list");
    const std::vector<uint32_t> words = read_words(MEM_DISPLAY_LIST, fill / 4);
    c.that(words.size() == 16 && words.back() == dl_list_end(), "the list reads back");
    c.equal(poll_until(REG_LIST_SWAP, 0), 0, "the swap is taken");
}

// For the trace: endless and never waiting for anything once the display stops: each turn asks
// for a swap, reads REG_LIST_SWAP and writes its count. Its trace is cut.
[[noreturn]] void busy(Checks& c) {
    start_panel();
    c.report();
    for (uint32_t turn = 0;; ++turn) {
        write(REG_LIST_SWAP, LIST_SWAP_FRAME);
        read(REG_LIST_SWAP);
        write(MEM_GENERAL, turn, 4);
    }
}

struct Program {
    const char* name;
    void (*run)(Checks&);
    uint32_t frame_limit;
};

constexpr Program PROGRAMS[] = {
    {"boot", boot, 60},
    {"display", display, 40},
    {"direct-list", direct_list, 40},
    {"coprocessor-list", coprocessor_list, 40},
    {"swap-register", swap_register, 120},
    {"fifo-wrap", fifo_wrap, 60},
    {"memory-commands", memory_commands, 60},
    {"text", text, 60},
    {"fault-reset", fault_reset, 120},
    {"touch", touch, 0},
    {"calibrate", calibrate, 0},
    {"unknown-words", unknown_words, 20},
    {"idle", idle, 30},
    {"fault", fault, 0},
    {"poll-forever", poll_forever, 30},
    {"text-readback", text_readback, 30},
    {"busy", busy, 30},
};

const Program* chosen = nullptr;

void entry() {
    Checks checks(chosen->name);
    chosen->run(checks);
    checks.report();
}

}  // namespace
}  // namespace client

int main(int argc, char** argv) {
    using client::PROGRAMS;
    for (const client::Program& p : PROGRAMS) {
        if (argc == 2 && std::strcmp(argv[1], p.name) == 0)
            client::chosen = &p;
    }
    if (!client::chosen) {
        std::fprintf(stderr, "usage: novixemu_client PROGRAM, one of:");
        for (const client::Program& p : PROGRAMS)
            std::fprintf(stderr, " %s", p.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    EmulatorParams params;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &params, NOVIXEMU_MODEL_VELTRA);
    params.entry_callback = client::entry;
    // 0: the run ends as its touch script does, or 60 frames after a fault.
    if (client::chosen->frame_limit)
        params.frame_limit = client::chosen->frame_limit;
    return NOVIXEMU_run(NOVIXEMU_VERSION, &params);
}
