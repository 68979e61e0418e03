// The command FIFO writer: free space, publishing, chunking with wrap, draining.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/fifo.h"
#include "command/words.h"
#include "host/registers.h"
#include "protocol_checked.h"

namespace {

// Most cases compare the whole trace, so an extra poll or a changed order of register accesses
// fails them even when the data arrives intact.
class Fifo : public fake_chip::ProtocolChecked {};

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

Bytes pattern(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        // i * 7 alone would repeat every 256 bytes. The added i / 251 breaks that: index 0 gives 0
        // and index 256 gives 1, so data shifted by 256 bytes or by a whole ring does not pass for
        // the right data.
        bytes[i] = uint8_t(i * 7 + i / 251);
    }
    return bytes;
}

size_t reads_of(uint32_t address) {
    size_t n = 0;
    for (const auto& t : fake_chip::transactions()) {
        // The condition adds 1 for a match, and leaving writes out keeps publishes from counting
        // as polls.
        n += !t.write && t.address == address;
    }
    return n;
}

TEST_F(Fifo, FreeSpaceIsTheRingCapacityLessTheOutstandingBytes) {
    struct Case {
        // Free is 4092 less (write - read) mod 4096. For write 100 and read 4000 the difference is
        // -3900, which wraps to 196, leaving 3896. One word stays unused so that a full ring never
        // has equal offsets, which mean empty.
        uint16_t write_offset, read_offset, free;
    };
    const Case cases[] = {
        {0, 0, 4092}, {4092, 4092, 4092}, {4092, 0, 0},
        {0, 4, 0},    {100, 4000, 3896},  {2368, 100, 1824},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "write " << c.write_offset << " read " << c.read_offset);
        fake_chip::reset();
        BusContext* ctx = fake_chip::attach_bus(c.write_offset);
        // The read offset comes first here, the reverse of the order in the case table.
        fake_chip::set_fifo_offsets(c.read_offset, c.write_offset);
        // A long lag keeps the read offset where the case put it during the single read.
        fake_chip::set_catch_up_polls(1000);
        EXPECT_EQ(fifo_free_space(ctx), c.free);
        // One 16-bit read of the live read offset.
        auto t = fake_chip::transactions();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].address, REG_FIFO_READ);
        EXPECT_EQ(t[0].data.size(), 2u);
    }
}

TEST_F(Fifo, AdvanceRoundsUpToAWordAndWrapsAtTheRingEnd) {
    struct Case {
        // The sum is rounded up to a multiple of 4 and then wrapped at 4096: 100 + 2266 = 2366
        // becomes 2368, and 4000 + 200 = 4200 becomes 104.
        uint16_t from, n, to;
    };
    const Case cases[] = {
        {4092, 4, 0}, {100, 2266, 2368}, {4000, 200, 104}, {12, 0, 12}, {8, 1, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.n);
        fake_chip::reset();
        BusContext* ctx = fake_chip::attach_bus(c.from);
        fifo_advance(ctx, c.n);
        EXPECT_EQ(ctx->write_offset, c.to);
        auto t = fake_chip::transactions();
        // Even an advance by 0 writes the register once.
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].address, REG_FIFO_WRITE);
        EXPECT_EQ(t[0].data, (Bytes{uint8_t(c.to & 0xFF), uint8_t(c.to >> 8)}));
    }
}

TEST_F(Fifo, WordAtTheLastPositionEndsTheRingAndDoesNotWaitForTheCoprocessor) {
    fake_chip::reset();
    BusContext* ctx = fake_chip::attach_bus(4092);
    // Read offset 0xffc equals the write offset, so the ring is empty. The word fills 4092..4095,
    // and the published offset must be 0, not 4096. No read follows the publish.
    fifo_write_word(ctx, 0xFFFFFF01);
    EXPECT_EQ(fake_chip::trace(),
              (Lines{"R 1024e4: fc 0f", "W 108ffc: 01 ff ff ff", "W 1024e8: 00 00"}));
    EXPECT_EQ(ctx->write_offset, 0);
    EXPECT_EQ(fake_chip::batches(), (std::vector<std::vector<uint32_t>>{{0xFFFFFF01}}));
}

