// The chip's register file: 256 little-endian 32-bit cells at MEM_REGISTERS (0x102400..0x1027FF).
//
// Contract
// - Every cell is a relaxed/acquire-release atomic: the bus (application thread), the
//   coprocessor and the display all read and write registers.
// - Each named register has a width in bits: bytes above it read 0 and are not stored. Cells with
//   no name read 0 and ignore writes.
// - Read-only registers are changed by the chip only; the memory map counts a bus write to them as
//   ignored. Side effects of bus writes (swap request, new FIFO data) are applied by the bus at the
//   end of the transaction, never here.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "memory/chip_memory.h"

namespace novixemu {

// The registers the program touches, at the program's addresses.
inline constexpr uint32_t REG_CHIP_ID = 0x102400;
inline constexpr uint32_t REG_LINE_TOTAL = 0x102428;
inline constexpr uint32_t REG_LINE_OFFSET = 0x10242C;
inline constexpr uint32_t REG_LINE_VISIBLE = 0x102430;
inline constexpr uint32_t REG_HSYNC_ON = 0x102434;
inline constexpr uint32_t REG_HSYNC_OFF = 0x102438;
inline constexpr uint32_t REG_FRAME_TOTAL = 0x10243C;
inline constexpr uint32_t REG_FRAME_OFFSET = 0x102440;
inline constexpr uint32_t REG_FRAME_VISIBLE = 0x102444;
inline constexpr uint32_t REG_VSYNC_ON = 0x102448;
inline constexpr uint32_t REG_VSYNC_OFF = 0x10244C;
inline constexpr uint32_t REG_LIST_SWAP = 0x102450;
inline constexpr uint32_t REG_DITHER_ENABLE = 0x10245C;
inline constexpr uint32_t REG_COLOR_SWIZZLE = 0x102460;
inline constexpr uint32_t REG_CLOCK_SPREAD = 0x102464;
inline constexpr uint32_t REG_PCLK_EDGE = 0x102468;
inline constexpr uint32_t REG_PCLK_DIV = 0x10246C;
inline constexpr uint32_t REG_GPIO_DIRECTION = 0x10248C;
inline constexpr uint32_t REG_GPIO_LEVEL = 0x102490;
inline constexpr uint32_t REG_FIFO_READ = 0x1024E4;
inline constexpr uint32_t REG_FIFO_WRITE = 0x1024E8;
inline constexpr uint32_t REG_LIST_FILL = 0x1024EC;
inline constexpr uint32_t REG_TOUCH_POSITION = 0x102510;
inline constexpr uint32_t REG_TOUCHED_TAG = 0x102518;

// Registers the program never touches, at addresses its table leaves free.
// Displayed frames since reset, wrapping at 2^32.
inline constexpr uint32_t REG_FRAME_COUNT = 0x102404;
// The panel's raw converter sample of the last frame: x << 16 | y, 0x80008000 with no touch.
inline constexpr uint32_t REG_TOUCH_RAW = 0x10250C;
// The 16.16 touch transform: x = (A raw_x + B raw_y + C) / 65536, y = (D raw_x + E raw_y + F) /
// 65536, each rounded to the nearest pixel.
inline constexpr uint32_t REG_TOUCH_TRANSFORM_A = 0x102520;
inline constexpr uint32_t REG_TOUCH_TRANSFORM_B = 0x102524;
inline constexpr uint32_t REG_TOUCH_TRANSFORM_C = 0x102528;
inline constexpr uint32_t REG_TOUCH_TRANSFORM_D = 0x10252C;
inline constexpr uint32_t REG_TOUCH_TRANSFORM_E = 0x102530;
inline constexpr uint32_t REG_TOUCH_TRANSFORM_F = 0x102534;
// Written with 1: resets the coprocessor (clears a fault, both FIFO offsets and REG_LIST_FILL
// read 0 again). Reads 0.
inline constexpr uint32_t REG_COPRO_RESET = 0x1024F0;
inline constexpr uint32_t COPRO_RESET_REQUEST = 1;

inline constexpr uint32_t CHIP_ID_VALUE = 0x7C;
inline constexpr uint32_t LIST_SWAP_FRAME = 2;  // REG_LIST_SWAP: swap at the next frame
inline constexpr uint32_t FIFO_READ_FAULT = 0xFFF;
inline constexpr uint32_t TOUCH_NONE = 0x80008000u;
inline constexpr uint32_t TRANSFORM_ONE = 0x10000;  // 1.0 in 16.16

inline constexpr uint32_t REGISTER_CELLS = MEM_REGISTERS_SIZE / 4;

struct RegisterInfo {
    const char* name;
    uint32_t address;
    uint8_t width_bits;    // 8, 16 or 32
    bool read_only;        // for the bus; the chip itself writes every register
    uint32_t reset_value;  // what it holds after a reset
    const char* meaning;   // what it holds or does, with its units: the reference's text
    // Moves as the coprocessor works through the FIFO (its offsets, the list fill, a swap
    // request): its value at any one frame depends on thread timing, so no frame capture holds it.
    bool moves_with_commands = false;
};

// A value of a register with a meaning of its own (CHIP_ID_VALUE: REG_CHIP_ID once booted).
struct RegisterValue {
    const char* name;
    uint32_t register_address;
    uint32_t value;
    const char* meaning;
};

// Every named register, in ascending address.
std::span<const RegisterInfo> register_table();
std::span<const RegisterValue> register_values();

// The register of the cell holding `address` (any byte of it); nullptr for an unnamed cell.
const RegisterInfo* find_register(uint32_t address);

constexpr uint32_t width_mask(uint8_t width_bits) {
    return width_bits >= 32 ? 0xFFFFFFFFu : (1u << width_bits) - 1;
}

class RegisterFile {
  public:
    RegisterFile();

    // Power-on values, the table's reset column: 0, except the touch registers (no touch) and
    // the identity transform. REG_CHIP_ID is 0 here; the bus answers it from the boot clock.
    void reset();

    uint32_t load(uint32_t address) const {
        return cells_[cell_index(address)].load(std::memory_order_acquire);
    }
    void store(uint32_t address, uint32_t value) {
        uint32_t i = cell_index(address);
        cells_[i].store(value & masks_[i], std::memory_order_release);
    }
    // Cell-indexed forms for the bus, which walks cells as the address increments.
    uint32_t load_cell(uint32_t index) const {
        return cells_[index].load(std::memory_order_acquire);
    }
    void store_cell(uint32_t index, uint32_t value) {
        cells_[index].store(value & masks_[index], std::memory_order_release);
    }
    // What the bus may change in a cell: the width mask of a writable register, else 0.
    uint32_t bus_write_mask(uint32_t index) const { return bus_masks_[index]; }

    static constexpr uint32_t cell_index(uint32_t address) {
        return ((address - MEM_REGISTERS) / 4) % REGISTER_CELLS;
    }

  private:
    std::array<std::atomic<uint32_t>, REGISTER_CELLS> cells_;
    std::array<uint32_t, REGISTER_CELLS> masks_{};
    std::array<uint32_t, REGISTER_CELLS> bus_masks_{};
};

}  // namespace novixemu
