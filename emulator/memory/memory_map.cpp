/*
 * Describes the chip's address regions as a table and answers range questions about them for the
 * coprocessor. The two range checks take 64-bit arguments and decide whether an access is allowed;
 * the byte accessors repeat no check, so a range has to pass first. They then choose between
 * display list and graphics memory by address alone.
 */
#include "memory/memory_map.h"

namespace novixemu {
namespace {

// The sums are 64-bit, so a 32-bit address near the top cannot wrap to a low one: 0xFFFFFFFF + 2
// gives 0x100000001, not 1. A range ending exactly at the region's end still fits.
bool inside(uint64_t address, uint64_t count, uint32_t base, uint32_t size) {
    return address >= base && address + count <= uint64_t(base) + size;
}

// Keep the rows in ascending address, as memory_regions() promises.
constexpr MemoryRegionInfo REGIONS[] = {
    {"MEM_GENERAL", Region::General, MEM_GENERAL, MEM_GENERAL_SIZE, "read, write", "read, write",
     "general memory: bitmaps, fonts, lists to append, anything a program keeps in the chip"},
    {"MEM_ROM", Region::Rom, MEM_ROM, MEM_ROM_SIZE, "read", "read",
     "the built-in fonts (from 0x0C0000) and the logo's artwork; writes are ignored"},
    {"MEM_DISPLAY_LIST", Region::DisplayList, MEM_DISPLAY_LIST, MEM_DISPLAY_LIST_SIZE,
     "read, write", "read, write",
     "the display list being built, 2048 words; a swap copies it to the display, and it keeps "
     "its contents"},
    {"MEM_REGISTERS", Region::Registers, MEM_REGISTERS, MEM_REGISTERS_SIZE,
     "read, write (see the registers)", "nothing",
     "the registers, 32-bit little-endian cells; unnamed cells read 0 and ignore writes"},
    {"MEM_COMMAND_FIFO", Region::CommandFifo, MEM_COMMAND_FIFO, MEM_COMMAND_FIFO_SIZE,
     "read, write; a write past its end goes on at its start", "reads the commands",
     "the command FIFO, a 4096-byte ring the coprocessor executes from REG_FIFO_READ up to "
     "REG_FIFO_WRITE"},
};

}  // namespace

std::span<const MemoryRegionInfo> memory_regions() {
    return REGIONS;
}

uint32_t region_end(uint32_t address) {
    switch (region_of(address)) {
        case Region::General:
            return MEM_GENERAL + MEM_GENERAL_SIZE;
        case Region::Rom:
            return MEM_ROM + MEM_ROM_SIZE;
        case Region::DisplayList:
            return MEM_DISPLAY_LIST + MEM_DISPLAY_LIST_SIZE;
        case Region::Registers:
            return MEM_REGISTERS + MEM_REGISTERS_SIZE;
        case Region::CommandFifo:
            return MEM_COMMAND_FIFO + MEM_COMMAND_FIFO_SIZE;
        case Region::None:
            break;
    }
    // An address in no region comes back unchanged, so the distance to the end is 0.
    return address;
}

bool coprocessor_may_write(uint64_t address, uint64_t count) {
    // Tested first, because inside() would refuse an empty range that lies outside both regions.
    if (count == 0)
        return true;
    return inside(address, count, MEM_GENERAL, MEM_GENERAL_SIZE) ||
           inside(address, count, MEM_DISPLAY_LIST, MEM_DISPLAY_LIST_SIZE);
}

bool coprocessor_may_read(uint64_t address, uint64_t count) {
    return coprocessor_may_write(address, count) || inside(address, count, MEM_ROM, MEM_ROM_SIZE);
}

uint8_t coprocessor_read_byte(const ChipMemory& memory, uint32_t address) {
    // One comparison is enough once coprocessor_may_read() has ruled out registers and FIFO. List
    // bytes are indexed from 0, graphics bytes by chip address.
    if (address >= MEM_DISPLAY_LIST)
        return memory.list_byte(address - MEM_DISPLAY_LIST);
    return memory.graphics_byte(address);
}

void coprocessor_write_byte(ChipMemory& memory, uint32_t address, uint8_t value) {
    if (address >= MEM_DISPLAY_LIST) {
        memory.set_list_byte(address - MEM_DISPLAY_LIST, value);
    } else {
        memory.set_graphics_byte(address, value);
    }
}

}  // namespace novixemu
