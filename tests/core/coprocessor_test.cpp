// The coprocessor driven on the test's thread: bytes go in over the bus as the host sends them,
// and the coprocessor runs until it blocks, so every check sees a settled chip.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <string>
#include <thread>

#include "bus_helpers.h"
#include "core/chip.h"
#include "core/coprocessor.h"
#include "core/text_layout.h"
#include "render/builtin_fonts.h"
#include "render/display_list_words.h"

namespace {

using namespace novixemu;
using emulator_test::BusPort;
using emulator_test::CMD;
using emulator_test::FifoWriter;

class CoprocessorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        chip->reset(ChipConfig{});
        // A display that is on, so that frames take swaps.
        bus.write(REG_PCLK_DIV, 5, 1);
        bus.write(REG_LINE_TOTAL, 548, 2);
        bus.write(REG_FRAME_TOTAL, 292, 2);
    }
    uint32_t reg(uint32_t address, int bytes = 2) { return bus.read(address, bytes); }
    uint32_t list_word(uint32_t index) { return chip->memory().list_word(index); }
    void send(std::initializer_list<uint32_t> words) {
        fifo.put(words);
        fifo.publish();
        chip->run_coprocessor();
    }

    std::unique_ptr<Chip> chip = std::make_unique<Chip>();
    BusState state;
    BusPort bus = BusPort::direct(*chip, state);
    FifoWriter fifo{bus};
};

TEST_F(CoprocessorTest, DisplayListWordsAreAppendedAndTheReadOffsetCatchesUp) {
    send({CMD(CC_LIST_START), 0x02373737, 0x26000007, 0x00000000});
    EXPECT_EQ(list_word(0), 0x02373737u);
    EXPECT_EQ(list_word(1), 0x26000007u);
    EXPECT_EQ(reg(REG_LIST_FILL), 12u);
    EXPECT_EQ(reg(REG_FIFO_READ), 16u);
    send({CMD(CC_LIST_START), 0x04FFFFFF});
    EXPECT_EQ(reg(REG_LIST_FILL), 4u);
    EXPECT_EQ(list_word(0), 0x04FFFFFFu);
}

TEST_F(CoprocessorTest, ACommandRunsOnlyWhenAllItsArgumentsHaveArrived) {
    // CC_FILL with two of its three arguments: nothing happens and the read offset stays put.
    send({CMD(CC_FILL), 0x100, 0xAB});
    EXPECT_EQ(reg(REG_FIFO_READ), 0u);
    EXPECT_EQ(chip->memory().graphics_byte(0x100), 0);
    send({4});
    EXPECT_EQ(reg(REG_FIFO_READ), 16u);
    for (uint32_t a = 0x100; a < 0x104; ++a)
        EXPECT_EQ(chip->memory().graphics_byte(a), 0xAB) << a;
    EXPECT_EQ(chip->memory().graphics_byte(0x104), 0);
}

TEST_F(CoprocessorTest, FillCopyAndAppendList) {
    send({CMD(CC_LIST_START), 0x04102030, 0x10000080, CMD(CC_COPY), 1000, MEM_DISPLAY_LIST, 8});
    EXPECT_EQ(chip->memory().graphics_u32(1000), 0x04102030u);
    EXPECT_EQ(chip->memory().graphics_u32(1004), 0x10000080u);
    // The copy reads the list and leaves it and REG_LIST_FILL as they were.
    EXPECT_EQ(reg(REG_LIST_FILL), 8u);

    send({CMD(CC_LIST_START), 0x02000000, CMD(CC_APPEND_LIST), 1000, 8, 0x00000000});
    EXPECT_EQ(list_word(0), 0x02000000u);
    EXPECT_EQ(list_word(1), 0x04102030u);
    EXPECT_EQ(list_word(2), 0x10000080u);
    EXPECT_EQ(list_word(3), 0u);
    EXPECT_EQ(reg(REG_LIST_FILL), 16u);

    send({CMD(CC_FILL), 1000, 0x1FF, 6});
    EXPECT_EQ(chip->memory().graphics_u32(1000), 0xFFFFFFFFu);
    EXPECT_EQ(chip->memory().graphics_u32(1004), 0x1000FFFFu);
    EXPECT_EQ(reg(REG_FIFO_READ), fifo.wp);
}

