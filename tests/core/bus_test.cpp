// The bus, the memory map, the register file and the trace, over transactions on the test's
// thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "bus_helpers.h"
#include "core/chip.h"

namespace {

using namespace novixemu;
using emulator_test::BusPort;

class BusTest : public ::testing::Test {
  protected:
    void SetUp() override { chip->reset(ChipConfig{}); }
    std::unique_ptr<Chip> chip = std::make_unique<Chip>();
    BusState state;
    BusPort bus = BusPort::direct(*chip, state);
};

TEST_F(BusTest, ChipIdReadsZeroUntilTheChipHasBooted) {
    using clock = std::chrono::steady_clock;
    for (int boot_ms : {20, 0, 120}) {
        const std::chrono::milliseconds boot(boot_ms);
        ChipConfig config;
        config.boot = boot;
        auto reset_at = clock::now();
        chip->reset(config);
        uint32_t id = 0;
        do {
            id = bus.read(REG_CHIP_ID, 1);
            // Only a read that ended before the boot time is sure to have been early.
            if (clock::now() - reset_at < boot) {
                EXPECT_EQ(id, 0u) << boot_ms << " ms";
            }
        } while (id == 0);
        EXPECT_EQ(id, 0x7Cu);
        EXPECT_GE(clock::now() - reset_at, boot) << boot_ms << " ms";
        EXPECT_EQ(bus.read(REG_CHIP_ID, 1), 0x7Cu);
    }
}

// A 32-bit write of all ones, read back: each register keeps its width; read-only ones keep
// their value and count the bytes as ignored.
TEST_F(BusTest, RegistersKeepTheirWidthAndReadOnlyOnesIgnoreWrites) {
    struct Case {
        uint32_t reg;
        uint32_t read_back;
        uint64_t ignored;
    };
    const Case cases[] = {
        {REG_LINE_TOTAL, 0xFFFF, 2},
        {REG_PCLK_DIV, 0xFF, 3},
        {REG_GPIO_LEVEL, 0xFF, 3},
        {REG_FIFO_WRITE, 0xFFFF, 2},
        {REG_FIFO_READ, 0, 4},
        {REG_LIST_FILL, 0, 4},
        {REG_CHIP_ID, 0, 4},
        {REG_FRAME_COUNT, 0, 4},
        {REG_TOUCH_POSITION, TOUCH_NONE, 4},
        {REG_TOUCHED_TAG, 0, 4},
        {REG_TOUCH_TRANSFORM_B, 0xFFFFFFFF, 0},
        {0x102420, 0, 4},  // no register there
    };
    for (const Case& c : cases) {
        chip->reset(ChipConfig{});
        uint64_t before = chip->statistics().ignored_writes;
        bus.write(c.reg, 0xFFFFFFFF, 4);
        EXPECT_EQ(chip->registers().load(c.reg), c.read_back) << std::hex << c.reg;
        EXPECT_EQ(chip->statistics().ignored_writes - before, c.ignored) << std::hex << c.reg;
    }
}

TEST_F(BusTest, AByteWriteChangesOnlyThatByte) {
    bus.write(REG_LINE_TOTAL, 0x0224, 2);
    bus.write(REG_LINE_TOTAL + 1, 0x05, 1);
    EXPECT_EQ(bus.read(REG_LINE_TOTAL, 2), 0x0524u);
    EXPECT_EQ(bus.read(REG_LINE_TOTAL + 1, 1), 0x05u);
}

TEST_F(BusTest, ResetValuesOfTheTouchRegisters) {
    EXPECT_EQ(bus.read(REG_TOUCH_POSITION, 4), 0x80008000u);
    EXPECT_EQ(bus.read(REG_TOUCHED_TAG, 1), 0u);
    EXPECT_EQ(bus.read(REG_TOUCH_TRANSFORM_A, 4), 0x10000u);
    EXPECT_EQ(bus.read(REG_TOUCH_TRANSFORM_E, 4), 0x10000u);
}

TEST_F(BusTest, MemoryMapReadsWritesAndIgnoredWrites) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    bus.write_bytes(0x3FFFE, bytes);  // the last two bytes of general memory, then unmapped
    EXPECT_EQ(bus.read_bytes(0x3FFFE, 3), (std::vector<uint8_t>{1, 2, 0}));
    EXPECT_EQ(chip->statistics().ignored_writes, 3u);

