#include "reference_image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace render_test {

namespace {

using novixemu::PANEL_HEIGHT;
using novixemu::PANEL_WIDTH;

std::string reference_path(const std::string& name, const char* suffix) {
    return std::string(RENDER_REFERENCE_DIR) + "/" + name + suffix + ".png";
}

std::vector<uint8_t> to_rgb_bytes(const uint32_t* pixels) {
    std::vector<uint8_t> rgb(size_t(PANEL_WIDTH) * PANEL_HEIGHT * 3);
    for (int i = 0; i < PANEL_WIDTH * PANEL_HEIGHT; ++i) {
        rgb[size_t(i) * 3 + 0] = uint8_t(pixels[i] >> 16);
        rgb[size_t(i) * 3 + 1] = uint8_t(pixels[i] >> 8);
        rgb[size_t(i) * 3 + 2] = uint8_t(pixels[i]);
    }
    return rgb;
}

bool write_png(const std::string& path, const std::vector<uint8_t>& rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = PANEL_WIDTH;
    image.height = PANEL_HEIGHT;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// False with a reason when the file is missing or not a 480 x 272 picture.
bool read_png(const std::string& path, std::vector<uint8_t>& rgb, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        error = path + ": cannot be read (" + image.message + ")";
        return false;
    }
    if (image.width != PANEL_WIDTH || image.height != PANEL_HEIGHT) {
        png_image_free(&image);
        error = path + ": is " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + ", expected the 480 x 272 panel";
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        error = path + ": cannot be decoded (" + image.message + ")";
        return false;
    }
    return true;
}

}  // namespace

testing::AssertionResult matches_reference(const novixemu::Frame& frame, const std::string& name) {
    const std::vector<uint8_t> actual = to_rgb_bytes(frame.rgb.data());
    const std::string path = reference_path(name, "");
    const char* update = std::getenv("NOVIXEMU_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        if (!write_png(path, actual))
            return testing::AssertionFailure() << path << ": cannot be written";
        return testing::AssertionSuccess() << "wrote " << path;
    }
    std::vector<uint8_t> expected;
    std::string error;
    if (!read_png(path, expected, error)) {
        return testing::AssertionFailure()
               << error << "; review the picture and write it with NOVIXEMU_UPDATE_REFERENCES=1";
    }
    int first = -1, count = 0;
    std::vector<uint8_t> diff(actual.size());
    for (int i = 0; i < PANEL_WIDTH * PANEL_HEIGHT; ++i) {
        const size_t o = size_t(i) * 3;
        const bool same = std::memcmp(&actual[o], &expected[o], 3) == 0;
        if (!same) {
            if (first < 0)
                first = i;
            ++count;
        }
        diff[o + 0] = same ? uint8_t(actual[o + 0] / 4) : 255;
        diff[o + 1] = same ? uint8_t(actual[o + 1] / 4) : 0;
        diff[o + 2] = same ? uint8_t(actual[o + 2] / 4) : 0;
    }
    if (first < 0)
        return testing::AssertionSuccess();
    write_png(reference_path(name, "_err"), actual);
    write_png(reference_path(name, "_diff"), diff);
    const size_t o = size_t(first) * 3;
    char colours[96];
    std::snprintf(colours, sizeof colours, "actual #%02X%02X%02X, reference #%02X%02X%02X",
                  actual[o], actual[o + 1], actual[o + 2], expected[o], expected[o + 1],
                  expected[o + 2]);
    return testing::AssertionFailure()
           << name << ": " << count << " pixels differ, the first at (" << first % PANEL_WIDTH
           << ", " << first / PANEL_WIDTH << "): " << colours << "; see " << name << "_err.png and "
           << name << "_diff.png in " << RENDER_REFERENCE_DIR;
}

}  // namespace render_test
