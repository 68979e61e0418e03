/*
 * Turns the bytes of a frame capture into an object that answers questions about that frame.
 * open() decodes the bytes and moves the result into an Inspector, which the returned Frame holds
 * for as long as it lives. Queries by word, by pixel or for the panel then write into storage the
 * caller supplies, and a query that returns false leaves that storage unwritten.
 */
#include "frontends/window_inspector.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "inspect/inspector.h"
#include "inspect/view_text.h"

namespace novixemu {
namespace {

using inspect::Inspector;

// Text longer than capacity - 1 bytes is cut, and the copy still ends in a null.
void copy_text(char* to, size_t capacity, const std::string& text) {
    std::snprintf(to, capacity, "%s", text.c_str());
}

class Frame final : public InspectedFrame {
  public:
    explicit Frame(Inspector in) : in_(std::move(in)) {}

    uint32_t frame_number() const override { return uint32_t(in_.capture().frame.frame); }
    uint32_t word_count() const override { return uint32_t(in_.list().words.size()); }

    bool word(uint32_t index, InspectedWord& out) const override {
        const auto& words = in_.list().words;
        if (index >= words.size())
            return false;
        const inspect::WordView& w = words[index];
        out.index = int32_t(index);
        out.word = w.word;
        copy_text(out.text, sizeof out.text, w.text);
        copy_text(out.state, sizeof out.state, inspect::state_drawn_with(w));
        const inspect::PixelBox box = in_.outline_of(index);
        out.x0 = box.x0;
        out.y0 = box.y0;
        out.x1 = box.x1;
        out.y1 = box.y1;
        return true;
    }

    bool last_writer(int32_t x, int32_t y, InspectedWord& out) const override {
        inspect::PixelHistory h;
        // The sign is tested before the cast below, which would turn -1 into a huge index.
        if (!in_.pixel_history(x, y, h) || h.last_writer < 0)
            return false;
        return word(h.events[size_t(h.last_writer)].word_index, out);
    }

    // Packs three bytes into one 0x00RRGGBB value: 0x12, 0x34, 0x56 become 0x123456. The buffer
    // must hold width * height values.
    void panel_after(uint32_t index, uint32_t* rgb) const override {
        const inspect::Picture p = in_.panel_after(index, true);
        for (size_t i = 0; i < size_t(p.width) * p.height; ++i)
            rgb[i] =
                uint32_t(p.rgb[3 * i]) << 16 | uint32_t(p.rgb[3 * i + 1]) << 8 | p.rgb[3 * i + 2];
    }

  private:
    Inspector in_;
};

class WindowInspector final : public FrameInspector {
  public:
    InspectedFrame* open(const uint8_t* capture, size_t size, char* error,
                         size_t error_capacity) const override {
        CaptureFile file;
        std::string why;
        if (!decode_capture(std::span<const uint8_t>(capture, size), file, why)) {
            if (error_capacity > 0)
                std::snprintf(error, error_capacity, "the frame's capture: %s", why.c_str());
            return nullptr;
        }
        // Nothing here keeps the pointer, so deleting the frame falls to the caller.
        return new Frame(Inspector::of(std::move(file)));
    }
};

const WindowInspector INSPECTOR;

}  // namespace

const FrameInspector& window_inspector() {
    return INSPECTOR;
}

}  // namespace novixemu
