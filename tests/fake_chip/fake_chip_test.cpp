// The fake's own behaviour, driven through the raw entry points: the program's traffic tests
// rely on it to wrap, publish and catch up like the chip, and to flag what a chip would not take.
#include "fake_chip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// These are byte offsets into a 4096-byte ring that starts here, so FIFO + 4092 is its last word
// and the next byte lands at FIFO again.
constexpr uint32_t FIFO = 0x108000;
constexpr uint32_t FIFO_READ = 0x1024E4;
constexpr uint32_t FIFO_WRITE = 0x1024E8;

// One chip select pair encloses one transaction. The top bit of the first address byte marks a
// write, so 0x108000 starts with 0x90, and the data follows the third address byte directly.
void raw_write(uint32_t address, const Bytes& data) {
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer(0x80 | (address >> 16));
    NOVIXEMU_transfer(address >> 8);  // higher bits left set on purpose
    NOVIXEMU_transfer(address & 0xFF);
    for (uint8_t b : data) {
        NOVIXEMU_transfer(b);
    }
    NOVIXEMU_cs(0);
}

// A read leaves the top bit clear and needs one dummy byte after the address before data arrives,
// low byte first. Each returned value is masked because it may carry bits above the low 8.
uint16_t raw_read16(uint32_t address) {
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer(address >> 16);
    NOVIXEMU_transfer(address >> 8);
    NOVIXEMU_transfer(address);
    NOVIXEMU_transfer(0);
    uint32_t low = NOVIXEMU_transfer(0) & 0xFF;
    uint32_t high = NOVIXEMU_transfer(0) & 0xFF;
    NOVIXEMU_cs(0);
    return uint16_t(low | high << 8);
}

// Bytes written to the ring count as handed over only once the write offset moves past them, so a
// test writes first and publishes after.
void publish(uint16_t offset) {
    raw_write(FIFO_WRITE, {uint8_t(offset), uint8_t(offset >> 8)});
}

