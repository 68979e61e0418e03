// The chip's address space as storage: general memory, ROM, the display list, the registers and
// the command FIFO, each a plain byte array at its chip address.
//
// Threads: the application thread (bus), the coprocessor and the display all touch chip memory,
// and a program may legally write memory the coprocessor or the display is reading. Every byte is
// therefore loaded and stored as a relaxed atomic (std::atomic_ref), which costs nothing extra on
// x86 (bitmap rows are read eight bytes to a load, see graphics_eight_aligned); ordering between
// threads comes from the registers (a FIFO write offset published with release, read with acquire),
// never from the memory bytes themselves.
//
// Addresses are 22-bit chip byte addresses. This class knows only storage; which region is
// writable from where, and what a register write sets off, belongs to the memory map and the
// register file.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace novixemu {

inline constexpr uint32_t MEM_GENERAL = 0x000000;
inline constexpr uint32_t MEM_GENERAL_SIZE = 256 * 1024;
inline constexpr uint32_t MEM_ROM = 0x0C0000;
inline constexpr uint32_t MEM_ROM_SIZE = 256 * 1024;
inline constexpr uint32_t MEM_DISPLAY_LIST = 0x100000;
inline constexpr uint32_t MEM_DISPLAY_LIST_SIZE = 8 * 1024;
inline constexpr uint32_t MEM_REGISTERS = 0x102400;
inline constexpr uint32_t MEM_REGISTERS_SIZE = 0x400;
inline constexpr uint32_t MEM_COMMAND_FIFO = 0x108000;
inline constexpr uint32_t MEM_COMMAND_FIFO_SIZE = 4096;
inline constexpr uint32_t CHIP_ADDRESS_MASK = 0x3FFFFF;

// Bitmap addresses are 20 bits wide: they reach general memory and ROM, 0x00000..0xFFFFF.
inline constexpr uint32_t GRAPHICS_SPACE_SIZE = 1u << 20;
inline constexpr uint32_t GRAPHICS_ADDRESS_MASK = GRAPHICS_SPACE_SIZE - 1;

class ChipMemory {
  public:
    // One byte of the 20-bit graphics space (general memory, nothing, ROM): what the renderer
    // samples and the coprocessor reads fonts from. Addresses wrap modulo 2^20.
    uint8_t graphics_byte(uint32_t address) const {
        return load(graphics_[address & GRAPHICS_ADDRESS_MASK]);
    }
    void set_graphics_byte(uint32_t address, uint8_t value) {
        store(graphics_[address & GRAPHICS_ADDRESS_MASK], value);
    }
    // Little-endian 32-bit value of the graphics space, wrapping like graphics_byte.
    uint32_t graphics_u32(uint32_t address) const {
        return graphics_byte(address) | graphics_byte(address + 1) << 8 |
               graphics_byte(address + 2) << 16 | uint32_t(graphics_byte(address + 3)) << 24;
    }

    // Display-list memory, by byte offset 0..8191.
    uint8_t list_byte(uint32_t offset) const {
        return load(display_list_[offset % MEM_DISPLAY_LIST_SIZE]);
    }
    void set_list_byte(uint32_t offset, uint8_t value) {
        store(display_list_[offset % MEM_DISPLAY_LIST_SIZE], value);
    }
    uint32_t list_word(uint32_t word_index) const {
        uint32_t o = word_index * 4;
        return list_byte(o) | list_byte(o + 1) << 8 | list_byte(o + 2) << 16 |
               uint32_t(list_byte(o + 3)) << 24;
    }

    // Command FIFO memory, by byte offset; offsets wrap modulo 4096 as the chip's ring does.
    uint8_t fifo_byte(uint32_t offset) const { return load(fifo_[offset % MEM_COMMAND_FIFO_SIZE]); }
    void set_fifo_byte(uint32_t offset, uint8_t value) {
        store(fifo_[offset % MEM_COMMAND_FIFO_SIZE], value);
    }
    uint32_t fifo_word(uint32_t offset) const {
        return fifo_byte(offset) | fifo_byte(offset + 1) << 8 | fifo_byte(offset + 2) << 16 |
               uint32_t(fifo_byte(offset + 3)) << 24;
    }

