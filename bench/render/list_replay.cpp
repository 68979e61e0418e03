/*
 * Walks the words of a display list and turns them into calls that a derived class carries out
 * with its drawing library. execute decodes one word into state_ or handles_, and vertex turns a
 * position into a bitmap, disc, line or area. state_ starts afresh with each draw, while handles_
 * and the cached masks last from frame to frame, so what the setup words did to the handles stays
 * in force.
 */
#include "list_replay.h"

#include "render/builtin_fonts.h"
#include "render/display_list_words.h"

namespace render_bench {

using namespace novixemu;

ListReplay::ListReplay(const ChipMemory& memory, std::span<const uint32_t> setup)
    : memory_(memory) {
    for (const BuiltinFont& f : builtin_fonts()) {
        BitmapHandle& h = handles_[f.font];
        h.address = f.glyph_pointer & 0xFFFFF;
        h.format = FORMAT_L4;
        h.stride_bytes = f.stride_bytes;
        h.layout_height = f.cell_height;
        h.draw_width = f.cell_width;
        h.draw_height = f.cell_height;
    }
    for (uint32_t w : setup) {
        if (w == 0)
            break;
        // Not drawing matters here: the derived object does not exist yet while this constructor
        // runs, so its drawing methods cannot be called. The words still change the handles, on
        // top of the built-in fonts set above.
        execute(w, false);
    }
}

// The alphas are read once per cell, as a text renderer rasterises a glyph once into its cache.
size_t ListReplay::mask_for(uint32_t handle, uint32_t cell) {
    const BitmapHandle& h = handles_[handle];
    // Width and height take the low 20 bits, ten each, so both must stay under 1024; 16 by 25
    // gives 16409 there. One address drawn at two sizes thus gets two masks. A mask found here is
    // not read again, so its bitmap bytes must not change between draws.
    const uint64_t key = uint64_t(h.cell_address(cell)) << 20 | h.draw_width << 10 | h.draw_height;
    auto it = masks_.find(key);
    if (it != masks_.end())
        return it->second;
    AlphaMask mask;
    mask.width = int(h.draw_width);
    mask.height = int(h.draw_height);
    mask.alpha.assign(size_t(mask.width * mask.height), 0);
    const uint32_t base = h.cell_address(cell);
    // Pixels beyond the layout's height or the stride stay 0, transparent, instead of picking up
    // bytes of the next row or cell.
    for (int y = 0; y < mask.height && y < int(h.layout_height); ++y) {
        for (int x = 0; x < mask.width && x < int(h.stride_bytes * 2); ++x) {
            const uint8_t byte =
                memory_.graphics_byte(base + uint32_t(y) * h.stride_bytes + uint32_t(x / 2));
            // The left pixel of a pair is in the high four bits, and 17 stretches 0..15 to 0..255:
            // byte 0x8F gives 136, then 255.
            mask.alpha[size_t(y * mask.width + x)] =
                uint8_t(((x & 1) ? byte & 15 : byte >> 4) * 17);
        }
    }
    // The size before the insertion is the next free index, so the derived class sees 0, 1, 2 and
    // so on without gaps.
    const size_t index = masks_.size();
    add_mask(index, mask);
    masks_[key] = index;
    return index;
}

void ListReplay::draw(std::span<const uint32_t> list) {
    state_ = {};
    saved_.clear();
    have_pending_ = false;
    begin_frame();
    for (uint32_t w : list) {
        // A zero word ends the list, whatever follows it.
        if (w == 0)
            break;
        execute(w, true);
    }
    end_frame();
}

void ListReplay::clip_changed() {
    set_clip(ClipRect::of(state_.clip_x, state_.clip_y, state_.clip_w, state_.clip_h));
}

void ListReplay::vertex(uint32_t word) {
    double x, y;
    uint32_t handle = state_.handle, cell = state_.cell;
    // This form carries its own handle and cell; the fine form takes them from the state and
    // counts in sixteenths, so 168 is 10.5 pixels.
    if (is_vertex_cell(word)) {
        x = vertex_cell_x(word);
        y = vertex_cell_y(word);
        handle = vertex_cell_handle(word);
        cell = vertex_cell_cell(word);
    } else {
        x = vertex_fine_x_16ths(word) / 16.0;
        y = vertex_fine_y_16ths(word) / 16.0;
    }
    switch (state_.primitive) {
        case PRIM_BITMAPS:
            draw_mask(mask_for(handle, cell), x, y, colour());
            return;
        case PRIM_POINTS:
            disc(x, y, state_.radius / 16.0, colour());
            return;
        case PRIM_LINES:
        case PRIM_EDGE_ABOVE:
            if (!have_pending_) {
                pending_x_ = x;
                pending_y_ = y;
                have_pending_ = true;
                return;
            }
            if (state_.primitive == PRIM_LINES) {
                line(pending_x_, pending_y_, x, y, 2 * state_.thickness / 16.0, colour());
                have_pending_ = false;
            } else {
                area_above(pending_x_, pending_y_, x, y, colour());
                pending_x_ = x;
                pending_y_ = y;
            }
            return;
    }
}

void ListReplay::execute(uint32_t word, bool draw) {
    if (is_vertex_cell(word) || is_vertex_fine(word)) {
        if (draw)
            vertex(word);
        return;
    }
    BitmapHandle& h = handles_[state_.handle & 31];
    switch (opcode_of(word)) {
        case DL_BITMAP_ADDR:
            h.address = word & 0xFFFFF;
            break;
        case DL_BITMAP_SHAPE:
            h.set_shape(word);
            break;
        case DL_BITMAP_DRAW_SIZE:
            h.set_draw_size(word);
            break;
        case DL_USE_BITMAP:
            state_.handle = word & 31;
            break;
        case DL_CELL:
            state_.cell = word & 127;
            break;
        case DL_CLEAR_RGB:
            state_.clear_rgb = word & 0xFFFFFF;
            break;
        case DL_RGB:
            state_.rgb = word & 0xFFFFFF;
            break;
        case DL_ALPHA:
            state_.alpha = word & 0xFF;
            break;
        case DL_LINE_THICKNESS:
            state_.thickness = word & 0x1FFF;
            break;
        case DL_POINT_RADIUS:
            state_.radius = word & 0x1FFF;
            break;
        case DL_BEGIN_PRIMS:
            state_.primitive = word & 15;
            // A vertex left over from the previous primitive must not join up with the first one
            // of this.
            have_pending_ = false;
            break;
        case DL_CLIP_ORIGIN:
            // Nine bits each: 51250 is x = 100, y = 50. The size below has ten bits a side.
            state_.clip_x = int(word >> 9 & 0x1FF);
            state_.clip_y = int(word & 0x1FF);
            if (draw)
                clip_changed();
            break;
        case DL_CLIP_SIZE:
            state_.clip_w = int(word >> 10 & 0x3FF);
            state_.clip_h = int(word & 0x3FF);
            if (draw)
                clip_changed();
            break;
        case DL_PUSH_STATE:
            saved_.push_back(state_);
            break;
        case DL_POP_STATE:
            // The restored state brings its own clip, which the library must be told of. A pop
            // with nothing saved changes nothing.
            if (!saved_.empty()) {
                state_ = saved_.back();
                saved_.pop_back();
                if (draw)
                    clip_changed();
            }
            break;
        case DL_CLEAR_BUFFERS:
            // Of the word's bits, 4 alone has an effect here, and the clear stays within the
            // current clip.
            if (draw && (word & 4) != 0)
                clear(ClipRect::of(state_.clip_x, state_.clip_y, state_.clip_w, state_.clip_h),
                      state_.clear_rgb);
            break;
        default:
            break;
    }
}

}  // namespace render_bench
