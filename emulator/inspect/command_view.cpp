#include "inspect/command_view.h"

#include <algorithm>
#include <cstdio>

#include "core/command_table.h"
#include "render/display_list_table.h"

namespace novixemu::inspect {
namespace {

// The FIFO shown after the faulting command: enough for the bytes it was waiting for or choked on.
constexpr uint32_t BYTES_AFTER_FAULT = 64;

uint32_t le32(std::span<const uint8_t> b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= uint32_t(at + i < b.size() ? b[at + i] : 0) << (8 * i);
    return v;
}

std::string hex_offset(uint32_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%03X", offset);
    return text;
}

// Bytes a command takes in a ring starting at `offset`: its word and arguments, and a string up
// to its NUL, padded to a word; 0 when it cannot be told (a stream, a string that does not end
// within `limit` bytes).
uint32_t command_size(const CommandInfo& c, const uint8_t* ring, uint32_t offset, uint32_t limit) {
    const uint32_t fixed = 4 + 4 * uint32_t(c.argument_words);
    if (c.follows == Follows::Stream)
        return 0;
    if (c.follows == Follows::Nothing)
        return fixed;
    for (uint32_t i = fixed; i < limit; ++i) {
        if (ring[(offset + i) % MEM_COMMAND_FIFO_SIZE] == 0)
            return (i + 1 + 3) & ~3u;
    }
    return 0;
}

}  // namespace

std::string describe_command_bytes(std::span<const uint8_t> bytes) {
    const uint32_t word = le32(bytes, 0);
    const CommandInfo* c = find_command(word);
    if (!c)
        return command_name(word);
    std::vector<uint32_t> args;
    for (size_t i = 0; i < c->argument_words; ++i)
        args.push_back(le32(bytes, 4 + 4 * i));
    std::string text = describe_command(*c, args);
    if (c->follows == Follows::String) {
        std::string s;
        for (size_t i = 4 + 4 * size_t(c->argument_words); i < bytes.size() && bytes[i] != 0; ++i)
            s += char(bytes[i]);
        text += " \"" + s + "\"";
    }
    return text;
}

std::vector<CommandView> command_views(const CaptureFile& capture) {
    const ListOrigins& o = capture.frame.origins;
    std::vector<CommandView> views;
    std::vector<int> view_of(o.origins.size() + 1, -1);  // the last slot: no origin
    for (uint32_t i = 0; i < o.word_origin.size(); ++i) {
        const uint16_t origin = o.word_origin[i];
        const size_t slot = origin == NO_ORIGIN ? o.origins.size() : origin;
        if (view_of[slot] < 0) {
            view_of[slot] = int(views.size());
            CommandView v;
            if (origin == NO_ORIGIN) {
                v.from_coprocessor = false;
                v.text = "not from the coprocessor: written over the bus, or before captures began";
            } else {
                const ListOrigin& from = o.origins[origin];
                v.kind = from.kind;
                v.fifo_offset = from.fifo_offset;
                v.text = from.kind == ListOrigin::Kind::Command
                             ? describe_command_bytes(from.bytes)
                             : "display-list words passed through the FIFO from " +
                                   hex_offset(from.fifo_offset);
            }
            views.push_back(std::move(v));
        }
        std::vector<WordRange>& ranges = views[size_t(view_of[slot])].words;
        if (!ranges.empty() && ranges.back().last + 1 == i)
            ranges.back().last = i;
        else
            ranges.push_back({i, i});
    }
    return views;
}

std::vector<FifoEntry> fault_fifo(const FaultRecord& f) {
    std::vector<FifoEntry> entries;
    const uint8_t* ring = f.fifo.data();
    auto word_at = [&](uint32_t offset) {
        uint32_t v = 0;
        for (uint32_t i = 0; i < 4; ++i)
            v |= uint32_t(ring[(offset + i) % MEM_COMMAND_FIFO_SIZE]) << (8 * i);
        return v;
    };
    uint32_t offset = f.recent_commands.empty() ? f.fifo_offset : f.recent_commands.front();
    // Distance along the ring from the first entry, so that a wrap does not end the walk.
    const uint32_t to_fault = (f.fifo_offset - offset) % MEM_COMMAND_FIFO_SIZE;
    const uint32_t stop = to_fault + BYTES_AFTER_FAULT;
    for (uint32_t walked = 0; walked < stop && entries.size() < 64;) {
        const uint32_t at = (offset + walked) % MEM_COMMAND_FIFO_SIZE;
        const uint32_t word = word_at(at);
        FifoEntry e{at, 4, {}, at == f.fifo_offset};
        if (const CommandInfo* c = find_command(word)) {
            const uint32_t size = command_size(*c, ring, at, MEM_COMMAND_FIFO_SIZE - walked);
            std::vector<uint8_t> bytes;
            const uint32_t shown = size ? size : 4 + 4 * uint32_t(c->argument_words);
            for (uint32_t i = 0; i < shown; ++i)
                bytes.push_back(ring[(at + i) % MEM_COMMAND_FIFO_SIZE]);
            e.text = describe_command_bytes(bytes);
            e.bytes = shown;
            if (size == 0) {
                // What follows a stream is the stream itself: nothing more can be told apart.
                e.text += c->follows == Follows::Stream ? " (its stream follows)"
                                                        : " (its string does not end)";
                entries.push_back(e);
                break;
            }
        } else if (is_coprocessor_command(word)) {
            e.text = command_name(word);
        } else {
            e.text = describe_display_list_word(word);
        }
        entries.push_back(e);
        walked += e.bytes;
        // A fault at a command ends what the chip read; after it come the bytes it never took.
        if (walked > to_fault && (offset + walked) % MEM_COMMAND_FIFO_SIZE == f.write_offset)
            break;
    }
    return entries;
}

}  // namespace novixemu::inspect
