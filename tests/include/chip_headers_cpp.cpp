// The chip headers compiled as C++: the same calls as chip_headers_c.c.
#include <novixemu/chip.h>

#include "builder_cases.h"
#include "chip_headers_words.h"

#define CHIP_HEADER_WORDS chip_header_words_in_cpp
#include "chip_header_words.inc"
