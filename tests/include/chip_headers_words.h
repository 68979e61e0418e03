// The words the chip headers' builders give, evaluated in C and in C++ by two translation units
// that include nothing of the emulator, so the emulator's own names never meet the headers'.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Fills `words` with NOVIXEMU_BUILDER_CASES' calls in order, then each command case's three
// words; returns how many it wrote (at most `capacity`).
size_t chip_header_words_in_c(uint32_t* words, size_t capacity);
size_t chip_header_words_in_cpp(uint32_t* words, size_t capacity);

// font_text_width(FONT_26_WIDTHS, text) and the like, in C.
uint32_t font_26_text_width_in_c(const char* text);
uint32_t font_28_text_width_in_c(const char* text);

#ifdef __cplusplus
}
#endif
