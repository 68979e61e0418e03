#include "session/run_policy.h"

namespace novixemu {
namespace {

// With a person at the screen, a key or the mouse is seen within a few milliseconds.
constexpr std::chrono::milliseconds PERSON_INPUT_WAIT{2};
constexpr std::chrono::milliseconds NOBODY_INPUT_WAIT{20};

}  // namespace

RunPolicy run_policy(const RunSettings& run, const FrontEndRow& front_end) {
    RunPolicy p;
    p.front_end = front_end.name;
    p.person = front_end.person;
    p.frame_wait = front_end.person ? PERSON_INPUT_WAIT : NOBODY_INPUT_WAIT;
    p.person_touches = front_end.person && run.touch_source == TouchSource::Person;
    p.ends_after_fault = !front_end.person;
    p.ends_on_capture_failure = !front_end.person;
    p.always_says_how_it_ended = !front_end.person;
    return p;
}

FrontEndRequest front_end_request(const RunSettings& run, const RunPolicy& policy) {
    FrontEndRequest r;
    r.scale = run.scale;
    r.status_overlay = run.status_overlay;
    r.person_touches = policy.person_touches;
    return r;
}

}  // namespace novixemu
