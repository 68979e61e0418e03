// A recording fake of the emulator library for tests of the program's chip traffic.
//
// It defines the library's four entry points itself (NOVIXEMU_defaults, NOVIXEMU_run and the
// variables NOVIXEMU_cs and NOVIXEMU_transfer), so a test links `gauges_program` and `fake_chip`
// instead of libnovixemu.so. It is a test fixture, not an emulator: nothing is drawn and no
// command is executed.
//
// What it records, in one event log in call order: every chip select, every transferred byte
// (the raw argument, the byte sent and the byte returned), every sleep of the program (once
// reset() has installed record_sleep) and marks a test adds. From the log it decodes bus
// transactions: direction, 22-bit address, data bytes.
//
// What it answers:
// - A register file and chip memory: writes are stored byte by byte, reads of unscripted
//   addresses return what was stored (0 at first). Writes into the 4096-byte command FIFO wrap
//   within one transaction, as on the chip.
// - REG_CHIP_ID reads 0x7C (chip_id_ready_after scripts a slower boot). REG_TOUCH_POSITION reads
//   0x80008000 (no touch) and REG_TOUCHED_TAG 0 until scripted.
// - The FIFO offsets: a write of REG_FIFO_WRITE "publishes" the bytes from the chip's previous
//   write offset to the new one (a Publish record, the on-publish hook). REG_FIFO_READ catches up
//   with the write offset at the first poll after a publish, or after set_catch_up_polls(n)
//   stale polls. zero_offsets_after_word() makes both offsets 0 when that word has been consumed,
//   as after the logo command.
// - Returned bytes that carry nothing (address phase, dummy byte, write data) are 0xEE, so a
//   program that used them would show it. set_high_bits() adds garbage above the low 8 bits of
//   every returned value.
//
// Stopping a program that never returns: stop_when() / stop_after_publishes() make the fake throw
// fake_chip::Stop from the chip select or transfer call at which the condition first holds. The
// fake's NOVIXEMU_run catches it and returns the scripted status, so run_program() returns
// normally; a test that calls app_entry or a screen routine directly catches Stop itself. The
// program's state is then as it was mid-call (a transaction may be left open).
//
// Everything is static and single-threaded: one test at a time, on the thread that calls the
// program. Call reset() at the start of every test.
#pragma once

#include <novixemu.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "command/command_buffer.h"
#include "host/bus.h"
#include "host/platform_sleep.h"