TEST_F(CoprocessorTest, ListStartWaitsForAPendingSwapThatShowsTheListAsItWas) {
    send({CMD(CC_LIST_START), 0x04FF0000, 0x00000000, CMD(CC_LIST_SWAP), CMD(CC_LIST_START),
          0x0400FF00});
    uint32_t blocked_at = 16;  // the second CC_LIST_START
    EXPECT_EQ(reg(REG_LIST_SWAP, 1), 2u);
    EXPECT_EQ(reg(REG_FIFO_READ), blocked_at);
    EXPECT_EQ(list_word(0), 0x04FF0000u);

    chip->run_frame();  // takes the swap
    EXPECT_EQ(reg(REG_LIST_SWAP, 1), 0u);
    chip->run_coprocessor();
    EXPECT_EQ(reg(REG_FIFO_READ), fifo.wp);
    EXPECT_EQ(list_word(0), 0x0400FF00u);
    EXPECT_EQ(chip->statistics().swaps, 1u);
}

// The coprocessor thread spins only while the rest of a command is on its way; drained or
// waiting for a swap, it parks at once.
TEST_F(CoprocessorTest, ExpectsBytesOnlyInsideACommandThatHasNotAllArrived) {
    chip->run_coprocessor();
    EXPECT_FALSE(chip->coprocessor().expecting_bytes()) << "empty FIFO";
    fifo.put({CMD(0x1B), 0x1000, 0x55});  // CC_FILL without its count
    fifo.publish();
    chip->run_coprocessor();
    EXPECT_TRUE(chip->coprocessor().expecting_bytes()) << "CC_FILL without its count";
    fifo.put({4});
    fifo.publish();
    chip->run_coprocessor();
    EXPECT_FALSE(chip->coprocessor().expecting_bytes()) << "drained";
    fifo.put({CMD(0x01), CMD(0x00)});  // a swap, then a list start that waits for it
    fifo.publish();
    chip->run_coprocessor();
    EXPECT_TRUE(chip->swap_pending());
    EXPECT_FALSE(chip->coprocessor().expecting_bytes()) << "waiting for a swap";
}

TEST_F(CoprocessorTest, TextAndNumbersAppendWhatTheLayoutMakesAndSkipTheStringPadding) {
    // A font of our own in general memory: 148-byte metric block, cells of 8 x 10, format L4.
    const uint32_t block = 0x2000;
    for (uint32_t c = 0; c < 128; ++c)
        chip->memory().set_graphics_byte(block + c, 8);
    auto put32 = [&](uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            chip->memory().set_graphics_byte(at + i, uint8_t(v >> (8 * i)));
    };
    put32(block + 128, FORMAT_L4);
    put32(block + 132, 4);
    put32(block + 136, 8);
    put32(block + 140, 10);
    put32(block + 144, 0x3000);
    send({CMD(CC_BIND_FONT), 13, block});
    uint32_t after_bind = fifo.wp;

    // "Gauge" + NUL is 6 bytes, 8 in the stream; the word after it must be read as a word.
    fifo.put({CMD(CC_LIST_START), CMD(CC_PRINT_TEXT), 0x00780078, 0x0200000D});
    fifo.put_bytes(emulator_test::text_bytes("Gauge"));
    fifo.put({0x04ABCDEF, CMD(CC_PRINT_NUMBER), 0x00A00014, 0x0002000D, 7});
    fifo.publish();
    chip->run_coprocessor();
    ASSERT_EQ(reg(REG_FIFO_READ), fifo.wp);
    EXPECT_NE(after_bind, fifo.wp);

    std::vector<uint32_t> expected;
    layout_text(chip->memory(), {13, block, 120, 120, 0x0200}, "Gauge", expected);
    expected.push_back(0x04ABCDEF);
    layout_number(chip->memory(), {13, block, 20, 160, 0x0002}, 7, expected);
    ASSERT_EQ(reg(REG_LIST_FILL), expected.size() * 4);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(list_word(uint32_t(i)), expected[i]) << i;
}

