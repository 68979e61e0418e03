// What tools/chip_reference generates from the emulator's own tables: the chip's headers for
// other people's programs (emulator/include/novixemu/) and the reference document
// (emulator/REFERENCE.md). The texts are deterministic, so a test can compare the committed
// files with them byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/display_list_table.h"

namespace chip_reference {

struct GeneratedFile {
    std::string path;  // relative to emulator/
    std::string text;
};

// Every generated file, headers first.
std::vector<GeneratedFile> generated_files();

// Each header's text: plain C (C99, and C++), usable on every target.
std::string memory_map_header();
std::string registers_header();
std::string commands_header();
std::string display_list_header();
std::string fonts_header();

std::string reference_document();

// "FORMAT_L4" for a dl_bitmap_shape format.
const char* bitmap_format_name(uint32_t format);

// A display-list word as a program builds it: the bits that say which word it is, and the
// builder's parameters in order (a fine vertex's position as its two halves).
struct BuiltWord {
    uint32_t fixed;
    uint32_t fixed_mask;
    std::vector<novixemu::ListField> fields;
};
BuiltWord built_word(const novixemu::ListWordInfo& w);

}  // namespace chip_reference
