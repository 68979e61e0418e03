/* chip_bus: see chip_bus.h. */
#include "chip_bus.h"

#include <novixemu.h>
#include <novixemu/chip.h>

static uint32_t fifo_offset; /* the program's write offset in the ring, a multiple of 4 */
static uint32_t batch_bytes;

/* A transaction: chip select 1, three address bytes (the first marks a write), a dummy byte on
 * a read, then the data. The library may replace the functions behind the two pointers at any
 * time, so each call goes through them afresh. */
static void begin(uint32_t address, int write) {
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer((address >> 16 & ADDRESS_HIGH_BITS) | (write ? ADDRESS_WRITE_BIT : 0));
    NOVIXEMU_transfer(address >> 8 & 0xFF);
    NOVIXEMU_transfer(address & 0xFF);
    if (!write)
        NOVIXEMU_transfer(0);
}

uint32_t chip_read(uint32_t address, int bytes) {
    uint32_t value = 0;
    begin(address, 0);
    for (int i = 0; i < bytes; ++i)
        value |= (NOVIXEMU_transfer(0) & 0xFF) << 8 * i;
    NOVIXEMU_cs(0);
    return value;
}

void chip_write(uint32_t address, uint32_t value, int bytes) {
    begin(address, 1);
    for (int i = 0; i < bytes; ++i)
        NOVIXEMU_transfer(value >> 8 * i & 0xFF);
    NOVIXEMU_cs(0);
}

void chip_start(void) {
    while (chip_read(REG_CHIP_ID, REG_CHIP_ID_BYTES) != CHIP_ID_VALUE) {
    }
    /* 48 MHz / 5 / (548 x 292 clocks) = 60 frames a second; the divider starts the display. */
    chip_write(REG_LINE_TOTAL, 548, REG_LINE_TOTAL_BYTES);
    chip_write(REG_FRAME_TOTAL, 292, REG_FRAME_TOTAL_BYTES);
    chip_write(REG_LINE_VISIBLE, PANEL_WIDTH, REG_LINE_VISIBLE_BYTES);
    chip_write(REG_FRAME_VISIBLE, PANEL_HEIGHT, REG_FRAME_VISIBLE_BYTES);
    chip_write(REG_PCLK_DIV, 5, REG_PCLK_DIV_BYTES);
    fifo_offset = chip_read(REG_FIFO_WRITE, REG_FIFO_WRITE_BYTES);
}

/* The chip wraps the transaction's address at the end of the ring by itself. */
void fifo_begin(void) {
    begin(MEM_COMMAND_FIFO + fifo_offset, 1);
    batch_bytes = 0;
}

static void put_byte(uint8_t byte) {
    NOVIXEMU_transfer(byte);
    ++batch_bytes;
}

void fifo_put(uint32_t word) {
    for (int i = 0; i < 4; ++i)
        put_byte((uint8_t)(word >> 8 * i));
}

void fifo_put_text(const char* text) {
    do
        put_byte((uint8_t)*text);
    while (*text++ != '\0');
    while (batch_bytes % 4 != 0)
        put_byte(0);
}

uint32_t fifo_next_offset(void) {
    return (fifo_offset + batch_bytes) % MEM_COMMAND_FIFO_SIZE;
}

/* The data's transaction ends before the new offset is published, so the coprocessor never
 * reads bytes that have not arrived. */
void fifo_end(void) {
    NOVIXEMU_cs(0);
    fifo_offset = fifo_next_offset();
    chip_write(REG_FIFO_WRITE, fifo_offset, REG_FIFO_WRITE_BYTES);
    while (chip_read(REG_FIFO_READ, REG_FIFO_READ_BYTES) != fifo_offset) {
    }
}
