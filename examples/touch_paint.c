/* touch_paint: draws where the panel is touched.
 *
 * The second lesson after hello.c, whose bus and FIFO helpers it repeats so that each example
 * reads on its own. The touch panel measures in its own raw units, skewed against the pixels;
 * the coprocessor's calibration (three dots to tap) teaches the chip the transform, after which
 * REG_TOUCH_POSITION reports pixels. Then the program keeps a display list of its own: the
 * coprocessor writes the list's beginning, and each frame the program appends the stroke the
 * touch has drawn since the last frame and shows the list again.
 *
 *   cmake -S . -B build && cmake --build build && ./build/touch_paint     (find_package)
 */
#include <stdio.h>

#include <novixemu.h>
#include <novixemu/chip.h> /* the chip's addresses, commands and display-list words */

/* The high half of REG_TOUCH_POSITION while nothing touches. */
#define NO_TOUCH (TOUCH_NONE >> 16)
/* A run that nobody touches (headless with the autopilot, say) ends after this many frames,
 * unless NOVIXEMU_FRAMES gives a limit of its own: the autopilot calibrates, then has nothing
 * to paint. */
#define UNTOUCHED_FRAMES 300u

static void begin(uint32_t address, int write) {
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer((address >> 16 & ADDRESS_HIGH_BITS) | (write ? ADDRESS_WRITE_BIT : 0));
    NOVIXEMU_transfer(address >> 8 & 0xFF);
    NOVIXEMU_transfer(address & 0xFF);
    if (!write)
        NOVIXEMU_transfer(0);
}

static uint32_t read_register(uint32_t address, int bytes) {
    uint32_t value = 0;
    begin(address, 0);
    for (int i = 0; i < bytes; ++i)
        value |= (NOVIXEMU_transfer(0) & 0xFF) << 8 * i;
    NOVIXEMU_cs(0);
    return value;
}

/* Consecutive words under one address phase; a register is one word cut to its width. */
static void write_words(uint32_t address, const uint32_t* words, uint32_t count, int bytes) {
    begin(address, 1);
    for (uint32_t w = 0; w < count; ++w) {
        for (int i = 0; i < bytes; ++i)
            NOVIXEMU_transfer(words[w] >> 8 * i & 0xFF);
    }
    NOVIXEMU_cs(0);
}

static void write_register(uint32_t address, uint32_t value, int bytes) {
    write_words(address, &value, 1, bytes);
}

/* A batch of commands goes to the FIFO in one write transaction, which the chip wraps at the end
 * of the ring. The transaction ends before the new offset is published, so the coprocessor never
 * reads bytes that have not arrived. A batch must fit the free space; here the ring is empty. */
static uint32_t fifo_offset; /* the program's write offset in the ring, a multiple of 4 */
static uint32_t batch_bytes;

static void begin_batch(void) {
    begin(MEM_COMMAND_FIFO + fifo_offset, 1);
    batch_bytes = 0;
}

static void put_byte(uint8_t byte) {
    NOVIXEMU_transfer(byte);
    ++batch_bytes;
}

static void put(uint32_t word) {
    for (int i = 0; i < 4; ++i)
        put_byte((uint8_t)(word >> 8 * i));
}

/* A string goes with its NUL, padded to a whole word. */
static void put_text(const char* text) {
    do
        put_byte((uint8_t)*text);
    while (*text++ != '\0');
    while (batch_bytes % 4 != 0)
        put_byte(0);
}

/* Publishes the batch and waits until the coprocessor has executed all of it. */
static void end_batch(void) {
    NOVIXEMU_cs(0);
    fifo_offset = (fifo_offset + batch_bytes) % MEM_COMMAND_FIFO_SIZE;
    write_register(REG_FIFO_WRITE, fifo_offset, REG_FIFO_WRITE_BYTES);
    while (read_register(REG_FIFO_READ, REG_FIFO_READ_BYTES) != fifo_offset) {
    }
}

static void start_chip(void) {
    while (read_register(REG_CHIP_ID, REG_CHIP_ID_BYTES) != CHIP_ID_VALUE) {
    }
    write_register(REG_LINE_TOTAL, 548, REG_LINE_TOTAL_BYTES);
    write_register(REG_FRAME_TOTAL, 292, REG_FRAME_TOTAL_BYTES);
    write_register(REG_LINE_VISIBLE, PANEL_WIDTH, REG_LINE_VISIBLE_BYTES);
    write_register(REG_FRAME_VISIBLE, PANEL_HEIGHT, REG_FRAME_VISIBLE_BYTES);
    write_register(REG_PCLK_DIV, 5, REG_PCLK_DIV_BYTES);
    fifo_offset = read_register(REG_FIFO_WRITE, REG_FIFO_WRITE_BYTES);
}

