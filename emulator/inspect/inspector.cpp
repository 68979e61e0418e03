/*
 * Opens a capture into one heap-held state and answers each view from it. Building the state
 * replays the list twice, once through view_list for the word list and once for the finished
 * frame, and the bitmap uses are taken from that word list. Later queries read those stored
 * results or replay into the shared scratch frame, so even const calls overwrite scratch. A
 * default-constructed inspector has no state: open must succeed, or of must be called, before a
 * view is asked for.
 */
#include "inspect/inspector.h"

namespace novixemu::inspect {

struct Inspector::State {
    // Replay is built from the capture member, not from c, which has already been moved from.
    // Members are initialised in declaration order, so capture must stay declared above replay,
    // and both frames exist before the body uses them.
    explicit State(CaptureFile c) : capture(std::move(c)), replay(capture) {
        list = view_list(replay, *scratch);
        uses = bitmap_uses(list);
        replay.draw(*final_frame);
    }
    CaptureFile capture;
    Replay replay;
    // Frames are 650 KB: on the heap, made once.
    std::unique_ptr<Frame> scratch = std::make_unique<Frame>();
    std::unique_ptr<Frame> final_frame = std::make_unique<Frame>();
    ListView list;
    std::vector<BitmapUse> uses;
};

Inspector::Inspector() = default;
// Defaulted here because the header only declares State, and unique_ptr needs the complete type to
// delete it.
Inspector::~Inspector() = default;
Inspector::Inspector(Inspector&&) noexcept = default;
Inspector& Inspector::operator=(Inspector&&) noexcept = default;

bool Inspector::open(const std::string& path, Inspector& inspector, std::string& error) {
    CaptureFile capture;
    if (!read_capture_file(path, capture, error))
        return false;
    // Assigned after a successful read, so a failed open leaves the caller's inspector as it was.
    inspector = of(std::move(capture));
    return true;
}

Inspector Inspector::of(CaptureFile capture) {
    Inspector in;
    in.state_ = std::make_unique<State>(std::move(capture));
    return in;
}

const CaptureFile& Inspector::capture() const {
    return state_->capture;
}

const ListView& Inspector::list() const {
    return state_->list;
}

Picture Inspector::panel() const {
    return picture_of(*state_->final_frame);
}

Picture Inspector::panel_after(uint32_t word, bool outlined) const {
    return inspect::panel_after(state_->replay, state_->list, word, *state_->scratch, outlined);
}

PixelBox Inspector::outline_of(uint32_t word) const {
    return inspect::outline_of(state_->list, word);
}

bool Inspector::pixel_history(int x, int y, PixelHistory& history) const {
    return inspect::pixel_history(state_->replay, x, y, *state_->scratch, history);
}

const std::vector<BitmapUse>& Inspector::bitmaps() const {
    return state_->uses;
}

Picture Inspector::cell_sheet(const BitmapUse& use) const {
    return inspect::cell_sheet(state_->replay, use);
}

Picture Inspector::cell_picture(const BitmapUse& use, uint32_t cell) const {
    return inspect::cell_picture(state_->replay, use.definition, cell);
}

Picture Inspector::tags() const {
    return tag_picture(*state_->final_frame);
}

uint8_t Inspector::tag_at(int x, int y) const {
    if (x < 0 || x >= PANEL_WIDTH || y < 0 || y >= PANEL_HEIGHT)
        return 0;
    // Tags are stored row by row: x=3, y=2 is entry 2 * PANEL_WIDTH + 3.
    return state_->final_frame->tag[size_t(y) * PANEL_WIDTH + size_t(x)];
}

std::vector<CommandView> Inspector::commands() const {
    return command_views(state_->capture);
}

std::vector<MemoryRead> Inspector::memory_reads() const {
    return inspect::memory_reads(state_->list);
}

Picture Inspector::memory_map() const {
    return memory_map_picture(memory_reads());
}

std::vector<FifoEntry> Inspector::fault_fifo() const {
    if (!state_->capture.fault)
        return {};
    return inspect::fault_fifo(*state_->capture.fault);
}

CaptureDiff Inspector::diff(const Inspector& other) const {
    return diff_captures(state_->replay, other.state_->replay, *state_->scratch,
                         *other.state_->scratch);
}

}  // namespace novixemu::inspect
