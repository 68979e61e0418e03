// novixemu new DIR: writes the template project into a new (or empty) folder.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "session/printable_excerpt.h"
#include "subcommands.h"
#include "template_files.h"

namespace novixemu_tool {
namespace {

namespace fs = std::filesystem;

// Creates `path` for writing only when nothing has that name ("x": no file, link or device is
// ever replaced); false with the reason in `error`.
bool write_new_file(const fs::path& path, const TemplateFile& file, std::string& error) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::FILE* f = std::fopen(path.string().c_str(), "wbx");
    if (f == nullptr) {
        error = path.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(file.bytes, 1, file.size, f) == file.size;
    const int saved = errno;
    if (std::fclose(f) != 0 || !written) {
        error = path.string() + ": " + std::strerror(written ? errno : saved);
        return false;
    }
    return true;
}

}  // namespace

int run_new(Arguments arguments) {
    if (arguments.size() != 1)
        return bad_call("new", "expected one folder for the new project, got " +
                                   std::to_string(arguments.size()) + " arguments");
    const fs::path folder{std::string(arguments[0])};
    const std::string shown = novixemu::printable_excerpt(arguments[0]);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status))
            return bad_call("new",
                            shown + " exists and is no folder: expected a new or empty folder");
        if (!fs::is_empty(folder, error))
            return bad_call("new", shown + " is not empty: expected a new or empty folder");
    }
    fs::create_directories(folder, error);
    if (error)
        return bad_call("new", shown + ": cannot be created: " + error.message());
    for (size_t i = 0; i < TEMPLATE_FILE_COUNT; ++i) {
        std::string why;
        if (!write_new_file(folder / TEMPLATE_FILES[i].path, TEMPLATE_FILES[i], why)) {
            std::fprintf(stderr, "novixemu new: cannot write %s\n",
                         novixemu::printable_excerpt(why).c_str());
            return 3;
        }
    }
    std::printf(
        "novixemu new: wrote the template project (%zu files) into %s\n"
        "  build and test it: cmake -S %s -B %s/build && cmake --build %s/build && "
        "ctest --test-dir %s/build\n",
        TEMPLATE_FILE_COUNT, shown.c_str(), shown.c_str(), shown.c_str(), shown.c_str(),
        shown.c_str());
    return 0;
}

}  // namespace novixemu_tool
