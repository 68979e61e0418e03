/*
 * Encodes panel frames and other RGB pictures as PNG files in memory through libpng, then hands
 * the finished bytes to the file writer, either on the calling thread or through a queue of
 * workers. In the queue, the owner's thread copies a frame into a numbered job, the workers encode
 * jobs in parallel, and each one waits for its job's number before writing. One mutex guards the
 * jobs, counters, spare buffers and first error; encoding and file writing run outside it.
 */
#include "session/capture/png_capture.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

#include "platform/thread_name.h"
#include "session/capture/file_writer.h"

namespace novixemu {
namespace {

using ColourBuffer = std::array<uint32_t, PANEL_WIDTH * PANEL_HEIGHT>;

constexpr const char* CAPTURED_FRAME = "the captured frame";

// The view borrows the vector's memory, so the vector must stay alive and unchanged while it is
// used.
std::string_view as_text(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Three workers encode about 4,000 frames a second on a quiet machine, far more than the display
// hands over; an idle worker sleeps.
constexpr unsigned WORKERS = 3;

// libpng reports through callbacks: an error keeps libpng's message for our one line and jumps
// back to the encoder; a warning (nothing a caller could act on) is dropped.
struct EncodeState {
    std::vector<uint8_t>* out;
    std::string message;
};

// libpng requires that an error handler does not return. The jump lands at the setjmp in
// encode_rows, whose state already holds the message.
[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<EncodeState*>(png_get_error_ptr(png));
    state->message = message ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void append_bytes(png_structp png, png_bytep data, size_t size) {
    auto* state = static_cast<EncodeState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + size);
}

// The bytes go to a vector, so there is nothing to flush, but a null pointer would make libpng use
// its own stdio flush on our EncodeState.
void flush_nothing(png_structp) {}

// The whole PNG file in memory, each row's RGB bytes from fill_row(y, row); false with `error`
// set when libpng gives up.
template <typename FillRow>
bool encode_rows(uint32_t width, uint32_t height, FillRow fill_row, std::vector<uint8_t>& out,
                 std::string& error) {
    // Clearing keeps the capacity, so a worker that reuses its vector seldom has to allocate.
    out.clear();
    EncodeState state{&out, {}};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "out of memory";
        return false;
    }
    // Built before setjmp, so a jump back skips no destructor and the error return still frees it.
    std::vector<png_byte> row(size_t(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "libpng: " + state.message;
        return false;
    }
    png_set_write_fn(png, &state, append_bytes, flush_nothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y) {
        fill_row(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool encode_png(const ColourBuffer& rgb, std::vector<uint8_t>& out, std::string& error) {
    auto fill = [&](uint32_t y, png_byte* row) {
        const uint32_t* pixels = rgb.data() + size_t(y) * PANEL_WIDTH;
        for (int x = 0; x < PANEL_WIDTH; ++x) {
            // A pixel is 0x00RRGGBB and each cast keeps the low byte: 0x00FF8040 becomes 255, 128,
            // 64.
            row[size_t(x) * 3 + 0] = png_byte(pixels[x] >> 16);
            row[size_t(x) * 3 + 1] = png_byte(pixels[x] >> 8);
            row[size_t(x) * 3 + 2] = png_byte(pixels[x]);
        }
    };
    return encode_rows(PANEL_WIDTH, PANEL_HEIGHT, fill, out, error);
}

}  // namespace

bool write_rgb_png(const std::string& what, const std::string& path, std::span<const uint8_t> rgb,
                   uint32_t width, uint32_t height, std::string& error) {
    std::vector<uint8_t> png;
    std::string reason;
    // The row copy below checks no bounds, so the size must match exactly: a 2 x 2 picture needs
    // 12 bytes.
    if (width == 0 || height == 0 || rgb.size() != size_t(width) * height * 3) {
        error = cannot_write_line(what, path, "no picture to write");
        return false;
    }
    auto fill = [&](uint32_t y, png_byte* row) {
        std::memcpy(row, rgb.data() + size_t(y) * width * 3, size_t(width) * 3);
    };
    if (!encode_rows(width, height, fill, png, reason)) {
        error = cannot_write_line(what, path, reason);
        return false;
    }
    return write_file(what, path, as_text(png), error);
}

bool write_frame_png(const std::string& what, const std::string& path, const Frame& frame,
                     std::string& error) {
    std::vector<uint8_t> png;
    std::string reason;
    if (!encode_png(frame.rgb, png, reason)) {
        error = cannot_write_line(what, path, reason);
        return false;
    }
    return write_file(what, path, as_text(png), error);
}

PngCaptureQueue::PngCaptureQueue() = default;

PngCaptureQueue::~PngCaptureQueue() {
    finish();
    {
        // The flag is set under the lock so that a worker about to sleep cannot miss the wake-up
        // and block the join.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    job_waiting_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

bool PngCaptureQueue::queue(const std::string& path, const Frame& frame) {
    std::unique_ptr<ColourBuffer> rgb;
    {
        std::unique_lock lock(mutex_);
        // Frames being encoded or written count as well as those still in the deque: with 8 in
        // flight, the ninth waits. A failure also ends the wait.
        room_.wait(lock, [&] { return in_flight_ < PNG_QUEUE_FRAMES || !error_.empty(); });
        if (!error_.empty())
            return false;
        if (!spare_.empty()) {
            rgb = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    // A run that captures nothing starts no thread.
    if (workers_.empty()) {
        for (unsigned i = 0; i < WORKERS; ++i)
            workers_.emplace_back([this] {
                name_this_thread("png");
                worker_main();
            });
    }
    // The copy is made outside the lock, so the workers go on meanwhile.
    if (!rgb)
        rgb = std::make_unique<ColourBuffer>();
    *rgb = frame.rgb;
    {
        std::lock_guard lock(mutex_);
        // The number is taken only for a job that is really queued. A refused frame uses none, so
        // the sequence has no gap that would stall the writers.
        jobs_.push_back(Job{queued_++, path, std::move(rgb)});
        ++in_flight_;
    }
    job_waiting_.notify_one();
    return true;
}

void PngCaptureQueue::finish() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return in_flight_ == 0; });
}

void PngCaptureQueue::worker_main() {
    std::vector<uint8_t> png;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            job_waiting_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            // Stop alone does not end a worker; it leaves only when no job remains.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        std::string encode_error;  // stays empty when the frame encodes
        encode_png(*job.rgb, png, encode_error);
        // A frame that failed to encode must still take its turn, or every later job would wait
        // forever for its number.
        write_in_turn(job, png, encode_error);
    }
}

void PngCaptureQueue::write_in_turn(Job& job, const std::vector<uint8_t>& png,
                                    const std::string& encode_error) {
    std::unique_lock lock(mutex_);
    // If job 5 is encoded before job 4, its worker sleeps here until next_to_write_ becomes 5.
    turn_.wait(lock, [&] { return next_to_write_ == job.sequence; });
    // Encoding ran in parallel; files appear one at a time, in order. After a failure nothing
    // more is written, so the folder holds an unbroken run of complete files.
    if (error_.empty()) {
        std::string error;
        // Other workers can take jobs and the owner can queue during the disk write. The turn
        // stays ours, because next_to_write_ moves only after the lock is held again.
        lock.unlock();
        bool ok = false;
        if (encode_error.empty())
            ok = write_file(CAPTURED_FRAME, job.path, as_text(png), error);
        else
            error = cannot_write_line(CAPTURED_FRAME, job.path, encode_error);
        lock.lock();
        if (ok) {
            ++written_;
        } else if (error_.empty()) {
            error_ = error;
        }
    }
    ++next_to_write_;
    --in_flight_;
    spare_.push_back(std::move(job.rgb));
    // Waiting workers each need a different number, so all are woken; waking just one could pick
    // the wrong one.
    turn_.notify_all();
    room_.notify_all();
}

}  // namespace novixemu
