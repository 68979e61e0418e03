/* hello: a first program for the Veltra display controller, run on its emulator.
 *
 * A program talks to the chip only over its serial bus: a chip select and a one-byte full-duplex
 * transfer, which the library offers as the function pointers NOVIXEMU_cs and NOVIXEMU_transfer.
 * This one starts the chip, programs its 480 x 272 panel, and sends one display list through the
 * command coprocessor: a clear, a line, a disc and a line of text. Then the chip shows it.
 *
 * The chip's names (REG_*, CC_*, dl_* ...) come from <novixemu/chip.h>; REFERENCE.md lists them.
 *
 *   cc hello.c $(pkg-config --cflags --libs novixemu) -o hello && ./hello
 */
#include <stdio.h>

#include <novixemu.h>
#include <novixemu/chip.h> /* the chip's addresses, commands and display-list words */

/* A run that nobody touches (headless with the autopilot, say) ends after this many frames,
 * unless NOVIXEMU_FRAMES gives a limit of its own: hello has nothing to tap. */
#define UNTOUCHED_FRAMES 180u

/* A transaction: chip select 1, three address bytes (bit 7 of the first marks a write), one
 * dummy byte on a read while the chip fetches, data least significant byte first while the chip
 * counts the address up, chip select 0. The library may replace the functions behind the two
 * pointers at any time; calling through them afresh each time is all that asks of us. */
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

static void write_register(uint32_t address, uint32_t value, int bytes) {
    begin(address, 1);
    for (int i = 0; i < bytes; ++i)
        NOVIXEMU_transfer(value >> 8 * i & 0xFF);
    NOVIXEMU_cs(0);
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

/* Runs on the library's application thread, the only one that may use the bus. */
static void hello(void) {
    while (read_register(REG_CHIP_ID, REG_CHIP_ID_BYTES) != CHIP_ID_VALUE) {
    }
    /* 48 MHz / 5 / (548 x 292 clocks) = 60 frames a second. The divider goes last: it starts
     * the display once the panel's sizes are set. */
    write_register(REG_LINE_TOTAL, 548, REG_LINE_TOTAL_BYTES);
    write_register(REG_FRAME_TOTAL, 292, REG_FRAME_TOTAL_BYTES);
    write_register(REG_LINE_VISIBLE, PANEL_WIDTH, REG_LINE_VISIBLE_BYTES);
    write_register(REG_FRAME_VISIBLE, PANEL_HEIGHT, REG_FRAME_VISIBLE_BYTES);
    write_register(REG_PCLK_DIV, 5, REG_PCLK_DIV_BYTES);
    fifo_offset = read_register(REG_FIFO_WRITE, REG_FIFO_WRITE_BYTES);

    /* Fine vertices and radii are in 1/16 pixel. */
    begin_batch();
    put(CC_LIST_START);
    put(dl_clear_rgb(0x102040));
    put(dl_clear_buffers(1, 1, 1));
    put(dl_rgb(0xFFA000));
    put(dl_line_thickness(3 * 16));
    put(dl_begin_prims(PRIM_LINES));
    put(dl_vertex_fine(60 * 16, 220 * 16));
    put(dl_vertex_fine(420 * 16, 60 * 16));
    put(dl_rgb(0x40C060));
    put(dl_point_radius(40 * 16));
    put(dl_begin_prims(PRIM_POINTS));
    put(dl_vertex_fine(120 * 16, 90 * 16));
    put(dl_rgb(0xFFFFFF));
    put(CC_PRINT_TEXT);
    put(cc_position(240, 200));
    put(cc_font_options(FONT_28, OPT_CENTER_X | OPT_CENTER_Y));
    put_text("Hello, Veltra!");
    put(dl_list_end());
    put(CC_LIST_SWAP);
    end_batch();
}

int main(void) {
    EmulatorParams params;
    /* Fills the whole record with defaults and the NOVIXEMU_* environment variables. */
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &params, NOVIXEMU_MODEL_VELTRA);
    params.entry_callback = hello;
    if (params.frame_limit == 0 && (params.touch_source == NOVIXEMU_TOUCH_AUTOPILOT ||
                                    params.touch_source == NOVIXEMU_TOUCH_NONE)) {
        params.frame_limit = UNTOUCHED_FRAMES;
        fprintf(stderr, "hello: nobody touches this run; it ends after %u frames\n",
                UNTOUCHED_FRAMES);
    }
    /* Returns when the window closes or a headless run ends; its result is the exit status. */
    return NOVIXEMU_run(NOVIXEMU_VERSION, &params);
}