TEST_F(CoprocessorTest, AStringWaitsForItsNul) {
    const auto& fonts = builtin_fonts();
    uint32_t font = fonts.empty() ? 13 : fonts[0].font;
    if (fonts.empty())
        send({CMD(CC_BIND_FONT), 13, 0});
    uint32_t start = fifo.wp;
    fifo.put({CMD(CC_PRINT_TEXT), 0, font, 0x41414141});  // "AAAA", no NUL yet
    fifo.publish();
    chip->run_coprocessor();
    EXPECT_EQ(reg(REG_FIFO_READ), start);
    fifo.put({0x00004141});
    fifo.publish();
    chip->run_coprocessor();
    EXPECT_EQ(reg(REG_FIFO_READ), fifo.wp);
}

TEST_F(CoprocessorTest, PlayLogoLeavesItsLastListAndBothOffsetsAtZero) {
    send({0x04FFFFFF, CMD(CC_PLAY_LOGO)});
    // The animation shows one list per frame; REG_FIFO_READ never passes the logo word before
    // it ends.
    for (int frame = 0; frame < 2000 && reg(REG_FIFO_READ) != 0; ++frame) {
        EXPECT_EQ(reg(REG_FIFO_READ), 4u);
        chip->run_frame();
        chip->run_coprocessor();
    }
    EXPECT_EQ(reg(REG_FIFO_WRITE), 0u);
    EXPECT_EQ(reg(REG_FIFO_READ), 0u);
    uint32_t fill = reg(REG_LIST_FILL);
    ASSERT_GE(fill, 4u);
    EXPECT_EQ(list_word(fill / 4 - 1), 0u) << "the last list ends in dl_list_end";
    EXPECT_FALSE(chip->faulted());
}

// Every fault: the coprocessor stops, REG_FIFO_READ reads 0xFFF, and one stderr line names the
// command, the offset and the reason.
TEST_F(CoprocessorTest, FaultsStopTheCoprocessorWithOneLine) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        const char* expected;       // part of the stderr line
        int32_t write_offset = -1;  // REG_FIFO_WRITE as published; -1: the end of the words
    };
    std::vector<uint32_t> long_list(2049, 0x04000000);
    long_list.insert(long_list.begin(), CMD(CC_LIST_START));
    const Case cases[] = {
        {"unknown command",
         {0x04000000, CMD(0x7A)},
         "unknown command 0xFFFFFF7A at FIFO offset 0x004"},
        {"fill into ROM",
         {CMD(CC_FILL), 0x0C0000, 0, 16},
         "CC_FILL at FIFO offset 0x000: 0x0C0000"},
        {"fill past general memory", {CMD(CC_FILL), 0x3FFF0, 0, 32}, "outside writable memory"},
        {"copy from unmapped", {CMD(CC_COPY), 0, 0x0A0000, 4}, "source 0x0A0000"},
        {"copy into registers", {CMD(CC_COPY), 0x102400, 0, 4}, "destination 0x102400"},
        {"append from unmapped", {CMD(CC_APPEND_LIST), 0x200000, 4}, "CC_APPEND_LIST"},
        {"list past 8 KiB", long_list, "display list past 8 KiB"},
        {"font 32", {CMD(CC_BIND_FONT), 32, 0}, "font 32 is outside 0..31"},
        {"unbound font", {CMD(CC_PRINT_NUMBER), 0, 9, 5}, "font 9 has no metric block"},
        {"decompress into ROM", {CMD(CC_DECOMPRESS), 0x0C0000, 0}, "CC_DECOMPRESS"},
        {"corrupt stream", {CMD(CC_DECOMPRESS), 0, 0xFFFFFFFF}, "corrupt zlib stream"},
        {"append a partial word",
         {CMD(CC_APPEND_LIST), 0, 6},
         "CC_APPEND_LIST at FIFO offset 0x000: count 6 is not a multiple of 4"},
        {"write offset not a word",
         {0x04000000, 0x04000000},
         "REG_FIFO_WRITE at FIFO offset 0x000: write offset 0x0006 is not a multiple of 4",
         6},
        {"write offset past the FIFO",
         {0x04000000},
         "REG_FIFO_WRITE at FIFO offset 0x000: write offset 0x1000 is outside the 4096-byte FIFO",
         0x1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chip->reset(ChipConfig{});
        fifo.wp = 0;
        testing::internal::CaptureStderr();
        std::vector<uint8_t> bytes;
        for (uint32_t w : c.words) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(w >> (8 * i)));
        }
        // Long lists go in pieces, as the host's FIFO space allows.
        for (size_t at = 0; at < bytes.size(); at += 2048) {
            size_t n = std::min<size_t>(2048, bytes.size() - at);
            fifo.put_bytes(std::span(bytes).subspan(at, n));
            if (c.write_offset >= 0)
                bus.write(REG_FIFO_WRITE, uint32_t(c.write_offset), 2);
            else
                fifo.publish();
            chip->run_coprocessor();
            if (chip->faulted())
                break;
        }
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(chip->faulted());
        EXPECT_EQ(reg(REG_FIFO_READ), 0xFFFu);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("novixemu: coprocessor fault: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
        EXPECT_EQ(chip->statistics().faults, 1u);
        // Stopped: more work is not executed.
        fifo.put({CMD(CC_FILL), 0, 0x55, 1});
        fifo.publish();
        chip->run_coprocessor();
        EXPECT_EQ(chip->memory().graphics_byte(0), 0);
    }
}

