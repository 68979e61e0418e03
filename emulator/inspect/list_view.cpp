/*
 * Replays a capture's list with an observer that turns each executed word into a record, then
 * links the records to their origins and groups them by primitive. For each word the observer
 * starts a record in word_begins, gathers painted pixels and any bitmap read from the callbacks in
 * between, and stores it in word_ends. Grouping has to wait until the replay is done, because it
 * looks ahead for the next primitive and joins the boxes of the finished records.
 */
#include "inspect/list_view.h"

#include <cstdio>

#include "render/display_list_table.h"

namespace novixemu::inspect {
namespace {

class ListObserver final : public RenderObserver {
  public:
    explicit ListObserver(ListView& view) : view_(view) {}

    void word_begins(uint32_t index, uint32_t word) override {
        current_ = WordView{};
        current_.index = index;
        current_.word = word;
        current_.text = describe_display_list_word(word);
        // Without this, a read reported for one word would also be attached to the words after it.
        pending_read_.reset();
    }
    void word_ends(uint32_t /*index*/, const RenderState& after) override {
        current_.state = after.graphics;
        current_.handle = after.handles[after.graphics.handle & 0x1F];
        if (pending_read_) {
            // The read is reported without its handle's definition, which is filled in here from
            // the state after the word. The mask keeps the index within 0 to 31.
            pending_read_->definition = after.handles[pending_read_->handle & 0x1F];
            current_.read = pending_read_;
        }
        view_.words.push_back(std::move(current_));
    }
    void reading(uint32_t handle, uint32_t cell, uint32_t address, uint32_t bytes) override {
        // A later read in the same word replaces the earlier one, so a record holds at most one.
        pending_read_ = BitmapRead{handle, cell, {}, address, bytes};
    }
    bool wants_coverage() const override { return true; }
    void covered(int y, int x_begin, int x_end, const Coverage8* coverage, bool drawn) override {
        if (!drawn)
            return;
        for (int x = x_begin; x < x_end; ++x) {
            // Null coverage stands for a fully covered span, so the whole run is added as one box
            // one row high and the loop ends on its first pass.
            if (coverage == nullptr) {
                current_.drawn.add(PixelBox{x_begin, y, x_end, y + 1});
                return;
            }
            if (coverage[x - x_begin] != 0)
                current_.drawn.add(x, y);
        }
    }
    void texels(const TexelRow& row, bool drawn) override {
        if (!drawn)
            return;
        for (int x = row.x_begin; x < row.x_end; ++x) {
            if (row.alpha[x - row.x_begin] != 0)
                current_.drawn.add(x, row.y);
        }
    }

  private:
    ListView& view_;
    WordView current_;
    std::optional<BitmapRead> pending_read_;
};

bool is_vertex(uint32_t word) {
    return is_vertex_cell(word) || is_vertex_fine(word);
}

bool begins_primitive(uint32_t word) {
    // Vertex words are ruled out first, so that their bits are never taken for an opcode.
    return !is_vertex(word) && opcode_of(word) == DL_BEGIN_PRIMS;
}

// Groups by dl_begin_prims; the state words after a primitive's last vertex (its dl_end_prims,
// a new clip, a clear) are a group of their own, as are those before the first primitive.
void group_words(ListView& view) {
    std::vector<WordView>& words = view.words;
    size_t i = 0;
    // Take the words colour, begin, vertex, vertex, end, colour, begin, vertex, numbered 0 to 7.
    // The groups come out as 0-0, 1-3, 4-5 and 6-7. Each pass takes at least one word, so the loop
    // always ends.
    while (i < words.size()) {
        size_t end = i + 1;
        if (begins_primitive(words[i].word)) {
            while (end < words.size() && !begins_primitive(words[end].word))
                ++end;
            // Starting at the begin word leaves a primitive without vertices as a group of one;
            // the words after it go to the next group.
            size_t last_vertex = i;
            for (size_t k = i; k < end; ++k) {
                if (is_vertex(words[k].word))
                    last_vertex = k;
            }
            end = last_vertex + 1;
        } else {
            while (end < words.size() && !begins_primitive(words[end].word))
                ++end;
        }
        PrimitiveGroup g{uint32_t(i),
                         uint32_t(end - 1),
                         begins_primitive(words[i].word) ? words[i].state.primitive : uint8_t(0),
                         {}};
        for (size_t k = i; k < end; ++k) {
            g.drawn.add(words[k].drawn);
            // The group is pushed after this loop, so the current size is the index it will get.
            words[k].group = uint32_t(view.groups.size());
        }
        view.groups.push_back(g);
        i = end;
    }
}

}  // namespace

ListView view_list(const Replay& replay, Frame& scratch) {
    ListView view;
    ListObserver observer(view);
    replay.draw(scratch, &observer);
    const ListOrigins& origins = replay.capture().frame.origins;
    for (WordView& w : view.words) {
        // Words beyond the origin table, or all of them when it is empty, keep NO_ORIGIN.
        if (w.index < origins.word_origin.size())
            w.origin = origins.word_origin[w.index];
    }
    group_words(view);
    return view;
}

std::string describe_state(const GraphicsState& s, const BitmapHandle* h) {
    char text[400];
    // The line value is divided by 8 and the radius by 16, so 24 prints as a width of 3 px but a
    // radius of 1.5 px. The clip's half-open corners are printed as a position and a size.
    int n = std::snprintf(text, sizeof text,
                          "colour 0x%06X alpha %u, line width %.4g px, point radius %.4g px, clip "
                          "%d,%d %dx%d, tag %u%s",
                          s.rgb, s.alpha, s.line_thickness_16ths / 8.0, s.point_radius_16ths / 16.0,
                          s.clip.x0, s.clip.y0, s.clip.x1 - s.clip.x0, s.clip.y1 - s.clip.y0, s.tag,
                          s.tag_mask ? "" : " (tag mask off)");
    // snprintf returns the length the full text would need, so this check keeps the append inside
    // the buffer and skips it after an error or a cut.
    if (h && n > 0 && size_t(n) < sizeof text) {
        std::snprintf(text + n, sizeof text - size_t(n),
                      ", handle %u (%s at 0x%05X, stride %u, %u lines, draws %ux%u%s%s%s)",
                      s.handle, bitmap_format_name(h->format), h->address, h->stride_bytes,
                      h->layout_height, h->draw_width, h->draw_height,
                      h->filter_bilinear ? ", bilinear" : "", h->wrap_x ? ", wraps x" : "",
                      h->wrap_y ? ", wraps y" : "");
    }
    return text;
}

}  // namespace novixemu::inspect
