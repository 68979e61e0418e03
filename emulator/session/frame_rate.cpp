#include "session/frame_rate.h"

#include <algorithm>

namespace novixemu {

void FrameRateMeter::frame_shown(time_point t) {
    frames_.push_back(t);
    while (frames_.size() > 2 && t - frames_.front() > RATE_SPAN)
        frames_.pop_front();
}

void FrameRateMeter::restart(time_point t) {
    frames_.clear();
    since_ = t;
    // The new pace is measured from here: the old readout stays until it has been seen.
    updated_ = t;
}

double FrameRateMeter::readout(time_point t) {
    if (t - updated_ < READOUT_PERIOD)
        return readout_;
    updated_ = t;
    if (frames_.empty() || t - frames_.back() > RATE_SPAN) {
        if (t - since_ >= RATE_SPAN)
            readout_ = 0;
        return readout_;
    }
    if (frames_.size() >= 2)
        readout_ = measure(t);
    return readout_;
}

double FrameRateMeter::measure(time_point t) const {
    using seconds = std::chrono::duration<double>;
    const double intervals = double(frames_.size() - 1);
    const seconds first_to_last = frames_.back() - frames_.front();
    // A frame later than the pace so far stretches the last interval to now.
    const seconds pace = first_to_last / intervals;
    const seconds until = std::max(first_to_last, seconds(t - frames_.front()) - pace);
    return intervals / until.count();
}

}  // namespace novixemu
