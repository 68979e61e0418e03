#include "screens/icon_strip.h"

#include "assets/icon_strip.h"
#include "command/command_buffer.h"
#include "command/fifo.h"
#include "command/words.h"
#include "screens/chip_resources.h"
#include "screens/memory_plan.h"

namespace {

// Each icon is a 32 x 32 cell of 16-byte rows, so cell n starts n * 512 bytes into the strip.
constexpr uint32_t ICON_SIZE = 32;
constexpr uint32_t ICON_STRIDE = 16;

}  // namespace

void load_icon_strip() {
    // The stream goes straight into the FIFO: the block write drains after every chunk, so on
    // return the strip is inflated.
    fifo_write_word(bus_ctx, CC_DECOMPRESS);
    fifo_write_word(bus_ctx, ICON_STRIP_ADDR);
    fifo_write_block(bus_ctx, icon_strip_compressed, icon_strip_compressed_size);

    // A list that only clears: it defines both handles over the strip (the chip keeps a
    // handle's definition after the list is gone) and leaves white as the colour in force.
    cmd_put(CC_LIST_START);
    cmd_put(dl_clear_buffers(CLEAR_ALL));
    cmd_put(dl_rgb(WHITE));
    // The digit font's handle, wrapping in both directions, with the draw size left at 0; the
    // gauges screen redefines it before anything draws through it.
    cmd_put(dl_use_bitmap(HANDLE_DIGITS));
    cmd_put(dl_bitmap_addr(ICON_STRIP_ADDR));
    cmd_put(dl_bitmap_shape(FORMAT_4BPP, ICON_STRIDE, ICON_SIZE));
    cmd_put(dl_bitmap_draw_size(false, true, true, 0, 0));
    // The icons' handle: one cell drawn at its own size, nothing beyond it.
    cmd_put(dl_use_bitmap(HANDLE_ICONS));
    cmd_put(dl_bitmap_addr(ICON_STRIP_ADDR));
    cmd_put(dl_bitmap_shape(FORMAT_4BPP, ICON_STRIDE, ICON_SIZE));
    cmd_put(dl_bitmap_draw_size(false, false, false, ICON_SIZE, ICON_SIZE));
    cmd_put(dl_list_end());
    cmd_put(CC_LIST_SWAP);
    cmd_flush();
}
