// The client's own bus layer over the library's two function pointers, and its side of the
// command FIFO.
//
// A transaction: chip select 1, three address bytes (bit 7 of the first marks a write), a dummy
// byte on a read, data least significant byte first, chip select 0. The library may change the
// functions behind NOVIXEMU_cs and NOVIXEMU_transfer at any time, so each call reads them afresh.
// Only the run's application thread may call these.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "chip.h"

namespace client {

uint32_t read(uint32_t address, int bytes);
void write(uint32_t address, uint32_t value, int bytes);
inline uint32_t read(Register r) {
    return read(r.address, r.bytes);
}
inline void write(Register r, uint32_t value) {
    write(r.address, value, r.bytes);
}
std::vector<uint8_t> read_bytes(uint32_t address, size_t count);
// One transaction; within MEM_COMMAND_FIFO the chip wraps the address at the ring's end.
void write_bytes(uint32_t address, std::span<const uint8_t> bytes);
std::vector<uint32_t> read_words(uint32_t address, size_t count);
void write_words(uint32_t address, std::span<const uint32_t> words);

// Polls `r` until it reads `value`, for at most `limit` of wall time; the last value read.
uint32_t poll_until(Register r, uint32_t value,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

// The program's side of the 4096-byte ring. Words are collected into a batch; send() writes the
// batch into the ring (as much as the coprocessor has left free, waiting for more room when it
// must) and publishes the new REG_FIFO_WRITE after each piece, so the coprocessor never sees
// bytes that have not arrived.
class CommandFifo {
  public:
    // Takes the write offset the chip has now (REG_FIFO_WRITE).
    CommandFifo();

    void put(uint32_t word);
    void put(std::initializer_list<uint32_t> words);
    // The bytes as they are, padded with zeros to a whole word.
    void put_bytes(std::span<const uint8_t> bytes);
    // A string with its NUL, padded to a whole word.
    void put_text(std::string_view text);
    // Where the next word put goes (a FIFO offset), counting what the batch holds.
    uint32_t next_offset() const { return (offset_ + uint32_t(batch_.size())) % FIFO_SIZE; }

    // False when the coprocessor faulted or stopped taking bytes for `limit`.
    bool send(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    // send(), then waits until REG_FIFO_READ reaches the write offset; false on a fault or after
    // `limit`.
    bool run(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    uint32_t offset() const { return offset_; }
    // After REG_COPRO_RESET both offsets are 0.
    void restart_at_zero() {
        offset_ = 0;
        batch_.clear();
    }

  private:
    uint32_t offset_ = 0;
    std::vector<uint8_t> batch_;
};

}  // namespace client
