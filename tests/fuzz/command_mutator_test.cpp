// The command mutator (emulator/fuzz/command_mutator.cpp) on the inputs libFuzzer hands it: every
// result is a FIFO-stream input again (its mode and chunk bytes kept, whole words after them,
// within the size allowed), from any stream, down to one with no words at all.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed);

// libFuzzer's own byte-level mutator, which the command mutator leaves one mutation in four to:
// here it changes nothing.
extern "C" size_t LLVMFuzzerMutate(uint8_t*, size_t size, size_t) {
    return size;
}

namespace {

constexpr size_t HEADER = 2;  // the mode byte (odd: a FIFO stream) and the chunk byte
constexpr uint8_t STREAM_MODE = 0x01, CHUNK = 0x07;

// A chain of mutations, each on the result of the one before, as libFuzzer grows an input.
TEST(CommandMutator, KeepsEveryStreamAStreamDownToOneWithNoWords) {
    struct Start {
        const char* name;
        std::vector<uint8_t> input;
    };
    const Start starts[] = {
        {"no words", {STREAM_MODE, CHUNK}},
        {"one word", {STREAM_MODE, CHUNK, 0x00, 0xFF, 0xFF, 0xFF}},
        {"a word and a stray byte", {STREAM_MODE, CHUNK, 0x01, 0xFF, 0xFF, 0xFF, 0x26}},
    };
    constexpr size_t MAX_SIZE = 4096;
    for (const Start& start : starts) {
        std::vector<uint8_t> data(MAX_SIZE);
        std::copy(start.input.begin(), start.input.end(), data.begin());
        size_t size = start.input.size();
        for (unsigned seed = 1; seed < 2000; ++seed) {
            // Now and then back to no words at all, which erasing can also reach.
            if (seed % 50 == 0)
                size = HEADER;
            size = LLVMFuzzerCustomMutator(data.data(), size, MAX_SIZE, seed);
            ASSERT_GE(size, HEADER) << start.name << ", seed " << seed;
            ASSERT_LE(size, MAX_SIZE) << start.name << ", seed " << seed;
            ASSERT_EQ(data[0], STREAM_MODE) << start.name << ", seed " << seed;
            ASSERT_EQ(data[1], CHUNK) << start.name << ", seed " << seed;
            if (seed % 4 != 0) {
                ASSERT_EQ((size - HEADER) % 4, 0u) << start.name << ", seed " << seed;
            }
        }
    }
}

}  // namespace
