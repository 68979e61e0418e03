/*
 * Replays display lists through Cairo, word by word, onto an RGB24 surface of the panel's size.
 * The constructor fills the bitmap handles from the built-in fonts and then from the setup words.
 * Each draw() starts from a fresh graphics state and a black picture, but handle changes carry
 * over from list to list. Vertices become masks, arcs, strokes or fills according to the current
 * primitive, and pixel() reads the result back. In setup and lists alike, a zero word ends the
 * run.
 */
#include "cairo_replay.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "render/builtin_fonts.h"
#include "render/display_list_words.h"

namespace render_bench {

namespace {

using namespace novixemu;

void set_source(cairo_t* cr, uint32_t rgb, uint32_t alpha) {
    cairo_set_source_rgba(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, alpha / 255.0);
}

}  // namespace

// Cairo can only shrink a clip by intersecting it, so the old one is reset first; otherwise a
// later, larger rectangle would have no effect.
void CairoReplay::apply_clip(cairo_t* cr) {
    cairo_reset_clip(cr);
    cairo_rectangle(cr, state.clip_x, state.clip_y, state.clip_w, state.clip_h);
    cairo_clip(cr);
}

// cr_ is created from surface_, so the class must declare surface_ first.
CairoReplay::CairoReplay(const ChipMemory& memory, std::span<const uint32_t> setup)
    : memory_(memory),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, PANEL_WIDTH, PANEL_HEIGHT)),
      cr_(cairo_create(surface_)) {
    // Fonts go in before the setup words run, so setup can redefine a font's handle.
    for (const BuiltinFont& f : builtin_fonts()) {
        BitmapHandle& h = handles_[f.font];
        h.address = f.glyph_pointer & 0xFFFFF;
        h.format = FORMAT_L4;
        h.stride_bytes = f.stride_bytes;
        h.layout_height = f.cell_height;
        h.draw_width = f.cell_width;
        h.draw_height = f.cell_height;
    }
    state = {};
    for (uint32_t w : setup) {
        if (w == 0)
            break;
        // Without drawing, vertices and clears are skipped; what lasts is the handle settings, as
        // draw() resets the state.
        execute(w, false);
    }
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

CairoReplay::~CairoReplay() {
    for (auto& [key, mask] : masks_)
        cairo_surface_destroy(mask);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// Returns the cell's alpha mask, built from chip memory on the first request for its key and
// reused afterwards. The cache keeps ownership until the destructor, so callers must not destroy
// it. Width and height must each stay below 1024 to keep their 10-bit fields of the key apart.
cairo_surface_t* CairoReplay::mask_for(uint32_t handle, uint32_t cell) {
    const BitmapHandle& h = handles_[handle];
    const uint64_t key = uint64_t(h.cell_address(cell)) << 20 | h.draw_width << 10 | h.draw_height;
    auto it = masks_.find(key);
    if (it != masks_.end())
        return it->second;
    const int w = int(h.draw_width), ht = int(h.draw_height);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, ht);
    cairo_surface_flush(mask);
    uint8_t* data = cairo_image_surface_get_data(mask);
    // Cairo pads rows to its own alignment, so the stride can exceed the width.
    const int stride = cairo_image_surface_get_stride(mask);
    const uint32_t base = h.cell_address(cell);
    for (int y = 0; y < ht; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t a = 0;
            // A draw size larger than the stored layout leaves the extra pixels transparent.
            if (x < int(h.stride_bytes * 2) && y < int(h.layout_height)) {
                const uint8_t byte =
                    memory_.graphics_byte(base + uint32_t(y) * h.stride_bytes + uint32_t(x / 2));
                // The high nibble is the left pixel, and 17 stretches 0..15 to 0..255: byte 0xF8
                // gives 255, then 136.
                a = uint8_t(((x & 1) ? byte & 15 : byte >> 4) * 17);
            }
            data[y * stride + x] = a;
        }
    }
    cairo_surface_mark_dirty(mask);
    masks_[key] = mask;
    return mask;
}

