// Chip start-up: wait for the chip, program the 480 x 272 panel, show a black list, start the
// pixel clock and take over the chip's command FIFO write offset.
#include "host/chip_start.h"

#include <cstdint>

#include "host/bus.h"
#include "host/panel.h"
#include "host/platform_sleep.h"
#include "host/registers.h"

namespace {

// REG_CHIP_ID reads 0 while the chip boots and this identity once it answers.
constexpr uint8_t CHIP_ID_READY = 0x7C;
// Pixel clock 48 MHz / 5 = 9.6 MHz: with 548 x 292 clocks a frame, 60 frames per second. The
// divisor is 0 until now, which keeps the display off, so the panel starts on the black list.
constexpr uint8_t PIXEL_CLOCK_DIVISOR = 5;

// Three display-list words, least significant byte first: dl_clear_rgb black, dl_clear_buffers
// of colour, stencil and tag, dl_list_end. Kept as bytes: they go out in one memory write.
constexpr uint8_t BLANK_LIST[12] = {0x00, 0x00, 0x00, 0x02, 0x07, 0x00,
                                    0x00, 0x26, 0x00, 0x00, 0x00, 0x00};

struct PanelSetting {
    uint32_t reg;
    uint8_t width_bits;
    uint16_t value;
};

// The panel's timing and wiring: horizontal values in pixel clocks, vertical values in lines;
// 548 x 292 clocks a frame hold the 480 x 272 visible pixels with their sync pulses and porches.
// Written in this order, the visible sizes after the sync and offset values.
constexpr PanelSetting PANEL_SETTINGS[] = {
    {REG_LINE_TOTAL, 16, 548},  // clocks a line, visible or not
    {REG_LINE_OFFSET, 16, 43},  // the first visible pixel's clock
    {REG_HSYNC_ON, 16, 0},      // the line sync pulse: clocks 0..40
    {REG_HSYNC_OFF, 16, 41},
    {REG_FRAME_TOTAL, 16, 292},  // lines a frame
    {REG_FRAME_OFFSET, 16, 12},  // the first visible line
    {REG_VSYNC_ON, 16, 0},       // the frame sync pulse: lines 0..9
    {REG_VSYNC_OFF, 16, 10},
    {REG_COLOR_SWIZZLE, 8, 0},  // colour lines in R, G, B order
    {REG_PCLK_EDGE, 8, 1},      // data change on the clock's falling edge
    {REG_LINE_VISIBLE, 16, PANEL_WIDTH},
    {REG_FRAME_VISIBLE, 16, PANEL_HEIGHT},
    {REG_CLOCK_SPREAD, 16, 1},      // colour lines switch spread out: less noise
    {REG_DITHER_ENABLE, 16, 1},     // dithering on
    {REG_GPIO_DIRECTION, 8, 0xFF},  // every GPIO an output,
    {REG_GPIO_LEVEL, 8, 0xFF},      // all high: the panel enabled
};

// Pauses for the chip's supply and clock to settle; its identity reads 0x7C once it has booted.
constexpr uint32_t POWER_UP_MS = 20;
constexpr uint32_t CLOCK_START_MS = 10;
constexpr uint32_t CHIP_ID_RETRY_MS = 100;

void wait_for_chip() {
    uint8_t id = bus_read8(bus_ctx, REG_CHIP_ID);
    while (id != CHIP_ID_READY) {
        id = bus_read8(bus_ctx, REG_CHIP_ID);
        sleep_ms(CHIP_ID_RETRY_MS);
    }
}

void write_panel_settings() {
    for (const PanelSetting& setting : PANEL_SETTINGS) {
        if (setting.width_bits == 8) {
            bus_write8(bus_ctx, setting.reg, uint8_t(setting.value));
        } else {
            bus_write16(bus_ctx, setting.reg, setting.value);
        }
    }
}

}  // namespace

void write_blank_list() {
    bus_write_bytes(bus_ctx, MEM_DISPLAY_LIST, BLANK_LIST, sizeof BLANK_LIST);
}

void chip_start() {
    sleep_ms(POWER_UP_MS);
    sleep_ms(CLOCK_START_MS);
    wait_for_chip();
    write_panel_settings();
    write_blank_list();
    // Asked for while the display is still off, the swap is taken at the first frame.
    bus_write8(bus_ctx, REG_LIST_SWAP, LIST_SWAP_FRAME);
    bus_write8(bus_ctx, REG_PCLK_DIV, PIXEL_CLOCK_DIVISOR);
    // The host continues from wherever the chip's offset stands, taken as read.
    bus_ctx->write_offset = bus_read16(bus_ctx, REG_FIFO_WRITE);
}