namespace fake_chip {

// Thrown to end the program under test; see stop_when.
struct Stop {};

enum class EventKind {
    Select,  // value: the argument of NOVIXEMU_cs
    Byte,    // value: the raw argument of NOVIXEMU_transfer; sent, received: the bytes on the bus
    Sleep,   // value: milliseconds
    Mark,    // text: what the test noted
};

struct Event {
    EventKind kind;
    uint32_t value = 0;
    uint8_t sent = 0;
    uint8_t received = 0;
    std::string text;
};

struct Transaction {
    bool write = false;
    uint32_t address = 0;       // 22 bits, from the three address bytes
    std::vector<uint8_t> sent;  // every byte sent, address phase (and dummy) included
    // The data phase: bytes sent by a write, bytes received by a read (dummy left out).
    std::vector<uint8_t> data;
    size_t first_event = 0;  // index in events() of its chip select 1
    bool closed = false;     // ended by chip select 0
    // The data as little-endian words (a trailing partial word is left out).
    std::vector<uint32_t> words() const;
    // The data as one little-endian value of up to 4 bytes: a register's value.
    uint32_t value() const;
};

// One write of REG_FIFO_WRITE: the bytes it handed to the coprocessor.
struct Publish {
    uint16_t from = 0;           // the chip's write offset before
    uint16_t to = 0;             // the offset written
    std::vector<uint8_t> bytes;  // FIFO memory from `from` up to `to`, wrapping at 4096
    size_t event = 0;            // index in events() of the chip select 0 that ended the write
    std::vector<uint32_t> words() const;
};

// What the program passed to the two library functions.
struct LibraryCalls {
    int defaults_calls = 0;
    uint32_t defaults_version = 0;
    uint32_t defaults_model = 0;
    EmulatorParams* defaults_record = nullptr;
    EmulatorParams defaults_filled{};  // the record as NOVIXEMU_defaults left it
    int run_calls = 0;
    uint32_t run_version = 0;
    const EmulatorParams* run_record = nullptr;
    EmulatorParams run_params{};  // a copy of the record at the time of NOVIXEMU_run
};

// Forgets everything and restores the default answers and the fake's entry points (and, through
// reset(), the sleep recorder).
void reset_state();
void record_sleep(uint32_t milliseconds);
// Resets the fake and routes the program's sleeps into the event log.
inline void reset() {
    reset_state();
    set_sleep_function(record_sleep);
}

// The functions that NOVIXEMU_cs and NOVIXEMU_transfer hold after reset; a test that swaps the
// variables can forward to them.
void chip_select(uint32_t level);
uint32_t transfer(uint32_t byte);

// The flags value that NOVIXEMU_defaults writes (NOVIXEMU_FLAGS_DEFAULT after reset).
void set_default_flags(uint32_t flags);
// What NOVIXEMU_run returns (0 after reset).
void set_run_status(int status);
// Whether NOVIXEMU_run calls entry_callback (false after reset: most tests only look at main).
void set_run_calls_entry(bool calls);

// A value per read transaction at `address`, the last one repeating; the read's data bytes are
// the value's bytes, least significant first.
void script_reads(uint32_t address, std::vector<uint32_t> values);
// A callback asked for the value at every read at `address`.
void script_reads(uint32_t address, std::function<uint32_t()> next_value);
// REG_CHIP_ID reads 0 for k - 1 reads, then 0x7C.
void chip_id_ready_after(int k);

// Sets both FIFO offsets as the chip holds them.
void set_fifo_offsets(uint16_t read, uint16_t write);
// Points bus_ctx at a fresh context with `write_offset`, sets the chip's FIFO offsets to the
// same value and empties the staging buffer: the state the screens start from.
inline BusContext* attach_bus(uint16_t write_offset = 0) {
    static BusContext context;
    context.write_offset = write_offset;
    context.transfer_state = TransferState::Idle;
    bus_ctx = &context;
    command_buffer.cmd_fill = 0;
    set_fifo_offsets(write_offset, write_offset);
    return &context;
}

// REG_FIFO_READ keeps its old value for the first n polls after each publish (0 after reset).
void set_catch_up_polls(int n);
// When a published batch holds `word` at a word position, both offsets become 0 once the read
// offset has caught up with it (the logo command's behaviour).
void zero_offsets_after_word(uint32_t word);
// Called after each publish has been recorded.
void set_on_publish(std::function<void(const Publish&)> hook);
// Fills the FIFO memory, so that bytes the program leaves unwritten show.
void fill_fifo_memory(uint8_t value);
// ORed into bits 8..31 of every value returned by the transfer function.
void set_high_bits(uint32_t bits);

// Called after every event is recorded (a chip select, a byte, a sleep, a mark), e.g. to swap
// NOVIXEMU_transfer between two bytes. The hook must not call the entry points itself.
void set_on_event(std::function<void(const Event&)> hook);
// Throws Stop from the first call of the fake after which `condition` holds; cleared once thrown.
void stop_when(std::function<bool()> condition);
// Stops at the chip select 0 that completes the n-th publish.
void stop_after_publishes(size_t n);

// Adds a Mark event, e.g. from a stub of a routine under test.
void mark(std::string text);

const std::vector<Event>& events();
std::vector<Transaction> transactions();
// The transactions, sleeps and marks, one line each, for whole-sequence comparisons:
// "W 102428: 24 02", "R 102400: 7c", "W 10800c: 4092 bytes" (more than 32), "sleep 100", or
// the text of a mark. A read shows its data bytes as received; " (open)" ends an unclosed one.
std::vector<std::string> trace();
const std::vector<Publish>& publishes();
// Everything handed to the coprocessor so far, in order.
std::vector<uint8_t> handed_over();
std::vector<uint32_t> handed_over_words();
// The words of each non-empty publish: a flushed batch of up to 4092 bytes, or one word written
// with fifo_write_word, is one entry.
std::vector<std::vector<uint32_t>> batches();
// Chip memory as the fake holds it (FIFO addresses wrap at 4096).
uint8_t chip_byte(uint32_t address);
std::vector<uint8_t> chip_bytes(uint32_t address, size_t count);
// The chip's FIFO offsets now.
uint16_t fifo_read_offset();
uint16_t fifo_write_offset();
const LibraryCalls& library_calls();
// Misuse seen so far: a byte without chip select, a nested select, an address phase cut short,
// a FIFO byte overwritten before the read offset has passed it, a publish of more bytes than
// were free or of an offset that is not a word in the ring. Empty for a correct program.
const std::vector<std::string>& protocol_errors();

}  // namespace fake_chip