TEST_F(Fifo, WaitForSpacePollsUntilTheReadOffsetHasMoved) {
    fake_chip::reset();
    BusContext* ctx = fake_chip::attach_bus(0);
    fake_chip::set_fifo_offsets(4, 0);  // 4092 bytes outstanding
    fake_chip::set_catch_up_polls(3);
    // With read offset 4 and write offset 0 there is no room. The first three polls still give 4;
    // the fourth gives 0, which leaves 4092 bytes free and ends the wait.
    fifo_wait_space(ctx, 4);
    EXPECT_EQ(fake_chip::trace(),
              (Lines{"R 1024e4: 04 00", "R 1024e4: 04 00", "R 1024e4: 04 00", "R 1024e4: 00 00"}));
}

TEST_F(Fifo, LargeBlockGoesOutAsAWrappingFirstChunkThenTheRestAfterADrain) {
    fake_chip::reset();
    BusContext* ctx = fake_chip::attach_bus(12);
    // 6358 bytes are 4092 + 2266, so the block needs one full ring and a second pass.
    const Bytes block = pattern(6358);

    fifo_write_block(ctx, block.data(), int32_t(block.size()));

    // Each pass reads the read offset twice, writes, publishes and drains. The first ends at 12 +
    // 4092 - 4096 = 8. The second ends at 8 + 2266 = 2274, published as 2276 (0x8e4).
    EXPECT_EQ(fake_chip::trace(), (Lines{
                                      "R 1024e4: 0c 00",
                                      "R 1024e4: 0c 00",
                                      "W 10800c: 4092 bytes",
                                      "W 1024e8: 08 00",
                                      "R 1024e4: 08 00",
                                      "R 1024e8: 08 00",
                                      "R 1024e8: 08 00",
                                      "R 1024e4: 08 00",
                                      "R 1024e4: 08 00",
                                      "W 108008: 2266 bytes",
                                      "W 1024e8: e4 08",
                                      "R 1024e4: e4 08",
                                      "R 1024e8: e4 08",
                                      "R 1024e8: e4 08",
                                  }));
    auto t = fake_chip::transactions();
    EXPECT_EQ(t[2].data, Bytes(block.begin(), block.begin() + 4092));
    EXPECT_EQ(t[9].data, Bytes(block.begin() + 4092, block.end()));
    // The first chunk ran past the ring's end in one transaction: its last 8 bytes landed at 0..7.
    auto& p = fake_chip::publishes();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].bytes, Bytes(block.begin(), block.begin() + 4092));
    // The offset ends on the word after the last byte; the two bytes in between are not written
    // and keep what the first chunk left there.
    EXPECT_EQ(ctx->write_offset, 2276);
    Bytes expected(block.begin() + 4092, block.end());
    // The first chunk put block byte k at ring offset 12 + k, so offset 2274 still holds byte
    // 2262.
    expected.push_back(block[2274 - 12]);
    expected.push_back(block[2275 - 12]);
    EXPECT_EQ(p[1].bytes, expected);
}

TEST_F(Fifo, SmallBlockIntoAnEmptyRingIsOneChunkAndReturnsDrained) {
    fake_chip::reset();
    BusContext* ctx = fake_chip::attach_bus(0);
    fake_chip::set_catch_up_polls(2);
    // 460 is a multiple of 4, so no padding is published and the bytes handed over equal the block
    // exactly.
    const Bytes block = pattern(460);
    fifo_write_block(ctx, block.data(), 460);
    EXPECT_EQ(fake_chip::handed_over(), block);
    EXPECT_EQ(ctx->write_offset, 460);
    EXPECT_EQ(fake_chip::fifo_read_offset(), 460);
    // Drained: the last two offset reads agree, then write_offset is reloaded.
    Lines trace = fake_chip::trace();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(Lines(trace.end() - 3, trace.end()),
              (Lines{"R 1024e4: cc 01", "R 1024e8: cc 01", "R 1024e8: cc 01"}));
}

