// The one way the emulator writes a file. Every output goes through it: the trace (through
// core/output_port.h), the GIF recording, the touch recording, PNG frames and screenshots.
//
// Contract
// - FileWriter::open(path) looks at what `path` names, following its links once
//   (platform/output_file.h), and then:
//   - nothing yet, or a regular file: creates a new file exclusively, under a name nobody can
//     guess, in that file's own folder (created if missing); finish() renames it over the file;
//   - a character device or a pipe (a terminal, /dev/full, a FIFO): writes it directly, creating
//     and truncating nothing;
//   - a folder, a socket, a block device: refuses.
//   A name planted in the folder (at any temporary name, or a link) is never followed or
//   replaced: the writer's own name is fresh and its creation fails on any name already there.
// - write() buffers up to 64 KiB. The first failure (a full disk, a pipe whose reader has gone)
//   is kept: later writes do nothing and finish() reports it.
// - finish() is true once every byte is in the file under its name. On any failure it is false,
//   error() is one line, "cannot write WHAT PATH: REASON" (the path quoted as messages quote a
//   setting), and no empty or truncated file is left: the new file is removed. The destructor
//   gives up an unfinished file the same way.
// - write_file() is open, write and finish at once, for an output made whole in memory.
// - One thread uses a writer at a time.
//
// Before a run (each false with one line, "SETTING=VALUE: what is wrong: expected ...", and the
// library then ends the process with status 2, as for any bad setting):
// - check_output_files(): for each output file, its folder exists (created if missing) and takes
//   a new file; none names a folder, a socket or a block device; no two name the same file, once
//   links and relative paths are resolved.
// - check_output_folder(): the capture folder exists (created if missing) and takes new files.
//   A name ending in XXXXXX is made fresh: the X's become random letters and the folder is
//   created exclusively, open to its owner only; `folder` is then the created folder's name.
//
// folder_for_key_outputs() is where a screenshot or a recording made by a key goes: the run's
// capture folder when it has one, else the current folder when a new file can be created there,
// else the user's pictures folder (platform/user_folders.h), which the writer creates if missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/output_port.h"
#include "platform/output_file.h"

namespace novixemu {

class FileWriter final : public OutputPort {
  public:
    // `what` names the output in messages: "the trace", "the recording", ...
    explicit FileWriter(std::string what) : what_(std::move(what)) {}
    ~FileWriter() override { discard(); }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    bool open(const std::string& path);
    bool write(const void* bytes, size_t size) override;
    bool finish() override;
    void discard();
    const std::string& error() const override { return error_; }
    const std::string& path() const { return path_; }

  private:
    bool fail(const std::string& reason);
    bool flush();

    std::string what_, path_, error_;
    platform::OutputFile file_;
    std::vector<char> buffer_;
    bool open_ = false;
};

bool write_file(const std::string& what, const std::string& path, std::string_view bytes,
                std::string& error);
// The one line of an output that could not be written, as error() gives it.
std::string cannot_write_line(const std::string& what, const std::string& path,
                              const std::string& reason);

struct OutputSetting {
    const char* setting;  // NOVIXEMU_TRACE, ...
    std::string path;     // empty: the run has no such output
};

bool check_output_files(std::span<const OutputSetting> outputs, std::string& error);
bool check_output_folder(const char* setting, std::string& folder, std::string& error);

std::string folder_for_key_outputs(const std::string& capture_dir);

}  // namespace novixemu
