/*
 * Writes one frame as an 8-bit RGB PNG through libpng, converting a row at a time. Each failure
 * path puts the file's path and a cause in `error` and returns false.
 */
#include "frontends/png_capture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace novixemu {

bool write_frame_png(const std::string& path, const Frame& frame, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // libpng accepts null pointers here, so this serves whichever of the two allocations
        // failed.
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        error = path + ": out of memory";
        return false;
    }
    std::vector<png_byte> row(PANEL_WIDTH * 3);
    // A libpng error in any call below jumps back to this point. `row` is constructed before it,
    // so the jump does not skip its destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        error = path + ": libpng could not write the file";
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, PANEL_WIDTH, PANEL_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < PANEL_HEIGHT; ++y) {
        for (int x = 0; x < PANEL_WIDTH; ++x) {
            // For example, 0x00123456 becomes the bytes 12, 34, 56 in hex.
            uint32_t c = frame.rgb[size_t(y) * PANEL_WIDTH + size_t(x)];
            row[size_t(x) * 3 + 0] = png_byte(c >> 16);
            row[size_t(x) * 3 + 1] = png_byte(c >> 8);
            row[size_t(x) * 3 + 2] = png_byte(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a full disk may show up only here.
    if (std::fclose(f) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace novixemu
