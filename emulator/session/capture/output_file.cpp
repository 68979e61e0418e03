#include "session/capture/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace novixemu {

bool write_output_file(const std::string& path, std::span<const uint8_t> bytes,
                       std::string& error) {
    const std::string temporary = path + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int saved = errno;
    // fclose flushes what fwrite buffered: a full disk often shows only here.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    // filesystem::rename replaces an existing file on Windows too, where std::rename refuses.
    std::error_code renamed;
    if (ok)
        std::filesystem::rename(temporary, path, renamed);
    if (ok && renamed) {
        std::remove(temporary.c_str());
        error = renamed.message();
        return false;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        error = std::strerror(saved);
    }
    return ok;
}

}  // namespace novixemu
