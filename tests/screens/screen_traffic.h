// Shared set-up for the tests of the screens' chip traffic, run against the recording fake.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "command/command_buffer.h"
#include "protocol_checked.h"
#include "screens/dial_geometry.h"
#include "screens/intro.h"

namespace screen_test {

using Words = std::vector<uint32_t>;

// A string as it reaches the chip: its bytes and NUL, little-endian words, padded with zeros.
// The staging buffer leaves padding bytes unwritten; the fixture zeroes the buffer first, so
// that the padding reads 0 in a batch that follows no longer one.
inline Words text_words(const char* text) {
    std::vector<uint8_t> bytes(text, text + std::strlen(text) + 1);
    while (bytes.size() % 4 != 0) {
        bytes.push_back(0);
    }
    Words words;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        words.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 |
                        uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24);
    }
    return words;
}

inline void append(Words& to, const Words& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The state in which app_entry hands over to the screens: an idle coprocessor, an empty staging
// buffer, every global of the screens at its start value.
class ScreenTraffic : public fake_chip::ProtocolChecked {
  protected:
    void SetUp() override {
        fake_chip::reset();
        fake_chip::attach_bus(0);
        std::memset(command_buffer.cmd_buffer, 0, sizeof command_buffer.cmd_buffer);
        tag_last = 0;
        tag_pressed = 0;
        gauge_count = 0;
        gauge_origin_x = 0;
        // A screen loop that never ends would hang the test: give up after far more batches
        // than any case needs.
        fake_chip::stop_after_publishes(500);
    }

    static std::vector<Words> batch_list() { return fake_chip::batches(); }
};

}  // namespace screen_test
