// main's hand-over to the library and app_entry's start-up sequence.
//
// This executable defines the three screen routines itself, as stubs that mark the event log, so
// that app_entry can be followed up to the screens without running them: the linker takes these
// definitions and leaves the library's screen objects out.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "fake_chip.h"
#include "host/emulator_binding.h"
#include "screens/gauges.h"
#include "screens/icon_strip.h"
#include "screens/intro.h"

void load_icon_strip() {
    fake_chip::mark("load_icon_strip");
}
void run_intro() {
    fake_chip::mark("run_intro");
}
void run_gauges() {
    fake_chip::mark("run_gauges");
    // The real screen never returns; the stub ends the run the way a test of it would.
    throw fake_chip::Stop{};
}

namespace {

using Lines = std::vector<std::string>;

TEST(EmulatorBinding, MainClearsExactlyTwoFlagBitsAndPassesTheVersionToBothCalls) {
    struct Case {
        uint32_t default_flags, flags;
    };
    const Case cases[] = {
        {NOVIXEMU_FLAGS_DEFAULT, NOVIXEMU_FLAG_TOUCH},
        {0x00000140, 0x00000000},
        {0xFFFFFFFF, 0xFFFFFEBF},
        {0x00000000, 0x00000000},
        {0x00001234, 0x00001234},  // neither bit set: unchanged
        {0x80000040, 0x80000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "default 0x" << c.default_flags);
        fake_chip::reset();
        fake_chip::set_default_flags(c.default_flags);

        EXPECT_EQ(run_program(), 0);

        const fake_chip::LibraryCalls& calls = fake_chip::library_calls();
        EXPECT_EQ(calls.defaults_calls, 1);
        EXPECT_EQ(calls.run_calls, 1);
        EXPECT_EQ(calls.defaults_version, 9u);
        EXPECT_EQ(calls.defaults_model, 0x801u);
        EXPECT_EQ(calls.run_version, 9u);
        EXPECT_EQ(static_cast<const void*>(calls.run_record),
                  static_cast<const void*>(calls.defaults_record));
        const EmulatorParams& run = calls.run_params;
        EXPECT_EQ(run.flags, c.flags);
        EXPECT_EQ(run.entry_callback, &app_entry);
        EXPECT_EQ(run.idle_callback, &app_idle);
        // Everything after the three known fields is left as the library filled it.
        const size_t rest = offsetof(EmulatorParams, flags) + sizeof run.flags;
        EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&run) + rest,
                              reinterpret_cast<const char*>(&calls.defaults_filled) + rest,
                              sizeof run - rest),
                  0);
        // main itself puts nothing on the bus.
        EXPECT_TRUE(fake_chip::events().empty());
    }
}

TEST(EmulatorBinding, MainReturnsTheLibrarysStatus) {
    for (int status : {0, 1, 2}) {
        fake_chip::reset();
        fake_chip::set_run_status(status);
        EXPECT_EQ(run_program(), status);
    }
}

TEST(EmulatorBinding, AppEntryStartsTheChipThenRunsTheScreensInOrder) {
    fake_chip::reset();
    fake_chip::set_run_calls_entry(true);
    fake_chip::chip_id_ready_after(2);
    fake_chip::set_fifo_offsets(0x0030, 0x0030);

    EXPECT_EQ(run_program(), 0);

    const Lines expected = {
        "sleep 20",
        "sleep 10",
        "R 102400: 00",
        "R 102400: 7c",
        "sleep 100",
        "W 102428: 24 02",
        "W 10242c: 2b 00",
        "W 102434: 00 00",
        "W 102438: 29 00",
        "W 10243c: 24 01",
        "W 102440: 0c 00",
        "W 102448: 00 00",
        "W 10244c: 0a 00",
        "W 102460: 00",
        "W 102468: 01",
        "W 102430: e0 01",
        "W 102444: 10 01",
        "W 102464: 01 00",
        "W 10245c: 01 00",
        "W 10248c: ff",
        "W 102490: ff",
        "W 100000: 00 00 00 02 07 00 00 26 00 00 00 00",
        "W 102450: 02",
        "W 10246c: 05",
        "R 1024e8: 30 00",
        // The tail: the blank list once more, its swap, a second of black.
        "W 100000: 00 00 00 02 07 00 00 26 00 00 00 00",
        "W 102450: 02",
        "sleep 1000",
        "load_icon_strip",
        "run_intro",
        "run_gauges",
    };
    EXPECT_EQ(fake_chip::trace(), expected);
    ASSERT_NE(bus_ctx, nullptr);
    EXPECT_EQ(bus_ctx->write_offset, 0x0030);
    EXPECT_EQ(bus_ctx->transfer_state, TransferState::Idle);
    EXPECT_TRUE(fake_chip::protocol_errors().empty());
}

TEST(EmulatorBinding, AppEntrySetsUpTheContextBeforeAnyTraffic) {
    // A first run that stops inside the chip's first read leaves the context mid-transaction.
    fake_chip::reset();
    fake_chip::set_run_calls_entry(true);
    fake_chip::stop_when([] { return fake_chip::events().size() == 8; });
    run_program();
    ASSERT_NE(bus_ctx, nullptr);
    bus_ctx->write_offset = 0x0ABC;
    EXPECT_EQ(bus_ctx->transfer_state, TransferState::Reading);

    fake_chip::reset();
    fake_chip::set_run_calls_entry(true);
    fake_chip::stop_when([] { return !fake_chip::events().empty(); });
    run_program();
    EXPECT_EQ(fake_chip::trace(), Lines{"sleep 20"});
    EXPECT_EQ(bus_ctx->write_offset, 0);
    EXPECT_EQ(bus_ctx->transfer_state, TransferState::Idle);
}

TEST(EmulatorBinding, IdleCallbackDoesNothing) {
    fake_chip::reset();
    app_idle();
    EXPECT_TRUE(fake_chip::events().empty());
}

}  // namespace
