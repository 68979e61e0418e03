/*
 * Draws the shapes that a ListReplay walk asks for through one Cairo context on a panel-sized
 * image. The context keeps its settings between calls, so each shape sets its own source and
 * starts a new path, while the clip, the round cap and the OVER operator carry over from one shape
 * to the next. end_frame flushes the drawing, after which pixel can read the image's bytes
 * directly.
 */
#include "cairo_replay.h"

#include <numbers>

namespace render_bench {

namespace {

using namespace novixemu;

void set_source(cairo_t* cr, uint32_t rgb, uint32_t alpha) {
    cairo_set_source_rgba(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, alpha / 255.0);
}

}  // namespace

CairoReplay::CairoReplay(const ChipMemory& memory, std::span<const uint32_t> setup)
    : ListReplay(memory, setup),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, PANEL_WIDTH, PANEL_HEIGHT)),
      cr_(cairo_create(surface_)) {
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

// The object owns these handles, the masks from add_mask included. The context holds its own
// reference to the surface.
CairoReplay::~CairoReplay() {
    for (cairo_surface_t* mask : masks_)
        cairo_surface_destroy(mask);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void CairoReplay::begin_frame() {
    // The last frame may have left a smaller clip, and clear paints no further than the clip.
    cairo_reset_clip(cr_);
    clear(ClipRect::panel(), 0);
}

void CairoReplay::end_frame() {
    cairo_surface_flush(surface_);
}

void CairoReplay::set_clip(const ClipRect& clip) {
    // cairo_clip intersects with the clip in force, so without the reset the clip could shrink but
    // not grow.
    cairo_reset_clip(cr_);
    cairo_rectangle(cr_, clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0);
    cairo_clip(cr_);
}

void CairoReplay::clear(const ClipRect&, uint32_t rgb) {
    // The current clip is the clip rectangle already.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    set_source(cr_, rgb, 255);
    cairo_paint(cr_);
    // Left at SOURCE, later translucent shapes would replace what lies under them instead of
    // blending.
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

void CairoReplay::disc(double x, double y, double radius, Colour colour) {
    set_source(cr_, colour.rgb, colour.alpha);
    // With a point left in the path, cairo_arc would first draw a line from it to the arc's start.
    cairo_new_path(cr_);
    cairo_arc(cr_, x, y, radius, 0, 2 * std::numbers::pi);
    cairo_fill(cr_);
}

void CairoReplay::line(double ax, double ay, double bx, double by, double width, Colour colour) {
    set_source(cr_, colour.rgb, colour.alpha);
    cairo_new_path(cr_);
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, ax, ay);
    cairo_line_to(cr_, bx, by);
    cairo_stroke(cr_);
}

void CairoReplay::area_above(double ax, double ay, double bx, double by, Colour colour) {
    set_source(cr_, colour.rgb, colour.alpha);
    cairo_new_path(cr_);
    cairo_move_to(cr_, ax, ay);
    cairo_line_to(cr_, bx, by);
    // The far side at y = -1 lies above the panel, so the top row is covered in full.
    cairo_line_to(cr_, bx, -1);
    cairo_line_to(cr_, ax, -1);
    cairo_close_path(cr_);
    cairo_fill(cr_);
}

void CairoReplay::add_mask(size_t index, const AlphaMask& mask) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, mask.width, mask.height);
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    // Cairo pads its rows, so the stride can exceed the width: an A8 row of 5 pixels takes 8
    // bytes.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x)
            data[y * stride + x] = mask.alpha[size_t(y * mask.width + x)];
    }
    cairo_surface_mark_dirty(surface);
    masks_.resize(index + 1);
    masks_[index] = surface;
}

void CairoReplay::draw_mask(size_t index, double x, double y, Colour colour) {
    set_source(cr_, colour.rgb, colour.alpha);
    cairo_mask_surface(cr_, masks_[index], x, y);
}

uint32_t CairoReplay::pixel(int x, int y) const {
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    // The top byte of an RGB24 word is undefined, hence the mask.
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
}

}  // namespace render_bench
