/*
 * Turns register, memory and command traffic into single-byte transfers under chip select, and
 * feeds the coprocessor's ring. Reads and writes share one frame: a helper selects the chip and
 * sends the address, then the caller moves the data and deselects. The command side builds on
 * these: puts only grow a batch in host memory, send moves it into the ring piece by piece, and
 * run also waits for the coprocessor to catch up. The write offset is kept locally between sends,
 * so another writer to the ring would make it stale.
 */
#include "bus.h"

#include <novixemu.h>

#include <algorithm>
#include <thread>

namespace client {
namespace {

using clock = std::chrono::steady_clock;

// Leaves the chip selected: the caller must transfer its data and then call NOVIXEMU_cs(0). The
// 0x3F mask keeps address bits out of the write flag.
void begin(uint32_t address, bool writing) {
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer((address >> 16 & 0x3F) | (writing ? 0x80 : 0));
    NOVIXEMU_transfer(address >> 8 & 0xFF);
    NOVIXEMU_transfer(address & 0xFF);
    if (!writing)
        NOVIXEMU_transfer(0);
}

// Bytes the program may hand over: one word of the ring always stays free, so that a full ring
// is not mistaken for an empty one.
uint32_t free_bytes(uint32_t write_offset, uint32_t read_offset) {
    // Unsigned wrap-around is harmless because 4096 divides 2^32. Equal offsets give 4092 free
    // bytes; write offset 4092 with read offset 0 gives 0, a full ring.
    return (read_offset - write_offset - 4) % FIFO_SIZE;
}

}  // namespace

uint32_t read(uint32_t address, int bytes) {
    begin(address, false);
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= (NOVIXEMU_transfer(0) & 0xFF) << (8 * i);
    NOVIXEMU_cs(0);
    return value;
}

void write(uint32_t address, uint32_t value, int bytes) {
    begin(address, true);
    for (int i = 0; i < bytes; ++i)
        NOVIXEMU_transfer(value >> (8 * i) & 0xFF);
    NOVIXEMU_cs(0);
}

std::vector<uint8_t> read_bytes(uint32_t address, size_t count) {
    std::vector<uint8_t> bytes(count);
    begin(address, false);
    for (uint8_t& b : bytes)
        b = uint8_t(NOVIXEMU_transfer(0));
    NOVIXEMU_cs(0);
    return bytes;
}

void write_bytes(uint32_t address, std::span<const uint8_t> bytes) {
    begin(address, true);
    for (uint8_t b : bytes)
        NOVIXEMU_transfer(b);
    NOVIXEMU_cs(0);
}

std::vector<uint32_t> read_words(uint32_t address, size_t count) {
    const std::vector<uint8_t> bytes = read_bytes(address, 4 * count);
    std::vector<uint32_t> words(count);
    for (size_t i = 0; i < count; ++i) {
        for (int b = 0; b < 4; ++b)
            words[i] |= uint32_t(bytes[4 * i + b]) << (8 * b);
    }
    return words;
}

void write_words(uint32_t address, std::span<const uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words) {
        for (int b = 0; b < 4; ++b)
            bytes.push_back(uint8_t(w >> (8 * b)));
    }
    write_bytes(address, bytes);
}

// Reads at least once, even with a zero limit. A timeout shows only as a returned value that
// differs from the one wanted.
uint32_t poll_until(Register r, uint32_t value, std::chrono::milliseconds limit) {
    const clock::time_point until = clock::now() + limit;
    uint32_t v = read(r);
    while (v != value && clock::now() < until)
        v = read(r);
    return v;
}

CommandFifo::CommandFifo() : offset_(read(REG_FIFO_WRITE) % FIFO_SIZE) {}

void CommandFifo::put(uint32_t word) {
    for (int b = 0; b < 4; ++b)
        batch_.push_back(uint8_t(word >> (8 * b)));
}

void CommandFifo::put(std::initializer_list<uint32_t> words) {
    for (uint32_t w : words)
        put(w);
}

void CommandFifo::put_bytes(std::span<const uint8_t> bytes) {
    batch_.insert(batch_.end(), bytes.begin(), bytes.end());
    while (batch_.size() % 4 != 0)
        batch_.push_back(0);
}

void CommandFifo::put_text(std::string_view text) {
    batch_.insert(batch_.end(), text.begin(), text.end());
    // The NUL goes in before the padding, so three characters take 4 bytes and four take 8.
    batch_.push_back(0);
    while (batch_.size() % 4 != 0)
        batch_.push_back(0);
}

bool CommandFifo::send(std::chrono::milliseconds limit) {
    size_t sent = 0;
    clock::time_point until = clock::now() + limit;
    while (sent < batch_.size()) {
        const uint32_t read_offset = read(REG_FIFO_READ);
        // Tested before the room is computed, since the fault value is not a ring offset.
        if (read_offset == FIFO_FAULT)
            return false;
        const uint32_t room = free_bytes(offset_, read_offset);
        if (room == 0) {
            if (clock::now() > until)
                return false;
            std::this_thread::yield();
            continue;
        }
        // With an empty ring, a 5000-byte batch goes out as 4092 bytes first, the rest as room
        // appears.
        const size_t piece = std::min<size_t>(room, batch_.size() - sent);
        // One transaction even across the ring's end: the chip wraps the address itself.
        write_bytes(MEM_COMMAND_FIFO + offset_, std::span(batch_).subspan(sent, piece));
        offset_ = uint32_t((offset_ + piece) % FIFO_SIZE);
        write(REG_FIFO_WRITE, offset_);
        sent += piece;
        // Each piece restarts the deadline, so the limit bounds a stall and not the whole send.
        until = clock::now() + limit;
    }
    batch_.clear();
    return true;
}

bool CommandFifo::run(std::chrono::milliseconds limit) {
    if (!send(limit))
        return false;
    // The wait gets its own full limit on top of the time send took.
    const clock::time_point until = clock::now() + limit;
    for (;;) {
        const uint32_t read_offset = read(REG_FIFO_READ);
        if (read_offset == offset_)
            return true;
        if (read_offset == FIFO_FAULT || clock::now() > until)
            return false;
    }
}

}  // namespace client
