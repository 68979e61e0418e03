// Bus transactions through the library's exported NOVIXEMU_cs / NOVIXEMU_transfer, as a program
// on the application thread makes them: a 3-byte address (bit 7 of the first byte: a write),
// a dummy byte before read data, 16-bit registers little-endian. The benchmarks' only way in.
#pragma once

#include <novixemu.h>

#include <cstdint>

namespace exported_bus {

inline constexpr uint32_t REG_CHIP_ID = 0x102400;
inline constexpr uint32_t REG_FIFO_READ = 0x1024E4;
inline constexpr uint32_t REG_FIFO_WRITE = 0x1024E8;
inline constexpr uint32_t MEM_COMMAND_FIFO = 0x108000;

// Selects the chip and sends the address; the data bytes follow, then NOVIXEMU_cs(0).
inline void begin(uint32_t address, bool write) {
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer((address >> 16) | (write ? 0x80 : 0));
    NOVIXEMU_transfer(address >> 8);
    NOVIXEMU_transfer(address);
    if (!write)
        NOVIXEMU_transfer(0);
}

inline uint32_t read16(uint32_t address) {
    begin(address, false);
    uint32_t v = NOVIXEMU_transfer(0) & 0xFF;
    v |= (NOVIXEMU_transfer(0) & 0xFF) << 8;
    NOVIXEMU_cs(0);
    return v;
}

inline void write16(uint32_t address, uint32_t value) {
    begin(address, true);
    NOVIXEMU_transfer(value);
    NOVIXEMU_transfer(value >> 8);
    NOVIXEMU_cs(0);
}

}  // namespace exported_bus
