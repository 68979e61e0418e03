// The interpretation of one display list: the graphics state, its save stack and the pairing of
// vertices, and one handler per word of display_list_table.h, which dispatches to them.
//
// Contract
// - Lives for one render_frame() (renderer.h) on the display thread. execute() takes the list's
//   words in order until ended(); finish() then blanks a frame that nothing drew on.
// - Drawing lands in `target` (the frame's colour and tag buffers); bitmaps and fonts are read
//   from `memory`; bitmap handle definitions, the decoded text cells (text_cells.h) and the
//   counters are the renderer's, and outlive the list.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "memory/chip_memory.h"
#include "render/blend.h"
#include "render/display_list_table.h"
#include "render/graphics_state.h"
#include "render/pending_clears.h"
#include "render/text_cells.h"

namespace novixemu {

struct RenderStats;
class RenderObserver;
struct RenderState;

class ListInterpreter {
  public:
    // `observer` may be null (render_observer.h). Only the panel rows `rows` (y0..y1, the whole
    // width) are drawn: every clip is cut to them, so those rows come out exactly as a whole
    // frame's and nothing outside them is written.
    ListInterpreter(std::array<BitmapHandle, BITMAP_HANDLE_COUNT>& handles, TextCells& text_cells,
                    RenderStats& stats, const ChipMemory& memory, const PixelTarget& target,
                    RenderObserver* observer, const ClipRect& rows = ClipRect::panel())
        : handles_(handles),
          text_cells_(text_cells),
          stats_(stats),
          memory_(memory),
          target_(target),
          observer_(observer),
          rows_{0, rows.y0, PANEL_WIDTH, rows.y1},
          clears_(target) {
        gs_.clip = rows_;
        // A frame starts black with tag 0.
        hold_clear(rows_, 0, 0);
    }

    void execute(uint32_t word) { (this->*LIST_WORD_BY_TOP_BYTE[word >> 24]->run)(word); }
    // dl_list_end has been executed.
    bool ended() const { return ended_; }
    // Called once the list has ended: clears still held back are written.
    void finish() { clears_.write_all(); }
    // The state as the words so far have left it, for an observer.
    RenderState state() const;

  private:
    friend struct DisplayListTable;  // names the handlers below in its rows

    // The handlers of display_list_table.cpp's rows.
    void list_end(uint32_t word);
    void bitmap_addr(uint32_t word);
    void clear_rgb(uint32_t word);
    void set_tag(uint32_t word);
    void rgb(uint32_t word);
    void use_bitmap(uint32_t word);
    void cell(uint32_t word);
    void bitmap_shape(uint32_t word);
    void bitmap_draw_size(uint32_t word);
    void point_radius(uint32_t word);
    void line_thickness(uint32_t word);
    void clear_alpha(uint32_t word);
    void alpha(uint32_t word);
    void clear_tag(uint32_t word);
    void tag_mask(uint32_t word);
    void xform_a(uint32_t word);
    void xform_b(uint32_t word);
    void xform_c(uint32_t word);
    void xform_d(uint32_t word);
    void xform_e(uint32_t word);
    void xform_f(uint32_t word);
    void clip_origin(uint32_t word);
    void clip_size(uint32_t word);
    void begin_prims(uint32_t word);
    void end_prims(uint32_t word);
    void push_state(uint32_t word);
    void pop_state(uint32_t word);
    void clear_buffers(uint32_t word);
    void vertex_cell(uint32_t word);
    void vertex_fine(uint32_t word);
    void unknown_word(uint32_t word);

    Paint paint() const { return {gs_.rgb, gs_.alpha, gs_.tag, gs_.tag_mask}; }
    BitmapHandle& current_handle() { return handles_[gs_.handle & 0x1F]; }
    void vertex(FinePoint p, int32_t handle, int32_t cell);
    void draw_bitmap(FinePoint p, uint32_t handle, uint32_t cell);
    // Paints `shape` (called as shape(sink, clip)) in the current paint, showing it to the
    // observer when there is one that wants coverage.
    template <typename Shape>
    void draw_solid(Shape shape);
    // An edge-above pair over a clear still held back (a translucent sheet over the screen):
    // its fully covered part changes the held clear, and only its other rows are drawn. False
    // where that does not apply; nothing is drawn then.
    bool edge_over_held_clear(FinePoint a, FinePoint b);
    // A clear of colour and tag, held back (pending_clears.h) unless an observer looks at the
    // frame word by word.
    void hold_clear(const ClipRect& rect, uint32_t rgb, uint8_t tag);
    // The clip the words gave, within the rows drawn.
    ClipRect within_rows(const ClipRect& clip) const {
        return {clip.x0, std::max(clip.y0, rows_.y0), clip.x1, std::min(clip.y1, rows_.y1)};
    }
    // Writes the clears held back inside the clip, before anything is drawn there.
    void write_clears_in_clip() {
        if (!clip_written_) {
            clears_.write(gs_.clip);
            clip_written_ = true;
        }
    }

    std::array<BitmapHandle, BITMAP_HANDLE_COUNT>& handles_;
    TextCells& text_cells_;
    RenderStats& stats_;
    const ChipMemory& memory_;
    PixelTarget target_;
    RenderObserver* observer_;
    ClipRect rows_;
    GraphicsState gs_;
    std::array<GraphicsState, STATE_STACK_DEPTH> stack_;
    int stack_size_ = 0;
    bool have_pending_ = false;
    FinePoint pending_;
    PendingClears clears_;
    // No clear is held back inside gs_.clip.
    bool clip_written_ = false;
    bool ended_ = false;
};

}  // namespace novixemu
