/*
 * Compares a 480 x 272 RGB picture byte for byte with a stored PNG, or rewrites that PNG when the
 * environment asks for it. compare checks the size, then the update switch, and only then loads
 * the reference through read_png. A mismatch is the one comparison outcome that writes pictures.
 */
#include "reference_picture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rgb_png.h"

namespace reference_picture {

namespace {

std::string picture_path(const std::string& dir, const std::string& name, const char* suffix) {
    return dir + "/" + name + suffix + ".png";
}

bool write_png(const std::string& path, const std::vector<uint8_t>& rgb) {
    return write_rgb_png(path, RgbPicture{uint32_t(WIDTH), uint32_t(HEIGHT), rgb});
}

}  // namespace

bool read_png(const std::string& path, std::vector<uint8_t>& rgb, std::string& error) {
    RgbPicture picture;
    if (!read_rgb_png(path, picture, error))
        return false;
    // The dimensions are checked before `rgb` is assigned, so a picture of the wrong size leaves
    // the caller's vector as it was.
    if (picture.width != uint32_t(WIDTH) || picture.height != uint32_t(HEIGHT)) {
        error = path + ": is " + std::to_string(picture.width) + " x " +
                std::to_string(picture.height) + ", expected the 480 x 272 panel";
        return false;
    }
    rgb = std::move(picture.rgb);
    return true;
}

Comparison compare(const std::vector<uint8_t>& actual, const std::string& dir,
                   const std::string& name) {
    const std::string path = picture_path(dir, name, "");
    // This comes first because the loop below indexes `actual` for the whole panel, 480 x 272 x 3
    // = 391680 bytes, and because an update must not store a picture of another size.
    if (actual.size() != size_t(WIDTH) * HEIGHT * 3)
        return {false, name + ": the picture to compare is not 480 x 272 RGB"};
    const char* update = std::getenv("NOVIXEMU_UPDATE_REFERENCES");
    // Only the exact value "1" updates; "0" or "true" still compares. Returning before the read
    // lets an update create a reference that does not exist yet.
    if (update != nullptr && std::string(update) == "1") {
        if (!write_png(path, actual))
            return {false, path + ": cannot be written"};
        return {true, "wrote " + path};
    }
    std::vector<uint8_t> expected;
    std::string error;
    if (!read_png(path, expected, error))
        return {false,
                error + "; review the picture and write it with NOVIXEMU_UPDATE_REFERENCES=1"};
    int first = -1, count = 0;
    std::vector<uint8_t> diff(actual.size());
    for (int i = 0; i < WIDTH * HEIGHT; ++i) {
        const size_t o = size_t(i) * 3;
        const bool same = std::memcmp(&actual[o], &expected[o], 3) == 0;
        if (!same) {
            if (first < 0)
                first = i;
            ++count;
        }
        // Matching pixels are dimmed to a quarter, so 200 becomes 50 and no channel exceeds 63,
        // which keeps the full red of a differing pixel distinct.
        diff[o + 0] = same ? uint8_t(actual[o + 0] / 4) : 255;
        diff[o + 1] = same ? uint8_t(actual[o + 1] / 4) : 0;
        diff[o + 2] = same ? uint8_t(actual[o + 2] / 4) : 0;
    }
    if (first < 0)
        return {true, {}};
    write_png(picture_path(dir, name, "_err"), actual);
    write_png(picture_path(dir, name, "_diff"), diff);
    const size_t o = size_t(first) * 3;
    char colours[96];
    std::snprintf(colours, sizeof colours, "actual #%02X%02X%02X, reference #%02X%02X%02X",
                  actual[o], actual[o + 1], actual[o + 2], expected[o], expected[o + 1],
                  expected[o + 2]);
    // The row-major index is turned back into coordinates: 3365 gives 3365 % 480 = 5 and 3365 /
    // 480 = 7, so (5, 7).
    return {false, name + ": " + std::to_string(count) + " pixels differ, the first at (" +
                       std::to_string(first % WIDTH) + ", " + std::to_string(first / WIDTH) +
                       "): " + colours + "; see " + name + "_err.png and " + name +
                       "_diff.png in " + dir};
}

}  // namespace reference_picture
