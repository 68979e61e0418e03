// PNG files of displayed frames: 480 x 272, 8-bit RGB, no alpha, the colour buffer exactly.
//
// Contract
// - Encoding: zlib level 1 and no row filter. The chip's frames are flat colour and anti-aliased
//   edges; on them this is both the fastest setting and, at level 1, no larger than a filtered
//   one (a gauges frame: about 0.7 ms and 19 KB, against 3 ms and 14 KB at libpng's default).
// - Every file goes through the one file writer (file_writer.h), so a file with its final name
//   is never empty or truncated, and nothing is left of one that failed. Errors are one line,
//   "cannot write WHAT PATH: REASON" (libpng's own messages are taken into that line, never
//   printed by libpng).
// - write_frame_png() writes on the calling thread (a screenshot); `what` names it in the line.
// - PngCaptureQueue writes the frames of a run on worker threads. It is owned and called by one
//   thread (the front end's). queue() copies the colour buffer and returns at once, unless
//   PNG_QUEUE_FRAMES frames are still waiting: then it waits for room, so a frame is never
//   dropped. Files appear in the order they were queued. After the first failure nothing more is
//   written: failed() turns true and error() is the line to print; the run then ends with status
//   3. finish() waits until every queued frame is written or given up; call it before reading
//   files_written() for the summary. The destructor finishes and joins the workers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/chip_face.h"

namespace novixemu {

// False with `error` set (what failed, and why) when the file cannot be written.
bool write_frame_png(const std::string& what, const std::string& path, const Frame& frame,
                     std::string& error);
// Any RGB picture (three bytes a pixel, rows from the top), encoded as the frames are and written
// the same way.
bool write_rgb_png(const std::string& what, const std::string& path, std::span<const uint8_t> rgb,
                   uint32_t width, uint32_t height, std::string& error);

// Frames a queue holds before queue() waits: 8 x 510 KiB of colour buffers.
inline constexpr size_t PNG_QUEUE_FRAMES = 8;

class PngCaptureQueue {
  public:
    PngCaptureQueue();
    ~PngCaptureQueue();
    PngCaptureQueue(const PngCaptureQueue&) = delete;
    PngCaptureQueue& operator=(const PngCaptureQueue&) = delete;

    // False once the queue has failed: the frame is not written.
    bool queue(const std::string& path, const Frame& frame);
    void finish();

    bool failed() const {
        std::lock_guard lock(mutex_);
        return !error_.empty();
    }
    std::string error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }
    uint64_t files_written() const {
        std::lock_guard lock(mutex_);
        return written_;
    }

  private:
    struct Job {
        uint64_t sequence = 0;
        std::string path;
        std::unique_ptr<std::array<uint32_t, PANEL_WIDTH * PANEL_HEIGHT>> rgb;
    };
    void worker_main();
    void write_in_turn(Job& job, const std::vector<uint8_t>& png, const std::string& encode_error);

    mutable std::mutex mutex_;
    std::condition_variable job_waiting_;  // workers: a job was queued, or stop
    std::condition_variable room_;         // owner: a slot is free, or every job is done
    std::condition_variable turn_;         // workers: the file before theirs is written
    std::deque<Job> jobs_;
    std::vector<std::unique_ptr<std::array<uint32_t, PANEL_WIDTH * PANEL_HEIGHT>>> spare_;
    uint64_t queued_ = 0;         // jobs handed to queue() so far
    uint64_t next_to_write_ = 0;  // sequence number of the next file to appear
    uint64_t in_flight_ = 0;      // queued and not yet written or given up
    uint64_t written_ = 0;
    std::string error_;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace novixemu
