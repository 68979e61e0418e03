/*
 * Wraps words greedily: both c_comment forms carry one unfinished line through wrap_into, which
 * moves it to the output when the next word won't fit, and close_comment writes the last one.
 */
#include "generated_text.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace chip_reference {
namespace {

// Splits at whitespace, so line breaks and runs of spaces in the text become single spaces.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Appends `text` wrapped: `line` holds the line begun so far, `continuation` starts the next.
void wrap_into(std::string& out, std::string& line, const std::string& text,
               const std::string& continuation) {
    for (const std::string& w : words_of(text)) {
        // The 1 is the joining space, so a line may reach exactly 100 characters; a longer word is
        // not split and overruns.
        if (line.size() + 1 + w.size() > LINE_WIDTH) {
            out += line + "\n";
            line = continuation;
        }
        line += " " + w;
    }
}

std::string close_comment(std::string out, std::string line, const std::string& indent) {
    // The closing mark takes three characters: a 97-character line still holds it, a 98-character
    // one doesn't.
    if (line.size() + 3 > LINE_WIDTH) {
        out += line + "\n";
        line = indent;
    }
    return out + line + " */\n";
}

}  // namespace

std::string c_comment(const std::string& text, const std::string& indent) {
    std::string out, line = indent + "/*";
    wrap_into(out, line, text, indent + " *");
    return close_comment(out, line, indent);
}

std::string c_comment(const std::string& text, const std::vector<std::string>& items) {
    std::string out, line = "/*";
    wrap_into(out, line, text, " *");
    for (const std::string& item : items) {
        out += line + "\n";
        // With the space wrap_into puts before each word, items start three spaces after the star,
        // their continuations five.
        line = " *  ";
        wrap_into(out, line, item, " *    ");
    }
    return close_comment(out, line, "");
}

std::string sentence(const std::string& text) {
    std::string s = text;
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        s[0] = char(s[0] - 'a' + 'A');
    if (!s.empty() && s.back() != '.')
        s += '.';
    return s;
}

std::string c_hex(uint32_t value, int digits) {
    return hex(value, digits) + "u";
}

std::string hex(uint32_t value, int digits) {
    char text[16];
    // The digit count is a minimum: 5 with 2 digits gives 0x05, while 0x102400 with 4 keeps all
    // six.
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string markdown_cell(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += '\\';
        out += c;
    }
    return out;
}

}  // namespace chip_reference
