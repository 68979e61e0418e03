// How the emulator's messages show a value it was given: a setting, a path, a word of a touch
// script. A value can be anything the environment or a file holds, such as a 100 KB variable, a
// line with terminal control codes or the bytes of /proc/self/environ, and a message must stay
// one readable line that shows no more of it than helps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace novixemu {

// The most characters of a setting's value (a path, a number) that a message shows.
inline constexpr size_t EXCERPT_LIMIT = 200;
// The most characters of a file's content (a word of a touch script) that a message shows.
inline constexpr size_t CONTENT_EXCERPT_LIMIT = 40;

// `value` with everything that is not printable UTF-8 escaped: control characters (\n, \t, \r,
// else \xNN), bytes that are not part of a well-formed UTF-8 sequence, and characters that show
// nothing or turn the line around (C1 controls, zero-width and direction marks, line and
// paragraph separators, bidirectional overrides and isolates, the byte-order mark U+FEFF), the
// last two kinds as \xNN for each of their bytes. When `value` has more than `limit` characters
// (a well-formed character or a stray byte counts one) it is cut after that many and followed
// by "... (N bytes)".
std::string printable_excerpt(std::string_view value, size_t limit = EXCERPT_LIMIT);

// A piece of a file's content, as a message quotes it.
inline std::string content_excerpt(std::string_view value) {
    return printable_excerpt(value, CONTENT_EXCERPT_LIMIT);
}

}  // namespace novixemu
