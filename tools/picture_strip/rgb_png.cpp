/*
 * Moves pictures between PNG files and packed RGB arrays through libpng's simplified API. The two
 * functions share no state; each sets up its own png_image.
 */
#include "rgb_png.h"

#include <png.h>

#include <cstdio>
#include <cstring>

bool read_rgb_png(const std::string& path, RgbPicture& picture, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        error = path + ": cannot be read (" + image.message + ")";
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which depends on it; libpng then converts grey, palette
    // or alpha input to RGB.
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
        error = path + ": cannot be decoded (" + image.message + ")";
        return false;
    }
    return true;
}

bool write_rgb_png(const std::string& path, const RgbPicture& picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGB;
    const std::string temporary = path + ".tmp";
    // Row stride 0 means rows without padding, so rgb must hold width x height x 3 bytes: 391680
    // for 480 x 272.
    if (png_image_write_to_file(&image, temporary.c_str(), 0, picture.rgb.data(), 0, nullptr) ==
        0) {
        std::remove(temporary.c_str());
        return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}
