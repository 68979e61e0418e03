/*
 * Holds one constexpr table describing the words of a display list: form, opcode, name, fields,
 * the interpreter method that runs it, and a sentence of meaning. From it a 256-entry index by a
 * word's top byte is built at compile time, so finding a word's row takes a shift and an array
 * load. The text functions go through the same index: describe_display_list_word looks the row up,
 * then has list_field_text render its fields one after another. Handlers and descriptions
 * therefore come from the same rows, and an edit to a row changes both.
 */
#include "render/display_list_table.h"

#include <cstdio>

#include "render/list_interpreter.h"

namespace novixemu {

namespace {

using Handler = void (ListInterpreter::*)(uint32_t);
// The field array has the same length in every row, so unused places hold value-initialised
// fields, and the count stored beside the array tells how many are real.
constexpr std::array<ListField, MAX_LIST_FIELDS> NO_FIELDS{};

// Puts f first and leaves the remaining places value-initialised; the row that uses it must give 1
// as its field count.
constexpr std::array<ListField, MAX_LIST_FIELDS> one(ListField f) {
    return {f};
}
// Row for an opcode word without operands: field count 0. Rows with two or more fields are written
// out in full below, since the overloads cover only none and one.
constexpr ListWordInfo op(uint8_t opcode, const char* name, Handler run, const char* meaning) {
    return {ListWordForm::Opcode, opcode, name, 0, NO_FIELDS, run, meaning};
}
constexpr ListWordInfo op(uint8_t opcode, const char* name, ListField field, Handler run,
                          const char* meaning) {
    return {ListWordForm::Opcode, opcode, name, 1, one(field), run, meaning};
}

}  // namespace

// A friend of ListInterpreter, so that the rows can name its handlers.
struct DisplayListTable {
    using I = ListInterpreter;
    using F = ListWordForm;

