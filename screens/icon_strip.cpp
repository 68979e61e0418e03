#include "screens/icon_strip.h"

#include "assets/icon_strip.h"
#include "command/command_buffer.h"
#include "command/fifo.h"
#include "command/words.h"
#include "screens/memory_plan.h"

namespace {

constexpr uint32_t ICON_HANDLE = 14;
// Defined over the strip as well; the gauges screen redefines it for the digit font before
// anything draws through it.
constexpr uint32_t SPARE_HANDLE = 13;
constexpr uint32_t FORMAT_4BPP = 2;
constexpr uint32_t ICON_STRIDE = 16;  // bytes per 32-pixel row
constexpr uint32_t ICON_HEIGHT = 32;  // lines per cell, so cell n starts n * 512 bytes in

}  // namespace

void load_icon_strip() {
    // The stream goes straight into the FIFO: the block write drains after every chunk, so on
    // return the strip is inflated.
    fifo_write_word(bus_ctx, CC_DECOMPRESS);
    fifo_write_word(bus_ctx, ICON_STRIP_ADDR);
    fifo_write_block(bus_ctx, icon_strip_compressed, icon_strip_compressed_size);

    cmd_put(CC_LIST_START);
    cmd_put(dl_clear_buffers(7));
    cmd_put(dl_rgb(0xFFFFFF));
    cmd_put(dl_use_bitmap(SPARE_HANDLE));
    cmd_put(dl_bitmap_addr(ICON_STRIP_ADDR));
    cmd_put(dl_bitmap_shape(FORMAT_4BPP, ICON_STRIDE, ICON_HEIGHT));
    cmd_put(dl_bitmap_draw_size(false, true, true, 0, 0));
    cmd_put(dl_use_bitmap(ICON_HANDLE));
    cmd_put(dl_bitmap_addr(ICON_STRIP_ADDR));
    cmd_put(dl_bitmap_shape(FORMAT_4BPP, ICON_STRIDE, ICON_HEIGHT));
    cmd_put(dl_bitmap_draw_size(false, false, false, 32, 32));
    cmd_put(dl_list_end());
    cmd_put(CC_LIST_SWAP);
    cmd_flush();
}
