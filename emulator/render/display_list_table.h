// The display-list words, one row a word: its form (an opcode, or one of the two vertex forms),
// its name as the program's word builders call it, its fields (display_list_words.h: where each
// lies and how it is shown) and the member of ListInterpreter that executes it. The renderer
// dispatches every word through this table, the trace names and shows words from it, and so can
// any tool that reads lists: adding a word is adding a row (and its handler). The chip's public
// word builders and the reference document are generated from the rows (tools/chip_reference).
//
// Contract
// - A word whose top byte has bit 7 set is a cell vertex, bits 7..6 = 01 a fine vertex, anything
//   else the opcode in its top byte. An opcode without a row is unknown: the display engine skips
//   it (and counts it), and find_list_word() gives nullptr.
// - describe_display_list_word() is the trace's text of any word: the name, then each field as
//   its row shows it ("dl_bitmap_shape format=2 stride=8 height=16"), or "unknown display-list
//   word 0x........" for a word without a row. It allocates: call it only while tracing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "render/display_list_words.h"

namespace novixemu {

class ListInterpreter;

enum class ListWordForm : uint8_t { Opcode, VertexCell, VertexFine };

inline constexpr size_t MAX_LIST_FIELDS = 5;

struct ListWordInfo {
    ListWordForm form;
    uint8_t opcode;  // with ListWordForm::Opcode
    const char* name;
    uint8_t field_count;
    std::array<ListField, MAX_LIST_FIELDS> fields;
    void (ListInterpreter::*run)(uint32_t word);
    const char* meaning;  // what the word does: the reference's and the public builders' text

    std::span<const ListField> shown_fields() const { return {fields.data(), field_count}; }
};

// Every row, the two vertex forms first, then by opcode.
std::span<const ListWordInfo> display_list_table();
// The row of a word; nullptr for an unknown opcode.
const ListWordInfo* find_list_word(uint32_t word);
// Whether the display engine executes `word`: a vertex, or an opcode with a row.
inline bool is_known_display_list_word(uint32_t word) {
    return find_list_word(word) != nullptr;
}
std::string describe_display_list_word(uint32_t word);
// A field's value as describe_display_list_word() shows it, without its name: "0x3E800",
// "16 (1/16 px)", "PRIM_LINES".
std::string list_field_text(const ListField& field, uint32_t word);

// "PRIM_LINES" and so on; "unknown kind" for a kind the engine does not draw.
const char* primitive_name(uint32_t kind);
// "FORMAT_L4" and so on (BITMAP_FORMATS); "unknown format" for one the chip does not have (it
// draws nothing).
const char* bitmap_format_name(uint32_t format);

// The renderer's dispatch: the row for every top byte of a word, an unknown opcode's row naming
// nothing and running ListInterpreter::unknown_word.
extern const std::array<const ListWordInfo*, 256> LIST_WORD_BY_TOP_BYTE;

}  // namespace novixemu
