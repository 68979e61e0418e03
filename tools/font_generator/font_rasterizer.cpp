#include "font_rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace font_generator {

namespace {

using novixemu::BuiltinFont;

constexpr uint32_t FIRST_CODE = 32;
constexpr uint32_t LAST_CODE = 126;
constexpr uint32_t FORMAT_L4 = 2;

struct Glyph {
    int advance = 0;
    int left = 0;  // bitmap column 0 relative to the pen, pixels
    int top = 0;   // bitmap row 0 above the baseline, pixels
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> gray;  // 8-bit coverage, rows x width
};

class FreeTypeFace {
  public:
    ~FreeTypeFace() {
        if (face_ != nullptr)
            FT_Done_Face(face_);
        if (library_ != nullptr)
            FT_Done_FreeType(library_);
    }
    bool open(const std::string& path, std::string& error) {
        if (FT_Init_FreeType(&library_) != 0) {
            error = "FreeType does not initialise";
            return false;
        }
        if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
            error = path + ": cannot be opened as a font (missing, unreadable or not a font file)";
            return false;
        }
        return true;
    }
    FT_Face face() const { return face_; }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

void put_u32(std::vector<uint8_t>& bytes, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(v >> (8 * i));
}

}  // namespace

const std::vector<FontSize>& builtin_font_sizes() {
    static const std::vector<FontSize> sizes = {{26, 13, 16}, {28, 20, 25}};
    return sizes;
}

bool rasterize_builtin_fonts(const std::string& ttf_path, RomImage& image, std::string& error) {
    FreeTypeFace ft;
    if (!ft.open(ttf_path, error))
        return false;
    FT_Face face = ft.face();
    image = {};
    uint32_t offset = 0;
    for (const FontSize& size : builtin_font_sizes()) {
        if (FT_Set_Pixel_Sizes(face, 0, size.pixel_size) != 0) {
            error = ttf_path + ": cannot be set to " + std::to_string(size.pixel_size) + " pixels";
            return false;
        }
        std::vector<Glyph> glyphs(LAST_CODE + 1);
        int cell_width = 0;
        for (uint32_t code = FIRST_CODE; code <= LAST_CODE; ++code) {
            if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
                error = ttf_path + ": no glyph for code " + std::to_string(code);
                return false;
            }
            const FT_GlyphSlot slot = face->glyph;
            Glyph& g = glyphs[code];
            g.advance = int((slot->advance.x + 32) >> 6);
            // The chip draws a cell from the pen position on; a glyph that hinting pulls left of
            // it (J, T, Y, j, _) moves right by that much rather than lose its edge.
            g.left = std::max(0, slot->bitmap_left);
            g.top = slot->bitmap_top;
            g.width = int(slot->bitmap.width);
            g.rows = int(slot->bitmap.rows);
            g.gray.resize(size_t(g.width) * size_t(g.rows));
            for (int r = 0; r < g.rows; ++r) {
                for (int c = 0; c < g.width; ++c) {
                    g.gray[size_t(r * g.width + c)] =
                        slot->bitmap.buffer[r * slot->bitmap.pitch + c];
                }
            }
            cell_width = std::max({cell_width, g.advance, g.left + g.width});
        }
        // The baseline goes as low as the deepest descender allows, so the free rows of the
        // line end up above the capitals, where accents would go; when the ink is taller than
        // the line, the tops are kept and the descenders clipped.
        int max_top = 0, max_bottom = 0;
        for (uint32_t code = FIRST_CODE; code <= LAST_CODE; ++code) {
            if (glyphs[code].rows == 0)
                continue;
            max_top = std::max(max_top, glyphs[code].top);
            max_bottom = std::max(max_bottom, glyphs[code].rows - glyphs[code].top);
        }
        const int baseline = std::max(max_top, int(size.line_height) - max_bottom);
        const uint32_t stride = uint32_t(cell_width + 1) / 2;
        const uint32_t cell_bytes = stride * size.line_height;

        const uint32_t block = (offset + 3) & ~3u;
        const uint32_t glyph_start = block + novixemu::METRIC_BLOCK_SIZE;
        const uint32_t end = glyph_start + (LAST_CODE - FIRST_CODE + 1) * cell_bytes;
        image.bytes.resize(end, 0);
        BuiltinFont font{};
        font.font = size.font;
        font.metric_block_address = novixemu::BUILTIN_FONT_ROM_BASE + block;
        font.format = FORMAT_L4;
        font.stride_bytes = stride;
        font.cell_width = uint32_t(cell_width);
        font.cell_height = size.line_height;
        font.glyph_pointer =
            novixemu::BUILTIN_FONT_ROM_BASE + glyph_start - FIRST_CODE * cell_bytes;
        font.first_code = FIRST_CODE;
        font.last_code = LAST_CODE;
        for (uint32_t code = FIRST_CODE; code <= LAST_CODE; ++code) {
            image.bytes[block + code] = uint8_t(glyphs[code].advance);
        }
        put_u32(image.bytes, block + novixemu::METRIC_FORMAT_OFFSET, font.format);
        put_u32(image.bytes, block + novixemu::METRIC_STRIDE_OFFSET, font.stride_bytes);
        put_u32(image.bytes, block + novixemu::METRIC_CELL_WIDTH_OFFSET, font.cell_width);
        put_u32(image.bytes, block + novixemu::METRIC_CELL_HEIGHT_OFFSET, font.cell_height);
        put_u32(image.bytes, block + novixemu::METRIC_GLYPH_POINTER_OFFSET, font.glyph_pointer);

        for (uint32_t code = FIRST_CODE; code <= LAST_CODE; ++code) {
            const Glyph& g = glyphs[code];
            const uint32_t cell = glyph_start + (code - FIRST_CODE) * cell_bytes;
            for (int r = 0; r < g.rows; ++r) {
                const int y = baseline - g.top + r;
                for (int c = 0; c < g.width; ++c) {
                    const uint32_t v = g.gray[size_t(r * g.width + c)];
                    const int x = g.left + c;
                    if (x < 0 || x >= cell_width || y < 0 || y >= int(size.line_height)) {
                        image.clipped_ink += v;
                        continue;
                    }
                    const uint32_t nibble = (v * 15 + 127) / 255;
                    uint8_t& byte = image.bytes[cell + uint32_t(y) * stride + uint32_t(x) / 2];
                    byte |= uint8_t((x & 1) != 0 ? nibble : nibble << 4);
                }
            }
        }
        image.fonts.push_back(font);
        offset = end;
    }
    if (novixemu::BUILTIN_FONT_ROM_BASE + offset > novixemu::BUILTIN_FONT_ROM_LIMIT) {
        error = "built-in fonts take " + std::to_string(offset) +
                " bytes, more than the ROM below the logo artwork";
        return false;
    }
    return true;
}