static void put_centred_text(uint32_t x, uint32_t y, const char* text) {
    put(CC_PRINT_TEXT);
    put(cc_position((int32_t)x, (int32_t)y));
    put(cc_font_options(FONT_26, OPT_CENTER_X | OPT_CENTER_Y));
    put_text(text);
}

/* The calibration shows the list started before it, here a prompt, beside each dot. It returns
 * once all three dots have been tapped; dots tapped too close together fail, and we ask again. */
static void calibrate(void) {
    for (;;) {
        begin_batch();
        put(CC_LIST_START);
        put(dl_clear_rgb(0x000000));
        put(dl_clear_buffers(1, 1, 1));
        put(dl_rgb(0xFFFFFF));
        put_centred_text(240, 136, "Tap each dot");
        put(CC_TOUCH_CALIBRATE);
        const uint32_t result_at = (fifo_offset + batch_bytes) % MEM_COMMAND_FIFO_SIZE;
        put(0); /* the coprocessor writes the result here: 1 calibrated, 0 not */
        end_batch();
        if (read_register(MEM_COMMAND_FIFO + result_at, 4) != 0)
            return;
        fprintf(stderr, "touch_paint: the calibration failed; tap each dot again\n");
    }
}

/* A vertex at the pixel REG_TOUCH_POSITION reports, x << 16 | y, signed 16 bits each. */
static uint32_t vertex_at(uint32_t touch) {
    const int32_t x = (int16_t)(touch >> 16), y = (int16_t)(touch & 0xFFFF);
    return dl_vertex_fine(x * 16, y * 16);
}

/* Pen down: a line from the last position to this one; a touch that just began is a line of
 * length 0, a dot. Each frame appends at most one line and a new end of the list; once the 8 KiB
 * of list memory are full, the picture stays as it is. */
static void paint(void) {
    begin_batch();
    put(CC_LIST_START);
    put(dl_clear_rgb(0xF4F0E6));
    put(dl_clear_buffers(1, 1, 1));
    put(dl_rgb(0x7A7A7A));
    put_centred_text(240, 14, "Draw with your finger");
    put(dl_rgb(0x1F3A93));
    put(dl_line_thickness(3 * 16)); /* a pen radius of 3 pixels, in 1/16 pixel */
    put(dl_begin_prims(PRIM_LINES));
    end_batch();
    /* The coprocessor left the list open; from here the program writes it itself. */
    uint32_t list_end = read_register(REG_LIST_FILL, REG_LIST_FILL_BYTES);
    write_register(MEM_DISPLAY_LIST + list_end, dl_list_end(), 4);
    write_register(REG_LIST_SWAP, LIST_SWAP_FRAME, REG_LIST_SWAP_BYTES);

    uint32_t last = NO_TOUCH << 16;
    for (;;) {
        /* The display takes the list at the next frame; until then the memory is not ours. */
        while (read_register(REG_LIST_SWAP, REG_LIST_SWAP_BYTES) != 0) {
        }
        const uint32_t touch = read_register(REG_TOUCH_POSITION, REG_TOUCH_POSITION_BYTES);
        const int pen_down = touch >> 16 != NO_TOUCH;
        const int pen_was_down = last >> 16 != NO_TOUCH;
        if (pen_down && touch != last && list_end + 12 <= MEM_DISPLAY_LIST_SIZE) {
            const uint32_t from = pen_was_down ? last : touch;
            const uint32_t line[] = {vertex_at(from), vertex_at(touch), dl_list_end()};
            write_words(MEM_DISPLAY_LIST + list_end, line, 3, 4);
            list_end += 8;
        }
        last = touch;
        write_register(REG_LIST_SWAP, LIST_SWAP_FRAME, REG_LIST_SWAP_BYTES);
    }
}

static void touch_paint(void) {
    start_chip();
    calibrate();
    paint();
}

int main(void) {
    EmulatorParams params;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &params, NOVIXEMU_MODEL_VELTRA);
    params.entry_callback = touch_paint;
    if (params.frame_limit == 0 && (params.touch_source == NOVIXEMU_TOUCH_AUTOPILOT ||
                                    params.touch_source == NOVIXEMU_TOUCH_NONE)) {
        params.frame_limit = UNTOUCHED_FRAMES;
        fprintf(stderr, "touch_paint: nobody draws in this run; it ends after %u frames\n",
                UNTOUCHED_FRAMES);
    }
    return NOVIXEMU_run(NOVIXEMU_VERSION, &params);
}
