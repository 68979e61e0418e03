/*
 * Writes output files through a buffer and checks, before a run, that the configured outputs can
 * be written. A writer goes from open through any number of writes to finish, which empties the
 * buffer and commits the platform file; until then the output is provisional. Errors met on that
 * path end in one place, which records the first reason, drops the file and closes the writer, so
 * later calls fail without touching it. The checks try out a folder by really creating a file
 * there, and so may leave newly made folders behind.
 */
#include "session/capture/file_writer.h"

#include <filesystem>

#include "platform/user_folders.h"
#include "session/printable_excerpt.h"

namespace novixemu {
namespace {

namespace fs = std::filesystem;
using platform::OutputKind;
using platform::OutputLocation;

constexpr size_t BUFFER_BYTES = 64 * 1024;
constexpr std::string_view FRESH_NAME_MARK = "XXXXXX";

// The error code decides, not the return value: create_directories() also returns false when the
// folder already exists, which is fine here.
bool make_folder(const std::string& folder, std::string& reason) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        reason = "cannot create the folder " + printable_excerpt(folder) + ": " + ec.message();
    return !ec;
}

// Whether a new file can be made in `folder`: one is, exclusively, and removed at once. Unlike
// a look at the permissions this holds for root too, and for read-only mounts and /proc.
bool takes_new_files(const std::string& folder, std::string& reason) {
    OutputLocation probe;
    probe.folder = folder;
    probe.name = "probe";
    platform::OutputFile file;
    if (!file.open(probe, reason)) {
        reason = "cannot create a file in " + printable_excerpt(folder) + ": " + reason;
        return false;
    }
    file.discard();
    return true;
}

std::string setting_line(const char* setting, const std::string& value, const std::string& what,
                         const char* expected) {
    return std::string(setting) + "=" + printable_excerpt(value) + ": " + what + ": expected " +
           expected;
}

// One output file, as check_output_files() looks at it; `identity` is set when it is fine.
bool check_output_file(const OutputSetting& output, std::string& identity, std::string& error) {
    constexpr const char* EXPECTED =
        "a file in a folder this process can write, a device or a pipe";
    OutputLocation where;
    std::string reason;
    if (!platform::locate_output(output.path, where, reason)) {
        error = setting_line(output.setting, output.path, reason, EXPECTED);
        return false;
    }
    switch (where.kind) {
        case OutputKind::folder:
            error = setting_line(output.setting, output.path, "this is a folder", EXPECTED);
            return false;
        case OutputKind::other:
            error =
                setting_line(output.setting, output.path, "this is " + where.what_other, EXPECTED);
            return false;
        // A stream is written directly, so its folder need not take new files; probing a folder
        // such as /dev could refuse a usable device.
        case OutputKind::stream:
            break;
        case OutputKind::missing:
        // An existing regular file needs the probe too, because finishing renames a new file from
        // the same folder over it. The folder is made first, as the probe is created inside it.
        case OutputKind::regular:
            if (!make_folder(where.folder, reason) || !takes_new_files(where.folder, reason)) {
                error = setting_line(output.setting, output.path, reason, EXPECTED);
                return false;
            }
            break;
    }
    identity = where.identity;
    return true;
}

}  // namespace

std::string cannot_write_line(const std::string& what, const std::string& path,
                              const std::string& reason) {
    return "cannot write " + what + " " + printable_excerpt(path) + ": " + reason;
}

// Returns false so that callers can end with it. Only the first reason is kept, since later ones
// tend to be consequences of it; open() clears it for the next file.
bool FileWriter::fail(const std::string& reason) {
    if (error_.empty())
        error_ = cannot_write_line(what_, path_, reason);
    file_.discard();
    buffer_.clear();
    open_ = false;
    return false;
}

bool FileWriter::open(const std::string& path) {
    // Opening a writer that is still in use gives up its unfinished file first.
    discard();
    path_ = path;
    error_.clear();
    OutputLocation where;
    std::string reason;
    if (!platform::locate_output(path, where, reason))
        return fail(reason);
    if (where.kind == OutputKind::folder)
        return fail("this is a folder");
    if (where.kind == OutputKind::other)
        return fail("this is " + where.what_other);
    // Only a missing file can lack its folder; a regular one already sits in it.
    if (where.kind == OutputKind::missing && !make_folder(where.folder, reason))
        return fail(reason);
    if (!file_.open(where, reason))
        return fail(reason);
    open_ = true;
    return true;
}