    // Initialisers are positional, and the number before a field list must equal the fields
    // listed. The two vertex rows carry opcode 0 only as a filler: by_top_byte matches them by
    // form and compares opcodes for Opcode rows alone. The order here is the order
    // display_list_table() hands out.
    static constexpr ListWordInfo ROWS[] = {
        {F::VertexCell,
         0,
         "dl_vertex_cell",
         4,
         {list_field::VERTEX_X, list_field::VERTEX_Y, list_field::VERTEX_HANDLE,
          list_field::VERTEX_CELL},
         &I::vertex_cell,
         "a vertex at whole pixels; PRIM_BITMAPS draws the handle and cell it names"},
        {F::VertexFine, 0, "dl_vertex_fine", 1, one(list_field::FINE_POSITION), &I::vertex_fine,
         "a vertex of the current primitive; pixel centres are at (x + 0.5, y + 0.5)"},
        op(DL_LIST_END, "dl_list_end", &I::list_end,
           "end of the list: nothing after it is drawn, and a swap copies the list up to here"),
        op(DL_BITMAP_ADDR, "dl_bitmap_addr", list_field::BITMAP_ADDRESS, &I::bitmap_addr,
           "where the current bitmap handle's cell 0 starts"),
        op(DL_CLEAR_RGB, "dl_clear_rgb", list_field::COLOUR, &I::clear_rgb,
           "the colour dl_clear_buffers clears to; reset black"),
        op(DL_SET_TAG, "dl_set_tag", list_field::TAG, &I::set_tag,
           "the tag written into the tag buffer where what follows covers at least half a "
           "pixel; REG_TOUCHED_TAG reads it under the touch; reset 0"),
        op(DL_RGB, "dl_rgb", list_field::COLOUR, &I::rgb,
           "the colour of what is drawn; reset white"),
        op(DL_USE_BITMAP, "dl_use_bitmap", list_field::HANDLE, &I::use_bitmap,
           "the bitmap handle that the dl_bitmap_* words define and PRIM_BITMAPS draws with "
           "dl_vertex_fine"),
        op(DL_CELL, "dl_cell", list_field::CELL, &I::cell,
           "the cell PRIM_BITMAPS draws with dl_vertex_fine: cell n starts at address + n x "
           "stride x height"),
        {F::Opcode,
         DL_BITMAP_SHAPE,
         "dl_bitmap_shape",
         3,
         {list_field::SHAPE_FORMAT, list_field::SHAPE_STRIDE, list_field::SHAPE_HEIGHT},
         &I::bitmap_shape,
         "the current handle's memory layout"},
        {F::Opcode,
         DL_BITMAP_DRAW_SIZE,
         "dl_bitmap_draw_size",
         5,
         {list_field::DRAW_FILTER, list_field::DRAW_WRAP_X, list_field::DRAW_WRAP_Y,
          list_field::DRAW_WIDTH, list_field::DRAW_HEIGHT},
         &I::bitmap_draw_size,
         "the current handle's drawn size, with its top left corner at the vertex, and its "
         "sampling"},
        op(DL_POINT_RADIUS, "dl_point_radius", list_field::RADIUS, &I::point_radius,
           "radius of the discs PRIM_POINTS draws; reset 16 (one pixel)"),
        op(DL_LINE_THICKNESS, "dl_line_thickness", list_field::RADIUS, &I::line_thickness,
           "pen radius of lines and of rectangles' rounded corners: 16 draws a 2-pixel-wide "
           "line; reset 16"),
        op(DL_CLEAR_ALPHA, "dl_clear_alpha", list_field::ALPHA, &I::clear_alpha,
           "the alpha the colour buffer is cleared to; kept, the panel shows no alpha"),
        op(DL_ALPHA, "dl_alpha", list_field::ALPHA, &I::alpha,
           "opacity of what is drawn: result = src x alpha x coverage + dst x (1 - that); reset "
           "255"),
        op(DL_CLEAR_TAG, "dl_clear_tag", list_field::TAG, &I::clear_tag,
           "the tag dl_clear_buffers clears the tag buffer to; reset 0"),
        op(DL_TAG_MASK, "dl_tag_mask", list_field::ONE_BIT, &I::tag_mask,
           "whether drawing writes the tag buffer"),
        op(DL_XFORM_A, "dl_xform_a", list_field::XFORM_COEFFICIENT, &I::xform_a,
           "bitmap transform: u = a x + b y + c, v = d x + e y + f in bitmap pixels, x and y "
           "relative to the vertex; reset 256"),
        op(DL_XFORM_B, "dl_xform_b", list_field::XFORM_COEFFICIENT, &I::xform_b,
           "bitmap transform b (see dl_xform_a); reset 0"),
        op(DL_XFORM_C, "dl_xform_c", list_field::XFORM_OFFSET, &I::xform_c,
           "bitmap transform c (see dl_xform_a); reset 0"),
        op(DL_XFORM_D, "dl_xform_d", list_field::XFORM_COEFFICIENT, &I::xform_d,
           "bitmap transform d (see dl_xform_a); reset 0"),
        op(DL_XFORM_E, "dl_xform_e", list_field::XFORM_COEFFICIENT, &I::xform_e,
           "bitmap transform e (see dl_xform_a); reset 256"),
        op(DL_XFORM_F, "dl_xform_f", list_field::XFORM_OFFSET, &I::xform_f,
           "bitmap transform f (see dl_xform_a); reset 0"),
        {F::Opcode,
         DL_CLIP_ORIGIN,
         "dl_clip_origin",
         2,
         {list_field::CLIP_X, list_field::CLIP_Y},
         &I::clip_origin,
         "top left corner of the clip rectangle, which limits all drawing and clearing; reset "
         "0, 0"},
        {F::Opcode,
         DL_CLIP_SIZE,
         "dl_clip_size",
         2,
         {list_field::CLIP_WIDTH, list_field::CLIP_HEIGHT},
         &I::clip_size,
         "size of the clip rectangle; reset the whole panel, 480 x 272"},
        op(DL_BEGIN_PRIMS, "dl_begin_prims", list_field::PRIMITIVE, &I::begin_prims,
           "what the vertices that follow draw"),
        op(DL_END_PRIMS, "dl_end_prims", &I::end_prims,
           "vertices draw nothing until the next dl_begin_prims"),
        op(DL_PUSH_STATE, "dl_push_state", &I::push_state,
           "save the graphics state (colour, alpha, sizes, tag, clip, handle, cell, transform, "
           "primitive kind), 8 levels deep; a save beyond that is dropped"),
        op(DL_POP_STATE, "dl_pop_state", &I::pop_state,
           "restore the state saved last; with nothing saved, ignored"),
        {F::Opcode,
         DL_CLEAR_BUFFERS,
         "dl_clear_buffers",
         3,
         {list_field::CLEAR_COLOUR, list_field::CLEAR_STENCIL, list_field::CLEAR_TAG},
         &I::clear_buffers,
         "clear the chosen buffers inside the clip rectangle"},
    };

    // What an opcode without a row runs: it names nothing.
    static constexpr ListWordInfo UNKNOWN{F::Opcode,        0,      nullptr, 0, NO_FIELDS,
                                          &I::unknown_word, nullptr};

