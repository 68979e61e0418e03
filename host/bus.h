// Bus transactions with the chip, built on the emulator's two byte-level entry points.
//
// A transaction is: chip select 1; three address bytes, most significant first, bit 7 of the
// first set for a write; for a read one dummy byte of 0; the data bytes, least significant
// first, with the chip auto-incrementing the address; chip select 0. Every operation runs on the
// calling thread and returns when its last byte has been exchanged; none can fail.
#pragma once

#include <cstdint>

// Which kind of transaction is open; only bus_transfer32 looks at it.
enum class TransferState : uint32_t {
    Idle = 0,     // no transaction is open
    Reading = 1,  // a read is open: its address phase and dummy byte have been sent
    Writing = 2,  // a write is open: its address phase has been sent
};

// The host's record of the chip link. There is exactly one, reached through bus_ctx.
struct BusContext {
    uint16_t write_offset;         // host's copy of REG_FIFO_WRITE, a byte offset into the FIFO
    TransferState transfer_state;  // Idle between transactions
};

extern BusContext* bus_ctx;

void bus_begin_read(BusContext* ctx, uint32_t address);
void bus_begin_write(BusContext* ctx, uint32_t address);
void bus_end(BusContext* ctx);
// The 32-bit data phase of an open transaction: sends value in Writing (returns 0), otherwise
// receives four bytes and returns them, the first received in bits 0..7.
uint32_t bus_transfer32(BusContext* ctx, uint32_t value);

uint8_t bus_read8(BusContext* ctx, uint32_t address);
uint16_t bus_read16(BusContext* ctx, uint32_t address);
uint32_t bus_read32(BusContext* ctx, uint32_t address);
void bus_write8(BusContext* ctx, uint32_t address, uint8_t value);
void bus_write16(BusContext* ctx, uint32_t address, uint16_t value);
void bus_write32(BusContext* ctx, uint32_t address, uint32_t value);
// All `count` bytes under one address phase.
void bus_write_bytes(BusContext* ctx, uint32_t address, const uint8_t* bytes, uint32_t count);