bool FileWriter::flush() {
    std::string reason;
    if (!buffer_.empty() && !file_.write(buffer_.data(), buffer_.size(), reason))
        return fail(reason);
    buffer_.clear();
    return true;
}

bool FileWriter::write(const void* bytes, size_t size) {
    if (!open_)
        return false;
    // With 60000 bytes held, 10000 more would pass 65536, so the held ones go out first and the
    // new ones are then buffered.
    if (buffer_.size() + size > BUFFER_BYTES && !flush())
        return false;
    // A block this large skips the buffer. Order is kept because the buffer is empty by now:
    // anything in it plus this size exceeds the limit and was flushed above.
    if (size >= BUFFER_BYTES) {
        std::string reason;
        return file_.write(bytes, size, reason) || fail(reason);
    }
    const auto* from = static_cast<const char*>(bytes);
    buffer_.insert(buffer_.end(), from, from + size);
    return true;
}

bool FileWriter::finish() {
    // Without a recorded error the writer simply is not open; otherwise the earlier failure stands
    // and its message is left as it is.
    if (!open_)
        return error_.empty() ? fail("it was never opened") : false;
    std::string reason;
    // The buffered tail has to reach the file before the commit. A failed flush has already
    // recorded its reason and dropped the file.
    if (!flush())
        return false;
    open_ = false;
    if (!file_.commit(reason))
        return fail(reason);
    return true;
}

void FileWriter::discard() {
    file_.discard();
    buffer_.clear();
    open_ = false;
}

bool write_file(const std::string& what, const std::string& path, std::string_view bytes,
                std::string& error) {
    FileWriter file(what);
    if (file.open(path) && file.write(bytes.data(), bytes.size()) && file.finish())
        return true;
    error = file.error();
    return false;
}

bool check_output_files(std::span<const OutputSetting> outputs, std::string& error) {
    // An output without a path is skipped and its entry stays empty. Each checked output is
    // compared with those before it, which covers every pair once, and the first problem ends the
    // check.
    std::vector<std::string> identities(outputs.size());
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].path.empty())
            continue;
        if (!check_output_file(outputs[i], identities[i], error))
            return false;
        for (size_t j = 0; j < i; ++j) {
            if (identities[j] == identities[i]) {
                error = std::string(outputs[j].setting) + "=" + printable_excerpt(outputs[j].path) +
                        " and " + outputs[i].setting + "=" + printable_excerpt(outputs[i].path) +
                        " name the same file: expected a file of its own for each output";
                return false;
            }
        }
    }
    return true;
}

bool check_output_folder(const char* setting, std::string& folder, std::string& error) {
    constexpr const char* EXPECTED = "a folder this process can create or write";
    // `folder` is overwritten with the created folder's name below, so messages quote this copy of
    // the setting.
    const std::string given = folder;
    std::string reason;
    const fs::path path(folder);
    const std::string name = path.filename().string();
    if (name.ends_with(FRESH_NAME_MARK)) {
        // "out/runXXXXXX" gives the parent "out" and the prefix "run"; a bare "runXXXXXX" has an
        // empty parent path, which becomes the current folder.
        const std::string parent = path.parent_path().empty() ? "." : path.parent_path().string();
        if (!make_folder(parent, reason) ||
            !platform::create_private_folder(
                parent, name.substr(0, name.size() - FRESH_NAME_MARK.size()), folder, reason)) {
            error = setting_line(setting, given, reason, EXPECTED);
            return false;
        }
        return true;
    }
    if (!make_folder(folder, reason) || !takes_new_files(folder, reason)) {
        error = setting_line(setting, given, reason, EXPECTED);
        return false;
    }
    return true;
}

std::string folder_for_key_outputs(const std::string& capture_dir) {
    if (!capture_dir.empty())
        return capture_dir;
    // The reason is dropped, as a refusal here only means trying the pictures folder. If that is
    // unknown too, the answer is still the current folder, and the error is left to the actual
    // write.
    std::string reason;
    if (takes_new_files(".", reason))
        return ".";
    const std::string pictures = platform::pictures_folder();
    return pictures.empty() ? "." : pictures;
}

}  // namespace novixemu
