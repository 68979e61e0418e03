// The host side of the coprocessor's command FIFO: a 4096-byte ring in chip memory.
//
// The host owns the write offset (write_offset, published in REG_FIFO_WRITE), the chip the read
// offset (REG_FIFO_READ). Both are multiples of 4; at most 4092 bytes are ever outstanding, so
// a full ring is never mistaken for an empty one. Data transactions end before REG_FIFO_WRITE is
// written, so the coprocessor never sees an offset beyond bytes that have arrived. Every wait is
// an unbounded busy poll over the bus. Byte counts are unsigned 32-bit throughout.
#pragma once

#include <cstdint>

#include "host/bus.h"

// Free bytes in the ring, 0..4092.
uint32_t fifo_free_space(BusContext* ctx);
// Returns once at least `n` bytes are free.
void fifo_wait_space(BusContext* ctx, uint32_t n);
// Moves write_offset past `n` bytes, rounded up to a word, and publishes it in REG_FIFO_WRITE.
void fifo_advance(BusContext* ctx, uint32_t n);
// Appends one word and publishes it; does not wait for the coprocessor.
void fifo_write_word(BusContext* ctx, uint32_t word);
// Appends `count` bytes in chunks as large as the free space, publishing and draining after each.
void fifo_write_block(BusContext* ctx, const uint8_t* src, uint32_t count);
// Appends `count` bytes in chunks as large as the free space, publishing after each but never
// waiting for the coprocessor to drain: the bytes may end inside a command, which the coprocessor
// holds until the rest of it arrives. A single command longer than 4092 bytes would never fit.
void fifo_write_stream(BusContext* ctx, const uint8_t* src, uint32_t count);
// Returns once REG_FIFO_READ equals REG_FIFO_WRITE, with write_offset reloaded from the chip.
void fifo_wait_idle(BusContext* ctx);
