/*
 * Maps a FIFO word to the row that tells the coprocessor how to run and trace a command. The rows
 * are built at compile time and indexed by their low byte, so find_command is one mask test and
 * one array read with no search. The coprocessor takes the argument count, the kind of trailing
 * data and the handler from the row, and describe_command formats the same row for the trace.
 * Everything here is constant, so no call depends on an earlier one.
 */
#include "core/command_table.h"

#include <cstdio>

#include "core/coprocessor.h"

namespace novixemu {

// A friend of Coprocessor, so that the rows can name its handlers.
struct CommandTable {
    using A = CommandArgument;
    static constexpr A DESTINATION{"destination", Shown::Address};
    static constexpr A SOURCE{"source", Shown::Address};
    static constexpr A COUNT{"count", Shown::Unsigned};
    // The names here and in FONT_OPTIONS stay empty because describe_command writes fixed labels
    // for these two kinds.
    static constexpr A POSITION{"", Shown::Position};
    static constexpr A FONT_OPTIONS{"", Shown::FontOptions};

    static constexpr CommandInfo ROWS[] = {
        {CC_LIST_START, "CC_LIST_START", 0, Follows::Nothing, {}, &Coprocessor::list_start},
        {CC_LIST_SWAP, "CC_LIST_SWAP", 0, Follows::Nothing, {}, &Coprocessor::list_swap},
        {CC_PRINT_TEXT,
         "CC_PRINT_TEXT",
         2,
         Follows::String,
         {POSITION, FONT_OPTIONS},
         &Coprocessor::print_text},
        {CC_TOUCH_CALIBRATE,
         "CC_TOUCH_CALIBRATE",
         1,
         Follows::Nothing,
         {A{"result", Shown::Unsigned}},
         &Coprocessor::touch_calibrate},
        {CC_FILL,
         "CC_FILL",
         3,
         Follows::Nothing,
         {A{"address", Shown::Address}, A{"value", Shown::Byte}, COUNT},
         &Coprocessor::fill},
        {CC_COPY, "CC_COPY", 3, Follows::Nothing, {DESTINATION, SOURCE, COUNT}, &Coprocessor::copy},
        {CC_APPEND_LIST,
         "CC_APPEND_LIST",
         2,
         Follows::Nothing,
         {A{"address", Shown::Address}, COUNT},
         &Coprocessor::append_list},
        {CC_DECOMPRESS,
         "CC_DECOMPRESS",
         1,
         Follows::Stream,
         {DESTINATION},
         &Coprocessor::decompress},
        {CC_BIND_FONT,
         "CC_BIND_FONT",
         2,
         Follows::Nothing,
         {A{"font", Shown::Unsigned}, A{"metric_block", Shown::Address}},
         &Coprocessor::bind_font},
        {CC_PRINT_NUMBER,
         "CC_PRINT_NUMBER",
         3,
         Follows::Nothing,
         {POSITION, FONT_OPTIONS, A{"value", Shown::Signed}},
         &Coprocessor::print_number},
        {CC_PLAY_LOGO, "CC_PLAY_LOGO", 0, Follows::Nothing, {}, &Coprocessor::play_logo},
    };
};

namespace {

// Codes without a row keep a null pointer, which find_command passes on as "unknown". Two rows
// with the same code would not be reported: the later one would win.
struct RowsByCode {
    std::array<const CommandInfo*, 256> rows{};
    constexpr RowsByCode() {
        for (const CommandInfo& c : CommandTable::ROWS)
            rows[c.code] = &c;
    }
};
constexpr RowsByCode BY_CODE{};

}  // namespace

// The top 24 bits must all be ones, then the low byte picks the row: 0xFFFFFF7A looks up entry
// 0x7A.
const CommandInfo* find_command(uint32_t word) {
    if ((word & 0xFFFFFF00u) != 0xFFFFFF00u)
        return nullptr;
    return BY_CODE.rows[word & 0xFF];
}

std::string command_name(uint32_t word) {
    if (const CommandInfo* c = find_command(word))
        return c->name;
    char text[40];
    std::snprintf(text, sizeof text, "unknown command 0x%08X", word);
    return text;
}

// Stops at the row's argument count even when the span is longer, as it is when the coprocessor
// passes its full array with unused entries zero.
std::string describe_command(const CommandInfo& command, std::span<const uint32_t> arguments) {
    std::string s = command.name;
    char text[64];
    for (size_t i = 0; i < command.argument_words && i < arguments.size(); ++i) {
        const CommandArgument& a = command.arguments[i];
        const uint32_t v = arguments[i];
        switch (a.shown) {
            case Shown::None:
                // Skips the append below, which would otherwise add whatever text holds from the
                // argument before.
                continue;
            case Shown::Address:
                std::snprintf(text, sizeof text, " %s=0x%06X", a.name, v);
                break;
            case Shown::Byte:
                std::snprintf(text, sizeof text, " %s=0x%02X", a.name, v & 0xFF);
                break;
            case Shown::Unsigned:
                std::snprintf(text, sizeof text, " %s=%u", a.name, v);
                break;
            case Shown::Signed:
                std::snprintf(text, sizeof text, " %s=%d", a.name, int32_t(v));
                break;
            case Shown::Position:
                // The casts to 16 bits restore the sign: 0xFFF60014 prints as x=20 y=-10.
                std::snprintf(text, sizeof text, " x=%d y=%d", int16_t(v & 0xFFFF),
                              int16_t(v >> 16));
                break;
            case Shown::FontOptions:
                std::snprintf(text, sizeof text, " font=%u options=0x%04X", v & 0xFFFF, v >> 16);
                break;
        }
        s += text;
    }
    return s;
}

}  // namespace novixemu