std::string font_data_source(const RomImage& image) {
    uLongf packed_size = compressBound(uLong(image.bytes.size()));
    std::vector<uint8_t> packed(packed_size);
    compress2(packed.data(), &packed_size, image.bytes.data(), uLong(image.bytes.size()), 9);
    packed.resize(packed_size);

    std::string s;
    char line[160];
    s += "// Generated by tools/font_generator from DejaVu Sans (see FONT_LICENSE). Do not edit.\n";
    s += "// clang-format off\n";
    s += "#include \"render/builtin_font_data.h\"\n\n";
    s += "namespace novixemu::builtin_font_data {\n\n";
    std::snprintf(line, sizeof line, "const uint32_t ROM_IMAGE_SIZE = %zu;\n", image.bytes.size());
    s += line;
    std::snprintf(line, sizeof line, "const size_t ROM_IMAGE_ZLIB_SIZE = %zu;\n", packed.size());
    s += line;
    s += "\nconst BuiltinFont FONTS[FONT_COUNT] = {\n";
    s += "    // font, metric block, format, stride, cell width, cell height, glyph pointer, "
         "codes\n";
    for (const BuiltinFont& f : image.fonts) {
        std::snprintf(line, sizeof line, "    {%u, 0x%06X, %u, %u, %u, %u, 0x%06X, %u, %u},\n",
                      f.font, f.metric_block_address, f.format, f.stride_bytes, f.cell_width,
                      f.cell_height, f.glyph_pointer, f.first_code, f.last_code);
        s += line;
    }
    s += "};\n\nconst uint8_t ROM_IMAGE_ZLIB[] = {\n";
    for (size_t i = 0; i < packed.size(); i += 16) {
        s += "   ";
        for (size_t j = i; j < std::min(packed.size(), i + 16); ++j) {
            std::snprintf(line, sizeof line, " 0x%02X,", packed[j]);
            s += line;
        }
        s += "\n";
    }
    s += "};\n\n}  // namespace novixemu::builtin_font_data\n";
    return s;
}

}  // namespace font_generator
