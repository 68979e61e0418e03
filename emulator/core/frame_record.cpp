#include "core/frame_record.h"

#include <algorithm>

namespace novixemu {

std::vector<CapturedRegister> frame_registers(const RegisterFile& registers) {
    std::vector<CapturedRegister> values;
    for (const RegisterInfo& r : register_table()) {
        if (!r.moves_with_commands)
            values.push_back({r.address, registers.load(r.address)});
    }
    return values;
}

uint32_t register_value(std::span<const CapturedRegister> registers, uint32_t address) {
    for (const CapturedRegister& r : registers) {
        if (r.address == address)
            return r.value;
    }
    return 0;
}

FrameRecorder::FrameRecorder() = default;
FrameRecorder::~FrameRecorder() = default;

const ChipMemory& FrameRecorder::begin(const ChipMemory& chip_memory) {
    if (!copy_)
        copy_ = std::make_unique<ChipMemory>();
    source_ = &chip_memory;
    copied_.clear();
    return *copy_;
}

void FrameRecorder::reading(uint32_t /*handle*/, uint32_t /*cell*/, uint32_t address,
                            uint32_t bytes) {
    address &= GRAPHICS_ADDRESS_MASK;
    bytes = std::min(bytes, GRAPHICS_SPACE_SIZE);
    const uint32_t first_end =
        uint32_t(std::min<uint64_t>(uint64_t(address) + bytes, GRAPHICS_SPACE_SIZE));
    copy_once(address, first_end);
    // The rest wraps to the start of graphics space, as the engine's addresses do.
    copy_once(0, bytes - (first_end - address));
}

void FrameRecorder::copy_once(uint32_t begin, uint32_t end) {
    if (begin >= end)
        return;
    auto copy = [&](uint32_t from, uint32_t to) { copy_->copy_graphics_from(*source_, from, to); };
    // The spans this one meets or touches become one; only the gaps between them are copied now,
    // what they hold was copied before and stays as this frame first read it.
    auto first = std::lower_bound(copied_.begin(), copied_.end(), begin,
                                  [](const Span& s, uint32_t at) { return s.end < at; });
    auto last = first;
    uint32_t at = begin;
    Span merged{begin, end};
    for (; last != copied_.end() && last->begin <= end; ++last) {
        if (at < last->begin)
            copy(at, last->begin);
        at = std::max(at, last->end);
        merged.begin = std::min(merged.begin, last->begin);
        merged.end = std::max(merged.end, last->end);
    }
    if (at < end)
        copy(at, end);
    const auto kept = copied_.erase(first, last);
    copied_.insert(kept, merged);
}

void FrameRecorder::finish(FrameRecord& record) {
    record.memory.clear();
    for (const Span& span : copied_) {
        MemoryRange range{span.begin, std::vector<uint8_t>(span.end - span.begin)};
        copy_->read_graphics(span.begin, span.end, range.bytes.data());
        // Emptied again, so that the next frame reads nothing this one left behind.
        copy_->clear_graphics(span.begin, span.end);
        record.memory.push_back(std::move(range));
    }
    copied_.clear();
    source_ = nullptr;
}

}  // namespace novixemu
