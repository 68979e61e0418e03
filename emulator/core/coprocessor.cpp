#include "core/coprocessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "core/command_table.h"
#include "core/coprocessor_routines.h"
#include "core/registers.h"
#include "core/text_layout.h"
#include "memory/memory_map.h"
#include "platform/spin_pause.h"
#include "platform/thread_name.h"
#include "render/builtin_fonts.h"
#include "render/display_list_table.h"

namespace novixemu {
namespace {

// The size is a power of two, so this mask wraps offsets and also turns a difference of two
// offsets into a byte count.
constexpr uint32_t FIFO_MASK = MEM_COMMAND_FIFO_SIZE - 1;
// The host never hands over more than this: one word of the ring always stays free.
constexpr uint32_t FIFO_CAPACITY = MEM_COMMAND_FIFO_SIZE - 4;
// While a command's remaining bytes are expected, the coprocessor watches for them this long
// before it parks: the host sends the rest of a command within microseconds, and a futex wake-up
// costs tens of them. Otherwise (the FIFO drained, a swap to wait for) it parks at once.
constexpr auto SPIN_FOR_REMAINING_BYTES = std::chrono::microseconds(50);

// Cuts the result at 199 characters, and the arguments pass through C varargs, so a std::string
// has to be joined on outside.
std::string format(const char* fmt, auto... args) {
    char text[200];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

// Rounds up to a word boundary: 5 becomes 8, and 8 stays 8.
uint32_t align4(uint32_t offset) {
    return (offset + 3) & ~3u;
}

std::string range_text(uint64_t address, uint64_t count) {
    return format("0x%06llX + %llu bytes", static_cast<unsigned long long>(address),
                  static_cast<unsigned long long>(count));
}

}  // namespace

Coprocessor::Coprocessor(ChipState& chip, DisplayPort& display) : chip_(chip), display_(display) {}

// The thread must be joined before its std::thread member is destroyed, or the process terminates.
// Without a running thread stop() does nothing.
Coprocessor::~Coprocessor() {
    stop();
}

void Coprocessor::reset(CoprocessorStepHook step_hook) {
    step_hook_ = step_hook;
    write_offset_.store(0, std::memory_order_release);
    calibration.reset();
    logo.reset();
    rp_ = 0;
    cmd_ = 0;
    fill_ = 0;
    recent_next_ = recent_count_ = 0;
    {
        std::lock_guard lock(fault_mutex_);
        last_fault_.reset();
        fault_panel_.reset();
    }
    swap_deferred_ = false;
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
    if (bytes == 0)
        chip_.list_origins.list_started();
}

std::vector<uint8_t> Coprocessor::command_bytes() const {
    // A stream's bytes are not the command's: only its word and arguments are kept.
    const CommandInfo* command = find_command(chip_.memory.fifo_word(cmd_));
    const uint32_t count = command && command->follows == Follows::Stream
                               ? 4 + 4 * uint32_t(command->argument_words)
                               : consumed_;
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = chip_.memory.fifo_byte(cmd_ + i);
    return bytes;
}

void Coprocessor::note_memory_write(uint64_t address, uint64_t count) {
    if (!chip_.list_origins.recording())
        return;
    const uint64_t begin = std::max<uint64_t>(address, MEM_DISPLAY_LIST);
    const uint64_t end =
        std::min<uint64_t>(address + count, MEM_DISPLAY_LIST + MEM_DISPLAY_LIST_SIZE);
    if (begin >= end)
        return;
    const uint32_t first = uint32_t(begin - MEM_DISPLAY_LIST) / 4;
    const uint32_t last = uint32_t(end - MEM_DISPLAY_LIST - 1) / 4;
    chip_.list_origins.command_wrote(first, last - first + 1, cmd_, command_bytes());
}

void Coprocessor::routine_wrote_list(uint32_t first, uint32_t count) {
    if (chip_.list_origins.recording())
        chip_.list_origins.command_wrote(first, count, cmd_, command_bytes());
}

void Coprocessor::remember_command_offset(uint32_t offset) {
    const uint32_t newest = (recent_next_ + FAULT_RECENT_COMMANDS - 1) % FAULT_RECENT_COMMANDS;
    // A command whose bytes are still arriving is tried again from the same offset.
    if (recent_count_ > 0 && recent_[newest] == offset)
        return;
    recent_[recent_next_] = uint16_t(offset);
    recent_next_ = (recent_next_ + 1) % FAULT_RECENT_COMMANDS;
    recent_count_ = std::min<uint32_t>(recent_count_ + 1, FAULT_RECENT_COMMANDS);
}

std::optional<FaultRecord> Coprocessor::last_fault() const {
    std::lock_guard lock(fault_mutex_);
    return last_fault_;
}

std::optional<CaptureFile> Coprocessor::last_fault_capture(const std::string& release) const {
    std::lock_guard lock(fault_mutex_);
    if (!last_fault_ || !fault_panel_)
        return std::nullopt;
    return CaptureFile{*fault_panel_, last_fault_, release};
}

// Besides wrapping and publishing the offset, this sets moved_, which tells step() that a handler
// has already placed the read offset and that it must not be advanced again.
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
        chip_.trace.chip_line("cop", format("0x%03X ", cmd_) + text);
}

void Coprocessor::fault(const char* command, uint32_t fifo_offset, const std::string& reason) {
    inflating_ = false;
    // First, before the program can see the fault and go on: the frame on the panel as the
    // faulting command ran, and what the coprocessor knew, both kept before the fault counts.
    std::optional<FrameRecord> panel = display_.record_shown_frame();
    const uint64_t shown_frame = panel ? panel->frame : display_.displayed_frames();
    {
        FaultRecord r;
        r.command = command;
        r.fifo_offset = fifo_offset & FIFO_MASK;
        r.reason = reason;
        r.frame = shown_frame;
        r.write_offset = write_offset_.load(std::memory_order_acquire);
        for (uint32_t i = 0; i < recent_count_; ++i) {
            const uint16_t o = recent_[(recent_next_ + FAULT_RECENT_COMMANDS - recent_count_ + i) %
                                       FAULT_RECENT_COMMANDS];
            if (o != r.fifo_offset)
                r.recent_commands.push_back(o);
        }
        for (uint32_t i = 0; i < MEM_COMMAND_FIFO_SIZE; ++i)
            r.fifo[i] = chip_.memory.fifo_byte(i);
        for (uint32_t w = 0; w < fill_ / 4; ++w)
            r.list_building.push_back(chip_.memory.list_word(w));
        std::lock_guard lock(fault_mutex_);
        last_fault_ = std::move(r);
        fault_panel_ = std::move(panel);
    }
    // Said before it counts, so that the run's line naming the capture comes after this one.
    std::string text =
        format("%s at FIFO offset 0x%03X: ", command, fifo_offset & FIFO_MASK) + reason;
    std::fprintf(stderr, "novixemu: coprocessor fault: %s\n", text.c_str());
    if (chip_.trace.enabled())
        chip_.trace.chip_line("fault", text);
    chip_.stats.add_fault();
    chip_.registers.store(REG_FIFO_READ, FIFO_READ_FAULT);
    fault_frame_.store(shown_frame, std::memory_order_relaxed);
    // Last: once faulted() is seen, this thread touches no register until it is reset.
    faulted_.store(true, std::memory_order_release);
}

void Coprocessor::report_unimplemented(const std::string& what) {
    std::fprintf(stderr, "novixemu: not implemented by this emulator: %s\n", what.c_str());
    if (chip_.trace.enabled())
        chip_.trace.chip_line("cop", "not implemented by this emulator: " + what);
}

bool Coprocessor::list_write_must_wait(uint64_t address, uint64_t count) const {
    // A requested swap shows the list as it was when requested: the coprocessor does not touch
    // display-list memory until the display has copied it (it may while that frame is shown).
    bool touches_list = count > 0 && address < MEM_DISPLAY_LIST + MEM_DISPLAY_LIST_SIZE &&
                        address + count > MEM_DISPLAY_LIST;
    return touches_list && display_.list_untaken();
}

bool Coprocessor::append_list_words(const uint32_t* words, size_t count, uint32_t fifo_offset,
                                    const char* command) {
    if (fill_ + 4 * uint64_t(count) > MEM_DISPLAY_LIST_SIZE) {
        fault(command, fifo_offset,
              format("display list past 8 KiB (REG_LIST_FILL %u, %zu more words)", fill_, count));
        return false;
    }
    if (chip_.list_origins.recording())
        chip_.list_origins.command_wrote(fill_ / 4, uint32_t(count), cmd_, command_bytes());
    for (size_t i = 0; i < count; ++i) {
        uint32_t w = words[i];
        for (uint32_t b = 0; b < 4; ++b)
            chip_.memory.set_list_byte(fill_ + b, uint8_t(w >> (8 * b)));
        fill_ += 4;
    }
    chip_.registers.store(REG_LIST_FILL, fill_);
    return true;
}

void Coprocessor::request_reset() {
    chip_.registers.store(REG_FIFO_WRITE, 0);
    clear_write_offset();
    if (faulted()) {
        chip_.registers.store(REG_FIFO_READ, 0);
        chip_.registers.store(REG_LIST_FILL, 0);
    }
    reset_requested_.store(true, std::memory_order_release);
    wake();
}

void Coprocessor::reset_after_request() {
    rp_ = cmd_ = fill_ = 0;
    held_by_swap_ = false;
    if (swap_deferred_) {
        display_.cancel_deferred_swap();
        swap_deferred_ = false;
    }
    inflating_ = false;
    calibration.abandon();
    logo.reset();
    chip_.registers.store(REG_FIFO_READ, 0);
    chip_.registers.store(REG_LIST_FILL, 0);
    faulted_.store(false, std::memory_order_release);
    if (chip_.trace.enabled())
        chip_.trace.chip_line(
            "cop", "REG_COPRO_RESET: coprocessor reset, FIFO offsets and REG_LIST_FILL 0");
}

bool Coprocessor::step() {
    expecting_bytes_ = false;
    if (reset_requested_.exchange(false, std::memory_order_acq_rel))
        reset_after_request();
    if (faulted())
        return false;
    bool progress = false;
    for (;;) {
        // A traced run goes on after a CC_LIST_SWAP only once its frame is complete, so the
        // display's lines of that frame never race with the next command's.
        if (held_by_swap_) {
            if (display_.hold_after_swap())
                return progress;
            held_by_swap_ = false;
        }
        const uint32_t wp = write_offset_.load(std::memory_order_acquire);
        if (wp % 4 != 0 || wp >= MEM_COMMAND_FIFO_SIZE) {
            fault("REG_FIFO_WRITE", rp_,
                  format("write offset 0x%04X is %s", wp,
                         wp >= MEM_COMMAND_FIFO_SIZE ? "outside the 4096-byte FIFO"
                                                     : "not a multiple of 4"));
            return true;
        }
        if (inflating_) {
            Outcome o = continue_decompress(wp, progress);
            expecting_bytes_ = o == Outcome::NeedMore;
            if (o != Outcome::Done)
                return progress;
            progress = true;
            continue;
        }
        uint32_t available = (wp - rp_) & FIFO_MASK;
        if (available < 4)
            return progress;
        cmd_ = rp_;
        remember_command_offset(rp_);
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
                expecting_bytes_ = true;
                return progress;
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
    const uint32_t first_word = fill_ / 4;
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
    chip_.list_origins.words_passed(first_word, n, rp_);
    set_read_offset(rp_ + n * 4);
    return n;
}

Coprocessor::Outcome Coprocessor::execute(uint32_t word, uint32_t available, uint32_t& consumed) {
    const CommandInfo* command = find_command(word);
    if (!command) {
        fault(command_name(word).c_str(), cmd_, format("unknown command code 0x%02X", word & 0xFF));
        return Outcome::Faulted;
    }
    const uint32_t fixed = 4 + 4 * uint32_t(command->argument_words);
    if (available < fixed)
        return Outcome::NeedMore;
    consumed_ = fixed;
    text_.clear();
    if (command->follows == Follows::String) {
        Outcome o = take_string(command->name, available);
        if (o != Outcome::Done)
            return o;
    }
    appended_words_ = -1;
    trace_note_ = nullptr;
    const Outcome o = (this->*command->run)();
    consumed = consumed_;
    if ((o == Outcome::Done || inflating_) && chip_.trace.enabled())
        trace_command(*command);
    if (swap_requested_) {
        swap_requested_ = false;
        display_.request_swap();
        held_by_swap_ = true;
    }
    return o;
}

void Coprocessor::trace_command(const CommandInfo& command) {
    uint32_t args[MAX_COMMAND_ARGUMENTS] = {};
    for (uint32_t i = 0; i < command.argument_words && i < MAX_COMMAND_ARGUMENTS; ++i)
        args[i] = arg(i);
    std::string text = describe_command(command, args);
    if (command.follows == Follows::String)
        text += " \"" + text_ + "\"";
    if (appended_words_ >= 0)
        text += format(" -> %d words", appended_words_);
    if (trace_note_)
        text += trace_note_;
    trace_command(text);
}

// Collects the text into text_ and sets consumed_ to the start of the next command. It scans from
// the beginning on each try, which works because execute() has emptied text_.
Coprocessor::Outcome Coprocessor::take_string(const char* command, uint32_t available) {
    // The string ends at its NUL; the next command starts at the next multiple of 4 after it.
    for (uint32_t i = consumed_;; ++i) {
        if (i >= available) {
            // The host cannot send more than this while the command holds the FIFO, so waiting for
            // the NUL would last forever.
            if (available >= FIFO_CAPACITY) {
                fault(command, cmd_, "string without a NUL fills the whole FIFO");
                return Outcome::Faulted;
            }
            return Outcome::NeedMore;
        }
        uint8_t c = chip_.memory.fifo_byte(cmd_ + i);
        if (c == 0) {
            // For CC_PRINT_TEXT with "Hi" the text is at bytes 12 and 13 and the NUL at 14, so the
            // next command starts at 16.
            consumed_ = align4(i + 1);
            return Outcome::Done;
        }
        text_.push_back(char(c));
    }
}

Coprocessor::Outcome Coprocessor::list_start() {
    if (display_.list_untaken())
        return Outcome::Blocked;
    set_list_fill(0);
    return Outcome::Done;
}

Coprocessor::Outcome Coprocessor::list_swap() {
    // The next list is built while the last is shown, but requested only once that frame is
    // complete (its touch sampled): a program that waits for the FIFO to drain then reads the
    // touch of the frame its last list was on. Untraced, the display makes the request as it
    // completes the frame and goes on to the next at once; the command ends once it has.
    if (swap_deferred_) {
        if (display_.swap_deferred())
            return Outcome::Blocked;
        swap_deferred_ = false;
        return Outcome::Done;
    }
    if (display_.swap_incomplete()) {
        if (display_.defer_swap_request()) {
            swap_deferred_ = true;
            return Outcome::Blocked;
        }
        // Not deferred (a traced run), the request goes out after the command's trace line, as
        // any other.
        if (display_.swap_incomplete())
            return Outcome::Blocked;
    }
    // Requested by execute() once the command's trace line is queued: the display's swap line
    // must never come first.
    swap_requested_ = true;
    return Outcome::Done;
}

Coprocessor::Outcome Coprocessor::fill() {
    uint32_t address = arg(0), value = arg(1), count = arg(2);
    if (!coprocessor_may_write(address, count)) {
        fault("CC_FILL", cmd_, range_text(address, count) + " is outside writable memory");
        return Outcome::Faulted;
    }
    if (list_write_must_wait(address, count))
        return Outcome::Blocked;
    for (uint32_t i = 0; i < count; ++i)
        coprocessor_write_byte(chip_.memory, address + i, uint8_t(value));
    note_memory_write(address, count);
    return Outcome::Done;
}

Coprocessor::Outcome Coprocessor::copy() {
    uint32_t dst = arg(0), src = arg(1), count = arg(2);
    if (!coprocessor_may_read(src, count)) {
        fault("CC_COPY", cmd_, "source " + range_text(src, count) + " is outside readable memory");
        return Outcome::Faulted;
    }
    if (!coprocessor_may_write(dst, count)) {
        fault("CC_COPY", cmd_,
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
    note_memory_write(dst, count);
    return Outcome::Done;
}

Coprocessor::Outcome Coprocessor::append_list() {
    uint32_t src = arg(0), count = arg(1);
    if (count % 4 != 0) {
        // Display lists are whole words: a partial one would shift every later word.
        fault("CC_APPEND_LIST", cmd_, format("count %u is not a multiple of 4", count));
        return Outcome::Faulted;
    }
    if (!coprocessor_may_read(src, count)) {
        fault("CC_APPEND_LIST", cmd_,
              "source " + range_text(src, count) + " is outside readable memory");
        return Outcome::Faulted;
    }
    if (fill_ + uint64_t(count) > MEM_DISPLAY_LIST_SIZE) {
        fault("CC_APPEND_LIST", cmd_,
              format("display list past 8 KiB (REG_LIST_FILL %u, %u more bytes)", fill_, count));
        return Outcome::Faulted;
    }
    if (list_write_must_wait(MEM_DISPLAY_LIST + fill_, count))
        return Outcome::Blocked;
    // Byte by byte from a snapshot of the source, so a source inside the display list itself
    // reads what was there before the append.
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = coprocessor_read_byte(chip_.memory, src + i);
    for (uint32_t i = 0; i < count; ++i)
        chip_.memory.set_list_byte(fill_ + i, bytes[i]);
    note_memory_write(MEM_DISPLAY_LIST + fill_, count);
    set_list_fill(fill_ + count);
    return Outcome::Done;
}

// Stores only the address of the metric block, replacing any earlier binding. The block is read
// when text is laid out, so it must still be valid then. The range check on the font also keeps
// the shift below within 32 bits.
Coprocessor::Outcome Coprocessor::bind_font() {
    uint32_t font = arg(0), block = arg(1);
    if (font >= FONT_COUNT) {
        fault("CC_BIND_FONT", cmd_, format("font %u is outside 0..31", font));
        return Outcome::Faulted;
    }
    // Text layout reads the metric block from the 20-bit graphics space.
    if (!coprocessor_may_read(block, METRIC_BLOCK_SIZE) || block >= MEM_DISPLAY_LIST) {
        fault("CC_BIND_FONT", cmd_,
              "metric block " + range_text(block, METRIC_BLOCK_SIZE) +
                  " is outside general memory and ROM");
        return Outcome::Faulted;
    }
    font_blocks_[font] = block;
    fonts_bound_ |= 1u << font;
    return Outcome::Done;
}

// Each step() calls this again while the routine reports Blocked. Progress is kept in the
// calibration member, so a new call carries on where the last one stopped, and the read offset
// stays on the command meanwhile.
Coprocessor::Outcome Coprocessor::touch_calibrate() {
    if (run_touch_calibrate(*this, cmd_) == Outcome::Blocked)
        return Outcome::Blocked;
    return Outcome::Done;
}

// Called repeatedly like touch_calibrate(), but the routine places the FIFO offsets itself when it
// ends, and step() then leaves them alone.
Coprocessor::Outcome Coprocessor::play_logo() {
    if (run_play_logo(*this, cmd_) == Outcome::Blocked)
        return Outcome::Blocked;
    trace_note_ = ": offsets back to 0";
    return Outcome::Done;
}

Coprocessor::Outcome Coprocessor::print_text() {
    return print_words("CC_PRINT_TEXT", [&](const TextPlacement& at) {
        layout_text(chip_.memory, at, text_, words_);
    });
}

Coprocessor::Outcome Coprocessor::print_number() {
    const int32_t value = int32_t(arg(2));
    return print_words("CC_PRINT_NUMBER", [&](const TextPlacement& at) {
        layout_number(chip_.memory, at, value, words_);
    });
}

template <typename Layout>
Coprocessor::Outcome Coprocessor::print_words(const char* command, Layout layout) {
    uint32_t position = arg(0), font_options = arg(1);
    uint32_t font = font_options & 0xFFFF;
    uint16_t options = uint16_t(font_options >> 16);
    if (font >= FONT_COUNT || !(fonts_bound_ >> font & 1)) {
        fault(command, cmd_, format("font %u has no metric block (bind it first)", font));
        return Outcome::Faulted;
    }
    if (list_write_must_wait(MEM_DISPLAY_LIST + fill_, 4))
        return Outcome::Blocked;
    words_.clear();
    layout(TextPlacement{font, font_blocks_[font], int16_t(position & 0xFFFF),
                         int16_t(position >> 16), options});
    if (!append_list_words(words_.data(), words_.size(), cmd_, command))
        return Outcome::Faulted;
    appended_words_ = int32_t(words_.size());
    return Outcome::Done;
}

// Opens the stream and writes nothing yet. The output length is unknown, so only the first
// destination byte is checked here; the end of its memory region is kept as the limit for
// everything that follows.
Coprocessor::Outcome Coprocessor::decompress() {
    uint32_t dest = arg(0);
    if (!coprocessor_may_write(dest, 1)) {
        fault("CC_DECOMPRESS", cmd_, format("destination 0x%06X is outside writable memory", dest));
        return Outcome::Faulted;
    }
    inflate_.begin();
    inflating_ = true;
    // Kept separately so that later faults and the closing trace line can name the command's
    // offset rather than a place in the stream.
    inflate_command_ = cmd_;
    inflate_next_ = dest;
    inflate_end_ = region_end(dest);
    // The command word and destination are consumed; the stream follows.
    set_read_offset(cmd_ + consumed_);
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
        const uint32_t from = inflate_next_;
        for (uint8_t b : out)
            coprocessor_write_byte(chip_.memory, inflate_next_++, b);
        note_memory_write(from, out.size());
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
            if (chip_.trace.enabled()) {
                trace_command(format("CC_DECOMPRESS end of stream: %llu bytes in, %llu bytes out",
                                     static_cast<unsigned long long>(inflate_.total_in()),
                                     static_cast<unsigned long long>(inflate_.total_out())));
            }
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

// The flag is cleared before the thread exists, or the new loop could see an old stop and end at
// once. An earlier thread must have been joined by then.
void Coprocessor::start() {
    stop_.store(false, std::memory_order_relaxed);
    thread_ = std::thread([this] {
        name_this_thread("coprocessor");
        thread_main();
    });
}

// The flag is set before the wake-up, so that a parked thread sees it when it resumes. Calling
// this again after the join does nothing.
void Coprocessor::stop() {
    if (!thread_.joinable())
        return;
    stop_.store(true, std::memory_order_seq_cst);
    wake();
    thread_.join();
}

void Coprocessor::thread_main() {
    using clock = std::chrono::steady_clock;
    while (!stop_.load(std::memory_order_acquire)) {
        uint32_t seen = wake_seq_.load(std::memory_order_seq_cst);
        if (step_hook_)
            step_hook_(*this);
        if (step()) {
            // REG_FIFO_READ moved, or what a command wrote: a polling read may go on.
            chip_.changes.changed();
            continue;
        }
        settled_seq_.store(seen, std::memory_order_release);
        bool woken = false;
        const auto until =
            expecting_bytes_ ? clock::now() + SPIN_FOR_REMAINING_BYTES : clock::now();
        for (uint32_t i = 0; expecting_bytes_ && !woken; ++i) {
            for (int k = 0; k < 32; ++k)
                platform::spin_pause();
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
