#include "render/renderer.h"

#include <algorithm>

#include "render/bitmap_sampler.h"
#include "render/blend.h"
#include "render/builtin_fonts.h"
#include "render/coverage.h"
#include "render/coverage_rows.h"
#include "render/display_list_words.h"
#include "render/render_observer.h"

namespace novixemu {

namespace {

class TexelBlender final : public TexelRowSink {
  public:
    TexelBlender(const PixelTarget& target, const Paint& paint) : target_(target), paint_(paint) {}
    void row(const TexelRow& texels) override { blend_texel_row(target_, paint_, texels); }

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

class ObservedTexels final : public TexelRowSink {
  public:
    ObservedTexels(TexelRowSink* blender, RenderObserver& observer)
        : blender_(blender), observer_(observer) {}
    void row(const TexelRow& texels) override {
        observer_.texels(texels, blender_ != nullptr);
        if (blender_)
            blender_->row(texels);
    }

  private:
    TexelRowSink* blender_;
    RenderObserver& observer_;
};

// The interpretation of one list: graphics state, its save stack and the vertex pairing.
class ListInterpreter {
  public:
    ListInterpreter(std::array<BitmapHandle, BITMAP_HANDLE_COUNT>& handles, RenderStats& stats,
                    const ChipMemory& memory, Frame& frame, RenderObserver* observer)
        : handles_(handles),
          stats_(stats),
          memory_(memory),
          target_{frame.rgb.data(), frame.tag.data()},
          observer_(observer) {}

    // False once the list has ended.
    bool execute(uint32_t word);
    // Called once the list has ended: a frame that nothing drew on is still blanked.
    void finish() { prepare_frame(false); }
    RenderState state() const { return {gs_, handles_}; }

  private:
    Paint paint() const { return {gs_.rgb, gs_.alpha, gs_.tag, gs_.tag_mask}; }
    BitmapHandle& current_handle() { return handles_[gs_.handle & 0x1F]; }
    void vertex(FinePoint p, int32_t handle, int32_t cell);
    void draw_bitmap(FinePoint p, uint32_t handle, uint32_t cell);
    // Paints `shape` (called as shape(sink, clip)) in the current paint, showing it to the
    // observer when there is one that wants coverage.
    template <typename Shape>
    void draw_solid(Shape shape);
    void clear(uint32_t word);
    void set_clip_origin(uint32_t word);
    void set_clip_size(uint32_t word);
    // A frame starts black with tag 0; when the first thing a list does is clear colour and tag
    // of the whole panel (as nearly every list does), blanking it first would be wasted.
    void prepare_frame(bool full_clear_follows) {
        if (frame_ready_)
            return;
        frame_ready_ = true;
        if (!full_clear_follows) {
            std::fill(target_.rgb, target_.rgb + PANEL_WIDTH * PANEL_HEIGHT, 0u);
            std::fill(target_.tag, target_.tag + PANEL_WIDTH * PANEL_HEIGHT, uint8_t(0));
        }
    }

