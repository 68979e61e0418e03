// The frame-rate readout against frame times of its own making: steady paces read exactly, and a
// change of pace (going on after a pause, fast forward let go) shows within a quarter of a second.
#include <gtest/gtest.h>

#include <chrono>

#include "session/frame_rate.h"

namespace novixemu {
namespace {

using namespace std::chrono_literals;
using time_point = FrameRateMeter::time_point;

// Frames at `per_second` from `from` for `length`, the readout asked for at every frame as the
// run loop asks for it; returns the time after the last frame.
time_point show_frames(FrameRateMeter& meter, time_point from, double per_second,
                       std::chrono::nanoseconds length) {
    const auto period = std::chrono::nanoseconds(int64_t(1e9 / per_second));
    time_point t = from;
    for (; t < from + length; t += period) {
        meter.frame_shown(t);
        meter.readout(t);
    }
    return t;
}

TEST(FrameRateReadout, ASteadyPaceReadsExactlyAndAChangeShowsWithinAQuarterOfASecond) {
    const time_point start{};
    FrameRateMeter meter(start);
    time_point t = show_frames(meter, start, 60, 1s);
    EXPECT_NEAR(meter.readout(t), 60.0, 0.05);

    // Paused for a second: no frame; then going on.
    meter.restart(t);
    t += 1s;
    EXPECT_EQ(meter.readout(t), 0);
    meter.restart(t);
    t = show_frames(meter, t, 60, 250ms);
    EXPECT_NEAR(meter.readout(t), 60.0, 0.05) << "after going on";

    // Fast forward, then let go.
    meter.restart(t);
    t = show_frames(meter, t, 700, 1s);
    EXPECT_NEAR(meter.readout(t), 700.0, 1);
    meter.restart(t);
    const time_point let_go = t;
    t = show_frames(meter, t, 60, 50ms);
    EXPECT_NEAR(meter.readout(t), 700.0, 1) << "the new pace has not been seen long enough";
    t = show_frames(meter, t, 60, 150ms);
    EXPECT_LE(t - let_go, 250ms);
    EXPECT_NEAR(meter.readout(t), 60.0, 0.05) << "after fast forward";
}

TEST(FrameRateReadout, FallsWhenFramesStopComingAndReadsZeroAfterAWholeSpan) {
    const time_point start{};
    FrameRateMeter meter(start);
    time_point t = show_frames(meter, start, 60, 1s);
    EXPECT_NEAR(meter.readout(t + 10ms), 60.0, 0.05);
    EXPECT_LT(meter.readout(t + 300ms), 40.0);
    EXPECT_EQ(meter.readout(t + 600ms), 0);
}

}  // namespace
}  // namespace novixemu
