/*
 * Runs the display thread, which waits until a frame is due, renders it, and holds still until the
 * front end lets go of the picture. thread_main() does the pacing; produce_frame() does one
 * frame's work in a fixed order: swap, render, blanking, touch, count. Other threads reach it
 * through registers, atomics and flags under mutex_, with changed_ waking whoever waits. The front
 * end must pair a successful wait_frame() with release_frame(), since no further frame is made in
 * between.
 */
#include "core/display_timing.h"

#include <algorithm>

#include "core/chip.h"
#include "core/touch_panel.h"
#include "platform/thread_name.h"

namespace novixemu {
namespace {

using clock = std::chrono::steady_clock;

// While the display is off it looks at the timing registers again this often.
constexpr auto DISPLAY_OFF_POLL = std::chrono::milliseconds(5);

// Clamps rather than wraps, so 40000 becomes 32767 and not a negative coordinate.
int16_t saturate16(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, -32768, 32767));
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

Display::Display(Chip& chip) : chip_(chip) {}

Display::~Display() {
    stop();
}

// Writes the list and picture without the lock, so the display thread must not be running.
void Display::reset() {
    // Until a first swap is taken, the active list ends at its first word.
    active_.fill(DL_WORD_LIST_END);
    frame_.rgb.fill(0);
    frame_.tag.fill(0);
    frame_number_.store(0, std::memory_order_release);
    touch_.store(0, std::memory_order_relaxed);
    sampled_touch_ = 0;
    std::lock_guard lock(mutex_);
    frame_ready_ = false;
}

void Display::request_swap() {
    chip_.registers.store(REG_LIST_SWAP, LIST_SWAP_FRAME);
    // The register is set before the lock is taken, so a fast-speed wait either sees the swap in
    // its predicate or is already asleep and gets the notify.
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

bool Display::swap_pending() const {
    return chip_.registers.load(REG_LIST_SWAP) == LIST_SWAP_FRAME;
}

void Display::set_touch(int32_t x, int32_t y, bool pressed) {
    // One 64-bit value keeps x, y and pressed from being read half updated. A press at (-1, 40000)
    // packs as 0x1FFFF7FFF.
    uint64_t v =
        uint64_t(pressed) << 32 | uint64_t(uint16_t(saturate16(x))) << 16 | uint16_t(saturate16(y));
    touch_.store(v, std::memory_order_relaxed);
}

void Display::take_swap() {
    if (!swap_pending())
        return;
    for (uint32_t i = 0; i < DISPLAY_LIST_WORDS; ++i)
        active_[i] = chip_.memory.list_word(i);
    // Cleared only after the copy, because a program that reads 0 here may start overwriting the
    // list.
    chip_.registers.store(REG_LIST_SWAP, 0);
    // The calibration target or logo frame of this list is the one on screen from now on.
    chip_.coprocessor.calibration.status().list_displayed();
    chip_.coprocessor.logo.status().list_displayed();
    chip_.stats.add_swap();
    if (chip_.trace.enabled())
        chip_.trace.line("disp", "swap");
    // Comes last, so the woken coprocessor finds the register already at 0.
    chip_.coprocessor.wake();
}

void Display::sample_touch() {
    RegisterFile& r = chip_.registers;
    uint64_t t = touch_.load(std::memory_order_relaxed);
    // Kept even when the touch is up or disabled, so sampled_touch() matches what this frame
    // looked at.
    sampled_touch_ = t;
    if (!chip_.config().touch || !(t >> 32 & 1)) {
        r.store(REG_TOUCH_RAW, TOUCH_NONE);
        r.store(REG_TOUCH_POSITION, TOUCH_NONE);
        r.store(REG_TOUCHED_TAG, 0);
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
    const TouchRegisters sampled = sample_touch_registers(touch, transform, frame_);
    // The uint16_t casts stop a negative y from sign-extending over the x half.
    r.store(REG_TOUCH_RAW, uint32_t(uint16_t(sampled.raw.x)) << 16 | uint16_t(sampled.raw.y));
    r.store(REG_TOUCH_POSITION, sampled.position);
    r.store(REG_TOUCHED_TAG, sampled.tag);
}

void Display::produce_frame() {
    take_swap();
    chip_.renderer.render_frame(active_, chip_.memory, frame_);
    chip_.stats.set_unknown_words(chip_.renderer.stats().unknown_words);
    uint32_t visible_w = std::min<uint32_t>(chip_.registers.load(REG_LINE_VISIBLE), PANEL_WIDTH);
    uint32_t visible_h = std::min<uint32_t>(chip_.registers.load(REG_FRAME_VISIBLE), PANEL_HEIGHT);
    if (visible_w < uint32_t(PANEL_WIDTH) || visible_h < uint32_t(PANEL_HEIGHT)) {
        for (uint32_t y = 0; y < uint32_t(PANEL_HEIGHT); ++y) {
            // Rows below the visible height are blanked whole, others from the visible width on.
            // With 300 x 200 visible on a larger panel, row 199 clears from column 300 and row 200
            // from column 0.
            uint32_t from = y < visible_h ? visible_w : 0;
            std::fill(frame_.rgb.begin() + y * PANEL_WIDTH + from,
                      frame_.rgb.begin() + (y + 1) * PANEL_WIDTH, 0u);
            std::fill(frame_.tag.begin() + y * PANEL_WIDTH + from,
                      frame_.tag.begin() + (y + 1) * PANEL_WIDTH, uint8_t(0));
        }
    }
    // Follows the blanking, so the touch is matched against the picture and tags as finally shown.
    sample_touch();
    uint64_t n = frame_number_.load(std::memory_order_relaxed) + 1;
    // The register keeps the low 32 bits, while frame_number_ goes on counting in 64.
    chip_.registers.store(REG_FRAME_COUNT, uint32_t(n));
    chip_.stats.add_frame();
    chip_.trace.set_frame(n);
    frame_number_.store(n, std::memory_order_release);
}

bool Display::wait_frame(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // False on a timeout or on a stop with no frame ready; a frame already finished is still
    // reported after a stop.
    return changed_.wait_for(lock, timeout, [&] { return frame_ready_ || stop_; }) && frame_ready_;
}

void Display::release_frame() {
    std::lock_guard lock(mutex_);
    frame_ready_ = false;
    changed_.notify_all();
}

void Display::start(bool fast) {
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        frame_ready_ = false;
    }
    fast_.store(fast, std::memory_order_relaxed);
    // Assigning over a running thread would terminate the program, so a second start needs stop()
    // first.
    thread_ = std::thread([this] { thread_main(); });
}

void Display::set_fast(bool fast) {
    fast_.store(fast, std::memory_order_relaxed);
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

ScreenTouch Display::sampled_touch() const {
    return {int16_t(sampled_touch_ >> 16), int16_t(sampled_touch_),
            (sampled_touch_ >> 32 & 1) != 0};
}

void Display::stop() {
    // Makes repeated calls harmless, including the destructor's after an explicit stop.
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        changed_.notify_all();
    }
    // Joined with the lock released, since the thread needs mutex_ to leave its wait.
    thread_.join();
}

void Display::thread_main() {
    platform::name_this_thread("novixemu-disp");
    clock::time_point next = clock::now();
    clock::time_point last = next;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        std::optional<std::chrono::nanoseconds> period = frame_period(chip_.registers);
        if (!period) {
            changed_.wait_for(lock, DISPLAY_OFF_POLL, [&] { return stop_; });
            // Restarting the schedule here keeps time spent switched off from counting as frames
            // owed.
            next = last = clock::now();
            continue;
        }
        // Read once per pass, so the wait and the next deadline follow the same speed even if
        // set_fast() is called meanwhile.
        const bool fast = fast_.load(std::memory_order_relaxed);
        if (fast) {
            changed_.wait_until(lock, last + *period, [&] { return stop_ || swap_pending(); });
        } else {
            changed_.wait_until(lock, next, [&] { return stop_; });
        }
        if (stop_)
            break;
        if (!fast && clock::now() < next)
            continue;
        // Rendering without the lock lets swap requests and stop() through during a long frame.
        lock.unlock();
        produce_frame();
        lock.lock();
        frame_ready_ = true;
        changed_.notify_all();
        // The picture has a single buffer here, so the next frame may not be drawn until
        // release_frame() clears the flag.
        changed_.wait(lock, [&] { return stop_ || !frame_ready_; });
        // Taken at release, not at render. In realtime with a 16 ms period, a frame due at 100 and
        // released at 130 would put the next at 116, which is past, so it moves to 130.
        last = clock::now();
        // Fast frames run ahead of the schedule; a switch back to realtime starts from now.
        next = fast ? last + *period : next + *period;
        // After a stall (a slow front end, the display switched off and on) pick up the pace
        // from now rather than bursting to catch up.
        if (next < last)
            next = last;
    }
}

}  // namespace novixemu
