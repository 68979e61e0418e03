// The staging buffer: word and string layout, flushing, and batches that outgrow the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command/command_buffer.h"
#include "command/words.h"
#include "host/registers.h"
#include "protocol_checked.h"

namespace {

class CommandBuffer : public fake_chip::ProtocolChecked {};

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint32_t>;

// A value other than 0 tells an untouched byte from a written NUL.
constexpr uint8_t STALE = 0xCC;

// A fresh bus and an empty buffer whose bytes all hold STALE, as an earlier batch might leave.
void start(uint16_t write_offset = 0) {
    // The reset also drops everything recorded so far, so a test that calls this twice judges only
    // the traffic after the second call.
    fake_chip::reset();
    fake_chip::attach_bus(write_offset);
    std::memset(command_buffer.cmd_buffer, STALE, sizeof command_buffer.cmd_buffer);
}

TEST_F(CommandBuffer, TextTakesItsBytesAndNulPaddedToAWordLeavingThePaddingUnwritten) {
    struct Case {
        const char* text;
        // Length plus one NUL, rounded up to a multiple of 4: 19 + 1 = 20 for the first text, 6 +
        // 1 = 7 becomes 8 for "Random", and the empty text still takes 4 for its NUL.
        uint32_t stream_bytes;
    };
    const Case cases[] = {
        {"Please tap on a dot", 20}, {"Random", 8}, {".", 4}, {"", 4}, {"X Position", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        start();
        cmd_put(CC_PRINT_TEXT);
        cmd_put_text(c.text);
        EXPECT_EQ(command_buffer.cmd_fill, 4 + c.stream_bytes);
        EXPECT_EQ(cc_text_bytes(uint32_t(std::strlen(c.text))), c.stream_bytes);
        const uint8_t* at = command_buffer.cmd_buffer + 4;
        size_t length = std::strlen(c.text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(at), length), c.text);
        EXPECT_EQ(at[length], 0);
        for (size_t i = length + 1; i < c.stream_bytes; ++i) {
            EXPECT_EQ(at[i], STALE) << "padding byte " << i;
        }
        // The first byte after the padded text must be untouched too.
        EXPECT_EQ(command_buffer.cmd_buffer[4 + c.stream_bytes], STALE);
    }
}

TEST_F(CommandBuffer, FlushSendsTheBatchInOneBlockThenWaitsAgainAndEmpties) {
    start(40);
    cmd_put(CC_LIST_START);
    cmd_put(0x04FFFFFF);
    cmd_put_text("Random");
    cmd_put(CC_LIST_SWAP);
    EXPECT_EQ(command_buffer.cmd_buffer[0], 0x00);  // least significant byte first
    EXPECT_EQ(command_buffer.cmd_buffer[3], 0xFF);

    cmd_flush();

    // The batch is 4 + 4 + 8 + 4 = 20 bytes, so the offset moves from 40 (0x28) to 60 (0x3c). The
    // cc after the NUL is the stale padding byte, sent as it stands. The last three reads are the
    // second wait.
    EXPECT_EQ(fake_chip::trace(),
              (Lines{"R 1024e4: 28 00", "R 1024e4: 28 00",
                     "W 108028: 00 ff ff ff ff ff ff 04 52 61 6e 64 6f 6d 00 cc 01 ff ff ff",
                     "W 1024e8: 3c 00", "R 1024e4: 3c 00", "R 1024e8: 3c 00", "R 1024e8: 3c 00",
                     "R 1024e4: 3c 00", "R 1024e8: 3c 00", "R 1024e8: 3c 00"}));
    EXPECT_EQ(command_buffer.cmd_fill, 0u);

    cmd_put(CC_PLAY_LOGO);
    EXPECT_EQ(command_buffer.cmd_fill, 4u);
    EXPECT_EQ(command_buffer.cmd_buffer[0], 0x31);
}

TEST_F(CommandBuffer, EmptyFlushSendsNothingButStillWaitsAndReloadsTheOffset) {
    start(0);
    // The chip's offsets moved on without the host, as after the logo.
    fake_chip::set_fifo_offsets(40, 40);
    cmd_flush();
    cmd_flush();
    EXPECT_EQ(fake_chip::trace(), (Lines{"R 1024e4: 28 00", "R 1024e8: 28 00", "R 1024e8: 28 00",
                                         "R 1024e4: 28 00", "R 1024e8: 28 00", "R 1024e8: 28 00"}));
    EXPECT_EQ(bus_ctx->write_offset, 40);
    EXPECT_EQ(command_buffer.cmd_fill, 0u);
}

Words numbered_words(size_t count) {
    Words words;
    for (size_t i = 0; i < count; ++i) {
        // Each word carries its index, so a lost, repeated or reordered word shows up in the
        // comparison.
        words.push_back(0x04000000 | uint32_t(i));
    }
    return words;
}

TEST_F(CommandBuffer, WordThatWouldPassTheBufferEndHandsOverTheBatchSoFarFirst) {
    start(0);
    const Words words = numbered_words(1025);  // 4100 bytes
    for (size_t i = 0; i < 1024; ++i) {
        cmd_put(words[i]);
    }
    // A buffer filled to its last byte is not handed over yet; only the next word forces it.
    EXPECT_EQ(command_buffer.cmd_fill, 4096u);
    EXPECT_TRUE(fake_chip::publishes().empty());

    cmd_put(words[1024]);

    // Handed over as the ring has room, with no drain in between: the staged bytes may end
    // inside a command that the next ones complete.
    EXPECT_EQ(fake_chip::batches().size(), 2u);
    EXPECT_EQ(fake_chip::handed_over_words(), Words(words.begin(), words.begin() + 1024));
    for (const auto& t : fake_chip::transactions()) {
        // Draining reads the live write offset, while waiting for room reads only the read offset,
        // so a read of this register would reveal a drain.
        EXPECT_FALSE(!t.write && t.address == REG_FIFO_WRITE) << "drained before the flush";
    }
    EXPECT_EQ(command_buffer.cmd_fill, 4u);

    cmd_flush();
    EXPECT_EQ(fake_chip::handed_over_words(), words);
}

TEST_F(CommandBuffer, HandOverWaitsForRoomWhileTheCoprocessorIsBehind) {
    start(0);
    // After the first 4092 bytes the ring is full, and the read offset lags for three polls, so
    // the rest must wait for it to move.
    fake_chip::set_catch_up_polls(3);
    const Words words = numbered_words(1025);
    for (uint32_t w : words) {
        cmd_put(w);
    }
    cmd_flush();
    EXPECT_EQ(fake_chip::handed_over_words(), words);
    EXPECT_EQ(fake_chip::fifo_read_offset(), fake_chip::fifo_write_offset());
}

TEST_F(CommandBuffer, TextThatWouldPassTheBufferEndHandsOverTheBatchSoFarFirst) {
    start(0);
    const Words words = numbered_words(1022);  // 4088 bytes
    for (uint32_t w : words) {
        cmd_put(w);
    }
    cmd_put_text("Random");  // 8 bytes: fits exactly
    EXPECT_EQ(command_buffer.cmd_fill, 4096u);
    EXPECT_TRUE(fake_chip::publishes().empty());
    cmd_flush();

    start(0);
    for (uint32_t w : words) {
        cmd_put(w);
    }
    cmd_put_text("X Position");  // 12 bytes: does not fit
    // The 4088 staged bytes went out and the text was staged whole, not split across the two
    // batches.
    EXPECT_EQ(command_buffer.cmd_fill, 12u);
    cmd_put(CC_LIST_SWAP);
    cmd_flush();
    const Bytes stream = fake_chip::handed_over();
    const Words stream_words = fake_chip::handed_over_words();
    ASSERT_EQ(stream.size(), 4088u + 12 + 4);
    EXPECT_EQ(Words(stream_words.begin(), stream_words.begin() + 1022), words);
    // The string is built up to the first NUL, so this also proves that the terminator was sent.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stream[4088])), "X Position");
    EXPECT_EQ(fake_chip::handed_over_words().back(), CC_LIST_SWAP);
}

TEST_F(CommandBuffer, TextLongerThanTheBufferFollowsTheStagedWordsStraightIntoTheFifo) {
    start(0);
    // With its NUL and padding the text takes 5004 bytes, more than the 4096-byte buffer can ever
    // stage.
    const std::string text(5000, 'x');
    cmd_put(CC_PRINT_TEXT);
    cmd_put(cc_position(10, 20));
    cmd_put(cc_font_options(26, 0));
    cmd_put_text(text.c_str());
    // The three staged words, 12 bytes, had to go out ahead of the text to keep the stream in
    // order, and nothing of the text stays behind.
    EXPECT_EQ(command_buffer.cmd_fill, 0u);
    cmd_put(CC_LIST_SWAP);
    cmd_flush();

    Bytes stream = fake_chip::handed_over();
    // This total also exceeds the ring's capacity, so it joins the bytes of several publishes.
    ASSERT_EQ(stream.size(), 12u + 5004 + 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stream[12])), text);
    EXPECT_EQ(fake_chip::handed_over_words().back(), CC_LIST_SWAP);
}

}  // namespace
