// A small JSON writer for the inspector's views: objects and arrays nested by hand, keys in the
// order written, strings escaped (control characters and bytes that are not printable ASCII as
// \u00XX, so any byte a capture holds stays valid JSON).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace novixemu::inspect {

class JsonWriter {
  public:
    JsonWriter& begin_object(const char* key = nullptr);
    JsonWriter& end_object();
    JsonWriter& begin_array(const char* key = nullptr);
    JsonWriter& end_array();
    JsonWriter& value(const char* key, const std::string& text);
    JsonWriter& value(const char* key, const char* text) { return value(key, std::string(text)); }
    JsonWriter& value(const char* key, int64_t number);
    JsonWriter& value(const char* key, uint64_t number);
    JsonWriter& value(const char* key, uint32_t number) { return value(key, uint64_t(number)); }
    JsonWriter& value(const char* key, int number) { return value(key, int64_t(number)); }
    JsonWriter& value(const char* key, double number);
    JsonWriter& value(const char* key, bool flag);
    JsonWriter& null(const char* key);
    // "0x00FF80": colours and words read better in hex.
    JsonWriter& hex(const char* key, uint32_t number, int digits);

    // The text, with a newline at the end.
    std::string str() const { return text_ + "\n"; }

  private:
    void key(const char* k);
    std::string text_;
    std::vector<bool> first_;  // per open container: nothing written in it yet
};

}  // namespace novixemu::inspect
