// The frame-rate readout of a run with a screen (the window's title, the status overlay, the
// page's status line): frames shown per second, measured on the wall clock.
//
// Contract
// - frame_shown(t) for every frame the run shows, t its time; restart(t) whenever the pace
//   changes on purpose (paused, going on, fast forward pressed or let go): the frames before it
//   no longer count, so that the readout shows the new pace, not an average across the change.
// - readout(t) is the rate over the frames of the last RATE_SPAN since the last restart: the
//   frames' intervals averaged, first frame to last, so a steady pace reads exactly (60.0, not
//   56 or 64 by how many frames a span happens to hold). When frames stop coming, the time since
//   the last one counts too, so the readout falls instead of standing at the old pace.
// - The readout changes at most every READOUT_PERIOD, and after a restart only once the new
//   pace has been seen for READOUT_PERIOD: it settles within two periods (200 ms) of a change.
//   Until then it keeps the value it had; with no frame for a whole RATE_SPAN it reads 0.
#pragma once

#include <chrono>
#include <deque>

namespace novixemu {

class FrameRateMeter {
  public:
    using time_point = std::chrono::steady_clock::time_point;
    static constexpr std::chrono::milliseconds RATE_SPAN{500};
    static constexpr std::chrono::milliseconds READOUT_PERIOD{100};

    explicit FrameRateMeter(time_point start) : since_(start), updated_(start) {}

    void frame_shown(time_point t);
    void restart(time_point t);
    double readout(time_point t);

  private:
    double measure(time_point t) const;

    std::deque<time_point> frames_;  // the frames shown within RATE_SPAN, oldest first
    time_point since_;               // the last restart
    time_point updated_;             // when the readout last changed
    double readout_ = 0;
};

}  // namespace novixemu
