// The start-up traffic: identity poll, panel settings, blank list, swaps and the pauses between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/chip_start.h"
#include "host/registers.h"
#include "protocol_checked.h"

namespace {

class ChipStart : public fake_chip::ProtocolChecked {};

using Lines = std::vector<std::string>;

// The traffic after the identity poll, up to and including the REG_FIFO_WRITE read; each panel
// setting as one write of its register's width.
Lines after_identity(const std::string& fifo_write_read) {
    return {
        "W 102428: 24 02",  // line total 548
        "W 10242c: 2b 00",  // line offset 43
        "W 102434: 00 00",  // hsync on 0, two bytes
        "W 102438: 29 00",  // hsync off 41
        "W 10243c: 24 01",  // frame total 292
        "W 102440: 0c 00",  // frame offset 12
        "W 102448: 00 00",  // vsync on 0, two bytes
        "W 10244c: 0a 00",  // vsync off 10
        "W 102460: 00",     // colour swizzle 0, one byte
        "W 102468: 01",     // pixel clock edge
        "W 102430: e0 01",  // 480 visible pixels
        "W 102444: 10 01",  // 272 visible lines
        "W 102464: 01 00",  // clock spread
        "W 10245c: 01 00",  // dither
        "W 10248c: ff",     // gpio direction
        "W 102490: ff",     // gpio level
        "W 100000: 00 00 00 02 07 00 00 26 00 00 00 00",
        "W 102450: 02",
        "W 10246c: 05",
        fifo_write_read,
    };
}

Lines concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct IdentityCase {
    const char* name;
    int ready_at_read;  // k: the read at which REG_CHIP_ID first gives 0x7C
    Lines identity;     // the trace from the first pause to the first panel write
};

TEST_F(ChipStart, PollsTheIdentityThenProgramsThePanelInOrder) {
    const IdentityCase cases[] = {
        {"ready at the first read: no retry pause", 1, {"sleep 20", "sleep 10", "R 102400: 7c"}},
        {"ready at the second read",
         2,
         {"sleep 20", "sleep 10", "R 102400: 00", "R 102400: 7c", "sleep 100"}},
        {"ready at the fourth read: the last pause follows the good read",
         4,
         {"sleep 20", "sleep 10", "R 102400: 00", "R 102400: 00", "sleep 100", "R 102400: 00",
          "sleep 100", "R 102400: 7c", "sleep 100"}},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake_chip::reset();
        BusContext* ctx = fake_chip::attach_bus();
        fake_chip::chip_id_ready_after(c.ready_at_read);
        fake_chip::set_fifo_offsets(0x0124, 0x0124);

        chip_start();

        EXPECT_EQ(fake_chip::trace(), concat(c.identity, after_identity("R 1024e8: 24 01")));
        EXPECT_EQ(ctx->write_offset, 0x0124);
        EXPECT_EQ(ctx->transfer_state, TransferState::Idle);
        EXPECT_TRUE(fake_chip::protocol_errors().empty());
    }
}

TEST_F(ChipStart, TakesTheChipsWriteOffsetAsRead) {
    fake_chip::reset();
    BusContext* ctx = fake_chip::attach_bus();
    // Not a multiple of 4 and beyond the ring: no masking, no rounding.
    fake_chip::script_reads(REG_FIFO_WRITE, {0xF00D});
    chip_start();
    EXPECT_EQ(ctx->write_offset, 0xF00D);
}

TEST_F(ChipStart, BlankListAloneIsOneTwelveByteWriteWithoutSwap) {
    fake_chip::reset();
    fake_chip::attach_bus();
    write_blank_list();
    EXPECT_EQ(fake_chip::trace(), Lines{"W 100000: 00 00 00 02 07 00 00 26 00 00 00 00"});
    EXPECT_EQ(fake_chip::transactions().at(0).words(),
              (std::vector<uint32_t>{0x02000000, 0x26000007, 0x00000000}));
}

}  // namespace
