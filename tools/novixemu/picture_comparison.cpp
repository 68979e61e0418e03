/*
 * Checks that a PNG has the panel's size, then finds or draws the pixels in which two such
 * pictures differ. read_panel_picture is the gate: the other two functions index plain byte
 * vectors without looking at their sizes, so both vectors must come from it or be just as long.
 * Counting and drawing share one test for a differing pixel, so with the same tolerance the red
 * pixels are the ones counted.
 */
#include "picture_comparison.h"

#include <cstdlib>
#include <memory>

#include "render/renderer.h"
#include "rgb_png.h"
#include "session/capture/png_capture.h"

namespace novixemu_tool {
namespace {

// The limit itself still passes: with tolerance 2, 10 against 12 is equal and 10 against 13
// differs.
bool differs(const uint8_t* a, const uint8_t* b, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(a[c]) - int(b[c])) > tolerance)
            return true;
    }
    return false;
}

uint32_t rgb_at(const uint8_t* p) {
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

}  // namespace

bool read_panel_picture(const std::string& path, std::vector<uint8_t>& rgb, std::string& error) {
    RgbPicture picture;
    if (!read_rgb_png(path, picture, error))
        return false;
    if (picture.width != PICTURE_WIDTH || picture.height != PICTURE_HEIGHT) {
        error = path + ": is " + std::to_string(picture.width) + " x " +
                std::to_string(picture.height) + " pixels, expected the panel's 480 x 272";
        return false;
    }
    // Reached only after both checks, so a failed read leaves the caller's rgb as it was.
    rgb = std::move(picture.rgb);
    return true;
}

PictureDifference compare_pictures(const std::vector<uint8_t>& actual,
                                   const std::vector<uint8_t>& reference, int tolerance) {
    PictureDifference d;
    for (size_t i = 0; i < size_t(PICTURE_WIDTH) * PICTURE_HEIGHT; ++i) {
        const uint8_t* a = &actual[i * 3];
        const uint8_t* r = &reference[i * 3];
        if (!differs(a, r, tolerance))
            continue;
        // The old count is 0 only at the first differing pixel, so the position and colours are
        // stored once. Index 1000 gives x 40, y 2.
        if (d.pixels++ == 0) {
            d.first_x = uint32_t(i % PICTURE_WIDTH);
            d.first_y = uint32_t(i / PICTURE_WIDTH);
            d.actual_rgb = rgb_at(a);
            d.reference_rgb = rgb_at(r);
        }
    }
    return d;
}

bool write_difference_picture(const std::string& path, const std::vector<uint8_t>& actual,
                              const std::vector<uint8_t>& reference, int tolerance,
                              std::string& error) {
    auto frame = std::make_unique<novixemu::Frame>();
    for (size_t i = 0; i < frame->rgb.size(); ++i) {
        const uint8_t* a = &actual[i * 3];
        // A quarter of 255 is 63, so no dimmed pixel can be mistaken for the full red. The bytes
        // 200, 100, 40 become 0x32190A.
        frame->rgb[i] = differs(a, &reference[i * 3], tolerance)
                            ? 0xFF0000u
                            : uint32_t(a[0] / 4) << 16 | uint32_t(a[1] / 4) << 8 | a[2] / 4u;
    }
    return novixemu::write_frame_png("the difference picture", path, *frame, error);
}

}  // namespace novixemu_tool
