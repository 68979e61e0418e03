// Sleeps and timed waits precise to about a millisecond while an object of this class lives.
//
// Linux's sleeps and condition-variable timeouts are that precise already. Windows wakes
// sleepers on its scheduler tick, 15.6 ms by default, which would stretch the program's 1 ms and
// 10 ms start-up pauses and make a 60 Hz frame pacer stumble; the object asks for a 1 ms tick
// for its lifetime and gives it back after.
#pragma once

namespace novixemu::platform {

class FineTimerResolution {
  public:
    FineTimerResolution();
    ~FineTimerResolution();
    FineTimerResolution(const FineTimerResolution&) = delete;
    FineTimerResolution& operator=(const FineTimerResolution&) = delete;
};

}  // namespace novixemu::platform
