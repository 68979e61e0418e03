// The address map at its edges: each region's first and last byte, the gaps between them, and
// coprocessor ranges that end exactly at a region's end, run one byte past it, straddle two
// regions or would wrap around 32 bits.
#include <gtest/gtest.h>

#include <cstdint>

#include "memory/memory_map.h"

namespace novixemu {
namespace {

// Checks which region an address belongs to, and which ranges the coprocessor may read or write.
// The first test walks memory_regions() from low to high and carries the end of the last region
// along to find gaps and overlaps. The second runs a table of ranges past both permission checks.
TEST(MemoryMap, EveryRegionHoldsItsFirstAndLastByteAndNothingAround) {
    uint32_t previous_end = 0;
    for (const MemoryRegionInfo& r : memory_regions()) {
        const uint32_t last = r.start + r.size - 1;
        EXPECT_EQ(region_of(r.start), r.region) << r.name;
        EXPECT_EQ(region_of(last), r.region) << r.name;
        EXPECT_EQ(region_end(r.start), r.start + r.size) << r.name;
        EXPECT_EQ(region_end(last), r.start + r.size) << r.name;
        // Only a real gap is probed. This also keeps r.start - 1 from wrapping when a region
        // starts at 0.
        if (r.start > previous_end) {
            EXPECT_EQ(region_of(r.start - 1), Region::None) << "just below " << r.name;
            EXPECT_EQ(region_of(previous_end), Region::None) << "just below " << r.name;
        }
        EXPECT_GE(r.start, previous_end) << r.name << " overlaps the region before it";
        previous_end = r.start + r.size;
    }
    EXPECT_EQ(region_of(previous_end), Region::None);
    EXPECT_EQ(region_of(0x3FFFFF), Region::None) << "the top of the 22-bit space";
}

TEST(MemoryMap, TheCoprocessorReachesWholeRangesInsideOneRegion) {
    struct Case {
        const char* what;
        // 64 bits wide, so that the last two rows can hold values which would look harmless once
        // cut to 32 bits: a count of 2^32 would become 0, and an empty range is allowed anywhere.
        uint64_t address, count;
        bool may_write, may_read;
    };
    const Case cases[] = {
        {"nothing, anywhere", 0x300000, 0, true, true},
        {"all of general memory", MEM_GENERAL, MEM_GENERAL_SIZE, true, true},
        {"general memory's last byte", MEM_GENERAL + MEM_GENERAL_SIZE - 1, 1, true, true},
        {"one byte past general memory", MEM_GENERAL + MEM_GENERAL_SIZE - 1, 2, false, false},
        {"ROM", MEM_ROM, MEM_ROM_SIZE, false, true},
        {"one byte past ROM", MEM_ROM + MEM_ROM_SIZE - 4, 5, false, false},
        {"the display list", MEM_DISPLAY_LIST, MEM_DISPLAY_LIST_SIZE, true, true},
        {"ROM into the display list", MEM_ROM + MEM_ROM_SIZE - 1, 2, false, false},
        {"registers", MEM_REGISTERS, 4, false, false},
        {"the command FIFO", MEM_COMMAND_FIFO, 4, false, false},
        {"a count that wraps 32 bits", MEM_GENERAL + 16, uint64_t(1) << 32, false, false},
        {"an address past 32 bits", (uint64_t(1) << 32) + MEM_GENERAL, 4, false, false},
    };
    for (const Case& c : cases) {
        // Writing and reading are checked apart because ROM may be read but not written.
        EXPECT_EQ(coprocessor_may_write(c.address, c.count), c.may_write) << c.what;
        EXPECT_EQ(coprocessor_may_read(c.address, c.count), c.may_read) << c.what;
    }
}

}  // namespace
}  // namespace novixemu
