/*
 * Holds one frozen frame and turns questions about it into lines of text over the panel. toggle()
 * only asks the run to freeze; the inspection starts when open() gets a capture the inspector
 * accepts, and lasts as long as frame_ is set. Meanwhile step() and pointer_at() change the
 * selected word or the pixel and call show(), which rebuilds the lines and redraws the image.
 * toggle() and run_status() end it by dropping frame and image together.
 */
#include "frontends/window/window_inspection.h"

#include <algorithm>
#include <cstdio>

#include "frontends/window/overlay_font.h"

namespace novixemu {
namespace {

constexpr uint32_t BACKGROUND = 0xD0000000;
constexpr uint32_t TEXT = 0xFFFFFFFF;
constexpr uint32_t TITLE = 0xFFFFE060;
constexpr int MARGIN = 2;
constexpr int LINE_HEIGHT = GLYPH_HEIGHT + 2;
constexpr size_t LINE_CHARACTERS = (WINDOW_PANEL_WIDTH - 2 * MARGIN) / GLYPH_ADVANCE;

// `text` cut at spaces into lines the panel's width holds; the lines after the first indented.
void wrap(std::vector<std::string>& lines, const std::string& text) {
    std::string rest = text;
    bool first = true;
    while (!rest.empty()) {
        const size_t room = first ? LINE_CHARACTERS : LINE_CHARACTERS - 2;
        size_t cut = rest.size();
        if (cut > room) {
            // The search starts at index room, so a space just past a full line still counts: with
            // room 10, "abcdefghij kl" is cut at 10 and keeps its first word whole. A word too
            // long for the line is split at room.
            cut = rest.rfind(' ', room);
            if (cut == std::string::npos || cut == 0)
                cut = room;
        }
        lines.push_back((first ? "" : "  ") + rest.substr(0, cut));
        // The space at the cut goes too, since the line break replaces it. cut is at least 1, so
        // every pass shortens rest and the loop ends.
        rest.erase(0, std::min(rest.size(), cut + (cut < rest.size() && rest[cut] == ' ')));
        first = false;
    }
}

std::string word_line(const InspectedWord& w) {
    return "word " + std::to_string(w.index) + " " + w.text;
}

}  // namespace

void WindowInspection::toggle(RunControls& controls) {
    if (active()) {
        frame_.reset();
        image_ = {};
        controls.toggle_pause();
        return;
    }
    if (!inspector_) {
        std::fprintf(stderr, "novixemu: inspect: this window has no inspector\n");
        return;
    }
    controls.freeze_for_inspection();
}

void WindowInspection::open(const uint8_t* capture, size_t size) {
    if (!inspector_)
        return;
    char error[200] = {};
    frame_.reset(inspector_->open(capture, size, error, sizeof error));
    if (!frame_) {
        std::fprintf(stderr, "novixemu: inspect: %s\n", error);
        return;
    }
    // A new frame starts unstepped and with nothing said, so a word with the same number as before
    // is written to stderr again. pointer_ is kept, and show() reports on the pixel it last held.
    selected_ = -1;
    said_writer_.reset();
    said_word_.clear();
    std::fprintf(stderr, "novixemu: inspect: frame %u, %u words\n", frame_->frame_number(),
                 frame_->word_count());
    show();
}

// Catches a run that goes on by a way other than toggle(), which has already dropped the frame
// itself.
void WindowInspection::run_status(const RunStatus& status) {
    if (active() && !status.paused) {
        frame_.reset();
        image_ = {};
    }
}

void WindowInspection::step(int direction) {
    if (!active() || frame_->word_count() == 0)
        return;
    const int32_t last = int32_t(frame_->word_count()) - 1;
    // From the whole frame, forward starts at word 0 and back at the last; after that the ends
    // hold. With 10 words, -1 gives 9, another -1 gives 8, and +1 at 9 stays at 9.
    selected_ = selected_ < 0 ? (direction > 0 ? 0 : last)
                              : std::clamp(selected_ + direction, int32_t(0), last);
    // panel_after() gets a bare pointer, so the buffer must have room for a whole panel before the
    // call.
    stepped_.resize(size_t(WINDOW_PANEL_WIDTH) * WINDOW_PANEL_HEIGHT);
    frame_->panel_after(uint32_t(selected_), stepped_.data());
    show();
}

void WindowInspection::pointer_at(std::optional<PanelPoint> pixel) {
    if (!active())
        return;
    // The same pixel, or still none, would give the same lines, so the redraw is skipped.
    if (pixel.has_value() == pointer_.has_value() &&
        (!pixel || (pixel->x == pointer_->x && pixel->y == pointer_->y)))
        return;
    pointer_ = pixel;
    show();
}

// The pointer leads into stepped_, whose pixels the next step() replaces.
const uint32_t* WindowInspection::stepped_picture() const {
    return active() && selected_ >= 0 ? stepped_.data() : nullptr;
}

void WindowInspection::say(std::string& last, const std::string& line) {
    if (line == last)
        return;
    last = line;
    std::fprintf(stderr, "novixemu: inspect: %s\n", line.c_str());
}

// Needs frame_ set: step() and pointer_at() check active() first, and open() calls this only after
// success.
void WindowInspection::show() {
    std::vector<std::string> lines;
    lines.push_back("INSPECT: FRAME " + std::to_string(frame_->frame_number()) + ", " +
                    std::to_string(frame_->word_count()) +
                    " WORDS.  , AND . STEP THROUGH THE LIST, I GOES ON");
    InspectedWord w;
    if (selected_ >= 0 && frame_->word(uint32_t(selected_), w)) {
        const std::string line = "after " + word_line(w);
        wrap(lines, line);
        wrap(lines, std::string("state: ") + w.state);
        say(said_word_, line + "; state: " + w.state);
    }
    if (pointer_) {
        const std::string at =
            "pixel " + std::to_string(pointer_->x) + "," + std::to_string(pointer_->y) + ": ";
        const bool written = frame_->last_writer(pointer_->x, pointer_->y, w);
        const std::string what =
            written ? "last written by " + word_line(w) : std::string("no word changed it");
        wrap(lines, at + what);
        if (written)
            wrap(lines, std::string("state: ") + w.state);
        // Said again only when the word under the pointer changes.
        if (!said_writer_ || *said_writer_ != w.index) {
            said_writer_ = written ? w.index : -1;
            std::fprintf(stderr, "novixemu: inspect: %s%s%s%s\n", at.c_str(), what.c_str(),
                         written ? "; state: " : "", written ? w.state : "");
        }
    }
    draw_lines(lines);
}

void WindowInspection::draw_lines(const std::vector<std::string>& lines) {
    image_.width = WINDOW_PANEL_WIDTH;
    // The top margin plus a full LINE_HEIGHT for each line, so the last line's glyphs end 2 rows
    // above the bottom edge.
    image_.height = int(lines.size()) * LINE_HEIGHT + MARGIN;
    image_.pixels.assign(size_t(image_.width) * size_t(image_.height), BACKGROUND);
    int y = MARGIN;
    for (size_t i = 0; i < lines.size(); ++i, y += LINE_HEIGHT)
        draw_text(image_.pixels, image_.width, MARGIN, y, lines[i], i == 0 ? TITLE : TEXT);
}

}  // namespace novixemu
