/*
 * Describes the chip's named registers in one table and derives from it, at compile time, the
 * lookup by cell that serves both find_register() and the register file. The constructor turns
 * each row's width and read-only flag into per-cell masks, which store(), store_cell() and
 * bus_write_mask() rely on, and then calls reset() for the table's start values. The masks must be
 * ready before that call, because reset() writes through store(). A new register therefore needs
 * its address constant in the header and a row here to get a lookup, a width, bus protection and a
 * reset value.
 */
#include "core/registers.h"

#include <algorithm>

namespace novixemu {
namespace {

// One row a register, in ascending address: name, address, width in bits, read-only for the bus,
// reset value, meaning (the reference document's text, units included).
constexpr RegisterInfo REGISTERS[] = {
    {"REG_CHIP_ID", REG_CHIP_ID, 8, true, 0,
     "the chip's identity: 0 until the chip has booted (NOVIXEMU_BOOT_MS after the run started, "
     "20 ms by default), then 0x7C (CHIP_ID_VALUE)"},
    {"REG_FRAME_COUNT", REG_FRAME_COUNT, 32, true, 0,
     "displayed frames since reset, wrapping at 2^32; set as each frame's touch is sampled"},
    {"REG_LINE_TOTAL", REG_LINE_TOTAL, 16, false, 0,
     "pixel clocks a line, visible or not; 0 turns the display off"},
    {"REG_LINE_OFFSET", REG_LINE_OFFSET, 16, false, 0,
     "pixel clocks from the start of a line to its first visible pixel; stored, changes nothing: "
     "the panel shows the colour buffer exactly"},
    {"REG_LINE_VISIBLE", REG_LINE_VISIBLE, 16, false, 0,
     "visible pixels a line (480 for the whole panel); the panel is black beyond them"},
    {"REG_HSYNC_ON", REG_HSYNC_ON, 16, false, 0,
     "pixel clock of a line at which horizontal sync starts; stored, changes nothing: the panel "
     "shows the colour buffer exactly"},
    {"REG_HSYNC_OFF", REG_HSYNC_OFF, 16, false, 0,
     "pixel clock of a line at which horizontal sync ends; stored, changes nothing: the panel "
     "shows the colour buffer exactly"},
    {"REG_FRAME_TOTAL", REG_FRAME_TOTAL, 16, false, 0,
     "lines a frame, visible or not; 0 turns the display off. A frame takes REG_PCLK_DIV x "
     "REG_LINE_TOTAL x REG_FRAME_TOTAL / 48 MHz"},
    {"REG_FRAME_OFFSET", REG_FRAME_OFFSET, 16, false, 0,
     "lines from the start of a frame to its first visible line; stored, changes nothing: the "
     "panel shows the colour buffer exactly"},
    {"REG_FRAME_VISIBLE", REG_FRAME_VISIBLE, 16, false, 0,
     "visible lines a frame (272 for the whole panel); the panel is black below them"},
    {"REG_VSYNC_ON", REG_VSYNC_ON, 16, false, 0,
     "line of a frame at which vertical sync starts; stored, changes nothing: the panel shows the "
     "colour buffer exactly"},
    {"REG_VSYNC_OFF", REG_VSYNC_OFF, 16, false, 0,
     "line of a frame at which vertical sync ends; stored, changes nothing: the panel shows the "
     "colour buffer exactly"},
    {"REG_LIST_SWAP", REG_LIST_SWAP, 8, false, 0,
     "write 2 (LIST_SWAP_FRAME) to show MEM_DISPLAY_LIST from the next frame on; reads 2 while "
     "that swap is pending and 0 once the display has copied the list; other values do nothing",
     true},
    {"REG_DITHER_ENABLE", REG_DITHER_ENABLE, 16, false, 0,
     "1: dither the colours to the panel's depth; stored, changes nothing: the panel shows the "
     "colour buffer exactly"},
    {"REG_COLOR_SWIZZLE", REG_COLOR_SWIZZLE, 8, false, 0,
     "the order of the colour signals to the panel; stored, changes nothing: the panel shows the "
     "colour buffer exactly"},
    {"REG_CLOCK_SPREAD", REG_CLOCK_SPREAD, 16, false, 0,
     "spreads the colour signals' edges over the pixel clock; stored, changes nothing: the panel "
     "shows the colour buffer exactly"},
    {"REG_PCLK_EDGE", REG_PCLK_EDGE, 8, false, 0,
     "the pixel clock edge on which the panel takes the data; stored, changes nothing: the panel "
     "shows the colour buffer exactly"},
    {"REG_PCLK_DIV", REG_PCLK_DIV, 8, false, 0,
     "the pixel clock is 48 MHz / this; 0 keeps the display off. Write it last: it starts the "
     "display with the sizes set before"},
    {"REG_GPIO_DIRECTION", REG_GPIO_DIRECTION, 8, false, 0,
     "1 bits: the general-purpose pins driven as outputs; stored, changes nothing: the panel shows "
     "the colour buffer exactly"},
    {"REG_GPIO_LEVEL", REG_GPIO_LEVEL, 8, false, 0,
     "the general-purpose pins' levels; stored, changes nothing: the panel shows the colour buffer "
     "exactly"},
    {"REG_FIFO_READ", REG_FIFO_READ, 16, true, 0,
     "offset in bytes (0..4092) up to which the coprocessor has executed MEM_COMMAND_FIFO; it "
     "equals REG_FIFO_WRITE once every command handed over is done. 0xFFF (FIFO_READ_FAULT): the "
     "coprocessor faulted and stopped",
     true},
    {"REG_FIFO_WRITE", REG_FIFO_WRITE, 16, false, 0,
     "offset in bytes (a multiple of 4, 0..4092) up to which the program has written "
     "MEM_COMMAND_FIFO; writing it hands the commands before it to the coprocessor",
     true},
    {"REG_LIST_FILL", REG_LIST_FILL, 16, true, 0,
     "bytes of MEM_DISPLAY_LIST the coprocessor has written since CC_LIST_START: where its next "
     "display-list word goes",
     true},
    {"REG_COPRO_RESET", REG_COPRO_RESET, 8, false, 0,
     "write 1 (COPRO_RESET_REQUEST) to reset the coprocessor: a fault is cleared and "
     "REG_FIFO_WRITE, REG_FIFO_READ and REG_LIST_FILL read 0; bound fonts and bitmap handles "
     "stay. Reads 0",
     true},
    {"REG_TOUCH_RAW", REG_TOUCH_RAW, 32, true, TOUCH_NONE,
     "the panel's raw sample of the last frame, raw_x << 16 | raw_y, each 0..1023; 0x80008000 "
     "(TOUCH_NONE) with no touch"},
    {"REG_TOUCH_POSITION", REG_TOUCH_POSITION, 32, true, TOUCH_NONE,
     "the touch of the last frame in pixels, x << 16 | y (signed 16-bit each): the raw sample "
     "through the touch transform; 0x80008000 (TOUCH_NONE) with no touch"},
    {"REG_TOUCHED_TAG", REG_TOUCHED_TAG, 8, true, 0,
     "the tag buffer's value under REG_TOUCH_POSITION in the frame just shown; 0 with no touch "
     "or off the panel"},
    {"REG_TOUCH_TRANSFORM_A", REG_TOUCH_TRANSFORM_A, 32, false, TRANSFORM_ONE,
     "touch transform, signed 16.16: x = (A raw_x + B raw_y + C) / 65536, rounded to the nearest "
     "pixel; CC_TOUCH_CALIBRATE writes A..F"},
    {"REG_TOUCH_TRANSFORM_B", REG_TOUCH_TRANSFORM_B, 32, false, 0,
     "touch transform B, signed 16.16 (see REG_TOUCH_TRANSFORM_A)"},
    {"REG_TOUCH_TRANSFORM_C", REG_TOUCH_TRANSFORM_C, 32, false, 0,
     "touch transform C, pixels in signed 16.16 (see REG_TOUCH_TRANSFORM_A)"},
    {"REG_TOUCH_TRANSFORM_D", REG_TOUCH_TRANSFORM_D, 32, false, 0,
     "touch transform, signed 16.16: y = (D raw_x + E raw_y + F) / 65536, rounded to the nearest "
     "pixel"},
    {"REG_TOUCH_TRANSFORM_E", REG_TOUCH_TRANSFORM_E, 32, false, TRANSFORM_ONE,
     "touch transform E, signed 16.16 (see REG_TOUCH_TRANSFORM_D)"},
    {"REG_TOUCH_TRANSFORM_F", REG_TOUCH_TRANSFORM_F, 32, false, 0,
     "touch transform F, pixels in signed 16.16 (see REG_TOUCH_TRANSFORM_D)"},
};

// Rows follow the ascending address of their register. A value shared by several registers is
// listed once, under one of them: TOUCH_NONE under REG_TOUCH_POSITION although REG_TOUCH_RAW
// resets to it too, and TRANSFORM_ONE under REG_TOUCH_TRANSFORM_A although E does as well. A
// search by register_address finds nothing for those other registers.
constexpr RegisterValue VALUES[] = {
    {"CHIP_ID_VALUE", REG_CHIP_ID, CHIP_ID_VALUE, "REG_CHIP_ID once the chip has booted"},
    {"LIST_SWAP_FRAME", REG_LIST_SWAP, LIST_SWAP_FRAME,
     "written to REG_LIST_SWAP: show the list from the next frame on"},
    {"FIFO_READ_FAULT", REG_FIFO_READ, FIFO_READ_FAULT,
     "REG_FIFO_READ after a coprocessor fault, until REG_COPRO_RESET"},
    {"COPRO_RESET_REQUEST", REG_COPRO_RESET, COPRO_RESET_REQUEST,
     "written to REG_COPRO_RESET: reset the coprocessor"},
    {"TOUCH_NONE", REG_TOUCH_POSITION, TOUCH_NONE,
     "REG_TOUCH_POSITION and REG_TOUCH_RAW while nothing touches: -32768 in both halves"},
    {"TRANSFORM_ONE", REG_TOUCH_TRANSFORM_A, TRANSFORM_ONE,
     "1.0 in the touch transform's 16.16: A and E of the identity"},
};

// Maps a cell index to its row in REGISTERS, so a lookup is one array access instead of a search
// through the table. The pointers lead into an array with static storage and stay valid for the
// whole run.
struct CellTable {
    // The empty braces start every entry as null; one that is still null after the constructor
    // marks a cell without a name.
    std::array<const RegisterInfo*, REGISTER_CELLS> by_cell{};
    constexpr CellTable() {
        // REG_LINE_TOTAL at 0x102428 lies 0x28 bytes into the block and so lands in cell 10. Each
        // row needs a cell of its own, since a later row for the same cell would replace the
        // earlier one.
        for (const RegisterInfo& r : REGISTERS)
            by_cell[RegisterFile::cell_index(r.address)] = &r;
    }
};
// Built by the compiler, so it is complete before any constructor runs, including that of a
// RegisterFile with static storage in another source file.
constexpr CellTable CELLS;

}  // namespace

// The span views the static table without copying it, so callers may keep it and pointers to its
// rows.
std::span<const RegisterInfo> register_table() {
    return REGISTERS;
}

std::span<const RegisterValue> register_values() {
    return VALUES;
}

const RegisterInfo* find_register(uint32_t address) {
    // The range check has to come first because cell_index() wraps modulo REGISTER_CELLS: without
    // it 0x102828, past the end, would become cell 266 % 256 = 10 and be taken for REG_LINE_TOTAL.
    if (address < MEM_REGISTERS || address >= MEM_REGISTERS + MEM_REGISTERS_SIZE)
        return nullptr;
    // The division by 4 in cell_index() drops the byte offset: 0x10242A gives 0x2A / 4 = 10, the
    // cell of REG_LINE_TOTAL.
    return CELLS.by_cell[RegisterFile::cell_index(address)];
}

// Fills the masks once. Nothing else writes them, so they can be plain arrays beside the atomic
// cells.
RegisterFile::RegisterFile() {
    for (uint32_t i = 0; i < REGISTER_CELLS; ++i) {
        const RegisterInfo* r = CELLS.by_cell[i];
        // An unnamed cell gets mask 0, which turns whatever is stored there into 0. A 16-bit
        // register gets 0xFFFF, so storing 0x12345 keeps 0x2345.
        masks_[i] = r ? width_mask(r->width_bits) : 0;
        // Read-only binds the bus alone: REG_FIFO_READ has 0xFFFF in masks_ but 0 here, so the
        // chip's own store() still gets through. store_cell() applies masks_ and not this mask,
        // which the bus has to ask for with bus_write_mask().
        bus_masks_[i] = r && !r->read_only ? masks_[i] : 0;
    }
    // With the masks still 0, store() would turn TOUCH_NONE into 0, which reads as a touch at raw
    // position 0, 0.
    reset();
}

void RegisterFile::reset() {
    // Clears the unnamed cells too, and has to run before the table's values are stored or it
    // would wipe them.
    for (auto& c : cells_)
        c.store(0, std::memory_order_relaxed);
    // A reset value passes through the width mask like any other store. Each cell is released
    // singly; the reset as a whole is not one atomic step.
    for (const RegisterInfo& r : REGISTERS)
        store(r.address, r.reset_value);
}

}  // namespace novixemu
