#include "core/display.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/touch_panel.h"
#include "platform/processors.h"
#include "platform/spin_pause.h"
#include "platform/thread_name.h"

namespace novixemu {
namespace {

using clock = std::chrono::steady_clock;

// Fast: how many periods a frame with a program's list waits for the program to go on before its
// touch is sampled anyway (a program that sleeps or computes after its swap).
constexpr int PROGRAM_PATIENCE = 4;

// While the display is off it looks at the timing registers again this often.
constexpr auto DISPLAY_OFF_POLL = std::chrono::milliseconds(5);

int16_t saturate16(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}

// Fast: how long the display spins for the front end's touch before it sleeps. The front end
// gives it within a few microseconds of the frame; sleeping instead put a wake-up (5 to 10 us on
// another CPU) on the path of every frame. Realtime frames always sleep.
constexpr auto TOUCH_SPIN = std::chrono::microseconds(100);

// The spin above and a fast frame's second thread (frame_bands.h) only where the process has this
// many CPUs. On two, the second thread took its CPU from the program and the coprocessor (the
// gauges ran at 5,500 to 8,900 frames/s against 9,600 with one), and the spin from a front end
// that shared the display's CPU, for no gain.
constexpr int LEAST_PROCESSORS_TO_SPARE = 4;

// Spins until ready() or `limit` has passed.
template <typename Ready>
void spin_until(std::chrono::microseconds limit, Ready ready) {
    const auto until = clock::now() + limit;
    for (uint32_t i = 0; !ready(); ++i) {
        platform::spin_pause();
        if ((i & 63) == 63 && clock::now() >= until)
            return;
    }
}

}  // namespace

std::optional<std::chrono::nanoseconds> frame_period(const RegisterFile& r) {
    uint64_t div = r.load(REG_PCLK_DIV), line = r.load(REG_LINE_TOTAL),
             frame = r.load(REG_FRAME_TOTAL);
    if (div == 0 || line == 0 || frame == 0)
        return std::nullopt;
    uint64_t clocks = div * line * frame;
    return std::chrono::nanoseconds(clocks * 1'000'000'000 / SYSTEM_CLOCK_HZ);
}

Display::Display(ChipState& chip, CoprocessorPort& coprocessor)
    : chip_(chip), coprocessor_(coprocessor) {}

Display::~Display() {
    stop();
}

void Display::reset(const DisplayConfig& config) {
    touch_enabled_ = config.touch;
    spare_cpus_ = platform::usable_processors() >= LEAST_PROCESSORS_TO_SPARE;
    fast_.store(config.fast, std::memory_order_relaxed);
    renderer_.reset();
    active_.fill(DL_WORD_LIST_END);
    active_words_ = 1;
    for (Frame& f : frames_) {
        f.rgb.fill(0);
        f.tag.fill(0);
    }
    for (FrameRecord& r : records_)
        r = FrameRecord{};
    {
        std::lock_guard lock(drawn_mutex_);
        for (DrawnFrame& d : drawn_)
            d = DrawnFrame{};
    }
    active_origins_ = ListOrigins{};
    recording_.store(false, std::memory_order_relaxed);
    record_next_.store(false, std::memory_order_relaxed);
    frame_number_.store(0, std::memory_order_release);
    swaps_shown_.store(0, std::memory_order_release);
    frames_since_swap_.store(0, std::memory_order_release);
    swaps_completed_.store(0, std::memory_order_release);
    touch_.store(0, std::memory_order_relaxed);
    sampled_touch_ = 0;
    target_touch_.reset();
    unknown_words_.reset();
    repeated_.reset();
    std::lock_guard lock(mutex_);
    frame_ready_ = false;
    touch_given_ = true;
    touch_given_flag_.store(true, std::memory_order_relaxed);
    given_this_hold_ = false;
    swaps_requested_ = swaps_taken_ = swaps_copied_ = 0;
    deferred_request_ = false;
    acts_at_request_ = acts_at_take_ = 0;
    program_request_ = program_take_ = false;
    program_acts_.store(0, std::memory_order_seq_cst);
    incomplete_.store(false, std::memory_order_release);
}

void Display::request_swap(bool by_program) {
    std::lock_guard lock(mutex_);
    ++swaps_requested_;
    note_request(by_program);
    chip_.registers.store(REG_LIST_SWAP, LIST_SWAP_FRAME);
    incomplete_.store(true, std::memory_order_release);
    // Only fast speed shows a frame because a swap is pending; realtime keeps to its clock.
    if (fast_.load(std::memory_order_relaxed))
        display_wake_.notify_one();
}

void Display::note_request(bool by_program) {
    program_request_ = by_program;
    acts_at_request_ = program_acts_.load(std::memory_order_seq_cst);
}

void Display::program_acted() {
    program_acts_.fetch_add(1, std::memory_order_seq_cst);
    // The display announces its wait before it looks at the count (both seq_cst): either it sees
    // the new count, or this sees it waiting and wakes it under the lock.
    if (act_waiter_.load(std::memory_order_seq_cst)) {
        std::lock_guard lock(mutex_);
        display_wake_.notify_one();
    }
}

void Display::timing_changed() {
    std::lock_guard lock(mutex_);
    ++timing_changes_;
    display_wake_.notify_one();
}

bool Display::swap_outstanding() {
    std::lock_guard lock(mutex_);
    return swaps_requested_ != swaps_completed_.load(std::memory_order_acquire);
}

bool Display::defer_swap_request() {
    std::lock_guard lock(mutex_);
    if (!swap_incomplete())
        return false;
    deferred_request_ = true;
    // A fast frame may be waiting to complete until the program asks for its next list.
    display_wake_.notify_one();
    return true;
}

bool Display::swap_deferred() {
    std::lock_guard lock(mutex_);
    return deferred_request_;
}

void Display::cancel_deferred_swap() {
    std::lock_guard lock(mutex_);
    deferred_request_ = false;
}

bool Display::list_untaken() {
    std::lock_guard lock(mutex_);
    return swaps_requested_ != swaps_copied_;
}

bool Display::swap_pending() const {
    return chip_.registers.load(REG_LIST_SWAP) == LIST_SWAP_FRAME;
}

bool Display::next_list_waiting() const {
    // Under the lock: a deferred request turns into a pending one in one step.
    std::lock_guard lock(mutex_);
    return deferred_request_ || swap_pending();
}

void Display::set_touch(int32_t x, int32_t y, bool pressed) {
    uint64_t v =
        uint64_t(pressed) << 32 | uint64_t(uint16_t(saturate16(x))) << 16 | uint16_t(saturate16(y));
    touch_.store(v, std::memory_order_relaxed);
}

bool Display::take_swap() {
    if (!swap_pending())
        return false;
    {
        // Requests that come from here on are for the next frame.
        std::lock_guard lock(mutex_);
        swaps_taken_ = swaps_requested_;
        acts_at_take_ = acts_at_request_;
        program_take_ = program_request_;
    }
    // The list ends at its first dl_list_end: what lies beyond it is never drawn, so it is not
    // copied either (a gauges list is about a tenth of the 8 KiB).
    uint32_t n = 0;
    while (n < DISPLAY_LIST_WORDS) {
        const uint32_t w = chip_.memory.list_word(n);
        active_[n++] = w;
        if (ends_list(w))
            break;
    }
    active_words_ = n;
    // Empty unless the coprocessor records origins (frame captures on).
    active_origins_ = chip_.list_origins.take(n);
    {
        // Taken: REG_LIST_SWAP reads 0 before the coprocessor, which may wait for the copy in a
        // CC_LIST_START, goes on, so a program that sees the FIFO drained past such a command
        // never reads a stale 2. A request made since the take is for the next frame and keeps
        // it at 2.
        std::lock_guard lock(mutex_);
        swaps_copied_ = swaps_taken_;
        if (swaps_requested_ == swaps_taken_)
            chip_.registers.store(REG_LIST_SWAP, 0);
    }
    // The coprocessor may build the next list while this one is rendered and shown (and a logo
    // frame's list is on screen once this frame is finished).
    coprocessor_.list_copied();
    return true;
}

void Display::trace_touch(const TouchRegisters& sampled) {
    const RawTouch& raw = sampled.raw;
    const uint64_t now = raw.pressed ? 1ull << 32 | uint64_t(uint32_t(sampled.position)) : 0;
    if (now == traced_touch_)
        return;
    const char* what = !raw.pressed ? "release" : traced_touch_ ? "move" : "press";
    traced_touch_ = now;
    if (!raw.pressed) {
        chip_.trace.chip_line("touch", what);
        return;
    }
    const uint64_t t = touch_.load(std::memory_order_relaxed);
    char text[128];
    std::snprintf(text, sizeof text, "%s x=%d y=%d raw=%d,%d REG_TOUCH_POSITION=0x%08X", what,
                  int16_t(t >> 16), int16_t(t), raw.x, raw.y, sampled.position);
    chip_.trace.chip_line("touch", text);
}

void Display::sample_touch(const Frame& rendered) {
    RegisterFile& r = chip_.registers;
    uint64_t t = touch_.load(std::memory_order_relaxed);
    sampled_touch_ = t;
    if (!touch_enabled_ || !(t >> 32 & 1)) {
        r.store(REG_TOUCH_RAW, TOUCH_NONE);
        r.store(REG_TOUCH_POSITION, TOUCH_NONE);
        r.store(REG_TOUCHED_TAG, 0);
        target_touch_.sample(RawTouch{});
        if (chip_.trace.enabled())
            trace_touch(TouchRegisters{});
        return;
    }
    // The panel measures through its own skewed map (touch_panel.h); the transform registers,
    // which a calibration sets, bring that back to screen pixels.
    auto coefficient = [&](uint32_t reg) { return int32_t(r.load(reg)); };
    const TouchTransform transform{
        coefficient(REG_TOUCH_TRANSFORM_A), coefficient(REG_TOUCH_TRANSFORM_B),
        coefficient(REG_TOUCH_TRANSFORM_C), coefficient(REG_TOUCH_TRANSFORM_D),
        coefficient(REG_TOUCH_TRANSFORM_E), coefficient(REG_TOUCH_TRANSFORM_F)};
    const ScreenTouch touch{int16_t(t >> 16), int16_t(t), true};
    const TouchRegisters sampled = sample_touch_registers(touch, transform, rendered);
    r.store(REG_TOUCH_RAW, uint32_t(uint16_t(sampled.raw.x)) << 16 | uint16_t(sampled.raw.y));
    r.store(REG_TOUCH_POSITION, sampled.position);
    r.store(REG_TOUCHED_TAG, sampled.tag);
    target_touch_.sample(sampled.raw);
    if (chip_.trace.enabled())
        trace_touch(sampled);
}

void Display::render_back() {
    Frame& back = frames_[1 - shown_];
    FrameRecord& record = records_[1 - shown_];
    {
        std::lock_guard lock(drawn_mutex_);
        DrawnFrame& drawn = drawn_[1 - shown_];
        drawn.frame = frame_number_.load(std::memory_order_relaxed) + 1;
        drawn.list.assign(active_.begin(), active_.begin() + active_words_);
        drawn.handles = renderer_.bitmap_handles();
        const ScreenTouch touch = sampled_touch();
        drawn.touch = {int16_t(touch.x), int16_t(touch.y), touch.pressed};
        drawn.origins = active_origins_;
        // The record this frame replaces is no longer the record of a frame in hand.
        record.frame = 0;
    }
    if (recording_.load(std::memory_order_relaxed) ||
        (record_next_.load(std::memory_order_relaxed) &&
         record_next_.exchange(false, std::memory_order_relaxed))) {
        render_recorded(back, record);
        return;
    }
    const std::span<const uint32_t> list(active_.data(), active_words_);
    // Fast frames follow each other as soon as they are drawn: with CPUs to spare, two threads
    // draw each one.
    if (spare_cpus_ && fast_.load(std::memory_order_relaxed))
        bands_.render(renderer_, list, chip_.memory, back);
    else
        renderer_.render_frame(list, chip_.memory, back);
    blank_outside_visible(back, chip_.registers.load(REG_LINE_VISIBLE),
                          chip_.registers.load(REG_FRAME_VISIBLE));
}

void Display::render_recorded(Frame& back, FrameRecord& record) {
    FrameRecord drawing;
    {
        std::lock_guard lock(drawn_mutex_);
        const DrawnFrame& drawn = drawn_[1 - shown_];
        drawing.frame = drawn.frame;
        drawing.list = drawn.list;
        drawing.handles = drawn.handles;
        drawing.origins = drawn.origins;
        // What the front end reads as this frame's touch: sampled as the frame before completed.
        drawing.touch = drawn.touch;
    }
    draw_recorded(renderer_, recorder_, chip_.memory, chip_.registers, back, drawing);
    std::lock_guard lock(drawn_mutex_);
    record = std::move(drawing);
}

void Display::draw_recorded(Renderer& renderer, FrameRecorder& recorder, const ChipMemory& memory,
                            const RegisterFile& registers, Frame& into, FrameRecord& record) {
    record.registers = frame_registers(registers);
    const ChipMemory& drawn_from = recorder.begin(memory);
    renderer.render_frame(record.list, drawn_from, into, &recorder);
    recorder.finish(record);
    // From the record's registers, so that a replay blanks exactly the same.
    blank_outside_visible(into, register_value(record.registers, REG_LINE_VISIBLE),
                          register_value(record.registers, REG_FRAME_VISIBLE));
}

std::optional<FrameRecord> Display::record_shown_frame() {
    FrameRecord record;
    {
        std::lock_guard lock(drawn_mutex_);
        const uint64_t shown = frame_number();
        const auto slot = std::find_if(drawn_.begin(), drawn_.end(), [&](const DrawnFrame& d) {
            return d.frame != 0 && d.frame == shown;
        });
        if (shown == 0 || slot == drawn_.end())
            return std::nullopt;
        const size_t index = size_t(slot - drawn_.begin());
        if (records_[index].frame == shown)
            return records_[index];
        record.frame = slot->frame;
        record.list = slot->list;
        record.handles = slot->handles;
        record.origins = slot->origins;
        record.touch = slot->touch;
    }
    // A renderer of its own, started from the handles the frame began with: the display's keeps
    // drawing meanwhile.
    Renderer renderer;
    renderer.set_bitmap_handles(record.handles);
    FrameRecorder recorder;
    auto scratch = std::make_unique<Frame>();
    draw_recorded(renderer, recorder, chip_.memory, chip_.registers, *scratch, record);
    return record;
}

const FrameRecord* Display::frame_record() const {
    const FrameRecord& r = records_[shown_];
    return r.frame != 0 && r.frame == frame_number() ? &r : nullptr;
}

void Display::show_frame(bool swapped) {
    if (swapped) {
        // Shown from this frame on: the touch sampled next is the one made while it is on
        // screen, so a calibration target's first sample is already its own.
        target_touch_.on_swap();
        coprocessor_.list_shown();
        chip_.stats.add_swap();
        if (chip_.trace.enabled())
            chip_.trace.chip_line("disp", "swap");
        unknown_words_.check(std::span(active_.data(), active_words_),
                             frame_number_.load(std::memory_order_relaxed) + 1, chip_.stats,
                             chip_.trace);
    }
    if (const uint64_t repeated = repeated_.frame_shown(swapped))
        chip_.stats.add_repeated_frames(repeated);
    if (swapped) {
        // Counted in requests, not in frames that took one: two that came before one frame
        // (which only the threads' timing decides) still move the count by two.
        swaps_shown_.store(swaps_taken_, std::memory_order_release);
        frames_since_swap_.store(0, std::memory_order_release);
    } else {
        frames_since_swap_.store(frames_since_swap_.load(std::memory_order_relaxed) + 1,
                                 std::memory_order_release);
    }
    uint64_t n = frame_number_.load(std::memory_order_relaxed) + 1;
    chip_.stats.add_frame();
    chip_.trace.set_frame(n);
    frame_number_.store(n, std::memory_order_release);
}

void Display::complete_frame(bool swapped) {
    {
        // REG_FRAME_COUNT moves with the touch registers, so a program that polls the count
        // reads the touch of the frame counted, however soon it reads; a traced read takes both
        // at once (frame_result).
        std::lock_guard lock(results_mutex_);
        sample_touch(frames_[shown_]);
        chip_.registers.store(REG_FRAME_COUNT,
                              uint32_t(frame_number_.load(std::memory_order_relaxed)));
    }
    // The swap completes only now: the coprocessor's next CC_LIST_SWAP goes on once the touch
    // made while its list was on screen is in the registers. A program that reads the touch
    // after its next batch has drained so sees the frame it last saw, and what it reads after a
    // swap never depends on how far the display has come (in fast speed too, where the next frame
    // may follow at once: thread_main).
    if (swapped) {
        {
            std::lock_guard lock(mutex_);
            if (deferred_request_) {
                // The coprocessor's CC_LIST_SWAP, made now: a swap is pending again.
                deferred_request_ = false;
                ++swaps_requested_;
                note_request(true);
                chip_.registers.store(REG_LIST_SWAP, LIST_SWAP_FRAME);
            } else if (swaps_requested_ == swaps_taken_) {
                incomplete_.store(false, std::memory_order_release);
            }
        }
        coprocessor_.swap_completed();
        swaps_completed_.store(swaps_taken_, std::memory_order_release);
    }
    // A swap completed, a new frame count and touch sample: a polling read may go on.
    chip_.changes.changed();
}

void Display::produce_frame() {
    const bool swapped = take_swap();
    render_back();
    show_frame(swapped);
    shown_ = 1 - shown_;
    complete_frame(swapped);
}

Display::FrameResult Display::frame_result(uint32_t cell) {
    std::lock_guard lock(results_mutex_);
    return {chip_.registers.load_cell(cell), chip_.registers.load(REG_FRAME_COUNT)};
}

bool Display::wait_frame(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return frame_shown_.wait_for(lock, timeout, [&] { return frame_ready_ || stop_; }) &&
           frame_ready_;
}

void Display::touch_given() {
    std::lock_guard lock(mutex_);
    touch_given_ = given_this_hold_ = true;
    touch_given_flag_.store(true, std::memory_order_release);
    display_wake_.notify_one();
}

void Display::release_frame() {
    std::lock_guard lock(mutex_);
    released_at_ = std::chrono::steady_clock::now();
    frame_ready_ = false;
    // Said once per frame: a touch given already may have been used by the next frame, and
    // must not count again for the one after it.
    if (!given_this_hold_)
        touch_given_ = true;
    touch_given_flag_.store(touch_given_, std::memory_order_release);
    display_wake_.notify_one();
}

void Display::start() {
    frames_ended_.store(false, std::memory_order_release);
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        frame_ready_ = false;
        touch_given_ = true;
        touch_given_flag_.store(true, std::memory_order_relaxed);
        given_this_hold_ = false;
    }
    thread_ = std::thread([this] {
        name_this_thread("display");
        thread_main();
    });
}

void Display::set_fast(bool fast) {
    fast_.store(fast, std::memory_order_relaxed);
    std::lock_guard lock(mutex_);
    display_wake_.notify_all();
}

ScreenTouch Display::sampled_touch() const {
    return {int16_t(sampled_touch_ >> 16), int16_t(sampled_touch_),
            (sampled_touch_ >> 32 & 1) != 0};
}

void Display::end_frames() {
    frames_ended_.store(true, std::memory_order_release);
    stop();
    // A read waiting for a swap to complete looks again, and finds the frames ended.
    chip_.changes.changed();
}

void Display::stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            display_wake_.notify_one();
            frame_shown_.notify_all();
        }
        thread_.join();
    }
    // No frame is being drawn now.
    bands_.stop();
}

