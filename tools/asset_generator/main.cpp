// asset_generator: draws the program's icon strip and digit font, compresses them as zlib streams
// and writes them, with the sine table, as C++ sources for assets/.
//
//   asset_generator --out DIR [--png DIR]
//
// --out writes icon_strip.cpp, digit_font.cpp and sine_table.cpp into DIR (an existing folder);
// --png also writes icon_strip.png and digit_font.png there for looking at the artwork.
// The output depends only on this program and the zlib it is built with.
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "artwork.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "asset_generator: %s\n", message.c_str());
    std::exit(1);
}

// One zlib stream at level 6, whose header is 0x78 0x9C.
std::vector<uint8_t> deflate_with(const std::vector<uint8_t>& data, int mem_level, int strategy) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15, mem_level, strategy) != Z_OK) {
        fail("zlib refused to start a stream");
    }
    std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
        fail("zlib did not finish a stream");
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<uint8_t> compress_default(const std::vector<uint8_t>& data) {
    return deflate_with(data, 8, Z_DEFAULT_STRATEGY);
}

// The FIFO writer rounds a block up to whole words and leaves the gap bytes as they were; a
// stream that is itself a whole number of words leaves no such gap, so the first encoder setting
// that yields one is taken, and the default stream otherwise.
std::vector<uint8_t> compress_word_multiple(const std::vector<uint8_t>& data) {
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED}) {
        for (int mem_level : {8, 9, 7, 6, 5, 4, 3, 2, 1}) {
            std::vector<uint8_t> out = deflate_with(data, mem_level, strategy);
            if (out.size() % 4 == 0) {
                return out;
            }
        }
    }
    return compress_default(data);
}

std::string byte_lines(const std::vector<uint8_t>& bytes) {
    std::ostringstream s;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%02X,", bytes[i]);
        s << (i % 12 == 0 ? "    " : " ") << text;
        if (i % 12 == 11 || i + 1 == bytes.size()) {
            s << '\n';
        }
    }
    return s.str();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    f.close();
    if (!f) {
        fail("cannot write " + path + ": expected a writable existing folder");
    }
}

std::string stream_source(const char* header, const char* what, const char* name,
                          const std::vector<uint8_t>& stream, size_t inflated) {
    std::ostringstream s;
    s << "// " << what << ": a zlib stream of " << stream.size() << " bytes that inflates to "
      << inflated << ".\n"
      << "// Written by tools/asset_generator, which draws the artwork; regenerate, do not edit.\n"
      << "#include \"" << header << "\"\n\n"
      << "// clang-format off\n"
      << "const uint8_t " << name << "[] = {\n"
      << byte_lines(stream) << "};\n"
      << "// clang-format on\n"
      << "const uint32_t " << name << "_size = uint32_t(sizeof(" << name << "));\n";
    return s.str();
}

std::string sine_source(const std::vector<int16_t>& table) {
    std::ostringstream s;
    s << "// Written by tools/asset_generator; regenerate, do not edit.\n"
      << "#include \"assets/sine_table.h\"\n\n"
      << "// clang-format off\n"
      << "const int16_t sine_table[SINE_TABLE_SIZE] = {\n";
    for (size_t i = 0; i < table.size(); ++i) {
        s << (i % 10 == 0 ? "    " : " ") << table[i] << ',';
        if (i % 10 == 9 || i + 1 == table.size()) {
            s << '\n';
        }
    }
    s << "};\n// clang-format on\n";
    return s.str();
}

// 8-bit grey PNG of a 4-bit picture, each pixel blown up to scale x scale.
void write_png(const std::string& path, const std::vector<uint8_t>& grey, int width, int height,
               int scale) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        fail("cannot write " + path + ": expected a writable existing folder");
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        fail("libpng failed writing " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width * scale), png_uint_32(height * scale), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(width * scale));
    for (int y = 0; y < height * scale; ++y) {
        for (int x = 0; x < width * scale; ++x) {
            row[size_t(x)] = uint8_t(grey[size_t((y / scale) * width + x / scale)] * 17);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

uint8_t nibble(const std::vector<uint8_t>& packed, size_t pixel) {
    const uint8_t b = packed[pixel / 2];
    return pixel % 2 == 0 ? b >> 4 : b & 0x0F;
}

// The five icons side by side with a one-pixel mid-grey rule between them.
void write_icon_png(const std::string& path, const std::vector<uint8_t>& strip) {
    using namespace artwork;
    const int width = ICON_COUNT * (ICON_SIZE + 1) - 1;
    std::vector<uint8_t> grey(size_t(width * ICON_SIZE), 7);
    for (int cell = 0; cell < ICON_COUNT; ++cell) {
        for (int y = 0; y < ICON_SIZE; ++y) {
            for (int x = 0; x < ICON_SIZE; ++x) {
                grey[size_t(y * width + cell * (ICON_SIZE + 1) + x)] =
                    nibble(strip, size_t(cell * ICON_SIZE * ICON_SIZE + y * ICON_SIZE + x));
            }
        }
    }
    write_png(path, grey, width, ICON_SIZE, 8);
}

// The 32 glyph cells in four rows of eight, each cell framed by a one-pixel mid-grey rule.
void write_font_png(const std::string& path, const std::vector<uint8_t>& font) {
    using namespace artwork;
    const int columns = 8, rows = FONT_CELL_COUNT / columns;
    const int width = columns * (GLYPH_WIDTH + 1) + 1, height = rows * (GLYPH_HEIGHT + 1) + 1;
    std::vector<uint8_t> grey(size_t(width * height), 7);
    for (int cell = 0; cell < FONT_CELL_COUNT; ++cell) {
        const int left = 1 + (cell % columns) * (GLYPH_WIDTH + 1);
        const int top = 1 + (cell / columns) * (GLYPH_HEIGHT + 1);
        const size_t base = size_t(FONT_METRIC_BYTES + cell * GLYPH_CELL_BYTES) * 2;
        for (int y = 0; y < GLYPH_HEIGHT; ++y) {
            for (int x = 0; x < GLYPH_WIDTH; ++x) {
                grey[size_t((top + y) * width + left + x)] =
                    nibble(font, base + size_t(y * GLYPH_WIDTH + x));
            }
        }
    }
    write_png(path, grey, width, height, 2);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out_dir, png_dir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--out" || arg == "--png") && i + 1 < argc) {
            (arg == "--out" ? out_dir : png_dir) = argv[++i];
        } else {
            fail("unexpected argument '" + arg + "': expected --out DIR [--png DIR]");
        }
    }
    if (out_dir.empty()) {
        fail("no output folder: expected --out DIR [--png DIR]");
    }

    const std::vector<uint8_t> strip = artwork::draw_icon_strip();
    const std::vector<uint8_t> font = artwork::draw_digit_font();
    write_file(out_dir + "/icon_strip.cpp",
               stream_source("assets/icon_strip.h", "The icon strip", "icon_strip_compressed",
                             compress_word_multiple(strip), strip.size()));
    write_file(out_dir + "/digit_font.cpp",
               stream_source("assets/digit_font.h", "The digit font", "digit_font_compressed",
                             compress_default(font), font.size()));
    write_file(out_dir + "/sine_table.cpp", sine_source(artwork::make_sine_table()));
    if (!png_dir.empty()) {
        write_icon_png(png_dir + "/icon_strip.png", strip);
        write_font_png(png_dir + "/digit_font.png", font);
    }
    return 0;
}
