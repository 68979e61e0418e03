/*
 * Inflates a zlib stream piece by piece through a 16 KiB stack buffer. begin() must come before
 * the first feed() of a stream, since stream_ carries the decoder's state from one call to the
 * next.
 */
#include "core/inflate_stream.h"

#include <array>

namespace novixemu {

InflateStream::InflateStream() = default;

InflateStream::~InflateStream() {
    if (initialised_)
        inflateEnd(&stream_);
}

void InflateStream::begin() {
    if (initialised_) {
        // Keeps the state zlib has already allocated, so a later stream needs no new inflateInit.
        inflateReset(&stream_);
    } else {
        stream_ = {};
        inflateInit(&stream_);
        initialised_ = true;
    }
    error_.clear();
}

InflateStream::Status InflateStream::feed(std::span<const uint8_t> input, size_t& consumed,
                                          const Sink& sink) {
    std::array<uint8_t, 16384> out;
    stream_.next_in = const_cast<Bytef*>(input.data());
    stream_.avail_in = uInt(input.size());
    for (;;) {
        stream_.next_out = out.data();
        stream_.avail_out = uInt(out.size());
        int r = inflate(&stream_, Z_NO_FLUSH);
        size_t produced = out.size() - stream_.avail_out;
        consumed = input.size() - stream_.avail_in;
        // Output goes out before r is judged, so the last bytes before an end or an error still
        // reach the sink.
        if (produced > 0 && !sink({out.data(), produced}))
            return Status::SinkRefused;
        if (r == Z_STREAM_END)
            return Status::End;
        // Z_BUF_ERROR only means no progress was possible, as when the input ran out just as the
        // buffer filled and the loop came round again.
        if (r == Z_BUF_ERROR || (r == Z_OK && stream_.avail_in == 0 && stream_.avail_out != 0)) {
            return Status::NeedInput;
        }
        if (r != Z_OK) {
            error_ = stream_.msg
                         ? stream_.msg
                         : (r == Z_NEED_DICT ? "needs a preset dictionary" : "inflate failed");
            return Status::Corrupt;
        }
    }
}

}  // namespace novixemu
