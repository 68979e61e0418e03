/*
 * Keeps one origin index per display-list word slot, beside a table of the origins those indices
 * name. A noted coprocessor write adds its origin to the table, or reuses the last entry, then
 * stamps the index over its slots; a later write replaces the stamp. Origins that lost their slots
 * stay in the table until a compaction drops them, and take() returns a compacted copy. The
 * private helpers rely on the caller holding mutex_.
 */
#include "core/list_origins.h"

#include <algorithm>

namespace novixemu {

ListOriginRecorder::ListOriginRecorder() {
    building_.word_origin.assign(LIST_WORD_SLOTS, NO_ORIGIN);
}

void ListOriginRecorder::set_recording(bool on) {
    std::lock_guard lock(mutex_);
    // Words written while recording was off were not noted, so the old slots may name the wrong
    // writer. Switching on twice keeps what was gathered.
    if (on && !recording())
        building_.word_origin.assign(LIST_WORD_SLOTS, NO_ORIGIN);
    recording_.store(on, std::memory_order_relaxed);
}

void ListOriginRecorder::reset() {
    std::lock_guard lock(mutex_);
    building_.origins.clear();
    building_.word_origin.assign(LIST_WORD_SLOTS, NO_ORIGIN);
}

void ListOriginRecorder::assign(uint32_t first, uint32_t count, uint16_t origin) {
    // A run past the last slot is cut short: first 2040 with count 20 stamps slots 2040 to 2047.
    const uint32_t end = std::min(first + count, LIST_WORD_SLOTS);
    for (uint32_t i = std::min(first, end); i < end; ++i)
        building_.word_origin[i] = origin;
}

uint16_t ListOriginRecorder::add(ListOrigin origin) {
    std::vector<ListOrigin>& all = building_.origins;
    // A routine (the logo, a calibration) writes its lists over and over under one command.
    if (!all.empty() && all.back().kind == origin.kind &&
        all.back().fifo_offset == origin.fifo_offset && all.back().bytes == origin.bytes)
        return uint16_t(all.size() - 1);
    // Indices are 16 bits wide and 0xFFFF means no origin, so the table stops at 65535 entries.
    // Compaction leaves at most one entry per slot, 2048 in all.
    if (all.size() >= NO_ORIGIN)
        let_go_of_unnamed();
    if (all.size() >= NO_ORIGIN)
        return NO_ORIGIN;
    all.push_back(std::move(origin));
    return uint16_t(all.size() - 1);
}

void ListOriginRecorder::words_passed(uint32_t first, uint32_t count, uint32_t fifo_offset) {
    if (!recording() || count == 0)
        return;
    std::lock_guard lock(mutex_);
    assign(first, count, add({ListOrigin::Kind::Words, uint16_t(fifo_offset), {}}));
}

void ListOriginRecorder::command_wrote(uint32_t first, uint32_t count, uint32_t fifo_offset,
                                       const std::vector<uint8_t>& command_bytes) {
    if (!recording() || count == 0)
        return;
    std::lock_guard lock(mutex_);
    assign(first, count, add({ListOrigin::Kind::Command, uint16_t(fifo_offset), command_bytes}));
}

void ListOriginRecorder::bus_wrote(uint32_t first, uint32_t count) {
    if (!recording())
        return;
    std::lock_guard lock(mutex_);
    assign(first, count, NO_ORIGIN);
}

void ListOriginRecorder::list_started() {
    if (!recording())
        return;
    std::lock_guard lock(mutex_);
    let_go_of_unnamed();
}

namespace {

// The origins of the first `words` words, with only the origins those name, renumbered.
ListOrigins named_by(const ListOrigins& from, uint32_t words) {
    ListOrigins kept;
    kept.word_origin.assign(words, NO_ORIGIN);
    std::vector<uint16_t> renamed(from.origins.size(), NO_ORIGIN);
    for (uint32_t i = 0; i < words; ++i) {
        const uint16_t o = from.word_origin[i];
        if (o == NO_ORIGIN)
            continue;
        // New numbers follow first use: slots naming 5, 5, 2 become 0, 0, 1, and the table holds
        // old entries 5 and 2.
        if (renamed[o] == NO_ORIGIN) {
            renamed[o] = uint16_t(kept.origins.size());
            kept.origins.push_back(from.origins[o]);
        }
        kept.word_origin[i] = renamed[o];
    }
    return kept;
}

}  // namespace

void ListOriginRecorder::let_go_of_unnamed() {
    building_ = named_by(building_, LIST_WORD_SLOTS);
}

ListOrigins ListOriginRecorder::take(uint32_t words) {
    if (!recording())
        return {};
    std::lock_guard lock(mutex_);
    return named_by(building_, std::min(words, LIST_WORD_SLOTS));
}

}  // namespace novixemu
