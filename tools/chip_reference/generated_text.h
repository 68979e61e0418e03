// Text pieces the generated headers and the reference document share: wrapped C comments,
// hexadecimal literals and Markdown cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chip_reference {

// Lines no longer than the project's 100 columns.
inline constexpr size_t LINE_WIDTH = 100;

// `text` wrapped into a C comment whose lines begin with `indent`: "/* ..." then " * ...", and
// " */" at the end of the last line when it fits, else on a line of its own.
std::string c_comment(const std::string& text, const std::string& indent = "");

// The same with a list after the text, one item a line (wrapped lines indented further):
//   /* text ...
//    *   item one
//    *   item two */
std::string c_comment(const std::string& text, const std::vector<std::string>& items);

// `text` as a sentence: its first letter capitalised, a full stop at its end.
std::string sentence(const std::string& text);

// 0x102400u: a C literal of `value`, at least `digits` hexadecimal digits.
std::string c_hex(uint32_t value, int digits);

// 0x102400: the same for prose.
std::string hex(uint32_t value, int digits);

// `text` with the characters that would end a Markdown table cell escaped.
std::string markdown_cell(const std::string& text);

}  // namespace chip_reference
