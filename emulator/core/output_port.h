// A file one of the chip's blocks writes (the trace), opened for it by the library with the
// session's file writer (session/capture/file_writer.h), the one way the emulator writes files.
//
// Contract
// - write() takes bytes in order; false once anything could not be written, after which nothing
//   more is written and finish() fails.
// - finish() completes the file under its name; false when it could not, and then no empty or
//   truncated file is left. error() is then one line: what, which file, the system's reason.
// - One thread at a time (the trace holds its own mutex around every call).
#pragma once

#include <cstddef>
#include <string>

namespace novixemu {

class OutputPort {
  public:
    virtual ~OutputPort() = default;
    virtual bool write(const void* bytes, size_t size) = 0;
    virtual bool finish() = 0;
    virtual const std::string& error() const = 0;
};

}  // namespace novixemu
