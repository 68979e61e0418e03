/*
 * Turns the reads recorded on a list's words into summaries and pictures. bitmap_uses and
 * memory_reads each walk the words once, fold repeats into one entry and append the word's index
 * to it. A use then feeds cell_sheet, and the memory reads feed memory_map_picture. Both kinds of
 * cell picture go through draw_cell, which must paint the background first, because PictureTexels
 * blends each row from the sampler over the pixels already there.
 */
#include "inspect/bitmap_views.h"

#include <algorithm>

#include "inspect/panel_views.h"
#include "render/bitmap_sampler.h"

namespace novixemu::inspect {
namespace {

constexpr uint32_t CHECKER_DARK = 0x303030, CHECKER_LIGHT = 0x505050;
constexpr uint32_t MAP_BYTES_PER_PIXEL = 4, MAP_WIDTH = 512;
constexpr uint32_t MAP_GENERAL_ROWS = MEM_GENERAL_SIZE / (MAP_BYTES_PER_PIXEL * MAP_WIDTH);
constexpr uint32_t MAP_GAP_ROWS = 2;

// Keeps v ascending and free of duplicates, which the binary search relies on: 5 into {3, 7} gives
// {3, 5, 7}, and a second 7 changes nothing.
void insert_sorted(std::vector<uint32_t>& v, uint32_t x) {
    const auto at = std::lower_bound(v.begin(), v.end(), x);
    if (at == v.end() || *at != x)
        v.insert(at, x);
}

// Texel rows into a picture: the row's texels over the checkerboard.
class PictureTexels final : public TexelRowSink {
  public:
    PictureTexels(Picture& picture, int x_offset, int y_offset)
        : picture_(picture), x_offset_(x_offset), y_offset_(y_offset) {}
    void row(const TexelRow& t) override {
        for (int x = t.x_begin; x < t.x_end; ++x) {
            const uint32_t px = uint32_t(x + x_offset_), py = uint32_t(t.y + y_offset_);
            const uint32_t back = picture_.at(px, py);
            // The row's arrays start at x_begin, not at pixel 0. A row without rgb carries only
            // alpha and is drawn in white.
            const uint32_t ink = t.rgb ? t.rgb[x - t.x_begin] : 0xFFFFFF;
            picture_.set(px, py, blend_rgb(ink, back, t.alpha[x - t.x_begin]));
        }
    }

  private:
    Picture& picture_;
    int x_offset_, y_offset_;
};

void draw_cell(const Replay& replay, const BitmapHandle& handle, uint32_t cell, Picture& picture,
               uint32_t at_x, uint32_t at_y, uint32_t width, uint32_t height) {
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            picture.set(at_x + x, at_y + y, ((x / 4 + y / 4) % 2) ? CHECKER_LIGHT : CHECKER_DARK);
    }
    // The layout at one texel a pixel: no transform, no wrap, no filter, drawn as large as it is,
    // a panel's width at a time (the sampler's rows are that long).
    BitmapHandle plain = handle;
    plain.filter_bilinear = plain.wrap_x = plain.wrap_y = false;
    plain.draw_width = width;
    plain.draw_height = height;
    // Each strip moves the bitmap left by x0, so that texel x0 lands on clip column 0, and the
    // sink adds x0 back. The second strip thus samples from texel PANEL_WIDTH and writes from at_x
    // + PANEL_WIDTH. The last strip is clipped to what remains of the width.
    for (uint32_t x0 = 0; x0 < width; x0 += PANEL_WIDTH) {
        const ClipRect clip{0, 0, int(std::min<uint32_t>(PANEL_WIDTH, width - x0)), int(height)};
        PictureTexels sink(picture, int(at_x + x0), int(at_y));
        sample_bitmap(replay.memory(), plain, cell, {-int32_t(x0) * FINE_PER_PIXEL, 0},
                      BitmapTransform{}, clip, sink);
    }
}

}  // namespace

uint32_t BitmapUse::layout_width() const {
    const int bits = bits_per_texel(definition.format);
    // A stride of 10 bytes at 4 bits a texel gives 20 texels. Zero bits would divide by zero, so
    // they give width 0, which cell_sheet answers with an empty picture.
    return bits == 0 ? 0 : definition.stride_bytes * 8 / uint32_t(bits);
}

std::vector<BitmapUse> bitmap_uses(const ListView& view) {
    std::vector<BitmapUse> uses;
    for (const WordView& w : view.words) {
        if (!w.read)
            continue;
        // The definition is part of the key, so a handle redefined between two draws gets two
        // entries.
        auto use = std::find_if(uses.begin(), uses.end(), [&](const BitmapUse& u) {
            return u.handle == w.read->handle && u.definition == w.read->definition;
        });
        if (use == uses.end())
            use = uses.insert(uses.end(), BitmapUse{w.read->handle, w.read->definition, {}, {}});
        insert_sorted(use->cells, w.read->cell);
        use->words.push_back(w.index);
    }
    return uses;
}

