#include "core/registers.h"

#include <algorithm>

namespace novixemu {
namespace {

constexpr RegisterInfo REGISTERS[] = {
    {"REG_CHIP_ID", REG_CHIP_ID, 8, true},
    {"REG_FRAME_COUNT", REG_FRAME_COUNT, 32, true},
    {"REG_LINE_TOTAL", REG_LINE_TOTAL, 16, false},
    {"REG_LINE_OFFSET", REG_LINE_OFFSET, 16, false},
    {"REG_LINE_VISIBLE", REG_LINE_VISIBLE, 16, false},
    {"REG_HSYNC_ON", REG_HSYNC_ON, 16, false},
    {"REG_HSYNC_OFF", REG_HSYNC_OFF, 16, false},
    {"REG_FRAME_TOTAL", REG_FRAME_TOTAL, 16, false},
    {"REG_FRAME_OFFSET", REG_FRAME_OFFSET, 16, false},
    {"REG_FRAME_VISIBLE", REG_FRAME_VISIBLE, 16, false},
    {"REG_VSYNC_ON", REG_VSYNC_ON, 16, false},
    {"REG_VSYNC_OFF", REG_VSYNC_OFF, 16, false},
    {"REG_LIST_SWAP", REG_LIST_SWAP, 8, false, true},
    {"REG_DITHER_ENABLE", REG_DITHER_ENABLE, 16, false},
    {"REG_COLOR_SWIZZLE", REG_COLOR_SWIZZLE, 8, false},
    {"REG_CLOCK_SPREAD", REG_CLOCK_SPREAD, 16, false},
    {"REG_PCLK_EDGE", REG_PCLK_EDGE, 8, false},
    {"REG_PCLK_DIV", REG_PCLK_DIV, 8, false},
    {"REG_GPIO_DIRECTION", REG_GPIO_DIRECTION, 8, false},
    {"REG_GPIO_LEVEL", REG_GPIO_LEVEL, 8, false},
    // The FIFO offsets count bytes of the 4096-byte ring; 0xFFF in REG_FIFO_READ marks a fault.
    {"REG_FIFO_READ", REG_FIFO_READ, 16, true, true},
    {"REG_FIFO_WRITE", REG_FIFO_WRITE, 16, false, true},
    {"REG_LIST_FILL", REG_LIST_FILL, 16, true, true},
    {"REG_COPRO_RESET", REG_COPRO_RESET, 8, false, true},
    {"REG_TOUCH_RAW", REG_TOUCH_RAW, 32, true},
    {"REG_TOUCH_POSITION", REG_TOUCH_POSITION, 32, true},
    {"REG_TOUCHED_TAG", REG_TOUCHED_TAG, 8, true},
    {"REG_TOUCH_TRANSFORM_A", REG_TOUCH_TRANSFORM_A, 32, false},
    {"REG_TOUCH_TRANSFORM_B", REG_TOUCH_TRANSFORM_B, 32, false},
    {"REG_TOUCH_TRANSFORM_C", REG_TOUCH_TRANSFORM_C, 32, false},
    {"REG_TOUCH_TRANSFORM_D", REG_TOUCH_TRANSFORM_D, 32, false},
    {"REG_TOUCH_TRANSFORM_E", REG_TOUCH_TRANSFORM_E, 32, false},
    {"REG_TOUCH_TRANSFORM_F", REG_TOUCH_TRANSFORM_F, 32, false},
};

struct CellTable {
    std::array<const RegisterInfo*, REGISTER_CELLS> by_cell{};
    constexpr CellTable() {
        for (const RegisterInfo& r : REGISTERS)
            by_cell[RegisterFile::cell_index(r.address)] = &r;
    }
};
constexpr CellTable CELLS;

}  // namespace

std::span<const RegisterInfo> register_table() {
    return REGISTERS;
}

const RegisterInfo* find_register(uint32_t address) {
    if (address < MEM_REGISTERS || address >= MEM_REGISTERS + MEM_REGISTERS_SIZE)
        return nullptr;
    return CELLS.by_cell[RegisterFile::cell_index(address)];
}

RegisterFile::RegisterFile() {
    for (uint32_t i = 0; i < REGISTER_CELLS; ++i) {
        const RegisterInfo* r = CELLS.by_cell[i];
        masks_[i] = r ? width_mask(r->width_bits) : 0;
        bus_masks_[i] = r && !r->read_only ? masks_[i] : 0;
    }
    reset();
}

void RegisterFile::reset() {
    for (auto& c : cells_)
        c.store(0, std::memory_order_relaxed);
    store(REG_TOUCH_POSITION, TOUCH_NONE);
    store(REG_TOUCH_RAW, TOUCH_NONE);
    store(REG_TOUCH_TRANSFORM_A, TRANSFORM_ONE);
    store(REG_TOUCH_TRANSFORM_E, TRANSFORM_ONE);
}

}  // namespace novixemu
