// How a run goes, decided once when it starts from its settings and the front end that runs it:
// nothing later asks which front end it is.
//
// A person in front of the screen (the window, the page) gives input all the time and looks at
// what goes wrong: the loop looks at the input every few milliseconds; a coprocessor fault and a
// frame that could not be written keep the run going, to be looked at (the status says what
// failed either way); and the summary line comes only with NOVIXEMU_STATS=1. Without a person
// (headless) the run ends on such a failure, a fault after FAULT_GRACE_FRAMES frames, and always
// says how it ended.
#pragma once

#include <chrono>

#include "session/front_end_table.h"
#include "session/run_settings.h"

namespace novixemu {

struct RunPolicy {
    const char* front_end = "headless";  // the row's name, for the summary
    bool person = false;                 // a person sits at it: a session, not a run alone
    // How long the loop waits for a frame before it looks at the input again.
    std::chrono::milliseconds frame_wait{20};
    // The person's mouse or pointer is the touch (TouchSource::Person on a front end with a
    // person); otherwise the loop ignores the touches the front end hands it.
    bool person_touches = false;
    bool ends_after_fault = true;          // FAULT_GRACE_FRAMES frames after an unrecovered fault
    bool ends_on_capture_failure = true;   // at once, so the folder keeps no gap
    bool always_says_how_it_ended = true;  // the summary line even with NOVIXEMU_STATS=0
};

RunPolicy run_policy(const RunSettings& run, const FrontEndRow& front_end);

// What the front end is asked for when it opens.
FrontEndRequest front_end_request(const RunSettings& run, const RunPolicy& policy);

}  // namespace novixemu
