/*
 * Turns bus transactions and the chip threads' lines into text, and settles their order before
 * they reach the output port. A chip line waits in queued_ until a read that observes it moves it
 * to released_, while the reads themselves gather in poll_. flush_poll writes the released lines
 * and then the poll into tail_, and keep_tail passes tail_ on to the file. close drains the same
 * path and decides whether the last tail is kept or dropped. mutex_ guards these lists, and the
 * private methods rely on their caller holding it.
 */
#include "core/trace.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/registers.h"
#include "memory/memory_map.h"
#include "render/display_list_table.h"

namespace novixemu {
namespace {

// The result is cut at 159 characters, so text of open length is appended to it by the caller
// instead of being passed through.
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
                // An address inside a register is shown as an offset from its start: two bytes in
                // gives the name followed by "+2".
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
    // t.data holds only the first 16 bytes while t.count is the full length: a 40-byte transfer
    // shows 16 bytes and ends in an ellipsis.
    uint32_t shown = t.count < TRACE_DATA_BYTES ? t.count : TRACE_DATA_BYTES;
    if (t.count == 0)
        return format("%s %s, no data", dir, where.c_str());
    if (region_of(t.address) == Region::Registers && t.count <= 4) {
        // The bytes are joined lowest first, and the digits follow the length: 34 12 is shown as
        // 0x1234 (16-bit).
        uint32_t v = 0;
        for (uint32_t i = 0; i < t.count; ++i)
            v |= uint32_t(t.data[i]) << (8 * i);
        return format("%s %s %s 0x%0*X (%u-bit)", dir, where.c_str(), t.write ? "=" : "->",
                      int(t.count * 2), v, t.count * 8);
    }
    std::string s = format("%s %s %u bytes:", dir, where.c_str(), t.count);
    // Words are decoded only when both start and length fall on 4-byte boundaries; any other
    // transfer is shown as plain bytes.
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

// Drops whatever an earlier trace left behind. activity_ and repeats_ run on, so only their
// changes tell a waiter anything.
void Trace::open(std::unique_ptr<OutputPort> file) {
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
    queued_.clear();
    released_.clear();
    poll_.clear();
    poll_frames_ = 0;
    tail_.clear();
    cut_point_ = cut_point_lost_ = false;
    cut_frames_ = 0;
    enabled_.store(true, std::memory_order_relaxed);
}

bool Trace::close(std::string& error, const TraceEnding& ending) {
    std::lock_guard lock(mutex_);
    enabled_.store(false, std::memory_order_relaxed);
    // With no file open there is nothing to complete, so a second close succeeds and leaves error
    // untouched.
    if (!file_)
        return true;
    // What the program never observed goes before its last poll, which it was in meanwhile.
    for (Queued& q : queued_)
        released_.push_back(std::move(q));
    queued_.clear();
    flush_poll();
    // flush_poll has run by now, so tail_ starts at the latest cut point and clearing it removes
    // exactly the lines from there on.
    if (ending.program_busy && cut_point_ && !cut_point_lost_) {
        // What the program did from its first look at the chip as the run left it on depends
        // on how long it was let go on: left out.
        tail_.clear();
        write_line("end",
                   format("cut here: the program was still at work after the run ended "
                          "at frame %" PRIu64 "; left out is all from its first read "
                          "with REG_FRAME_COUNT at %u on",
                          ending.last_frame, cut_frames_),
                   "");
    } else if (ending.program_busy) {
        write_line("end",
                   format("not cut: the program was still at work after the run ended at "
                          "frame %" PRIu64 ", and no read of it marks a place every run "
                          "reaches",
                          ending.last_frame),
                   "");
    }
    keep_tail();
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
    // The source is padded to five characters and a space, so the text of "bus" and "fault" lines
    // starts in the same column.
    std::snprintf(padded_source, sizeof padded_source, "%-5s ", source);
    tail_ += padded_source;
    tail_ += text;
    tail_ += '\t';
    tail_ += timing;
    tail_ += '\n';
    if (tail_.size() > MAX_TAIL_BYTES) {
        keep_tail();
        // Only a tail that began at a cut point loses one. The flag stays set until flush_poll
        // meets a new frame count.
        cut_point_lost_ = cut_point_;
    }
}

void Trace::write_file(const std::string& bytes) {
    // After a failure nothing more is written, and close() says why.
    if (!bytes.empty())
        file_->write(bytes.data(), bytes.size());
}

// Lines passed on here are final: close can only drop what is still in tail_.
void Trace::keep_tail() {
    write_file(tail_);
    tail_.clear();
}

// With touch_only and frames 5, a touch line of frame 5 is released, while one of frame 6 and
// every line of another source stay queued.
void Trace::release_chip_lines(bool touch_only, uint32_t frames) {
    auto released = [&](const Queued& q) {
        return !touch_only || (std::strcmp(q.source, "touch") == 0 && q.frame <= frames);
    };
    // Returning before the flush keeps a poll folded: otherwise every observing read would end it,
    // and a drain loop would get one line per round.
    if (std::none_of(queued_.begin(), queued_.end(), released))
        return;
    // Lines released now follow the reads the poll made before.
    if (!poll_.empty())
        flush_poll();
    // Both lists keep the order in which the lines were queued.
    std::vector<Queued> kept;
    for (Queued& q : queued_)
        (released(q) ? released_ : kept).push_back(std::move(q));
    queued_ = std::move(kept);
    activity_.fetch_add(1, std::memory_order_relaxed);
}

void Trace::flush_poll() {
    // The first poll that saw a new frame count: every run gets to it, so all before it stays.
    if (!poll_.empty() && (!cut_point_ || poll_frames_ != cut_frames_)) {
        // The old tail must go out before anything of this poll is written, so that tail_ begins
        // with it. With cut_frames_ at 7, a poll that last saw 7 extends the tail, and one that
        // saw 8 starts a new one.
        keep_tail();
        cut_point_ = true;
        cut_point_lost_ = false;
        cut_frames_ = poll_frames_;
    }
    // These precede the poll's reads, because release_chip_lines writes out a poll already begun
    // before it adds to released_.
    for (const Queued& q : released_)
        write_line(q.source, q.text, format("frame %" PRIu64, q.frame));
    released_.clear();
    for (const PollRead& r : poll_) {
        std::string timing = format("frame %" PRIu64, r.frame);
        if (r.count > 1)
            timing += format(" x%" PRIu64, r.count);
        if (r.reads_before_boot)
            timing += format(", after %" PRIu64 " reads before the boot", r.reads_before_boot);
        write_line("bus", r.text, timing);
    }
    poll_.clear();
}

// The line is dropped when no trace is open. Only the pointer to source is queued, so the string
// must outlive the queue; a literal does.
void Trace::chip_line(const char* source, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    queued_.push_back({source, text, frame_.load(std::memory_order_relaxed)});
    activity_.fetch_add(1, std::memory_order_relaxed);
}

void Trace::bus_transaction(const BusTransactionRecord& t) {
    // The text is built before the lock is taken, so other threads do not wait for the formatting.
    std::string text = describe_transaction(t);
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    // A write or an incomplete address phase ends the poll. The poll is written first, since its
    // reads came earlier; lines still queued stay queued.
    if (t.write || t.address_bytes != 3) {
        flush_poll();
        write_line("bus", text, frame_column());
        activity_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // What the chip did before this read goes before it.
    if (t.observes_chip)
        release_chip_lines(false);
    else if (t.observes_frames)
        release_chip_lines(true, t.observed_frames);
    // Frame counts only grow: the poll's latest is the most it saw.
    poll_frames_ = t.frames_completed;
    // Three reads before the boot and then one of the booted chip leave a single line, marked as
    // after 3 reads before the boot.
    uint64_t before_boot = 0;
    if (t.reads_identity && !t.before_boot) {
        for (const PollRead& r : poll_)
            before_boot += r.before_boot ? r.count : 0;
        std::erase_if(poll_, [](const PollRead& r) { return r.before_boot; });
    }
    for (PollRead& r : poll_) {
        // Equal text means the same place and the same answer. The entry keeps the frame of its
        // first read; only its counts grow.
        if (r.text == text) {
            ++r.count;
            r.reads_before_boot += before_boot;
            repeats_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    // The flush comes before the new read is added, so that read opens the next piece of the poll.
    if (poll_.size() == MAX_POLL_READS)
        flush_poll();
    poll_.push_back(
        {std::move(text), frame_.load(std::memory_order_relaxed), 1, t.before_boot, before_boot});
    activity_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace novixemu