    bus.write_bytes(MEM_DISPLAY_LIST + 8, bytes);
    EXPECT_EQ(bus.read_bytes(MEM_DISPLAY_LIST + 8, 5), std::vector<uint8_t>(bytes, bytes + 5));

    uint8_t rom = chip->memory().graphics_byte(MEM_ROM);
    bus.write(MEM_ROM, 0xA5A5A5A5, 4);
    EXPECT_EQ(chip->memory().graphics_byte(MEM_ROM), rom);
    EXPECT_EQ(bus.read(MEM_ROM, 1), rom);
    EXPECT_EQ(chip->statistics().ignored_writes, 7u);

    EXPECT_EQ(bus.read(0x200000, 4), 0u);
    bus.write(0x300000, 0x12345678, 4);
    EXPECT_EQ(chip->statistics().ignored_writes, 11u);
}

TEST_F(BusTest, AWriteRunningPastTheFifoEndContinuesAtItsStart) {
    const uint8_t bytes[] = {0xA0, 0xA1, 0xA2, 0xA3, 0xB0, 0xB1, 0xB2, 0xB3};
    bus.write_bytes(MEM_COMMAND_FIFO + 0xFFC, bytes);
    EXPECT_EQ(chip->memory().fifo_word(0xFFC), 0xA3A2A1A0u);
    EXPECT_EQ(chip->memory().fifo_word(0), 0xB3B2B1B0u);
    EXPECT_EQ(bus.read(MEM_DISPLAY_LIST + MEM_DISPLAY_LIST_SIZE, 1), 0u) << "nothing beyond it";
    EXPECT_EQ(bus.read_bytes(MEM_COMMAND_FIFO + 0xFFE, 4),
              (std::vector<uint8_t>{0xA2, 0xA3, 0xB0, 0xB1}));
}

TEST_F(BusTest, SideEffectsWaitForTheEndOfTheTransaction) {
    bus.begin(REG_FIFO_WRITE, true);
    bus.transfer(0x10);
    EXPECT_EQ(chip->coprocessor().published_write_offset(), 0u)
        << "half a 16-bit offset is not acted on";
    bus.transfer(0x01);
    EXPECT_EQ(chip->coprocessor().published_write_offset(), 0u);
    bus.cs(0);
    EXPECT_EQ(chip->coprocessor().published_write_offset(), 0x110u);

    bus.begin(REG_LIST_SWAP, true);
    bus.transfer(2);
    EXPECT_FALSE(chip->swap_pending());
    bus.cs(0);
    EXPECT_TRUE(chip->swap_pending());
    EXPECT_EQ(bus.read(REG_LIST_SWAP, 1), 2u);
}

TEST_F(BusTest, TransferIgnoresHighBitsAndAnswersZeroOutsideATransaction) {
    chip->memory().set_graphics_byte(0x1234, 0x5A);
    bus.cs(1);
    bus.transfer(0x1000);  // read, address bits 21..16 = 0
    bus.transfer(0xFF12);
    bus.transfer(0x34);
    bus.transfer(0);
    EXPECT_EQ(bus.transfer(0xABC00), 0x5Au);
    bus.cs(0);
    EXPECT_EQ(bus.transfer(0), 0u);
}

TEST_F(BusTest, BusTimingPacesBytesLikeA30MHzLink) {
    ChipConfig config;
    config.bus_timing = true;
    chip->reset(config);
    std::vector<uint8_t> bytes(3000, 0x55);
    auto start = std::chrono::steady_clock::now();
    bus.write_bytes(0x1000, bytes);
    auto took = std::chrono::steady_clock::now() - start;
    // 3003 bytes at 8 bits / 30 MHz each take at least 0.8 ms, however fast the host is.
    EXPECT_GE(took, std::chrono::microseconds(790));
    EXPECT_EQ(chip->memory().graphics_byte(0x1000 + 2999), 0x55);
}

