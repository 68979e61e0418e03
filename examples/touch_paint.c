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

#define REG_CHIP_ID 0x102400u        /* 1: reads 0x7C once the chip has booted */
#define REG_LINE_TOTAL 0x102428u     /* 2: pixel clocks a line */
#define REG_LINE_VISIBLE 0x102430u   /* 2: of which are pixels */
#define REG_FRAME_TOTAL 0x10243Cu    /* 2: lines a frame */
#define REG_FRAME_VISIBLE 0x102444u  /* 2: of which are shown */
#define REG_LIST_SWAP 0x102450u      /* 1: write 2 to show the list from the next frame on */
#define REG_PCLK_DIV 0x10246Cu       /* 1: pixel clock = 48 MHz / this; 0 keeps the display off */
#define REG_FIFO_READ 0x1024E4u      /* 2: how far the coprocessor has read the command FIFO */
#define REG_FIFO_WRITE 0x1024E8u     /* 2: how far the program has written it */
#define REG_LIST_FILL 0x1024ECu      /* 2: bytes of display list the coprocessor has written */
#define REG_TOUCH_POSITION 0x102510u /* 4: x << 16 | y in pixels; 0x8000 in x: no touch */
#define MEM_DISPLAY_LIST 0x100000u   /* 8 KiB; the display copies it at a swap and keeps it */
#define MEM_COMMAND_FIFO 0x108000u   /* the command FIFO: a 4096-byte ring */
#define DISPLAY_LIST_SIZE 8192u
#define NO_TOUCH 0x8000u

#define CLEAR_COLOR(rgb) (0x02000000u | (rgb))
#define CLEAR_ALL 0x26000007u
#define COLOR(rgb) (0x04000000u | (rgb))
#define LINE_RADIUS(sixteenths) (0x0E000000u | (sixteenths))
#define BEGIN_LINES 0x1F000003u /* a line from each pair of vertices */
#define VERTEX(x, y) (0x40000000u | ((x)*16u & 0x7FFF) << 15 | ((y)*16u & 0x7FFF))
#define LIST_END 0x00000000u
#define CC_LIST_START 0xFFFFFF00u
#define CC_PRINT_TEXT 0xFFFFFF0Cu
/* Calibration; the word after it receives the result: 0 failed, anything else passed. */
#define CC_TOUCH_CALIBRATE 0xFFFFFF15u
#define FONT_26 26u /* a built-in font, 16 pixels high */
#define CENTRED 0x0600u

static void begin(uint32_t address, int write) {
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer((address >> 16 & 0x3F) | (write ? 0x80 : 0));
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
    fifo_offset = (fifo_offset + batch_bytes) & 0xFFF;
    write_register(REG_FIFO_WRITE, fifo_offset, 2);
    while (read_register(REG_FIFO_READ, 2) != fifo_offset) {
    }
}

static void start_chip(void) {
    while (read_register(REG_CHIP_ID, 1) != 0x7C) {
    }
    write_register(REG_LINE_TOTAL, 548, 2);
    write_register(REG_FRAME_TOTAL, 292, 2);
    write_register(REG_LINE_VISIBLE, 480, 2);
    write_register(REG_FRAME_VISIBLE, 272, 2);
    write_register(REG_PCLK_DIV, 5, 1);
    fifo_offset = read_register(REG_FIFO_WRITE, 2);
}

static void put_centred_text(uint32_t x, uint32_t y, const char* text) {
    put(CC_PRINT_TEXT);
    put(x | y << 16);
    put(FONT_26 | CENTRED << 16);
    put_text(text);
}

/* The calibration shows the list started before it, here a prompt, beside each dot. It returns
 * once all three dots have been tapped; dots tapped too close together fail, and we ask again. */
static void calibrate(void) {
    for (;;) {
        begin_batch();
        put(CC_LIST_START);
        put(CLEAR_COLOR(0x000000));
        put(CLEAR_ALL);
        put(COLOR(0xFFFFFF));
        put_centred_text(240, 136, "Tap each dot");
        put(CC_TOUCH_CALIBRATE);
        const uint32_t result_at = (fifo_offset + batch_bytes) & 0xFFF;
        put(0);
        end_batch();
        if (read_register(MEM_COMMAND_FIFO + result_at, 4) != 0)
            return;
        fprintf(stderr, "touch_paint: the calibration failed; tap each dot again\n");
    }
}

/* Pen down: a line from the last position to this one; a touch that just began is a line of
 * length 0, a dot. Each frame appends at most one line and a new end of the list; once the 8 KiB
 * of list memory are full, the picture stays as it is. */
static void paint(void) {
    begin_batch();
    put(CC_LIST_START);
    put(CLEAR_COLOR(0xF4F0E6));
    put(CLEAR_ALL);
    put(COLOR(0x7A7A7A));
    put_centred_text(240, 14, "Draw with your finger");
    put(COLOR(0x1F3A93));
    put(LINE_RADIUS(3 * 16));
    put(BEGIN_LINES);
    end_batch();
    /* The coprocessor left the list open; from here the program writes it itself. */
    uint32_t list_end = read_register(REG_LIST_FILL, 2);
    write_register(MEM_DISPLAY_LIST + list_end, LIST_END, 4);
    write_register(REG_LIST_SWAP, 2, 1);

    uint32_t last = NO_TOUCH << 16;
    for (;;) {
        /* The display takes the list at the next frame; until then the memory is not ours. */
        while (read_register(REG_LIST_SWAP, 1) != 0) {
        }
        const uint32_t touch = read_register(REG_TOUCH_POSITION, 4);
        const int pen_down = touch >> 16 != NO_TOUCH;
        const int pen_was_down = last >> 16 != NO_TOUCH;
        if (pen_down && touch != last && list_end + 12 <= DISPLAY_LIST_SIZE) {
            const uint32_t from = pen_was_down ? last : touch;
            const uint32_t line[] = {VERTEX(from >> 16, from & 0xFFFF),
                                     VERTEX(touch >> 16, touch & 0xFFFF), LIST_END};
            write_words(MEM_DISPLAY_LIST + list_end, line, 3, 4);
            list_end += 8;
        }
        last = touch;
        write_register(REG_LIST_SWAP, 2, 1);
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
    return NOVIXEMU_run(NOVIXEMU_VERSION, &params);
}
