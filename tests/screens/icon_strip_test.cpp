// load_icon_strip's traffic: the stream straight into the FIFO, then the handle list.
#include <cstdint>
#include <vector>

#include "assets/icon_strip.h"
#include "command/words.h"
#include "screen_traffic.h"
#include "screens/icon_strip.h"

namespace {

using screen_test::Words;

class IconStripTraffic : public screen_test::ScreenTraffic {};

TEST_F(IconStripTraffic, DecompressesTheStripThenDefinesHandles13And14) {
    load_icon_strip();

    const auto& publishes = fake_chip::publishes();
    ASSERT_EQ(publishes.size(), 4u);
    EXPECT_EQ(publishes[0].words(), Words{0xFFFFFF22});
    EXPECT_EQ(publishes[1].words(), Words{256000});
    const std::vector<uint8_t> stream(icon_strip_compressed,
                                      icon_strip_compressed + icon_strip_compressed_size);
    EXPECT_EQ(publishes[2].bytes, stream) << "the stream, with its exact length";
    const Words list = {
        0xFFFFFF00, 0x26000007, 0x04FFFFFF, 0x0500000D, 0x0103E800, 0x07102020, 0x080C0000,
        0x0500000E, 0x0103E800, 0x07102020, 0x08004020, 0x00000000, 0xFFFFFF01,
    };
    EXPECT_EQ(publishes[3].words(), list);
    EXPECT_EQ(publishes[3].bytes.size(), 52u);

    // No padding anywhere: the stream is a whole number of words.
    EXPECT_EQ(bus_ctx->write_offset, 4 + 4 + icon_strip_compressed_size + 52);
    EXPECT_EQ(command_buffer.cmd_fill, 0u);
    // The stream goes out as one write transaction right behind the two words.
    const auto trace = fake_chip::trace();
    const std::string stream_write =
        "W 108008: " + std::to_string(icon_strip_compressed_size) + " bytes";
    EXPECT_NE(std::find(trace.begin(), trace.end(), stream_write), trace.end());
}

}  // namespace
