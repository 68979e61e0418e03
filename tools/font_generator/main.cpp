// font_generator TTF OUTPUT.cpp: renders the built-in fonts from TTF (DejaVu Sans) and writes the
// ROM image source that emulator/render/builtin_font_data.cpp holds.
#include <cstdio>
#include <fstream>
#include <string>

#include "font_rasterizer.h"

// Exits with 2 for wrong arguments and 1 when rendering or writing fails. The output is opened
// only after rendering succeeds, so an unusable font leaves an existing file as it was.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: font_generator FONT.ttf OUTPUT.cpp\n");
        return 2;
    }
    font_generator::RomImage image;
    std::string error;
    if (!font_generator::rasterize_builtin_fonts(argv[1], image, error)) {
        std::fprintf(stderr, "font_generator: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << font_generator::font_data_source(image);
    // Flushing pushes buffered text out, so a write error shows before success is reported. A
    // failed open is caught here too, because the stream keeps its fail state.
    if (!out.flush()) {
        std::fprintf(stderr, "font_generator: %s: cannot be written\n", argv[2]);
        return 1;
    }
    for (const auto& f : image.fonts) {
        std::printf("font %u: cell %u x %u, stride %u, metric block 0x%06X\n", f.font, f.cell_width,
                    f.cell_height, f.stride_bytes, f.metric_block_address);
    }
    // A clipped sum of 510 equals two fully covered pixels.
    std::printf("%zu bytes of ROM, clipped ink %llu/255 pixels\n", image.bytes.size(),
                static_cast<unsigned long long>(image.clipped_ink));
    return 0;
}
