#include "render/renderer.h"

#include <algorithm>

#include "render/bitmap_sampler.h"
#include "render/blend.h"
#include "render/builtin_fonts.h"
#include "render/coverage.h"
#include "render/coverage_rows.h"
#include "render/display_list_words.h"

namespace novixemu {

namespace {

class TexelBlender final : public TexelRowSink {
  public:
    TexelBlender(const PixelTarget& target, const Paint& paint) : target_(target), paint_(paint) {}
    void row(const TexelRow& texels) override { blend_texel_row(target_, paint_, texels); }
    void rows(std::span<const TexelRow> texels) override {
        blend_texel_rows(target_, paint_, texels);
    }

  private:
    PixelTarget target_;
    Paint paint_;
};

// The interpretation of one list: graphics state, its save stack and the vertex pairing.
class ListInterpreter {
  public:
    ListInterpreter(std::array<BitmapHandle, BITMAP_HANDLE_COUNT>& handles, TextCells& text_cells,
                    RenderStats& stats, const ChipMemory& memory, Frame& frame)
        : handles_(handles),
          text_cells_(text_cells),
          stats_(stats),
          memory_(memory),
          target_{frame.rgb.data(), frame.tag.data()} {}

    // False once the list has ended.
    bool execute(uint32_t word);
    // Called once the list has ended: a frame that nothing drew on is still blanked.
    void finish() { prepare_frame(false); }

  private:
    Paint paint() const { return {gs_.rgb, gs_.alpha, gs_.tag, gs_.tag_mask}; }
    BitmapHandle& current_handle() { return handles_[gs_.handle & 0x1F]; }
    void vertex(FinePoint p, int32_t handle, int32_t cell);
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
    TextCells& text_cells_;
    RenderStats& stats_;
    const ChipMemory& memory_;
    PixelTarget target_;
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
            prepare_frame((word & 5) == 5 && gs_.clip.x0 == 0 && gs_.clip.y0 == 0 &&
                          gs_.clip.x1 == PANEL_WIDTH && gs_.clip.y1 == PANEL_HEIGHT);
            clear_rect(target_, gs_.clip, (word & 4) != 0, gs_.clear_rgb, (word & 1) != 0,
                       gs_.clear_tag);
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

void ListInterpreter::vertex(FinePoint p, int32_t handle, int32_t cell) {
    prepare_frame(false);
    switch (gs_.primitive) {
        case PRIM_BITMAPS: {
            const uint32_t h = handle >= 0 ? uint32_t(handle) : gs_.handle;
            const uint32_t n = cell >= 0 ? uint32_t(cell) : gs_.cell;
            TexelBlender blender(target_, paint());
            sample_bitmap(memory_, handles_[h], n, p, gs_.xform, gs_.clip, blender, &text_cells_);
            return;
        }
        case PRIM_POINTS: {
            SolidPainter painter(target_, paint());
            coverage_rows::disc(p, gs_.point_radius_16ths, gs_.clip, painter);
            return;
        }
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
    SolidPainter painter(target_, paint());
    switch (gs_.primitive) {
        case PRIM_LINES:
            coverage_rows::capsule(pending_, p, gs_.line_thickness_16ths, gs_.clip, painter);
            have_pending_ = false;
            break;
        case PRIM_RECTANGLES:
            cover_rounded_rect(pending_, p, gs_.line_thickness_16ths, gs_.clip, painter);
            have_pending_ = false;
            break;
        case PRIM_LINE_STRIP:
            coverage_rows::capsule(pending_, p, gs_.line_thickness_16ths, gs_.clip, painter);
            pending_ = p;
            break;
        case PRIM_EDGE_ABOVE:
            cover_edge_above(pending_, p, gs_.clip, painter);
            pending_ = p;
            break;
    }
}

}  // namespace

struct Renderer::State {
    RenderStats stats;
    std::array<BitmapHandle, BITMAP_HANDLE_COUNT> handles;
    // Glyphs decoded in earlier frames, checked against chip memory at every use.
    TextCells text_cells;
};

Renderer::Renderer() : state_(new State) {}
Renderer::~Renderer() {
    delete state_;
}

void Renderer::reset() {
    state_->stats = {};
    state_->text_cells.reset();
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

void Renderer::render_frame(std::span<const uint32_t> list, const ChipMemory& memory,
                            Frame& frame) {
    ListInterpreter interpreter(state_->handles, state_->text_cells, state_->stats, memory, frame);
    const size_t n = std::min<size_t>(list.size(), DISPLAY_LIST_WORDS);
    for (size_t i = 0; i < n; ++i) {
        if (!interpreter.execute(list[i]))
            break;
    }
    interpreter.finish();
    ++state_->stats.frames;
}

const RenderStats& Renderer::stats() const {
    return state_->stats;
}

const BitmapHandle& Renderer::bitmap_handle(uint32_t handle) const {
    return state_->handles[handle & 0x1F];
}

}  // namespace novixemu
