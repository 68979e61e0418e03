/*
 * Builds JSON text by appending to one string while a stack of flags, one per open container,
 * decides where commas go. Each write passes through key, which adds the comma and the optional
 * name, and then appends its value or opening bracket. The caller must close each container with
 * its matching end call, since nesting is not checked.
 */
#include "inspect/json_writer.h"

#include <cinttypes>
#include <cstdio>

namespace novixemu::inspect {
namespace {

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

}  // namespace

void JsonWriter::key(const char* k) {
    if (!first_.empty()) {
        // In an object given a=1 then b=2, the first call finds true, writes no comma and clears
        // the flag; the second finds false and writes one. At the top level the stack is empty, so
        // nothing is separated.
        if (!first_.back())
            text_ += ",";
        first_.back() = false;
    }
    if (k)
        text_ += quoted(k) + ":";
}

JsonWriter& JsonWriter::begin_object(const char* k) {
    // Called before the push, so the new container counts as an element of its parent.
    key(k);
    text_ += "{";
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::end_object() {
    first_.pop_back();
    text_ += "}";
    return *this;
}

JsonWriter& JsonWriter::begin_array(const char* k) {
    key(k);
    text_ += "[";
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::end_array() {
    first_.pop_back();
    text_ += "]";
    return *this;
}

JsonWriter& JsonWriter::value(const char* k, const std::string& text) {
    key(k);
    text_ += quoted(text);
    return *this;
}

JsonWriter& JsonWriter::value(const char* k, int64_t number) {
    key(k);
    text_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(const char* k, uint64_t number) {
    key(k);
    text_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(const char* k, double number) {
    key(k);
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", number);
    text_ += text;
    return *this;
}

JsonWriter& JsonWriter::value(const char* k, bool flag) {
    key(k);
    text_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null(const char* k) {
    key(k);
    text_ += "null";
    return *this;
}

JsonWriter& JsonWriter::hex(const char* k, uint32_t number, int digits) {
    char text[16];
    // The star takes digits as the minimum width: 0xFF80 with 6 digits gives 0x00FF80, written as
    // a JSON string.
    std::snprintf(text, sizeof text, "0x%0*" PRIX32, digits, number);
    return value(k, std::string(text));
}

}  // namespace novixemu::inspect
