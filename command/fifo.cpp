// The host side of the command FIFO. The ring never holds more than 4092 outstanding bytes, so
// equal offsets always mean "empty". Free space combines the host's own write offset with the
// live read offset; the read offset only moves toward the write offset, so a free value once
// read stays a safe lower bound until the host writes again.
#include "command/fifo.h"

#include "host/registers.h"

namespace {

// Offsets are byte positions in the 4096-byte ring, kept on word boundaries.
constexpr uint32_t OFFSET_MASK = 0x0FFF;
constexpr uint32_t WORD_OFFSET_MASK = 0x0FFC;
constexpr uint32_t RING_CAPACITY = 4092;

}  // namespace

uint32_t fifo_free_space(BusContext* ctx) {
    const uint32_t read_offset = bus_read16(ctx, REG_FIFO_READ);
    // The difference wraps like the ring: taken modulo 4096, it is the bytes still unread.
    const uint32_t outstanding = (ctx->write_offset - read_offset) & OFFSET_MASK;
    return RING_CAPACITY - outstanding;
}

void fifo_wait_space(BusContext* ctx, uint32_t n) {
    while (fifo_free_space(ctx) < n) {
    }
}

void fifo_advance(BusContext* ctx, uint32_t n) {
    // Rounds up to a word: the coprocessor resumes on the next word boundary after a string or
    // a compressed stream, and the ring wraps at 4096.
    ctx->write_offset = uint16_t((ctx->write_offset + n + 3) & WORD_OFFSET_MASK);
    bus_write16(ctx, REG_FIFO_WRITE, ctx->write_offset);
}

void fifo_write_word(BusContext* ctx, uint32_t word) {
    fifo_wait_space(ctx, 4);
    // write_offset is at most 4092, so the word never runs past the end of the ring.
    bus_write32(ctx, MEM_COMMAND_FIFO + ctx->write_offset, word);
    fifo_advance(ctx, 4);
}

void fifo_write_block(BusContext* ctx, const uint8_t* src, uint32_t count) {
    // Each pass drains the ring, so the first chunk takes what room is left and every later one
    // up to 4092 bytes. A full ring gives an empty first pass, which still publishes and drains.
    do {
        const uint32_t free = fifo_free_space(ctx);
        const uint32_t n = count <= free ? count : free;
        // The room only grows while the host is not writing: this confirms it with one more read.
        fifo_wait_space(ctx, n);
        // One transaction even where the chunk passes the end of the ring: the chip wraps a
        // write at the end of the FIFO memory back to its start.
        bus_write_bytes(ctx, MEM_COMMAND_FIFO + ctx->write_offset, src, n);
        fifo_advance(ctx, n);
        fifo_wait_idle(ctx);
        src += n;
        count -= n;
    } while (count > 0);
}

void fifo_write_stream(BusContext* ctx, const uint8_t* src, uint32_t count) {
    while (count > 0) {
        const uint32_t free = fifo_free_space(ctx);
        if (free == 0) {
            continue;
        }
        const uint32_t n = count <= free ? count : free;
        bus_write_bytes(ctx, MEM_COMMAND_FIFO + ctx->write_offset, src, n);
        fifo_advance(ctx, n);
        src += n;
        count -= n;
    }
}

void fifo_wait_idle(BusContext* ctx) {
    // Both live registers are compared, not write_offset: the chip itself moves REG_FIFO_WRITE
    // after the logo animation, and the reload below picks that up.
    for (;;) {
        uint16_t read_offset = bus_read16(ctx, REG_FIFO_READ);
        uint16_t write_offset = bus_read16(ctx, REG_FIFO_WRITE);
        if (read_offset == write_offset) {
            break;
        }
    }
    ctx->write_offset = bus_read16(ctx, REG_FIFO_WRITE);
}
