// How the emulator's messages show a value it was given: a setting, a path, a word of a touch
// script. A value can be anything the environment or a file holds, such as a 100 KB variable or
// a line with terminal control codes, and a message must stay one readable line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace novixemu {

// The most bytes of a value that a message shows.
inline constexpr size_t EXCERPT_LIMIT = 200;

// `value` with control characters escaped (\n, \t, \r, else \xNN) and, when it is longer than
// EXCERPT_LIMIT bytes, cut there (never inside a UTF-8 sequence) and followed by
// "... (N bytes)".
std::string printable_excerpt(std::string_view value);

}  // namespace novixemu