bool has_error_containing(const std::string& text) {
    for (const std::string& e : fake_chip::protocol_errors()) {
        if (e.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(FakeChip, WrapsAFifoWriteAndPublishesTheBytesInOrder) {
    fake_chip::reset();
    // Equal offsets mean an empty ring. Eight bytes from 4092 fill 4092..4095 and then 0..3, so
    // the new write offset is (4092 + 8) mod 4096 = 4.
    fake_chip::set_fifo_offsets(4092, 4092);
    raw_write(FIFO + 4092, {1, 2, 3, 4, 5, 6, 7, 8});
    publish(4);
    EXPECT_EQ(fake_chip::chip_bytes(FIFO + 4092, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // The fifth byte is the first one past the ring's end.
    EXPECT_EQ(fake_chip::chip_byte(FIFO), 5);
    ASSERT_EQ(fake_chip::publishes().size(), 1u);
    EXPECT_EQ(fake_chip::publishes()[0].bytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(fake_chip::batches(), (std::vector<std::vector<uint32_t>>{{0x04030201, 0x08070605}}));
    // The high bits of an argument never reach the bus.
    EXPECT_EQ(fake_chip::transactions()[0].sent[1], 0x8F);
    EXPECT_EQ(fake_chip::transactions()[0].address, FIFO + 4092);
    EXPECT_TRUE(fake_chip::protocol_errors().empty());
}

TEST(FakeChip, ReadOffsetCatchesUpAfterTheScriptedPollsAndZeroesAfterTheMarkedWord) {
    fake_chip::reset();
    fake_chip::set_catch_up_polls(2);
    fake_chip::zero_offsets_after_word(0xFFFFFF31);
    raw_write(FIFO, {0x31, 0xFF, 0xFF, 0xFF});
    publish(4);
    // Reading the write offset does not use up one of the two scripted polls; the next two reads
    // of the read offset still give 0.
    EXPECT_EQ(raw_read16(FIFO_WRITE), 4);
    EXPECT_EQ(raw_read16(FIFO_READ), 0);
    EXPECT_EQ(raw_read16(FIFO_READ), 0);
    // A read offset of 0 looks the same before the catch-up and after the zeroing, so the write
    // offset is what tells the two apart.
    EXPECT_EQ(fake_chip::fifo_write_offset(), 4);
    EXPECT_EQ(raw_read16(FIFO_READ), 0);  // caught up, and the marked word zeroed both
    EXPECT_EQ(fake_chip::fifo_write_offset(), 0);
    EXPECT_EQ(raw_read16(FIFO_WRITE), 0);
}

TEST(FakeChip, FlagsWhatTheChipWouldNotTake) {
    fake_chip::reset();
    NOVIXEMU_transfer(0x12);
    EXPECT_TRUE(has_error_containing("without chip select"));

    fake_chip::reset();
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer(0x10);
    NOVIXEMU_cs(1);
    // Deselecting after one of the three address bytes raises the second error; the repeated
    // select above raised the first.
    NOVIXEMU_cs(0);
    EXPECT_TRUE(has_error_containing("inside an open transaction"));
    EXPECT_TRUE(has_error_containing("before its address phase was complete"));

    fake_chip::reset();
    fake_chip::set_fifo_offsets(4, 0);  // 4092 bytes outstanding
    fake_chip::set_catch_up_polls(100);
    raw_write(FIFO, {1, 2, 3, 4});  // the free word between write and read offset
    EXPECT_TRUE(fake_chip::protocol_errors().empty());
    // Offset 4 is the read offset, so this byte is the oldest one still waiting to be consumed.
    raw_write(FIFO + 4, {1});
    EXPECT_TRUE(has_error_containing("overwritten before the coprocessor consumed it"));
    publish(4);
    EXPECT_TRUE(has_error_containing("publish of 4 bytes with only 0 free"));

    fake_chip::reset();
    publish(6);
    EXPECT_TRUE(has_error_containing("not a word offset"));
}

TEST(FakeChip, StopEndsTheEntryCallbackAndRunReturnsTheScriptedStatus) {
    fake_chip::reset();
    fake_chip::set_run_calls_entry(true);
    fake_chip::set_run_status(1);
    fake_chip::stop_after_publishes(2);
    EmulatorParams params;
    // The defaults fill the record, so the callback is assigned after them.
    NOVIXEMU_defaults(9, &params, 0x801);
    params.entry_callback = [] {
        for (;;) {
            // Republishing offset 0 hands over no bytes but still counts as a publish, and the
            // endless loop can be left only through the scripted stop.
            publish(0);
        }
    };
    EXPECT_EQ(NOVIXEMU_run(9, &params), 1);
    EXPECT_EQ(fake_chip::publishes().size(), 2u);
}

TEST(FakeChip, ScriptedReadsGiveAValuePerReadThenRepeatTheLast) {
    fake_chip::reset();
    fake_chip::script_reads(0x1024EC, {10, 20});
    int calls = 0;
    // The function runs once per read transaction, not per byte: a 16-bit read takes both its
    // bytes from one value, giving 1 and then 2.
    fake_chip::script_reads(0x102518, [&calls] { return uint32_t(++calls); });
    EXPECT_EQ(raw_read16(0x1024EC), 10);
    EXPECT_EQ(raw_read16(0x1024EC), 20);
    EXPECT_EQ(raw_read16(0x1024EC), 20);
    EXPECT_EQ(raw_read16(0x102518), 1);
    EXPECT_EQ(raw_read16(0x102518), 2);
    // Unscripted addresses read back what was written.
    raw_write(0x102460, {0x5A});
    // Only one byte was written, so the second byte of the 16-bit read is masked off.
    EXPECT_EQ(raw_read16(0x102460) & 0xFF, 0x5A);
}

}  // namespace
