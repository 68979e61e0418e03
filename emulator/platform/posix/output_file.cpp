// POSIX (Linux and the page's file system): the new file is created with openat() in the
// target's folder, opened once, so the folder the file is renamed in is the one it was created in,
// whatever happens to the path meanwhile.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "platform/output_names.h"

namespace novixemu::platform {
namespace {

namespace fs = std::filesystem;

// Links followed before a path counts as a loop, as the kernel counts them.
constexpr int MOST_LINKS = 40;

// O_PATH opens a folder this process may create files in but not list; the page's file system
// has no such descriptors.
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
constexpr int FOLDER_FLAGS = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

std::string reason_of(int error) {
    return std::strerror(error);
}

std::string node_identity(const struct stat& st) {
    return "node " + std::to_string(uint64_t(st.st_dev)) + ":" +
           std::to_string(uint64_t(st.st_ino));
}

// The folder `folder` as the system resolves it, or lexically normal when it does not exist yet.
std::string real_folder(const fs::path& folder) {
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved))
        return resolved;
    return fs::path(folder).lexically_normal().string();
}

bool split_into(const fs::path& file, OutputLocation& where) {
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") {
        where.kind = OutputKind::folder;
        return true;
    }
    where.folder = real_folder(file.parent_path());
    where.name = name;
    return true;
}

// Nothing is at `path`, or a link to nothing: follow the links to the name they end at.
bool locate_missing(const std::string& path, OutputLocation& where, std::string& reason) {
    std::error_code ec;
    fs::path target = fs::absolute(path, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    for (int links = 0;; ++links) {
        char text[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), text, sizeof text - 1);
        if (n < 0)
            break;  // not a link: the name the links end at
        if (links == MOST_LINKS) {
            reason = reason_of(ELOOP);
            return false;
        }
        const fs::path link(std::string(text, size_t(n)));
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    where.kind = OutputKind::missing;
    if (!split_into(target, where))
        return false;
    where.identity = "path " + where.folder + "/" + where.name;
    return true;
}

bool open_folder(const std::string& folder, intptr_t& handle, std::string& reason) {
    const int fd = ::open(folder.c_str(), FOLDER_FLAGS);
    if (fd < 0) {
        reason = reason_of(errno);
        return false;
    }
    handle = fd;
    return true;
}

}  // namespace

bool locate_output(const std::string& path, OutputLocation& where, std::string& reason) {
    where = {};
    if (path.empty()) {
        reason = reason_of(ENOENT);
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            reason = reason_of(errno);
            return false;
        }
        return locate_missing(path, where, reason);
    }
    where.identity = node_identity(st);
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        where.kind = OutputKind::stream;
        where.path = path;
    } else if (S_ISDIR(st.st_mode)) {
        where.kind = OutputKind::folder;
    } else if (S_ISREG(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) {
            reason = reason_of(errno);
            return false;
        }
        where.kind = OutputKind::regular;
        split_into(fs::path(resolved), where);
    } else {
        where.kind = OutputKind::other;
        where.what_other = S_ISSOCK(st.st_mode)  ? "a socket"
                           : S_ISBLK(st.st_mode) ? "a block device"
                                                 : "neither a file, a device nor a pipe";
    }
    return true;
}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::open(const OutputLocation& where, std::string& reason) {
    discard();
    if (where.kind == OutputKind::stream) {
        // No O_CREAT, no O_TRUNC: a device or a pipe is written as it is.
        const int fd = ::open(where.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            reason = reason_of(errno);
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
            ::close(fd);
            reason = "it is no longer a device or a pipe";
            return false;
        }
        handle_ = fd;
        replaces_target_ = false;
        return true;
    }
    if (!open_folder(where.folder, folder_, reason))
        return false;
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        std::string name;
        if (!temporary_file_name(where.name, name)) {
            reason = NO_RANDOM_NAME;
            break;
        }
        const int fd = ::openat(int(folder_), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            handle_ = fd;
            replaces_target_ = true;
            folder_path_ = where.folder;
            temporary_name_ = name;
            target_name_ = where.name;
            return true;
        }
        reason = reason_of(errno);
        if (errno != EEXIST)
            break;
    }
    ::close(int(folder_));
    folder_ = -1;
    return false;
}

bool OutputFile::write(const void* bytes, size_t size, std::string& reason) {
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(int(handle_), at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reason = reason_of(n < 0 ? errno : EIO);
            return false;
        }
        at += n;
        size -= size_t(n);
    }
    return true;
}

bool OutputFile::commit(std::string& reason) {
    // A file system that writes late (NFS, a full disk found at the last block) says so here.
    const bool closed = ::close(int(handle_)) == 0;
    const int close_error = errno;
    handle_ = -1;
    if (!replaces_target_) {
        if (!closed)
            reason = reason_of(close_error);
        return closed;
    }
    bool ok = closed;
    if (!closed)
        reason = reason_of(close_error);
    struct stat st {};
    if (ok && ::fstatat(int(folder_), target_name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(st.st_mode)) {
        reason = "its name has become something other than a file meanwhile";
        ok = false;
    }
    if (ok && ::renameat(int(folder_), temporary_name_.c_str(), int(folder_),
                         target_name_.c_str()) != 0) {
        reason = reason_of(errno);
        ok = false;
    }
    if (!ok)
        ::unlinkat(int(folder_), temporary_name_.c_str(), 0);
    ::close(int(folder_));
    folder_ = -1;
    temporary_name_.clear();
    return ok;
}

void OutputFile::discard() {
    if (handle_ >= 0)
        ::close(int(handle_));
    handle_ = -1;
    if (folder_ >= 0) {
        if (!temporary_name_.empty())
            ::unlinkat(int(folder_), temporary_name_.c_str(), 0);
        ::close(int(folder_));
    }
    folder_ = -1;
    temporary_name_.clear();
}

bool create_private_folder(const std::string& parent, const std::string& prefix,
                           std::string& created, std::string& reason) {
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        std::string path;
        if (!private_folder_name(parent, prefix, path)) {
            reason = NO_RANDOM_NAME;
            return false;
        }
        if (::mkdir(path.c_str(), 0700) == 0) {
            created = path;
            return true;
        }
        reason = reason_of(errno);
        if (errno != EEXIST)
            return false;
    }
    return false;
}

}  // namespace novixemu::platform
