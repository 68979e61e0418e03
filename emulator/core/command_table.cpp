/*
 * Defines the coprocessor's commands as constant data and answers lookups on it. Each row ties a
 * code to its argument words, what follows them and the Coprocessor handler; an index built from
 * the rows at compile time turns a command word into its row. The coprocessor finds the row with
 * find_command(), uses it to decide how many FIFO bytes to wait for, runs the handler through it,
 * and passes it to describe_command() for the trace. Nothing here changes at run time, so the
 * lookups need no lock and no set-up call.
 */
#include "core/command_table.h"

#include <cstdio>

#include "core/coprocessor.h"
#include "core/text_layout.h"

namespace novixemu {

// A friend of Coprocessor, so that the rows can name its handlers.
struct CommandTable {
    using A = CommandArgument;
    // Argument descriptions used by more than one row are named once here. The name is also the
    // key that describe_command() prints, so renaming one changes the trace lines of every command
    // that shares it.
    static constexpr A DESTINATION{"destination", Shown::Address,
                                   "first byte written, in general memory or the display list"};
    static constexpr A SOURCE{"source", Shown::Address,
                              "first byte read, in general memory, ROM or the display list"};
    // CC_APPEND_LIST describes its own count instead of using this one, because its handler faults
    // on a count that is not a multiple of 4.
    static constexpr A COUNT{"count", Shown::Unsigned, "bytes"};
    static constexpr A POSITION{"position", Shown::Position,
                                "x | y << 16: where the text goes, in pixels, signed 16-bit "
                                "each; its top left, or its centre or right end as the options "
                                "say"};
    static constexpr A FONT_OPTIONS{"font_options", Shown::FontOptions,
                                    "font | options << 16: a font 0..31 (26 and 28 are built "
                                    "in, others bound with CC_BIND_FONT) and OPT_* bits"};

