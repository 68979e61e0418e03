#include "core/trace.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "core/registers.h"
#include "memory/memory_map.h"
#include "render/display_list_table.h"

namespace novixemu {
namespace {

std::string format(const char* fmt, auto... args) {
    char text[160];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

std::string hex_bytes(const uint8_t* data, uint32_t n, uint32_t total) {
    std::string s;
    for (uint32_t i = 0; i < n; ++i)
        s += format(" %02x", data[i]);
    if (total > n)
        s += " ...";
    return s;
}

std::string place(uint32_t address) {
    Region r = region_of(address);
    switch (r) {
        case Region::Registers:
            if (const RegisterInfo* reg = find_register(address)) {
                uint32_t byte = address - reg->address;
                return byte ? format("%s+%u", reg->name, byte) : std::string(reg->name);
            }
            return format("MEM_REGISTERS+0x%03X (no register)", address - MEM_REGISTERS);
        case Region::CommandFifo:
            return format("MEM_COMMAND_FIFO+0x%03X", address - MEM_COMMAND_FIFO);
        case Region::DisplayList:
            return format("MEM_DISPLAY_LIST+0x%04X", address - MEM_DISPLAY_LIST);
        case Region::General:
            return format("MEM_GENERAL+0x%05X", address);
        case Region::Rom:
            return format("ROM 0x%06X", address);
        case Region::None:
            break;
    }
    return format("0x%06X (unmapped)", address);
}

}  // namespace

std::string describe_transaction(const BusTransactionRecord& t) {
    if (t.address_bytes < 3) {
        return format("incomplete address phase (%u of 3 bytes), ignored", t.address_bytes);
    }
    const char* dir = t.write ? "write" : "read";
    std::string where = place(t.address);
    uint32_t shown = t.count < TRACE_DATA_BYTES ? t.count : TRACE_DATA_BYTES;
    if (t.count == 0)
        return format("%s %s, no data", dir, where.c_str());
    if (region_of(t.address) == Region::Registers && t.count <= 4) {
        uint32_t v = 0;
        for (uint32_t i = 0; i < t.count; ++i)
            v |= uint32_t(t.data[i]) << (8 * i);
        return format("%s %s %s 0x%0*X (%u-bit)", dir, where.c_str(), t.write ? "=" : "->",
                      int(t.count * 2), v, t.count * 8);
    }
    std::string s = format("%s %s %u bytes:", dir, where.c_str(), t.count);
    if (t.write && region_of(t.address) == Region::DisplayList && t.address % 4 == 0 &&
        t.count % 4 == 0) {
        // A list the program writes itself: its words, decoded.
        for (uint32_t i = 0; i + 4 <= shown; i += 4) {
            uint32_t w = uint32_t(t.data[i]) | uint32_t(t.data[i + 1]) << 8 |
                         uint32_t(t.data[i + 2]) << 16 | uint32_t(t.data[i + 3]) << 24;
            s += (i ? "; " : " ") + describe_display_list_word(w);
        }
        return t.count > shown ? s + "; ..." : s;
    }
    return s + hex_bytes(t.data, shown, t.count);
}

void Trace::open(std::unique_ptr<OutputPort> file) {
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
    queued_.clear();
    released_.clear();
    poll_.clear();
    poll_observed_swaps_ = 0;
    bytes_written_ = 0;
    end_points_.clear();
    enabled_.store(true, std::memory_order_relaxed);
}

bool Trace::close(std::string& error, uint64_t last_swaps) {
    std::lock_guard lock(mutex_);
    enabled_.store(false, std::memory_order_relaxed);
    if (!file_)
        return true;
    release_chip_lines();
    flush_poll();
    // The last poll that observed fewer swaps than the front end showed: the program had to
    // pass it to ask for the last one, so it is where every run of the program gets to. What
    // went to a device or a pipe is gone already and stays whole.
    const EndPoint* end = nullptr;
    for (const EndPoint& e : end_points_) {
        if (e.swaps < last_swaps && last_swaps != UINT64_MAX)
            end = &e;
    }
    if (end && file_->cuttable())
        file_->cut(end->bytes);
    const bool written = file_->finish();
    if (!written)
        error = file_->error();
    file_.reset();
    return written;
}

std::string Trace::frame_column() const {
    return format("frame %" PRIu64, frame_.load(std::memory_order_relaxed));
}

void Trace::write_line(const char* source, const std::string& text, const std::string& timing) {
    char padded_source[8];
    std::snprintf(padded_source, sizeof padded_source, "%-5s ", source);
    std::string line = padded_source + text + "\t" + timing + "\n";
    // After a failure nothing more is written, and close() says why.
    file_->write(line.data(), line.size());
    bytes_written_ += line.size();
}

void Trace::release_chip_lines() {
    for (Queued& q : queued_)
        released_.push_back(std::move(q));
    queued_.clear();
}

void Trace::flush_poll() {
    for (const Queued& q : released_)
        write_line(q.source, q.text, format("frame %" PRIu64, q.frame));
    released_.clear();
    for (const PollRead& r : poll_) {
        std::string timing = format("frame %" PRIu64, r.frame);
        if (r.count > 1)
            timing += format(" x%" PRIu64, r.count);
        write_line("bus", r.text, timing);
    }
    if (!poll_.empty() && (end_points_.empty() || poll_observed_swaps_ > end_points_.back().swaps))
        end_points_.push_back({poll_observed_swaps_, bytes_written_});
    poll_.clear();
}

void Trace::chip_line(const char* source, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    queued_.push_back({source, text, frame_.load(std::memory_order_relaxed)});
}

void Trace::bus_transaction(const BusTransactionRecord& t) {
    std::string text = describe_transaction(t);
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    if (t.write || t.address_bytes != 3) {
        flush_poll();
        write_line("bus", text, frame_column());
        return;
    }
    // What the chip did before this read goes before the poll it belongs to.
    if (t.observes_chip) {
        release_chip_lines();
        poll_observed_swaps_ = std::max(poll_observed_swaps_, t.settled_swaps);
    }
    for (PollRead& r : poll_) {
        if (r.text == text) {
            ++r.count;
            return;
        }
    }
    if (poll_.size() == MAX_POLL_READS)
        flush_poll();
    poll_.push_back({std::move(text), frame_.load(std::memory_order_relaxed), 1});
}

}  // namespace novixemu
