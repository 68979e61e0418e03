// Bus transactions byte for byte, against the recording fake.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/bus.h"
#include "host/registers.h"
#include "protocol_checked.h"

namespace {

// TearDown sees only the errors since the last reset, so a test that resets inside a loop has to
// check them in each round as well.
class Bus : public fake_chip::ProtocolChecked {};

using Bytes = std::vector<uint8_t>;

// Read as words with the lowest byte first, this is 0x02000000, 0x26000007, 0x00000000. The bytes
// must go out in array order.
constexpr uint8_t BLANK[12] = {0x00, 0x00, 0x00, 0x02, 0x07, 0x00,
                               0x00, 0x26, 0x00, 0x00, 0x00, 0x00};

struct BusCase {
    const char* name;
    // The write functions are called for their traffic alone, so their lambdas use the comma
    // operator to give 0 and fit the same signature as the reads.
    std::function<uint32_t(BusContext*)> operation;  // returns the result, 0 for a write
    Bytes sent;                                      // between chip select 1 and 0
    uint32_t result;
};

// Reads send three address bytes, a dummy zero and one zero for each data byte; writes set 0x80 in
// the first byte and have no dummy. Values go out low byte first: 548 is 0x0224, sent as 24 02.
TEST_F(Bus, EachTransactionFormPutsExactlyItsBytesOnTheBus) {
    const BusCase cases[] = {
        {"read8 chip id",
         [](BusContext* c) { return uint32_t(bus_read8(c, REG_CHIP_ID)); },
         {0x10, 0x24, 0x00, 0x00, 0x00},
         0x7C},
        {"read16 fifo write",
         [](BusContext* c) { return uint32_t(bus_read16(c, REG_FIFO_WRITE)); },
         {0x10, 0x24, 0xE8, 0x00, 0x00, 0x00},
         0x0BCD},
        {"read32 touch position",
         [](BusContext* c) { return bus_read32(c, REG_TOUCH_POSITION); },
         {0x10, 0x25, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00},
         0x81F2A3B4},
        {"write8 list swap",
         [](BusContext* c) { return bus_write8(c, REG_LIST_SWAP, 2), 0u; },
         {0x90, 0x24, 0x50, 0x02},
         0},
        {"write16 line total",
         [](BusContext* c) { return bus_write16(c, REG_LINE_TOTAL, 548), 0u; },
         {0x90, 0x24, 0x28, 0x24, 0x02},
         0},
        {"write16 below 256 still sends two bytes",
         [](BusContext* c) { return bus_write16(c, REG_DITHER_ENABLE, 1), 0u; },
         {0x90, 0x24, 0x5C, 0x01, 0x00},
         0},
        {"write32 at the last fifo word",
         [](BusContext* c) { return bus_write32(c, MEM_COMMAND_FIFO + 0x0FFC, 0xFFFFFF01), 0u; },
         {0x90, 0x8F, 0xFC, 0x01, 0xFF, 0xFF, 0xFF},
         0},
        {"write bytes of the blank list",
         [](BusContext* c) { return bus_write_bytes(c, MEM_DISPLAY_LIST, BLANK, 12), 0u; },
         {0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x07, 0x00, 0x00, 0x26, 0x00, 0x00, 0x00, 0x00},
         0},
        {"begin and end alone",
         [](BusContext* c) {
             // With all 22 low address bits set, 0x3F | 0x80 gives 0xBF. No data follows, which
             // shows that begin and end add no bytes of their own.
             bus_begin_write(c, 0x3FFFFF);
             bus_end(c);
             return 0u;
         },
         {0xBF, 0xFF, 0xFF},
         0},
    };
    for (const BusCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake_chip::reset();
        BusContext* ctx = fake_chip::attach_bus();
        fake_chip::script_reads(REG_FIFO_WRITE, {0x0BCD});
        fake_chip::script_reads(REG_TOUCH_POSITION, {0x81F2A3B4});
        // Garbage above the low 8 bits of every returned value must not reach a result.
        fake_chip::set_high_bits(0xA5A5A500);

        // The comparison is 32 bits wide, so a high bit leaking into an 8-bit or 16-bit result
        // would show.
        EXPECT_EQ(c.operation(ctx), c.result);

        auto transactions = fake_chip::transactions();
        // The checks below index the first transaction, so the case stops here if there is none.
        ASSERT_EQ(transactions.size(), 1u);
        EXPECT_EQ(transactions[0].sent, c.sent);
        EXPECT_TRUE(transactions[0].closed);
        EXPECT_EQ(ctx->transfer_state, TransferState::Idle);
        // The reset of the next case discards these errors before TearDown could report them.
        EXPECT_TRUE(fake_chip::protocol_errors().empty());
        const auto& events = fake_chip::events();
        // The select events must enclose everything: no byte or pause may come before the first or
        // after the last.
        EXPECT_EQ(events.front().kind, fake_chip::EventKind::Select);
        EXPECT_EQ(events.front().value, 1u);
        EXPECT_EQ(events.back().kind, fake_chip::EventKind::Select);
        EXPECT_EQ(events.back().value, 0u);
        // Every byte went out as a plain byte: nothing above the low 8 bits.
        for (const auto& e : events) {
            if (e.kind == fake_chip::EventKind::Byte) {
                EXPECT_LT(e.value, 0x100u);
            }
        }
    }
}

TEST_F(Bus, ReadTakesItsResultFromTheDataPhaseOnlyFirstByteLowest) {
    fake_chip::reset();
    BusContext* ctx = fake_chip::attach_bus();
    // Four different bytes make a swapped order visible.
    fake_chip::script_reads(REG_TOUCH_POSITION, {0x04030201});
    EXPECT_EQ(bus_read32(ctx, REG_TOUCH_POSITION), 0x04030201u);
    // The fake answers 0xEE during the address phase and the dummy byte; none of it shows above.
    auto t = fake_chip::transactions().at(0);
    EXPECT_EQ(t.data, (Bytes{0x01, 0x02, 0x03, 0x04}));
}

TEST_F(Bus, Transfer32FollowsTheOpenDirection) {
    fake_chip::reset();
    BusContext* ctx = fake_chip::attach_bus();
    bus_begin_write(ctx, MEM_COMMAND_FIFO + 8);
    EXPECT_EQ(ctx->transfer_state, TransferState::Writing);
    // In a write transaction the argument goes out low byte first and the result is 0.
    EXPECT_EQ(bus_transfer32(ctx, 0x44332211), 0u);
    bus_end(ctx);
    EXPECT_EQ(ctx->transfer_state, TransferState::Idle);

    fake_chip::script_reads(REG_LIST_FILL, {0xCAFE1234});
    bus_begin_read(ctx, REG_LIST_FILL);
    EXPECT_EQ(ctx->transfer_state, TransferState::Reading);
    // In a read transaction the argument is ignored: zeros are sent, as the second expected byte
    // list shows, and not 0x99.
    EXPECT_EQ(bus_transfer32(ctx, 0x99999999), 0xCAFE1234u);
    bus_end(ctx);

    auto t = fake_chip::transactions();
    EXPECT_EQ(t.at(0).sent, (Bytes{0x90, 0x80, 0x08, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(t.at(1).sent, (Bytes{0x10, 0x24, 0xEC, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

uint32_t spy_calls = 0;
// Forwarding to the fake keeps the recording complete while the calls are counted.
uint32_t spy_transfer(uint32_t byte) {
    ++spy_calls;
    return fake_chip::transfer(byte);
}

TEST_F(Bus, EveryByteGoesThroughTheFunctionTheLibraryHoldsAtThatMoment) {
    fake_chip::reset();
    BusContext* ctx = fake_chip::attach_bus();
    spy_calls = 0;
    // The library replaces its transfer function after the second address byte.
    fake_chip::set_on_event([](const fake_chip::Event&) {
        size_t bytes = 0;
        for (const auto& e : fake_chip::events()) {
            bytes += e.kind == fake_chip::EventKind::Byte;
        }
        if (bytes == 2) {
            NOVIXEMU_transfer = spy_transfer;
        }
    });
    bus_write16(ctx, REG_LINE_TOTAL, 548);
    // The remaining bytes 0x28, 0x24 and 0x02 reach the spy. Code that kept a copy of the pointer
    // from the start of the transaction would give 0.
    EXPECT_EQ(spy_calls, 3u);
    EXPECT_EQ(fake_chip::transactions().at(0).sent, (Bytes{0x90, 0x24, 0x28, 0x24, 0x02}));
}

}  // namespace