void CairoReplay::draw(std::span<const uint32_t> list) {
    state = {};
    saved.clear();
    have_pending = false;
    // The previous list's clip would otherwise confine the black fill.
    cairo_reset_clip(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    for (uint32_t w : list) {
        if (w == 0)
            break;
        execute(w, true);
    }
    // Finishes pending drawing before pixel() reads the surface's memory directly.
    cairo_surface_flush(surface_);
}

void CairoReplay::execute(uint32_t word, bool draw) {
    cairo_t* cr = cr_;
    if (is_vertex_cell(word) || is_vertex_fine(word)) {
        if (!draw)
            return;
        double x, y;
        // A cell vertex brings its own handle and cell; a fine vertex uses those in the state.
        uint32_t handle = state.handle, cell = state.cell;
        if (is_vertex_cell(word)) {
            x = vertex_cell_x(word);
            y = vertex_cell_y(word);
            handle = vertex_cell_handle(word);
            cell = vertex_cell_cell(word);
        } else {
            x = vertex_fine_x_16ths(word) / 16.0;
            y = vertex_fine_y_16ths(word) / 16.0;
        }
        switch (state.primitive) {
            case PRIM_BITMAPS:
                set_source(cr, state.rgb, state.alpha);
                cairo_mask_surface(cr, mask_for(handle, cell), x, y);
                return;
            case PRIM_POINTS:
                set_source(cr, state.rgb, state.alpha);
                cairo_new_path(cr);
                cairo_arc(cr, x, y, state.radius / 16.0, 0, 2 * std::numbers::pi);
                cairo_fill(cr);
                return;
            case PRIM_LINES:
            case PRIM_EDGE_ABOVE:
                // The first vertex only waits here, as a line or edge needs two points.
                if (!have_pending) {
                    pending_x = x;
                    pending_y = y;
                    have_pending = true;
                    return;
                }
                set_source(cr, state.rgb, state.alpha);
                cairo_new_path(cr);
                if (state.primitive == PRIM_LINES) {
                    cairo_set_line_width(cr, 2 * state.thickness / 16.0);
                    cairo_move_to(cr, pending_x, pending_y);
                    cairo_line_to(cr, x, y);
                    cairo_stroke(cr);
                    // Lines take vertices in separate pairs, while an edge keeps its last point as
                    // the start of the next segment.
                    have_pending = false;
                } else {
                    cairo_move_to(cr, pending_x, pending_y);
                    cairo_line_to(cr, x, y);
                    // Closes the shape one pixel above the panel, so the fill covers the top row
                    // completely.
                    cairo_line_to(cr, x, -1);
                    cairo_line_to(cr, pending_x, -1);
                    cairo_close_path(cr);
                    cairo_fill(cr);
                    pending_x = x;
                    pending_y = y;
                }
                return;
        }
        return;
    }
    BitmapHandle& h = handles_[state.handle & 31];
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
            state.handle = word & 31;
            break;
        case DL_CELL:
            state.cell = word & 127;
            break;
        case DL_CLEAR_RGB:
            state.clear_rgb = word & 0xFFFFFF;
            break;
        case DL_RGB:
            state.rgb = word & 0xFFFFFF;
            break;
        case DL_ALPHA:
            state.alpha = word & 0xFF;
            break;
        case DL_LINE_THICKNESS:
            state.thickness = word & 0x1FFF;
            break;
        case DL_POINT_RADIUS:
            state.radius = word & 0x1FFF;
            break;
        case DL_BEGIN_PRIMS:
            state.primitive = word & 15;
            // An unpaired vertex must not join the next primitive.
            have_pending = false;
            break;
        case DL_CLIP_ORIGIN:
            // X sits above nine bits of y: low bits 51220 give x 100 and y 20.
            state.clip_x = int(word >> 9 & 0x1FF);
            state.clip_y = int(word & 0x1FF);
            if (draw)
                apply_clip(cr);
            break;
        case DL_CLIP_SIZE:
            state.clip_w = int(word >> 10 & 0x3FF);
            state.clip_h = int(word & 0x3FF);
            if (draw)
                apply_clip(cr);
            break;
        case DL_PUSH_STATE:
            saved.push_back(state);
            break;
        case DL_POP_STATE:
            if (!saved.empty()) {
                state = saved.back();
                saved.pop_back();
                // Cairo's clip is not part of the saved state, so it has to be set again from the
                // restored rectangle.
                if (draw)
                    apply_clip(cr);
            }
            break;
        case DL_CLEAR_BUFFERS:
            // Only bit 2 of the word paints, and the paint stays within the current clip.
            if (draw && (word & 4) != 0) {
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                set_source(cr, state.clear_rgb, 255);
                cairo_paint(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            }
            break;
        default:
            break;
    }
}

// Returns 0xRRGGBB, masking off the unused top byte. The coordinates are not checked and must lie
// within the panel.
uint32_t CairoReplay::pixel(int x, int y) {
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
}

}  // namespace render_bench
