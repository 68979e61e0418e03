// novixemu new DIR: writes the template project into a new (or empty) folder.
#include <cstdio>
#include <filesystem>
#include <string>

#include "session/capture/file_writer.h"
#include "session/printable_excerpt.h"
#include "subcommands.h"
#include "template_files.h"

namespace novixemu_tool {
namespace {

namespace fs = std::filesystem;

}  // namespace

int run_new(Arguments arguments) {
    if (arguments.size() != 1)
        return bad_call("new", "expected one folder for the new project, got " +
                                   std::to_string(arguments.size()) + " arguments");
    const fs::path folder{std::string(arguments[0])};
    // The excerpt is for messages only; every file operation uses folder, which holds the argument
    // unaltered.
    const std::string shown = novixemu::printable_excerpt(arguments[0]);
    std::error_code error;
    // symlink_status looks at a link itself and does not follow it, so a link is refused as "no
    // folder" even when it points to an empty folder. A path that does not exist skips both checks
    // and is created below.
    const fs::file_status status = fs::symlink_status(folder, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status))
            return bad_call("new",
                            shown + " exists and is no folder: expected a new or empty folder");
        if (!fs::is_empty(folder, error))
            return bad_call("new", shown + " is not empty: expected a new or empty folder");
    }
    // For an empty folder that is already there, create_directories returns false without an
    // error, so the error code is tested and not the result.
    fs::create_directories(folder, error);
    if (error)
        return bad_call("new", shown + ": cannot be created: " + error.message());
    // Through the emulator's one file writer: each file whole or not at all, the folders it
    // lies in made as it goes.
    for (size_t i = 0; i < TEMPLATE_FILE_COUNT; ++i) {
        const TemplateFile& file = TEMPLATE_FILES[i];
        // The template paths use forward slashes; make_preferred turns them into the platform's
        // separator.
        const fs::path path = folder / fs::path(file.path).make_preferred();
        std::string why;
        if (!novixemu::write_file("the project's file", path.string(),
                                  {reinterpret_cast<const char*>(file.bytes), file.size}, why)) {
            // The first failure ends the run. Files written before it stay, so another run into
            // that folder is refused as not empty.
            std::fprintf(stderr, "novixemu new: %s\n", why.c_str());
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
