/*
 * Replays the list while watching one pixel, and records each word that reached it, would have
 * reached it but for the clip, or changed its colour or tag. The observer samples the frame before
 * and after each word, so it must watch the same frame the replay draws into. Coverage and texel
 * callbacks in between say how the word met the pixel, and word_ends turns those facts into an
 * outcome for the colour and another for the tag.
 */
#include "inspect/pixel_history.h"

namespace novixemu::inspect {
namespace {

class PixelObserver final : public RenderObserver {
  public:
    PixelObserver(int x, int y, const Frame& frame, PixelHistory& history)
        : x_(x),
          y_(y),
          at_(size_t(y) * PANEL_WIDTH + size_t(x)),
          frame_(frame),
          history_(history) {}

    void word_begins(uint32_t index, uint32_t word) override {
        event_ = PixelEvent{};
        event_.word_index = index;
        event_.word = word;
        event_.before = frame_.rgb[at_];
        event_.tag_before = frame_.tag[at_];
        // These are per word; left over, they would credit this word with the previous one's
        // coverage.
        drawn_ = unclipped_ = false;
        unclipped_coverage_ = 0;
    }
    void word_ends(uint32_t /*index*/, const RenderState& after) override {
        event_.after = frame_.rgb[at_];
        event_.tag_after = frame_.tag[at_];
        event_.state = after.graphics;
        // Keeps a word that altered the pixel even if no callback reported it as covered.
        const bool changed = event_.after != event_.before || event_.tag_after != event_.tag_before;
        // Clipped needs coverage above 0 from an undrawn report and no drawn one, so a shape that
        // misses the pixel is not listed as clipped.
        const bool clipped = !drawn_ && unclipped_ && unclipped_coverage_ > 0;
        if (!drawn_ && !clipped && !changed)
            return;
        event_.clipped = clipped;
        // Both outcomes read the event's after values, state and clipped flag, so those must be
        // filled in first.
        event_.outcome = outcome();
        event_.tag = tag_outcome();
        history_.events.push_back(event_);
    }
    bool wants_coverage() const override { return true; }
    bool wants_unclipped(const ClipRect& clip) const override {
        // Undrawn coverage matters just when the pixel lies outside the clip rectangle, so it is
        // not asked for otherwise.
        return x_ < clip.x0 || x_ >= clip.x1 || y_ < clip.y0 || y_ >= clip.y1;
    }
    void covered(int y, int x_begin, int x_end, const Coverage8* coverage, bool drawn) override {
        if (y != y_ || x_ < x_begin || x_ >= x_end)
            return;
        // Null coverage means the whole span is fully covered. Otherwise the array starts at
        // x_begin, so a span from 100 holds pixel 103 at entry 3.
        const uint8_t c = coverage ? coverage[x_ - x_begin] : COVERAGE_FULL;
        note(c, drawn);
    }
    void texels(const TexelRow& row, bool drawn) override {
        if (row.y != y_ || x_ < row.x_begin || x_ >= row.x_end)
            return;
        event_.bitmap = true;
        // A row without colours is recorded as white; its alpha still serves as the coverage.
        event_.texel_rgb = row.rgb ? row.rgb[x_ - row.x_begin] : 0xFFFFFF;
        note(row.alpha[x_ - row.x_begin], drawn);
    }