    // Eight bytes of the graphics space from an address that is a multiple of 8, the first in
    // the low byte, in one relaxed load: what a bitmap's rows are read with. A writer may be
    // storing some of the eight at the same time, one byte at a time; each byte read is still
    // one that was written, as with graphics_byte. (The __atomic builtin works on the byte
    // array itself, which a character type's accesses may alias.)
    uint64_t graphics_eight_aligned(uint32_t address) const {
        const uint8_t* at = &graphics_[address & GRAPHICS_ADDRESS_MASK & ~7u];
        return __atomic_load_n(reinterpret_cast<const uint64_t*>(at), __ATOMIC_RELAXED);
    }

    // Where those eight bytes are, for a 32-bit x86 build that loads them straight into a vector
    // register: its 64-bit atomic load goes through memory into a pair of general registers. An
    // aligned 8-byte load is one access on x86 all the same.
    const uint8_t* graphics_eight_aligned_location(uint32_t address) const {
        return &graphics_[address & GRAPHICS_ADDRESS_MASK & ~7u];
    }

    // Bytes [begin, end) of the graphics space (end <= GRAPHICS_SPACE_SIZE, no wrap), in bulk:
    // what a frame record copies. Eight bytes to a relaxed load or store where they are aligned,
    // each byte still one that was written, as with graphics_eight_aligned.
    void copy_graphics_from(const ChipMemory& source, uint32_t begin, uint32_t end) {
        bulk(
            begin, end, [&](uint32_t a) { store(graphics_[a], source.graphics_byte(a)); },
            [&](uint32_t a) { store8(&graphics_[a], load8(&source.graphics_[a])); });
    }
    void read_graphics(uint32_t begin, uint32_t end, uint8_t* into) const {
        bulk(
            begin, end, [&](uint32_t a) { into[a - begin] = graphics_byte(a); },
            [&](uint32_t a) {
                const uint64_t v = load8(&graphics_[a]);
                std::memcpy(into + (a - begin), &v, sizeof v);
            });
    }
    void clear_graphics(uint32_t begin, uint32_t end) {
        bulk(
            begin, end, [&](uint32_t a) { store(graphics_[a], 0); },
            [&](uint32_t a) { store8(&graphics_[a], 0); });
    }

    // Sets every byte of RAM (general memory, display list, FIFO) to 0; ROM keeps its contents.
    // The graphics space between general memory and ROM is never written, so it stays 0.
    void clear_ram() {
        for (uint32_t a = 0; a < MEM_GENERAL + MEM_GENERAL_SIZE; ++a)
            store(graphics_[a], 0);
        for (auto& b : display_list_)
            store(b, 0);
        for (auto& b : fifo_)
            store(b, 0);
    }

  private:
    // The __atomic builtins rather than std::atomic_ref: the same relaxed byte accesses, and every
    // standard library the emulator is built with (the page's too) has them.
    static uint8_t load(const uint8_t& b) { return __atomic_load_n(&b, __ATOMIC_RELAXED); }
    static void store(uint8_t& b, uint8_t v) { __atomic_store_n(&b, v, __ATOMIC_RELAXED); }
    // Eight bytes at a multiple of 8, in one relaxed access.
    static uint64_t load8(const uint8_t* at) {
        return __atomic_load_n(reinterpret_cast<const uint64_t*>(at), __ATOMIC_RELAXED);
    }
    static void store8(uint8_t* at, uint64_t v) {
        __atomic_store_n(reinterpret_cast<uint64_t*>(at), v, __ATOMIC_RELAXED);
    }
    // [begin, end): `one` for the bytes before the first multiple of 8 and after the last,
    // `eight` for each aligned group of eight between.
    template <typename One, typename Eight>
    static void bulk(uint32_t begin, uint32_t end, One&& one, Eight&& eight) {
        uint32_t a = begin;
        for (; a < end && (a & 7u) != 0; ++a)
            one(a);
        for (; a + 8 <= end; a += 8)
            eight(a);
        for (; a < end; ++a)
            one(a);
    }

    alignas(8) std::array<uint8_t, GRAPHICS_SPACE_SIZE> graphics_{};
    std::array<uint8_t, MEM_DISPLAY_LIST_SIZE> display_list_{};
    std::array<uint8_t, MEM_COMMAND_FIFO_SIZE> fifo_{};
};

}  // namespace novixemu
