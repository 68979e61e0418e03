// The Veltra chip's address map and the registers this program touches.
//
// Chip addresses are 22-bit byte addresses (0x000000..0x3FFFFF); every multi-byte value on the
// bus is little-endian. The comment after each register gives its width, the number of data
// bytes every transaction with it carries: the chip acts on a register once its transaction
// ends, so a 16-bit register always gets both bytes in one write and is never seen half-set.
#pragma once

#include <cstdint>

inline constexpr uint32_t MEM_GENERAL = 0x000000;
inline constexpr uint32_t MEM_DISPLAY_LIST = 0x100000;
inline constexpr uint32_t MEM_REGISTERS = 0x102400;
inline constexpr uint32_t MEM_COMMAND_FIFO = 0x108000;
inline constexpr uint32_t COMMAND_FIFO_SIZE = 4096;

inline constexpr uint32_t REG_CHIP_ID = 0x102400;         // 8, read: 0x7C once the chip is ready
inline constexpr uint32_t REG_LINE_TOTAL = 0x102428;      // 16, write
inline constexpr uint32_t REG_LINE_OFFSET = 0x10242C;     // 16, write
inline constexpr uint32_t REG_LINE_VISIBLE = 0x102430;    // 16, write
inline constexpr uint32_t REG_HSYNC_ON = 0x102434;        // 16, write
inline constexpr uint32_t REG_HSYNC_OFF = 0x102438;       // 16, write
inline constexpr uint32_t REG_FRAME_TOTAL = 0x10243C;     // 16, write
inline constexpr uint32_t REG_FRAME_OFFSET = 0x102440;    // 16, write
inline constexpr uint32_t REG_FRAME_VISIBLE = 0x102444;   // 16, write
inline constexpr uint32_t REG_VSYNC_ON = 0x102448;        // 16, write
inline constexpr uint32_t REG_VSYNC_OFF = 0x10244C;       // 16, write
inline constexpr uint32_t REG_LIST_SWAP = 0x102450;       // 8, write LIST_SWAP_FRAME
inline constexpr uint32_t REG_DITHER_ENABLE = 0x10245C;   // 16, write
inline constexpr uint32_t REG_COLOR_SWIZZLE = 0x102460;   // 8, write
inline constexpr uint32_t REG_CLOCK_SPREAD = 0x102464;    // 16, write
inline constexpr uint32_t REG_PCLK_EDGE = 0x102468;       // 8, write
inline constexpr uint32_t REG_PCLK_DIV = 0x10246C;        // 8, write
inline constexpr uint32_t REG_GPIO_DIRECTION = 0x10248C;  // 8, write
inline constexpr uint32_t REG_GPIO_LEVEL = 0x102490;      // 8, write
inline constexpr uint32_t REG_FIFO_READ = 0x1024E4;       // 16, read: coprocessor's FIFO offset
inline constexpr uint32_t REG_FIFO_WRITE = 0x1024E8;      // 16, read and write: host's offset
inline constexpr uint32_t REG_LIST_FILL = 0x1024EC;       // 16, read: display-list bytes built
inline constexpr uint32_t REG_TOUCH_POSITION = 0x102510;  // 32, read: x << 16 | y, 0x8000: none
inline constexpr uint32_t REG_TOUCHED_TAG = 0x102518;     // 8, read: tag under the touch, 0: none

// REG_LIST_SWAP value that shows the list in MEM_DISPLAY_LIST from the next frame on; the chip
// takes a snapshot of the list then, so the memory may be rewritten at once.
inline constexpr uint8_t LIST_SWAP_FRAME = 2;
