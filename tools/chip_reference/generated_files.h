// What tools/chip_reference generates from the emulator's own tables: the chip's headers for
// other people's programs (emulator/include/novixemu/) and the reference document
// (emulator/REFERENCE.md). The texts are deterministic, so a test can compare the committed
// files with them byte for byte.
#pragma once

#include <string>
#include <vector>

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

}  // namespace chip_reference
