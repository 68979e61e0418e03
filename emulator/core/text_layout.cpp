/*
 * Turns text and numbers into display-list words appended to the caller's vector. layout_number()
 * builds a digit string and hands it to layout_text(), which measures the whole string first,
 * because alignment moves the start, and then walks it again with a pen to emit the words for each
 * character that can be drawn.
 */
#include "core/text_layout.h"

#include <algorithm>
#include <string>

#include "render/builtin_fonts.h"
#include "render/display_list_words.h"
#include "render/fixed_point.h"

namespace novixemu {

namespace {

constexpr int32_t CELL_VERTEX_MAX = 511;
constexpr int32_t FINE_VERTEX_MIN_PIXELS = -1024;
constexpr int32_t FINE_VERTEX_MAX_PIXELS = 1023;

struct FontRange {
    uint32_t first_code;
    uint32_t last_code;
};

FontRange cell_range(uint32_t metric_block_address) {
    if (const BuiltinFont* f = builtin_font_at(metric_block_address)) {
        return {f->first_code, f->last_code};
    }
    return {32, 127};
}

}  // namespace

void layout_text(const ChipMemory& memory, const TextPlacement& at, std::string_view text,
                 std::vector<uint32_t>& words) {
    const uint32_t metric_block_address = at.metric_block_address, font = at.font;
    const uint16_t options = at.options;
    // Codes from 128 up must not index the block: the bytes after 127 hold the format and sizes,
    // not widths.
    auto width_of = [&](uint8_t code) -> int32_t {
        return code < 128 ? memory.graphics_byte(metric_block_address + code) : 0;
    };
    int32_t total_width = 0;
    for (char ch : text)
        total_width += width_of(uint8_t(ch));
    // The cell height is a 32-bit field; anything beyond the 9-bit draw height is nonsense that
    // must still lay out deterministically, so clamp it.
    const int32_t height = int32_t(std::min<uint32_t>(
        memory.graphics_u32(metric_block_address + METRIC_CELL_HEIGHT_OFFSET), 4096));

    int32_t pen_x = at.x, pen_y = at.y;
    // With x = 240 and a total width of 25, right-align starts at 215 and centring at 240 - 12 =
    // 228.
    if ((options & OPT_RIGHT_X) != 0) {
        pen_x -= total_width;
    } else if ((options & OPT_CENTER_X) != 0) {
        pen_x -= total_width >> 1;
    }
    if ((options & OPT_CENTER_Y) != 0)
        pen_y -= height >> 1;

    const FontRange range = cell_range(metric_block_address);
    words.push_back(dl_begin_prims_word(PRIM_BITMAPS));
    bool handle_set = false;
    // -1 equals no code, so the first fine vertex always sets its cell.
    int32_t cell_set = -1;
    for (char ch : text) {
        const uint8_t code = uint8_t(ch);
        const int32_t cx = pen_x;
        // Advances before the skips below, so a character that is not drawn still takes up its
        // width.
        pen_x += width_of(code);
        if (code < range.first_code || code > range.last_code)
            continue;
        if (cx >= 0 && cx <= CELL_VERTEX_MAX && pen_y >= 0 && pen_y <= CELL_VERTEX_MAX) {
            words.push_back(dl_vertex_cell_word(uint32_t(cx), uint32_t(pen_y), font, code));
            continue;
        }
        // Skips one character and not the rest: text that starts far to the left may still reach
        // the panel.
        if (cx < FINE_VERTEX_MIN_PIXELS || cx > FINE_VERTEX_MAX_PIXELS ||
            pen_y < FINE_VERTEX_MIN_PIXELS || pen_y > FINE_VERTEX_MAX_PIXELS) {
            continue;
        }
        if (!handle_set) {
            words.push_back(dl_use_bitmap_word(font));
            handle_set = true;
        }
        if (cell_set != code) {
            words.push_back(dl_cell_word(code));
            cell_set = code;
        }
        words.push_back(dl_vertex_fine_word(fine_from_pixels(cx), fine_from_pixels(pen_y)));
    }
}

void layout_number(const ChipMemory& memory, const TextPlacement& at, int32_t value,
                   std::vector<uint32_t>& words) {
    const bool negative = (at.options & OPT_SIGNED) != 0 && value < 0;
    // Unsigned subtraction also covers the smallest value: -2147483648 gives 2147483648, which
    // int32_t cannot hold.
    uint32_t magnitude = negative ? 0u - uint32_t(value) : uint32_t(value);
    // Filled from the last digit to the first. A 32-bit value has at most 10 digits and padding
    // stops at 31, so 48 is enough.
    char digits[48];
    int n = 0;
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const int min_digits = at.options & OPT_DIGIT_COUNT_MASK;
    // With a minimum of 4, a signed -42 is stored as 2, 4, 0, 0 and read back as -0042.
    while (n < min_digits)
        digits[n++] = '0';
    std::string text;
    if (negative)
        text.push_back('-');
    while (n > 0)
        text.push_back(digits[--n]);
    layout_text(memory, at, text, words);
}

}  // namespace novixemu
