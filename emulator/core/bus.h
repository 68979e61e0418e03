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
// REG_CHIP_ID reads 0 until the boot completes (`boot` after reset), then 0x7C: the bus answers it
// from the boot clock it keeps.
//
// BusState is one bus master's state: the library keeps one per run's application thread, and
// only the current run's application thread reaches the chip (see novixemu.cpp). The Bus is the
// chip's side: it reaches the chip's memory and registers (chip_state.h), and what a transaction
// sets off elsewhere goes through its port (bus_port.h).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "core/bus_port.h"
#include "core/chip_state.h"
#include "core/poll_wait.h"
#include "core/registers.h"
#include "core/trace.h"
#include "memory/memory_map.h"

namespace novixemu {

// The first address byte: the write mark and address bits 21..16.
inline constexpr uint8_t ADDRESS_WRITE_BIT = 0x80;
inline constexpr uint8_t ADDRESS_HIGH_BITS = 0x3F;

struct BusState {
    // FIFO_WRITE and REGISTER_READ: the data phases of the program's bulk traffic (a write into
    // MEM_COMMAND_FIFO) and of its polls (a register read), without bus pacing. They take the
    // inline path below; everything else goes through bus_transfer_general().
    enum Phase : uint8_t {
        DESELECTED,
        ADDRESS_0,
        ADDRESS_1,
        ADDRESS_2,
        DUMMY,
        DATA,
        FIFO_WRITE,
        REGISTER_READ
    };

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
    int64_t next_byte_ns = 0;    // bus pacing: when the next byte may go
    bool observes_chip = false;  // a register that shows the chip's progress was read
    // Traced: a register a frame's completion sets was read, as of this many frames.
    bool observes_frames = false;
    uint32_t observed_frames = 0;
    // Traced: REG_CHIP_ID was read, and answered 0 because the chip had not booted yet.
    bool reads_identity = false, before_boot = false;
    PollDetector polls;  // idle-loop detection (poll_wait.h)
    uint8_t trace_data[TRACE_DATA_BYTES] = {};
};

struct BusConfig {
    bool timing = false;    // NOVIXEMU_FLAG_BUS_TIMING: pace bytes like a 30 MHz serial link
    bool idle_wait = true;  // NOVIXEMU_IDLE=wait: a polling read waits for a change (poll_wait.h)
    std::chrono::milliseconds boot{20};  // how long after reset REG_CHIP_ID reads 0
};

class Bus {
  public:
    Bus(ChipState& chip, BusPort& port) : chip_(chip), port_(port) {}
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // At the chip's reset. The settings are read by every thread, a stale application thread of
    // an earlier run included, so they are atomics.
    void reset(const BusConfig& config);

    // Chip select: bit 0 set starts a transaction (ending an open one first), clear ends it.
    void select(BusState& bus, uint32_t select);
    // Sends the low 8 bits of `value`, returns the byte received.
    uint32_t transfer(BusState& bus, uint32_t value);

    // REG_CHIP_ID once booted.
    bool booted() const {
        return std::chrono::steady_clock::now().time_since_epoch().count() >= boot_at_ns();
    }
    // When the boot completes, in nanoseconds of the steady clock.
    int64_t boot_at_ns() const { return boot_at_ns_.load(std::memory_order_relaxed); }

  private:
    bool timing() const { return timing_.load(std::memory_order_relaxed); }
    bool idle_wait() const { return idle_wait_.load(std::memory_order_relaxed); }
    uint32_t address_byte(BusState& bus, uint8_t b);
    void end_transaction(BusState& bus);
    uint32_t transfer_general(BusState& bus, uint32_t value);
    // Loads register cell `cell` into the read latch (REG_CHIP_ID answers from the boot clock).
    void latch_register(BusState& bus, uint32_t cell);
    uint32_t load_register(uint32_t cell);
    void commit_register(BusState& bus);
    void write_register_byte(BusState& bus, uint32_t address, uint8_t value);
    uint8_t read_register_byte(BusState& bus, uint32_t address);
    bool poll_should_wait(BusState& bus, uint32_t cell, uint32_t value, uint32_t changes,
                          std::chrono::steady_clock::time_point& deadline);

    ChipState& chip_;
    BusPort& port_;
    std::atomic<bool> timing_{false}, idle_wait_{true};
    std::atomic<int64_t> boot_at_ns_{0};
};

inline void Bus::select(BusState& bus, uint32_t select) {
    if (bus.phase != BusState::DESELECTED)
        end_transaction(bus);
    if (!(select & 1))
        return;
    bus.phase = BusState::ADDRESS_0;
    bus.write = false;
    bus.effects = 0;
    bus.address = bus.start = 0;
    bus.data_bytes = bus.bus_bytes = bus.ignored = 0;
    bus.pending_cell = bus.latched_cell = -1;
    bus.observes_chip = bus.observes_frames = bus.reads_identity = bus.before_boot = false;
}

// One byte of the address phase (ADDRESS_0 .. DUMMY): picks the data phase at its end.
inline uint32_t Bus::address_byte(BusState& bus, uint8_t b) {
    ++bus.bus_bytes;
    switch (bus.phase) {
        case BusState::ADDRESS_0:
            bus.write = (b & ADDRESS_WRITE_BIT) != 0;
            bus.address = uint32_t(b & ADDRESS_HIGH_BITS) << 16;
            bus.phase = BusState::ADDRESS_1;
            break;
        case BusState::ADDRESS_1:
            bus.address |= uint32_t(b) << 8;
            bus.phase = BusState::ADDRESS_2;
            break;
        case BusState::ADDRESS_2:
            bus.address |= b;
            bus.start = bus.address;
            if (!bus.write) {
                bus.phase = BusState::DUMMY;
            } else if (region_of(bus.address) == Region::CommandFifo && !timing()) {
                bus.phase = BusState::FIFO_WRITE;
            } else {
                bus.phase = BusState::DATA;
            }
            break;
        default:  // the dummy byte of a read
            bus.phase = region_of(bus.address) == Region::Registers && !timing()
                            ? BusState::REGISTER_READ
                            : BusState::DATA;
            break;
    }
    return 0;
}

inline uint32_t Bus::transfer(BusState& bus, uint32_t value) {
    if (bus.phase >= BusState::ADDRESS_0 && bus.phase <= BusState::DUMMY && !timing())
        return address_byte(bus, uint8_t(value));
    if (bus.phase == BusState::FIFO_WRITE) {
        uint32_t offset = bus.address - MEM_COMMAND_FIFO;
        chip_.memory.set_fifo_byte(offset, uint8_t(value));
        if (bus.data_bytes < TRACE_DATA_BYTES)
            bus.trace_data[bus.data_bytes] = uint8_t(value);
        ++bus.data_bytes;
        ++bus.bus_bytes;
        bus.address = MEM_COMMAND_FIFO + ((offset + 1) & (MEM_COMMAND_FIFO_SIZE - 1));
        return 0;
    }
    if (bus.phase == BusState::REGISTER_READ) {
        uint32_t a = bus.address;
        uint32_t cell = (a - MEM_REGISTERS) >> 2;
        if (cell < REGISTER_CELLS) {
            if (int32_t(cell) != bus.latched_cell)
                latch_register(bus, cell);
            uint8_t r = uint8_t(bus.latched_value >> (8 * (a & 3)));
            if (bus.data_bytes < TRACE_DATA_BYTES)
                bus.trace_data[bus.data_bytes] = r;
            ++bus.data_bytes;
            ++bus.bus_bytes;
            bus.address = a + 1;
            return r;
        }
    }
    return transfer_general(bus, value);
}

}  // namespace novixemu
