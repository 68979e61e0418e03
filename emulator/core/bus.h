// The chip's serial bus: the transaction state machine behind NOVIXEMU_cs and NOVIXEMU_transfer.
//
// A transaction: chip select 1, three address bytes (bit 7 of the first = write, bits 5..0 =
// address bits 21..16; bit 6 is ignored), one dummy byte on reads, then data bytes with
// auto-increment, chip select 0. Within MEM_COMMAND_FIFO the address wraps from its last byte to
// its first; elsewhere it increments through the 22-bit space. Reads of unmapped addresses
// return 0; writes to ROM, read-only registers and unmapped addresses are ignored and counted.
//
// Registers: a written cell is assembled in BusState and stored whole when the transaction moves
// to another cell or ends; a read latches each cell at its first byte, so a multi-byte value is
// never torn. Side effects (a swap request, a new FIFO write offset for the coprocessor) happen
// when chip select goes to 0.
//
// BusState is one bus master's state. It is trivially constructible so that the library can keep
// one per thread (thread_local, no guard); only the current run's application thread reaches the
// chip (see novixemu.cpp).
#pragma once

#include <cstdint>

#include "core/chip.h"
#include "core/trace.h"

namespace novixemu {

struct BusState {
    // FIFO_WRITE: the data phase of a write into MEM_COMMAND_FIFO without bus pacing, the
    // program's bulk traffic, which takes the inline path below.
    enum Phase : uint8_t { DESELECTED, ADDRESS_0, ADDRESS_1, ADDRESS_2, DUMMY, DATA, FIFO_WRITE };

    uint32_t generation = 0;  // the run this thread belongs to (see novixemu.cpp)
    uint8_t phase = DESELECTED;
    bool write = false;
    uint8_t effects = 0;
    uint32_t address = 0;  // next data byte's address
    uint32_t start = 0;    // first data byte's address
    uint32_t data_bytes = 0;
    uint32_t bus_bytes = 0;  // this transaction's bytes, address phase included
    uint32_t ignored = 0;
    int32_t pending_cell = -1;  // register cell being written, -1: none
    uint32_t pending_value = 0;
    uint32_t pending_written = 0;  // byte lanes of pending_value written by this transaction
    int32_t latched_cell = -1;     // register cell being read
    uint32_t latched_value = 0;
    int64_t next_byte_ns = 0;  // bus pacing: when the next byte may go
    uint8_t trace_data[TRACE_DATA_BYTES] = {};
};

void bus_select(Chip& chip, BusState& bus, uint32_t select);
uint32_t bus_transfer_general(Chip& chip, BusState& bus, uint32_t value);

// Sends the low 8 bits of `value`, returns the byte received.
inline uint32_t bus_transfer(Chip& chip, BusState& bus, uint32_t value) {
    if (bus.phase == BusState::FIFO_WRITE) {
        uint32_t offset = bus.address - MEM_COMMAND_FIFO;
        chip.memory.set_fifo_byte(offset, uint8_t(value));
        if (bus.data_bytes < TRACE_DATA_BYTES)
            bus.trace_data[bus.data_bytes] = uint8_t(value);
        ++bus.data_bytes;
        ++bus.bus_bytes;
        bus.address = MEM_COMMAND_FIFO + ((offset + 1) & (MEM_COMMAND_FIFO_SIZE - 1));
        return 0;
    }
    return bus_transfer_general(chip, bus, value);
}

}  // namespace novixemu
