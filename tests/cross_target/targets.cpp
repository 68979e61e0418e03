/*
 * Gives the cross-target tests the paths of four builds and reads back files and PNG pixels for
 * them to compare. The paths are put together at compile time from build macros, so a test asks
 * built() before it runs a target. The readers report failure through their result, not an error.
 */
#include "targets.h"

#include <png.h>

#include <cstdio>

namespace cross_target {

namespace fs = std::filesystem;

void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

const Target NATIVE{"native", GAUGES_PATH, false, HELLO_PATH, EXIT_PROBE_PATH};
// Tests pick entries by index, [1] and [2] for the Windows builds, so the order matters.
const Target OTHER_TARGETS[3] = {
    {"linux-i386", BUILD_ROOT "/linux-i386/gauges", false, BUILD_ROOT "/linux-i386/examples/hello",
     BUILD_ROOT "/linux-i386/tests/library/novixemu_exit_probe"},
    {"windows-x86_64", BUILD_ROOT "/windows-x86_64/gauges.exe", true,
     BUILD_ROOT "/windows-x86_64/hello.exe", BUILD_ROOT "/windows-x86_64/novixemu_exit_probe.exe"},
    {"windows-i686", BUILD_ROOT "/windows-i686/gauges.exe", true,
     BUILD_ROOT "/windows-i686/hello.exe", BUILD_ROOT "/windows-i686/novixemu_exit_probe.exe"},
};

bool built(const Target& target) {
    return fs::exists(target.gauges);
}

std::string folder_for(const Target& target, const fs::path& folder) {
    if (!target.under_wine)
        return folder.string();
    // Wine maps Z: to the Unix root, so an absolute /tmp/a becomes Z:\tmp\a.
    std::string windows = "Z:" + folder.string();
    for (char& c : windows) {
        if (c == '/')
            c = '\\';
    }
    return windows;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string file_bytes(const fs::path& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.string().c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

Picture read_png(const fs::path& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str()))
        return picture;
    // PNG_IMAGE_SIZE depends on the format, so this comes first.
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        picture.width = image.width;
        picture.height = image.height;
    }
    png_image_free(&image);
    return picture;
}

}  // namespace cross_target