TEST_F(BusTest, TraceDecodesTransactionsAndFoldsPolls) {
    std::string path = emulator_test::temp_path("novixemu_trace_test.txt");
    std::string error;
    ASSERT_TRUE(emulator_test::open_trace(*chip, path, error)) << error;
    bus.write(REG_LINE_TOTAL, 548, 2);
    for (int i = 0; i < 100; ++i)
        bus.read(REG_FIFO_READ, 2);
    bus.write(REG_FIFO_WRITE, 0, 2);
    // A drain loop: two registers in turn, then a third read once they agree.
    for (int i = 0; i < 50; ++i) {
        bus.read(REG_FIFO_READ, 2);
        bus.read(REG_FIFO_WRITE, 2);
    }
    bus.read(REG_FIFO_READ, 2);
    bus.read(REG_LIST_FILL, 2);
    const uint8_t words[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x04};
    bus.write_bytes(MEM_COMMAND_FIFO, words);
    bus.write(REG_FIFO_WRITE, 8, 2);
    chip->run_coprocessor();
    const uint8_t list[] = {0x30, 0x20, 0x10, 0x02, 0, 0, 0, 0};
    bus.write_bytes(MEM_DISPLAY_LIST, list);
    bus.read(REG_FIFO_READ, 2);
    ASSERT_TRUE(chip->trace().close(error)) << error;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The second column (after the tab) holds what depends on timing: the frame, the counts.
    EXPECT_EQ(text.str(),
              "bus   write REG_LINE_TOTAL = 0x0224 (16-bit)\tframe 0\n"
              "bus   read REG_FIFO_READ -> 0x0000 (16-bit)\tframe 0 x100\n"
              "bus   write REG_FIFO_WRITE = 0x0000 (16-bit)\tframe 0\n"
              // A drain loop: each answer once, however often the loop went round.
              "bus   read REG_FIFO_READ -> 0x0000 (16-bit)\tframe 0 x51\n"
              "bus   read REG_FIFO_WRITE -> 0x0000 (16-bit)\tframe 0 x50\n"
              "bus   read REG_LIST_FILL -> 0x0000 (16-bit)\tframe 0\n"
              "bus   write MEM_COMMAND_FIFO+0x000 8 bytes: 00 ff ff ff ff ff ff 04\tframe 0\n"
              "bus   write REG_FIFO_WRITE = 0x0008 (16-bit)\tframe 0\n"
              "bus   write MEM_DISPLAY_LIST+0x0000 8 bytes: dl_clear_rgb 0x102030; dl_list_end\t"
              "frame 0\n"
              // The coprocessor's lines come where the program first sees their effect.
              "cop   0x000 CC_LIST_START\tframe 0\n"
              "cop   0x004 dl_rgb 0xFFFFFF\tframe 0\n"
              "bus   read REG_FIFO_READ -> 0x0008 (16-bit)\tframe 0\n");
    std::remove(path.c_str());
}

// A poll that waited and then read a new answer is over. The program's next read of that answer
// (its own look at the FIFO before it hands over more) starts a new poll, which spins first;
// kept running, that read would wait at once, up to the poll-wait limit, for a change that only
// the program itself can bring.
TEST_F(BusTest, APollThatEndsWithANewAnswerStartsAfreshAtTheNextRepeat) {
    emulator_test::FifoWriter fifo{bus};
    fifo.put({0x40000000u});
    fifo.publish();
    std::thread coprocessor([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        chip->run_coprocessor();
    });
    EXPECT_TRUE(fifo.wait_idle());
    coprocessor.join();
    EXPECT_EQ(state.polls.polling_since_ns, 0) << "the poll that saw REG_FIFO_READ move";
    // The coprocessor may count a change of its own after it moved REG_FIFO_READ, which makes
    // the first read after it a new answer; by the second the chip is still.
    EXPECT_EQ(bus.read(REG_FIFO_READ, 2), fifo.wp);
    EXPECT_EQ(bus.read(REG_FIFO_READ, 2), fifo.wp);
    EXPECT_NE(state.polls.polling_since_ns, 0) << "the next repeat begins a poll";
}

}  // namespace