    // Every slot starts at UNKNOWN, so the index holds no null pointer and a slot no row claims
    // still has a handler to run. Should two rows match the same byte, the later one in ROWS wins.
    static constexpr std::array<const ListWordInfo*, 256> by_top_byte() {
        std::array<const ListWordInfo*, 256> rows{};
        rows.fill(&UNKNOWN);
        // Bound by reference because the address of w is what gets stored: it must point into
        // ROWS, which has static storage.
        for (const ListWordInfo& w : ROWS) {
            for (uint32_t top = 0; top < 256; ++top) {
                // Only the top byte is set in the trial word, so the index is right only while the
                // vertex tests and opcode_of depend on those eight bits alone. A vertex row takes
                // every slot its test accepts, an opcode row at most the slots that decode to its
                // opcode.
                const uint32_t word = top << 24;
                const bool match = w.form == F::VertexCell ? is_vertex_cell(word)
                                   : w.form == F::VertexFine
                                       ? is_vertex_fine(word)
                                       : !is_vertex_cell(word) && !is_vertex_fine(word) &&
                                             opcode_of(word) == w.opcode;
                if (match)
                    rows[top] = &w;
            }
        }
        return rows;
    }
};

constexpr std::array<const ListWordInfo*, 256> LIST_WORD_BY_TOP_BYTE =
    DisplayListTable::by_top_byte();

namespace {

// The result is cut to 95 characters plus the terminator, which a longer format has to respect.
// Arguments pass through C varargs unchecked, so their types must match the conversions.
std::string format(const char* fmt, auto... args) {
    char text[96];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

}  // namespace

// Never returns null, which list_field_text relies on when it turns the result into a std::string.
const char* primitive_name(uint32_t kind) {
    const char* name = primitive_kind_name(kind);
    return name ? name : "unknown kind";
}

const char* bitmap_format_name(uint32_t format) {
    for (const BitmapFormatInfo& f : BITMAP_FORMATS) {
        if (f.format == format)
            return f.name;
    }
    return "unknown format";
}

// Values are printed raw with their unit rather than converted: a radius field of 16 reads "16
// (1/16 px)", and a Q8 coefficient of 256, which is 1.0, reads "256 (1/256)".
std::string list_field_text(const ListField& f, uint32_t word) {
    switch (f.shown) {
        case FieldShown::Unsigned:
            return format("%u", f.of(word));
        case FieldShown::Hex20:
            return format("0x%05X", f.of(word));
        case FieldShown::Hex24:
            return format("0x%06X", f.of(word));
        case FieldShown::Sixteenths:
            // Read without sign extension, unlike the Q8 cases; the cast only matches %d.
            return format("%d (1/16 px)", int32_t(f.of(word)));
        case FieldShown::Q8:
            return format("%d (1/256)", f.signed_of(word));
        case FieldShown::Q8Pixels:
            return format("%d (1/256 px)", f.signed_of(word));
        case FieldShown::Primitive:
            return primitive_name(f.of(word));
        // One field stands for both coordinates, so they are decoded from the whole word and f is
        // not consulted. The pixel values keep four significant digits: x = 24 shows 1.5, but x =
        // 1601, exactly 100.0625, shows 100.1, so the sixteenths are the exact figures.
        case FieldShown::FinePosition: {
            const int32_t x = vertex_fine_x_16ths(word), y = vertex_fine_y_16ths(word);
            return format("x=%d y=%d (1/16 px; %.4g, %.4g px)", x, y, x / 16.0, y / 16.0);
        }
    }
    // Reached only by a shown value outside the cases above; the field then renders as empty text.
    return {};
}

// A view of static storage, valid for the whole run. UNKNOWN is not among the rows.
std::span<const ListWordInfo> display_list_table() {
    return DisplayListTable::ROWS;
}

// Turns the nameless UNKNOWN row into nullptr, so callers here must test the result, whereas the
// index itself can be used without a test. The shift leaves 0 to 255, so the access stays in
// range.
const ListWordInfo* find_list_word(uint32_t word) {
    const ListWordInfo* row = LIST_WORD_BY_TOP_BYTE[word >> 24];
    return row->name ? row : nullptr;
}

std::string describe_display_list_word(uint32_t word) {
    const ListWordInfo* row = find_list_word(word);
    if (!row)
        return format("unknown display-list word 0x%08X", word);
    std::string text = row->name;
    for (const ListField& f : row->shown_fields()) {
        text += ' ';
        // A field with an empty name shows its value alone, without "name=". The name is
        // dereferenced here, so it must not be null for a shown field.
        if (*f.name) {
            text += f.name;
            text += '=';
        }
        text += list_field_text(f, word);
    }
    return text;
}

}  // namespace novixemu
