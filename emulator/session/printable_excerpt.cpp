/*
 * Turns arbitrary bytes into one bounded line of text for messages. The main loop walks the value
 * one character at a time: ASCII is handled directly, while anything from 0x80 up is first
 * measured and decoded, then copied whole or escaped byte by byte.
 */
#include "session/printable_excerpt.h"

#include <cstdint>
#include <cstdio>

namespace novixemu {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0; `code_point` its value.
size_t sequence_length(std::string_view s, uint32_t& code_point) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        // The narrowed second byte rejects overlong forms and surrogates before decoding: E0 80
        // would restate a shorter sequence, and ED A0 would start U+D800.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first so that a truncated sequence is not read past its end; `s` must
    // not be empty.
    if (s.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code_point = code_point << 6 | (byte(i) & 0x3F);
    }
    return length;
}

// Characters that print nothing, or reorder or break the line they are in.
bool shows_nothing(uint32_t c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB) || c == 0xFFFE || c == 0xFFFF;
}

void append_escaped(std::string& text, std::string_view bytes) {
    for (char c : bytes) {
        char escaped[5];
        // The cast keeps a negative char from widening to FFFFFFxx; four characters and the
        // terminator fill the buffer exactly.
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        text += escaped;
    }
}

}  // namespace

std::string printable_excerpt(std::string_view value, size_t limit) {
    std::string text;
    size_t at = 0;
    for (size_t shown = 0; at < value.size() && shown < limit; ++shown) {
        const char c = value[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            if (c == '\n')
                text += "\\n";
            else if (c == '\t')
                text += "\\t";
            else if (c == '\r')
                text += "\\r";
            else if (byte < 0x20 || byte == 0x7F)
                append_escaped(text, value.substr(at, 1));
            else
                text += c;
            ++at;
            continue;
        }
        uint32_t code_point = 0;
        const size_t length = sequence_length(value.substr(at), code_point);
        if (length == 0) {
            // Only the one bad byte is consumed, so a valid character right after it is still
            // recognised.
            append_escaped(text, value.substr(at, 1));
            ++at;
        } else {
            if (shows_nothing(code_point))
                append_escaped(text, value.substr(at, length));
            else
                text += value.substr(at, length);
            at += length;
        }
    }
    // Bytes left over mean the limit stopped the loop; a value of exactly `limit` characters gets
    // no suffix.
    if (at < value.size())
        text += "... (" + std::to_string(value.size()) + " bytes)";
    return text;
}

}  // namespace novixemu
