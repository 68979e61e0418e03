// emulator/REFERENCE.md, written from the same tables as the headers: the memory map, every
// register, command, option bit, display-list word, primitive kind, bitmap format, built-in font
// and setting, each with its meaning and units.
#include <string>

#include "core/command_table.h"
#include "core/registers.h"
#include "font_metrics.h"
#include "generated_files.h"
#include "generated_text.h"
#include "library/settings.h"
#include "memory/memory_map.h"
#include "render/display_list_table.h"

namespace chip_reference {
namespace {

using namespace novixemu;

std::string code(const std::string& text) {
    return "`" + text + "`";
}

std::string row(std::initializer_list<std::string> cells) {
    std::string line = "|";
    for (const std::string& c : cells)
        line += " " + c + " |";
    return line + "\n";
}

std::string bits_text(uint32_t low, uint32_t count) {
    if (count == 1)
        return "bit " + std::to_string(low);
    return "bits " + std::to_string(low) + ".." + std::to_string(low + count - 1);
}

std::string memory_section() {
    std::string s = "## Memory map\n\n";
    s += "Addresses are 22 bits. Reads outside these regions return 0; writes there, to ROM and "
         "to read-only registers are ignored and counted.\n\n";
    s += "| Region | Addresses | Size | Bus | Coprocessor | Meaning |\n|---|---|---|---|---|---|\n";
    for (const MemoryRegionInfo& r : memory_regions()) {
        s += row({code(r.name), hex(r.start, 6) + ".." + hex(r.start + r.size - 1, 6),
                  std::to_string(r.size / 1024) + " KiB", r.bus, r.coprocessor,
                  markdown_cell(r.meaning)});
    }
    return s;
}

std::string register_section() {
    std::string s = "## Registers\n\n";
    s += "Little-endian cells in `MEM_REGISTERS`. Width: the bytes a transaction reads or "
         "writes; bytes beyond it read 0 and are not stored. Cells without a name read 0 and "
         "ignore writes.\n\n";
    s += "| Register | Address | Width | Access | Reset | Meaning |\n|---|---|---|---|---|---|\n";
    for (const RegisterInfo& r : register_table()) {
        s += row({code(r.name), hex(r.address, 6), std::to_string(r.width_bits) + " bits",
                  r.read_only ? "read-only" : "read, write", hex(r.reset_value, r.width_bits / 4),
                  markdown_cell(r.meaning)});
    }
    s += "\nValues with a meaning of their own:\n\n";
    s += "| Name | Register | Value | Meaning |\n|---|---|---|---|\n";
    for (const RegisterValue& v : register_values()) {
        const RegisterInfo* r = find_register(v.register_address);
        s +=
            row({code(v.name), code(r ? r->name : "?"), hex(v.value, 2), markdown_cell(v.meaning)});
    }
    return s;
}

std::string command_section() {
    std::string s = "## Coprocessor commands\n\n";
    s += "A command is the word `0xFFFFFF00 | code` in `MEM_COMMAND_FIFO`, then its argument "
         "words, then what follows them; any other word is a display-list word, appended to "
         "`MEM_DISPLAY_LIST` at `REG_LIST_FILL`. Words are little-endian; a command runs once "
         "all of it has arrived.\n\n";
    s += "| Command | Word | Arguments | Then | Meaning |\n|---|---|---|---|---|\n";
    for (const CommandInfo& c : command_table()) {
        std::string arguments;
        for (uint8_t i = 0; i < c.argument_words; ++i) {
            arguments += (i ? "; " : "") + std::to_string(i + 1) + ". " +
                         code(c.arguments[i].name) + ": " + c.arguments[i].meaning;
        }
        s += row({code(c.name), hex(0xFFFFFF00u | c.code, 8),
                  arguments.empty() ? "none" : markdown_cell(arguments),
                  c.follows == Follows::Nothing ? "-" : markdown_cell(follows_text(c.follows)),
                  markdown_cell(c.meaning)});
    }
    s += "\nOption bits, in the high half of `font_options`:\n\n";
    s += "| Option | Value | Commands | Meaning |\n|---|---|---|---|\n";
    for (const CommandOption& o : command_options())
        s += row({code(o.name), hex(o.value, 4), o.commands, markdown_cell(o.meaning)});
    return s;
}

std::string encoding_text(const BuiltWord& w) {
    if (w.fixed_mask == 0xFF000000u)
        return hex(w.fixed >> 24, 2) + " in bits 24..31";
    uint32_t top = 0;
    while ((w.fixed_mask << top & 0x80000000u) != 0)
        ++top;
    std::string bits;
    for (uint32_t i = 0; i < top; ++i)
        bits += (w.fixed << i & 0x80000000u) ? '1' : '0';
    return "binary " + bits + " in " + bits_text(32 - top, top);
}

std::string display_list_section() {
    std::string s = "## Display-list words\n\n";
    s += "Each word is one little-endian 32-bit value; the builders of `novixemu/display_list.h` "
         "have these names and take the fields in this order. Units: `_px` pixels, `_16ths` 1/16 "
         "pixel, `_256ths` 1/256; signed fields are two's complement. A word the display does "
         "not know is skipped and named once on stderr.\n\n";
    s += "| Word | Encoding | Fields | Meaning |\n|---|---|---|---|\n";
    for (const ListWordInfo& row_info : display_list_table()) {
        const BuiltWord w = built_word(row_info);
        std::string fields;
        for (const ListField& f : w.fields) {
            fields += (fields.empty() ? "" : "; ") + code(f.parameter) + " (" +
                      bits_text(f.shift, f.bits) + (f.is_signed() ? ", signed" : "") +
                      "): " + f.meaning;
        }
        s +=
            row({code(row_info.name), encoding_text(w),
                 fields.empty() ? "none" : markdown_cell(fields), markdown_cell(row_info.meaning)});
    }
    s += "\nPrimitive kinds (`dl_begin_prims`):\n\n| Kind | Value | Meaning |\n|---|---|---|\n";
    for (const PrimitiveKindInfo& p : PRIMITIVE_KINDS)
        s += row({code(p.name), std::to_string(p.kind), markdown_cell(p.meaning)});
    s += "\nBitmap formats (`dl_bitmap_shape`):\n\n| Format | Value | Bits a pixel | Meaning "
         "|\n|---|---|---|---|\n";
    for (const BitmapFormatInfo& f : BITMAP_FORMATS) {
        s += row({code(f.name), std::to_string(f.format), std::to_string(f.bits_per_pixel),
                  markdown_cell(f.meaning)});
    }
    return s;
}

std::string font_section() {
    std::string s = "## Built-in fonts\n\n";
    s += "In ROM, each with its 148-byte metric block (advance widths of codes 0..127, then "
         "format, stride, cell width, cell height and glyph pointer as 32-bit values) and preset "
         "on the bitmap handle of its number; `novixemu/fonts.h` has the same numbers.\n\n";
    s += "| Font | Metric block | Line height | Cell | Format | Codes "
         "|\n|---|---|---|---|---|---|\n";
    const auto fonts = builtin_font_metrics();
    for (const FontMetrics& m : fonts) {
        const BuiltinFont& f = m.font;
        s += row({std::to_string(f.font), hex(f.metric_block_address, 6),
                  std::to_string(f.cell_height) + " px",
                  std::to_string(f.cell_width) + " x " + std::to_string(f.cell_height) + " px",
                  code(bitmap_format_name(f.format)),
                  std::to_string(f.first_code) + ".." + std::to_string(f.last_code)});
    }
    for (const FontMetrics& m : fonts) {
        s += "\nAdvance widths of font " + std::to_string(m.font.font) +
             " in pixels, 16 codes a line from code 32:\n\n```\n";
        for (uint32_t row_start = 32; row_start < 128; row_start += 16) {
            s += hex(row_start, 2) + ":";
            for (uint32_t c = row_start; c < row_start + 16; ++c)
                s += (m.widths[c] < 10 ? "  " : " ") + std::to_string(m.widths[c]);
            s += "\n";
        }
        s += "```\n";
    }
    return s;
}

std::string settings_section() {
    return "## Settings\n\nThe environment variables `NOVIXEMU_defaults` reads (`novixemu "
           "settings` prints them with the current environment's values):\n\n" +
           settings_markdown_table();
}

}  // namespace

std::string reference_document() {
    std::string s = "# The Veltra chip and its emulator: reference\n\n";
    s += "Generated by `tools/chip_reference` from the emulator's own tables (memory map, "
         "registers, commands, display-list words, fonts, settings); do not edit: a test fails "
         "when this file and the tables differ. Regenerate it with `chip_reference emulator` "
         "from the source tree, after a build. The headers `novixemu/memory_map.h`, "
         "`registers.h`, `commands.h`, `display_list.h` and `fonts.h` (all of them through "
         "`novixemu/chip.h`) carry the same entries for a program.\n\n";
    s += memory_section() + "\n" + register_section() + "\n" + command_section() + "\n" +
         display_list_section() + "\n" + font_section() + "\n" + settings_section();
    return s;
}

}  // namespace chip_reference
