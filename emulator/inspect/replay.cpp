/*
 * Chip memory is filled once, on construction, and used again by each draw, while the picture,
 * tags and bitmap handles are set afresh, so a draw starts from the captured handles whatever was
 * drawn before.
 */
#include "inspect/replay.h"

#include <algorithm>

namespace novixemu::inspect {

Replay::Replay(const CaptureFile& capture)
    : capture_(capture),
      memory_(std::make_unique<ChipMemory>()),
      renderer_(std::make_unique<Renderer>()) {
    for (const MemoryRange& range : capture.frame.memory) {
        for (size_t i = 0; i < range.bytes.size(); ++i)
            memory_->set_graphics_byte(range.address + uint32_t(i), range.bytes[i]);
    }
}

Replay::~Replay() = default;

void Replay::draw(Frame& frame, RenderObserver* observer, size_t words) const {
    frame.rgb.fill(0);
    frame.tag.fill(0);
    renderer_->set_bitmap_handles(capture_.frame.handles);
    const std::span<const uint32_t> list(capture_.frame.list);
    // first() must not be asked for more words than the list holds, so the default count, the
    // largest size_t, is cut down to the whole list.
    renderer_->render_frame(list.first(std::min(words, list.size())), *memory_, frame, observer);
    const std::span<const CapturedRegister> registers(capture_.frame.registers);
    blank_outside_visible(frame, register_value(registers, REG_LINE_VISIBLE),
                          register_value(registers, REG_FRAME_VISIBLE));
}

}  // namespace novixemu::inspect
