#include "core/coprocessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "core/chip.h"
#include "core/coprocessor_routines.h"
#include "core/registers.h"
#include "memory/memory_map.h"
#include "platform/thread_name.h"
#include "render/builtin_fonts.h"
#include "render/display_list_words.h"
#include "render/text_layout.h"

namespace novixemu {
namespace {

constexpr uint32_t FIFO_MASK = MEM_COMMAND_FIFO_SIZE - 1;
// The host never hands over more than this: one word of the ring always stays free.
constexpr uint32_t FIFO_CAPACITY = MEM_COMMAND_FIFO_SIZE - 4;
// Before parking, the coprocessor watches for new work this long: the host usually publishes
// its next batch within microseconds, and a futex wake-up costs tens of them.
constexpr auto SPIN_BEFORE_PARKING = std::chrono::microseconds(200);

std::string format(const char* fmt, auto... args) {
    char text[200];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

uint32_t align4(uint32_t offset) {
    return (offset + 3) & ~3u;
}

std::string range_text(uint64_t address, uint64_t count) {
    return format("0x%06llX + %llu bytes", static_cast<unsigned long long>(address),
                  static_cast<unsigned long long>(count));
}

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

Coprocessor::Coprocessor(Chip& chip) : chip_(chip) {}

Coprocessor::~Coprocessor() {
    stop();
}

void Coprocessor::reset() {
    calibration.reset();
    logo.reset();
    rp_ = 0;
    cmd_ = 0;
    fill_ = 0;
    faulted_.store(false, std::memory_order_release);
    inflating_ = false;
    font_blocks_.fill(0);
    fonts_bound_ = 0;
    for (const BuiltinFont& f : builtin_fonts()) {
        if (f.font < FONT_COUNT) {
            font_blocks_[f.font] = f.metric_block_address;
            fonts_bound_ |= 1u << f.font;
        }
    }
}

void Coprocessor::set_list_fill(uint32_t bytes) {
    fill_ = bytes;
    chip_.registers.store(REG_LIST_FILL, bytes);
}

void Coprocessor::set_read_offset(uint32_t offset) {
    rp_ = offset & FIFO_MASK;
    moved_ = true;
    chip_.registers.store(REG_FIFO_READ, rp_);
}

uint32_t Coprocessor::arg(uint32_t index) const {
    return chip_.memory.fifo_word(cmd_ + 4 + 4 * index);
}

void Coprocessor::trace_command(const std::string& text) {
    if (chip_.trace.enabled())
        chip_.trace.line("cop", format("0x%03X ", cmd_) + text);
}

void Coprocessor::fault(const char* command, uint32_t fifo_offset, const std::string& reason) {
    faulted_.store(true, std::memory_order_release);
    inflating_ = false;
    chip_.stats.add_fault();
    chip_.registers.store(REG_FIFO_READ, FIFO_READ_FAULT);
    std::string text =
        format("%s at FIFO offset 0x%03X: ", command, fifo_offset & FIFO_MASK) + reason;
    std::fprintf(stderr, "novixemu: coprocessor fault: %s\n", text.c_str());
    if (chip_.trace.enabled())
        chip_.trace.line("fault", text);
}

void Coprocessor::report_unimplemented(const std::string& what) {
    std::fprintf(stderr, "novixemu: not implemented by this emulator: %s\n", what.c_str());
    if (chip_.trace.enabled())
        chip_.trace.line("cop", "not implemented by this emulator: " + what);
}

bool Coprocessor::list_write_must_wait(uint64_t address, uint64_t count) const {
    // A requested swap shows the list as it was when requested: the coprocessor does not touch
    // display-list memory until the display has taken it.
    bool touches_list = count > 0 && address < MEM_DISPLAY_LIST + MEM_DISPLAY_LIST_SIZE &&
                        address + count > MEM_DISPLAY_LIST;
    return touches_list && chip_.display.swap_pending();
}

bool Coprocessor::append_list_words(const uint32_t* words, size_t count, uint32_t fifo_offset,
                                    const char* command) {
    if (fill_ + 4 * uint64_t(count) > MEM_DISPLAY_LIST_SIZE) {
        fault(command, fifo_offset,
              format("display list past 8 KiB (REG_LIST_FILL %u, %zu more words)", fill_, count));
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        uint32_t w = words[i];
        for (uint32_t b = 0; b < 4; ++b)
            chip_.memory.set_list_byte(fill_ + b, uint8_t(w >> (8 * b)));
        fill_ += 4;
    }
    chip_.registers.store(REG_LIST_FILL, fill_);
    return true;
}

bool Coprocessor::step() {
    if (faulted())
        return false;
    bool progress = false;
    for (;;) {
        uint32_t wp = chip_.fifo_write_published.load(std::memory_order_acquire) & FIFO_MASK & ~3u;
        if (inflating_) {
            Outcome o = continue_decompress(wp, progress);
            if (o != Outcome::Done)
                return progress;
            progress = true;
            continue;
        }
        uint32_t available = (wp - rp_) & FIFO_MASK;
        if (available < 4)
            return progress;
        cmd_ = rp_;
        uint32_t word = chip_.memory.fifo_word(rp_);
        if (!is_coprocessor_command(word)) {
            if (list_write_must_wait(MEM_DISPLAY_LIST + fill_, 4))
                return progress;
            uint32_t words = pass_list_words(available);
            if (faulted())
                return true;
            progress = progress || words > 0;
            continue;
        }
        uint32_t consumed = 4;
        moved_ = false;
        Outcome o = execute(word, available, consumed);
        if (inflating_) {
            progress = true;
            continue;
        }
        switch (o) {
            case Outcome::Done:
                chip_.stats.add_command();
                progress = true;
                // A routine such as CC_PLAY_LOGO may have moved the offsets itself.
                if (!moved_)
                    set_read_offset(cmd_ + consumed);
                break;
            case Outcome::NeedMore:
            case Outcome::Blocked:
                return progress;
            case Outcome::Faulted:
                return true;
        }
    }
}

uint32_t Coprocessor::pass_list_words(uint32_t available) {
    // A run of display-list words up to the next command. REG_LIST_FILL and REG_FIFO_READ are
    // published once for the run: the host polls REG_FIFO_READ all the while, and a store per
    // word would bounce that cache line between the two threads for every word.
    uint32_t n = 0;
    for (; n * 4 < available; ++n) {
        uint32_t word = chip_.memory.fifo_word(rp_ + n * 4);
        if (is_coprocessor_command(word))
            break;
        if (fill_ + 4 > MEM_DISPLAY_LIST_SIZE) {
            chip_.registers.store(REG_LIST_FILL, fill_);
            fault("display-list word", rp_ + n * 4,
                  format("display list past 8 KiB (REG_LIST_FILL %u)", fill_));
            return n;
        }
        for (uint32_t b = 0; b < 4; ++b)
            chip_.memory.set_list_byte(fill_ + b, uint8_t(word >> (8 * b)));
        fill_ += 4;
        chip_.stats.add_list_word();
        if (chip_.trace.enabled()) {
            cmd_ = rp_ + n * 4;
            trace_command(describe_display_list_word(word));
        }
    }
    chip_.registers.store(REG_LIST_FILL, fill_);
    set_read_offset(rp_ + n * 4);
    return n;
}

Coprocessor::Outcome Coprocessor::execute(uint32_t word, uint32_t available, uint32_t& consumed) {
    auto need = [&](uint32_t args) { return available >= 4 + 4 * args; };
    const std::string name = command_name(word);
    switch (uint8_t(word)) {
        case CC_LIST_START:
            if (chip_.display.swap_pending())
                return Outcome::Blocked;
            set_list_fill(0);
            trace_command(name);
            return Outcome::Done;
        case CC_LIST_SWAP:
            chip_.display.request_swap();
            trace_command(name);
            return Outcome::Done;
        case CC_PRINT_TEXT:
            return print_text(available, consumed);
        case CC_PRINT_NUMBER:
            return print_number(available, consumed);
        case CC_FILL: {
            if (!need(3))
                return Outcome::NeedMore;
            uint32_t address = arg(0), value = arg(1), count = arg(2);
            if (!coprocessor_may_write(address, count)) {
                fault(name.c_str(), cmd_,
                      range_text(address, count) + " is outside writable memory");
                return Outcome::Faulted;
            }
            if (list_write_must_wait(address, count))
                return Outcome::Blocked;
            for (uint32_t i = 0; i < count; ++i) {
                coprocessor_write_byte(chip_.memory, address + i, uint8_t(value));
            }
            trace_command(format("%s address=0x%06X value=0x%02X count=%u", name.c_str(), address,
                                 value & 0xFF, count));
            consumed = 16;
            return Outcome::Done;
        }
        case CC_COPY: {
            if (!need(3))
                return Outcome::NeedMore;
            uint32_t dst = arg(0), src = arg(1), count = arg(2);
            if (!coprocessor_may_read(src, count)) {
                fault(name.c_str(), cmd_,
                      "source " + range_text(src, count) + " is outside readable memory");
                return Outcome::Faulted;
            }
            if (!coprocessor_may_write(dst, count)) {
                fault(name.c_str(), cmd_,
                      "destination " + range_text(dst, count) + " is outside writable memory");
                return Outcome::Faulted;
            }
            if (list_write_must_wait(dst, count))
                return Outcome::Blocked;
            // Overlapping ranges copy as if through a buffer.
            if (dst <= src) {
                for (uint32_t i = 0; i < count; ++i) {
                    coprocessor_write_byte(chip_.memory, dst + i,
                                           coprocessor_read_byte(chip_.memory, src + i));
                }
            } else {
                for (uint32_t i = count; i-- > 0;) {
                    coprocessor_write_byte(chip_.memory, dst + i,
                                           coprocessor_read_byte(chip_.memory, src + i));
                }
            }
            trace_command(format("%s destination=0x%06X source=0x%06X count=%u", name.c_str(), dst,
                                 src, count));
            consumed = 16;
            return Outcome::Done;
        }
        case CC_APPEND_LIST: {
            if (!need(2))
                return Outcome::NeedMore;
            uint32_t src = arg(0), count = arg(1);
            if (!coprocessor_may_read(src, count)) {
                fault(name.c_str(), cmd_,
                      "source " + range_text(src, count) + " is outside readable memory");
                return Outcome::Faulted;
            }
            if (fill_ + uint64_t(count) > MEM_DISPLAY_LIST_SIZE) {
                fault(name.c_str(), cmd_,
                      format("display list past 8 KiB (REG_LIST_FILL %u, %u more bytes)", fill_,
                             count));
                return Outcome::Faulted;
            }
            if (list_write_must_wait(MEM_DISPLAY_LIST + fill_, count))
                return Outcome::Blocked;
            // Byte by byte from a snapshot of the source, so a source inside the display list
            // itself reads what was there before the append.
            std::vector<uint8_t> bytes(count);
            for (uint32_t i = 0; i < count; ++i)
                bytes[i] = coprocessor_read_byte(chip_.memory, src + i);
            for (uint32_t i = 0; i < count; ++i)
                chip_.memory.set_list_byte(fill_ + i, bytes[i]);
            set_list_fill(fill_ + count);
            trace_command(format("%s address=0x%06X count=%u", name.c_str(), src, count));
            consumed = 12;
            return Outcome::Done;
        }
        case CC_DECOMPRESS:
            return begin_decompress(available, consumed);
        case CC_BIND_FONT: {
            if (!need(2))
                return Outcome::NeedMore;
            uint32_t font = arg(0), block = arg(1);
            if (font >= FONT_COUNT) {
                fault(name.c_str(), cmd_, format("font %u is outside 0..31", font));
                return Outcome::Faulted;
            }
            // Text layout reads the metric block from the 20-bit graphics space.
            if (!coprocessor_may_read(block, METRIC_BLOCK_SIZE) || block >= MEM_DISPLAY_LIST) {
                fault(name.c_str(), cmd_,
                      "metric block " + range_text(block, METRIC_BLOCK_SIZE) +
                          " is outside general memory and ROM");
                return Outcome::Faulted;
            }
            font_blocks_[font] = block;
            fonts_bound_ |= 1u << font;
            trace_command(format("%s font=%u metric_block=0x%06X", name.c_str(), font, block));
            consumed = 12;
            return Outcome::Done;
        }
        case CC_TOUCH_CALIBRATE:
            if (!need(1))
                return Outcome::NeedMore;
            consumed = 8;
            if (run_touch_calibrate(*this, cmd_) == Outcome::Blocked)
                return Outcome::Blocked;
            trace_command(format("%s result=%u", name.c_str(), arg(0)));
            return Outcome::Done;
        case CC_PLAY_LOGO:
            if (run_play_logo(*this, cmd_) == Outcome::Blocked)
                return Outcome::Blocked;
            trace_command(name + ": offsets back to 0");
            return Outcome::Done;
    }
    fault(name.c_str(), cmd_, format("unknown command code 0x%02X", word & 0xFF));
    return Outcome::Faulted;
}

Coprocessor::Outcome Coprocessor::print_text(uint32_t available, uint32_t& consumed) {
    if (available < 12)
        return Outcome::NeedMore;
    // The string ends at its NUL; the next command starts at the next multiple of 4 after it.
    std::string text;
    uint32_t i = 12;
    for (;; ++i) {
        if (i >= available) {
            if (available >= FIFO_CAPACITY) {
                fault("CC_PRINT_TEXT", cmd_, "string without a NUL fills the whole FIFO");
                return Outcome::Faulted;
            }
            return Outcome::NeedMore;
        }
        uint8_t c = chip_.memory.fifo_byte(cmd_ + i);
        if (c == 0)
            break;
        text.push_back(char(c));
    }
    uint32_t position = arg(0), font_options = arg(1);
    uint32_t font = font_options & 0xFFFF;
    uint16_t options = uint16_t(font_options >> 16);
    if (font >= FONT_COUNT || !(fonts_bound_ >> font & 1)) {
        fault("CC_PRINT_TEXT", cmd_, format("font %u has no metric block (bind it first)", font));
        return Outcome::Faulted;
    }
    if (list_write_must_wait(MEM_DISPLAY_LIST + fill_, 4))
        return Outcome::Blocked;
    words_.clear();
    int16_t x = int16_t(position & 0xFFFF), y = int16_t(position >> 16);
    layout_text(chip_.memory, font_blocks_[font], font, x, y, options, text, words_);
    if (!append_list_words(words_.data(), words_.size(), cmd_, "CC_PRINT_TEXT")) {
        return Outcome::Faulted;
    }
    if (chip_.trace.enabled()) {
        trace_command(
            format("CC_PRINT_TEXT x=%d y=%d font=%u options=0x%04X \"", x, y, font, options) +
            text + format("\" -> %zu words", words_.size()));
    }
    consumed = align4(i + 1);
    return Outcome::Done;
}

Coprocessor::Outcome Coprocessor::print_number(uint32_t available, uint32_t& consumed) {
    if (available < 16)
        return Outcome::NeedMore;
    uint32_t position = arg(0), font_options = arg(1);
    int32_t value = int32_t(arg(2));
    uint32_t font = font_options & 0xFFFF;
    uint16_t options = uint16_t(font_options >> 16);
    if (font >= FONT_COUNT || !(fonts_bound_ >> font & 1)) {
        fault("CC_PRINT_NUMBER", cmd_, format("font %u has no metric block (bind it first)", font));
        return Outcome::Faulted;
    }
    if (list_write_must_wait(MEM_DISPLAY_LIST + fill_, 4))
        return Outcome::Blocked;
    words_.clear();
    int16_t x = int16_t(position & 0xFFFF), y = int16_t(position >> 16);
    layout_number(chip_.memory, font_blocks_[font], font, x, y, options, value, words_);
    if (!append_list_words(words_.data(), words_.size(), cmd_, "CC_PRINT_NUMBER")) {
        return Outcome::Faulted;
    }
    trace_command(format("CC_PRINT_NUMBER x=%d y=%d font=%u options=0x%04X value=%d -> %zu words",
                         x, y, font, options, value, words_.size()));
    consumed = 16;
    return Outcome::Done;
}

Coprocessor::Outcome Coprocessor::begin_decompress(uint32_t available, uint32_t& consumed) {
    if (available < 8)
        return Outcome::NeedMore;
    uint32_t dest = arg(0);
    if (!coprocessor_may_write(dest, 1)) {
        fault("CC_DECOMPRESS", cmd_, format("destination 0x%06X is outside writable memory", dest));
        return Outcome::Faulted;
    }
    trace_command(format("CC_DECOMPRESS destination=0x%06X", dest));
    inflate_.begin();
    inflating_ = true;
    inflate_command_ = cmd_;
    inflate_next_ = dest;
    inflate_end_ = region_end(dest);
    // The command word and destination are consumed; the stream follows.
    consumed = 8;
    set_read_offset(cmd_ + 8);
    return Outcome::NeedMore;
}

Coprocessor::Outcome Coprocessor::continue_decompress(uint32_t wp, bool& progress) {
    if (list_write_must_wait(inflate_next_, inflate_end_ - inflate_next_)) {
        return Outcome::Blocked;
    }
    uint32_t available = (wp - rp_) & FIFO_MASK;
    if (available == 0)
        return Outcome::NeedMore;
    std::vector<uint8_t> input(available);
    for (uint32_t i = 0; i < available; ++i)
        input[i] = chip_.memory.fifo_byte(rp_ + i);
    size_t used = 0;
    auto sink = [&](std::span<const uint8_t> out) {
        if (inflate_next_ + uint64_t(out.size()) > inflate_end_)
            return false;
        for (uint8_t b : out)
            coprocessor_write_byte(chip_.memory, inflate_next_++, b);
        return true;
    };
    InflateStream::Status s = inflate_.feed(input, used, sink);
    progress = progress || used > 0;
    switch (s) {
        case InflateStream::Status::NeedInput:
            // Everything that has arrived belongs to the stream: the host may refill the FIFO.
            set_read_offset(rp_ + uint32_t(used));
            return Outcome::NeedMore;
        case InflateStream::Status::End: {
            inflating_ = false;
            cmd_ = inflate_command_;
            trace_command(format("CC_DECOMPRESS end of stream: %llu bytes in, %llu bytes out",
                                 static_cast<unsigned long long>(inflate_.total_in()),
                                 static_cast<unsigned long long>(inflate_.total_out())));
            set_read_offset(align4(rp_ + uint32_t(used)));
            chip_.stats.add_command();
            return Outcome::Done;
        }
        case InflateStream::Status::SinkRefused:
            fault("CC_DECOMPRESS", inflate_command_,
                  format("output runs past the end of writable memory at 0x%06X (stream too long)",
                         inflate_end_));
            return Outcome::Faulted;
        case InflateStream::Status::Corrupt:
            fault("CC_DECOMPRESS", inflate_command_,
                  format("corrupt zlib stream at FIFO offset 0x%03X: ", (rp_ + used) & FIFO_MASK) +
                      inflate_.error());
            return Outcome::Faulted;
    }
    return Outcome::NeedMore;
}

void Coprocessor::start() {
    stop_.store(false, std::memory_order_relaxed);
    thread_ = std::thread([this] { thread_main(); });
}

void Coprocessor::stop() {
    if (!thread_.joinable())
        return;
    stop_.store(true, std::memory_order_seq_cst);
    wake();
    thread_.join();
}

void Coprocessor::thread_main() {
    platform::name_this_thread("novixemu-cop");
    using clock = std::chrono::steady_clock;
    while (!stop_.load(std::memory_order_acquire)) {
        uint32_t seen = wake_seq_.load(std::memory_order_seq_cst);
        if (step())
            continue;
        // Spin a little: the next batch usually follows at once.
        auto until = clock::now() + SPIN_BEFORE_PARKING;
        bool woken = false;
        for (uint32_t i = 0; !woken; ++i) {
            for (int k = 0; k < 32; ++k)
                cpu_relax();
            woken = wake_seq_.load(std::memory_order_acquire) != seen;
            if ((i & 15) == 15 && clock::now() >= until)
                break;
        }
        if (woken)
            continue;
        parked_.store(true, std::memory_order_seq_cst);
        if (wake_seq_.load(std::memory_order_seq_cst) == seen &&
            !stop_.load(std::memory_order_seq_cst)) {
            platform::wait_while_equal(wake_seq_, seen);
        }
        parked_.store(false, std::memory_order_relaxed);
    }
}

}  // namespace novixemu