void Display::thread_main() {
    // `shown` is when the last frame went to the front end (or the display came on); `next` when
    // the next one is due in realtime, planned with the timing registers as of `planned`.
    clock::time_point shown = clock::now();
    clock::time_point next = shown;
    std::unique_lock lock(mutex_);
    uint64_t planned = timing_changes_;
    while (!stop_) {
        std::optional<std::chrono::nanoseconds> period = frame_period(chip_.registers);
        if (timing_changes_ != planned) {
            // New timing: the next frame is one new period after the last.
            planned = timing_changes_;
            next = period ? shown + *period : clock::now();
        }
        auto retimed = [&] { return timing_changes_ != planned; };
        if (!period) {
            display_wake_.wait_for(lock, DISPLAY_OFF_POLL, [&] { return stop_ || retimed(); });
            next = shown = released_at_ = clock::now();
            continue;
        }
        const bool fast = fast_.load(std::memory_order_relaxed);
        // Fast: a frame without a swap comes one period after the front end let go of the last
        // one (not after it was handed over), so a front end that holds frames a while does not
        // shorten the time the program has to build its next list.
        // While the front end holds a frame (a paused window, a page waiting for its canvas)
        // the display sleeps until the release, at either speed, rather than turn in a loop.
        const clock::time_point due = frame_ready_ ? clock::time_point::max()
                                      : !fast      ? next
                                                   : released_at_ + *period;
        display_wake_.wait_until(lock, due, [&] {
            return stop_ || retimed() || (fast && swap_pending()) ||
                   (!frame_ready_ && due == clock::time_point::max());
        });
        if (stop_)
            break;
        if (retimed() || (!(fast && swap_pending()) && (frame_ready_ || clock::now() < due)))
            continue;
        lock.unlock();
        const bool swapped = take_swap();
        render_back();
        lock.lock();
        // The front end may still hold the last frame: the new one is handed over once it lets go.
        display_wake_.wait(lock, [&] { return stop_ || !frame_ready_; });
        if (stop_)
            break;
        lock.unlock();
        show_frame(swapped);
        lock.lock();
        shown_ = 1 - shown_;
        frame_ready_ = true;
        touch_given_ = given_this_hold_ = false;
        touch_given_flag_.store(false, std::memory_order_relaxed);
        frame_shown_.notify_one();
        shown = clock::now();
        if (!fast && shown - std::max(due, released_at_) >= *period / LATE_FRAME_SHARE_DIVISOR)
            chip_.stats.add_late_frame();
        // Fast frames run ahead of the schedule; a switch back to realtime starts from now.
        next = fast ? shown + *period : next + *period;
        // After a stall (a slow front end, the display switched off and on) pick up the pace
        // from now rather than bursting to catch up.
        if (next < shown)
            next = shown;
        // The front end gives the touch made while this frame is on screen; sampled, it
        // completes the frame's swap.
        if (fast && spare_cpus_ && !touch_given_) {
            lock.unlock();
            spin_until(TOUCH_SPIN,
                       [&] { return touch_given_flag_.load(std::memory_order_acquire); });
            lock.lock();
        }
        display_wake_.wait(lock, [&] { return stop_ || touch_given_; });
        // Fast, a frame with a program's list may follow the frame before at once, while the
        // program, whose swap came with that frame or was asked for after it, still reads the
        // touch it answers with. This frame's touch is sampled only once the program has gone
        // on (program_acted()), or PROGRAM_PATIENCE periods on: so the program reads the touch
        // of the frame it last saw, as in realtime, however the threads run.
        if (fast && swapped && program_take_) {
            act_waiter_.store(true, std::memory_order_seq_cst);
            display_wake_.wait_until(lock, shown + PROGRAM_PATIENCE * *period, [&] {
                return stop_ || program_acts_.load(std::memory_order_seq_cst) != acts_at_take_;
            });
            act_waiter_.store(false, std::memory_order_relaxed);
        }
        if (stop_)
            break;
        lock.unlock();
        complete_frame(swapped);
        lock.lock();
        // The program builds its next list from the touch just sampled: a front end that gave
        // it late (a window whose present waited for the screen) still leaves it half a period
        // before the next frame takes a swap, so the frames follow the front end's phase
        // rather than one missed list putting every later one a frame behind.
        if (!fast)
            next = std::max(next, clock::now() + *period / 2);
    }
}

}  // namespace novixemu