    // The argument word count must agree with the arguments listed, at most MAX_COMMAND_ARGUMENTS.
    // Coprocessor::execute() waits for 4 + 4 * that number of bytes before it calls the handler:
    // CC_FILL with 3 words needs 16. Handlers fetch arguments by index, so their order in a row is
    // the order of the words in the FIFO.
    static constexpr CommandInfo ROWS[] = {
        {CC_LIST_START,
         "CC_LIST_START",
         0,
         Follows::Nothing,
         {},
         &Coprocessor::list_start,
         "start a new display list: waits while a requested swap's list is not yet copied by the "
         "display, then sets REG_LIST_FILL to 0; the display-list words sent after it build the "
         "list"},
        {CC_LIST_SWAP,
         "CC_LIST_SWAP",
         0,
         Follows::Nothing,
         {},
         &Coprocessor::list_swap,
         "request a swap, as writing 2 to REG_LIST_SWAP does: the list is shown from the next "
         "frame on; waits only until the frame of the swap before is complete"},
        {CC_PRINT_TEXT,
         "CC_PRINT_TEXT",
         2,
         Follows::String,
         {POSITION, FONT_OPTIONS},
         &Coprocessor::print_text,
         "append the words that draw the text in the font: dl_begin_prims(PRIM_BITMAPS) and a "
         "dl_vertex_cell for each character (dl_use_bitmap, dl_cell and dl_vertex_fine where a "
         "position "
         "lies outside 0..511); options OPT_CENTER_X, OPT_CENTER_Y, OPT_RIGHT_X"},
        {CC_TOUCH_CALIBRATE,
         "CC_TOUCH_CALIBRATE",
         1,
         Follows::Nothing,
         {A{"result", Shown::Unsigned,
            "written by the coprocessor when it is done: 1 calibrated, 0 the points were "
            "degenerate and the transform is unchanged; send 0"}},
         &Coprocessor::touch_calibrate,
         "calibrate the touch panel: shows the list built so far with a target at (48, 34), "
         "(432, 34) and (48, 238) in turn, takes a press and release at each, then writes "
         "REG_TOUCH_TRANSFORM_A..F and the result word; afterwards a touch reports its pixel "
         "within one pixel"},
        {CC_FILL,
         "CC_FILL",
         3,
         Follows::Nothing,
         {A{"address", Shown::Address, "first byte, in general memory or the display list"},
          A{"value", Shown::Byte, "the byte written, in the low 8 bits"}, COUNT},
         &Coprocessor::fill,
         "set count bytes from address on to value"},
        {CC_COPY,
         "CC_COPY",
         3,
         Follows::Nothing,
         {DESTINATION, SOURCE, COUNT},
         &Coprocessor::copy,
         "copy count bytes from source to destination, as if through a buffer when the ranges "
         "overlap"},
        {CC_APPEND_LIST,
         "CC_APPEND_LIST",
         2,
         Follows::Nothing,
         {A{"address", Shown::Address,
            "first byte of the words, in general memory, ROM or the display list"},
          A{"count", Shown::Unsigned, "bytes, a multiple of 4"}},
         &Coprocessor::append_list,
         "append count bytes of display-list words to the list at REG_LIST_FILL"},
        {CC_DECOMPRESS,
         "CC_DECOMPRESS",
         1,
         Follows::Stream,
         {DESTINATION},
         &Coprocessor::decompress,
         "inflate the zlib stream that follows into memory from destination on, as the stream "
         "arrives"},
        {CC_BIND_FONT,
         "CC_BIND_FONT",
         2,
         Follows::Nothing,
         {A{"font", Shown::Unsigned,
            "0..31: the font number of CC_PRINT_TEXT and CC_PRINT_NUMBER, and the bitmap handle "
            "their words draw through"},
          A{"metric_block", Shown::Address,
            "address of the font's 148-byte metric block, in general memory or ROM"}},
         &Coprocessor::bind_font,
         "lay out text in font `font` with the metric block at metric_block (widths, format, "
         "stride, cell size, glyph pointer; see fonts.h); the program defines the bitmap handle"},
        {CC_PRINT_NUMBER,
         "CC_PRINT_NUMBER",
         3,
         Follows::Nothing,
         {POSITION, FONT_OPTIONS,
          A{"value", Shown::Signed, "the number: unsigned 32-bit, or signed with OPT_SIGNED"}},
         &Coprocessor::print_number,
         "append the words that draw the number in decimal, as CC_PRINT_TEXT draws text; "
         "options OPT_SIGNED, OPT_CENTER_X, OPT_CENTER_Y, OPT_RIGHT_X and a minimum digit count "
         "in the low 5 bits"},
        {CC_PLAY_LOGO,
         "CC_PLAY_LOGO",
         0,
         Follows::Nothing,
         {},
         &Coprocessor::play_logo,
         "play the chip's logo: 150 frames (2.5 s at 60 frames a second), one list a frame; then "
         "MEM_DISPLAY_LIST holds the last list, REG_FIFO_WRITE and then REG_FIFO_READ read 0, and "
         "commands sent after it before it ended are dropped"},
    };

