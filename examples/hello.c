/* hello: a first program for the Veltra display controller, run on its emulator.
 *
 * A program talks to the chip only over its serial bus: a chip select and a one-byte full-duplex
 * transfer, which the library offers as the function pointers NOVIXEMU_cs and NOVIXEMU_transfer.
 * This one starts the chip, programs its 480 x 272 panel, and sends one display list through the
 * command coprocessor: a clear, a line, a disc and a line of text. Then the chip shows it.
 *
 *   cc hello.c $(pkg-config --cflags --libs novixemu) -o hello && ./hello
 */
#include <novixemu.h>

/* Chip addresses. Registers are little-endian; the number is how many bytes we send or take. */
#define REG_CHIP_ID 0x102400u       /* 1: reads 0x7C once the chip has booted */
#define REG_LINE_TOTAL 0x102428u    /* 2: pixel clocks a line */
#define REG_LINE_VISIBLE 0x102430u  /* 2: of which are pixels */
#define REG_FRAME_TOTAL 0x10243Cu   /* 2: lines a frame */
#define REG_FRAME_VISIBLE 0x102444u /* 2: of which are shown */
#define REG_PCLK_DIV 0x10246Cu      /* 1: pixel clock = 48 MHz / this; 0 keeps the display off */
#define REG_FIFO_READ 0x1024E4u     /* 2: how far the coprocessor has read the command FIFO */
#define REG_FIFO_WRITE 0x1024E8u    /* 2: how far the program has written it */
#define MEM_COMMAND_FIFO 0x108000u  /* the command FIFO: a 4096-byte ring */

/* Display-list words (the opcode in the top byte) and coprocessor commands (top 24 bits set).
 * Fine vertices and widths are in 1/16 pixel; colours are 0xRRGGBB. */
#define CLEAR_COLOR(rgb) (0x02000000u | (rgb))
#define CLEAR_ALL 0x26000007u /* clear the colour, stencil and tag buffers */
#define COLOR(rgb) (0x04000000u | (rgb))
#define POINT_RADIUS(sixteenths) (0x0D000000u | (sixteenths))
#define LINE_RADIUS(sixteenths) (0x0E000000u | (sixteenths))
#define BEGIN_POINTS 0x1F000002u
#define BEGIN_LINES 0x1F000003u
#define VERTEX(x, y) (0x40000000u | ((x)*16u & 0x7FFF) << 15 | ((y)*16u & 0x7FFF))
#define LIST_END 0x00000000u
#define CC_LIST_START 0xFFFFFF00u /* start a new list in the chip's display-list memory */
#define CC_LIST_SWAP 0xFFFFFF01u  /* show it from the next frame on */
#define CC_PRINT_TEXT 0xFFFFFF0Cu /* x | y << 16, font | options << 16, the string */
#define FONT_28 28u               /* a built-in font, 25 pixels high */
#define CENTRED 0x0600u           /* (x, y) is the middle of the text */

/* A transaction: chip select 1, three address bytes (bit 7 of the first marks a write), one
 * dummy byte on a read while the chip fetches, data least significant byte first while the chip
 * counts the address up, chip select 0. The library may replace the functions behind the two
 * pointers at any time; calling through them afresh each time is all that asks of us. */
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
    fifo_offset = (fifo_offset + batch_bytes) & 0xFFF;
    write_register(REG_FIFO_WRITE, fifo_offset, 2);
    while (read_register(REG_FIFO_READ, 2) != fifo_offset) {
    }
}

/* Runs on the library's application thread, the only one that may use the bus. */
static void hello(void) {
    while (read_register(REG_CHIP_ID, 1) != 0x7C) {
    }
    /* 48 MHz / 5 / (548 x 292 clocks) = 60 frames a second. The divider goes last: it starts
     * the display once the panel's sizes are set. */
    write_register(REG_LINE_TOTAL, 548, 2);
    write_register(REG_FRAME_TOTAL, 292, 2);
    write_register(REG_LINE_VISIBLE, 480, 2);
    write_register(REG_FRAME_VISIBLE, 272, 2);
    write_register(REG_PCLK_DIV, 5, 1);
    fifo_offset = read_register(REG_FIFO_WRITE, 2);

    begin_batch();
    put(CC_LIST_START);
    put(CLEAR_COLOR(0x102040));
    put(CLEAR_ALL);
    put(COLOR(0xFFA000));
    put(LINE_RADIUS(3 * 16));
    put(BEGIN_LINES);
    put(VERTEX(60, 220));
    put(VERTEX(420, 60));
    put(COLOR(0x40C060));
    put(POINT_RADIUS(40 * 16));
    put(BEGIN_POINTS);
    put(VERTEX(120, 90));
    put(COLOR(0xFFFFFF));
    put(CC_PRINT_TEXT);
    put(240 | 200u << 16);
    put(FONT_28 | CENTRED << 16);
    put_text("Hello, Veltra!");
    put(LIST_END);
    put(CC_LIST_SWAP);
    end_batch();
}

int main(void) {
    EmulatorParams params;
    /* Fills the whole record with defaults and the NOVIXEMU_* environment variables. */
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &params, NOVIXEMU_MODEL_VELTRA);
    params.entry_callback = hello;
    /* Returns when the window closes or a headless run ends; its result is the exit status. */
    return NOVIXEMU_run(NOVIXEMU_VERSION, &params);
}
