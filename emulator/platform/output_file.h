// The system calls behind the emulator's one file writer (session/capture/file_writer.h), which
// every output goes through: the trace, the GIF and touch recordings, PNG frames, screenshots.
// The rules are the writer's; this is how each system carries them out.
//
// Contract
// - locate_output() says what a path names, following its links (a dangling one too) once, here:
//   nothing yet (`missing`), a regular file, a `stream` (a character device such as a terminal
//   or /dev/full, or a FIFO), a folder, or `other` (a socket, a block device). For a missing or
//   regular target `folder` and `name` are where the file really goes, links resolved; for a
//   stream `path` is what to open. Two paths with the same `identity` name the same file (the
//   same node; for a file not there yet, the same folder and name). A path that cannot be
//   looked at (a file where a folder is expected, no permission) is false with the system's
//   reason.
// - OutputFile::open() with a missing or regular target: a new file, created exclusively in the
//   target's folder under a name holding 100 random bits from the system (output_names.h), never
//   following or reusing a name already there (O_CREAT | O_EXCL | O_NOFOLLOW; CREATE_NEW), mode
//   0644 less the umask. commit() renames it over the target; discard() removes it. commit()
//   refuses (and removes the new file) when the target's name has meanwhile become anything but
//   a regular file. With a stream: the stream itself, opened for writing without creating or
//   truncating anything; commit() and discard() close it.
// - write() writes every byte or fails with the system's reason; a pipe whose reader has gone
//   is EPIPE's "Broken pipe" (the library keeps SIGPIPE from ending the process during a run).
// - create_private_folder() makes a new folder, `prefix` followed by random letters, inside
//   `parent`, that nobody else can enter (mode 0700 on POSIX), never an existing one.
// - Reasons are the system's own words (strerror, FormatMessage), one line.
// - An OutputFile is used by one thread at a time; the destructor discards it unless committed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace novixemu::platform {

enum class OutputKind : uint8_t { missing, regular, stream, folder, other };

struct OutputLocation {
    OutputKind kind = OutputKind::missing;
    std::string folder;      // missing, regular: the folder the file is (or goes) in
    std::string name;        // missing, regular: its name there
    std::string path;        // stream: what to open
    std::string identity;    // equal for two paths naming the same file
    std::string what_other;  // other: "a socket", "a block device", ...
};

bool locate_output(const std::string& path, OutputLocation& where, std::string& reason);

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // `where` from locate_output(), of kind missing, regular or stream; its folder exists.
    bool open(const OutputLocation& where, std::string& reason);
    bool write(const void* bytes, size_t size, std::string& reason);
    bool commit(std::string& reason);
    void discard();

  private:
    intptr_t handle_ = -1;  // the open file: a descriptor, or a HANDLE on Windows
    intptr_t folder_ = -1;  // POSIX: the target's folder, opened once
    bool replaces_target_ = false;
    std::string folder_path_, temporary_name_, target_name_;
};

bool create_private_folder(const std::string& parent, const std::string& prefix,
                           std::string& created, std::string& reason);

}  // namespace novixemu::platform