Picture cell_picture(const Replay& replay, const BitmapHandle& handle, uint32_t cell) {
    const int bits = bits_per_texel(handle.format);
    const uint32_t width =
        bits == 0 ? 0 : std::min(MAX_LAYOUT_PIXELS, handle.stride_bytes * 8 / uint32_t(bits));
    Picture p(width, width == 0 ? 0 : handle.layout_height);
    if (width != 0)
        draw_cell(replay, handle, cell, p, 0, 0, width, handle.layout_height);
    return p;
}

Picture cell_sheet(const Replay& replay, const BitmapUse& use, uint32_t columns) {
    const uint32_t w = std::min(MAX_LAYOUT_PIXELS, use.layout_width());
    const uint32_t h = use.definition.layout_height;
    // Each cell is counted with its one-pixel gap, which also keeps the divisor above zero when w
    // is 0. A 1024 by 511 layout takes 1025 * 512 = 524800 pixels, so at most 31 cells fit.
    const uint64_t cell_pixels = uint64_t(w + 1) * (h + 1);
    const uint32_t n =
        uint32_t(std::min<uint64_t>(use.cells.size(), MAX_SHEET_PIXELS / cell_pixels));
    if (w == 0 || n == 0)
        return {};
    // Never more columns than cells, and at least one, since the row count and the cell positions
    // divide by it. 17 cells in 16 columns make 2 rows.
    columns = std::max<uint32_t>(1, std::min(columns, n));
    const uint32_t rows = (n + columns - 1) / columns;
    Picture sheet(columns * (w + 1) + 1, rows * (h + 1) + 1, 0x000000);
    for (uint32_t i = 0; i < n; ++i) {
        draw_cell(replay, use.definition, use.cells[i], sheet, 1 + (i % columns) * (w + 1),
                  1 + (i / columns) * (h + 1), w, h);
    }
    return sheet;
}

std::vector<MemoryRead> memory_reads(const ListView& view) {
    std::vector<MemoryRead> reads;
    for (const WordView& w : view.words) {
        if (!w.read || w.read->bytes == 0)
            continue;
        // Words that repeat a read share one entry; another handle or cell reading the same bytes
        // keeps its own.
        auto same = std::find_if(reads.begin(), reads.end(), [&](const MemoryRead& r) {
            return r.address == w.read->address && r.bytes == w.read->bytes &&
                   r.handle == w.read->handle && r.cell == w.read->cell;
        });
        if (same == reads.end())
            same = reads.insert(
                reads.end(),
                MemoryRead{w.read->address, w.read->bytes, w.read->handle, w.read->cell, {}});
        same->words.push_back(w.index);
    }
    std::sort(reads.begin(), reads.end(),
              [](const MemoryRead& a, const MemoryRead& b) { return a.address < b.address; });
    return reads;
}

uint32_t handle_colour(uint32_t handle) {
    return tag_colour(uint8_t(handle + 1));
}

Picture memory_map_picture(const std::vector<MemoryRead>& reads) {
    const uint32_t rom_rows = MEM_ROM_SIZE / (MAP_BYTES_PER_PIXEL * MAP_WIDTH);
    Picture map(MAP_WIDTH, MAP_GENERAL_ROWS + MAP_GAP_ROWS + rom_rows, 0x000000);
    // Where a graphics address shows; false for the unmapped space between the two.
    auto place = [&](uint32_t address, uint32_t& x, uint32_t& y) {
        uint32_t pixel;
        if (address < MEM_GENERAL + MEM_GENERAL_SIZE) {
            pixel = address / MAP_BYTES_PER_PIXEL;
        } else if (address >= MEM_ROM && address < MEM_ROM + MEM_ROM_SIZE) {
            // ROM starts below the general rows and the gap, 128 + 2 = 130 rows down. Address
            // 0xC0804 is ROM pixel 513, which shows at x 1, y 131.
            pixel = (address - MEM_ROM) / MAP_BYTES_PER_PIXEL +
                    (MAP_GENERAL_ROWS + MAP_GAP_ROWS) * MAP_WIDTH;
        } else {
            return false;
        }
        x = pixel % MAP_WIDTH;
        y = pixel / MAP_WIDTH;
        return true;
    };
    for (uint32_t a = 0; a < GRAPHICS_SPACE_SIZE; a += MAP_BYTES_PER_PIXEL) {
        uint32_t x, y;
        if (place(a, x, y))
            map.set(x, y, a < MEM_GENERAL_SIZE ? 0x262626 : 0x1A2138);
    }
    for (const MemoryRead& r : reads) {
        // The 64-bit sum keeps the end from wrapping to a small number, and the mask brings each
        // address back into graphics space. Where reads overlap, the later one in `reads` gives
        // the colour.
        for (uint64_t a = r.address; a < uint64_t(r.address) + r.bytes; a += MAP_BYTES_PER_PIXEL) {
            uint32_t x, y;
            if (place(uint32_t(a & GRAPHICS_ADDRESS_MASK), x, y))
                map.set(x, y, handle_colour(r.handle));
        }
    }
    return map;
}

}  // namespace novixemu::inspect