  private:
    void note(uint8_t c, bool drawn) {
        // Drawn and undrawn coverage are kept apart, and a later report of the same kind replaces
        // the earlier one within a word.
        if (drawn) {
            drawn_ = true;
            event_.coverage = c;
        } else {
            unclipped_ = true;
            unclipped_coverage_ = c;
        }
    }
    PixelOutcome outcome() const {
        // The tests run from the most direct cause to the least, and the first match wins.
        // SameColour is what remains once zero coverage, zero alpha and a blend weight of 0 are
        // ruled out.
        if (event_.clipped)
            return PixelOutcome::Clipped;
        if (event_.after != event_.before)
            return PixelOutcome::Changed;
        if (event_.coverage == 0)
            return event_.bitmap ? PixelOutcome::TransparentTexel : PixelOutcome::ZeroCoverage;
        if (event_.state.alpha == 0)
            return PixelOutcome::AlphaZero;
        // The blend's weight (blend.h) rounds to nothing, or moves no channel.
        if (mul255(event_.state.alpha, event_.coverage) == 0)
            return PixelOutcome::RoundsToNothing;
        return PixelOutcome::SameColour;
    }
    TagOutcome tag_outcome() const {
        // With no drawn coverage, the mask and the coverage threshold say nothing, so a change in
        // the tag buffer is the sole evidence.
        if (!drawn_ || event_.clipped)
            return event_.tag_after != event_.tag_before ? TagOutcome::Written
                                                         : TagOutcome::NotWritten;
        if (event_.tag_after != event_.tag_before)
            return TagOutcome::Written;
        if (!event_.state.tag_mask)
            return TagOutcome::Masked;
        if (event_.coverage < COVERAGE_HALF)
            return TagOutcome::UnderHalf;
        // Reached when the tag is unchanged but neither the mask nor the coverage held it back:
        // drawing tag 5 over tag 5 counts as written.
        return TagOutcome::Written;
    }

    const int x_, y_;
    const size_t at_;
    const Frame& frame_;
    PixelHistory& history_;
    PixelEvent event_;
    bool drawn_ = false, unclipped_ = false;
    uint8_t unclipped_coverage_ = 0;
};

}  // namespace

bool pixel_history(const Replay& replay, int x, int y, Frame& scratch, PixelHistory& history) {
    // Cleared before the range check, so a false return leaves an empty history and not an earlier
    // pixel's.
    history = PixelHistory{};
    if (x < 0 || x >= PANEL_WIDTH || y < 0 || y >= PANEL_HEIGHT)
        return false;
    history.x = x;
    history.y = y;
    PixelObserver observer(x, y, scratch, history);
    replay.draw(scratch, &observer);
    const size_t at = size_t(y) * PANEL_WIDTH + size_t(x);
    history.final_rgb = scratch.rgb[at];
    history.final_tag = scratch.tag[at];
    for (size_t i = 0; i < history.events.size(); ++i) {
        // The last match wins, and the result is an index into events, not a word index. With
        // outcomes Changed, Clipped, Changed, SameColour it is 2. A word that altered just the tag
        // does not count, and with no Changed event the field keeps its default.
        if (history.events[i].outcome == PixelOutcome::Changed)
            history.last_writer = int(i);
    }
    return true;
}

const char* describe_outcome(PixelOutcome outcome) {
    switch (outcome) {
        case PixelOutcome::Changed:
            return "changed";
        case PixelOutcome::Clipped:
            return "clipped: the shape covers it, the clip rectangle keeps it off";
        case PixelOutcome::ZeroCoverage:
            return "zero coverage: the pixel's centre lies outside the shape";
        case PixelOutcome::TransparentTexel:
            return "transparent texel: the bitmap's texel there has alpha 0";
        case PixelOutcome::AlphaZero:
            return "alpha 0: drawn fully transparent";
        case PixelOutcome::RoundsToNothing:
            return "alpha x coverage rounds to 0";
        case PixelOutcome::SameColour:
            return "unchanged: drawn with the colour it already had";
    }
    // Reached just for a value outside the enumerators handled above, so the caller gets an empty
    // string, never null.
    return "";
}

const char* describe_tag_outcome(TagOutcome outcome) {
    switch (outcome) {
        case TagOutcome::Written:
            return "tag written";
        case TagOutcome::Masked:
            return "tag masked (dl_tag_mask 0)";
        case TagOutcome::UnderHalf:
            return "tag not written: coverage under one half";
        case TagOutcome::NotWritten:
            return "tag not written";
    }
    return "";
}

}  // namespace novixemu::inspect
