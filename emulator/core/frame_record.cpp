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
    if (!copy_) {
        copy_ = std::make_unique<ChipMemory>();
        copied_.assign(GRAPHICS_SPACE_SIZE / 64, 0);
    }
    source_ = &chip_memory;
    read_.clear();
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
    read_.push_back({begin, end});
    for (uint32_t a = begin; a < end; ++a) {
        uint64_t& word = copied_[a / 64];
        // Sixty-four bytes none of which was copied yet: in one go.
        if (a % 64 == 0 && end - a >= 64 && word == 0) {
            for (uint32_t i = 0; i < 64; ++i)
                copy_->set_graphics_byte(a + i, source_->graphics_byte(a + i));
            word = ~uint64_t(0);
            a += 63;
            continue;
        }
        const uint64_t bit = uint64_t(1) << (a % 64);
        if ((word & bit) != 0)
            continue;
        word |= bit;
        copy_->set_graphics_byte(a, source_->graphics_byte(a));
    }
}

void FrameRecorder::finish(FrameRecord& record) {
    std::sort(read_.begin(), read_.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    record.memory.clear();
    for (size_t i = 0; i < read_.size();) {
        uint32_t begin = read_[i].begin, end = read_[i].end;
        for (++i; i < read_.size() && read_[i].begin <= end; ++i)
            end = std::max(end, read_[i].end);
        MemoryRange range{begin, std::vector<uint8_t>(end - begin)};
        for (uint32_t a = begin; a < end; ++a) {
            range.bytes[a - begin] = copy_->graphics_byte(a);
            // Emptied again, so that the next frame reads nothing this one left behind.
            copy_->set_graphics_byte(a, 0);
            copied_[a / 64] &= ~(uint64_t(1) << (a % 64));
        }
        record.memory.push_back(std::move(range));
    }
    read_.clear();
    source_ = nullptr;
}

}  // namespace novixemu
