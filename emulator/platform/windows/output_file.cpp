// Windows: the new file is made with CreateFileW(CREATE_NEW), which fails on any existing name, a
// link included, and moved over the target with MoveFileExW. A console (CON), NUL and named
// pipes are the streams; the handle's own type tells them from files.
#include "platform/output_file.h"

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/output_names.h"

namespace novixemu::platform {
namespace {

namespace fs = std::filesystem;

// Takes the error code as an argument because a later system call may overwrite GetLastError().
// The trailing line end and full stop are cut so the text fits inside a longer message; a code
// without a text gives "system error 1234".
std::string reason_of(DWORD error) {
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, text, sizeof text, nullptr);
    while (n > 0 &&
           (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.'))
        --n;
    return n ? std::string(text, n) : "system error " + std::to_string(error);
}

// The class keeps its handle as an intptr_t, with -1, the value of INVALID_HANDLE_VALUE, for
// "nothing open".
HANDLE as_handle(intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

// May overrule the kind: a path such as "out\" has an empty file name and so means a folder.
// Callers therefore set their own kind before the call, not after it.
bool split_into(const fs::path& file, OutputLocation& where) {
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") {
        where.kind = OutputKind::folder;
        return true;
    }
    // weakly_canonical resolves links in the part of the folder path that exists and tidies the
    // rest by text alone. If it fails, the whole path is tidied by text.
    std::error_code ec;
    where.folder = fs::weakly_canonical(file.parent_path(), ec).string();
    if (ec)
        where.folder = file.parent_path().lexically_normal().string();
    where.name = name;
    return true;
}

// Changes ASCII letters only. Identities made from names go through it, so "Out.png" and "OUT.PNG"
// compare equal.
std::string lower_case(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

// A file or folder that is there: its handle tells its kind and, through its final path, where
// its links lead.
bool locate_existing(HANDLE h, const std::string& path, OutputLocation& where,
                     std::string& reason) {
    const DWORD type = GetFileType(h);
    BY_HANDLE_FILE_INFORMATION info{};
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
        where.kind = OutputKind::stream;
        where.path = path;
        where.identity = "stream " + lower_case(fs::absolute(path).string());
        return true;
    }
    // The query also fills info, whose volume serial number and file index make the identity
    // below: two paths that lead to one file, hard links included, get the same identity.
    if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) {
        where.kind = OutputKind::other;
        where.what_other = "neither a file, a device nor a pipe";
        return true;
    }
    where.identity = "node " + std::to_string(info.dwVolumeSerialNumber) + ":" +
                     std::to_string(info.nFileIndexHigh) + ":" + std::to_string(info.nFileIndexLow);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        where.kind = OutputKind::folder;
        return true;
    }
    wchar_t final_path[MAX_PATH * 4];
    const DWORD n = GetFinalPathNameByHandleW(h, final_path, DWORD(std::size(final_path)),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // On success n leaves out the terminating null; for a buffer too small it is the size needed,
    // so n at or above the buffer's size means there is no usable path.
    if (n == 0 || n >= std::size(final_path)) {
        reason = reason_of(GetLastError());
        return false;
    }
    // The final path comes in the long form, \\?\C:\... or \\?\UNC\server\...; the plain
    // form names the same file and joins with other names as paths from settings do.
    std::wstring final_name(final_path, n);
    // The UNC form is tested first because it begins with the shorter prefix too.
    // \\?\UNC\server\a.png drops 8 characters and becomes \\server\a.png; \\?\C:\a.png drops 4 and
    // becomes C:\a.png.
    if (final_name.starts_with(L"\\\\?\\UNC\\"))
        final_name = L"\\\\" + final_name.substr(8);
    else if (final_name.starts_with(L"\\\\?\\"))
        final_name = final_name.substr(4);
    where.kind = OutputKind::regular;
    return split_into(fs::path(final_name), where);
}

std::wstring in_folder(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).wstring();
}

}  // namespace