    // Reference data only: describe_command() does not consult it and prints the option bits as
    // one hex number. The first entry is a mask over a five-bit number, the others are flags.
    static constexpr CommandOption OPTIONS[] = {
        {"OPT_DIGIT_COUNT_MASK", OPT_DIGIT_COUNT_MASK, "CC_PRINT_NUMBER",
         "bits 0..4: the least number of digits, padded with leading zeroes (a sign not "
         "counted)"},
        {"OPT_SIGNED", OPT_SIGNED, "CC_PRINT_NUMBER",
         "the value is signed: a negative number is drawn with a '-'"},
        {"OPT_CENTER_X", OPT_CENTER_X, "CC_PRINT_TEXT, CC_PRINT_NUMBER",
         "centred in x: the position's x is the middle of the text (half its width, rounded "
         "down, to the left)"},
        {"OPT_CENTER_Y", OPT_CENTER_Y, "CC_PRINT_TEXT, CC_PRINT_NUMBER",
         "centred in y: the position's y is the middle of the text (half the font's line "
         "height, rounded down, above)"},
        {"OPT_RIGHT_X", OPT_RIGHT_X, "CC_PRINT_TEXT, CC_PRINT_NUMBER",
         "right-aligned: the position's x is the right end of the text; wins over OPT_CENTER_X"},
    };
};

namespace {

// Index from the low byte of a command word to its row. A slot without a row stays null, which is
// how an unknown code is recognised. If two rows had the same code, the later one would win
// silently.
struct RowsByCode {
    std::array<const CommandInfo*, 256> rows{};
    constexpr RowsByCode() {
        for (const CommandInfo& c : CommandTable::ROWS)
            rows[c.code] = &c;
    }
};
// Being constexpr, it is complete before any code runs, and its pointers stay valid for the whole
// program because ROWS has static storage.
constexpr RowsByCode BY_CODE{};

}  // namespace

std::span<const CommandInfo> command_table() {
    return CommandTable::ROWS;
}

std::span<const CommandOption> command_options() {
    return CommandTable::OPTIONS;
}

const char* follows_text(Follows follows) {
    switch (follows) {
        case Follows::Nothing:
            // Leaves the switch for the empty string below. With no default case, a compiler can
            // warn when a new Follows value is not handled here.
            break;
        case Follows::String:
            return "the text, ended by a NUL and padded with zeroes to a multiple of 4 bytes";
        case Follows::Stream:
            return "a zlib stream; the next command starts at the next multiple of 4 after its end";
    }
    return "";
}

const CommandInfo* find_command(uint32_t word) {
    // A bare code is not a command word: 0xFFFFFF32 looks up slot 0x32, while 0x00000032 gives
    // nullptr.
    if ((word & 0xFFFFFF00u) != 0xFFFFFF00u)
        return nullptr;
    return BY_CODE.rows[word & 0xFF];
}

std::string command_name(uint32_t word) {
    // A null row covers both a word without the command prefix and an unassigned code, so either
    // gets the "unknown command" text, with the whole word shown.
    if (const CommandInfo* c = find_command(word))
        return c->name;
    char text[40];
    std::snprintf(text, sizeof text, "unknown command 0x%08X", word);
    return text;
}

std::string describe_command(const CommandInfo& command, std::span<const uint32_t> arguments) {
    std::string s = command.name;
    char text[64];
    // Bounded by both counts: the coprocessor's trace passes a fixed array padded with zeroes,
    // whose unused entries must not be printed, and a shorter span shows just the arguments it
    // has.
    for (size_t i = 0; i < command.argument_words && i < arguments.size(); ++i) {
        const CommandArgument& a = command.arguments[i];
        const uint32_t v = arguments[i];
        switch (a.shown) {
            case Shown::None:
                // Skips the append after the switch, which would otherwise add whatever the buffer
                // held before.
                continue;
            case Shown::Address:
                // Six digits is a minimum width: 0x3E800 prints as 0x03E800, and a value above
                // 0xFFFFFF still prints in full.
                std::snprintf(text, sizeof text, " %s=0x%06X", a.name, v);
                break;
            case Shown::Byte:
                // Masked because the fill handler writes only the low byte: 0x1234 shows as 0x34.
                std::snprintf(text, sizeof text, " %s=0x%02X", a.name, v & 0xFF);
                break;
            case Shown::Unsigned:
                std::snprintf(text, sizeof text, " %s=%u", a.name, v);
                break;
            case Shown::Signed:
                // The cast reinterprets the word as two's complement: 0xFFFFFFF4 prints as -12.
                std::snprintf(text, sizeof text, " %s=%d", a.name, int32_t(v));
                break;
            case Shown::Position:
                // The halves are split as Coprocessor::print_words() splits them. The int16_t
                // casts keep off-screen positions negative: 0xFFF6000A gives x=10 y=-10, where y
                // would read 65526 without the cast.
                std::snprintf(text, sizeof text, " x=%d y=%d", int16_t(v & 0xFFFF),
                              int16_t(v >> 16));
                break;
            case Shown::FontOptions:
                // The font is the whole low half, not cut to 0..31, so an out-of-range number is
                // visible: 0x0600001A gives font=26 options=0x0600.
                std::snprintf(text, sizeof text, " font=%u options=0x%04X", v & 0xFFFF, v >> 16);
                break;
        }
        s += text;
    }
    return s;
}

}  // namespace novixemu