TEST_F(Fifo, BlockIntoAFullRingFirstMakesAnEmptyPass) {
    fake_chip::reset();
    BusContext* ctx = fake_chip::attach_bus(0);
    fake_chip::set_fifo_offsets(4, 0);  // full: 4092 bytes outstanding
    // Two lagging polls cover both reads of the read offset that come before the write, so the
    // first pass finds no room at all.
    fake_chip::set_catch_up_polls(2);
    const Bytes block = pattern(8);

    fifo_write_block(ctx, block.data(), 8);

    auto t = fake_chip::transactions();
    // The empty pass: free 0, an address-only write and an unchanged REG_FIFO_WRITE.
    EXPECT_EQ(t[2].sent, (Bytes{0x90, 0x80, 0x00}));
    EXPECT_EQ(t[3].address, REG_FIFO_WRITE);
    EXPECT_EQ(t[3].data, (Bytes{0x00, 0x00}));
    auto& p = fake_chip::publishes();
    ASSERT_EQ(p.size(), 2u);
    // An empty pass must not use up any of the block: all 8 bytes arrive with the second publish.
    EXPECT_TRUE(p[0].bytes.empty());
    EXPECT_EQ(p[1].bytes, block);
    EXPECT_EQ(ctx->write_offset, 8);
    EXPECT_EQ(fake_chip::fifo_read_offset(), 8);
}

TEST_F(Fifo, BlockOfNoBytesMakesOneEmptyPass) {
    fake_chip::reset();
    BusContext* ctx = fake_chip::attach_bus(12);
    // An array needs at least one element; 0xAB must not appear in the trace.
    const uint8_t nothing[1] = {0xAB};
    // The pass runs before the remaining count is tested, so even a count of 0 writes an address,
    // republishes the unchanged offset and drains.
    fifo_write_block(ctx, nothing, 0);
    EXPECT_EQ(fake_chip::trace(),
              (Lines{"R 1024e4: 0c 00", "R 1024e4: 0c 00", "W 10800c:", "W 1024e8: 0c 00",
                     "R 1024e4: 0c 00", "R 1024e8: 0c 00", "R 1024e8: 0c 00"}));
}

TEST_F(Fifo, WaitIdleComparesBothLiveOffsetsThenReloadsTheWriteOffset) {
    fake_chip::reset();
    BusContext* ctx = fake_chip::attach_bus(100);
    fake_chip::zero_offsets_after_word(CC_PLAY_LOGO);
    fake_chip::set_catch_up_polls(1);
    fifo_write_word(ctx, CC_PLAY_LOGO);
    EXPECT_EQ(ctx->write_offset, 104);
    // Remembering the length here keeps the traffic of the word write out of the comparison below.
    const size_t before = fake_chip::trace().size();

    fifo_wait_idle(ctx);

    // The logo leaves both offsets at 0; the reload brings the host's copy back with them.
    Lines trace = fake_chip::trace();
    // The first pair, 100 and 104, differs, so the wait goes on. The next read catches up and
    // zeroes both offsets, the pair 0 and 0 ends the loop, and the last read is the reload.
    // Comparing with the host's own 104 instead would never end.
    EXPECT_EQ(Lines(trace.begin() + long(before), trace.end()),
              (Lines{"R 1024e4: 64 00", "R 1024e8: 68 00", "R 1024e4: 00 00", "R 1024e8: 00 00",
                     "R 1024e8: 00 00"}));
    EXPECT_EQ(ctx->write_offset, 0);
    // Two reads belong to the two comparisons and one to the reload.
    EXPECT_EQ(reads_of(REG_FIFO_WRITE), 3u);
}

}  // namespace