// A file that does not exist is a successful answer, with kind missing; false means that the place
// could not be determined, and reason says why.
bool locate_output(const std::string& path, OutputLocation& where, std::string& reason) {
    where = {};
    if (path.empty()) {
        reason = reason_of(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const fs::path p(path);
    // No access asked: this only looks. Backup semantics let it open a folder too. A console
    // (CON, CONOUT$) opens only for an access asked, and never creates or cuts anything then.
    constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileW(p.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_HANDLE)
        h = CreateFileW(p.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        const bool ok = locate_existing(h, path, where, reason);
        CloseHandle(h);
        return ok;
    }
    // Read at once, before GetFileAttributesW below can replace it. A missing folder counts as a
    // missing file here, and open() then fails when it tries to create its file there.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        reason = reason_of(error);
        return false;
    }
    // A link whose target is not there: Windows cannot say portably where it leads.
    const DWORD attributes = GetFileAttributesW(p.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        reason = "a link to a file that is not there";
        return false;
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(p, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    where.kind = OutputKind::missing;
    split_into(absolute, where);
    where.identity = "path " + lower_case((fs::path(where.folder) / where.name).string());
    return true;
}

OutputFile::~OutputFile() {
    discard();
}

// Anything but a stream is written under a temporary name in the target's own folder, so the final
// move stays within that folder and the target keeps its old contents until commit().
bool OutputFile::open(const OutputLocation& where, std::string& reason) {
    discard();
    if (where.kind == OutputKind::stream) {
        HANDLE h =
            CreateFileW(fs::path(where.path).c_str(), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            reason = reason_of(GetLastError());
            return false;
        }
        handle_ = reinterpret_cast<intptr_t>(h);
        // With this false, commit() only closes the handle. The temporary name is already empty
        // after the discard() above, so nothing gets deleted later.
        replaces_target_ = false;
        return true;
    }
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        std::string name;
        if (!temporary_file_name(where.name, name)) {
            reason = NO_RANDOM_NAME;
            return false;
        }
        // Share mode 0 keeps others from opening the unfinished file while this handle is open.
        HANDLE h = CreateFileW(in_folder(where.folder, name).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<intptr_t>(h);
            replaces_target_ = true;
            folder_path_ = where.folder;
            temporary_name_ = name;
            target_name_ = where.name;
            return true;
        }
        const DWORD error = GetLastError();
        reason = reason_of(error);
        // Only a name already taken is worth another draw; any other error would meet the next
        // name as well.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

// WriteFile counts in 32 bits, so large buffers go in pieces of at most 1 GiB: 2.5 GiB takes at
// least three calls. A call that writes nothing counts as a failure, or the loop could run
// forever. After a failure the partial file is still open; discard() removes it, while commit()
// would move it into place.
bool OutputFile::write(const void* bytes, size_t size, std::string& reason) {
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(as_handle(handle_), at, chunk, &written, nullptr) || written == 0) {
            reason = reason_of(GetLastError());
            return false;
        }
        at += written;
        size -= written;
    }
    return true;
}

bool OutputFile::commit(std::string& reason) {
    // Closing comes first: the file was opened without sharing, so it could not be renamed while
    // the handle is open. A failed close also stops the replacement.
    bool ok = CloseHandle(as_handle(handle_)) != 0;
    if (!ok)
        reason = reason_of(GetLastError());
    handle_ = -1;
    if (!replaces_target_)
        return ok;
    const std::wstring temporary = in_folder(folder_path_, temporary_name_);
    const std::wstring target = in_folder(folder_path_, target_name_);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // A target that does not exist passes this test, as the move then simply gives the file its
    // name.
    if (ok && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        reason = "its name has become something other than a file meanwhile";
        ok = false;
    }
    if (ok && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        reason = reason_of(GetLastError());
        ok = false;
    }
    // On any failure the temporary file goes and the target is left as it was. The name is then
    // cleared so that discard() has nothing more to delete.
    if (!ok)
        DeleteFileW(temporary.c_str());
    temporary_name_.clear();
    return ok;
}

// Closes before deleting, since the unshared handle would block the deletion. Both fields are
// reset, so repeated calls, or the destructor after commit(), do nothing. Bytes already sent to a
// stream stay sent.
void OutputFile::discard() {
    if (handle_ != -1)
        CloseHandle(as_handle(handle_));
    handle_ = -1;
    if (!temporary_name_.empty())
        DeleteFileW(in_folder(folder_path_, temporary_name_).c_str());
    temporary_name_.clear();
}

// CreateDirectoryW fails on a name that exists, so success means the folder is new. created is set
// only then.
bool create_private_folder(const std::string& parent, const std::string& prefix,
                           std::string& created, std::string& reason) {
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        std::string path;
        if (!private_folder_name(parent, prefix, path)) {
            reason = NO_RANDOM_NAME;
            return false;
        }
        // A user's temporary folder is the user's own: the new folder inherits its access.
        if (CreateDirectoryW(fs::path(path).c_str(), nullptr)) {
            created = path;
            return true;
        }
        const DWORD error = GetLastError();
        reason = reason_of(error);
        if (error != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

}  // namespace novixemu::platform
