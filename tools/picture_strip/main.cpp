// Composes pictures of the 480 x 272 panel into one strip for the README: each picture at half
// size, three to a row, in the order given, on a near-black ground that sets the tiles apart.
//
//   picture_strip OUT.png IN.png...          writes the strip
//   picture_strip --check OUT.png IN.png...  exits 1 when OUT.png is not the strip of IN.png...
//
// Half size averages each 2 x 2 block of pixels, rounding halves up, so a strip depends only
// on its pictures.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rgb_png.h"

namespace {

constexpr uint32_t PANEL_WIDTH = 480;
constexpr uint32_t PANEL_HEIGHT = 272;
constexpr uint32_t TILE_WIDTH = PANEL_WIDTH / 2;
constexpr uint32_t TILE_HEIGHT = PANEL_HEIGHT / 2;
constexpr uint32_t COLUMNS = 3;
constexpr uint32_t GAP = 6;  // pixels around and between the tiles
constexpr uint8_t BACKGROUND[3] = {0x16, 0x16, 0x16};

RgbPicture compose(const std::vector<RgbPicture>& panels) {
    const uint32_t rows = (uint32_t(panels.size()) + COLUMNS - 1) / COLUMNS;
    RgbPicture strip;
    strip.width = COLUMNS * TILE_WIDTH + (COLUMNS + 1) * GAP;
    strip.height = rows * TILE_HEIGHT + (rows + 1) * GAP;
    strip.rgb.resize(size_t(strip.width) * strip.height * 3);
    for (size_t i = 0; i < strip.rgb.size(); ++i)
        strip.rgb[i] = BACKGROUND[i % 3];
    for (size_t n = 0; n < panels.size(); ++n) {
        const uint32_t left = GAP + uint32_t(n % COLUMNS) * (TILE_WIDTH + GAP);
        const uint32_t top = GAP + uint32_t(n / COLUMNS) * (TILE_HEIGHT + GAP);
        for (uint32_t y = 0; y < TILE_HEIGHT; ++y) {
            for (uint32_t x = 0; x < TILE_WIDTH; ++x) {
                for (uint32_t c = 0; c < 3; ++c) {
                    auto at = [&](uint32_t px, uint32_t py) {
                        return uint32_t(panels[n].rgb[(size_t(py) * PANEL_WIDTH + px) * 3 + c]);
                    };
                    const uint32_t sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) +
                                         at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                    strip.rgb[(size_t(top + y) * strip.width + left + x) * 3 + c] =
                        uint8_t((sum + 2) / 4);
                }
            }
        }
    }
    return strip;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
    if (check)
        ++first;
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: picture_strip [--check] OUT.png IN.png...\n");
        return 2;
    }
    const std::string out = argv[first];
    std::vector<RgbPicture> panels;
    for (int i = first + 1; i < argc; ++i) {
        RgbPicture p;
        std::string error;
        if (!read_rgb_png(argv[i], p, error)) {
            std::fprintf(stderr, "picture_strip: %s\n", error.c_str());
            return 2;
        }
        if (p.width != PANEL_WIDTH || p.height != PANEL_HEIGHT) {
            std::fprintf(stderr, "picture_strip: %s: is %u x %u, expected the 480 x 272 panel\n",
                         argv[i], p.width, p.height);
            return 2;
        }
        panels.push_back(std::move(p));
    }
    const RgbPicture strip = compose(panels);
    if (check) {
        RgbPicture committed;
        std::string error;
        if (!read_rgb_png(out, committed, error)) {
            std::fprintf(stderr, "picture_strip: %s\n", error.c_str());
            return 1;
        }
        if (committed.width != strip.width || committed.height != strip.height ||
            committed.rgb != strip.rgb) {
            std::fprintf(stderr,
                         "picture_strip: %s is not the strip of the pictures given; remake it "
                         "with tools/docs/make_pictures.sh\n",
                         out.c_str());
            return 1;
        }
        return 0;
    }
    if (!write_rgb_png(out, strip)) {
        std::fprintf(stderr, "picture_strip: %s: cannot be written\n", out.c_str());
        return 3;
    }
    return 0;
}
