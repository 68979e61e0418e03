// Recording displayed frames as an animated GIF with their real timing, encoded on a thread of
// its own so that the front end only copies each frame.
//
// Contract
// - start() opens the file (gif_writer.h) and the encoder thread; false with one line in `error`.
// - frame_shown() takes a copy of a frame the front end holds and the time it was shown (from any
//   fixed origin). It returns at once unless the encoder is more than a few frames behind, then it
//   waits for it: a recording never drops a frame silently.
// - A frame keeps the screen until the next frame that differs from it. Delays are whole
//   centiseconds, taken from the times rounded on one clock so that their errors never add up;
//   a frame that would last under 2 centiseconds (players stretch such delays to 10) is merged
//   into the one after it, so 60 frames a second record as up to 50 images a second.
// - stop() ends the recording at `end_time` and completes the file; false with one line in
//   `error` if anything could not be written, and then no file (gif_writer.h).
// - One front-end thread calls all of these.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/chip_face.h"
#include "session/capture/gif_writer.h"

namespace novixemu {

class GifRecorder {
  public:
    GifRecorder() = default;
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;
    ~GifRecorder();

    bool start(const std::string& path, std::string& error);
    void frame_shown(const Frame& frame, uint64_t number, std::chrono::microseconds time);
    bool stop(std::chrono::microseconds end_time, std::string& error);

    bool recording() const { return thread_.joinable(); }
    const std::string& path() const { return path_; }
    // Images written so far (after stop(): in the file).
    uint64_t images() const;

  private:
    using Pixels = std::array<uint32_t, PANEL_WIDTH * PANEL_HEIGHT>;
    struct Shown {
        std::unique_ptr<Pixels> pixels;  // null: the end of the recording
        uint64_t number = 0;
        int64_t centisecond = 0;  // the time it was shown, rounded to centiseconds
    };
    static constexpr size_t QUEUE_LIMIT = 8;

    void encode();
    void write_pending(int64_t until);

    std::string path_;
    GifWriter writer_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Shown> queue_;
    std::vector<std::unique_ptr<Pixels>> spare_;
    std::string error_;  // the first failure of the encoder thread
    uint64_t images_ = 0;
    // The encoder thread's own: the frame on screen whose end is not known yet.
    Shown pending_;
    bool failed_ = false;
};

}  // namespace novixemu
