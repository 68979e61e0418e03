/*
 * Passes frames from the front-end thread to an encoder thread through a bounded queue, and turns
 * display times into image delays. The encoder holds one pending frame, because its delay is known
 * only when a different frame or the end arrives. Pixel buffers travel back through spare_ for
 * reuse. Calls go start(), any number of frame_shown(), then stop(), which joins the thread.
 */
#include "session/capture/gif_recorder.h"

#include <algorithm>
#include <cstring>

namespace novixemu {
namespace {

// Players stretch delays below this to a tenth of a second.
constexpr int64_t SHORTEST_DELAY = 2;

// Rounds to the nearest: frames at 16667, 33333 and 50000 microseconds land on 2, 3 and 5.
int64_t to_centiseconds(std::chrono::microseconds t) {
    return (t.count() + 5000) / 10000;
}

}  // namespace

GifRecorder::~GifRecorder() {
    if (recording()) {
        std::string ignored;
        // With an end time of 0 the last image gets the shortest delay.
        stop(std::chrono::microseconds(0), ignored);
    }
}

bool GifRecorder::start(const std::string& path, std::string& error) {
    path_ = path;
    if (!writer_.open(path, error))
        return false;
    failed_ = false;
    error_.clear();
    images_ = 0;
    pending_ = {};
    // Started last, since the encoder uses the state set above without further setup. thread_ must
    // not be running: assigning over a joinable thread terminates the program.
    thread_ = std::thread([this] { encode(); });
    return true;
}

void GifRecorder::frame_shown(const Frame& frame, uint64_t number, std::chrono::microseconds time) {
    std::unique_ptr<Pixels> pixels;
    {
        std::unique_lock lock(mutex_);
        // Only this thread adds frames, so the room found here is still there when the frame is
        // pushed below.
        changed_.wait(lock, [&] { return queue_.size() < QUEUE_LIMIT; });
        if (!spare_.empty()) {
            pixels = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    if (!pixels)
        pixels = std::make_unique<Pixels>();
    // Copied outside the lock, so the encoder can go on meanwhile.
    std::memcpy(pixels->data(), frame.rgb.data(), sizeof(Pixels));
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(pixels), number, to_centiseconds(time)});
    changed_.notify_all();
}

bool GifRecorder::stop(std::chrono::microseconds end_time, std::string& error) {
    {
        std::lock_guard lock(mutex_);
        // The end marker skips the queue limit. The frames before it are encoded first.
        queue_.push_back({nullptr, 0, to_centiseconds(end_time)});
        changed_.notify_all();
    }
    thread_.join();
    // After the join the encoder's fields can be read without the lock.
    if (failed_) {
        error = error_;
        return false;
    }
    if (!writer_.finish(error))
        return false;
    return true;
}

uint64_t GifRecorder::images() const {
    std::lock_guard lock(mutex_);
    return images_;
}

void GifRecorder::write_pending(int64_t until) {
    // After a failure nothing more is written, but encode() keeps emptying the queue, so
    // frame_shown() cannot block for good.
    if (!pending_.pixels || failed_)
        return;
    uint32_t delay = uint32_t(std::max(SHORTEST_DELAY, until - pending_.centisecond));
    std::string error;
    if (!writer_.add(pending_.pixels->data(), delay, pending_.number, error)) {
        failed_ = true;
        std::lock_guard lock(mutex_);
        error_ = error;
        return;
    }
    std::lock_guard lock(mutex_);
    ++images_;
}

void GifRecorder::encode() {
    for (;;) {
        Shown next;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty(); });
            next = std::move(queue_.front());
            queue_.pop_front();
            // One condition serves both waits, for room and for a frame, hence notify_all.
            changed_.notify_all();
        }
        if (!next.pixels) {
            write_pending(next.centisecond);
            break;
        }
        std::unique_ptr<Pixels> done;
        if (pending_.pixels && *pending_.pixels == *next.pixels) {
            done = std::move(next.pixels);  // the screen did not change: the shown one goes on
        } else if (pending_.pixels && next.centisecond - pending_.centisecond < SHORTEST_DELAY) {
            // Too short to be shown on its own: the next frame takes its place and its time.
            done = std::move(pending_.pixels);
            pending_.pixels = std::move(next.pixels);
            // The centisecond stays that of the replaced frame. With frames at 0, 2, 3 and 5, the
            // one at 3 takes over from 2 and lasts 5 - 2 = 3.
            pending_.number = next.number;
        } else {
            write_pending(next.centisecond);
            done = std::move(pending_.pixels);
            pending_ = std::move(next);
        }
        // Empty for the first frame, which replaces nothing.
        if (done) {
            std::lock_guard lock(mutex_);
            spare_.push_back(std::move(done));
        }
    }
    pending_ = {};
}

}  // namespace novixemu