    std::array<BitmapHandle, BITMAP_HANDLE_COUNT>& handles_;
    RenderStats& stats_;
    const ChipMemory& memory_;
    PixelTarget target_;
    RenderObserver* observer_;
    GraphicsState gs_;
    std::array<GraphicsState, STATE_STACK_DEPTH> stack_;
    int stack_size_ = 0;
    bool have_pending_ = false;
    FinePoint pending_;
    bool frame_ready_ = false;
};

bool ListInterpreter::execute(uint32_t word) {
    if (is_vertex_cell(word)) {
        vertex({fine_from_pixels(vertex_cell_x(word)), fine_from_pixels(vertex_cell_y(word))},
               int32_t(vertex_cell_handle(word)), int32_t(vertex_cell_cell(word)));
        return true;
    }
    if (is_vertex_fine(word)) {
        vertex({vertex_fine_x_16ths(word), vertex_fine_y_16ths(word)}, -1, -1);
        return true;
    }
    switch (opcode_of(word)) {
        case DL_LIST_END:
            return false;
        case DL_BITMAP_ADDR:
            current_handle().address = word & 0xFFFFF;
            break;
        case DL_CLEAR_RGB:
            gs_.clear_rgb = word & 0xFFFFFF;
            break;
        case DL_SET_TAG:
            gs_.tag = uint8_t(word);
            break;
        case DL_RGB:
            gs_.rgb = word & 0xFFFFFF;
            break;
        case DL_USE_BITMAP:
            gs_.handle = uint8_t(word & 0x1F);
            break;
        case DL_CELL:
            gs_.cell = uint8_t(word & 0x7F);
            break;
        case DL_BITMAP_SHAPE:
            current_handle().set_shape(word);
            break;
        case DL_BITMAP_DRAW_SIZE:
            current_handle().set_draw_size(word);
            break;
        case DL_POINT_RADIUS:
            gs_.point_radius_16ths = radius_16ths(word);
            break;
        case DL_LINE_THICKNESS:
            gs_.line_thickness_16ths = radius_16ths(word);
            break;
        case DL_CLEAR_ALPHA:
            gs_.clear_alpha = uint8_t(word);
            break;
        case DL_ALPHA:
            gs_.alpha = uint8_t(word);
            break;
        case DL_CLEAR_TAG:
            gs_.clear_tag = uint8_t(word);
            break;
        case DL_TAG_MASK:
            gs_.tag_mask = (word & 1) != 0;
            break;
        case DL_XFORM_A:
            gs_.xform.a_q8 = xform_coefficient_q8(word);
            break;
        case DL_XFORM_B:
            gs_.xform.b_q8 = xform_coefficient_q8(word);
            break;
        case DL_XFORM_C:
            gs_.xform.c_256ths = xform_offset_256ths(word);
            break;
        case DL_XFORM_D:
            gs_.xform.d_q8 = xform_coefficient_q8(word);
            break;
        case DL_XFORM_E:
            gs_.xform.e_q8 = xform_coefficient_q8(word);
            break;
        case DL_XFORM_F:
            gs_.xform.f_256ths = xform_offset_256ths(word);
            break;
        case DL_CLIP_ORIGIN:
            set_clip_origin(word);
            break;
        case DL_CLIP_SIZE:
            set_clip_size(word);
            break;
        case DL_BEGIN_PRIMS:
            gs_.primitive = uint8_t(word & 0xF);
            have_pending_ = false;
            break;
        case DL_END_PRIMS:
            gs_.primitive = 0;
            have_pending_ = false;
            break;
        case DL_PUSH_STATE:
            // A save beyond the stack's depth is dropped, as the chip does.
            if (stack_size_ < STATE_STACK_DEPTH)
                stack_[stack_size_++] = gs_;
            break;
        case DL_POP_STATE:
            if (stack_size_ > 0) {
                const GraphicsState& saved = stack_[--stack_size_];
                if (saved.primitive != gs_.primitive)
                    have_pending_ = false;
                gs_ = saved;
            }
            break;
        case DL_CLEAR_BUFFERS:
            clear(word);
            break;
        default:
            if (stats_.unknown_words == 0)
                stats_.first_unknown_word = word;
            ++stats_.unknown_words;
            break;
    }
    return true;
}

void ListInterpreter::set_clip_origin(uint32_t word) {
    gs_.clip_x = int(word >> 9 & 0x1FF);
    gs_.clip_y = int(word & 0x1FF);
    gs_.clip = ClipRect::of(gs_.clip_x, gs_.clip_y, gs_.clip_w, gs_.clip_h);
}

void ListInterpreter::set_clip_size(uint32_t word) {
    gs_.clip_w = int(word >> 10 & 0x3FF);
    gs_.clip_h = int(word & 0x3FF);
    gs_.clip = ClipRect::of(gs_.clip_x, gs_.clip_y, gs_.clip_w, gs_.clip_h);
}

void ListInterpreter::clear(uint32_t word) {
    prepare_frame((word & 5) == 5 && gs_.clip.x0 == 0 && gs_.clip.y0 == 0 &&
                  gs_.clip.x1 == PANEL_WIDTH && gs_.clip.y1 == PANEL_HEIGHT);
    clear_rect(target_, gs_.clip, (word & 4) != 0, gs_.clear_rgb, (word & 1) != 0, gs_.clear_tag);
    if (!observer_ || !observer_->wants_coverage())
        return;
    for (int y = gs_.clip.y0; y < gs_.clip.y1 && gs_.clip.x0 < gs_.clip.x1; ++y)
        observer_->covered(y, gs_.clip.x0, gs_.clip.x1, nullptr, true);
    if (observer_->wants_unclipped(gs_.clip)) {
        for (int y = 0; y < PANEL_HEIGHT; ++y)
            observer_->covered(y, 0, PANEL_WIDTH, nullptr, false);
    }
}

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

void ListInterpreter::draw_bitmap(FinePoint p, uint32_t handle, uint32_t cell) {
    const BitmapHandle& h = handles_[handle];
    TexelBlender blender(target_, paint());
    if (!observer_) {
        sample_bitmap(memory_, h, cell, p, gs_.xform, gs_.clip, blender);
        return;
    }
    const GraphicsRange read = bitmap_cell_bytes(h, cell);
    observer_->reading(handle, cell, read.address, read.bytes);
    if (!observer_->wants_coverage()) {
        sample_bitmap(memory_, h, cell, p, gs_.xform, gs_.clip, blender);
        return;
    }
    ObservedTexels observed(&blender, *observer_);
    sample_bitmap(memory_, h, cell, p, gs_.xform, gs_.clip, observed);
    if (observer_->wants_unclipped(gs_.clip)) {
        ObservedTexels unclipped(nullptr, *observer_);
        sample_bitmap(memory_, h, cell, p, gs_.xform, ClipRect::panel(), unclipped);
    }
}

void ListInterpreter::vertex(FinePoint p, int32_t handle, int32_t cell) {
    prepare_frame(false);
    const int32_t radius = gs_.point_radius_16ths, thickness = gs_.line_thickness_16ths;
    switch (gs_.primitive) {
        case PRIM_BITMAPS:
            draw_bitmap(p, handle >= 0 ? uint32_t(handle) : gs_.handle,
                        cell >= 0 ? uint32_t(cell) : gs_.cell);
            return;
        case PRIM_POINTS:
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
    switch (gs_.primitive) {
        case PRIM_LINES:
            draw_solid([&](auto& sink, const ClipRect& clip) {
                coverage_rows::capsule(a, p, thickness, clip, sink);
            });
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
            pending_ = p;
            break;
        case PRIM_EDGE_ABOVE:
            draw_solid([&](auto& sink, const ClipRect& clip) {
                cover_edge_above(a, p, clip, sink);
            });
            pending_ = p;
            break;
    }
}

}  // namespace

struct Renderer::State {
    RenderStats stats;
    std::array<BitmapHandle, BITMAP_HANDLE_COUNT> handles;
};

Renderer::Renderer() : state_(new State) {}
Renderer::~Renderer() {
    delete state_;
}

void Renderer::reset() {
    state_->stats = {};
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
    ListInterpreter interpreter(state_->handles, state_->stats, memory, frame, observer);
    const size_t n = std::min<size_t>(list.size(), DISPLAY_LIST_WORDS);
    if (observer) {
        for (size_t i = 0; i < n; ++i) {
            observer->word_begins(uint32_t(i), list[i]);
            const bool goes_on = interpreter.execute(list[i]);
            observer->word_ends(uint32_t(i), interpreter.state());
            if (!goes_on)
                break;
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            if (!interpreter.execute(list[i]))
                break;
        }
    }
    interpreter.finish();
    ++state_->stats.frames;
}

void blank_outside_visible(Frame& frame, uint32_t visible_width, uint32_t visible_height) {
    const uint32_t w = std::min<uint32_t>(visible_width, PANEL_WIDTH);
    const uint32_t h = std::min<uint32_t>(visible_height, PANEL_HEIGHT);
    if (w == uint32_t(PANEL_WIDTH) && h == uint32_t(PANEL_HEIGHT))
        return;
    for (uint32_t y = 0; y < uint32_t(PANEL_HEIGHT); ++y) {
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
    return state_->handles[handle & 0x1F];
}

const std::array<BitmapHandle, BITMAP_HANDLE_COUNT>& Renderer::bitmap_handles() const {
    return state_->handles;
}

void Renderer::set_bitmap_handles(const std::array<BitmapHandle, BITMAP_HANDLE_COUNT>& handles) {
    state_->handles = handles;
}

}  // namespace novixemu
