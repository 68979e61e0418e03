// change_pixel PICTURE.png X Y: inverts one pixel of a PNG picture in place, the smallest change
// a screen test must notice. Exits 2 on a bad call or picture.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rgb_png.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: change_pixel PICTURE.png X Y\n");
        return 2;
    }
    RgbPicture picture;
    std::string error;
    if (!read_rgb_png(argv[1], picture, error)) {
        std::fprintf(stderr, "change_pixel: %s\n", error.c_str());
        return 2;
    }
    const unsigned long x = std::strtoul(argv[2], nullptr, 10);
    const unsigned long y = std::strtoul(argv[3], nullptr, 10);
    if (x >= picture.width || y >= picture.height) {
        std::fprintf(stderr, "change_pixel: (%lu, %lu) is outside the %u x %u picture\n", x, y,
                     picture.width, picture.height);
        return 2;
    }
    for (int c = 0; c < 3; ++c)
        picture.rgb[(y * picture.width + x) * 3 + c] ^= 0xFF;
    if (!write_rgb_png(argv[1], picture)) {
        std::fprintf(stderr, "change_pixel: %s: cannot be written\n", argv[1]);
        return 2;
    }
    return 0;
}
