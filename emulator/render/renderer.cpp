/*
 * Turns a display list into pixels and tags. render() builds a ListInterpreter for the one list
 * over the renderer's lasting state and feeds it words: most handlers only change the graphics
 * state, while vertices and clears draw with whatever state is current. Full clears are held back,
 * so drawing code must first flush those under its clip, and finish() flushes the rest. With an
 * observer nothing is held back, and spans and texel rows pass through wrappers that report them
 * before painting.
 */
#include "render/renderer.h"

#include <algorithm>

#include "render/bitmap_sampler.h"
#include "render/blend.h"
#include "render/builtin_fonts.h"
#include "render/coverage.h"
#include "render/coverage_rows.h"
#include "render/display_list_words.h"
#include "render/list_interpreter.h"
#include "render/render_observer.h"
#include "render/text_blend.h"

namespace novixemu {

namespace {

// Blends sampled texels into the target with a paint copied at construction, so one blender serves
// a single draw and does not follow later changes of the graphics state.
class TexelBlender final : public TexelRowSink {
  public:
    TexelBlender(const PixelTarget& target, const Paint& paint) : target_(target), paint_(paint) {}
    void row(const TexelRow& texels) override { blend_texel_row(target_, paint_, texels); }
    void rows(std::span<const TexelRow> texels) override {
        blend_texel_rows(target_, paint_, texels);
    }
    bool takes_packed_text() const override { return true; }
    void text_cell(TextCell& cell, const CellPlacement& at) override {
        blend_text_cell(target_, paint_, cell, at);
    }

  private:
    PixelTarget target_;
    Paint paint_;
};

// With an observer that wants coverage: each span goes to it, then on to the painter. The
// painter's own template paths (rows of four, prefetches) are not offered, so every span arrives
// whole.
template <typename Painter>
class ObservedSpans final : public CoverageSink {
  public:
    ObservedSpans(Painter& painter, RenderObserver& observer)
        : painter_(painter), observer_(observer) {}
    void span(int y, int x_begin, int x_end, const Coverage8* coverage) override {
        observer_.covered(y, x_begin, x_end, coverage, true);
        painter_.span(y, x_begin, x_end, coverage);
    }

  private:
    Painter& painter_;
    RenderObserver& observer_;
};

// A shape walked over the whole panel for the observer only: nothing is painted.
class UnclippedSpans final : public CoverageSink {
  public:
    explicit UnclippedSpans(RenderObserver& observer) : observer_(observer) {}
    void span(int y, int x_begin, int x_end, const Coverage8* coverage) override {
        observer_.covered(y, x_begin, x_end, coverage, false);
    }

  private:
    RenderObserver& observer_;
};

// Texel rows to the observer, then on to the blender; with no blender, for the observer only.
class ObservedTexels final : public TexelRowSink {
  public:
    ObservedTexels(TexelRowSink* blender, RenderObserver& observer)
        : blender_(blender), observer_(observer) {}
    void row(const TexelRow& texels) override {
        // The `drawn` flag follows from the blender: null means the walk over the whole panel,
        // which must not touch the target.
        observer_.texels(texels, blender_ != nullptr);
        if (blender_)
            blender_->row(texels);
    }

