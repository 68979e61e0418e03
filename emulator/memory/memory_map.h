// The chip's address map: which 22-bit address belongs to which region, and who may read or
// write it.
//
// Bus (host) view: general memory, the display list, the registers and the FIFO read and write;
// ROM reads only; everything else reads 0 and ignores writes. Coprocessor view: it writes general
// memory and the display list, and reads those and ROM. A range is valid for the coprocessor only
// when it lies entirely inside one such region; a zero-length range is valid anywhere.
#pragma once

#include <cstdint>
#include <span>

#include "memory/chip_memory.h"

namespace novixemu {

enum class Region : uint8_t { None, General, Rom, DisplayList, Registers, CommandFifo };

constexpr Region region_of(uint32_t address) {
    if (address < MEM_GENERAL + MEM_GENERAL_SIZE)
        return Region::General;
    if (address >= MEM_ROM && address < MEM_ROM + MEM_ROM_SIZE)
        return Region::Rom;
    if (address >= MEM_DISPLAY_LIST && address < MEM_DISPLAY_LIST + MEM_DISPLAY_LIST_SIZE)
        return Region::DisplayList;
    if (address >= MEM_REGISTERS && address < MEM_REGISTERS + MEM_REGISTERS_SIZE)
        return Region::Registers;
    if (address >= MEM_COMMAND_FIFO && address < MEM_COMMAND_FIFO + MEM_COMMAND_FIFO_SIZE)
        return Region::CommandFifo;
    return Region::None;
}

// A region as the reference document and the public memory map describe it.
struct MemoryRegionInfo {
    const char* name;  // MEM_GENERAL
    Region region;
    uint32_t start;
    uint32_t size;            // bytes
    const char* bus;          // what a program's bus transactions may do there
    const char* coprocessor;  // what the coprocessor may do there
    const char* meaning;
};

// The regions, in ascending address.
std::span<const MemoryRegionInfo> memory_regions();

// One past the last address of the region that holds `address` (its start for Region::None).
uint32_t region_end(uint32_t address);

// [address, address + count) for the coprocessor; 64-bit so that no argument wraps around.
bool coprocessor_may_write(uint64_t address, uint64_t count);
bool coprocessor_may_read(uint64_t address, uint64_t count);

// Byte access for the coprocessor: only addresses it may read (write) mean anything.
uint8_t coprocessor_read_byte(const ChipMemory& memory, uint32_t address);
void coprocessor_write_byte(ChipMemory& memory, uint32_t address, uint8_t value);

}  // namespace novixemu