std::vector<uint8_t> compress(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, data.data(), uLong(data.size()), 9);
    out.resize(size);
    return out;
}

std::vector<uint8_t> sample_data(size_t n) {
    std::mt19937 rng(7);
    std::vector<uint8_t> d(n);
    // Runs of repeated bytes with noise: compresses, but not to nothing.
    for (size_t i = 0; i < n; ++i)
        d[i] = uint8_t((i / 37) * 13 + (rng() % 4 == 0 ? rng() : 0));
    return d;
}

// The host's block writer: chunks as large as the FIFO's free space, drained after each.
void write_stream(FifoWriter& fifo, Chip& chip, const std::vector<uint8_t>& stream, size_t chunk) {
    for (size_t at = 0; at < stream.size(); at += chunk) {
        size_t n = std::min(chunk, stream.size() - at);
        fifo.put_bytes(std::span(stream).subspan(at, n));
        fifo.publish();
        chip.run_coprocessor();
        // The stream is consumed as it arrives: the read offset catches up every time.
        ASSERT_EQ(fifo.bus.read(REG_FIFO_READ, 2), fifo.wp) << "after " << at + n << " bytes";
    }
}

// After a fault the chip answers as before, and REG_COPRO_RESET brings the coprocessor back.
TEST_F(CoprocessorTest, AFaultLeavesTheChipReadableAndTheResetRegisterClearsIt) {
    testing::internal::CaptureStderr();
    send({CMD(CC_FILL), 0x100, 0xAB, 8, 0x04000000, CMD(0x7A)});
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(chip->faulted());
    EXPECT_EQ(reg(REG_FIFO_READ), 0xFFFu);
    EXPECT_EQ(reg(REG_FIFO_WRITE), 24u);
    EXPECT_EQ(reg(REG_LIST_FILL), 4u);
    EXPECT_EQ(bus.read(0x100, 4), 0xABABABABu) << "memory stays readable";
    EXPECT_EQ(bus.read(MEM_DISPLAY_LIST, 4), 0x04000000u);

    bus.write(REG_COPRO_RESET, 1, 1);
    EXPECT_EQ(reg(REG_FIFO_READ), 0u);
    EXPECT_EQ(reg(REG_FIFO_WRITE), 0u);
    EXPECT_EQ(reg(REG_LIST_FILL), 0u);
    EXPECT_EQ(reg(REG_COPRO_RESET, 1), 0u) << "a request, not a value";
    fifo.wp = 0;
    send({CMD(CC_LIST_START), 0x04112233, CMD(CC_FILL), 0x200, 0x5A, 4});
    EXPECT_FALSE(chip->faulted());
    EXPECT_EQ(reg(REG_FIFO_READ), fifo.wp);
    EXPECT_EQ(list_word(0), 0x04112233u);
    EXPECT_EQ(bus.read(0x200, 4), 0x5A5A5A5Au);
    EXPECT_EQ(chip->fault_state().faults, 1u) << "the run keeps count of its faults";
}

