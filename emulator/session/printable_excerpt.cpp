#include "session/printable_excerpt.h"

#include <cstdio>

namespace novixemu {

std::string printable_excerpt(std::string_view value) {
    size_t shown = value.size();
    if (shown > EXCERPT_LIMIT) {
        shown = EXCERPT_LIMIT;
        // Back up to the start of a character: UTF-8 continuation bytes are 10xxxxxx.
        while (shown > 0 && (static_cast<unsigned char>(value[shown]) & 0xC0) == 0x80)
            --shown;
    }
    std::string text;
    text.reserve(shown + 24);
    for (char c : value.substr(0, shown)) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\r') {
            text += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    if (shown < value.size())
        text += "... (" + std::to_string(value.size()) + " bytes)";
    return text;
}

}  // namespace novixemu
