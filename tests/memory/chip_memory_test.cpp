// The bulk copies of graphics space that a frame record is made with: ranges that start and end
// on and off a multiple of eight, lie inside one group of eight, are empty, or end at the top of
// graphics space. Each moves exactly its own bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "memory/chip_memory.h"

namespace novixemu {
namespace {

uint8_t pattern(uint32_t address) {
    return uint8_t(address * 7 + 3);
}

TEST(ChipMemory, BulkCopiesMoveExactlyTheirRange) {
    struct Range {
        uint32_t begin, end;
    };
    const Range ranges[] = {{0, 64},
                            {3, 61},
                            {8, 16},
                            {13, 14},
                            {3, 6},
                            {40, 40},
                            {0x1FFF5, 0x20013},
                            {GRAPHICS_SPACE_SIZE - 21, GRAPHICS_SPACE_SIZE}};
    auto source = std::make_unique<ChipMemory>();
    for (const Range& r : ranges) {
        for (uint32_t a = r.begin >= 16 ? r.begin - 16 : 0;
             a < r.end + 16 && a < GRAPHICS_SPACE_SIZE; ++a)
            source->set_graphics_byte(a, pattern(a));
    }
    for (const Range& r : ranges) {
        SCOPED_TRACE(testing::Message() << "[" << r.begin << ", " << r.end << ")");
        auto copy = std::make_unique<ChipMemory>();
        const uint32_t from = r.begin >= 16 ? r.begin - 16 : 0;
        const uint32_t to = std::min(r.end + 16, GRAPHICS_SPACE_SIZE);
        for (uint32_t a = from; a < to; ++a)
            copy->set_graphics_byte(a, 0xEE);
        copy->copy_graphics_from(*source, r.begin, r.end);
        for (uint32_t a = from; a < to; ++a) {
            const bool inside = a >= r.begin && a < r.end;
            ASSERT_EQ(copy->graphics_byte(a), inside ? pattern(a) : 0xEE) << "at " << a;
        }
        std::vector<uint8_t> read(r.end - r.begin + 1, 0xEE);
        copy->read_graphics(r.begin, r.end, read.data());
        for (uint32_t a = r.begin; a < r.end; ++a)
            ASSERT_EQ(read[a - r.begin], pattern(a)) << "read at " << a;
        EXPECT_EQ(read.back(), 0xEE) << "read past the range";
        copy->clear_graphics(r.begin, r.end);
        for (uint32_t a = from; a < to; ++a) {
            const bool inside = a >= r.begin && a < r.end;
            ASSERT_EQ(copy->graphics_byte(a), inside ? 0 : 0xEE) << "cleared at " << a;
        }
    }
}

}  // namespace
}  // namespace novixemu
