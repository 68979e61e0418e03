/* The chip headers compiled as C99 with every warning (see CMakeLists.txt): the builders'
 * words as C computes them. It includes nothing of the emulator, only the headers a program
 * gets installed. */
#include <novixemu/chip.h>

#include "builder_cases.h"
#include "chip_headers_words.h"

#define CHIP_HEADER_WORDS chip_header_words_in_c
#include "chip_header_words.inc"

uint32_t font_26_text_width_in_c(const char* text) {
    return font_text_width(FONT_26_WIDTHS, text);
}

uint32_t font_28_text_width_in_c(const char* text) {
    return font_text_width(FONT_28_WIDTHS, text);
}