  private:
    TexelRowSink* blender_;
    RenderObserver& observer_;
};

}  // namespace

// The result refers to the live graphics state and handles, so the next word changes what it
// shows; an observer that needs a state later has to copy it.
RenderState ListInterpreter::state() const {
    return {gs_, handles_};
}

// Also called by the constructor for the black start of the frame. With an observer the clear goes
// straight to the buffers, so clears_ stays empty and the later flushes find nothing to write.
void ListInterpreter::hold_clear(const ClipRect& rect, uint32_t rgb, uint8_t tag) {
    // The new clear may lie inside the current clip, so an earlier flush of that clip no longer
    // counts.
    clip_written_ = false;
    if (observer_) {
        clear_rect(target_, rect, true, rgb, true, tag);
        return;
    }
    clears_.clear(rect, rgb, tag);
}

void ListInterpreter::list_end(uint32_t) {
    ended_ = true;
}

void ListInterpreter::bitmap_addr(uint32_t word) {
    // This changes the renderer's handle table, not gs_: pop_state() does not undo it and later
    // lists still see it. The handle changed is the one use_bitmap() chose last.
    current_handle().address = list_field::BITMAP_ADDRESS.of(word);
}

void ListInterpreter::clear_rgb(uint32_t word) {
    gs_.clear_rgb = list_field::COLOUR.of(word);
}

void ListInterpreter::set_tag(uint32_t word) {
    gs_.tag = uint8_t(list_field::TAG.of(word));
}

void ListInterpreter::rgb(uint32_t word) {
    gs_.rgb = list_field::COLOUR.of(word);
}

void ListInterpreter::use_bitmap(uint32_t word) {
    gs_.handle = uint8_t(list_field::HANDLE.of(word));
}

void ListInterpreter::cell(uint32_t word) {
    gs_.cell = uint8_t(list_field::CELL.of(word));
}

void ListInterpreter::bitmap_shape(uint32_t word) {
    current_handle().set_shape(word);
}

void ListInterpreter::bitmap_draw_size(uint32_t word) {
    current_handle().set_draw_size(word);
}

void ListInterpreter::point_radius(uint32_t word) {
    gs_.point_radius_16ths = radius_16ths(word);
}

void ListInterpreter::line_thickness(uint32_t word) {
    gs_.line_thickness_16ths = radius_16ths(word);
}

void ListInterpreter::clear_alpha(uint32_t word) {
    gs_.clear_alpha = uint8_t(list_field::ALPHA.of(word));
}

void ListInterpreter::alpha(uint32_t word) {
    gs_.alpha = uint8_t(list_field::ALPHA.of(word));
}

void ListInterpreter::clear_tag(uint32_t word) {
    gs_.clear_tag = uint8_t(list_field::TAG.of(word));
}

void ListInterpreter::tag_mask(uint32_t word) {
    gs_.tag_mask = list_field::ONE_BIT.of(word) != 0;
}

void ListInterpreter::xform_a(uint32_t word) {
    gs_.xform.a_q8 = xform_coefficient_q8(word);
}

void ListInterpreter::xform_b(uint32_t word) {
    gs_.xform.b_q8 = xform_coefficient_q8(word);
}

void ListInterpreter::xform_c(uint32_t word) {
    gs_.xform.c_256ths = xform_offset_256ths(word);
}

void ListInterpreter::xform_d(uint32_t word) {
    gs_.xform.d_q8 = xform_coefficient_q8(word);
}

void ListInterpreter::xform_e(uint32_t word) {
    gs_.xform.e_q8 = xform_coefficient_q8(word);
}

void ListInterpreter::xform_f(uint32_t word) {
    gs_.xform.f_256ths = xform_offset_256ths(word);
}

// The raw origin and size are kept apart from the cut clip, so either word can come first and each
// rebuilds the clip from uncut values. When only rows 136..272 are drawn, an origin y of 100 with
// height 100 gives rows 136..200.
void ListInterpreter::clip_origin(uint32_t word) {
    gs_.clip_x = int(list_field::CLIP_X.of(word));
    gs_.clip_y = int(list_field::CLIP_Y.of(word));
    gs_.clip = within_rows(ClipRect::of(gs_.clip_x, gs_.clip_y, gs_.clip_w, gs_.clip_h));
    // Held clears may lie in the new clip even if the old one was flushed.
    clip_written_ = false;
}

void ListInterpreter::clip_size(uint32_t word) {
    gs_.clip_w = int(list_field::CLIP_WIDTH.of(word));
    gs_.clip_h = int(list_field::CLIP_HEIGHT.of(word));
    gs_.clip = within_rows(ClipRect::of(gs_.clip_x, gs_.clip_y, gs_.clip_w, gs_.clip_h));
    clip_written_ = false;
}

void ListInterpreter::begin_prims(uint32_t word) {
    gs_.primitive = uint8_t(list_field::PRIMITIVE.of(word));
    have_pending_ = false;
}

void ListInterpreter::end_prims(uint32_t) {
    // With primitive 0 set and the waiting vertex dropped, a later begin_prims() cannot pair with
    // a vertex from before it.
    gs_.primitive = 0;
    have_pending_ = false;
}

void ListInterpreter::push_state(uint32_t) {
    // A save beyond the stack's depth is dropped, as the chip does.
    if (stack_size_ < STATE_STACK_DEPTH)
        stack_[stack_size_++] = gs_;
}

// Restores the newest save; with an empty stack the word does nothing. The waiting vertex is not
// part of the saved state, so it survives a pop that keeps the same primitive and is dropped when
// the primitive changes, as it would otherwise pair up under another shape.
void ListInterpreter::pop_state(uint32_t) {
    if (stack_size_ > 0) {
        const GraphicsState& saved = stack_[--stack_size_];
        if (saved.primitive != gs_.primitive)
            have_pending_ = false;
        gs_ = saved;
        clip_written_ = false;
    }
}

void ListInterpreter::clear_buffers(uint32_t word) {
    const bool colour = list_field::CLEAR_COLOUR.of(word) != 0;
    const bool tag = list_field::CLEAR_TAG.of(word) != 0;
    if (colour && tag) {
        hold_clear(gs_.clip, gs_.clear_rgb, gs_.clear_tag);
    } else {
        // A clear of colour alone or tag alone changes only half of each pixel. The held clears
        // must reach the buffers first, or their later write would overwrite the half cleared
        // here.
        write_clears_in_clip();
        clear_rect(target_, gs_.clip, colour, gs_.clear_rgb, tag, gs_.clear_tag);
    }
    if (!observer_ || !observer_->wants_coverage())
        return;
    // The x test keeps a clip without width from reporting empty spans. Null coverage stands for
    // full coverage.
    for (int y = gs_.clip.y0; y < gs_.clip.y1 && gs_.clip.x0 < gs_.clip.x1; ++y)
        observer_->covered(y, gs_.clip.x0, gs_.clip.x1, nullptr, true);
    if (observer_->wants_unclipped(gs_.clip)) {
        for (int y = 0; y < PANEL_HEIGHT; ++y)
            observer_->covered(y, 0, PANEL_WIDTH, nullptr, false);
    }
}

void ListInterpreter::vertex_cell(uint32_t word) {
    vertex({fine_from_pixels(vertex_cell_x(word)), fine_from_pixels(vertex_cell_y(word))},
           int32_t(vertex_cell_handle(word)), int32_t(vertex_cell_cell(word)));
}

void ListInterpreter::vertex_fine(uint32_t word) {
    // -1 marks a vertex that carries no bitmap choice of its own; vertex() then takes the handle
    // and cell from the graphics state.
    vertex({vertex_fine_x_16ths(word), vertex_fine_y_16ths(word)}, -1, -1);
}

void ListInterpreter::unknown_word(uint32_t word) {
    // The counters last across lists, so this keeps the first unknown word since reset(), not the
    // first of each list.
    if (stats_.unknown_words == 0)
        stats_.first_unknown_word = word;
    ++stats_.unknown_words;
}

// The shape may be walked twice, once clipped and painted and once over the whole panel for the
// observer, so the callable must give the same spans each time and keep no state between calls. It
// takes the sink as a template argument because the sink is a different type in each case.
template <typename Shape>
void ListInterpreter::draw_solid(Shape shape) {
    SolidPainter painter(target_, paint());
    if (!observer_ || !observer_->wants_coverage()) {
        shape(painter, gs_.clip);
        return;
    }
    ObservedSpans<SolidPainter> observed(painter, *observer_);
    shape(observed, gs_.clip);
    if (observer_->wants_unclipped(gs_.clip)) {
        UnclippedSpans unclipped(*observer_);
        shape(unclipped, ClipRect::panel());
    }
}

// Samples one cell at p with the current transform, paint and clip. The caller must have flushed
// the held clears under the clip already, since blending reads what the buffers hold there.
void ListInterpreter::draw_bitmap(FinePoint p, uint32_t handle, uint32_t cell) {
    const BitmapHandle& h = handles_[handle];
    TexelBlender blender(target_, paint());
    if (!observer_) {
        sample_bitmap(memory_, h, cell, p, gs_.xform, gs_.clip, blender, &text_cells_);
        return;
    }
    const GraphicsRange read = bitmap_cell_bytes(h, cell);
    // Reported before sampling, whether or not the clip leaves anything to draw, so that the
    // observer can supply the bytes in time.
    observer_->reading(handle, cell, read.address, read.bytes);
    if (!observer_->wants_coverage()) {
        sample_bitmap(memory_, h, cell, p, gs_.xform, gs_.clip, blender, &text_cells_);
        return;
    }
    ObservedTexels observed(&blender, *observer_);
    // The decoded text cells are not passed here: the observer has to receive texel rows, which
    // the plain path may bypass.
    sample_bitmap(memory_, h, cell, p, gs_.xform, gs_.clip, observed);
    if (observer_->wants_unclipped(gs_.clip)) {
        ObservedTexels unclipped(nullptr, *observer_);
        sample_bitmap(memory_, h, cell, p, gs_.xform, ClipRect::panel(), unclipped);
    }
}

// Splits the shape in two. The fully covered interior only recolours the held clear, so those
// pixels are still written once; the remaining rows are flushed and drawn normally. clip_written_
// stays false because the interior is still held back.
bool ListInterpreter::edge_over_held_clear(FinePoint a, FinePoint b) {
    if (observer_)
        return false;
    const ClipRect interior = edge_above_interior(a, b, gs_.clip);
    // Fails when the interior is empty or no single held rectangle contains it. Nothing has
    // changed by then, so the caller can draw the whole pair the usual way.
    if (!clears_.paint_over(interior, paint()))
        return false;
    // The rows below the covered part, exactly as the whole pair would have drawn them.
    const ClipRect below = {gs_.clip.x0, interior.y1, gs_.clip.x1, gs_.clip.y1};
    clears_.write(below);
    SolidPainter painter(target_, paint());
    cover_edge_above(a, b, below, painter);
    return true;
}

// Points and bitmaps draw at once; the other primitives need two vertices, the first waiting in
// pending_. For vertices A, B, C, D, lines and rectangles draw AB and CD, while strips and edges
// draw AB, BC and CD. A last vertex without a partner draws nothing, and a primitive outside the
// cases below ignores its vertices.
void ListInterpreter::vertex(FinePoint p, int32_t handle, int32_t cell) {
    const int32_t radius = gs_.point_radius_16ths, thickness = gs_.line_thickness_16ths;
    switch (gs_.primitive) {
        case PRIM_BITMAPS:
            write_clears_in_clip();
            draw_bitmap(p, handle >= 0 ? uint32_t(handle) : gs_.handle,
                        cell >= 0 ? uint32_t(cell) : gs_.cell);
            return;
        case PRIM_POINTS:
            write_clears_in_clip();
            draw_solid([&](auto& sink, const ClipRect& clip) {
                coverage_rows::disc(p, radius, clip, sink);
            });
            return;
        case PRIM_LINES:
        case PRIM_RECTANGLES:
        case PRIM_LINE_STRIP:
        case PRIM_EDGE_ABOVE:
            break;
        default:
            return;
    }
    if (!have_pending_) {
        pending_ = p;
        have_pending_ = true;
        return;
    }
    const FinePoint a = pending_;
    // Tried before write_clears_in_clip(), which would flush the very clear this path wants to
    // recolour.
    if (gs_.primitive == PRIM_EDGE_ABOVE && edge_over_held_clear(a, p)) {
        pending_ = p;
        return;
    }
    write_clears_in_clip();
    switch (gs_.primitive) {
        case PRIM_LINES:
            draw_solid([&](auto& sink, const ClipRect& clip) {
                coverage_rows::capsule(a, p, thickness, clip, sink);
            });
            // The pair is used up, so the next vertex starts a new one.
            have_pending_ = false;
            break;
        case PRIM_RECTANGLES:
            draw_solid([&](auto& sink, const ClipRect& clip) {
                cover_rounded_rect(a, p, thickness, clip, sink);
            });
            have_pending_ = false;
            break;
        case PRIM_LINE_STRIP:
            draw_solid([&](auto& sink, const ClipRect& clip) {
                coverage_rows::capsule(a, p, thickness, clip, sink);
            });
            // The end of this segment stays waiting as the start of the next, and have_pending_
            // remains true.
            pending_ = p;
            break;
        case PRIM_EDGE_ABOVE:
            draw_solid(
                [&](auto& sink, const ClipRect& clip) { cover_edge_above(a, p, clip, sink); });
            pending_ = p;
            break;
    }
}

// What survives from one list to the next. Each interpreter works on references to it, so it must
// outlive the interpreter and not be used by two lists at once.
struct Renderer::State {
    RenderStats stats;
    std::array<BitmapHandle, BITMAP_HANDLE_COUNT> handles;
    // Glyphs decoded in earlier frames, checked against chip memory at every use.
    TextCells text_cells;
};

// Construction does not call reset(), so the built-in fonts' handles are not defined until reset()
// runs or a set of handles is given.
Renderer::Renderer() : state_(new State) {}
Renderer::~Renderer() {
    delete state_;
}

void Renderer::reset() {
    state_->stats = {};
    state_->text_cells.reset();
    // All handles are cleared before the fonts are set, so a font's handle keeps no field from an
    // earlier definition.
    state_->handles.fill(BitmapHandle{});
    for (const BuiltinFont& font : builtin_fonts()) {
        BitmapHandle& h = state_->handles[font.font];
        h.address = font.glyph_pointer & GRAPHICS_ADDRESS_MASK;
        h.format = BitmapFormat(font.format);
        h.stride_bytes = font.stride_bytes;
        h.layout_height = font.cell_height;
        h.draw_width = font.cell_width;
        h.draw_height = font.cell_height;
    }
}

void Renderer::render_frame(std::span<const uint32_t> list, const ChipMemory& memory, Frame& frame,
                            RenderObserver* observer) {
    render(list, memory, frame, observer, ClipRect::panel());
}

void Renderer::render_rows(std::span<const uint32_t> list, const ChipMemory& memory, Frame& frame,
                           int first_row, int end_row) {
    // end_row is exclusive: rows 136 to 272 become a rectangle of height 136. No observer is
    // passed, so clears are held back here too.
    render(list, memory, frame, nullptr,
           ClipRect::of(0, first_row, PANEL_WIDTH, end_row - first_row));
}

void Renderer::render(std::span<const uint32_t> list, const ChipMemory& memory, Frame& frame,
                      RenderObserver* observer, const ClipRect& rows) {
    ListInterpreter interpreter(state_->handles, state_->text_cells, state_->stats, memory,
                                {frame.rgb.data(), frame.tag.data()}, observer, rows);
    // Words beyond the display list's size are ignored, which also ends a list that has no end
    // word.
    const size_t n = std::min<size_t>(list.size(), DISPLAY_LIST_WORDS);
    if (observer) {
        // The end test comes before each word, so the end word itself still gets its word_ends()
        // call.
        for (size_t i = 0; i < n && !interpreter.ended(); ++i) {
            observer->word_begins(uint32_t(i), list[i]);
            interpreter.execute(list[i]);
            observer->word_ends(uint32_t(i), interpreter.state());
        }
    } else {
        for (size_t i = 0; i < n && !interpreter.ended(); ++i)
            interpreter.execute(list[i]);
    }
    // Needed even for an empty list: the frame's black start is itself a held clear and would be
    // lost with the interpreter.
    interpreter.finish();
    // Rows drawn through render_rows() count as a frame too, so two renderers sharing one frame
    // each add one.
    ++state_->stats.frames;
}

void blank_outside_visible(Frame& frame, uint32_t visible_width, uint32_t visible_height) {
    const uint32_t w = std::min<uint32_t>(visible_width, PANEL_WIDTH);
    const uint32_t h = std::min<uint32_t>(visible_height, PANEL_HEIGHT);
    if (w == uint32_t(PANEL_WIDTH) && h == uint32_t(PANEL_HEIGHT))
        return;
    for (uint32_t y = 0; y < uint32_t(PANEL_HEIGHT); ++y) {
        // For a visible size of 400 x 240, rows 0..239 are blanked from x = 400 and rows 240..271
        // from x = 0.
        const uint32_t from = y < h ? w : 0;
        std::fill(frame.rgb.begin() + y * PANEL_WIDTH + from,
                  frame.rgb.begin() + (y + 1) * PANEL_WIDTH, 0u);
        std::fill(frame.tag.begin() + y * PANEL_WIDTH + from,
                  frame.tag.begin() + (y + 1) * PANEL_WIDTH, uint8_t(0));
    }
}

const RenderStats& Renderer::stats() const {
    return state_->stats;
}

const BitmapHandle& Renderer::bitmap_handle(uint32_t handle) const {
    // The mask keeps the index inside the 32 handles, so 33 reads handle 1.
    return state_->handles[handle & 0x1F];
}

const std::array<BitmapHandle, BITMAP_HANDLE_COUNT>& Renderer::bitmap_handles() const {
    // A live reference that later lists and reset() change; copy it to keep the definitions of one
    // moment.
    return state_->handles;
}

void Renderer::set_bitmap_handles(const std::array<BitmapHandle, BITMAP_HANDLE_COUNT>& handles) {
    state_->handles = handles;
}

}  // namespace novixemu
