/*
 * Sorts chip addresses into regions and decides which ranges the coprocessor may touch. The byte
 * accessors check nothing themselves, so a range has to pass the matching permission test first.
 */
#include "memory/memory_map.h"

namespace novixemu {
namespace {

// The end is exclusive: in general memory, address 0x3FFFF with count 1 passes and with count 2
// fails.
bool inside(uint64_t address, uint64_t count, uint32_t base, uint32_t size) {
    return address >= base && address + count <= uint64_t(base) + size;
}

}  // namespace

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
    // Outside every region the distance to the end is thus 0.
    return address;
}

bool coprocessor_may_write(uint64_t address, uint64_t count) {
    // Needed because the tests below would reject an empty range at an unmapped address.
    if (count == 0)
        return true;
    return inside(address, count, MEM_GENERAL, MEM_GENERAL_SIZE) ||
           inside(address, count, MEM_DISPLAY_LIST, MEM_DISPLAY_LIST_SIZE);
}

bool coprocessor_may_read(uint64_t address, uint64_t count) {
    return coprocessor_may_write(address, count) || inside(address, count, MEM_ROM, MEM_ROM_SIZE);
}

uint8_t coprocessor_read_byte(const ChipMemory& memory, uint32_t address) {
    // One comparison is enough, as the display list lies above all other readable memory. An
    // unchecked 0x102400 would wrap to list offset 1024.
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