TEST(InflateStream, SplitsOfTheInputAnywhereGiveTheSameOutput) {
    const std::vector<uint8_t> data = sample_data(40000);
    const std::vector<uint8_t> stream = compress(data);
    for (size_t piece : {size_t(1), size_t(3), size_t(7), size_t(1000), stream.size()}) {
        InflateStream inflate;
        inflate.begin();
        std::vector<uint8_t> out;
        auto sink = [&](std::span<const uint8_t> s) {
            out.insert(out.end(), s.begin(), s.end());
            return true;
        };
        InflateStream::Status status = InflateStream::Status::NeedInput;
        size_t at = 0;
        while (at < stream.size() && status == InflateStream::Status::NeedInput) {
            size_t used = 0;
            size_t n = std::min(piece, stream.size() - at);
            status = inflate.feed(std::span(stream).subspan(at, n), used, sink);
            at += used;
        }
        EXPECT_EQ(status, InflateStream::Status::End) << "pieces of " << piece;
        EXPECT_EQ(at, stream.size()) << "pieces of " << piece;
        EXPECT_TRUE(out == data) << "pieces of " << piece;
    }
}

// Through the FIFO, chunks are as the host writes them: whole words, except a stream's last.
TEST_F(CoprocessorTest, DecompressGivesTheSameOutputForChunksOfAnySize) {
    const std::vector<uint8_t> data = sample_data(40000);
    const std::vector<uint8_t> stream = compress(data);
    ASSERT_GT(stream.size(), 4092u) << "the stream should wrap the FIFO";
    for (size_t chunk :
         {size_t(4), size_t(8), size_t(12), size_t(460), size_t(1000), size_t(4092)}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        chip->reset(ChipConfig{});
        fifo.wp = 12;  // start off the FIFO's origin, as the program does
        chip->start_fifo_at(12);
        fifo.put({CMD(CC_DECOMPRESS), 0x10000});
        fifo.publish();
        chip->run_coprocessor();
        write_stream(fifo, *chip, stream, chunk);
        // The next command starts at the next multiple of 4 after the stream's end.
        send({CMD(CC_LIST_START), 0x04123456});
        EXPECT_EQ(reg(REG_FIFO_READ), fifo.wp);
        EXPECT_EQ(list_word(0), 0x04123456u);
        EXPECT_FALSE(chip->faulted());
        bool same = true;
        for (size_t i = 0; i < data.size() && same; ++i) {
            same = chip->memory().graphics_byte(uint32_t(0x10000 + i)) == data[i];
        }
        EXPECT_TRUE(same);
    }
}

TEST_F(CoprocessorTest, DecompressFaultsWhenTheOutputRunsPastWritableMemory) {
    const std::vector<uint8_t> stream = compress(sample_data(5000));
    send({CMD(CC_DECOMPRESS), MEM_GENERAL_SIZE - 1000});
    testing::internal::CaptureStderr();
    fifo.put_bytes(stream);
    fifo.publish();
    chip->run_coprocessor();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(chip->faulted());
    EXPECT_EQ(reg(REG_FIFO_READ), 0xFFFu);
    EXPECT_NE(err.find("CC_DECOMPRESS at FIFO offset 0x000: output runs past"), std::string::npos)
        << err;
    // Nothing outside general memory was touched.
    EXPECT_EQ(chip->memory().graphics_byte(MEM_GENERAL_SIZE), 0);
}

}  // namespace
