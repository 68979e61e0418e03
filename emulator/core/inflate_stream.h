// Streaming zlib (RFC 1950) inflate for CC_DECOMPRESS: the compressed bytes arrive in pieces of
// any size, as the host fills the command FIFO, and the output goes to chip memory as it is made.
//
// Contract
// - begin() starts a stream; feed() takes the next input bytes and reports how many of them
//   belong to the stream (all of them until its end; fewer at the end, so the caller knows where
//   the next command starts). Output is handed to the sink in pieces of up to 16 KiB, in order.
// - The result is the same however the input is split.
// - The sink returns false to stop (its output would leave writable memory); feed() then
//   reports SinkRefused and the stream is dead until the next begin().
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace novixemu {

class InflateStream {
  public:
    enum class Status { NeedInput, End, Corrupt, SinkRefused };
    using Sink = std::function<bool(std::span<const uint8_t>)>;

    InflateStream();
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    void begin();
    Status feed(std::span<const uint8_t> input, size_t& consumed, const Sink& sink);

    // zlib's reason for Corrupt.
    const std::string& error() const { return error_; }
    uint64_t total_in() const { return stream_.total_in; }
    uint64_t total_out() const { return stream_.total_out; }

  private:
    z_stream stream_{};
    bool initialised_ = false;
    std::string error_;
};

}  // namespace novixemu
