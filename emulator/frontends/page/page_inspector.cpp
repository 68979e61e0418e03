// The inspector for the page (inspector.js): one frame capture opened from the module's memory
// file system (the frame capture button's file, or a file the person opened), and its views as
// the JSON of `novixemu inspect --json` (inspect/view_text.h) and as pictures.
//
// Contract
// - Called by inspector.js on the page's main thread only; never while the run's threads hold
//   anything of it (it shares no state with them). Each call replays at most the list once
//   (a demo frame: well under a millisecond), so a click is answered within its animation frame.
// - Text and pictures returned stay valid until the next call of the same kind; text is
//   NUL-terminated UTF-8 (JSON, one line), pictures are width x height x 4 bytes R, G, B, A.
// - Before a capture is open, every view is empty ("" or a 0 x 0 picture).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "inspect/inspector.h"
#include "inspect/view_text.h"

namespace novixemu::page {
namespace {

using inspect::Inspector;

struct PageInspector {
    Inspector in;
    bool open = false;
    std::string error, text;
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
};

PageInspector& state() {
    static PageInspector s;
    return s;
}

const char* give(std::string text) {
    state().text = std::move(text);
    return state().text.c_str();
}

const uint8_t* give(const inspect::Picture& p) {
    PageInspector& s = state();
    s.width = p.width;
    s.height = p.height;
    s.rgba.resize(size_t(p.width) * p.height * 4);
    for (size_t i = 0; i < size_t(p.width) * p.height; ++i) {
        s.rgba[4 * i + 0] = p.rgb[3 * i + 0];
        s.rgba[4 * i + 1] = p.rgb[3 * i + 1];
        s.rgba[4 * i + 2] = p.rgb[3 * i + 2];
        s.rgba[4 * i + 3] = 0xFF;
    }
    return s.rgba.data();
}

// The pictures inspector.js asks for, by number.
enum PictureView : int { PANEL_AFTER = 0, TAGS = 1, BITMAP_CELLS = 2 };

}  // namespace
}  // namespace novixemu::page

using namespace novixemu::page;
extern "C" {

// 1 when the capture at `path` opened; 0 with one line for novixemu_page_inspect_error().
EMSCRIPTEN_KEEPALIVE int novixemu_page_inspect_open(const char* path) {
    PageInspector& s = state();
    Inspector opened;
    std::string error;
    if (!Inspector::open(path, opened, error)) {
        s.error = error;
        return 0;
    }
    s.in = std::move(opened);
    s.open = true;
    s.error.clear();
    return 1;
}
EMSCRIPTEN_KEEPALIVE const char* novixemu_page_inspect_error() {
    return state().error.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* novixemu_page_inspect_list() {
    return give(state().open ? list_json(state().in) : std::string());
}
EMSCRIPTEN_KEEPALIVE const char* novixemu_page_inspect_word(uint32_t word) {
    const PageInspector& s = state();
    if (!s.open || word >= s.in.list().words.size())
        return give(std::string());
    return give(word_json(s.in, word));
}
// "" for a pixel off the panel.
EMSCRIPTEN_KEEPALIVE const char* novixemu_page_inspect_pixel(int x, int y) {
    const PageInspector& s = state();
    novixemu::inspect::PixelHistory h;
    if (!s.open || !s.in.pixel_history(x, y, h))
        return give(std::string());
    return give(pixel_json(s.in, h));
}
EMSCRIPTEN_KEEPALIVE const char* novixemu_page_inspect_bitmaps() {
    return give(state().open ? bitmaps_json(state().in, {}) : std::string());
}
EMSCRIPTEN_KEEPALIVE int novixemu_page_inspect_tag_at(int x, int y) {
    return state().open ? state().in.tag_at(x, y) : 0;
}
// PANEL_AFTER: the panel after word `arg` with its primitive outlined (arg < 0: the whole frame,
// unmarked); TAGS: the tag buffer in false colour; BITMAP_CELLS: bitmap use `arg`'s cells.
EMSCRIPTEN_KEEPALIVE const uint8_t* novixemu_page_inspect_picture(int view, int arg) {
    const PageInspector& s = state();
    novixemu::inspect::Picture p;
    if (s.open && view == PANEL_AFTER)
        p = arg < 0 ? s.in.panel() : s.in.panel_after(uint32_t(arg), true);
    else if (s.open && view == TAGS)
        p = s.in.tags();
    else if (s.open && view == BITMAP_CELLS && arg >= 0 && size_t(arg) < s.in.bitmaps().size())
        p = s.in.cell_sheet(s.in.bitmaps()[size_t(arg)]);
    return give(p);
}
EMSCRIPTEN_KEEPALIVE uint32_t novixemu_page_inspect_picture_width() {
    return state().width;
}
EMSCRIPTEN_KEEPALIVE uint32_t novixemu_page_inspect_picture_height() {
    return state().height;
}

}  // extern "C"
